// Whole sample pages in the manner of the menu and a chart: everything drawn stays in
// palette colours and inside its viewport. With ORVANE_PICTURE_DIR set the pages are saved
// there as PNG for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/png.h"

namespace {

using platform::BoxFill;
using platform::GraphicsWindow;

// Without the variable nothing is written. The result of saving is not looked at, so a bad folder
// does not fail a test.
void Keep(const GraphicsWindow& gw, const char* name) {
  if (const char* dir = std::getenv("ORVANE_PICTURE_DIR")) platform::SavePng(gw.Screen(), std::string(dir) + "/" + name);
}

TEST(PicturesTest, MenuPage) {
  platform::HeadlessPresenter presenter(800, 600, nullptr);
  GraphicsWindow gw(presenter);
  ASSERT_NE(gw.EnterGraphicsMode(), 0);
  gw.RegisterFonts();
  gw.SelectFont("t'Tms Rmn'h25w12b");
  gw.SetBackgroundColour(15);
  gw.ClearScreen();
  gw.SetDrawColour(1);
  gw.MoveToPixel(80, 30);
  gw.DrawText("===  Valdor Forest Succession Model V3.0 ===");
  gw.SelectFont("t'Tms Rmn'h15w10b");
  gw.SetDrawColour(9);
  gw.MoveToPixel(120, 90);
  gw.DrawText("3  ---  Plot color DBH structure for species ");
  gw.SelectFont("t'Tms Rmn'h15w5b");
  gw.MoveToPixel(120, 255);
  gw.DrawText("\xbf\xc9\xd1\xa1\xd1\xf9\xb5\xd8\xba\xa3\xb0\xce\xa3\xba");
  gw.DrawText("  1500  1600  1700");
  gw.MoveToPixel(120, 270);
  gw.DrawText(" \xd6\xb8\xb6\xa8\xd1\xf9\xb5\xd8\xb8\xdf\xb6\xc8==>   ");
  gw.SetTextColour(1);
  // The presenter has no input stream, so the answer must be queued before the read below.
  presenter.QueueLines({"1700"});
  EXPECT_EQ(gw.ReadTypedLine(), "1700");
  Keep(gw, "menu.png");
  // Colour 9 is the drawing colour of the menu lines but not of the title, so the count shows that
  // those lines were really drawn.
  int blue = 0;
  for (uint8_t p : gw.Screen().Pixels()) blue += p == 9;
  EXPECT_GT(blue, 500);
}

TEST(PicturesTest, ChartPageWithCurvesAndShadedBars) {
  platform::HeadlessPresenter presenter(800, 600, nullptr);
  GraphicsWindow gw(presenter);
  ASSERT_NE(gw.EnterGraphicsMode(), 0);
  gw.SelectFont("t'Tms Rmn'h12w6b");
  gw.SetBackgroundColour(15);
  gw.ClearScreen();

  // A line panel: frame, axes, three styled curves running out of the window.
  gw.SetViewport(2, 2, 240, 210);
  gw.SetDrawColour(1);
  gw.SetWindow(true, -110, -100, 1210, 1100);
  gw.DrawWindowBox(BoxFill::Outline, -110, -100, 1210, 1100);
  gw.MoveToWindow(0, 0);
  gw.LineToWindow(1100, 0);
  gw.MoveToWindow(0, 0);
  gw.LineToWindow(0, 1000);
  // Each set bit stands for a drawn pixel: four on and four off, four on and twelve off, and a
  // solid line.
  const uint16_t styles[] = {0xF0F0, 0xF000, 0xFFFF};
  for (int c = 0; c < 3; ++c) {
    gw.SetLineStyle(styles[c]);
    gw.MoveToWindow(0, 100.0 * c);
    // The curves leave the window on purpose: x reaches 1500 while the window ends at 1210,
    // passing it at j = 49. The first curve also crosses the top of 1100, with about 1170 at j =
    // 48.
    for (int j = 1; j <= 60; ++j) gw.LineToWindow(j * 25.0, 100.0 * c + 600 * std::sin(j / (6.0 + c)) + j * 12.0);
    gw.MoveToWindow(300, 630 + 100 * c);
    gw.DrawText("Curve name          ");
  }

  // A bar panel in shade mode: patterned boxes outlined in black.
  gw.SetViewport(240, 1, 479, 210);
  // The line style outlasts the curves, so it is set to solid again for the frame and the bar
  // outlines.
  gw.SetLineStyle(0xFFFF);
  gw.SetWindow(true, -10, -10, 110, 110);
  gw.DrawWindowBox(BoxFill::Outline, -10, -10, 110, 110);
  const std::array<uint8_t, 8> masks[] = {
      {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
      {0x55, 0x77, 0x55, 0xDD, 0x55, 0x77, 0x55, 0xDD},
      {0xFF, 0xCC, 0xFF, 0x32, 0xFF, 0xCC, 0xFF, 0x32},
  };
  // The bars span 10 to 30, 40 to 60 and 70 to 90, with heights 40, 70 and 100, all inside the
  // window. The outline uses the same corners as the fill, so it has to be drawn second or the
  // fill would cover it.
  for (int i = 0; i < 3; ++i) {
    gw.SetDrawColour(15);
    gw.SetFillPattern(masks[i]);
    gw.DrawWindowBox(BoxFill::Filled, 10 + 30 * i, 0, 30 + 30 * i, 40 + 30 * i);
    gw.SetDrawColour(0);
    gw.DrawWindowBox(BoxFill::Outline, 10 + 30 * i, 0, 30 + 30 * i, 40 + 30 * i);
  }
  Keep(gw, "chart.png");
  // Both viewports end at row 210, so every row below must still hold the background colour from
  // ClearScreen.
  for (int y = 211; y < 600; ++y)
    for (int x = 0; x < 800; ++x) ASSERT_EQ(gw.Screen().At(x, y), 15) << x << "," << y;
}

}  // namespace
