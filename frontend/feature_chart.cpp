// FEATUREPLOT: the bio-characteristics picture of one species: its responses to light,
// drought and nitrogen, to the degree-day sum, and its diameter and height over its life.
#include <cmath>

#include "frontend/charts.h"
#include "frontend/framework.h"

namespace tarnell {

void PageCharts::FEATUREPLOT(int32_t n, int32_t nvalues, const std::string& name, float agemax,
                             const GrowTable<float>& cx, const CurveRows& values, std::string& answer) {
  (void)nvalues;  // the rows hold the six curve values
  const PageGeometry page = PlotPage(gw_, PageKind::LinePicture, kPanelFont);

  // A maximum age the model cannot use (0 or less, or not finite) makes it write the curve
  // over ages 10 * CX; the panel then spans those 10 years.
  const float maxAge = (agemax > 0.0f && std::isfinite(agemax)) ? agemax : 10.0f;  // [years]

  // The points (scale * X(j), Y(k, j)) of curve value k (1 .. 6).
  const auto curve = [&](float scale, size_t k) {
    Polyline points;
    for (int32_t j = 1; j <= n; ++j) {
      points.push_back({static_cast<double>(scale * cx(j)), static_cast<double>(values(j).at(k - 1))});
    }
    return points;
  };

  // Panel 1: stress responses, a pixel frame, sides as one line, three curves in one window.
  {
    PanelSpec s;
    s.viewport = page.UpperLeft();
    s.xr = 1.0f;
    s.yr = 1.0f;
    s.xTickDown = 0.03f;
    s.yTickIn = 0.03f;
    s.yLabelLeft = 0.09f;
    s.xLabels = LabelFormat::Fix42;
    s.yLabels = LabelFormat::Fix42;
    AxisPanel p(gw_, s);
    p.OpenWithPixelFrame(2, 2, Pixel(page.X6 - 2), Pixel(page.Y7 - 2));
    p.XAxis();
    p.XTicks();
    p.SidesAsOneLine();
    p.YTicks();
    p.Text({"Stress", 0.9f, -0.02f});
    p.Text({"PMP(%)", -0.08f, 1.08f});
    static constexpr std::string_view kNames[3] = {"Light", "Draught", "Fertile"};
    for (int i = 1; i <= 3; ++i) {
      Curve c;
      c.colour = i == 1 ? kRed : kNavy;
      c.style = i;
      c.legendAt = static_cast<float>(i + 5) * 0.1f;
      c.nameAt = (static_cast<float>(i) + 5.3f) * 0.1f;
      c.name = kNames[i - 1];
      c.points = curve(1.0f, static_cast<size_t>(i));
      p.DrawCurve(c, s.yr);
    }
  }

  // Panel 2: degree-day response over 0 .. 4000 degree-days.
  {
    PanelSpec s;
    s.viewport = {Pixel(page.X6 + 2), 3, Pixel(page.XM6 - 3), Pixel(page.Y7 - 1)};
    s.xr = 4000.0f;
    s.yr = 1.0f;
    s.xTickDown = 0.02f;
    s.yTickIn = 0.02f;
    s.yLabelLeft = 0.09f;
    s.xLabels = LabelFormat::Int4;
    s.yLabels = LabelFormat::Fix42;
    AxisPanel p(gw_, s);
    p.Open();
    p.XAxis();
    p.XTicks();
    p.Sides();
    p.YTicks();
    gw_.SetTextColour(kBlue);
    p.Text({"PMP(%)", -0.08f, 1.08f});
    p.Text({"DegDay", 0.9f, -0.02f});
    p.DrawCurve({kNavy, 3, 0.6f, 0.63f, "Heat", curve(4000.0f, 4)}, s.yr);
  }

  // Panel 3: diameter [cm] and height [m] over the species' life span, the standard form.
  {
    StandardPanel p;
    p.setup.viewport = {3, Pixel(page.Y7), Pixel(page.X6), Pixel(page.YM7 - 3)};
    p.setup.xr = maxAge;
    p.setup.yr = 200.0f;
    p.setup.xTickDown = 0.02f;
    p.setup.yTickIn = 0.03f;
    p.setup.yLabelLeft = 0.09f;
    p.setup.xLabels = LabelFormat::Int4;
    p.setup.yLabels = LabelFormat::Int5;
    p.xTitle = {"Year", 0.9f, -0.02f};
    p.yTitle = {"DBH(cm)", -0.08f, 1.08f};
    p.first = {kNavy, 1, 0.6f, 0.63f, "DBH increase", curve(maxAge, 5)};
    p.second = SecondQuantity{60.0f, {"Height(m)", 0.85f, 1.08f}, {kNavy, 3, 0.7f, 0.73f, " Height", curve(maxAge, 6)}};
    DrawStandardPanel(gw_, p);
  }

  PromptBox(gw_, page, name);
  ReadAnswer(gw_, answer);
}

}  // namespace tarnell
