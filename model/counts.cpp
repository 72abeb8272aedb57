/*
 * Picks a run's output years and counts them by integer division without looping, so the tests and
 * the counts must change together.
 */
#include "model/counts.h"

namespace orvane {

bool IsOutputYear(int32_t IYEAR, int32_t NOUT) { return IYEAR % NOUT == 1; }

int32_t StructureSpacing(int32_t NYEARS, int32_t NOUT) {
  const int32_t spacing = (NYEARS / NOUT) / 10;
  return spacing > 0 ? spacing : 1;
}

bool IsStructureYear(int32_t IYEAR, int32_t NYEARS, int32_t NOUT) {
  return (IYEAR / NOUT) % StructureSpacing(NYEARS, NOUT) == 0;
}

int32_t OutputSteps(int32_t NYEARS, int32_t NOUT) {
  // Also keeps a zero NOUT out of the division below.
  if (NOUT < 2 || NYEARS < 1) return 0;
  return (NYEARS - 1) / NOUT + 1;
}

int32_t StructureSteps(int32_t NYEARS, int32_t NOUT) {
  if (NOUT < 2 || NYEARS < 1) return 0;
  const int32_t lastCall = (NYEARS - 1) / NOUT;  // output call number of the last output year
  // The 1 added is for call 0: 100 years with NOUT 2 give spacing 5, lastCall 49 and 10 steps.
  return lastCall / StructureSpacing(NYEARS, NOUT) + 1;
}

}  // namespace orvane
