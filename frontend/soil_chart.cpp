// PLOTSOIL: the soil succession picture of one elevation: soil depth with litter, soil
// nitrogen with soil carbon over the simulated years, and a text box.
#include "frontend/charts.h"
#include "frontend/framework.h"

namespace tarnell {

namespace {

// One of the two panels: a left quantity with its curve and a right one with its own.
struct SoilPanel {
  float leftRange, rightRange;
  LabelFormat leftLabels;
  float labelLeft;  // y labels left of the axis, fraction of XR
  std::string_view leftTitle, rightTitle;
  std::string_view firstName, secondName;
  size_t firstValue, secondValue;  // SoilRow values 1 .. 4
};

constexpr SoilPanel kDepths = {200.0f, 10.0f, LabelFormat::Int5, 0.10f, "Soil(cm)", "Litter(cm)",
                               "Soil", "Litter", 1, 2};  // soil and litter depth [cm]
constexpr SoilPanel kPools = {2.0f, 1000.0f, LabelFormat::Fix51, 0.09f, "Soil N(t/ha)", "Soil C(t/ha)",
                              "N content", "C content", 3, 4};  // soil nitrogen and carbon [t/ha]

}  // namespace

void PageCharts::PLOTSOIL(int32_t n, int32_t nvalues, const GrowTable<int32_t>& years, const SoilRows& values,
                          std::string& answer) {
  (void)nvalues;  // the rows hold the four SoilRow values
  const PageGeometry page = PlotPage(gw_, PageKind::LinePicture, kSoilFont);
  const float xr = YearRange(years(n));

  const auto draw = [&](Viewport viewport, const SoilPanel& s) {
    StandardPanel p;
    p.setup.viewport = viewport;
    p.setup.xr = xr;
    p.setup.yr = s.leftRange;
    p.setup.xTickDown = 0.02f;
    p.setup.yTickIn = 0.03f;
    p.setup.yLabelLeft = s.labelLeft;
    p.setup.xLabels = LabelFormat::Int4;
    p.setup.yLabels = s.leftLabels;
    p.xTitle = {"Year", 0.9f, -0.02f};
    p.yTitle = {s.leftTitle, -0.08f, 1.08f};
    p.first = {kNavy, 1, 0.6f, 0.63f, s.firstName, YearCurve(n, years, values, s.firstValue)};
    p.second = SecondQuantity{s.rightRange,
                              {s.rightTitle, 0.85f, 1.08f},
                              {kNavy, 3, 0.7f, 0.73f, s.secondName, YearCurve(n, years, values, s.secondValue)}};
    DrawStandardPanel(gw_, p);
  };
  draw(page.UpperLeft(), kDepths);
  draw(page.UpperRight(), kPools);

  // Text box below right of the panels.
  gw_.SetViewport(Pixel(0.5f * page.X6), Pixel(page.Y7 + 3), Pixel(page.XM6), Pixel(page.YM7));
  gw_.SetWindow(true, 0.0, 0.0, static_cast<double>(page.X6), static_cast<double>(page.Y7));
  gw_.SelectFont(kPromptBoxFont);
  gw_.SetDrawColour(kNavy);
  gw_.MoveToWindow(static_cast<double>(0.1f * page.X6), static_cast<double>(0.8f * page.Y7));
  gw_.DrawText(Padded("The Modeling Soil Succession Process", 60));
  gw_.MoveToWindow(static_cast<double>(0.1f * page.X6), static_cast<double>(0.7f * page.Y7));
  gw_.DrawText("Press the ENTER to deal with other items");

  // The typed answer is echoed in blue, as on the other chart pages, so the user sees it.
  gw_.SetTextColour(kBlue);
  ReadAnswer(gw_, answer);
}

}  // namespace tarnell
