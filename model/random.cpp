/*
 * Draws uniform numbers from one integer state and shapes pairs of them into bounded normal
 * deviates.
 */
#include "model/random.h"

#include <cmath>

namespace orvane {

void SeedRandom(RandomStream& rng, int32_t seed) { rng.state = seed; }

void UniformDraw(RandomStream& rng, float& u) {
  constexpr int32_t kA = 48271, kQ = 44488, kR = 3399, kM = 2147483647;
  // Zero would repeat for ever; -1 steps to 2147483647 - 48271 = 2147435376.
  int32_t s = rng.state == 0 ? -1 : rng.state;
  // Schrage's method: 48271 * s mod (2^31 - 1) without 32-bit overflow.
  int32_t next = kA * (s % kQ) - kR * (s / kQ);
  if (next <= 0) next += kM;
  rng.state = next;
  ++rng.draws;
  u = static_cast<float>(static_cast<double>(next) * (1.0 / 2147483648.0));
}

float GAUSS(RandomStream& rng) {
  float v;
  if (rng.GAUSSSET != 0) {
    v = rng.GSET;
    rng.GAUSSSET = 0;
  } else {
    float v1, v2, s;
    // Retries until s lies strictly between 0 and 1, where log(s) is finite and negative.
    do {
      float u1, u2;
      UniformDraw(rng, u1);
      UniformDraw(rng, u2);
      v1 = 2.0f * u1 - 1.0f;
      v2 = 2.0f * u2 - 1.0f;
      s = v1 * v1 + v2 * v2;
    } while (!(s > 0.0f && s < 1.0f));
    const float f = std::sqrt(-2.0f * std::log(s) / s);
    // Kept for the next call, which then takes no draws.
    rng.GSET = v1 * f;
    v = v2 * f;
    rng.GAUSSSET = 1;
  }
  if (v < -2.0f) v = -2.0f;
  if (v > 2.0f) v = 2.0f;
  // Clipping at 2 before halving bounds the result to -1 .. 1.
  return 0.5f * v;
}

}  // namespace orvane
