#include "model/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace orvane {
namespace {

constexpr int64_t kModulus = 2147483647;

// (48271^-1 * target) mod (2^31 - 1): the state whose successor is `target`.
int32_t Predecessor(int64_t target) {
  int64_t inverse = 1, base = 48271, e = kModulus - 2;  // Fermat: a^(p-2) is a's inverse
  while (e > 0) {
    if (e & 1) inverse = inverse * base % kModulus;
    base = base * base % kModulus;
    e >>= 1;
  }
  return static_cast<int32_t>(inverse * target % kModulus);
}

TEST(UniformDraw, FollowsTheMinimalStandardRecurrenceOfTheStandardLibrary) {
  RandomStream rng;
  SeedRandom(rng, 1);
  std::minstd_rand oracle(1);
  float u = 0.0f;
  for (int n = 0; n < 10000; ++n) {
    UniformDraw(rng, u);
    const uint32_t expected = static_cast<uint32_t>(oracle());
    ASSERT_EQ(static_cast<uint32_t>(rng.state), expected) << "draw " << n + 1;
  }
  EXPECT_EQ(rng.state, 399268537);
  EXPECT_EQ(rng.draws, 10000);
}

TEST(UniformDraw, KnownSeedsGiveTheirFirstValues) {
  struct Case {
    int32_t seed;
    int32_t states[3];
    float values[3];
  };
  const Case cases[] = {
      {0, {2147435376, 1964877853, 856088761}, {0.9999775f, 0.9149675f, 0.3986474f}},
      {1, {48271, 182605794, 0}, {2.2477936e-5f, 0.0850324f, 0.6013526f}},
      {99, {4778829, 0, 0}, {0.0022253f, -1.0f, -1.0f}},
  };
  for (const Case& c : cases) {
    RandomStream rng;
    SeedRandom(rng, c.seed);
    for (int n = 0; n < 3; ++n) {
      float u = 0.0f;
      UniformDraw(rng, u);
      if (c.states[n] != 0) {
        EXPECT_EQ(rng.state, c.states[n]) << "seed " << c.seed << " draw " << n + 1;
      }
      if (c.values[n] >= 0.0f) {
        // The values are given to 7 decimals (8 significant digits for the smallest); one float
        // step of slack for the rounding of the given decimals to single precision.
        const float halfUnit = (c.values[n] < 1e-4f ? 5e-13f : 5e-8f) + (std::nextafter(c.values[n], 2.0f) - c.values[n]);
        EXPECT_NEAR(u, c.values[n], halfUnit) << "seed " << c.seed << " draw " << n + 1;
        EXPECT_EQ(u, static_cast<float>(rng.state / 2147483648.0));
      }
    }
  }
}

TEST(UniformDraw, ValueIsStateOverTwoToThe31RoundedToSinglePrecision) {
  struct Case {
    int64_t next;
    float value;
  };
  const Case cases[] = {
      {1, 1.0f / 2147483648.0f},  // the smallest value
      {kModulus - 1, 1.0f},       // every state from 2^31 - 64 up rounds to 1
      {2147483648 - 64, 1.0f},
      {2147483648 - 65, 0.99999994f},
      {1073741824, 0.5f},
  };
  for (const Case& c : cases) {
    RandomStream rng;
    SeedRandom(rng, Predecessor(c.next));
    float u = 0.0f;
    UniformDraw(rng, u);
    EXPECT_EQ(rng.state, c.next);
    EXPECT_EQ(u, c.value) << "state " << c.next;
  }
}

// GAUSS computed from the same uniform draws by the polar method, independently.
struct PolarPair {
  float first, second;  // returned now, and by the next call
  int draws;
};
PolarPair ReferencePair(RandomStream copy) {
  PolarPair p{0.0f, 0.0f, 0};
  for (;;) {
    float u1, u2;
    UniformDraw(copy, u1);
    UniformDraw(copy, u2);
    p.draws += 2;
    const float v1 = 2.0f * u1 - 1.0f, v2 = 2.0f * u2 - 1.0f;
    const float s = v1 * v1 + v2 * v2;
    if (s > 0.0f && s < 1.0f) {
      const float f = std::sqrt(-2.0f * std::log(s) / s);
      p.first = v2 * f;
      p.second = v1 * f;
      return p;
    }
  }
}
float Clamped(float v) { return 0.5f * std::fmax(-2.0f, std::fmin(2.0f, v)); }

TEST(Gauss, ReturnsTheSecondDrawsDeviateFirstAndKeepsTheOtherWaiting) {
  RandomStream rng;
  SeedRandom(rng, 42);
  for (int pair = 0; pair < 200; ++pair) {
    const PolarPair expected = ReferencePair(rng);
    const int64_t before = rng.draws;
    EXPECT_EQ(GAUSS(rng), Clamped(expected.first));
    EXPECT_EQ(rng.draws - before, expected.draws);
    EXPECT_EQ(rng.GAUSSSET, 1);
    EXPECT_EQ(rng.GSET, expected.second);  // kept before clamping
    EXPECT_EQ(GAUSS(rng), Clamped(expected.second));
    EXPECT_EQ(rng.draws - before, expected.draws) << "the waiting deviate takes no draw";
    EXPECT_EQ(rng.GAUSSSET, 0);
  }
}

TEST(Gauss, RejectsPairsOutsideTheUnitCircle) {
  // Find a seed whose first pair lies outside the circle: GAUSS then takes a second pair.
  bool found = false;
  for (int32_t seed = 0; seed < 1000 && !found; ++seed) {
    RandomStream probe;
    SeedRandom(probe, seed);
    float u1, u2;
    UniformDraw(probe, u1);
    UniformDraw(probe, u2);
    const float v1 = 2.0f * u1 - 1.0f, v2 = 2.0f * u2 - 1.0f;
    if (v1 * v1 + v2 * v2 < 1.0f) continue;
    found = true;
    RandomStream rng;
    SeedRandom(rng, seed);
    const PolarPair expected = ReferencePair(rng);
    EXPECT_GE(expected.draws, 4);
    EXPECT_EQ(GAUSS(rng), Clamped(expected.first));
    EXPECT_EQ(rng.draws, expected.draws);
  }
  EXPECT_TRUE(found);
}

TEST(Gauss, IsClippedAtTwoDeviationsAndHalved) {
  RandomStream rng;
  SeedRandom(rng, 7);
  int atBounds = 0;
  const int n = 200000;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const float g = GAUSS(rng);
    ASSERT_GE(g, -1.0f);
    ASSERT_LE(g, 1.0f);
    if (g == -1.0f || g == 1.0f) ++atBounds;
    sum += g;
  }
  // About 4.55 % of a standard normal lies beyond +-2.
  EXPECT_NEAR(static_cast<double>(atBounds) / n, 0.0455, 0.003);
  EXPECT_NEAR(sum / n, 0.0, 0.01);
}

TEST(Gauss, WaitingDeviateSurvivesUntilTheNextCall) {
  RandomStream a, b;
  SeedRandom(a, 5);
  SeedRandom(b, 5);
  GAUSS(a);
  const float waiting = Clamped(a.GSET);
  float u;
  UniformDraw(a, u);  // other draws in between do not disturb the waiting deviate
  EXPECT_EQ(GAUSS(a), waiting);
  GAUSS(b);
  EXPECT_EQ(GAUSS(b), waiting);
}

}  // namespace
}  // namespace orvane
