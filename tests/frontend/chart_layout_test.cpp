// Every text of every chart page, in drawing order: its bytes, the window point it is placed
// at (mapped onto the screen through its viewport and window), its font and its colour.
// The expectations are written out from the page layouts, not taken from the chart code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/charts.h"
#include "frontend/framework.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "records/records.h"
#include "tests/frontend/chart_fixture.h"

using namespace tarnell;
using namespace tarnell::testing;

namespace {

// One expected text. It carries its own mapping because the texts of one page go through different
// windows, the right-axis legends even through a second window on the same viewport. `font` only
// refers to its characters, so it must name something that outlives the list.
struct Expected {
  std::string bytes;
  Mapping w;
  double x, y;  // window point
  std::string_view font;
  int colour;
};

// Compares the lists pair by pair, so a text drawn out of order fails even when its place, font
// and colour are right.
void ExpectTexts(const std::vector<platform::DrawnText>& drawn, const std::vector<Expected>& expected) {
  // ASSERT leaves this helper at once, so the loop never indexes past a shorter `drawn`; the
  // calling test still goes on to its next case.
  ASSERT_EQ(drawn.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    const platform::DrawnText& d = drawn[i];
    SCOPED_TRACE(::testing::Message() << "text " << i << " '" << e.bytes << "'");
    EXPECT_EQ(d.bytes, e.bytes);
    // The expected point is fractional: 1.01 allows a difference of one whole pixel from rounding
    // and a little more for floating-point error.
    EXPECT_NEAR(d.x, e.w.Px(e.x), 1.01);
    EXPECT_NEAR(d.y, e.w.Py(e.y), 1.01);
    EXPECT_EQ(d.font, e.font);
    EXPECT_EQ(d.colour, e.colour);
  }
}

// The four prompt lines of a line picture.
void AddPrompt(std::vector<Expected>& e, const std::string& name) {
  // The window runs from 0 to X6 and 0 to Y7 over the whole box, so 0.35 * x6 means 35% of the
  // box's width, whatever that is in pixels. Window y grows upwards: 0.8 * y7 is the top row,
  // shared by the caption and the name.
  const Mapping w{kLine.PromptBox(), 0, 0, kLine.X6, kLine.Y7};
  const double x6 = kLine.X6, y7 = kLine.Y7;
  e.push_back({"The tree name:", w, 0, 0.8 * y7, kPromptBoxFont, kNavy});
  e.push_back({Padded(name, 60), w, 0.35 * x6, 0.8 * y7, kPromptBoxFont, kNavy});
  e.push_back({"Continue to draw another species ? ", w, 0.1 * x6, 0.7 * y7, kPromptBoxFont, kNavy});
  e.push_back({" (Yes/No)", w, 0.2 * x6, 0.6 * y7, kPromptBoxFont, kNavy});
}

// ---------------------------------------------------------------------------------------

TEST(GrowthPageLayout, EveryTextAtItsPlaceInItsFontAndColour) {
  // Both cases draw the same rows; only the name differs, and with it the expected stem axis: up
  // to 4000 for "Total", up to 1000 for a single species. The labels are the quarters of that
  // axis.
  const struct {
    std::string name;
    double stems;
    std::vector<std::string> stemLabels;
  } cases[] = {
      {"Total", 4000, {" 1000 ", " 2000 ", " 3000 "}},
      {"abies fabri", 1000, {"  250 ", "  500 ", "  750 "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ChartPage page;
    GrowTable<int32_t> years = Years({100, 500, 1000});
    StandRows rows("stand rows");
    for (int j = 0; j < 3; ++j) rows.Append({400, 100, 30, 700, 5});
    std::string answer = "N";
    page.charts.GROWTHPLOT(3, 5, c.name, years, rows, answer);

    // The last year is 1000 and the axis is expected to run on to 1100, which puts the three
    // quarter ticks at 275, 550 and 825.
    const double xr = 1100;
    const std::string_view f = kPanelFont;
    const std::vector<std::string> xLabels = {" 275  ", " 550  ", " 825  "};
    std::vector<Expected> e;
    // A panel of range yr with y labels, titles, an optional right axis and legends.
    const auto panel = [&](Viewport v, double yr, double labelLeft, const std::vector<std::string>& yLabels,
                           const char* yTitle, const char* rTitle, double rAt, double r2,
                           const std::vector<std::string>& rLabels, const char* first, const char* second) {
      const Mapping w = PanelMapping(v, 0, 0, xr, yr);
      // A label starts 0.03 of the range, here 33, left of its tick. For i = 1 that is window x
      // 242; the window begins at -110 and is 1320 wide, so the text lies at (242 + 110) / 1320,
      // about 0.267 of the viewport's width.
      for (int i = 1; i <= 3; ++i) e.push_back({xLabels[i - 1], w, i * 275.0 - 33, -0.03 * yr, f, kNavy});
      for (int i = 1; i <= 3; ++i)
        e.push_back({yLabels[i - 1], w, -labelLeft * xr, i * 0.25 * yr + 0.03 * yr, f, kNavy});
      e.push_back({"Year", w, 0.9 * xr, -0.03 * yr, f, kNavy});
      e.push_back({yTitle, w, -0.09 * xr, 1.07 * yr, f, kNavy});
      if (rTitle != nullptr) {
        e.push_back({rTitle, w, rAt * xr, 1.07 * yr, f, kNavy});
        for (int i = 1; i <= 3; ++i)
          e.push_back({rLabels[i - 1], w, xr, i * 0.25 * yr + 0.03 * yr, f, kNavy});
      }
      e.push_back({Padded(first, 20), w, 0.3 * xr, 0.63 * yr, f, kNavy});
      if (second != nullptr) {
        // The second legend belongs to the right axis and goes through a window of range r2.
        // Because its y is a fraction of r2 too, it lands at (0.73 + 0.1) / 1.2 of the panel's
        // height for any r2, above the first legend at 0.63.
        const Mapping w2 = PanelMapping(v, 0, 0, xr, r2);
        e.push_back({Padded(second, 20), w2, 0.3 * xr, 0.73 * r2, f, kNavy});
      }
    };
    panel(kLine.UpperLeft(), c.stems, 0.10, c.stemLabels, "Stems", "DBH(cm)", 0.85, 200,
          {"   50 ", "  100 ", "  150 "}, "Stem number", "Mean DBH");
    panel(kLine.UpperRight(), 100, 0.09, {"   25 ", "   50 ", "   75 "}, "BaseArea(m2/ha)", "Biomass(t/ha)", 0.82,
          1000, {"  250 ", "  500 ", "  750 "}, "Base area", "Biomass");
    // This panel has no right axis. The null titles skip its labels and second legend, so the zero
    // r2 never reaches PanelMapping, where it would make a window of no height and a division by
    // zero in Py.
    panel(kLine.LowerLeft(), 20, 0.09, {"    5 ", "   10 ", "   15 "}, "Lai(%)", nullptr, 0, 0, {}, "Lai", nullptr);
    // The prompt is drawn after the panels, and since texts are matched by position in the list,
    // it has to be appended last.
    AddPrompt(e, c.name);
    ExpectTexts(page.presenter.page, e);
  }
}

TEST(SoilPageLayout, EveryTextAtItsPlaceInItsFontAndColour) {
  ChartPage page;
  // The last year 991 is expected to give an axis up to 1000, with its quarters at 250, 500 and
  // 750.
  GrowTable<int32_t> years = Years({100, 500, 991});
  SoilRows rows("soil rows");
  for (int j = 0; j < 3; ++j) rows.Append({50, 7.5f, 0.5f, 750});
  std::string answer = "N";
  page.charts.PLOTSOIL(3, 4, years, rows, answer);

  const double xr = 1000;
  const std::string_view f = kSoilFont;
  std::vector<Expected> e;
  const auto panel = [&](Viewport v, double rl, double rr, double labelLeft, const std::vector<std::string>& yLabels,
                         const char* left, const char* right, const std::vector<std::string>& rLabels,
                         const char* first, const char* second) {
    const Mapping w = PanelMapping(v, 0, 0, xr, rl);
    const char* xLabels[] = {" 250  ", " 500  ", " 750  "};
    for (int n = 1; n <= 3; ++n) e.push_back({xLabels[n - 1], w, n * 250.0 - 30, -0.03 * rl, f, kNavy});
    for (int n = 1; n <= 3; ++n)
      e.push_back({yLabels[n - 1], w, -labelLeft * xr, n * 0.25 * rl + 0.03 * rl, f, kNavy});
    e.push_back({"Year", w, 0.9 * xr, -0.02 * rl, f, kNavy});
    e.push_back({left, w, -0.08 * xr, 1.08 * rl, f, kNavy});
    e.push_back({right, w, 0.85 * xr, 1.08 * rl, f, kNavy});
    // The right-axis labels are placed through the left axis's window, so each stands level with
    // the left label of the same quarter although the two ranges differ.
    for (int n = 1; n <= 3; ++n) e.push_back({rLabels[n - 1], w, xr, n * 0.25 * rl + 0.03 * rl, f, kNavy});
    e.push_back({Padded(first, 20), w, 0.3 * xr, 0.63 * rl, f, kNavy});
    e.push_back({Padded(second, 20), PanelMapping(v, 0, 0, xr, rr), 0.3 * xr, 0.73 * rr, f, kNavy});
  };
  // The litter axis runs to 10, so its quarters are 2.5, 5 and 7.5; the labels show them cut to
  // whole numbers, 7.5 as 7 and not 8.
  panel(kLine.UpperLeft(), 200, 10, 0.10, {"   50 ", "  100 ", "  150 "}, "Soil(cm)", "Litter(cm)",
        {"    2 ", "    5 ", "    7 "}, "Soil", "Litter");
  panel(kLine.UpperRight(), 2, 1000, 0.09, {"  0.5 ", "  1.0 ", "  1.5 "}, "Soil N(t/ha)", "Soil C(t/ha)",
        {"  250 ", "  500 ", "  750 "}, "N content", "C content");
  // This box starts at half of X6 and reaches to XM6, unlike the prompt box of the other line
  // pages, but its window is still X6 by Y7. An x of 0.1 * X6 therefore means a tenth of this
  // box's own width.
  const Mapping box{{Pixel(0.5f * kLine.X6), Pixel(kLine.Y7 + 3), Pixel(kLine.XM6), Pixel(kLine.YM7)},
                0, 0, kLine.X6, kLine.Y7};
  e.push_back({Padded("The Modeling Soil Succession Process", 60), box, 0.1 * kLine.X6, 0.8 * kLine.Y7,
               kPromptBoxFont, kNavy});
  e.push_back({"Press the ENTER to deal with other items", box, 0.1 * kLine.X6, 0.7 * kLine.Y7, kPromptBoxFont,
               kNavy});
  ExpectTexts(page.presenter.page, e);
}

TEST(FeaturePageLayout, EveryTextAtItsPlaceInItsFontAndColour) {
  ChartPage page;
  GrowTable<float> cx("cx");
  CurveRows rows("curve rows");
  // Abscissae run from 0.02 to 1.00. None of the expected texts depends on the curve values, so
  // these rows can be changed without touching the list below.
  for (int j = 1; j <= 50; ++j) {
    const float x = 0.02f * static_cast<float>(j);
    cx.Append(x);
    rows.Append({x, 0.9f, 1.0f - x, 0.25f, 100.0f * x, 30.0f * x});
  }
  std::string answer = "N";
  const std::string name = "Abies fabri";
  page.charts.FEATUREPLOT(50, 6, name, 400.0f, cx, rows, answer);

  const std::string_view f = kPanelFont;
  std::vector<Expected> e;
  const char* fractions[] = {"0.25  ", "0.50  ", "0.75  "};
  {
    const Mapping w = PanelMapping(kLine.UpperLeft(), 0, 0, 1, 1);
    for (int i = 1; i <= 3; ++i) e.push_back({fractions[i - 1], w, 0.25 * i - 0.03, -0.03, f, kNavy});
    for (int i = 1; i <= 3; ++i) e.push_back({fractions[i - 1], w, -0.09, 0.25 * i + 0.03, f, kNavy});
    e.push_back({"Stress", w, 0.9, -0.02, f, kNavy});
    e.push_back({"PMP(%)", w, -0.08, 1.08, f, kNavy});
    // This legend is expected in red, while the other texts of the page are navy.
    e.push_back({Padded("Light", 20), w, 0.3, 0.63, f, kRed});
    e.push_back({Padded("Draught", 20), w, 0.3, 0.73, f, kNavy});
    e.push_back({Padded("Fertile", 20), w, 0.3, 0.83, f, kNavy});
  }
  {
    const Viewport v{Pixel(kLine.X6 + 2), 3, Pixel(kLine.XM6 - 3), Pixel(kLine.Y7 - 1)};
    // The same window PanelMapping would give for ranges 4000 and 1, written out: a tenth of
    // margin makes -400 to 4400 and -0.1 to 1.1. The offsets below are fractions of these ranges
    // too, such as 120 = 0.03 * 4000 and 360 = 0.09 * 4000.
    const Mapping w{v, -400, -0.1, 4400, 1.1};
    const char* thousands[] = {"1000  ", "2000  ", "3000  "};
    for (int i = 1; i <= 3; ++i) e.push_back({thousands[i - 1], w, 1000.0 * i - 120, -0.03, f, kNavy});
    for (int i = 1; i <= 3; ++i) e.push_back({fractions[i - 1], w, -360, 0.25 * i + 0.03, f, kNavy});
    e.push_back({"PMP(%)", w, -320, 1.08, f, kNavy});
    e.push_back({"DegDay", w, 3600, -0.02, f, kNavy});
    e.push_back({Padded("Heat", 20), w, 1200, 0.63, f, kNavy});
  }
  {
    const Viewport v{3, Pixel(kLine.Y7), Pixel(kLine.X6), Pixel(kLine.YM7 - 3)};
    // The 400 passed to FEATUREPLOT is the range of the age axis and the diameter axis runs to
    // 200, both with a tenth of margin on each side.
    const Mapping w{v, -40, -20, 440, 220};
    const char* ages[] = {" 100  ", " 200  ", " 300  "};
    const char* diameters[] = {"   50 ", "  100 ", "  150 "};
    const char* heights[] = {"   15 ", "   30 ", "   45 "};
    for (int i = 1; i <= 3; ++i) e.push_back({ages[i - 1], w, 100.0 * i - 12, -6, f, kNavy});
    for (int i = 1; i <= 3; ++i) e.push_back({diameters[i - 1], w, -36, 50.0 * i + 6, f, kNavy});
    e.push_back({"Year", w, 360, -4, f, kNavy});
    e.push_back({"DBH(cm)", w, -32, 216, f, kNavy});
    e.push_back({"Height(m)", w, 340, 216, f, kNavy});
    // Heights have a range of 60 but are placed in the diameter window: the label 15, a quarter of
    // 60, goes beside 50, a quarter of 200.
    for (int i = 1; i <= 3; ++i) e.push_back({heights[i - 1], w, 400, 50.0 * i + 6, f, kNavy});
    e.push_back({Padded("DBH increase", 20), w, 120, 126, f, kNavy});
    // Only the legend goes through the height window, -6 to 66 for a range of 60; 43.8 is 0.73 *
    // 60. The leading blank of " Height" is part of the expected bytes and counts towards the 20.
    e.push_back({Padded(" Height", 20), Mapping{v, -40, -6, 440, 66}, 120, 43.8, f, kNavy});
  }
  AddPrompt(e, name);
  ExpectTexts(page.presenter.page, e);
}

TEST(StructurePageLayout, EveryTextAtItsPlaceInItsFontAndColour) {
  // The expected list does not use `mode`, so both values must give the same texts in the same
  // order.
  for (int32_t mode : {1, 0}) {
    SCOPED_TRACE(mode);
    ChartPage page;
    PageNames names("page names");
    names(1) = Padded("Total", 60);
    names(2) = Padded("Abies fabri", 60);
    GrowTable<int32_t> years = Years({50, 100, 150, 200});
    PageClassRows rows;
    for (int j = 0; j < 4; ++j) {
      // `rows` counts species from 0 while `names` and Quadrant count from 1: rows[0] goes with
      // names(1) in the first quadrant. A row holds seven values, one for each diameter class of
      // the strip below, and the axis must hold their total.
      rows[0].Append({100, 100, 100, 100, 100, 100, 100});  // totals 700: range 1000
      rows[1].Append({1500, 0, 0, 0, 0, 0, 0});             // 1500: range 2000
    }
    std::string answer = "N";
    page.charts.SPLOTS(4, 7, 2, names, years, rows, answer, mode);

    std::vector<Expected> e;
    const double ranges[] = {1000, 2000};
    for (int s = 1; s <= 2; ++s) {
      const double yr = ranges[s - 1];
      const Mapping w = PanelMapping(kBar.Quadrant(s), 0, 0, 200, yr);
      const char* xLabels[] = {"  50  ", " 100  ", " 150  "};
      for (int n = 1; n <= 3; ++n) e.push_back({xLabels[n - 1], w, 50.0 * n - 6, -0.03 * yr, kTickFont, kNavy});
      e.push_back({"Year", w, 180, -0.01 * yr, kPanelFont, kNavy});
      for (int n = 1; n <= 3; ++n) {
        // For the second species, with range 2000, the labels are 500, 1000 and 1500, each placed
        // 0.03 * 2000 = 60 above its tick.
        const std::string label = TickLabel(0.25 * n * yr, LabelFormat::Int5);
        e.push_back({label, w, -18, 0.25 * n * yr + 0.03 * yr, kTickFont, kNavy});
      }
      e.push_back({"Stems", w, -16, 1.08 * yr, kPanelFont, kNavy});
      e.push_back({names(s), w, 30, 0.8 * yr, kPanelFont, kNavy});
    }
    // The class legend has a strip of its own starting at YM7. Its window is that of a panel with
    // ranges 100 and 20, so the seven class names stand 12 apart, from x 12 to 84.
    const Mapping strip{{2, Pixel(kBar.YM7), Pixel(kBar.XM6), Pixel(kBar.YM7 * 6.0f / 5.0f)}, -10, -2, 110, 22};
    const char* classes[] = {"<10cm", "11-20", "21-30", "31-40", "41-50", "51-60", "61-70cm"};
    for (int i = 1; i <= 7; ++i) e.push_back({Padded(classes[i - 1], 10), strip, 12.0 * i, 16.2, kPanelFont, kNavy});
    e.push_back({"DBH", strip, 5, 13.8, kPanelFont, kNavy});
    ExpectTexts(page.presenter.page, e);
  }
}

TEST(GradePageLayout, EveryTextAtItsPlaceInItsFontAndColour) {
  ChartPage page;
  PageNames names("page names");
  names(1) = Padded("Abies", 60);
  GrowTable<float> elevations("elevations");
  GradeRows stems("grade rows");
  for (int j = 0; j < 10; ++j) {
    elevations.Append(1500.0f + 100.0f * static_cast<float>(j));
    stems.Append({600, 0, 0, 0});  // 600: range 1000
  }
  std::string answer = "N";
  page.charts.GRADEPLOT(10, 1, names, elevations, stems, answer);

  // The elevations run from 1500 to 2400, so the axis starts at x0 = 1500 and not at 0, and every
  // window x below is x0 plus a fraction of 900.
  const double x0 = 1500, xr = 900, yr = 1000;
  const Mapping w = PanelMapping(kBar.UpperLeft(), x0, 0, xr, yr);
  std::vector<Expected> e;
  // Ticks stand a tenth of the range apart, 90 m and not the 100 m between the data, and show
  // whole hectometres with the rest cut. The first two are 1500 and 1590, both "15"; the third is
  // 1680, "16", and the last 2310, "23".
  const char* hectometres[] = {"15", "15", "16", "17", "18", "19", "20", "21", "22", "23"};
  for (int i = 0; i < 10; ++i) {
    const std::string label = "  " + std::string(hectometres[i]) + "  ";
    e.push_back({label, w, x0 + 90.0 * i - 27, -30, kTickFont, kNavy});
  }
  e.push_back({"(hm)", w, x0 + 882, -10, kPanelFont, kNavy});
  e.push_back({"Elevation", w, x0 + 810, 80, kPanelFont, kNavy});
  const char* stemLabels[] = {"  250 ", "  500 ", "  750 "};
  for (int n = 1; n <= 3; ++n) e.push_back({stemLabels[n - 1], w, x0 - 81, 250.0 * n + 30, kTickFont, kNavy});
  e.push_back({"Stems/ha", w, x0 - 72, 1080, kPanelFont, kNavy});
  e.push_back({names(1), w, x0 + 135, 800, kPanelFont, kNavy});
  ExpectTexts(page.presenter.page, e);
}

}  // namespace

namespace {

// Whether every pixel outside the given viewports is white, the echo's top-left cell aside.
bool WhiteOutside(const platform::Canvas& s, const std::vector<Viewport>& inside) {
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      bool in = x < 40 && y < 20;
      // The edges count as inside on all four sides, so a frame drawn on the outermost pixels of a
      // viewport is accepted.
      for (const Viewport& v : inside) in = in || (x >= v.left && x <= v.right && y >= v.top && y <= v.bottom);
      if (!in && s.At(x, y) != kWhite) return false;
    }
  }
  return true;
}

// NaN compares false with everything, so a limit written with < or > lets it through unchanged,
// and subtracting equal infinities gives NaN again. Both must be stopped before they become pixel
// positions.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(WildAxes, ElevationsThatNoWindowCanMapDrawNothingOutsideThePanels) {
  // The cases cover NaN at either end, infinite ends, finite values near the largest float, a
  // range of zero at 3e38, a range of 6e38 that no longer fits a float, and elevations in falling
  // order, whose range is negative.
  const std::vector<std::vector<float>> cases = {
      {kNaN, 1000, 2000}, {1000, 2000, kNaN}, {-kInf, 0, kInf}, {1e38f, 2e38f, 3e38f},
      {3e38f, 3e38f, 3e38f}, {-3e38f, 0, 3e38f}, {2000, 1500, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c[0] << " " << c[1] << " " << c[2]);
    ChartPage page;
    PageNames names("page names");
    GrowTable<float> elevations("elevations");
    GradeRows stems("grade rows");
    for (float el : c) {
      elevations.Append(el);
      // Every row mixes a usable count with NaN and both infinities, so the vertical scaling is
      // put under the same strain as the elevation axis.
      stems.Append({300, kNaN, kInf, -kInf});
    }
    std::string answer = "N";
    page.charts.GRADEPLOT(3, 4, names, elevations, stems, answer);
    // The "N" set above has been replaced by the "n" that ChartPage queued, which shows that the
    // page got as far as its answer read instead of stopping at the bad axis.
    EXPECT_EQ(answer, "n");
    EXPECT_TRUE(WhiteOutside(page.gw.Screen(), {kBar.UpperLeft(), kBar.UpperRight(), kBar.LowerLeft(), kBar.LowerRight()}));
  }
}

TEST(WildAxes, YearsAtTheEndsOfTheirRangeDrawNothingOutsideThePanels) {
  // From INT32_MIN to INT32_MAX the difference is 4294967295, which overflows 32-bit arithmetic.
  // The other cases give a range of zero and years that are all negative.
  const std::vector<std::vector<int32_t>> cases = {
      {INT32_MIN, 0}, {0, INT32_MAX}, {INT32_MIN, INT32_MAX}, {0, 0}, {-150, -120}, {-5, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c[0] << " " << c[1]);
    GrowTable<int32_t> years = Years(c);
    {
      // Each page gets a fresh ChartPage: the default one holds a single queued answer, and pixels
      // left by an earlier page would fall outside the viewports allowed for the next.
      ChartPage page;
      StandRows rows("stand rows");
      for (size_t j = 0; j < c.size(); ++j) rows.Append({400, 100, 30, 700, 5});
      std::string answer = "N";
      page.charts.GROWTHPLOT(2, 5, "Total", years, rows, answer);
      EXPECT_TRUE(WhiteOutside(page.gw.Screen(), {kLine.UpperLeft(), kLine.UpperRight(), kLine.LowerLeft(),
                                                  kLine.PromptBox()}));
    }
    {
      ChartPage page;
      SoilRows rows("soil rows");
      for (size_t j = 0; j < c.size(); ++j) rows.Append({50, 5, 1, 500});
      std::string answer = "N";
      page.charts.PLOTSOIL(2, 4, years, rows, answer);
      const Viewport box{Pixel(0.5f * kLine.X6), Pixel(kLine.Y7 + 3), Pixel(kLine.XM6), Pixel(kLine.YM7)};
      EXPECT_TRUE(WhiteOutside(page.gw.Screen(), {kLine.UpperLeft(), kLine.UpperRight(), box}));
    }
    {
      ChartPage page;
      PageNames names("page names");
      PageClassRows rows;
      for (size_t j = 0; j < c.size(); ++j) rows[0].Append({100, 100, 100, 100, 100, 100, 100});
      std::string answer = "N";
      // Only one species is drawn, so the check below allows the first quadrant and the class
      // strip; a mark in any of the other three quadrants fails.
      page.charts.SPLOTS(2, 7, 1, names, years, rows, answer, 0);
      const Viewport strip{2, Pixel(kBar.YM7), Pixel(kBar.XM6), Pixel(kBar.YM7 * 6.0f / 5.0f)};
      EXPECT_TRUE(WhiteOutside(page.gw.Screen(), {kBar.UpperLeft(), strip}));
    }
  }
}

TEST(WildAxes, AbscissaeThatAreNoNumbersDrawNothingOutsideThePanels) {
  ChartPage page;
  GrowTable<float> cx("cx");
  CurveRows rows("curve rows");
  // The same value serves as abscissa and as all six curve values of its row. The usable 0.5 comes
  // last, so a line towards it would start from a point that cannot be mapped.
  for (float x : {kNaN, kInf, -kInf, 3e38f, 0.5f}) {
    cx.Append(x);
    rows.Append({x, x, x, x, x, x});
  }
  std::string answer = "N";
  // With a tenth of margin on each side, a range of 3e38 needs a window 3.6e38 wide, more than the
  // largest float, about 3.4e38.
  page.charts.FEATUREPLOT(5, 6, "x", 3e38f, cx, rows, answer);
  const Viewport p2{Pixel(kLine.X6 + 2), 3, Pixel(kLine.XM6 - 3), Pixel(kLine.Y7 - 1)};
  const Viewport p3{3, Pixel(kLine.Y7), Pixel(kLine.X6), Pixel(kLine.YM7 - 3)};
  EXPECT_TRUE(WhiteOutside(page.gw.Screen(), {kLine.UpperLeft(), p2, p3, kLine.PromptBox()}));
}

}  // namespace

namespace {

// Navy pixels in a run from (x, y) stepping by (dx, dy) until the first other colour.
int NavyRun(const platform::Canvas& s, int x, int y, int dx, int dy) {
  int n = 0;
  // A start pixel of another colour gives 0, which the caller sees as a missing tick; the limit of
  // 200 ends the walk when the navy goes on, as along an axis.
  while (s.At(x, y) == kNavy && n < 200) {
    ++n;
    x += dx;
    y += dy;
  }
  return n;
}

// Draws one page and measures a tick on both axes of each panel, counting navy pixels from the
// axis outward and comparing with the length given in window units.
TEST(PanelTickLengths, EachPanelVariantHasItsOwnTickLengths) {
  ChartPage page;
  GrowTable<float> cx("cx");
  CurveRows rows("curve rows");
  for (float x : {0.5f, 1.0f}) {
    cx.Append(x);
    // All curves lie at 0.95 of their axes, 190 of 200 and 57 of 60, while the measured ticks sit
    // at the middle. A curve crossing a tick could lengthen the navy run or cut it short.
    rows.Append({0.95f, 0.95f, 0.95f, 0.95f, 190.0f, 57.0f});  // curves clear of the ticks
  }
  std::string answer = "N";
  page.charts.FEATUREPLOT(2, 6, "x", 400.0f, cx, rows, answer);
  const auto& s = page.gw.Screen();
  // As fractions of the axis ranges, the x ticks are 0.03, 0.02 and 0.02 long and the y ticks
  // 0.03, 0.02 and 0.03: 80 is 0.02 * 4000 and 12 is 0.03 * 400. Swapping the lengths of two
  // panels would therefore show.
  const struct {
    const char* panel;
    Mapping w;
    double xTick, xEnd;  // an x tick and the window y its line ends at
    double yTick, yEnd;  // a y tick and the window x its line ends at
  } cases[] = {
      {"stress responses", PanelMapping(kLine.UpperLeft(), 0, 0, 1, 1), 0.5, -0.03, 0.5, 0.03},
      {"degree days", Mapping{{Pixel(kLine.X6 + 2), 3, Pixel(kLine.XM6 - 3), Pixel(kLine.Y7 - 1)}, -400, -0.1, 4400, 1.1},
       2000, -0.02, 0.5, 80},
      {"diameter and height", Mapping{{3, Pixel(kLine.Y7), Pixel(kLine.X6), Pixel(kLine.YM7 - 3)}, -40, -20, 440, 220},
       200, -4, 100, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    const Mapping& w = c.w;
    const int xt = static_cast<int>(std::lround(w.Px(c.xTick)));
    const int axisRow = static_cast<int>(std::lround(w.Py(0)));
    // Starts one pixel below the axis, so that the axis line itself is not counted. xEnd is
    // negative and Py turns lower window points into larger rows, so the expected length comes out
    // positive.
    const int down = NavyRun(s, xt, axisRow + 1, 0, 1);
    EXPECT_NEAR(down, w.Py(c.xEnd) - w.Py(0), 1.01);
    const int yt = static_cast<int>(std::lround(w.Py(c.yTick)));
    const int sideColumn = static_cast<int>(std::lround(w.Px(0)));
    // The y ticks point into the panel, so this run goes right from the side axis, again leaving
    // out the axis pixel.
    const int in = NavyRun(s, sideColumn + 1, yt, 1, 0);
    EXPECT_NEAR(in, w.Px(c.yEnd) - w.Px(0), 1.01);
  }
}

}  // namespace
