/*
 * Derives a transect's elevation list from its range and step: one function gives the step count,
 * and each entry comes from its own index, so rounding errors don't build up from entry to entry.
 */
#include "records/elevations.h"

#include "records/records.h"

namespace records {

int32_t ElevationSteps(float lowest, float highest, float step) {
  // The negated test also catches NaN, which `step <= 0.0f` would let through to the division.
  if (!(step > 0.0f)) return 0;
  const float quotient = (highest - lowest) / step;
  return TruncToInt(quotient);
}

float ElevationAt(float lowest, float step, int32_t i) {
  const float scaled = static_cast<float>(i) * step;
  return scaled + lowest;
}

int32_t ElevationKeyAt(float lowest, float step, int32_t i) { return TruncToInt(ElevationAt(lowest, step, i)); }

}  // namespace records
