// The model program's progress display: a small window when a display is available,
// otherwise a progress line on standard error. It can never make a run fail.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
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

// The progress line on `out`: redrawn in place with '\r' when `terminal`, otherwise one
// line per elevation (what OpenProgress uses without a display; tests).
std::unique_ptr<Progress> TerminalProgress(std::FILE* out, bool terminal);

// What the progress window shows, and its client area drawn onto a canvas (the window's
// own drawing; tests look at it).
struct ProgressView {
  int32_t range = 100;
  int32_t position = 0;
  std::string elevation = "Static";   // the 10-character fields as last set
  std::string year = "Static";
};
class Canvas;
class TextRenderer;
constexpr int kProgressWidth = 375;   // client area in pixels
constexpr int kProgressHeight = 104;
void DrawProgressWindow(Canvas& canvas, TextRenderer& fonts, const ProgressView& view);

}  // namespace platform
