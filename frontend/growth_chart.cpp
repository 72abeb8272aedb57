// GROWTHPLOT: the stand growth picture of one row of an elevation's block: stems with mean
// diameter, basal area with biomass, and leaf area index over the simulated years.
#include <string_view>

#include "frontend/charts.h"
#include "frontend/framework.h"

namespace tarnell {

namespace {

// Stems range 4000 when any capital of "TOTAL" stands anywhere in the 60 bytes of the name
// (the total row, and any name holding one of them), otherwise 1000.
float StemsRange(std::string_view name) {
  const std::string shown = Padded(name, 60);
  return shown.find_first_of("TOAL") != std::string::npos ? 4000.0f : 1000.0f;
}

}  // namespace

void PageCharts::GROWTHPLOT(int32_t n, int32_t nvalues, const std::string& name, const GrowTable<int32_t>& years,
                            const StandRows& values, std::string& answer) {
  (void)nvalues;  // the rows hold the five StandRow values
  const PageGeometry page = PlotPage(gw_, PageKind::LinePicture, kPanelFont);

  const float xr = YearRange(years(n));
  const float stemsRange = StemsRange(name);
  constexpr float kDiameterRange = 200.0f;   // mean diameter [cm]
  constexpr float kBasalRange = 100.0f;      // basal area [m2/ha]
  constexpr float kBiomassRange = 1000.0f;   // biomass [t/ha]
  constexpr float kLeafRange = 20.0f;        // leaf area index

  const auto setup = [&](Viewport viewport, float yr, float yLabelLeft) {
    PanelSpec s;
    s.viewport = viewport;
    s.xr = xr;
    s.yr = yr;
    s.xTickDown = 0.02f;
    s.yTickIn = 0.03f;
    s.yLabelLeft = yLabelLeft;
    s.xLabels = LabelFormat::Int4;
    s.yLabels = LabelFormat::Int5;
    return s;
  };

  StandardPanel stems;
  stems.setup = setup(page.UpperLeft(), stemsRange, 0.10f);
  stems.xTitle = {"Year", 0.9f, -0.03f};
  stems.yTitle = {"Stems", -0.09f, 1.07f};
  stems.first = {kNavy, 1, 0.6f, 0.63f, "Stem number", YearCurve(n, years, values, 1)};
  stems.second = SecondQuantity{kDiameterRange,
                                {"DBH(cm)", 0.85f, 1.07f},
                                {kNavy, 3, 0.7f, 0.73f, "Mean DBH", YearCurve(n, years, values, 2)}};
  DrawStandardPanel(gw_, stems);

  StandardPanel basal;
  basal.setup = setup(page.UpperRight(), kBasalRange, 0.09f);
  basal.xTitle = {"Year", 0.9f, -0.03f};
  basal.yTitle = {"BaseArea(m2/ha)", -0.09f, 1.07f};
  basal.first = {kNavy, 1, 0.6f, 0.63f, "Base area", YearCurve(n, years, values, 3)};
  basal.second = SecondQuantity{kBiomassRange,
                                {"Biomass(t/ha)", 0.82f, 1.07f},
                                {kNavy, 3, 0.7f, 0.73f, "Biomass", YearCurve(n, years, values, 4)}};
  DrawStandardPanel(gw_, basal);

  StandardPanel leaf;
  leaf.setup = setup(page.LowerLeft(), kLeafRange, 0.09f);
  leaf.xTitle = {"Year", 0.9f, -0.03f};
  leaf.yTitle = {"Lai(%)", -0.09f, 1.07f};
  leaf.first = {kNavy, 1, 0.6f, 0.63f, "Lai", YearCurve(n, years, values, 5)};
  DrawStandardPanel(gw_, leaf);

  PromptBox(gw_, page, name);
  // The typed answer is echoed in blue, as on the other chart pages, so the user sees it.
  gw_.SetTextColour(kBlue);
  ReadAnswer(gw_, answer);
}

}  // namespace tarnell
