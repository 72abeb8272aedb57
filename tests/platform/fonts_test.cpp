// Font option strings and the text renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "tests/support/testutil.h"

namespace {

using platform::Canvas;
using platform::FontOptions;
using platform::ParseFontOptions;
using platform::PixelRect;
using platform::TextRenderer;

// Letters are read in either case: T'Courier'H10W8 gives the same kind of result as the lower-case
// strings. A part left out keeps a neutral value, so h12w6 has height 12 and width 6 but an empty
// face. Of the trailing letters in bfe only the effect of b is checked; f and e just have to be
// accepted.
TEST(FontOptionsTest, OptionStringsGiveFaceHeightWidthAndBestFit) {
  struct Case {
    const char* options;
    const char* face;
    int height, width;
    bool best;
  };
  const Case cases[] = {
      {"t'Tms Rmn'h25w12b", "Tms Rmn", 25, 12, true},
      {"t'Tms Rmn'h15w5b", "Tms Rmn", 15, 5, true},
      {"t'Tms Rmn'h8w4b", "Tms Rmn", 8, 4, true},
      {"h12w6", "", 12, 6, false},
      {"T'Courier'H10W8", "Courier", 10, 8, false},
      {"t'Tms Rmn'h12w6bfe", "Tms Rmn", 12, 6, true},
      {"", "", 0, 0, false},
  };
  for (const Case& c : cases) {
    FontOptions o;
    ASSERT_TRUE(ParseFontOptions(c.options, o)) << c.options;
    EXPECT_EQ(o.face, c.face) << c.options;
    EXPECT_EQ(o.height, c.height) << c.options;
    EXPECT_EQ(o.width, c.width) << c.options;
    EXPECT_EQ(o.bestFit, c.best) << c.options;
  }
}

// Each string breaks one rule: a quote left open, a face without quotes, h with no digits after it
// (alone, before w or after a face), or a letter that is not an option, first or last.
TEST(FontOptionsTest, MalformedOptionStringsAreRefused) {
  for (const char* bad : {"t'Tms Rmn", "tTms", "h", "hw12", "q", "h12x", "t'Tms'h"}) {
    FontOptions o;
    EXPECT_FALSE(ParseFontOptions(bad, o)) << bad;
  }
}

// Twenty nines do not fit in 64 bits. No particular height is required, only a positive one that
// Select and Draw can then work with. The parsing checks come before the skip, so they also run
// where no font is installed.
TEST(FontOptionsTest, HugeNumbersDoNotOverflow) {
  FontOptions o;
  ASSERT_TRUE(ParseFontOptions("h99999999999999999999w99999999999999999999", o));
  EXPECT_GT(o.height, 0);
  TextRenderer fonts;
  if (!fonts.Available()) GTEST_SKIP() << "no font installed";
  EXPECT_TRUE(fonts.Select(o));
  Canvas canvas(50, 50);
  fonts.Draw(canvas, PixelRect{0, 0, 49, 49}, 0, 0, 1, "W");
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fonts.Available()) GTEST_SKIP() << "no font installed";
  }
  // Returns void because ASSERT_TRUE needs it; a failed assertion leaves this helper, not the test
  // that called it.
  void Select(const char* options) {
    FontOptions o;
    ASSERT_TRUE(ParseFontOptions(options, o));
    ASSERT_TRUE(fonts.Select(o));
  }
  // The ink's bounding box after drawing on a fresh canvas; false when there is no ink.
  bool InkBox(Canvas& canvas, PixelRect& box) const {
    // The box starts inside out, so the first inked pixel sets all four edges and right stays -1
    // when there is none. The edges are inclusive: a single pixel at x 7 gives left and right 7.
    box = PixelRect{canvas.Width(), canvas.Height(), -1, -1};
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x)
        if (canvas.At(x, y) != 0) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x);
          box.bottom = std::max(box.bottom, y);
        }
    return box.right >= 0;
  }
  TextRenderer fonts;
};

TEST_F(RendererTest, TextUsesOnlyTheDrawingColour) {
  Select("t'Tms Rmn'h25w12b");
  Canvas canvas(300, 40);
  fonts.Draw(canvas, PixelRect{0, 0, 299, 39}, 2, 2, 5, "Valdor Forest Succession gjpqy");
  // Pixels are colour indexes, so a blended glyph edge would show up as a third value. The ink
  // count keeps a blank canvas from passing.
  int ink = 0;
  for (uint8_t p : canvas.Pixels()) {
    ASSERT_TRUE(p == 0 || p == 5);
    ink += p == 5;
  }
  EXPECT_GT(ink, 100);
}

TEST_F(RendererTest, GlyphsStayInsideTheirCellHeight) {
  for (const char* options : {"t'Tms Rmn'h8w4b", "t'Tms Rmn'h12w6b", "t'Tms Rmn'h15w10b", "t'Tms Rmn'h25w12b"}) {
    Select(options);
    Canvas canvas(400, 80);
    const int h = fonts.CellHeight();
    // Drawing at y 20 leaves room above, so ink that rises too high is seen instead of being cut
    // off by the canvas. One row of overshoot is allowed at each end: for a cell height of 12,
    // rows 19 to 32.
    fonts.Draw(canvas, PixelRect{0, 0, 399, 79}, 0, 20, 1, "Hxgjq0123");
    PixelRect box;
    ASSERT_TRUE(InkBox(canvas, box)) << options;
    EXPECT_GE(box.top, 20 - 1) << options;
    EXPECT_LE(box.bottom, 20 + h) << options;
    EXPECT_GE(box.bottom - box.top + 1, h / 2) << options;
  }
}

TEST_F(RendererTest, AverageWidthApproachesTheAskedWidth) {
  struct Case {
    const char* options;
    int width;
  };
  for (const Case& c : {Case{"t'Tms Rmn'h12w6b", 6}, Case{"t'Tms Rmn'h15w10b", 10}, Case{"t'Tms Rmn'h15w5b", 5},
                        Case{"t'Tms Rmn'h25w12b", 12}}) {
    Select(c.options);
    const std::string text = "Select the item 0123456789";
    // The text is 26 ASCII characters, so bytes and characters agree. For an asked width of 6 the
    // average must lie between 3.6 and 8.4 pixels, a total of 94 to 218.
    const double average = static_cast<double>(fonts.Measure(text)) / static_cast<double>(text.size());
    EXPECT_GT(average, 0.6 * c.width) << c.options;
    EXPECT_LT(average, 1.4 * c.width) << c.options;
  }
}

TEST_F(RendererTest, GbkTextRendersThroughTheCjkFallback) {
  Select("t'Tms Rmn'h15w5b");
  Canvas canvas(200, 40);
  const int advance = fonts.Draw(canvas, PixelRect{0, 0, 199, 39}, 0, 5, 9, "\xd1\xf9\xb5\xd8");
  PixelRect box;
  ASSERT_TRUE(InkBox(canvas, box));
  EXPECT_GT(advance, 8);
  EXPECT_GT(box.right - box.left, 8);
}

TEST_F(RendererTest, BrokenGbkBytesNeverFail) {
  Select("t'Tms Rmn'h12w6b");
  Canvas canvas(200, 40);
  // The string with a zero byte needs its explicit length 3; without it the text would end after
  // the a. The last case is a whole two-byte character followed by half of one.
  for (const std::string& bytes : {std::string("\xd1"), std::string("\xff\x80\x81\x7f"), std::string("a\0b", 3),
                                   std::string("\xd1\xf9\xb5")}) {
    EXPECT_GE(fonts.Draw(canvas, PixelRect{0, 0, 199, 39}, 0, 5, 9, bytes), 0);
  }
}

TEST_F(RendererTest, DrawingIsClippedToTheRectangle) {
  Select("t'Tms Rmn'h25w12b");
  Canvas canvas(100, 60);
  const PixelRect clip{20, 10, 40, 30};
  fonts.Draw(canvas, clip, 5, 0, 3, "WWWWWWWWWW");
  fonts.Draw(canvas, clip, -1000000, -1000000, 3, "WWWW");
  fonts.Draw(canvas, PixelRect{-50, -50, 500, 500}, 90, 50, 3, "WWWW");  // clip larger than canvas
  PixelRect box;
  ASSERT_TRUE(InkBox(canvas, box));
  // The clip's edges count as inside, so columns 20 to 40 and rows 10 to 30 may hold ink. The
  // corner from (90, 50) is exempt because the third draw may mark it.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x)
      if ((x < 20 || x > 40 || y < 10 || y > 30) && !(x >= 90 && y >= 50)) {
        ASSERT_EQ(canvas.At(x, y), 0) << x << "," << y;
      }
}

TEST_F(RendererTest, MeasureMatchesTheDrawnAdvance) {
  Select("t'Tms Rmn'h15w10b");
  Canvas canvas(400, 40);
  const std::string text = "3  ---  Plot color DBH structure for species ";
  EXPECT_EQ(fonts.Measure(text), fonts.Draw(canvas, PixelRect{0, 0, 399, 39}, 0, 0, 1, text));
  EXPECT_GT(fonts.Measure(" "), 0);  // trailing blanks count
}

// Without any font the renderer draws nothing and never fails (run in a fresh process, so
// that fontconfig reads the empty configuration).
TEST(RendererWithoutFontsTest, NoFontMeansNothingDrawn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The folder goes before the process ends: exit runs no destructor of a local object.
  auto drawsNothing = [] {
    testutil::TempDir dir;
    testutil::WriteFile(dir / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    // Both variables must be set before the renderer is constructed. The lambda runs only in the
    // death test's child, so the other tests keep their environment.
    setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    setenv("XDG_CACHE_HOME", dir.Path().c_str(), 1);
    TextRenderer fonts;
    FontOptions o;
    ParseFontOptions("t'Tms Rmn'h12w6b", o);
    Canvas canvas(50, 50);
    return !fonts.Available() && !fonts.Select(o) &&
           fonts.Draw(canvas, PixelRect{0, 0, 49, 49}, 0, 0, 1, "abc") == 0 && fonts.Measure("abc") == 0;
  };
  // Only the exit status crosses back from the child, so all four checks are folded into one bool,
  // with 0 for success.
  EXPECT_EXIT(std::exit(drawsNothing() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
