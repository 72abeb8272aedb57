// The chart page framework: page set-up, geometry, axis panels, tick labels, prompt box and
// the answer read shared by the five chart routines.
#include "frontend/framework.h"

#include <algorithm>
#include <limits>

#include "frontend/menu.h"
#include "records/records.h"
#include "records/table.h"

namespace tarnell {

using platform::BoxFill;
using platform::GraphicsWindow;

// Styles count from 1 and the array from 0, so style 2 reads entry 1, 0xF000. A style such as 0 or
// 4 goes to FailIndex before the array is touched.
uint16_t LineStyle(int style) {
  if (style < 1 || style > static_cast<int>(kLineStyles.size())) {
    records::FailIndex("LineStyles", style, static_cast<int64_t>(kLineStyles.size()));
  }
  return kLineStyles[static_cast<size_t>(style - 1)];
}

// The value is held to the 16-bit range before it is narrowed, so 40000 becomes 32767 instead of
// wrapping to a negative coordinate.
int16_t Pixel(float x) {
  const int32_t v = records::TruncToInt(x);
  return static_cast<int16_t>(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                                  std::numeric_limits<int16_t>::max()));
}

// A 640 by 480 line picture gives XC 320, YC 240, XM 639 and YM 479, hence X6 192, Y7 168, XM6
// about 383.4 and YM7 about 335.3. A bar picture of that size has YC 192, so its panels are lower:
// Y7 is about 134.4. The halves and fifths are integer divisions that drop the remainder.
PageGeometry MakeGeometry(PageKind kind, int16_t nx, int16_t ny) {
  PageGeometry g;
  g.NX = nx;
  g.NY = ny;
  g.XC = static_cast<int16_t>(nx / 2);
  g.YC = static_cast<int16_t>(kind == PageKind::LinePicture ? ny / 2 : (2 * ny) / 5);
  g.XM = static_cast<int16_t>(2 * g.XC - 1);
  g.YM = static_cast<int16_t>(2 * g.YC - 1);
  g.X6 = 0.6f * static_cast<float>(g.XC);
  g.Y7 = 0.7f * static_cast<float>(g.YC);
  g.XM6 = 0.6f * static_cast<float>(g.XM);
  g.YM7 = 0.7f * static_cast<float>(g.YM);
  return g;
}

// The four quadrants meet at X6 and Y7, so a change to either moves the shared edge of
// neighbouring panels together.
Viewport PageGeometry::UpperLeft() const { return {2, 2, Pixel(X6), Pixel(Y7)}; }
Viewport PageGeometry::UpperRight() const { return {Pixel(X6), 1, Pixel(XM6), Pixel(Y7)}; }
Viewport PageGeometry::LowerLeft() const { return {2, Pixel(Y7), Pixel(X6), Pixel(YM7)}; }
Viewport PageGeometry::LowerRight() const { return {Pixel(X6), Pixel(Y7), Pixel(XM6), Pixel(YM7)}; }
// Lies in the lower right quadrant, its left and top edges moved in by three pixels and its right
// and bottom edges the same.
Viewport PageGeometry::PromptBox() const { return {Pixel(X6 + 3), Pixel(Y7 + 3), Pixel(XM6), Pixel(YM7)}; }

// This switch is the slot check for the bar pages. FailIndex must not return, since the default
// branch has no viewport to give back.
Viewport PageGeometry::Quadrant(int slot) const {
  switch (slot) {
    case 1: return UpperLeft();
    case 2: return UpperRight();
    case 3: return LowerLeft();
    case 4: return LowerRight();
    default: records::FailIndex("quadrants", slot, 4);
  }
}

PageGeometry PlotPage(GraphicsWindow& gw, PageKind kind, std::string_view firstFont) {
  // Graphics mode must be entered before the screen size is read, because the whole geometry is
  // derived from that size.
  if (gw.EnterGraphicsMode() == 0) records::Fail(std::string(kModeFailure));
  int16_t nx = 0;
  int16_t ny = 0;
  gw.GetScreenSize(nx, ny);
  const PageGeometry page = MakeGeometry(kind, nx, ny);
  gw.RegisterFonts();
  gw.SelectFont(firstFont);
  gw.SetBackgroundColour(kWhite);
  gw.ClearScreen();
  return page;
}

// The value is written as a one-item record, so integer formats drop the fraction: 62.5 is
// labelled 62. The fixed formats narrow the value to single precision first.
std::string TickLabel(double value, LabelFormat format) {
  using records::Fix;
  using records::Int;
  switch (format) {
    case LabelFormat::Int4:
    case LabelFormat::Int5: {
      const records::OutValue v[] = {records::TruncToInt(value)};
      return records::FormatIntoText(6, {Int(format == LabelFormat::Int4 ? 4 : 5)}, v);
    }
    case LabelFormat::Fix42:
    case LabelFormat::Fix51: {
      const records::OutValue v[] = {static_cast<float>(value)};
      return records::FormatIntoText(6, {format == LabelFormat::Fix42 ? Fix(4, 2) : Fix(5, 1)}, v);
    }
  }
  // Reached only by a value outside the four formats; six blanks keep the label width.
  return std::string(6, ' ');
}

// Text longer than the width is cut first, so the resize can only add blanks: "Heat" at width 20
// gains 16.
std::string Padded(std::string_view text, size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// A year already on a multiple of 100 still moves up: both 200 and 250 give 300, and year 0 gives
// 100.
float YearRange(int32_t lastYear) {
  // Whole part of T/100, plus 1, times 100; formed in 64 bits so no year overflows it.
  const float t = static_cast<float>(lastYear);
  const int64_t hundreds = static_cast<int64_t>(records::TruncToInt(t / 100.0f)) + 1;
  float xr = static_cast<float>(hundreds * 100);
  // Years of -199 .. -100 would give a range of 0, which no window can map.
  if (xr == 0.0f) xr = 100.0f;
  return xr;
}

// ---------------------------------------------------------------------------------------
// AxisPanel

double AxisPanel::X(float a) const { return p_.x0 + static_cast<double>(a * p_.xr); }
// As in X, the product is formed in single precision and only then widened and added to the
// origin.
double AxisPanel::Y(float b) const { return p_.y0 + static_cast<double>(b * p_.yr); }

// The window reaches a tenth of the range past each end of both axes, which leaves room for outer
// ticks, labels and titles. A range of 4000 from origin 0 maps -400 to 4400.
void AxisPanel::Open() {
  const Viewport& v = p_.viewport;
  gw_.SetViewport(v.left, v.top, v.right, v.bottom);
  gw_.SetDrawColour(kNavy);
  gw_.SetWindow(true, X(-0.1f), Y(-0.1f), X(1.1f), Y(1.1f));
  gw_.DrawWindowBox(BoxFill::Outline, X(-0.1f), Y(-0.1f), X(1.1f), Y(1.1f));
  gw_.SetDrawColour(kNavy);
}

// The frame is given in pixels, so it does not depend on the window set after it. The window has
// the same margins as in Open, and the other steps work alike after either.
void AxisPanel::OpenWithPixelFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const Viewport& v = p_.viewport;
  gw_.SetViewport(v.left, v.top, v.right, v.bottom);
  gw_.SetDrawColour(kNavy);
  gw_.DrawPixelBox(BoxFill::Outline, x1, y1, x2, y2);
  gw_.SetWindow(true, X(-0.1f), Y(-0.1f), X(1.1f), Y(1.1f));
  gw_.SetDrawColour(kNavy);
}

void AxisPanel::XAxis() {
  gw_.MoveToWindow(p_.x0, p_.y0);
  gw_.LineToWindow(X(1.0f), p_.y0);
}

// Here x is a window position, not a fraction of the range. The label starts 0.03 of the range
// left of the tick, and its height does not follow the tick length.
void AxisPanel::XTick(double x, const std::string& label) {
  gw_.MoveToWindow(x, p_.y0);
  gw_.LineToWindow(x, Y(-p_.xTickDown));
  gw_.MoveToWindow(x - static_cast<double>(0.03f * p_.xr), Y(-0.03f));
  gw_.DrawText(label);
}

// Only the inner quarters are marked, with the origin included in the label: a range of 4000 from
// 0 gives 1000, 2000 and 3000.
void AxisPanel::XTicks() {
  for (int i = 1; i <= 3; ++i) {
    const double x = p_.x0 + static_cast<double>(static_cast<float>(i) * (0.25f * p_.xr));
    XTick(x, TickLabel(x, p_.xLabels));
  }
}

void AxisPanel::Sides() {
  gw_.MoveToWindow(p_.x0, p_.y0);
  gw_.LineToWindow(p_.x0, Y(1.0f));
  gw_.MoveToWindow(X(1.0f), Y(1.0f));
  gw_.LineToWindow(X(1.0f), p_.y0);
}

void AxisPanel::SidesAsOneLine() {
  gw_.MoveToWindow(p_.x0, Y(1.0f));
  gw_.LineToWindow(p_.x0, p_.y0);
  gw_.LineToWindow(X(1.0f), p_.y0);
  gw_.LineToWindow(X(1.0f), Y(1.0f));
}

// Ticks point into the panel and labels sit left of the axis. A yLabelLeft above 0.1 would start
// the labels outside the window.
void AxisPanel::YTicks() {
  for (int i = 1; i <= 3; ++i) {
    const double y = p_.y0 + static_cast<double>(static_cast<float>(i) * (0.25f * p_.yr));
    gw_.MoveToWindow(p_.x0, y);
    gw_.LineToWindow(X(p_.yTickIn), y);
    gw_.MoveToWindow(X(-p_.yLabelLeft), y + static_cast<double>(0.03f * p_.yr));
    gw_.DrawText(TickLabel(y, p_.yLabels));
  }
}

void AxisPanel::Text(const Title& title) {
  gw_.MoveToWindow(X(title.a), Y(title.b));
  gw_.DrawText(title.text);
}

// Ticks are placed in the first quantity's window but labelled from r2, so this must run before
// SecondWindow. With yr 200 and r2 60, the ticks at 50, 100 and 150 read 15, 30 and 45. Labels
// count from 0 and do not include y0.
void AxisPanel::RightAxis(float r2) {
  for (int i = 1; i <= 3; ++i) {
    const float step = static_cast<float>(i) * (0.25f * p_.yr);
    const double y = p_.y0 + static_cast<double>(step);
    gw_.MoveToWindow(X(1.0f), y);
    gw_.LineToWindow(X(1.0f) + static_cast<double>(0.03f * p_.xr), y);
    gw_.MoveToWindow(X(1.0f), y + static_cast<double>(0.03f * p_.yr));
    const int32_t value = records::TruncToInt(static_cast<float>(i) * (0.25f * r2));
    gw_.DrawText(TickLabel(value, LabelFormat::Int5));
  }
}

// The legend and the points are window coordinates with no origin added, so the legend positions
// suit panels whose origin is 0. The range must be that of the window in force, or the legend
// lands at the wrong height.
void AxisPanel::DrawCurve(const Curve& curve, float range) {
  gw_.SetDrawColour(curve.colour);
  gw_.SetLineStyle(LineStyle(curve.style));
  const double h = static_cast<double>(curve.legendAt * range);
  gw_.MoveToWindow(static_cast<double>(0.1f * p_.xr), h);
  gw_.LineToWindow(static_cast<double>(0.3f * p_.xr), h);
  gw_.MoveToWindow(static_cast<double>(0.3f * p_.xr), static_cast<double>(curve.nameAt * range));
  gw_.DrawText(Padded(curve.name, 20));
  // The legend is drawn even without points; leaving here keeps front() from being called on an
  // empty list. A single point moves the pen but draws no line.
  if (curve.points.empty()) return;
  gw_.MoveToWindow(curve.points.front().x, curve.points.front().y);
  for (size_t j = 1; j < curve.points.size(); ++j) gw_.LineToWindow(curve.points[j].x, curve.points[j].y);
}

// Only the y range changes, with the same tenth as margin, so the base line and the full-range
// line keep their place. With r2 60 and y0 0, y runs from -6 to 66.
void AxisPanel::SecondWindow(float r2) {
  gw_.SetWindow(true, X(-0.1f), p_.y0 - static_cast<double>(0.1f * r2), X(1.1f),
                p_.y0 + static_cast<double>(1.1f * r2));
}

void DrawStandardPanel(GraphicsWindow& gw, const StandardPanel& panel) {
  AxisPanel p(gw, panel.setup);
  p.Open();
  p.XAxis();
  p.XTicks();
  p.Sides();
  p.YTicks();
  p.Text(panel.xTitle);
  p.Text(panel.yTitle);
  if (panel.second) {
    p.Text(panel.second->title);
    p.RightAxis(panel.second->range);
  }
  // The first curve needs the window set by Open, so it comes before the switch below; the second
  // is then scaled by its own range.
  p.DrawCurve(panel.first, panel.setup.yr);
  if (panel.second) {
    p.SecondWindow(panel.second->range);
    p.DrawCurve(panel.second->curve, panel.second->range);
  }
}

// Position and label of an x tick are separate, so an axis in metres can be labelled in
// hectometres: 1400 shows as 14. The small tick font is selected just around the tick labels, and
// the panel font is left selected at the end.
void DrawBarPanelAxes(GraphicsWindow& gw, const BarPanel& panel) {
  AxisPanel p(gw, panel.setup);
  p.Open();
  p.XAxis();
  gw.SetTextColour(kBlue);
  gw.SelectFont(kTickFont);
  for (const XTickMark& t : panel.xTicks) p.XTick(t.x, TickLabel(t.label, panel.setup.xLabels));
  gw.SelectFont(kPanelFont);
  for (const Title& t : panel.xTitles) p.Text(t);
  p.Sides();
  gw.SelectFont(kTickFont);
  p.YTicks();
  gw.SelectFont(kPanelFont);
  p.Text(panel.yTitle);
  // Title only views its text, so the padded name is kept in a local that outlives the drawing
  // call.
  const std::string name = Padded(panel.name, 60);
  p.Text({name, 0.15f, 0.8f});
}

// ---------------------------------------------------------------------------------------
// Prompt box and answer

void PromptBox(GraphicsWindow& gw, const PageGeometry& page, std::string_view name) {
  const Viewport v = page.PromptBox();
  gw.SetViewport(v.left, v.top, v.right, v.bottom);
  // The box has its own window of 0 to X6 and 0 to Y7, so the fractions below are shares of the
  // box, and 0.8 lies above 0.7.
  gw.SetWindow(true, 0.0, 0.0, static_cast<double>(page.X6), static_cast<double>(page.Y7));
  gw.SelectFont(kPromptBoxFont);
  const auto at = [&](float a, float b, std::string_view text) {
    gw.MoveToWindow(static_cast<double>(a * page.X6), static_cast<double>(b * page.Y7));
    gw.DrawText(text);
  };
  at(0.0f, 0.8f, "The tree name:");
  at(0.35f, 0.8f, Padded(name, 60));
  at(0.1f, 0.7f, "Continue to draw another species ? ");
  at(0.2f, 0.6f, " (Yes/No)");
}

// An answer of "N" and three blanks becomes "y" and three blanks when "yes" is typed; case is
// kept. An empty answer has no first character to overwrite, so it grows to one.
void ReadAnswer(GraphicsWindow& gw, std::string& answer) {
  const std::string line = gw.ReadTypedLine();
  const char first = line.empty() ? ' ' : line.front();
  if (answer.empty()) {
    answer.assign(1, first);
  } else {
    answer.front() = first;
  }
}

}  // namespace tarnell
