// The progress window on a real display (skipped without one): it opens, takes a run's
// updates quickly and goes away cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/progress.h"

namespace {

TEST(ProgressWindowOnDisplayTest, RunUpdatesAreCheap) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display";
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
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 3.0);
}

}  // namespace
