// The chance functions of the mortality step. Each takes exactly one uniform draw from the
// run's stream, whatever its result.
#pragma once

#include <cstdint>

#include "model/state.h"

namespace orvane {

// The three death tests of one tree of species k with diameter D [cm] after this year's
// growth and growth factor GF, each with its draw, in this order: suppression (drawn only
// when the increment is below a tenth of the species' mean or GF is below 0.1), small tree
// (drawn only at a relative diameter of 0.1 or less) and background (always drawn).
// Returns 0 when the tree survives, else its death mark: -2 when the suppression or the
// small-tree test killed it first, -1 when only the background test did.
float DeathMark(RandomStream& rng, const SpeciesTable& SP, int32_t k, float D, float GF);

// Small-tree death: true when D x 0.5 x u < 0.369 (chance min(1, 0.738 / D) for D > 0).
// D is the tree's diameter [cm].
bool SMORT(RandomStream& rng, const float& D);

// Background death: true when u < 4.605 / A, A the species' maximum age [years], so that
// about 1 % of a cohort lives to that age.
bool AMORT(RandomStream& rng, const float& A);

}  // namespace orvane
