// The model's progress display without a window: the terminal line, its throttling, and
// the window's drawing on a canvas.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/png.h"
#include "platform/progress.h"
#include "tests/support/testutil.h"

namespace {

// Flushes so that buffered output reaches the file, then rewinds because writing left the position
// at the end.
std::string Contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
  return out;
}

// Sends updates in the order of a model run: the range once, then for each elevation its text
// followed by every year. Elevations go up from 1500 in steps of 100, and numbers are padded to
// ten characters, which fit the buffer with their terminator.
void SimulateRun(platform::Progress& p, int elevations, int years) {
  p.SetRange(years);
  for (int e = 0; e < elevations; ++e) {
    char field[16];
    std::snprintf(field, sizeof field, "%10d", 1500 + 100 * e);
    p.SetElevationText(field);
    for (int y = 1; y <= years; ++y) {
      std::snprintf(field, sizeof field, "%10d", y);
      p.SetPosition(y);
      p.SetYearText(field);
    }
  }
}

TEST(ProgressTest, WithoutATerminalOneLineIsWrittenPerElevation) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    // The inner scope destroys the display before the file is read, so output written at
    // destruction is included. The display must leave the file open, as it is read afterwards.
    auto p = platform::TerminalProgress(out, false);
    SimulateRun(*p, 3, 200);
  }
  // The 600 year updates add nothing; only the three elevation changes produce output.
  EXPECT_EQ(Contents(out), "elevation       1500\nelevation       1600\nelevation       1700\n");
  std::fclose(out);
}

TEST(ProgressTest, OnATerminalTheLineIsRedrawnInPlaceAndEndedAtTheEnd) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    auto p = platform::TerminalProgress(out, true);
    SimulateRun(*p, 2, 100000);
  }
  const std::string text = Contents(out);
  std::fclose(out);
  ASSERT_FALSE(text.empty());
  // Each redraw starts with a carriage return, so counting them below counts the redraws.
  EXPECT_EQ(text.front(), '\r');
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  // Throttled: far fewer redraws than the 200000 updates.
  EXPECT_LT(std::count(text.begin(), text.end(), '\r'), 200);
  // The final redraw shows the last elevation, the last year and a full bar.
  const std::string last = text.substr(text.rfind('\r'));
  // The last updates may fall within the throttling interval, so the closing redraw has to bring
  // the line up to date. 100000 of 100000 years fills all 30 places of the bar.
  EXPECT_EQ(last, "\relevation       1600  year     100000  [" + std::string(30, '#') + "]\n");
}

// Counts the writes that reach a stream made by fopencookie, and keeps nothing.
ssize_t CountWrite(void* writes, const char*, size_t size) {
  ++*static_cast<int*>(writes);
  return static_cast<ssize_t>(size);
}

TEST(ProgressTest, AMillionUpdatesReachTheTerminalInAFewWrites) {
  constexpr int kElevations = 10, kYears = 100000;
  constexpr int kMostWrites = kElevations * kYears / 100;  // at most one in a hundred years
  int writes = 0;
  cookie_io_functions_t counting{};
  counting.write = CountWrite;
  std::FILE* out = fopencookie(&writes, "w", counting);
  ASSERT_NE(out, nullptr);
  {
    auto p = platform::TerminalProgress(out, true);
    p->SetRange(kYears);
    char field[16];
    // The updates stop early once more writes have been made than may be.
    for (int e = 0; e < kElevations && writes <= kMostWrites; ++e) {
      std::snprintf(field, sizeof field, "%10d", 1500 + 100 * e);
      p->SetElevationText(field);
      for (int y = 1; y <= kYears && writes <= kMostWrites; ++y) {
        std::snprintf(field, sizeof field, "%10d", y);
        p->SetPosition(y);
        p->SetYearText(field);
      }
    }
  }
  std::fclose(out);
  // Each new elevation is shown at once, and the line is ended at the end; in between the
  // line is redrawn now and then (one write an update would be two million of them).
  EXPECT_GT(writes, kElevations);
  EXPECT_LE(writes, kMostWrites);
}

TEST(ProgressTest, WithoutADisplayOpenProgressWritesToStandardError) {
  testutil::TempDir dir;
  const std::string path = (dir / "stderr.txt").string();
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // Text buffered earlier must go to the real standard error and not into the capture file.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  ASSERT_GE(saved, 0);
  std::FILE* capture = std::fopen(path.c_str(), "w");
  ASSERT_NE(capture, nullptr);
  // Swaps the descriptor itself, so output is caught whether it is written through stderr or
  // directly to descriptor 2.
  dup2(fileno(capture), STDERR_FILENO);
  {
    auto p = platform::OpenProgress();
    SimulateRun(*p, 2, 10);
  }
  // Flushed again before the descriptor is switched back, or buffered lines would miss the file.
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::fclose(capture);
  EXPECT_EQ(testutil::ReadFile(path), "elevation       1500\nelevation       1600\n");
}

// Has no expectations: it passes if no update crashes or throws.
TEST(ProgressTest, NullProgressAcceptsEveryUpdate) {
  auto p = platform::NullProgress();
  SimulateRun(*p, 2, 10);
}

TEST(ProgressTest, ControlBytesNeverReachTheTerminal) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    auto p = platform::TerminalProgress(out, false);
    p->SetElevationText("\x1b[2J\n");
  }
  // The escape byte and the newline in the text each become a question mark, while printable
  // characters stay. The final newline is the display's own.
  EXPECT_EQ(Contents(out), "elevation ?[2J?\n");
  std::fclose(out);
}

TEST(ProgressWindowTest, WindowShowsLabelsFieldsAndBar) {
  platform::TextRenderer fonts;
  // Without a font there would be no label or field text to count.
  if (!fonts.Available()) GTEST_SKIP() << "no font installed";
  platform::Canvas canvas;
  platform::ProgressView view;
  view.range = 200;
  view.position = 100;
  view.elevation = "      1500";
  view.year = "       100";
  platform::DrawProgressWindow(canvas, fonts, view);
  ASSERT_EQ(canvas.Width(), platform::kProgressWidth);
  ASSERT_EQ(canvas.Height(), platform::kProgressHeight);
  // Counts pixels of colour 0 in a rectangle whose edges are included. It reads the canvas by
  // reference, so it sees what was drawn above.
  auto inkIn = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += canvas.At(x, y) == 0;
    return n;
  };
  EXPECT_GT(inkIn(57, 15, 131, 27), 20);   // elevation label
  EXPECT_GT(inkIn(57, 41, 131, 58), 20);   // year label
  EXPECT_GT(inkIn(138, 16, 271, 35), 10);  // elevation field
  EXPECT_GT(inkIn(138, 41, 271, 60), 5);   // year field
  // Half the bar is filled.
  EXPECT_EQ(canvas.At(60, 75), 9);
  // Position 100 of 200 puts the end of the filled part between x = 180 and x = 200, and the two
  // samples lie on either side of it.
  EXPECT_EQ(canvas.At(180, 75), 9);
  EXPECT_EQ(canvas.At(200, 75), 15);
  // Keeps the picture for viewing only when the variable is set; no check depends on it.
  if (const char* dir = std::getenv("ORVANE_PICTURE_DIR")) platform::SavePng(canvas, std::string(dir) + "/progress.png");
}

}  // namespace
