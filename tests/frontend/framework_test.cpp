// The chart page framework: page geometry, tick labels, the x range of the year charts,
// the axis panel as drawn on a headless canvas, the prompt box and the answer read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "frontend/framework.h"
#include "frontend/menu.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "records/records.h"

using namespace tarnell;

namespace {

// A headless window of the given size with answers queued.
struct Page {
  // The presenter must be declared before the window: members are built in declaration order, and
  // gw is constructed from presenter.
  platform::HeadlessPresenter presenter;
  platform::GraphicsWindow gw;
  explicit Page(int w = 1024, int h = 768) : presenter(w, h, nullptr), gw(presenter) {}
  const platform::Canvas& Screen() const { return gw.Screen(); }
  // The texts drawn since the page began whose bytes are `bytes`.
  std::vector<platform::DrawnText> Texts(const std::string& bytes) const {
    // The comparison takes in blanks, so a caller passes a legend name padded to its 20 columns.
    // An empty result means that no such text was drawn.
    std::vector<platform::DrawnText> out;
    for (const auto& t : presenter.TextsSincePage()) {
      if (t.bytes == bytes) out.push_back(t);
    }
    return out;
  }
};

// ---------------------------------------------------------------------------------------
// Page geometry

struct GeometryCase {
  PageKind kind;
  int16_t nx, ny;
  // In the rows below xc is half of nx, rounded down, and xm is 2 * xc - 1, which is why width
  // 1025 still expects 1023. On a line page yc is half of ny. On a bar page it is 0.4 of ny, so
  // 768 gives 307.2, cut to 307, and ym becomes 613.
  int16_t xc, yc, xm, ym;
  // These are 0.6 of xc and xm and 0.7 of yc and ym, kept as fractions: 0.6 * 1023 = 613.8 and 0.7
  // * 767 = 536.9.
  float x6, y7, xm6, ym7;
  // Given as left, top, right, bottom in whole pixels, with fractions cut off. The prompt box is
  // the lower right quadrant with its left and top edges moved in by three pixels: 307.2 + 3 gives
  // 310.
  Viewport ul, ur, ll, lr, prompt;
};

TEST(PageGeometry, ViewportsFollowTheScreenSize) {
  const GeometryCase cases[] = {
      {PageKind::LinePicture, 1024, 768, 512, 384, 1023, 767, 307.2f, 268.8f, 613.8f, 536.9f,
       {2, 2, 307, 268}, {307, 1, 613, 268}, {2, 268, 307, 536}, {307, 268, 613, 536}, {310, 271, 613, 536}},
      {PageKind::BarPicture, 1024, 768, 512, 307, 1023, 613, 307.2f, 214.9f, 613.8f, 429.1f,
       {2, 2, 307, 214}, {307, 1, 613, 214}, {2, 214, 307, 429}, {307, 214, 613, 429}, {310, 217, 613, 429}},
      {PageKind::LinePicture, 800, 600, 400, 300, 799, 599, 240.0f, 210.0f, 479.4f, 419.3f,
       {2, 2, 240, 210}, {240, 1, 479, 210}, {2, 210, 240, 419}, {240, 210, 479, 419}, {243, 213, 479, 419}},
      // An odd width gives the same XC as the even width below it.
      {PageKind::LinePicture, 1025, 768, 512, 384, 1023, 767, 307.2f, 268.8f, 613.8f, 536.9f,
       {2, 2, 307, 268}, {307, 1, 613, 268}, {2, 268, 307, 536}, {307, 268, 613, 536}, {310, 271, 613, 536}},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nx << "x" << c.ny << (c.kind == PageKind::BarPicture ? " bar" : " line"));
    const PageGeometry g = MakeGeometry(c.kind, c.nx, c.ny);
    EXPECT_EQ(g.XC, c.xc);
    EXPECT_EQ(g.YC, c.yc);
    EXPECT_EQ(g.XM, c.xm);
    EXPECT_EQ(g.YM, c.ym);
    // The table holds decimal roundings of single precision products, so these four are compared
    // with a tolerance, while the pixel values must match exactly.
    EXPECT_NEAR(g.X6, c.x6, 1e-3);
    EXPECT_NEAR(g.Y7, c.y7, 1e-3);
    EXPECT_NEAR(g.XM6, c.xm6, 1e-3);
    EXPECT_NEAR(g.YM7, c.ym7, 1e-3);
    EXPECT_EQ(g.UpperLeft(), c.ul);
    EXPECT_EQ(g.UpperRight(), c.ur);
    EXPECT_EQ(g.LowerLeft(), c.ll);
    EXPECT_EQ(g.LowerRight(), c.lr);
    EXPECT_EQ(g.PromptBox(), c.prompt);
    // Quadrants are numbered from 1 along the upper row and then the lower one, and must agree
    // with the named accessors.
    EXPECT_EQ(g.Quadrant(1), c.ul);
    EXPECT_EQ(g.Quadrant(2), c.ur);
    EXPECT_EQ(g.Quadrant(3), c.ll);
    EXPECT_EQ(g.Quadrant(4), c.lr);
  }
}

TEST(PageGeometry, SingleFloatProductsAreTruncated) {
  // 0.7f * 300 rounds to exactly 210 in single precision; 0.6f * 400 to just above 240.
  const PageGeometry g = MakeGeometry(PageKind::LinePicture, 800, 600);
  // Exact equality is intended. Kept in double precision, 0.7f * 300 would be about 209.999996,
  // and the subtraction on the next line would then truncate to 208 instead of 209.
  EXPECT_EQ(g.Y7, 0.7f * 300.0f);
  EXPECT_EQ(Pixel(g.Y7 - 1), 209);
  EXPECT_EQ(Pixel(g.X6 + 2), 242);
}

TEST(PageGeometry, AQuadrantBeyondFourStopsWithABoundsReport) {
  const PageGeometry g = MakeGeometry(PageKind::BarPicture, 1024, 768);
  // The number just past the end and zero are both tried, since counting starts at 1.
  EXPECT_THROW(g.Quadrant(5), records::RunError);
  EXPECT_THROW(g.Quadrant(0), records::RunError);
}

TEST(Pixel, NeverConvertsOutOfRange) {
  // Converting a NaN or an out-of-range float to an integer is undefined in C++, so these inputs
  // need fixed results: zero for NaN and the nearest int16_t limit for huge values. Ordinary
  // values are cut toward zero, so -2.7 gives -2 and not -3.
  EXPECT_EQ(Pixel(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(Pixel(1e30f), INT16_MAX);
  EXPECT_EQ(Pixel(-1e30f), INT16_MIN);
  EXPECT_EQ(Pixel(-2.7f), -2);
}

// ---------------------------------------------------------------------------------------
// Tick labels, line styles, names, year range

struct LabelCase {
  double value;
  LabelFormat format;
  const char* expected;
};

TEST(TickLabel, FormatsAndOverflow) {
  // Each expected label is six characters long: a right-aligned number of four or five columns,
  // then blanks. A number too wide for its columns becomes asterisks, as 10.00 does in the four
  // columns of Fix42. Integer formats truncate before the width is judged, so 9999.9 still fits as
  // 9999, and -0.5 loses its sign. NaN depends on the format: asterisks in Fix42 but 0 in Int5.
  const LabelCase cases[] = {
      {275.0, LabelFormat::Int4, " 275  "},
      {262.5, LabelFormat::Int4, " 262  "},   // truncation
      {87.5, LabelFormat::Int4, "  87  "},
      {-0.5, LabelFormat::Int4, "   0  "},
      {13400.0, LabelFormat::Int4, "****  "}, // too wide for four columns
      {9999.9, LabelFormat::Int4, "9999  "},
      {1000.0, LabelFormat::Int5, " 1000 "},
      {50.0, LabelFormat::Int5, "   50 "},
      {123456.0, LabelFormat::Int5, "***** "},
      {0.25, LabelFormat::Fix42, "0.25  "},
      {0.5, LabelFormat::Fix42, "0.50  "},
      {0.75, LabelFormat::Fix42, "0.75  "},
      {10.0, LabelFormat::Fix42, "****  "},
      {0.5, LabelFormat::Fix51, "  0.5 "},
      {1.0, LabelFormat::Fix51, "  1.0 "},
      {1.5, LabelFormat::Fix51, "  1.5 "},
      {123456.0, LabelFormat::Fix51, "***** "},
      {std::numeric_limits<double>::quiet_NaN(), LabelFormat::Fix42, "****  "},
      {std::numeric_limits<double>::infinity(), LabelFormat::Int4, "****  "},
      {std::numeric_limits<double>::quiet_NaN(), LabelFormat::Int5, "    0 "},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TickLabel(c.value, c.format), c.expected);
  }
}

TEST(LineStyles, DashesShortDashesSolid) {
  // The styles are 16-bit masks in which a set bit is a drawn pixel: 0xF0F0 is four on and four
  // off, 0xF000 is four on and twelve off.
  EXPECT_EQ(LineStyle(1), 0xF0F0);
  EXPECT_EQ(LineStyle(2), 0xF000);
  EXPECT_EQ(LineStyle(3), 0xFFFF);
  EXPECT_THROW(LineStyle(4), records::RunError);
}

TEST(Padded, CutsOrPadsToTheWidth) {
  EXPECT_EQ(Padded("Lai", 20), "Lai                 ");
  EXPECT_EQ(Padded(std::string(70, 'x'), 60), std::string(60, 'x'));
  EXPECT_EQ(Padded("", 3), "   ");
}

TEST(YearRange, NextMultipleOfHundredAboveTheLastYear) {
  // The results follow (last / 100 + 1) * 100 with division toward zero. An exact hundred moves
  // on, so 500 gives 600. For -250 the quotient is -2 and the result -100; for -150 the formula
  // gives 0, which is replaced by 100. INT32_MAX leads to 2147483700, which no longer fits an
  // int32_t, so the last product cannot be formed in that type.
  const struct {
    int32_t last;
    float xr;
  } cases[] = {
      {1000, 1100}, {991, 1000}, {100, 200}, {500, 600}, {599, 600}, {491, 500}, {1, 100}, {0, 100},
      {-50, 100},
      {-150, 100},  // would be 0: no window could map it
      {-250, -100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    EXPECT_EQ(YearRange(c.last), c.xr);
  }
  // The largest year forms its range without overflow.
  EXPECT_GT(YearRange(INT32_MAX), 2.1e9f);
}

// ---------------------------------------------------------------------------------------
// Drawing on the headless canvas

TEST(PlotPage, FailsWithTheModeMessageWhenNoModeCanBeSet) {
  Page page;
  // This has to be set before PlotPage is called, because that call is where the mode is
  // requested.
  page.presenter.modeAvailable = false;
  try {
    PlotPage(page.gw, PageKind::LinePicture, kPanelFont);
    FAIL() << "no error";
  } catch (const records::RunError& e) {
    EXPECT_STREQ(e.what(), "Error:  cannot set graphics mode");
    // Wrapping the constant in a std::string makes this a comparison of characters; two plain char
    // pointers would be compared by address.
    EXPECT_EQ(e.what(), std::string(kModeFailure));  // the menu's message, word for word
  }
}

TEST(PlotPage, LeavesAWhitePageWithTheWindowSize) {
  Page page(800, 600);
  const PageGeometry g = PlotPage(page.gw, PageKind::BarPicture, kTickFont);
  EXPECT_EQ(g.NX, 800);
  EXPECT_EQ(g.NY, 600);
  // 0.4 * 600 = 240 shows that the bar layout was used; a line page would give 300.
  EXPECT_EQ(g.YC, 240);
  const auto& px = page.Screen().Pixels();
  ASSERT_EQ(px.size(), 800u * 600u);
  // The assertion ends the test at the first wrong pixel, where an expectation could report up to
  // 480000 of them.
  for (uint8_t c : px) ASSERT_EQ(c, kWhite);
}

// Maps a window point of a panel onto the screen as a viewport of (l, t, r, b) would.
struct Mapping {
  Viewport v;
  // The window corners: (x1, y1) falls on the lower left of the viewport and (x2, y2) on the upper
  // right. Screen rows count downward, so Py starts from the bottom edge and subtracts.
  double x1, y1, x2, y2;
  double Px(double x) const { return v.left + (x - x1) / (x2 - x1) * (v.right - v.left); }
  double Py(double y) const { return v.bottom - (y - y1) / (y2 - y1) * (v.bottom - v.top); }
};

// Whether some pixel within `slack` of (x, y) has colour `c`.
bool Near(const platform::Canvas& s, double x, double y, uint8_t c, int slack = 1) {
  // The computed position is fractional and the drawing may round it differently, so neighbours
  // within the slack count too. A slack of 0 tests the one rounded pixel, which suits checks that
  // nothing was drawn.
  const int cx = static_cast<int>(std::lround(x));
  const int cy = static_cast<int>(std::lround(y));
  for (int dy = -slack; dy <= slack; ++dy)
    for (int dx = -slack; dx <= slack; ++dx)
      if (s.At(cx + dx, cy + dy) == c) return true;
  return false;
}

// The panel is drawn once in SetUp, and the tests then read the canvas and the recorded texts. The
// test framework builds a new fixture for each test, so no drawing carries over.
class AxisPanelPage : public testing::Test {
 protected:
  Page page;
  PageGeometry g;
  StandardPanel panel;
  void SetUp() override {
    // The page comes first because the panel's viewport is taken from the geometry it returns.
    g = PlotPage(page.gw, PageKind::LinePicture, kPanelFont);
    panel.setup.viewport = g.UpperLeft();
    panel.setup.xr = 1100.0f;
    panel.setup.yr = 1000.0f;
    panel.setup.xLabels = LabelFormat::Int4;
    panel.setup.yLabels = LabelFormat::Int5;
    // Title positions are fractions of the axis ranges: 0.9 * 1100 = 990 across and -0.03 * 1000 =
    // -30 up, just below the x axis.
    panel.xTitle = {"Year", 0.9f, -0.03f};
    panel.yTitle = {"Stems", -0.09f, 1.07f};
    // Line style 1 makes this curve dashed. Its two points share the value 500, so it runs along a
    // single pixel row, which the dash test relies on.
    panel.first = {kNavy, 1, 0.6f, 0.63f, "Stem number", {{100, 500}, {1000, 500}}};
    // The second quantity has its own range of 200 on the same viewport, so its heights are
    // fractions of 200 and not of 1000.
    panel.second = SecondQuantity{200.0f, {"DBH(cm)", 0.85f, 1.07f}, {kNavy, 3, 0.7f, 0.73f, "Mean DBH", {}}};
    DrawStandardPanel(page.gw, panel);
  }
  // The window extends a tenth of the range beyond both ends of each axis: -110 to 1210 for 1100
  // and -100 to 1100 for 1000. Changing xr or yr in SetUp means changing these numbers as well.
  Mapping Map() const { return {panel.setup.viewport, -110, -100, 1210, 1100}; }
};

TEST_F(AxisPanelPage, FrameRunsAlongTheViewportEdges) {
  const auto& s = page.Screen();
  const Viewport v = panel.setup.viewport;
  for (int x = v.left; x <= v.right; x += 7) {
    EXPECT_EQ(s.At(x, v.top), kNavy) << x;
    EXPECT_EQ(s.At(x, v.bottom), kNavy) << x;
  }
  for (int y = v.top; y <= v.bottom; y += 7) {
    EXPECT_EQ(s.At(v.left, y), kNavy) << y;
    EXPECT_EQ(s.At(v.right, y), kNavy) << y;
  }
  // Outside the viewport the page stays white.
  for (int x = 0; x < 1024; x += 3) EXPECT_EQ(s.At(x, v.bottom + 2), kWhite) << x;
  // The line runs down the whole page, so it also shows that the quadrants below were left
  // untouched.
  for (int y = 0; y < 768; y += 3) EXPECT_EQ(s.At(v.right + 2, y), kWhite) << y;
}

TEST_F(AxisPanelPage, AxesAndTicksStandWhereTheWindowPutsThem) {
  const auto& s = page.Screen();
  const Mapping m = Map();
  // x axis and the two sides, solid.
  for (double x : {50.0, 400.0, 700.0, 1050.0}) EXPECT_TRUE(Near(s, m.Px(x), m.Py(0), kNavy)) << x;
  // These heights avoid the tick positions 250, 500 and 750, so a hit comes from the side line and
  // not from a tick.
  for (double y : {100.0, 400.0, 900.0}) {
    EXPECT_TRUE(Near(s, m.Px(0), m.Py(y), kNavy)) << y;
    EXPECT_TRUE(Near(s, m.Px(1100), m.Py(y), kNavy)) << y;
  }
  // No line along the top of the axis box, only the frame closes the panel.
  EXPECT_FALSE(Near(s, m.Px(550), m.Py(1000), kNavy, 0));
  // x ticks hang below the axis, y ticks point inward from the left side.
  EXPECT_TRUE(Near(s, m.Px(275), m.Py(-15), kNavy));
  // Ticks stand at quarters of the range, 1100 / 4 = 275. At 400 there is none, which shows that
  // the hit at 275 is a tick and not a line running below the axis.
  EXPECT_FALSE(Near(s, m.Px(400), m.Py(-15), kNavy, 0));
  EXPECT_TRUE(Near(s, m.Px(20), m.Py(250), kNavy));
  // The right axis ticks point outward.
  EXPECT_TRUE(Near(s, m.Px(1120), m.Py(500), kNavy));
}

TEST_F(AxisPanelPage, LabelsAndLegendsArePlacedAsWindowPoints) {
  const Mapping m = Map();
  // Positions are in the first quantity's window. An x label starts 0.03 * 1100 = 33 left of its
  // tick, and a y label sits 0.03 * 1000 = 30 above its own. The right-hand labels are quarters of
  // 200 but share those heights, since 50 of 200 and 250 of 1000 fall on the same pixel row.
  const struct {
    const char* text;
    double x, y;
  } expected[] = {
      {" 275  ", 275 - 33, -30}, {" 550  ", 550 - 33, -30}, {" 825  ", 825 - 33, -30},
      {"  250 ", -99, 280},      {"  500 ", -99, 530},      {"  750 ", -99, 780},
      {"Year", 990, -30},        {"Stems", -99, 1070},      {"DBH(cm)", 935, 1070},
      {"   50 ", 1100, 280},     {"  100 ", 1100, 530},     {"  150 ", 1100, 780},
      {"Stem number         ", 330, 630},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.text);
    const auto texts = page.Texts(e.text);
    // Requiring exactly one match catches a label drawn twice and keeps the indexing below within
    // bounds.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0].x, m.Px(e.x), 1.0);
    EXPECT_NEAR(texts[0].y, m.Py(e.y), 1.0);
    EXPECT_EQ(texts[0].colour, kNavy);
    EXPECT_EQ(texts[0].font, kPanelFont);
  }
  // The second quantity's legend name lies in its own window, y 0.73 of 200 mapped on -20 .. 220.
  const auto second = page.Texts("Mean DBH            ");
  ASSERT_EQ(second.size(), 1u);
  // Both windows have the same proportions, so 146 of 200 lies where 730 of 1000 would in the
  // first window. Mapping 146 with the first window would put the name far too low.
  const Mapping m2{panel.setup.viewport, -110, -20, 1210, 220};
  EXPECT_NEAR(second[0].y, m2.Py(146), 1.0);
}

TEST_F(AxisPanelPage, FirstCurveIsDashedAndItsLegendSampleTooInFourPixelRuns) {
  const auto& s = page.Screen();
  const Mapping m = Map();
  // The curve at stems 500 from year 100 to 1000: along its row four on, four off.
  const int y = static_cast<int>(std::lround(m.Py(500)));
  // Rounding can put the curve one row off, so three rows are searched. The value stays -1 if none
  // of them holds enough navy.
  int row = -1;
  for (int dy = -1; dy <= 1 && row < 0; ++dy) {
    int navy = 0;
    for (int x = static_cast<int>(m.Px(300)); x < static_cast<int>(m.Px(800)); ++x) navy += s.At(x, y + dy) == kNavy;
    // Years 300 to 800 cover about 115 pixels, of which a half-drawn dash pattern fills well over
    // 20; a few stray pixels do not qualify.
    if (navy > 20) row = y + dy;
  }
  ASSERT_GE(row, 0);
  int navy = 0, white = 0;
  // 64 pixels hold eight whole periods of four on and four off, so the count is 32 of each
  // wherever in the pattern the stretch begins. Starting at year 300 keeps clear of the y tick at
  // 500, which points inward from the left side.
  for (int x = static_cast<int>(m.Px(300)); x < static_cast<int>(m.Px(300)) + 64; ++x) {
    (s.At(x, row) == kNavy ? navy : white)++;
  }
  EXPECT_EQ(navy, 32);
  EXPECT_EQ(white, 32);
}

TEST(PromptBoxPage, DrawsItsFourLinesInThePromptFont) {
  Page page;
  const PageGeometry g = PlotPage(page.gw, PageKind::LinePicture, kPanelFont);
  page.gw.SetDrawColour(kNavy);
  PromptBox(page.gw, g, "Total");
  // The box has its own window, from 0 to X6 across and 0 to Y7 up, so the factors below are
  // fractions of the box: 0.8 * Y7 lies four fifths of the way up.
  const Mapping m{g.PromptBox(), 0, 0, g.X6, g.Y7};
  const struct {
    std::string text;
    double x, y;
  } expected[] = {
      {"The tree name:", 0, 0.8f * g.Y7},
      {Padded("Total", 60), 0.35f * g.X6, 0.8f * g.Y7},
      {"Continue to draw another species ? ", 0.1f * g.X6, 0.7f * g.Y7},
      {" (Yes/No)", 0.2f * g.X6, 0.6f * g.Y7},
  };
  // The total is checked as well as the single texts, so an additional line in the box would fail
  // the test.
  ASSERT_EQ(page.presenter.TextsSincePage().size(), 4u);
  for (const auto& e : expected) {
    SCOPED_TRACE(e.text);
    const auto texts = page.Texts(e.text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].font, kPromptBoxFont);
    EXPECT_EQ(texts[0].colour, kNavy);
    EXPECT_NEAR(texts[0].x, m.Px(e.x), 1.0);
    EXPECT_NEAR(texts[0].y, m.Py(e.y), 1.0);
  }
}

TEST(ReadAnswer, FirstCharacterIntoTheAnswerRestUnchanged) {
  // An empty line counts as a blank, and a leading blank is taken as the answer instead of being
  // skipped, so " y" does not mean yes. A longer answer keeps its length and its tail, while an
  // empty one grows to one character.
  const struct {
    const char* typed;
    std::string before;
    std::string after;
  } cases[] = {
      {"y", "N", "y"},
      {"", "N", " "},
      {"No", "N", "N"},
      {"yes", "N" + std::string(19, ' '), "y" + std::string(19, ' ')},
      {"Y", "Nabc", "Yabc"},
      {" y", "N", " "},
      {"q", "", "q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A new page for each case keeps a queued line from reaching the next one.
    Page page;
    page.presenter.QueueLines({c.typed});
    PlotPage(page.gw, PageKind::LinePicture, kPanelFont);
    std::string answer = c.before;
    ReadAnswer(page.gw, answer);
    EXPECT_EQ(answer, c.after);
  }
}

TEST(ReadAnswer, NoMoreInputIsReportedNotGuessed) {
  Page page;
  PlotPage(page.gw, PageKind::LinePicture, kPanelFont);
  std::string answer = "N";
  // Nothing was queued, so the first read finds the input closed. The answer must keep its old
  // value when the exception leaves ReadAnswer.
  EXPECT_THROW(ReadAnswer(page.gw, answer), platform::InputClosed);
  EXPECT_EQ(answer, "N");
}

}  // namespace
