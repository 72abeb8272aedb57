// The elevation list of a transect, shared by the model program (its ElevationKey lines)
// and the front end (its menu), so that both give the same whole-metre elevations.
#pragma once

#include <cstdint>

namespace records {

// Number of steps n: the whole part of (highest - lowest) / step when step > 0, else 0
// (also for a step that is not a number). The list has n + 1 entries, none when n < 0.
int32_t ElevationSteps(float lowest, float highest, float step);

// Elevation i (0-based) in single precision: REAL(i) * step + lowest.
float ElevationAt(float lowest, float step, int32_t i);

// Its whole-metre value, truncated toward zero.
int32_t ElevationKeyAt(float lowest, float step, int32_t i);

}  // namespace records
