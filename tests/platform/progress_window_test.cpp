// The progress window on a display of the test's own X server: it opens, takes a run's
// updates quickly and goes away cleanly.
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

namespace {

using namespace std::chrono_literals;

// Two elevations of 200000 years each, as the model updates its display; the time taken in
// seconds.
double RunUpdates() {
  const auto start = std::chrono::steady_clock::now();
  {
    auto p = platform::OpenProgress();
    p->SetRange(200000);
    char field[16];
    for (int e = 0; e < 2; ++e) {
      std::snprintf(field, sizeof field, "%10d", 1500 + 100 * e);
      p->SetElevationText(field);
      for (int y = 1; y <= 200000; ++y) {
        std::snprintf(field, sizeof field, "%10d", y);
        p->SetPosition(y);
        p->SetYearText(field);
      }
    }
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(ProgressWindowOnDisplayTest, RunUpdatesAreCheap) {
  if (xtest::FindOnPath("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
  testutil::TempDir dir;
  xtest::XServer server;
  ASSERT_TRUE(server.Start(dir.Path())) << "no X server could be started: " << server.Log();

  // In a child process: the X client libraries keep a few blocks to the end of a process,
  // which a leak check would count against the test.
  const std::filesystem::path err = dir / "stderr", time = dir / "seconds";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("DISPLAY", server.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, 2) < 0) _exit(2);
    const double seconds = RunUpdates();
    FILE* out = std::fopen(time.c_str(), "w");
    if (out == nullptr) _exit(2);
    std::fprintf(out, "%.3f\n", seconds);
    std::fclose(out);
    _exit(0);
  }
  const int status = xtest::WaitFor(child, 60000ms);
  if (status < 0) xtest::Stop(child);
  ASSERT_EQ(status, 0);
  // The line on standard error is the display's stand-in when no window opens.
  EXPECT_EQ(testutil::ReadFile(err), "") << "no window on " << server.Display();
  EXPECT_LT(std::stod(testutil::ReadFile(time)), 3.0);
}

}  // namespace
