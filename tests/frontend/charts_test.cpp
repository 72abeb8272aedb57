// The five chart routines drawn on a headless canvas from small hand-written data: the
// pixels at the places their geometry fixes, the texts they record, their range rules and
// their answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "frontend/charts.h"
#include "frontend/framework.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/png.h"
#include "records/records.h"
#include "tests/frontend/chart_fixture.h"

using namespace tarnell;
using namespace tarnell::testing;

namespace {

// NaN and the infinities stand in for model values that have no place on an axis. The tests below
// feed them in to pin two things: which axis range such a value selects, and that drawing it
// leaves no pixel outside the panels.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------------------
// GROWTHPLOT

struct GrowthData {
  // Both tables grow together in the constructor, so entry j of years belongs to row j of rows.
  // Tests pass the same count to GROWTHPLOT as they pass years here.
  GrowTable<int32_t> years{"years"};
  StandRows rows{"stand rows"};
  // Constant stems 400, mean DBH 100, basal area 30, biomass 700, LAI 5 over the years.
  explicit GrowthData(std::vector<int32_t> ys) {
    for (int32_t y : ys) {
      years.Append(y);
      rows.Append({400.0f, 100.0f, 30.0f, 700.0f, 5.0f});
    }
  }
};

TEST(GROWTHPLOT, DrawsThreePanelsTitlesLegendsAndPrompt) {
  ChartPage page({"y"});
  GrowthData d({100, 500, 1000});
  // The answer is a fixed-length field of 20 characters. The chart must keep that length: the
  // typed "y" replaces the first character and the rest stays blank.
  std::string answer = "N" + std::string(19, ' ');
  page.charts.GROWTHPLOT(3, 5, Padded("abies fabri", 60), d.years, d.rows, answer);
  page.Save("growth");
  EXPECT_EQ(answer, "y" + std::string(19, ' '));
  EXPECT_GT(page.Count(0, 0, 40, 20, kBlue), 0);  // the answer echoed visibly

  for (const char* t : {"Stems", "DBH(cm)", "BaseArea(m2/ha)", "Biomass(t/ha)", "Lai(%)",
                        "The tree name:", "Continue to draw another species ? ", " (Yes/No)"})
    EXPECT_TRUE(page.HasText(t)) << t;
  // One axis title for each of the three panels. The counts of the x labels below rest on the same
  // number.
  EXPECT_EQ(page.Texts("Year").size(), 3u);
  for (const char* t : {"Stem number", "Mean DBH", "Base area", "Biomass", "Lai"})
    EXPECT_TRUE(page.HasText(Padded(t, 20))) << t;
  EXPECT_TRUE(page.HasText(Padded("abies fabri", 60)));
  // x labels of XR 1100 in every panel; stems 1000 range; right axes 200 and 1000.
  EXPECT_EQ(page.Texts(" 275  ").size(), 3u);
  // Tick labels stand at quarters of the range, so 1100 gives 275, 550 and 825. The last year is
  // 1000, and the range lies above it rather than on it.
  EXPECT_EQ(page.Texts(" 825  ").size(), 3u);
  // Three quarters of a 1000 range. The name has no capital that would select the wider stems
  // range, so the stems axis shows 750 just as the biomass axis does.
  EXPECT_EQ(page.Texts("  750 ").size(), 2u);   // stems and biomass
  EXPECT_TRUE(page.HasText("  150 "));           // diameter right axis
  EXPECT_TRUE(page.HasText("   75 "));           // basal area
  EXPECT_TRUE(page.HasText("   15 "));           // leaf area
  for (const auto& t : page.Texts(" 275  ")) EXPECT_EQ(t.font, kPanelFont);
  for (const auto& t : page.Texts("The tree name:")) EXPECT_EQ(t.font, kPromptBoxFont);

  // Stems 400 of 1000: a dashed line; mean DBH 100 of 200 in its own window: solid.
  const Mapping stems = PanelMapping(kLine.UpperLeft(), 0, 0, 1100, 1000);
  // The same viewport as stems but with a height of 200. Two curves with different scales share
  // one panel, so each needs its own mapping to find its pixel row.
  const Mapping dbh = PanelMapping(kLine.UpperLeft(), 0, 0, 1100, 200);
  // The data are constant, so each curve is a flat line on one pixel row. The probe starts at year
  // 600, between the data years 500 and 1000, and takes 64 columns, counting both ends.
  const int x0 = static_cast<int>(stems.Px(600)), x1 = x0 + 63;
  const int ys = static_cast<int>(std::lround(stems.Py(400)));
  const int yd = static_cast<int>(std::lround(dbh.Py(100)));
  // A dashed line lights half of its pixels. The 64 columns are expected to hold whole dash
  // periods, so the count is 32 wherever in the pattern the probe begins, while a solid line gives
  // 64.
  EXPECT_EQ(page.Count(x0, ys, x1, ys, kNavy), 32);
  EXPECT_EQ(page.Count(x0, yd, x1, yd, kNavy), 64);
  // The leaf area panel's curve: LAI 5 of 20 in the lower-left quadrant, dashed.
  const Mapping lai = PanelMapping(kLine.LowerLeft(), 0, 0, 1100, 20);
  const int yl = static_cast<int>(std::lround(lai.Py(5)));
  EXPECT_EQ(page.Count(x0, yl, x1, yl, kNavy), 32);

  // Nothing but white beyond the panels and the prompt box.
  EXPECT_TRUE(page.WhiteOutside({kLine.UpperLeft(), kLine.UpperRight(), kLine.LowerLeft(), kLine.PromptBox()}));
  EXPECT_EQ(page.Count(kLine.LowerRight().left + 2, kLine.LowerRight().top + 2, kLine.PromptBox().left - 1,
                       kLine.LowerRight().bottom, kNavy),
            0);
}

// A capital T, O, A or L among the first 60 bytes of the name selects the 4000 stems range, and
// otherwise the range is 1000. The test goes byte by byte: "Betula utilis" has a capital B and
// stays at 1000, while the second byte of a double-byte character counts when it equals 0x41.
TEST(GROWTHPLOT, StemsRangeByTheCapitalsOfTotalInTheRawName) {
  const struct {
    std::string name;
    const char* thirdLabel;  // 3000 for the 4000 range, 750 for 1000
  } cases[] = {
      {"Total", " 3000 "},
      {"abies fabri", "  750 "},
      {"Abies fabri", " 3000 "},          // a capital A anywhere
      {"picea Likiangensis", " 3000 "},   // L
      {"Betula utilis", "  750 "},        // capitals other than T, O, A, L
      {"betula Orientalis", " 3000 "},
      {"\xc0\xe4\xbc\xfe", "  750 "},     // GBK bytes without any of them
      {"\x81\x41", " 3000 "},             // a GBK character whose trail byte is 'A'
      {std::string(60, 'x') + "T", "  750 "},  // beyond the 60 characters shown
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartPage page({""});
    GrowthData d({100, 200});
    std::string answer = "N";
    page.charts.GROWTHPLOT(2, 5, c.name, d.years, d.rows, answer);
    // The biomass axis has a "  750 " label of its own. With a stems range of 1000 the text
    // therefore appears twice, and with 4000 the stems axis alone supplies the single " 3000 ".
    ASSERT_EQ(page.Texts(c.thirdLabel).size(), std::string(c.thirdLabel) == "  750 " ? 2u : 1u);
    // The answer here is one character long, and an empty input line must turn the initial "N"
    // into a blank instead of leaving it as a default.
    EXPECT_EQ(answer, " ");
  }
}

// The range is the last year cut down to whole hundreds plus 100, so a year that is already a full
// hundred still moves up. 1000 gives 1100, 991 gives 900 + 100 = 1000, and 100 gives 200. For
// 13400 the range is 13500, whose third quarter, 10125, needs five digits and prints as asterisks.
TEST(GROWTHPLOT, XRangeIsTheNextHundredAboveTheLastYear) {
  const struct {
    int32_t last;
    const char* labels[3];
  } cases[] = {
      {1000, {" 275  ", " 550  ", " 825  "}},
      {991, {" 250  ", " 500  ", " 750  "}},
      {100, {"  50  ", " 100  ", " 150  "}},
      {13400, {"3375  ", "6750  ", "****  "}},  // too wide for its four columns
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    ChartPage page;
    // A single time step is enough, since the range depends on the last year alone.
    GrowthData d({c.last});
    std::string answer = "N";
    page.charts.GROWTHPLOT(1, 5, "Total", d.years, d.rows, answer);
    for (const char* l : c.labels) EXPECT_EQ(page.Texts(l).size(), 3u) << l;
  }
}

// A curve is drawn between neighbouring time steps, so a single step has no segment to draw, while
// axes and legends must still appear.
TEST(GROWTHPLOT, OneTimeStepDrawsAxesAndLegendsButNoCurveLine) {
  ChartPage page;
  GrowthData d({500});
  std::string answer = "N";
  page.charts.GROWTHPLOT(1, 5, "Total", d.years, d.rows, answer);
  EXPECT_EQ(page.Texts(Padded("Stem number", 20)).size(), 1u);
  // No curve row: at stems 400 of 4000 only the left side and ticks are navy.
  const Mapping stems = PanelMapping(kLine.UpperLeft(), 0, 0, 600, 4000);
  // The probe runs from year 100 to year 550 of a 600 year axis. That keeps it clear of both sides
  // of the axis box, whose navy would otherwise be counted as a curve.
  const int y = static_cast<int>(std::lround(stems.Py(400)));
  EXPECT_EQ(page.Count(static_cast<int>(stems.Px(100)), y, static_cast<int>(stems.Px(550)), y, kNavy), 0);
}

TEST(GROWTHPLOT, ValuesBeyondTheWindowStayInsideTheirPanel) {
  ChartPage page({"No"});
  GrowTable<int32_t> years = Years({100, 200, 300, 400, 500});
  StandRows rows("stand rows");
  // The rows mix NaN, infinities and huge values, so that curve segments run between usable and
  // unusable points in both directions. The step from -3.0e38 to 3.0e38 matters as well: that
  // difference does not fit in a float and becomes infinite if it is computed in one.
  rows.Append({1e30f, 1e30f, -1e30f, kNaN, kInf});
  rows.Append({kNaN, 5000.0f, 500.0f, 1e9f, -kInf});
  rows.Append({-5000.0f, kInf, kNaN, -1e9f, 100.0f});
  rows.Append({3.0e38f, -3.0e38f, 3.0e38f, -3.0e38f, 3.0e38f});
  // An ordinary row at the end makes the curves come back into the window after the extreme
  // values.
  rows.Append({1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
  std::string answer = "N";
  page.charts.GROWTHPLOT(5, 5, "Total", years, rows, answer);
  page.Save("growth-huge");
  EXPECT_EQ(answer, "N");
  EXPECT_TRUE(page.WhiteOutside({kLine.UpperLeft(), kLine.UpperRight(), kLine.LowerLeft(), kLine.PromptBox()}));
}

// The x range is taken from the last year, and with zero steps there is none. The call must end in
// a RunError rather than draw a page from an entry that does not exist.
TEST(GROWTHPLOT, NoTimeStepStopsWithABoundsReport) {
  ChartPage page;
  GrowthData d({});
  std::string answer = "N";
  EXPECT_THROW(page.charts.GROWTHPLOT(0, 5, "Total", d.years, d.rows, answer), records::RunError);
}

// ---------------------------------------------------------------------------------------
// SPLOTS

struct StructData {
  // Slots are counted from 1 in names but from 0 in rows: the values of the species named in
  // names(s) are in rows[s - 1].
  PageNames names{"page names"};
  GrowTable<int32_t> years{"years"};
  PageClassRows rows;
  StructData() {
    // Names are padded to 60 characters because the tests look up the recorded text with the same
    // padding.
    for (int s = 1; s <= 4; ++s) names(s) = Padded(s == 1 ? "Total" : "species " + std::to_string(s), 60);
  }
};

// The centre of a bar box of slot s from window (x1, y1) to (x2, y2).
struct BarProbe {
  Mapping m;
  double Cx(double x1, double x2) const { return m.Px(0.5 * (x1 + x2)); }
  double Cy(double y1, double y2) const { return m.Py(0.5 * (y1 + y2)); }
};

// Each bar fills the right half of the interval that ends at its time. With times 10 and 20 the
// second bar spans x 15 to 20, and the first time, having no interval before it, gets none. Seven
// classes of 100 stack up to 700, which selects the 1000 range.
TEST(SPLOTS, ColourModeStacksTheClassesInTheirColours) {
  ChartPage page({"y"});
  StructData d;
  d.years = Years({10, 20});
  d.rows[0].Append({100, 100, 100, 100, 100, 100, 100});  // time 1: no bar
  d.rows[0].Append({100, 100, 100, 100, 100, 100, 100});
  std::string answer = "N";
  page.charts.SPLOTS(2, 7, 1, d.names, d.years, d.rows, answer, 1);
  page.Save("struct-colour");
  EXPECT_EQ(answer, "y");

  // The bar chart's x axis ends at the last year itself, here 20, and not at the next hundred as
  // in the line charts.
  const Mapping m = PanelMapping(kBar.UpperLeft(), 0, 0, 20, 1000);
  // Palette entries for classes 1 to 7, in the order in which they are stacked from the axis
  // upwards.
  const uint8_t colours[7] = {1, 2, 4, 10, 9, 5, 14};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i + 1);
    // The box of class i + 1 spans x 15 .. 20 and y 100 i .. 100 (i + 1).
    EXPECT_EQ(page.At(m.Px(17.5), m.Py(100 * i + 50)), colours[i]);
  }
  // Left half of the interval and the first time: no bar.
  EXPECT_EQ(page.At(m.Px(12.5), m.Py(350)), kWhite);
  EXPECT_EQ(page.At(m.Px(7.5), m.Py(350)), kWhite);
  // The stack ends at 700, so 750 lies just above its top.
  EXPECT_EQ(page.At(m.Px(17.5), m.Py(750)), kWhite);

  // Texts: titles in the panel font, tick labels in the tick font, the legend strip.
  for (const auto& t : page.Texts("Year")) EXPECT_EQ(t.font, kPanelFont);
  for (const auto& t : page.Texts("Stems")) EXPECT_EQ(t.font, kPanelFont);
  // Quarters of the 20 year axis give 5, 10 and 15. This label and the two after it confirm the x
  // range that the pixel probes rely on.
  ASSERT_EQ(page.Texts("   5  ").size(), 1u);
  EXPECT_EQ(page.Texts("   5  ")[0].font, kTickFont);
  EXPECT_TRUE(page.HasText("  10  "));
  EXPECT_TRUE(page.HasText("  15  "));
  ASSERT_EQ(page.Texts("  750 ").size(), 1u);
  EXPECT_EQ(page.Texts("  750 ")[0].font, kTickFont);
  EXPECT_TRUE(page.HasText(Padded("Total", 60)));
  for (const char* l : {"<10cm", "11-20", "21-30", "31-40", "41-50", "51-60", "61-70cm"}) {
    const auto t = page.Texts(Padded(l, 10));
    ASSERT_EQ(t.size(), 1u) << l;
    EXPECT_EQ(t[0].font, kPanelFont);
    EXPECT_EQ(t[0].colour, kNavy);
  }
  EXPECT_TRUE(page.HasText("DBH"));

  // The legend strip's class boxes, in colour, below the lower quadrants.
  const Viewport strip{2, Pixel(kBar.YM7), Pixel(kBar.XM6), Pixel(kBar.YM7 * 6.0f / 5.0f)};
  // The strip has a window of its own, from -10 to 110 across and from -2 to 22 upwards. Box i
  // starts at x = 12 i, is 6 wide and lies between y 8 and 12, so 12 i + 3 and 10 give its centre.
  const Mapping ms{strip, -10, -2, 110, 22};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(page.At(ms.Px(12 * i + 3), ms.Py(10)), colours[i - 1]) << i;
  // One unit to the left of the first box, which begins at 12.
  EXPECT_EQ(page.At(ms.Px(11), ms.Py(10)), kWhite);
  // Quadrants without a slot stay blank; nothing beyond the panels and the strip.
  EXPECT_EQ(page.Count(kBar.UpperRight().left + 1, kBar.UpperRight().top, kBar.UpperRight().right,
                       kBar.LowerRight().bottom - 1, kNavy),
            0);
  EXPECT_TRUE(page.WhiteOutside({kBar.UpperLeft(), strip}));
}

// The last argument selects the fill: 0 gives black and white patterns with an outline, 1 gives
// the class colours. The geometry is that of colour mode, so with times 100 and 200 the bar spans
// 150 to 200.
TEST(SPLOTS, ShadeModeFillsWithPatternsOutlinedInBlack) {
  ChartPage page;
  StructData d;
  d.years = Years({100, 200});
  d.rows[0].Append({0, 0, 0, 0, 0, 0, 0});
  d.rows[0].Append({100, 100, 100, 100, 100, 100, 100});
  std::string answer = "N";
  page.charts.SPLOTS(2, 7, 1, d.names, d.years, d.rows, answer, 0);
  page.Save("struct-shade");

  const Mapping m = PanelMapping(kBar.UpperLeft(), 0, 0, 200, 1000);
  // Rounding inwards and then stepping in two more pixels keeps the outline out of the area, so
  // that what is counted is fill alone.
  const int l = static_cast<int>(std::ceil(m.Px(150))) + 2, r = static_cast<int>(m.Px(200)) - 2;
  // Class box i spans y 100 (i - 1) .. 100 i; its inner rows, away from the outlines.
  const auto rows = [&](int i) {
    // Pixel rows grow downwards while values grow upwards. The upper edge of the class, 100 i,
    // therefore gives the first row of the pair and the lower edge the last.
    return std::pair<int, int>{static_cast<int>(std::ceil(m.Py(100.0 * i))) + 2,
                               static_cast<int>(m.Py(100.0 * (i - 1))) - 2};
  };
  for (int i = 1; i <= 7; ++i) {
    SCOPED_TRACE(i);
    const auto [t, b] = rows(i);
    // If the first row were not above the last, the counts and pattern comparisons below would
    // look at next to nothing and prove nothing.
    ASSERT_LT(t, b);
    const int white = page.Count(l, t, r, b, kWhite), black = page.Count(l, t, r, b, kBlack);
    // Both corners belong to the counted rectangle, hence the + 1 in each direction. A pixel of a
    // third colour would make the sum fall short of the area.
    EXPECT_EQ(white + black, (r - l + 1) * (b - t + 1));  // only the pattern's two colours
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);
  }
  // Each class's pattern exactly, as the window anchors patterns to the screen's origin:
  // pixel (x, y) takes bit 7 - x mod 8 of row y mod 8; 1-bits white, 0-bits black.
  const uint8_t masks[7][8] = {
      {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99}, {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99},
      {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, {0xFF, 0xCC, 0xFF, 0x32, 0xFF, 0xCC, 0xFF, 0x32},
      {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}, {0x33, 0x44, 0x33, 0x44, 0x33, 0x44, 0x33, 0x44},
      {0xCC, 0xCC, 0x00, 0x00, 0xCC, 0xCC, 0x00, 0x00},
  };
  // The bounds are absolute screen coordinates, because the pattern phase comes from the screen
  // position and not from the box. That is why one function serves both the bars and the legend
  // boxes.
  const auto patternHolds = [&](int i, int l0, int t0, int r0, int b0) {
    for (int y = t0; y <= b0; ++y)
      for (int x = l0; x <= r0; ++x) {
        // For example, row 0 of class 1 is 0xCC, in bits 11001100. Columns 0 and 1 are white, 2
        // and 3 black, 4 and 5 white, 6 and 7 black, and then the row repeats.
        const uint8_t want = (masks[i - 1][y & 7] >> (7 - (x & 7))) & 1 ? kWhite : kBlack;
        if (page.Screen().At(x, y) != want) return false;
      }
    return true;
  };
  for (int i = 1; i <= 7; ++i) {
    const auto [t, b] = rows(i);
    EXPECT_TRUE(patternHolds(i, l, t, r, b)) << "class " << i;
  }
  // The legend strip's boxes carry the same patterns.
  const Viewport strip{2, Pixel(kBar.YM7), Pixel(kBar.XM6), Pixel(kBar.YM7 * 6.0f / 5.0f)};
  const Mapping ms{strip, -10, -2, 110, 22};
  for (int i = 1; i <= 7; ++i) {
    // One pixel is taken off on each side so that the black outline, which is checked separately,
    // does not disturb the comparison.
    EXPECT_TRUE(patternHolds(i, static_cast<int>(std::ceil(ms.Px(12 * i))) + 1, static_cast<int>(std::ceil(ms.Py(12))) + 1,
                             static_cast<int>(ms.Px(12 * i + 6)) - 1, static_cast<int>(ms.Py(8)) - 1))
        << "legend " << i;
    EXPECT_EQ(page.At(ms.Px(12 * i), ms.Py(10)), kBlack) << "legend outline " << i;
  }
  // The outline: black along the bar's left edge.
  EXPECT_EQ(page.At(m.Px(150), m.Py(350)), kBlack);
  EXPECT_EQ(page.At(m.Px(200), m.Py(350)), kBlack);
}

// The running total is cut to a whole number after each class is added, and the result selects the
// range: 1000 below a total of 1000, 2000 below 2000, and 4000 from there on, even for 5000.
// Cutting at each step matters: 1999 + 0.9 + 0.9 stays 1999 and keeps the 2000 range, though the
// plain sum is 2000.8.
TEST(SPLOTS, YRangeFromTruncatedClassTotals) {
  const struct {
    std::vector<float> classes;
    const char* thirdLabel;
  } cases[] = {
      {{999.6f, 0.5f}, "  750 "},   // 999 after truncation
      {{0, 0}, "  750 "},
      {{500.0f, 500.0f}, " 1500 "},  // exactly 1000
      {{1999.0f, 0.9f, 0.9f}, " 1500 "},  // 1999, then 1999 + 0.9 -> 1999
      {{1000.0f, 1000.0f}, " 3000 "},
      {{5000.0f}, " 3000 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.thirdLabel);
    ChartPage page;
    StructData d;
    // One time step suffices. It gets no bar, yet its values still take part in choosing the
    // range.
    d.years = Years({10});
    // Classes that a case does not list stay at zero and add nothing to the total.
    std::array<float, 7> row{};
    for (size_t i = 0; i < c.classes.size(); ++i) row[i] = c.classes[i];
    d.rows[0].Append(row);
    std::string answer = "N";
    page.charts.SPLOTS(1, 7, 1, d.names, d.years, d.rows, answer, 1);
    EXPECT_TRUE(page.HasText(c.thirdLabel));
  }
}

TEST(SPLOTS, AThousandthDrawsNoBoxASkippedClassStillMovesTheBase) {
  // Returns how many pixels of the first quadrant have palette colour 2, the colour of class 2. It
  // builds a new page on each call, so the two calls do not influence each other.
  const auto greenPixels = [](float v) {
    ChartPage page;
    StructData d;
    d.years = Years({10, 20});
    d.rows[0].Append({});
    d.rows[0].Append({0, v, 0, 0, 0, 0, 0});
    std::string answer = "N";
    page.charts.SPLOTS(2, 7, 1, d.names, d.years, d.rows, answer, 1);
    const Viewport q = kBar.UpperLeft();
    return page.Count(q.left, q.top, q.right, q.bottom, 2);
  };
  EXPECT_EQ(greenPixels(0.001f), 0);
  // On a scale of 1000 this box is far thinner than one pixel, and it must still leave a trace.
  // The limit of 0.001 decides whether a box is drawn, not its height on the screen.
  EXPECT_GT(greenPixels(0.0011f), 0);

  ChartPage page;
  StructData d;
  d.years = Years({10, 20});
  d.rows[0].Append({});
  // Class 1 is below the limit and draws nothing, but it moves the base to -500. Class 2 then runs
  // from -500 to 300: y 200 and y -50 are green, and 400 is above its top.
  d.rows[0].Append({-500, 800, 0, 0, 0, 0, 0});  // class 1 lowers the base of class 2
  std::string answer = "N";
  page.charts.SPLOTS(2, 7, 1, d.names, d.years, d.rows, answer, 1);
  const Mapping m = PanelMapping(kBar.UpperLeft(), 0, 0, 20, 1000);
  EXPECT_EQ(page.At(m.Px(17.5), m.Py(200)), 2);
  // The box reaches below the axis, and the part that still falls within the panel's margin stays
  // visible.
  EXPECT_EQ(page.At(m.Px(17.5), m.Py(-50)), 2);
  EXPECT_EQ(page.At(m.Px(17.5), m.Py(400)), kWhite);
}

TEST(SPLOTS, FourSlotsEachShowTheirOwnValues) {
  ChartPage page;
  StructData d;
  d.years = Years({50, 100});
  for (int s = 0; s < 4; ++s) {
    d.rows[static_cast<size_t>(s)].Append({});
    std::array<float, 7> row{};
    // Slot s has a value in class s alone, 300 s high, so each quadrant shows a different colour.
    // Slots drawn in the wrong quadrant or with another slot's rows would fail.
    row[static_cast<size_t>(s)] = 300.0f * static_cast<float>(s + 1);  // class s + 1
    d.rows[static_cast<size_t>(s)].Append(row);
  }
  std::string answer = "N";
  page.charts.SPLOTS(2, 7, 4, d.names, d.years, d.rows, answer, 1);
  page.Save("struct-four");
  const uint8_t colours[4] = {1, 2, 4, 10};
  // The range is chosen for each slot separately. The values are 300, 600, 900 and 1200, and only
  // the last exceeds 1000 and needs the 2000 range.
  const float ranges[4] = {1000, 1000, 1000, 2000};
  for (int s = 1; s <= 4; ++s) {
    SCOPED_TRACE(s);
    const Mapping m = PanelMapping(kBar.Quadrant(s), 0, 0, 100, ranges[s - 1]);
    // The bar spans 75 to 100, so 87.5 is its middle. Height 100 lies inside even the lowest bar,
    // the one of 300.
    EXPECT_EQ(page.At(m.Px(87.5), m.Py(100)), colours[s - 1]);
    EXPECT_TRUE(page.HasText(Padded(s == 1 ? "Total" : "species " + std::to_string(s), 60)));
  }
  EXPECT_EQ(page.Texts("Stems").size(), 4u);
}

TEST(SPLOTS, ManyTimeStepsAndWildValuesStayInsideThePanels) {
  ChartPage page({"n"});
  StructData d;
  const float wild[] = {kNaN, kInf, -kInf, 1e30f, -1e30f, 3.0e38f, 250.0f};
  for (int j = 1; j <= 300; ++j) {
    d.years.Append(5 * j);
    for (int s = 0; s < 2; ++s) {
      std::array<float, 7> row{};
      // Slot 1 gets steady values for the range check. Slot 2 shifts the list of wild values by
      // one place at each time, so over the 300 times each class meets each of them, at changing
      // heights in the stack.
      for (size_t i = 0; i < 7; ++i) row[i] = s == 0 ? 300.0f : wild[(static_cast<size_t>(j) + i) % 7];
      d.rows[static_cast<size_t>(s)].Append(row);
    }
  }
  std::string answer = "N";
  page.charts.SPLOTS(300, 7, 2, d.names, d.years, d.rows, answer, 1);
  page.Save("struct-many");
  EXPECT_EQ(answer, "n");
  const Viewport strip{2, Pixel(kBar.YM7), Pixel(kBar.XM6), Pixel(kBar.YM7 * 6.0f / 5.0f)};
  EXPECT_TRUE(page.WhiteOutside({kBar.UpperLeft(), kBar.UpperRight(), strip}));
  // Stacks of 2100 get the 4000 range; the last bar stands just left of the right side.
  EXPECT_TRUE(page.HasText(" 3000 "));
  const Mapping m = PanelMapping(kBar.UpperLeft(), 0, 0, 1500, 4000);
  // The last bar spans 1497.5 to 1500, a very narrow strip of the 1500 year axis. The probe asks
  // just for something other than white at that place, well below the stack's top at 2100.
  EXPECT_NE(page.At(m.Px(1499), m.Py(1000)), kWhite);
}

// ---------------------------------------------------------------------------------------
// PLOTSOIL

TEST(PLOTSOIL, DrawsSoilAndNutrientPanelsWithTheTextBox) {
  // The prompt does not insist on yes or no: whatever is typed, its first character becomes the
  // one-character answer, here "a".
  ChartPage page({"anything"});
  GrowTable<int32_t> years = Years({100, 500, 991});
  SoilRows rows("soil rows");
  for (int j = 0; j < 3; ++j) rows.Append({50.0f, 7.5f, 0.5f, 750.0f});
  std::string answer = "N";
  page.charts.PLOTSOIL(3, 4, years, rows, answer);
  page.Save("soil");
  EXPECT_EQ(answer, "a");
  EXPECT_GT(page.Count(0, 0, 40, 20, kBlue), 0);  // the answer echoed visibly

  for (const char* t : {"Soil(cm)", "Litter(cm)", "Soil N(t/ha)", "Soil C(t/ha)"}) {
    const auto texts = page.Texts(t);
    ASSERT_EQ(texts.size(), 1u) << t;
    EXPECT_EQ(texts[0].font, kSoilFont);
    EXPECT_EQ(texts[0].colour, kNavy);
  }
  for (const char* t : {"Soil", "Litter", "N content", "C content"}) EXPECT_TRUE(page.HasText(Padded(t, 20))) << t;
  EXPECT_EQ(page.Texts(" 250  ").size(), 2u);  // XR 1000
  EXPECT_TRUE(page.HasText("  0.5 "));
  EXPECT_TRUE(page.HasText("  1.0 "));
  EXPECT_TRUE(page.HasText("  1.5 "));
  // The litter range of 10 has quarters at 2.5, 5 and 7.5. The labels are whole numbers with the
  // fraction cut off, so the last one reads 7 and not 8.
  EXPECT_TRUE(page.HasText("    2 "));
  EXPECT_TRUE(page.HasText("    5 "));
  EXPECT_TRUE(page.HasText("    7 "));
  EXPECT_EQ(page.Texts("  750 ").size(), 1u);  // carbon right axis
  // Labels of the vertical axes end in one blank and those of the x axis in two. The exact text
  // therefore tells a depth of 150 from a year of 150.
  EXPECT_EQ(page.Texts("  150 ").size(), 1u);  // soil depth
  const auto title = page.Texts(Padded("The Modeling Soil Succession Process", 60));
  ASSERT_EQ(title.size(), 1u);
  EXPECT_EQ(title[0].font, kPromptBoxFont);
  EXPECT_TRUE(page.HasText("Press the ENTER to deal with other items"));

  // Soil 50 of 200 dashed; litter 7.5 of 10 solid; N 0.5 of 2 dashed; C 750 of 1000 solid.
  const Viewport ul = kLine.UpperLeft(), ur = kLine.UpperRight();
  // Counts navy pixels on the row of a constant curve over 64 columns from year 600, which lies
  // between the data years 500 and 991. 32 means dashed and 64 means solid.
  const auto count = [&](Viewport v, double range, double value) {
    const Mapping m = PanelMapping(v, 0, 0, 1000, range);
    const int x = static_cast<int>(m.Px(600)), y = static_cast<int>(std::lround(m.Py(value)));
    return page.Count(x, y, x + 63, y, kNavy);
  };
  EXPECT_EQ(count(ul, 200, 50), 32);
  EXPECT_EQ(count(ul, 10, 7.5), 64);
  EXPECT_EQ(count(ur, 2, 0.5), 32);
  EXPECT_EQ(count(ur, 1000, 750), 64);
  const Viewport box{Pixel(0.5f * kLine.X6), Pixel(kLine.Y7 + 3), Pixel(kLine.XM6), Pixel(kLine.YM7)};
  EXPECT_TRUE(page.WhiteOutside({ul, ur, box}));
}

// The single year 500 gives an x range of 600, whose first quarter is 150. The values of this row
// have no usable place in the panels, but axes and prompt must come out as usual.
TEST(PLOTSOIL, EmptyAnswerIsABlank) {
  ChartPage page({""});
  GrowTable<int32_t> years = Years({500});
  SoilRows rows("soil rows");
  rows.Append({300.0f, kNaN, -1e30f, kInf});
  std::string answer = "N";
  page.charts.PLOTSOIL(1, 4, years, rows, answer);
  EXPECT_EQ(answer, " ");
  EXPECT_EQ(page.Texts(" 150  ").size(), 2u);  // XR 600
}

// ---------------------------------------------------------------------------------------
// FEATUREPLOT

struct FeatureData {
  // Entry j of cx is the X value of row j in rows, so both tables must be filled together.
  GrowTable<float> cx{"cx"};
  CurveRows rows{"curve rows"};
  // The model's 50 rows: responses falling from 1 to 0, diameter and height growing.
  FeatureData() {
    // X runs from 0.02 to 1.00 in 50 steps. The constant columns 0.9 and 0.25 give flat curves,
    // whose pixels can be counted on a single row.
    for (int j = 1; j <= 50; ++j) {
      const float x = 0.02f * static_cast<float>(j);
      cx.Append(x);
      rows.Append({x, 0.9f, 1.0f - x, 0.25f, 100.0f * x, 30.0f * x});
    }
  }
};

TEST(FEATUREPLOT, LightCurveRedEverythingElseNavyOnWhite) {
  ChartPage page({"Yes"});
  FeatureData d;
  std::string answer = "N";
  page.charts.FEATUREPLOT(50, 6, Padded("Abies fabri", 60), 400.0f, d.cx, d.rows, answer);
  page.Save("feature");
  EXPECT_EQ(answer, "Y");

  const Viewport ul = kLine.UpperLeft();
  // Panels 2 and 3 do not use the quadrants of the other line charts. Their viewports differ by a
  // few pixels, so they are spelled out here.
  const Viewport p2{Pixel(kLine.X6 + 2), 3, Pixel(kLine.XM6 - 3), Pixel(kLine.Y7 - 1)};
  const Viewport p3{3, Pixel(kLine.Y7), Pixel(kLine.X6), Pixel(kLine.YM7 - 3)};
  // Red only in panel 1: the light curve and its legend sample and name.
  const Mapping m1 = PanelMapping(ul, 0, 0, 1, 1);
  EXPECT_EQ(page.Count(ul.left, ul.top, ul.right, ul.bottom, kRed) > 50, true);
  // Between X 0.1 and 0.3 no column of the data passes through 0.6, so a long run of red on this
  // row must be the legend's sample line and not the curve.
  EXPECT_TRUE(page.Count(static_cast<int>(m1.Px(0.1)), static_cast<int>(std::lround(m1.Py(0.6))),
                         static_cast<int>(m1.Px(0.3)), static_cast<int>(std::lround(m1.Py(0.6))), kRed) > 10);
  const auto light = page.Texts(Padded("Light", 20));
  ASSERT_EQ(light.size(), 1u);
  EXPECT_EQ(light[0].colour, kRed);
  for (const char* t : {"Draught", "Fertile", "Heat", "DBH increase", " Height"}) {
    const auto texts = page.Texts(Padded(t, 20));
    ASSERT_EQ(texts.size(), 1u) << t;
    EXPECT_EQ(texts[0].colour, kNavy) << t;
  }
  // The red pixels of the whole screen equal those of panel 1, so there are none anywhere else.
  EXPECT_EQ(page.Count(0, 0, 1023, 767, kRed),
            page.Count(ul.left, ul.top, ul.right, ul.bottom, kRed));
  // Panel 1's pixel frame, two pixels inside its viewport.
  EXPECT_EQ(page.At(ul.left + 2, ul.top + 50), kNavy);
  EXPECT_EQ(page.At(ul.left + 100, ul.top + 2), kNavy);
  EXPECT_EQ(page.At(ul.left + 100, ul.top), kWhite);
  // The drought response 0.9 of 1 in style 2: short dashes, four on and twelve off.
  {
    const int y = static_cast<int>(std::lround(m1.Py(0.9)));
    const int x = static_cast<int>(m1.Px(0.4));
    // Four pixels on and twelve off make a period of 16. The 64 columns hold four periods, which
    // gives 4 x 4 = 16 lit pixels.
    EXPECT_EQ(page.Count(x, y, x + 63, y, kNavy), 16);
  }
  // The degree-day response 0.25 solid across panel 2; its right side at 4000.
  const Mapping m2 = PanelMapping(p2, 0, 0, 4000, 1);
  {
    const int y = static_cast<int>(std::lround(m2.Py(0.25)));
    const int x = static_cast<int>(m2.Px(1500));
    EXPECT_EQ(page.Count(x, y, x + 63, y, kNavy), 64);
    EXPECT_EQ(page.At(m2.Px(4000), m2.Py(0.5)), kNavy);
  }
  // Text colour 9: the typed answer is echoed in blue.
  EXPECT_GT(page.Count(0, 0, 40, 20, kBlue), 0);

  // Labels and titles of the three panels.
  EXPECT_EQ(page.Texts("0.25  ").size(), 3u);  // panel 1 x and y, panel 2 y
  EXPECT_EQ(page.Texts("0.75  ").size(), 3u);
  // The remaining labels fix the other ranges: 4000 degree days and 400 years across, 60 for the
  // height axis and 200 for the diameter axis.
  for (const char* t : {"1000  ", "2000  ", "3000  ", " 100  ", " 200  ", " 300  ", "   15 ", "   30 ", "   45 ",
                        "   50 ", "  100 ", "  150 ", "Stress", "DegDay", "Year", "DBH(cm)", "Height(m)"})
    EXPECT_EQ(page.Texts(t).size(), 1u) << t;
  EXPECT_EQ(page.Texts("PMP(%)").size(), 2u);
  EXPECT_TRUE(page.HasText(Padded("Abies fabri", 60)));
  // The last diameter point (X = 1.00) lies on the right side of panel 3's axis box.
  const Mapping m3 = PanelMapping(p3, 0, 0, 400, 200);
  EXPECT_EQ(page.At(m3.Px(400), m3.Py(100)), kNavy);
  EXPECT_TRUE(page.WhiteOutside({ul, p2, p3, kLine.PromptBox()}));
}

// The labels are quarters of the maximum age with the fraction cut off: 350 gives 87.5, 175 and
// 262.5, printed as 87, 175 and 262. Zero, negative and NaN ages are replaced by ten years, which
// prints as 2, 5 and 7.
TEST(FEATUREPLOT, AgeLabelsFromTheMaximumAge) {
  const struct {
    float agemax;
    const char* labels[3];
  } cases[] = {
      {400.0f, {" 100  ", " 200  ", " 300  "}},
      {350.0f, {"  87  ", " 175  ", " 262  "}},
      {0.0f, {"   2  ", "   5  ", "   7  "}},   // no usable age: ten years
      {-30.0f, {"   2  ", "   5  ", "   7  "}},
      {kNaN, {"   2  ", "   5  ", "   7  "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.agemax);
    ChartPage page;
    FeatureData d;
    std::string answer = "N";
    page.charts.FEATUREPLOT(50, 6, "x", c.agemax, d.cx, d.rows, answer);
    for (const char* l : c.labels) EXPECT_TRUE(page.HasText(l)) << l;
  }
}

TEST(FEATUREPLOT, ZeroMaximumAgeDrawsTheCurveOverTenYears) {
  ChartPage page;
  FeatureData d;
  std::string answer = "N";
  page.charts.FEATUREPLOT(50, 6, "x", 0.0f, d.cx, d.rows, answer);
  page.Save("feature-age0");
  const Viewport p3{3, Pixel(kLine.Y7), Pixel(kLine.X6), Pixel(kLine.YM7 - 3)};
  const Mapping m3 = PanelMapping(p3, 0, 0, 10, 200);
  // The diameter curve 100 X over ages 10 X: at age 5 the diameter is 50.
  bool found = false;
  // The curve is slanted here, so rounding may place it a pixel or so away from the computed
  // point. A square of 5 by 5 pixels around the point allows for that.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) found = found || page.At(m3.Px(5) + dx, m3.Py(50) + dy) == kNavy;
  EXPECT_TRUE(found);
}

TEST(FEATUREPLOT, OneRowDrawsFramesAndLegends) {
  ChartPage page({""});
  GrowTable<float> cx("cx");
  cx.Append(1.0f);
  CurveRows rows("curve rows");
  // Each of the six columns gets a value that cannot be placed sensibly. With one row there is no
  // segment to draw, so legends and labels are what remains to be checked.
  rows.Append({kNaN, kInf, -1e30f, 1e30f, 3e38f, -3e38f});
  std::string answer = "N";
  page.charts.FEATUREPLOT(1, 6, "x", 1e30f, cx, rows, answer);
  EXPECT_EQ(answer, " ");
  EXPECT_TRUE(page.HasText(Padded("Heat", 20)));
  EXPECT_TRUE(page.HasText("****  "));  // ages too wide for their labels
}

// ---------------------------------------------------------------------------------------
// GRADEPLOT

struct GradeData {
  PageNames names{"page names"};
  GrowTable<float> elevations{"elevations"};
  GradeRows stems{"grade rows"};
  // Places n sites at equal distances from the lowest elevation upwards and gives all four slots
  // the same value at each site. A step of 0 puts the sites at one elevation, which yields a span
  // of zero.
  GradeData(float lowest, float step, int n, float value) {
    for (int s = 1; s <= 4; ++s) names(s) = Padded("Sp" + std::to_string(s), 60);
    for (int j = 0; j < n; ++j) {
      elevations.Append(lowest + static_cast<float>(j) * step);
      stems.Append({value, value, value, value});
    }
  }
};

// The tick distance is the span divided by the number of sites, not by the intervals between them.
// Eleven sites from 1000 to 3000 give 2000 / 11 = 181.8. The labels are hundreds of metres with
// the fraction cut off: 1000 prints 10, 1181.8 prints 11 and 1363.6 prints 13.
TEST(GRADEPLOT, TicksStepByTheSpanOverTheNumberOfSites) {
  const struct {
    float lowest, step;
    int n;
    std::vector<std::string> labels;
  } cases[] = {
      {1000, 200, 11, {"10", "11", "13", "15", "17", "19", "20", "22", "24", "26", "28"}},
      {1500, 100, 10, {"15", "15", "16", "17", "18", "19", "20", "21", "22", "23"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    ChartPage page;
    GradeData d(c.lowest, c.step, c.n, 100.0f);
    std::string answer = "N";
    page.charts.GRADEPLOT(c.n, 1, d.names, d.elevations, d.stems, answer);
    std::vector<std::string> drawn;
    // The elevation labels are picked out by their form: tick font, six bytes and two blanks at
    // the end. Labels of the vertical axis end in a single blank and are left out.
    for (const auto& t : page.presenter.page)
      if (t.font == kTickFont && t.bytes.size() == 6 && t.bytes.substr(4) == "  ") drawn.push_back(t.bytes);
    std::vector<std::string> expected;
    for (const auto& l : c.labels) expected.push_back("  " + l + "  ");
    // Comparing the complete lists checks the number of ticks and the order of drawing along with
    // the texts.
    EXPECT_EQ(drawn, expected);
  }
}

TEST(GRADEPLOT, BarsOverTheRightHalfOfEachIntervalInMagenta) {
  ChartPage page({"y"});
  GradeData d(1000, 200, 5, 250.0f);
  std::string answer = "N";
  page.charts.GRADEPLOT(5, 2, d.names, d.elevations, d.stems, answer);
  page.Save("grade");
  EXPECT_EQ(answer, "y");
  for (int s = 1; s <= 2; ++s) {
    SCOPED_TRACE(s);
    // The arguments after the viewport are the lower left corner and then the extent in each
    // direction. 800 is thus the span from 1000 to 1800, not an elevation.
    const Mapping m = PanelMapping(kBar.Quadrant(s), 1000, 0, 800, 500);
    for (int j = 2; j <= 5; ++j) {
      // The bar of site j covers the last 100 m before its elevation e. The point e - 50 is the
      // middle of the bar and e - 150 the middle of the empty left half. Height 125 is half of the
      // value 250.
      const double e = 1000 + 200 * (j - 1);
      EXPECT_EQ(page.At(m.Px(e - 50), m.Py(125)), kMagenta) << j;
      EXPECT_EQ(page.At(m.Px(e - 150), m.Py(125)), kWhite) << j;
    }
    EXPECT_EQ(page.At(m.Px(1000 + 10), m.Py(200)), kWhite);  // the first site has no bar
    EXPECT_EQ(page.At(m.Px(1100 - 50), m.Py(300)), kWhite);
  }
  for (const char* t : {"(hm)", "Elevation", "Stems/ha"}) {
    const auto texts = page.Texts(t);
    ASSERT_EQ(texts.size(), 2u) << t;
    EXPECT_EQ(texts[0].font, kPanelFont);
  }
  EXPECT_TRUE(page.HasText(Padded("Sp1", 60)));
  EXPECT_TRUE(page.HasText(Padded("Sp2", 60)));
  // Four names are filled in but the call asks for two slots, so the third name must not appear.
  EXPECT_FALSE(page.HasText(Padded("Sp3", 60)));
  EXPECT_EQ(page.Count(kBar.LowerLeft().left, kBar.LowerLeft().top + 1, kBar.LowerRight().right,
                       kBar.LowerRight().bottom, kNavy),
            0);
  EXPECT_TRUE(page.WhiteOutside({kBar.UpperLeft(), kBar.UpperRight()}));
  EXPECT_GT(page.Count(0, 0, 40, 20, kBlue), 0);  // the answer echoed in blue
}

// The largest value is cut to a whole number and compared with 500: 499.9 counts as 499 and keeps
// the 500 range, while 500 selects 1000, which is also the range for 5000. NaN does not count as
// large and leaves the range at 500.
TEST(GRADEPLOT, YRangeFromTheLargestWholePart) {
  const struct {
    float value;
    const char* thirdLabel;
  } cases[] = {{499.9f, "  375 "}, {500.0f, "  750 "}, {0.0f, "  375 "}, {5000.0f, "  750 "}, {kNaN, "  375 "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ChartPage page;
    GradeData d(1500, 100, 3, c.value);
    std::string answer = "N";
    page.charts.GRADEPLOT(3, 1, d.names, d.elevations, d.stems, answer);
    EXPECT_TRUE(page.HasText(c.thirdLabel));
  }
}

// One site, or two at the same elevation, give a span of zero, over which no x axis can be scaled.
// The chart then takes 100 m from the lowest elevation on, so the sides stand at 2000 and 2100.
TEST(GRADEPLOT, ASpanOfNothingDrawsAxesOverAHundredMetres) {
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    ChartPage page({"No"});
    GradeData d(2000, 0, n, 300.0f);
    std::string answer = "N";
    page.charts.GRADEPLOT(n, 1, d.names, d.elevations, d.stems, answer);
    EXPECT_EQ(answer, "N");
    const Mapping m = PanelMapping(kBar.UpperLeft(), 2000, 0, 100, 500);
    // Height 400 is above the value 300, so the navy found here and on the right belongs to the
    // axis box and not to a bar.
    EXPECT_EQ(page.At(m.Px(2000), m.Py(400)), kNavy);  // left side
    EXPECT_EQ(page.At(m.Px(2100), m.Py(400)), kNavy);  // right side
    EXPECT_EQ(page.At(m.Px(2050), m.Py(0)), kNavy);    // x axis
    EXPECT_TRUE(page.HasText("  20  "));
  }
}

TEST(GRADEPLOT, NegativeAndWildValuesStayInsideThePanel) {
  ChartPage page;
  GradeData d(1000, 100, 7, 0.0f);
  const float wild[] = {200.0f, -100.0f, kNaN, kInf, -kInf, 1e30f, 3e38f};
  for (int j = 1; j <= 7; ++j) d.stems(j) = {wild[j - 1], wild[j - 1], wild[j - 1], wild[j - 1]};
  std::string answer = "N";
  page.charts.GRADEPLOT(7, 4, d.names, d.elevations, d.stems, answer);
  page.Save("grade-wild");
  const Mapping m = PanelMapping(kBar.UpperLeft(), 1000, 0, 600, 1000);  // infinity: the 1000 range
  // The second site, at 1100, has -100, so its bar covers 1050 to 1100 and hangs down from the
  // axis. The probe at -25 is inside the part that the panel still shows.
  EXPECT_EQ(page.At(m.Px(1080), m.Py(-25)), kMagenta);  // the box of -100 below the axis
  EXPECT_TRUE(page.WhiteOutside({kBar.UpperLeft(), kBar.UpperRight(), kBar.LowerLeft(), kBar.LowerRight()}));
}

// ---------------------------------------------------------------------------------------
// All five

// Calls chart `which` (0 .. 4) on small data.
void DrawChart(PageCharts& charts, int which, std::string& answer) {
  // Two time steps serve the stand and soil cases. The other cases build tables of their own, and
  // all of them are small but valid, so a failure in a caller's test does not come from the data.
  GrowTable<int32_t> years = Years({100, 200});
  switch (which) {
    case 0: {
      GrowTable<float> cx("cx");
      CurveRows rows("curve rows");
      for (float x : {0.5f, 1.0f}) {
        cx.Append(x);
        rows.Append({x, x, x, x, x, x});
      }
      charts.FEATUREPLOT(2, 6, "x", 100.0f, cx, rows, answer);
      break;
    }
    case 1: {
      StructData d;
      d.years = Years({100, 200});
      d.rows[0].Append({});
      d.rows[0].Append({1, 2, 3, 4, 5, 6, 7});
      charts.SPLOTS(2, 7, 1, d.names, d.years, d.rows, answer, 1);
      break;
    }
    case 2: {
      StandRows rows("stand rows");
      rows.Append({1, 2, 3, 4, 5});
      rows.Append({1, 2, 3, 4, 5});
      charts.GROWTHPLOT(2, 5, "Total", years, rows, answer);
      break;
    }
    case 3: {
      SoilRows rows("soil rows");
      rows.Append({1, 2, 3, 4});
      rows.Append({1, 2, 3, 4});
      charts.PLOTSOIL(2, 4, years, rows, answer);
      break;
    }
    // Takes the place of index 4. The loops over the charts stop there, so no other index arrives
    // here.
    default: {
      GradeData d(1000, 100, 2, 50.0f);
      charts.GRADEPLOT(2, 1, d.names, d.elevations, d.stems, answer);
      break;
    }
  }
}

TEST(EveryChart, DrawsOnePageAndReadsOneAnswer) {
  const struct {
    const char* typed;
    const char* answer;
  } answers[] = {{"y", "y"}, {"", " "}, {"No", "N"}};
  for (int which = 0; which < 5; ++which) {
    for (const auto& a : answers) {
      SCOPED_TRACE(::testing::Message() << "chart " << which << " typed '" << a.typed << "'");
      // The second line is a trap: a chart that asked twice would consume it, and the read count
      // below would be 2.
      ChartPage page({a.typed, "never read"});
      std::string answer = "N";
      DrawChart(page.charts, which, answer);
      EXPECT_EQ(answer, a.answer);
      EXPECT_EQ(page.presenter.reads, 1);
      EXPECT_FALSE(page.presenter.page.empty());
    }
  }
}

// A failing graphics mode must end the call before it has any effect: no text drawn, no input
// read, and the caller's answer still at its initial "N".
TEST(EveryChart, StopsWithTheModeMessageBeforeDrawing) {
  for (int which = 0; which < 5; ++which) {
    SCOPED_TRACE(which);
    ChartPage page({"y"});
    page.presenter.modeAvailable = false;
    std::string answer = "N";
    try {
      DrawChart(page.charts, which, answer);
      // Reached when the chart returns normally. Without this line a chart that ignored the
      // failure would slip past the message check.
      ADD_FAILURE() << "no error";
    } catch (const records::RunError& e) {
      EXPECT_STREQ(e.what(), "Error:  cannot set graphics mode");
    }
    EXPECT_EQ(page.presenter.reads, 0);
    EXPECT_TRUE(page.presenter.TextsSincePage().empty());
    EXPECT_EQ(answer, "N");
  }
}

TEST(EveryChart, ANewPageLeavesNothingOfThePreviousOne) {
  ChartPage page({"y", "y"});
  std::string answer = "N";
  // The order matters. The bar page leaves colours, its legend strip among them, where the soil
  // page draws nothing, so anything not cleared would show up outside the soil panels.
  DrawChart(page.charts, 1, answer);  // colours in the lower half of the bar page
  DrawChart(page.charts, 3, answer);
  const Viewport box{Pixel(0.5f * kLine.X6), Pixel(kLine.Y7 + 3), Pixel(kLine.XM6), Pixel(kLine.YM7)};
  EXPECT_TRUE(page.WhiteOutside({kLine.UpperLeft(), kLine.UpperRight(), box}));
  // The whole screen is searched, panels included, because the check above says nothing about
  // remains inside them.
  EXPECT_EQ(page.Count(0, 0, 1023, 767, 2), 0);  // no green of the structure page
}

}  // namespace
