// GRADEPLOT: the vertical-distribution picture: for each species of a page, bars of its
// stems per hectare at every elevation of the transect, the elevation axis in hectometres.
#include <cmath>

#include "frontend/charts.h"
#include "frontend/framework.h"
#include "records/records.h"

namespace tarnell {

void PageCharts::GRADEPLOT(int32_t n, int32_t k, const PageNames& names, const GrowTable<float>& elevations,
                           const GradeRows& stems, std::string& answer) {
  const PageGeometry page = PlotPage(gw_, PageKind::BarPicture, kTickFont);

  for (int s = 1; s <= k; ++s) {
    const Viewport viewport = page.Quadrant(s);  // fails for a slot beyond 4
    const size_t slot = static_cast<size_t>(s - 1);

    const float x0 = elevations(1);  // lowest elevation [m]
    float xr = elevations(n) - x0;   // span of the transect [m]
    // A single site, or a first and last elevation that coincide, spans nothing that a
    // window could map: the panel then spans 100 m so that its axes are drawn.
    if (xr == 0.0f || !std::isfinite(xr)) xr = 100.0f;
    const float step = xr / static_cast<float>(n);  // tick step [m]

    int32_t most = 0;
    for (int32_t j = 1; j <= n; ++j) {
      const int32_t whole = records::TruncToInt(stems(j).at(slot));
      if (whole > most) most = whole;
    }

    BarPanel panel;
    panel.setup.viewport = viewport;
    panel.setup.x0 = static_cast<double>(x0);
    panel.setup.xr = xr;
    panel.setup.yr = most < 500 ? 500.0f : 1000.0f;
    panel.setup.xTickDown = 0.02f;
    panel.setup.yTickIn = 0.03f;
    panel.setup.yLabelLeft = 0.09f;
    panel.setup.xLabels = LabelFormat::Int4;
    panel.setup.yLabels = LabelFormat::Int5;
    // N ticks from the origin on, stepping by XR / N; labelled in hectometres.
    for (int32_t i = 0; i < n; ++i) {
      const double x = panel.setup.x0 + static_cast<double>(static_cast<float>(i) * step);
      panel.xTicks.push_back({x, x / 100.0});
    }
    panel.xTitles = {{"(hm)", 0.98f, -0.01f}, {"Elevation", 0.9f, 0.08f}};
    panel.yTitle = {"Stems/ha", -0.08f, 1.08f};
    panel.name = names(s);
    DrawBarPanelAxes(gw_, panel);

    // One bar per site from the second on, over the right half of the interval since the
    // previous elevation; every value gets its box, a negative one below the axis.
    gw_.SetDrawColour(kMagenta);
    for (int32_t j = 2; j <= n; ++j) {
      const float de = elevations(j) - elevations(j - 1);
      const float v = stems(j).at(slot);
      gw_.DrawWindowBox(platform::BoxFill::Filled, static_cast<double>(elevations(j - 1) + 0.5f * de), 0.0,
                        static_cast<double>(elevations(j)), static_cast<double>(v));
    }
  }

  ReadAnswer(gw_, answer);
}

}  // namespace tarnell
