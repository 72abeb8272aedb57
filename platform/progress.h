// The model program's progress display: a small window when a display is available,
// otherwise a progress line on standard error. It can never make a run fail.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void SetRange(int32_t maximum) = 0;             // bar range 0 .. maximum
  virtual void SetPosition(int32_t position) = 0;         // bar position
  virtual void SetYearText(std::string_view text) = 0;    // the 10-character year field
  virtual void SetElevationText(std::string_view text) = 0;  // the 10-character elevation field
};

// The window (SDL video available) or the terminal line; never fails.
std::unique_ptr<Progress> OpenProgress();
// Shows nothing (tests, benchmarks).
std::unique_ptr<Progress> NullProgress();

}  // namespace platform
