// The drawing rules of the graphics window, on a headless canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/headless.h"

namespace {

using platform::BoxFill;
using platform::GraphicsWindow;
using platform::HeadlessPresenter;

// Used both for windows that must be refused and for drawing coordinates that must do no harm.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Gives each test a 200 by 150 screen already in graphics mode. Tests that set nothing rely on the
// defaults after the switch: the whole screen as viewport, pixel coordinates, colour 15, solid
// lines and solid fill.
class RasterTest : public ::testing::Test {
 protected:
  // EXPECT is used because ASSERT contains a return statement, which a constructor does not allow.
  RasterTest() : presenter(200, 150, nullptr), gw(presenter) { EXPECT_NE(gw.EnterGraphicsMode(), 0); }

  const platform::Canvas& Screen() const { return gw.Screen(); }

  // The pixels of one screen row from x0 to x1 as '1' (colour c) and '.' (anything else).
  std::string Row(int y, int x0, int x1, uint8_t c) const {
    std::string out;
    for (int x = x0; x <= x1; ++x) out.push_back(Screen().At(x, y) == c ? '1' : '.');
    return out;
  }

  // Counts pixels beyond the rectangle that differ from the background. The edges belong to the
  // rectangle, so 0 means that nothing was drawn past them.
  int CountOutside(const platform::PixelRect& r, uint8_t background) const {
    int n = 0;
    for (int y = 0; y < Screen().Height(); ++y)
      for (int x = 0; x < Screen().Width(); ++x)
        if ((x < r.left || x > r.right || y < r.top || y > r.bottom) && Screen().At(x, y) != background) ++n;
    return n;
  }

  // Declared before gw, which is constructed from it.
  HeadlessPresenter presenter;
  GraphicsWindow gw;
};

TEST_F(RasterTest, ModeSwitchReportsThePresentersSize) {
  int16_t w = 0, h = 0;
  gw.GetScreenSize(w, h);
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 150);
}

// Does without the fixture, whose constructor expects the mode switch to succeed. Without a mode
// the canvas has no width.
TEST(GraphicsModeTest, ModeSwitchFailsWhenThePresenterHasNoMode) {
  HeadlessPresenter presenter(200, 150, nullptr);
  presenter.modeAvailable = false;
  GraphicsWindow gw(presenter);
  EXPECT_EQ(gw.EnterGraphicsMode(), 0);
  // Drawing without a mode changes nothing and never fails.
  gw.LineToWindow(10, 10);
  gw.DrawWindowBox(BoxFill::Filled, 0, 0, 50, 50);
  gw.DrawText("abc");
  EXPECT_EQ(gw.Screen().Width(), 0);
}

TEST_F(RasterTest, WindowCornersMapToViewportCorners) {
  gw.SetViewport(10, 20, 109, 69);
  ASSERT_NE(gw.SetWindow(true, -5, -1, 5, 1), 0);
  gw.SetDrawColour(12);
  struct Case {
    double x, y;
    int px, py;
  };
  // The viewport includes both edges, so it spans 99 by 49 pixel steps, and window y grows
  // upwards. The centre (0, 0) falls at 10 + 49.5 and 20 + 24.5, which round up to 60 and 45.
  const Case cases[] = {{-5, -1, 10, 69}, {5, 1, 109, 20}, {-5, 1, 10, 20}, {5, -1, 109, 69}, {0, 0, 60, 45}};
  for (const Case& c : cases) {
    gw.MoveToWindow(c.x, c.y);
    // A line to its own starting point still paints one pixel, which marks where the point maps
    // to.
    gw.LineToWindow(c.x, c.y);
    EXPECT_EQ(Screen().At(c.px, c.py), 12) << c.x << "," << c.y;
  }
}

TEST_F(RasterTest, WindowOutlineRunsAlongTheViewportEdges) {
  gw.SetViewport(10, 20, 109, 69);
  gw.SetWindow(true, -110, -100, 1210, 1100);
  gw.SetDrawColour(1);
  // The box equals the window, so its sides must fall on the first and last row and column of the
  // viewport.
  gw.DrawWindowBox(BoxFill::Outline, -110, -100, 1210, 1100);
  for (int x = 10; x <= 109; ++x) {
    EXPECT_EQ(Screen().At(x, 20), 1);
    EXPECT_EQ(Screen().At(x, 69), 1);
  }
  for (int y = 20; y <= 69; ++y) {
    EXPECT_EQ(Screen().At(10, y), 1);
    EXPECT_EQ(Screen().At(109, y), 1);
  }
  EXPECT_EQ(Screen().At(50, 40), 0);
  EXPECT_EQ(CountOutside({10, 20, 109, 69}, 0), 0);
}

TEST_F(RasterTest, RefusedWindowsKeepThePreviousMapping) {
  gw.SetViewport(0, 0, 100, 100);
  ASSERT_NE(gw.SetWindow(true, 0, 0, 10, 10), 0);
  struct Case {
    double x1, y1, x2, y2;
  };
  // In turn: no width, no height, neither, a NaN corner and an infinite corner.
  const Case refused[] = {{3, 0, 3, 10}, {0, 4, 10, 4}, {5, 5, 5, 5}, {kNaN, 0, 1, 1}, {0, 0, kInf, 1}};
  gw.SetDrawColour(9);
  for (const Case& c : refused) {
    EXPECT_EQ(gw.SetWindow(true, c.x1, c.y1, c.x2, c.y2), 0);
    gw.MoveToWindow(10, 0);  // still the bottom-right corner
    gw.LineToWindow(10, 0);
    EXPECT_EQ(Screen().At(100, 100), 9);
    // This pixel would be lit if a refused call had dropped the mapping back to plain pixel
    // coordinates.
    EXPECT_EQ(Screen().At(10, 0), 0);
  }
}

TEST_F(RasterTest, DrawingStaysInsideTheViewportWhateverTheCoordinates) {
  const platform::PixelRect vp{50, 40, 149, 109};
  gw.SetViewport(static_cast<int16_t>(vp.left), static_cast<int16_t>(vp.top), static_cast<int16_t>(vp.right),
                 static_cast<int16_t>(vp.bottom));
  gw.SetWindow(true, 0, 0, 1, 1);
  gw.SetDrawColour(12);
  // The values near 1e308 are finite, but the difference between 1e308 and -1e308 overflows a
  // double, so clipping must also cope with infinities that arise inside the arithmetic.
  const double values[] = {kNaN, kInf, -kInf, 1e300, -1e300, 1e308, -1e308, 0.5, -3, 4};
  for (double a : values)
    for (double b : values) {
      gw.MoveToWindow(0.5, 0.5);
      gw.LineToWindow(a, b);
      gw.MoveToWindow(a, 0.5);
      gw.LineToWindow(0.5, b);
      gw.MoveToWindow(a, b);
      gw.LineToWindow(b, a);
      gw.DrawWindowBox(BoxFill::Outline, a, b, 0.5, 0.5);
      gw.DrawWindowBox(BoxFill::Filled, 0.9, 0.9, a, b);
      gw.MoveToWindow(a, b);
      gw.DrawText("x");
    }
  // The widest box that 16-bit coordinates allow. Cut correctly it fills the viewport exactly,
  // which the corner pixel and the count outside confirm.
  gw.DrawPixelBox(BoxFill::Filled, -32768, -32768, 32767, 32767);
  EXPECT_EQ(CountOutside(vp, 0), 0);
  EXPECT_EQ(Screen().At(vp.left, vp.top), 12);
}

TEST_F(RasterTest, HugeCoordinatesAreCutAtTheViewportEdge) {
  gw.SetViewport(50, 40, 149, 109);
  gw.SetWindow(true, 0, 0, 1, 1);
  gw.SetDrawColour(12);
  gw.MoveToWindow(0.0, 0.5);
  gw.LineToWindow(1e300, 0.5);
  // Row 75: half of the 69 steps is 34.5, which rounds up to 35 below the top edge at 40.
  const int y = 40 + static_cast<int>(std::floor(0.5 * 69 + 0.5));
  // Cutting the end point must not tilt or shorten the line: all 100 pixels of the row are lit.
  EXPECT_EQ(Row(y, 50, 149, 12), std::string(100, '1'));
  EXPECT_EQ(CountOutside({50, 40, 149, 109}, 0), 0);
}

TEST_F(RasterTest, LineStyleMaskRepeatsEverySixteenPixels) {
  struct Case {
    uint16_t mask;
    std::string pixels;  // x = 0 .. 35
  };
  // The highest bit of the mask belongs to the first pixel. 0x8001 lights pixels 0 and 15, and
  // then 16 because the mask starts again, which gives the pairs at 15 and 16 and at 31 and 32.
  const Case cases[] = {
      {0xF0F0, "1111....1111....1111....1111....1111"},
      {0xF000, "1111............1111............1111"},
      {0xFFFF, std::string(36, '1')},
      {0x8001, "1..............11..............11..."},
  };
  int y = 5;
  for (const Case& c : cases) {
    gw.SetLineStyle(c.mask);
    // The move restarts the pattern, so each mask begins with its highest bit at x = 0.
    gw.MoveToWindow(0, y);
    gw.LineToWindow(35, y);
    EXPECT_EQ(Row(y, 0, 35, 15), c.pixels) << std::hex << c.mask;
    y += 2;
  }
}

TEST_F(RasterTest, LineStylePhaseContinuesAlongAPolylineAndRestartsAtAMove) {
  gw.SetLineStyle(0xF0F0);
  gw.MoveToWindow(0, 5);
  gw.LineToWindow(6, 5);
  gw.LineToWindow(19, 5);
  // Pixel 6 belongs to both segments but uses up only one mask bit; counting it twice would shift
  // all later dashes by one.
  EXPECT_EQ(Row(5, 0, 19, 15), "1111....1111....1111");
  gw.MoveToWindow(6, 7);
  gw.LineToWindow(19, 7);
  // After the move the pattern begins afresh at x = 6, so pixels 6 to 9 are lit although pixels 6
  // and 7 were dark in the row above.
  EXPECT_EQ(Row(7, 6, 19, 15), "1111....1111..");
}

TEST_F(RasterTest, LineStyleKeepsItsPhaseWhereAViewportCutsTheLine) {
  gw.SetViewport(10, 0, 199, 149);  // window units are viewport pixels
  gw.SetLineStyle(0xF0F0);
  gw.MoveToWindow(-16 - 6, 5);      // 6 pixels into a dash pattern left of the edge
  gw.LineToWindow(20, 5);
  // The line starts 22 pixels left of the edge, and 22 modulo 16 is 6. The first visible pixels
  // therefore use mask bits 6 and 7, which are off, before the next dash of four.
  EXPECT_EQ(Row(5, 10, 25, 15), "..1111....1111..");
}

TEST_F(RasterTest, FillPatternPaintsOneBitsInDrawingColourAndZeroBitsInBlack) {
  // A background other than black makes it visible that zero bits are painted and not skipped.
  gw.SetBackgroundColour(15);
  gw.ClearScreen();
  gw.SetDrawColour(12);
  // Each byte is one row from the top, with the highest bit on the left, and it repeats every
  // eight pixels: 0x80 lights x = 0 and x = 8.
  gw.SetFillPattern({0x80, 0x01, 0xFF, 0x00, 0xF0, 0x0F, 0xAA, 0x55});
  gw.DrawWindowBox(BoxFill::Filled, 0, 0, 15, 7);
  const std::vector<std::string> expected = {
      "1.......1.......", ".......1.......1", "1111111111111111", "................",
      "1111....1111....", "....1111....1111", "1.1.1.1.1.1.1.1.", ".1.1.1.1.1.1.1.1",
  };
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(Row(y, 0, 15, 12), expected[static_cast<size_t>(y)]) << "row " << y;
    for (int x = 0; x < 16; ++x)
      if (Screen().At(x, y) != 12) {
        EXPECT_EQ(Screen().At(x, y), 0);
      }
  }
  EXPECT_EQ(Screen().At(16, 0), 15);  // the box ends where it was asked to
}

TEST_F(RasterTest, FillPatternIsAnchoredToTheScreenOrigin) {
  gw.SetViewport(3, 2, 100, 100);
  gw.SetDrawColour(12);
  gw.SetFillPattern({0x80, 0, 0, 0, 0, 0, 0, 0});
  gw.DrawWindowBox(BoxFill::Filled, 0, 0, 20, 20);
  // With one bit set in the 8 by 8 tile, lit pixels fall where both screen coordinates are
  // multiples of 8. A pattern anchored to the viewport would light its corner (3, 2) instead.
  EXPECT_EQ(Screen().At(8, 8), 12);
  EXPECT_EQ(Screen().At(16, 16), 12);
  EXPECT_EQ(Screen().At(3, 2), 0);
}

TEST_F(RasterTest, FilledBoxIsSolidWithoutAPattern) {
  gw.SetDrawColour(10);
  // The corners are given in reverse order and must be sorted. Both edges count, so x = 10 to 20
  // gives 11 pixels.
  gw.DrawWindowBox(BoxFill::Filled, 20, 30, 10, 25);
  for (int y = 25; y <= 30; ++y) EXPECT_EQ(Row(y, 9, 21, 10), ".11111111111.");
}

TEST_F(RasterTest, PixelBoxCountsFromTheViewportCorner) {
  gw.SetViewport(20, 30, 120, 130);
  gw.SetDrawColour(4);
  // Offset by the viewport corner, the box runs from (22, 32) to (30, 36). Pixel coordinates count
  // downwards, unlike the window coordinates set with true elsewhere.
  gw.DrawPixelBox(BoxFill::Outline, 2, 2, 10, 6);
  EXPECT_EQ(Row(32, 21, 31, 4), ".111111111.");
  EXPECT_EQ(Row(34, 21, 31, 4), ".1.......1.");
  EXPECT_EQ(Row(36, 21, 31, 4), ".111111111.");
}

// Changes each setting away from its default before switching mode again, so that a setting left
// over would show in the checks that follow.
TEST_F(RasterTest, ModeSwitchResetsTheStateAndClears) {
  gw.SetViewport(20, 30, 60, 70);
  gw.SetWindow(true, 0, 0, 1, 1);
  gw.SetDrawColour(4);
  gw.SetBackgroundColour(14);
  gw.SetTextColour(2);
  gw.SetLineStyle(0xF000);
  gw.SetFillPattern({0x80, 0, 0, 0, 0, 0, 0, 0});
  gw.ClearScreen();
  ASSERT_NE(gw.EnterGraphicsMode(), 0);
  for (uint8_t p : Screen().Pixels()) ASSERT_EQ(p, 0);
  // Whole screen as viewport with pixel coordinates, solid style, colour 15, solid fill.
  gw.MoveToWindow(0, 100);
  gw.LineToWindow(199, 100);
  EXPECT_EQ(Row(100, 0, 199, 15), std::string(200, '1'));
  gw.DrawWindowBox(BoxFill::Filled, 180, 0, 187, 7);
  // The earlier pattern had bits only in its first row, so a solid row 3 shows that it is gone.
  EXPECT_EQ(Row(3, 180, 187, 15), "11111111");
  gw.ClearScreen();
  EXPECT_EQ(Screen().At(100, 100), 0);  // background 0 again
  // The setter returns the previous colour, which makes the reset value readable.
  EXPECT_EQ(gw.SetTextColour(9), 15);
}

TEST_F(RasterTest, ColoursOutsideThePaletteAreRefused) {
  EXPECT_EQ(gw.SetDrawColour(16), -1);
  EXPECT_EQ(gw.SetDrawColour(-1), -1);
  // Returns the previous colour, still the default 15, so the two refused calls changed nothing.
  EXPECT_EQ(gw.SetDrawColour(3), 15);
  EXPECT_EQ(gw.SetDrawColour(5), 3);
}

TEST_F(RasterTest, TextIsDrawnWithoutPaintingItsBackground) {
  ASSERT_GT(gw.RegisterFonts(), 0);
  gw.SetBackgroundColour(14);
  gw.ClearScreen();
  gw.SelectFont("t'Tms Rmn'h25w12b");
  gw.SetDrawColour(1);
  gw.MoveToPixel(10, 10);
  gw.DrawText("HOH");
  int ink = 0, paper = 0;
  for (int y = 10; y < 35; ++y)
    for (int x = 10; x < 60; ++x) {
      const uint8_t p = Screen().At(x, y);
      // Only the two colours may occur: glyph edges are not blended, and no box is painted behind
      // the letters.
      ASSERT_TRUE(p == 1 || p == 14) << x << "," << y;
      (p == 1 ? ink : paper)++;
    }
  EXPECT_GT(ink, 50);
  EXPECT_GT(paper, ink);
}

TEST_F(RasterTest, TextAdvanceMovesTheCurrentPosition) {
  gw.SelectFont("t'Tms Rmn'h15w10b");
  gw.MoveToPixel(10, 20);
  gw.DrawText("abc");
  gw.DrawText("def");
  const auto& texts = presenter.TextsSincePage();
  ASSERT_EQ(texts.size(), 2u);
  // A separate renderer with the same font options gives the expected width, so the advance is not
  // checked against itself.
  platform::TextRenderer fonts;
  platform::FontOptions options;
  ASSERT_TRUE(platform::ParseFontOptions("t'Tms Rmn'h15w10b", options));
  ASSERT_TRUE(fonts.Select(options));
  const int width = fonts.Measure("abc");
  EXPECT_GT(width, 15);
  // The second text starts where the first one ended, without a move in between.
  EXPECT_EQ(texts[1].x, 10 + width);
  EXPECT_EQ(texts[1].y, 20);
}

TEST_F(RasterTest, DrawnTextIsReportedWithScreenCoordinates) {
  gw.SetViewport(100, 50, 199, 149);
  gw.SelectFont("t'Tms Rmn'h12w6b");
  gw.SetDrawColour(9);
  gw.MoveToPixel(5, 6);
  // The length is given explicitly. The bytes above 0x7F and the trailing blank must be reported
  // unchanged.
  const std::string bytes("ab \xd1\xf9\xb5\xd8 ", 8);
  gw.DrawText(bytes);
  gw.SetWindow(true, 0, 0, 99, 99);
  gw.MoveToWindow(0, 0);
  gw.DrawText("z");
  const auto& texts = presenter.TextsSincePage();
  ASSERT_EQ(texts.size(), 2u);
  // Pixel positions count from the viewport corner: 100 + 5 and 50 + 6.
  EXPECT_EQ(texts[0].x, 105);
  EXPECT_EQ(texts[0].y, 56);
  EXPECT_EQ(texts[0].colour, 9);
  EXPECT_EQ(texts[0].font, "t'Tms Rmn'h12w6b");
  EXPECT_EQ(texts[0].bytes, bytes);
  EXPECT_EQ(texts[1].x, 100);
  // In the window, y = 0 is the bottom edge, so the text is reported at the last row of the
  // viewport.
  EXPECT_EQ(texts[1].y, 149);
}

TEST_F(RasterTest, TypedLineIsEchoedInTheTextColourOnTheBackground) {
  gw.SetBackgroundColour(15);
  gw.ClearScreen();
  gw.SetDrawColour(1);
  gw.DrawWindowBox(BoxFill::Filled, 0, 0, 199, 149);  // the echo paints its cells over this
  gw.SetTextColour(9);
  presenter.QueueLines({"1700"});
  EXPECT_EQ(gw.ReadTypedLine(), "1700");
  int ink = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 20; ++x) {
      const uint8_t p = Screen().At(x, y);
      // Drawing colour 1 must be gone from these cells: the echo covers the earlier fill with
      // background 15 and writes in text colour 9.
      ASSERT_TRUE(p == 9 || p == 15) << x << "," << y;
      ink += p == 9;
    }
  EXPECT_GT(ink, 10);
  // Away from the typed text the fill remains, so the echo did not clear the screen.
  EXPECT_EQ(Screen().At(100, 100), 1);
}

TEST_F(RasterTest, ReadTypedLineThrowsWhenInputIsClosed) {
  // An empty line is valid input and is returned as such. Only a read after the queue has run out
  // throws.
  presenter.QueueLines({"", "x"});
  EXPECT_EQ(gw.ReadTypedLine(), "");
  EXPECT_EQ(gw.ReadTypedLine(), "x");
  EXPECT_THROW(gw.ReadTypedLine(), platform::InputClosed);
}

}  // namespace
