/*
 * Cuts the system clock's microseconds down to hundredths.
 */
#include "platform/clock.h"

#include <sys/time.h>

namespace platform {

int32_t ClockHundredths() {
  timeval now{};
  gettimeofday(&now, nullptr);
  // Divisions truncate: 999999 gives 999, then 99.
  return static_cast<int32_t>((now.tv_usec / 1000) / 10);
}

}  // namespace platform
