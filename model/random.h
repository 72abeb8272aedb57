// The random stream: the Park-Miller minimal standard generator (multiplier 48271,
// modulus 2^31 - 1) and the bounded normal deviate GAUSS built on it.
#pragma once

#include <cstdint>

#include "model/state.h"

namespace orvane {

void SeedRandom(RandomStream& rng, int32_t seed);   // the state becomes seed
void UniformDraw(RandomStream& rng, float& u);      // next value, state * 2^-31, in (0, 1]
float GAUSS(RandomStream& rng);                     // halved normal deviate clipped to [-1, 1]

}  // namespace orvane
