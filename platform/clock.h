// The local clock.
#pragma once

#include <cstdint>

namespace platform {

// The hundredths of the current second of the time of day, 0 to 99.
int32_t ClockHundredths();

}  // namespace platform
