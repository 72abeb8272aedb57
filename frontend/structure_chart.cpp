// SPLOTS: the diameter-structure picture: for each species of a page, stacked bars of the
// stems per hectare in the seven diameter classes at every output year, in colour or in
// shading, with a legend strip of the classes below the panels.
#include <array>

#include "frontend/charts.h"
#include "frontend/framework.h"
#include "records/records.h"

namespace tarnell {

namespace {

constexpr int kClasses = 7;
constexpr int16_t kClassColours[kClasses] = {1, 2, 4, 10, 9, 5, 14};
constexpr std::string_view kClassLabels[kClasses] = {"<10cm", "11-20", "21-30", "31-40", "41-50", "51-60", "61-70cm"};

using Mask = std::array<uint8_t, 8>;

// The seven fill patterns, one byte per pixel row from the top; pattern 4 is the byte-wise
// sum, modulo 256, of patterns 1 and 2.
std::array<Mask, kClasses> ClassMasks() {
  std::array<Mask, kClasses> m = {{
      {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99},
      {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99},
      {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
      {},
      {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC},
      {0x33, 0x44, 0x33, 0x44, 0x33, 0x44, 0x33, 0x44},
      {0xCC, 0xCC, 0x00, 0x00, 0xCC, 0xCC, 0x00, 0x00},
  }};
  for (size_t r = 0; r < 8; ++r) m[3][r] = static_cast<uint8_t>(m[0][r] + m[1][r]);
  return m;
}

void CheckClass(int i) {
  if (i < 1 || i > kClasses) records::FailIndex("diameter classes", i, kClasses);
}

// One box of class i (1 .. 7), drawn as the page's mode draws it: colour mode fills and
// outlines it in the class colour; shade mode fills it with the class pattern in white and
// outlines it in black.
void ClassBox(platform::GraphicsWindow& gw, const std::array<Mask, kClasses>& masks, int32_t drawMode, int i,
              double x1, double y1, double x2, double y2) {
  CheckClass(i);
  const size_t c = static_cast<size_t>(i - 1);
  if (drawMode == 1) {
    gw.SetDrawColour(kClassColours[c]);
    gw.DrawWindowBox(platform::BoxFill::Filled, x1, y1, x2, y2);
    gw.DrawWindowBox(platform::BoxFill::Outline, x1, y1, x2, y2);
  } else {
    gw.SetFillPattern(masks[c]);
    gw.DrawWindowBox(platform::BoxFill::Filled, x1, y1, x2, y2);
    gw.SetDrawColour(kBlack);
    gw.DrawWindowBox(platform::BoxFill::Outline, x1, y1, x2, y2);
  }
}

// Y range of a slot: the largest class total over the times, each total a whole number
// truncated after every addition; 1000, 2000 or 4000.
float StemsRange(int32_t n, int32_t nclasses, const ClassRows& rows) {
  int32_t most = 0;
  for (int32_t j = 1; j <= n; ++j) {
    int32_t total = 0;
    for (int i = 1; i <= nclasses; ++i) {
      CheckClass(i);
      total = records::TruncToInt(static_cast<float>(total) + rows(j)[static_cast<size_t>(i - 1)]);
    }
    if (total > most) most = total;
  }
  return most < 1000 ? 1000.0f : most < 2000 ? 2000.0f : 4000.0f;
}

}  // namespace

void PageCharts::SPLOTS(int32_t n, int32_t nclasses, int32_t k, const PageNames& names,
                        const GrowTable<int32_t>& years, const PageClassRows& values, std::string& answer,
                        int32_t drawMode) {
  const std::array<Mask, kClasses> masks = ClassMasks();
  const PageGeometry page = PlotPage(gw_, PageKind::BarPicture, kTickFont);
  const float xr = static_cast<float>(years(n));

  for (int s = 1; s <= k; ++s) {
    const Viewport viewport = page.Quadrant(s);  // fails for a slot beyond 4
    const ClassRows& rows = values[static_cast<size_t>(s - 1)];

    BarPanel panel;
    panel.setup.viewport = viewport;
    panel.setup.xr = xr;
    panel.setup.yr = StemsRange(n, nclasses, rows);
    panel.setup.xTickDown = 0.02f;
    panel.setup.yTickIn = 0.03f;
    panel.setup.yLabelLeft = 0.09f;
    panel.setup.xLabels = LabelFormat::Int4;
    panel.setup.yLabels = LabelFormat::Int5;
    for (int i = 1; i <= 3; ++i) {
      const double x = static_cast<double>(static_cast<float>(i) * (0.25f * xr));
      panel.xTicks.push_back({x, x});
    }
    panel.xTitles = {{"Year", 0.9f, -0.01f}};
    panel.yTitle = {"Stems", -0.08f, 1.08f};
    panel.name = names(s);
    DrawBarPanelAxes(gw_, panel);

    // Stacked bars over the right half of each interval since the previous time; the
    // first time has none. A class of 0.001 or less draws nothing but still moves the base.
    for (int32_t j = 2; j <= n; ++j) {
      const float dy = static_cast<float>(static_cast<int64_t>(years(j)) - years(j - 1));
      const double x1 = static_cast<double>(static_cast<float>(years(j - 1)) + 0.5f * dy);
      const double x2 = static_cast<double>(static_cast<float>(years(j)));
      float base = 0.0f;
      for (int i = 1; i <= nclasses; ++i) {
        CheckClass(i);
        gw_.SetDrawColour(kWhite);
        const float v = rows(j)[static_cast<size_t>(i - 1)];
        if (v > 0.001f) {
          ClassBox(gw_, masks, drawMode, i, x1, static_cast<double>(base), x2, static_cast<double>(base + v));
        }
        base = base + v;
      }
    }
  }

  // LegendStrip, just below the lower quadrants.
  gw_.SetViewport(2, Pixel(page.YM7), Pixel(page.XM6), Pixel(page.YM7 * 6.0f / 5.0f));
  gw_.SetDrawColour(kNavy);
  gw_.SetWindow(true, -10.0, -2.0, 110.0, 22.0);
  gw_.DrawWindowBox(platform::BoxFill::Outline, -10.0, -2.0, 110.0, 22.0);
  for (int i = 1; i <= kClasses; ++i) {
    const double x = static_cast<double>(12 * i);
    gw_.SetDrawColour(kWhite);
    ClassBox(gw_, masks, drawMode, i, x, 8.0, x + 6.0, 12.0);
    gw_.SetDrawColour(kNavy);
    gw_.MoveToWindow(x, 16.2);
    gw_.DrawText(Padded(kClassLabels[i - 1], 10));
  }
  gw_.MoveToWindow(5.0, 13.8);
  gw_.DrawText("DBH");

  ReadAnswer(gw_, answer);
}

}  // namespace tarnell
