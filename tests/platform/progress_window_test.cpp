// The progress window on a display of the test's own X server: it opens, takes a run's
// updates with a few redraws and goes away cleanly.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/progress.h"
#include "tests/platform/x_server.h"
#include "tests/support/testutil.h"

struct SDL_Window;

namespace {

int redraws = 0;  // the window's pictures sent to the display by this process

}  // namespace

// The window's picture reaches the display through this call of the graphics library; each
// one is counted on its way there.
extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  using Update = int (*)(SDL_Window*);
  static const Update library = reinterpret_cast<Update>(::dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
  ++redraws;
  return library != nullptr ? library(window) : -1;
}

namespace {

using namespace std::chrono_literals;

constexpr int kElevations = 2;
constexpr int kYears = 200000;
constexpr int kMostRedraws = kElevations * kYears / 100;  // at most one in a hundred years

// A run's updates of the display, as the model makes them: two elevations of 200000 years.
// They stop early once the window has been redrawn more often than it may be.
void RunUpdates() {
  auto p = platform::OpenProgress();
  p->SetRange(kYears);
  char field[16];
  for (int e = 0; e < kElevations; ++e) {
    std::snprintf(field, sizeof field, "%10d", 1500 + 100 * e);
    p->SetElevationText(field);
    for (int y = 1; y <= kYears && redraws <= kMostRedraws; ++y) {
      std::snprintf(field, sizeof field, "%10d", y);
      p->SetPosition(y);
      p->SetYearText(field);
    }
  }
}

TEST(ProgressWindowOnDisplayTest, WindowTakesTheRunsUpdatesWithAFewRedraws) {
  if (xtest::FindOnPath("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
  testutil::TempDir dir;
  xtest::XServer server;
  ASSERT_TRUE(server.Start(dir.Path())) << "no X server could be started: " << server.Log();

  // In a child process: the X client libraries keep a few blocks to the end of a process,
  // which a leak check would count against the test.
  const std::filesystem::path err = dir / "stderr", count = dir / "redraws";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("DISPLAY", server.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, 2) < 0) _exit(2);
    RunUpdates();
    FILE* out = std::fopen(count.c_str(), "w");
    if (out == nullptr) _exit(2);
    std::fprintf(out, "%d\n", redraws);
    std::fclose(out);
    _exit(0);
  }
  const int status = xtest::WaitFor(child, 120000ms);
  if (status < 0) xtest::Stop(child);
  ASSERT_EQ(status, 0);
  // The line on standard error is the display's stand-in when no window opens.
  EXPECT_EQ(testutil::ReadFile(err), "") << "no window on " << server.Display();
  // The window is drawn when it opens and when the range is set, and redrawn now and then
  // as the years go by (one redraw an update would be 800000 of them).
  const int shown = std::stoi(testutil::ReadFile(count));
  EXPECT_GE(shown, 2);
  EXPECT_LE(shown, kMostRedraws);
}

}  // namespace
