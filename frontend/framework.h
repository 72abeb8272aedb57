// The chart page framework: what the five chart routines share, written once.
//
// A page is laid out by PlotPage (mode switch, geometry, fonts, white page); its panels are
// drawn through AxisPanel, whose steps each chart calls in its own order (DrawStandardPanel
// runs them in the standard order, DrawBarPanelAxes in the order of the bar pictures); a
// line picture ends with the PromptBox, every page with ReadAnswer.
//
// Pixel geometry is 16-bit integers and single-precision reals; a pixel coordinate is the
// whole part, by truncation, of its real expression. Window coordinates are passed as
// doubles, evaluated from the single-precision ranges.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"
#include "records/table.h"

namespace tarnell {

// Font option strings of the charts.
inline constexpr std::string_view kPanelFont = "t'Tms Rmn'h12w6b";   // panel texts, bar titles and names
inline constexpr std::string_view kSoilFont = "t'Tms Rmn'h10w6b";    // every panel text of the soil chart
inline constexpr std::string_view kTickFont = "t'Tms Rmn'h8w4b";     // tick labels of the bar pictures
inline constexpr std::string_view kPromptBoxFont = "t'Tms Rmn'h15w7b";  // prompt box, soil text box

// Palette indices the charts use.
inline constexpr int16_t kBlack = 0;
inline constexpr int16_t kNavy = 1;      // frames, axes, ticks, labels, titles, curves
inline constexpr int16_t kMagenta = 5;   // vertical-distribution bars
inline constexpr int16_t kBlue = 9;      // text colour of the echoed answer
inline constexpr int16_t kRed = 12;      // light response curve
inline constexpr int16_t kWhite = 15;    // page background

// LineStyles 1 .. 3: dashes, short dashes, solid.
inline constexpr std::array<uint16_t, 3> kLineStyles = {0xF0F0, 0xF000, 0xFFFF};
uint16_t LineStyle(int style);

enum class PageKind { LinePicture, BarPicture };

// A pixel rectangle of the whole window (left, top, right, bottom).
struct Viewport {
  int16_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Viewport&) const = default;
};

// Pixel whole part of a single-precision real, by truncation (never undefined).
int16_t Pixel(float x);

// The page geometry of one page.
struct PageGeometry {
  int16_t NX = 0, NY = 0;  // window size in pixels
  int16_t XC = 0, YC = 0;  // grid half width; grid height (NY/2 line, 2*NY/5 bar)
  int16_t XM = 0, YM = 0;  // 2*XC - 1, 2*YC - 1
  float X6 = 0, Y7 = 0;    // 0.6*XC, 0.7*YC
  float XM6 = 0, YM7 = 0;  // 0.6*XM, 0.7*YM

  Viewport UpperLeft() const;
  Viewport UpperRight() const;
  Viewport LowerLeft() const;
  Viewport LowerRight() const;
  Viewport Quadrant(int slot) const;  // slots 1 .. 4: upper left, upper right, lower left, lower right
  Viewport PromptBox() const;
};

PageGeometry MakeGeometry(PageKind kind, int16_t nx, int16_t ny);

// Sets up one page: graphics mode (or stops with the menu's kModeFailure), geometry, fonts, the
// first font and a white page. The line styles are the constant kLineStyles.
PageGeometry PlotPage(platform::GraphicsWindow& gw, PageKind kind, std::string_view firstFont);

// TickLabel: one tick value as a 6-character text, one fixed-column field.
enum class LabelFormat {
  Int4,   // integer width 4, columns 5-6 blank (whole part by truncation)
  Int5,   // integer width 5, column 6 blank
  Fix42,  // fixed-point 4.2, columns 5-6 blank
  Fix51,  // fixed-point 5.1, column 6 blank
};
std::string TickLabel(double value, LabelFormat format);

// `text` cut or blank-padded to `width` bytes (names of 60, legend names of 20).
std::string Padded(std::string_view text, size_t width);

// The x range of the growth and soil charts: the next multiple of 100 above the last year.
float YearRange(int32_t lastYear);

struct WindowPoint {
  double x = 0, y = 0;
};
using Polyline = std::vector<WindowPoint>;

// The points (YEARS(j), value k of row j), j = 1 .. n, of a chart over the years.
template <size_t K>
Polyline YearCurve(int32_t n, const records::GrowTable<int32_t>& years,
                   const records::GrowTable<std::array<float, K>>& rows, size_t k) {
  Polyline points;
  for (int32_t j = 1; j <= n; ++j) {
    points.push_back({static_cast<double>(static_cast<float>(years(j))), static_cast<double>(rows(j).at(k - 1))});
  }
  return points;
}

// A text placed at (a, b): the window point (X0 + a*XR, Y0 + b*YR) of its panel.
struct Title {
  std::string_view text;
  float a = 0, b = 0;
};

// One curve with its legend: the sample from (0.1*XR, legendAt*R) to (0.3*XR, legendAt*R),
// the 20-character legend name at (0.3*XR, nameAt*R), R the range of the curve's window.
struct Curve {
  int16_t colour = kNavy;
  int style = 1;  // LineStyles 1 .. 3
  float legendAt = 0.6f;
  float nameAt = 0.63f;
  std::string_view name;
  Polyline points;
};

// The values of one panel.
struct PanelSpec {
  Viewport viewport;
  double x0 = 0, y0 = 0;      // origin, window units
  float xr = 1, yr = 1;       // ranges
  float xTickDown = 0.02f;    // x tick length, fraction of YR
  float yTickIn = 0.03f;      // y tick length, fraction of XR
  float yLabelLeft = 0.09f;   // y labels left of the axis, fraction of XR
  LabelFormat xLabels = LabelFormat::Int4;
  LabelFormat yLabels = LabelFormat::Int5;
};

// The steps of one axis panel, drawn on the current viewport and window.
class AxisPanel {
 public:
  AxisPanel(platform::GraphicsWindow& gw, const PanelSpec& setup) : gw_(gw), p_(setup) {}

  // Viewport, drawing colour 1, the panel window, its outline as the frame, colour 1.
  void Open();
  // Viewport, colour 1, a pixel outline (viewport pixels) as the frame, the window, colour 1.
  void OpenWithPixelFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  void XAxis();
  void XTicks();                                   // at X0 + i*(0.25*XR), i = 1, 2, 3
  void XTick(double x, const std::string& label);  // one x tick and its label
  void Sides();                                    // left side up, right side down
  void SidesAsOneLine();                           // (0, 1) down to (0, 0), to (1, 0), up to (1, 1)
  void YTicks();                                   // at Y0 + i*(0.25*YR), i = 1, 2, 3
  void Text(const Title& title);
  void RightAxis(float r2);                        // labels INT(i*(0.25*R2)), integer width 5
  void DrawCurve(const Curve& curve, float range); // in the current window; range of its y
  void SecondWindow(float r2);                     // the window of a second quantity

  const PanelSpec& Spec() const { return p_; }

 private:
  double X(float a) const;   // X0 + a*XR
  double Y(float b) const;   // Y0 + b*YR
  platform::GraphicsWindow& gw_;
  PanelSpec p_;
};

// A second quantity: its range, its title and its curve (drawn in style 3 in its own window).
struct SecondQuantity {
  float range = 1;
  Title title;
  Curve curve;
};

// The standard form: frame, x axis, x ticks, sides, y ticks, titles, right axis, first
// curve, second window and curve.
struct StandardPanel {
  PanelSpec setup;
  Title xTitle, yTitle;
  Curve first;
  std::optional<SecondQuantity> second;
};
void DrawStandardPanel(platform::GraphicsWindow& gw, const StandardPanel& panel);

// The axes of a bar-picture panel, in their drawing order: frame, x axis, text colour 9,
// x ticks with labels (tick font), x titles (panel font), sides, y ticks with labels (tick
// font), y title and the slot's 60-character name (panel font).
struct XTickMark {
  double x = 0;       // window position
  double label = 0;   // value written as its integer-width-4 label
};
struct BarPanel {
  PanelSpec setup;
  std::vector<XTickMark> xTicks;
  std::vector<Title> xTitles;
  Title yTitle;
  std::string_view name;
};
void DrawBarPanelAxes(platform::GraphicsWindow& gw, const BarPanel& panel);

// The four prompt lines of a line picture, with the 60-character name shown.
void PromptBox(platform::GraphicsWindow& gw, const PageGeometry& page, std::string_view name);

// Reads one typed line; its first character (a blank for an empty line) becomes the first
// character of `answer`, the rest of `answer` stays as it is.
void ReadAnswer(platform::GraphicsWindow& gw, std::string& answer);

}  // namespace tarnell
