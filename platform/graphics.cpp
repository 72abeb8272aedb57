// The graphics window: drawing state and the drawing operations of the menu and charts on a
// canvas of palette indices.
//
// Choices the drawing operations leave open, made here once:
// - Mapping. A window maps linearly onto the viewport's pixel centres: (x1, y1) is the
//   bottom-left pixel, (x2, y2) the top-right one, so a window outline runs exactly along the
//   viewport's edges. A mapped point is rounded to the nearest pixel (halves upwards).
//   Before any window is set, window units are viewport pixels (y downwards).
// - Clipping. Everything is clipped to the viewport (and the screen) in real arithmetic,
//   in long double, before anything becomes an integer: lines by Liang-Barsky, boxes by
//   clamping. A non-finite coordinate draws nothing; a huge one is cut at the edges.
// - Line style. Bit 15 of the mask is the first pixel of a line; the phase runs on along a
//   polyline (the end pixel of one segment and the start pixel of the next share a phase)
//   and restarts at every move. A segment cut at the viewport keeps the phase it would have
//   had without the cut.
// - Outlines are drawn solid whatever the line style.
// - Fill patterns are anchored to the screen origin: pixel (x, y) of the screen takes bit
//   7 − (x mod 8) of row y mod 8, so adjacent boxes join without seams.
// - Typed input is echoed at the text cursor in a fixed 16-pixel font, on cells painted in
//   the background colour; the echo of a shorter line clears what the longer one left.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/fonts.h"
#include "platform/graphics.h"

namespace platform {

namespace {

using Real = long double;

constexpr int kMaxModeSide = 8192;  // largest graphics area accepted from a presenter
constexpr const char* kEchoFont = "t'Tms Rmn'h16w8b";
constexpr const char* kDefaultFont = "t'Tms Rmn'h16w8b";
constexpr Real kMaxTextPosition = 1.0e6L;  // text further away than this is not drawn

// Nearest integer of a finite real, halves upwards, as a real.
Real RoundPixel(Real v) { return std::floor(v + 0.5L); }

bool Finite(Real v) { return std::isfinite(v); }

}  // namespace

struct GraphicsWindow::State {
  explicit State(Presenter& p) : presenter(p) {}

  Presenter& presenter;
  Canvas canvas;
  TextRenderer fonts;

  PixelRect viewport;           // screen pixels, inclusive, left <= right, top <= bottom
  bool windowSet = false;       // false: window units are viewport pixels
  bool yUp = true;
  Real wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1;
  Real curX = 0, curY = 0;      // current position in viewport pixels (may be non-finite)
  uint16_t lineStyle = 0xFFFF;
  unsigned phase = 0;           // line-style bit index of the current position, 0..15
  std::optional<std::array<uint8_t, 8>> pattern;  // none: solid fill
  uint8_t drawColour = 15;
  uint8_t background = 0;
  uint8_t textColour = 15;
  std::string fontName;         // the option string last passed to SelectFont
  FontOptions font;
  bool fontChosen = false;
  int echoWidth = 0;            // width in pixels of the echo now on the screen

  void Reset() {
    viewport = PixelRect{0, 0, canvas.Width() - 1, canvas.Height() - 1};
    windowSet = false;
    yUp = true;
    wx1 = wy1 = 0;
    wx2 = wy2 = 1;
    curX = curY = 0;
    lineStyle = 0xFFFF;
    phase = 0;
    pattern.reset();
    drawColour = 15;
    background = 0;
    textColour = 15;
    echoWidth = 0;
  }

  // The viewport cut to the screen, in screen pixels; empty when right < left.
  PixelRect Clip() const {
    PixelRect c;
    c.left = std::max(viewport.left, 0);
    c.top = std::max(viewport.top, 0);
    c.right = std::min(viewport.right, canvas.Width() - 1);
    c.bottom = std::min(viewport.bottom, canvas.Height() - 1);
    return c;
  }

  // Window units to viewport pixels (reals, not rounded).
  void ToViewport(double x, double y, Real& px, Real& py) const {
    if (!windowSet) {
      px = x;
      py = y;
      return;
    }
    const Real w = static_cast<Real>(viewport.right) - viewport.left;
    const Real h = static_cast<Real>(viewport.bottom) - viewport.top;
    px = (static_cast<Real>(x) - wx1) * w / (wx2 - wx1);
    py = yUp ? (wy2 - static_cast<Real>(y)) * h / (wy2 - wy1) : (static_cast<Real>(y) - wy1) * h / (wy2 - wy1);
  }

  uint8_t FillColourAt(int x, int y) const {
    if (!pattern) return drawColour;
    const uint8_t row = (*pattern)[static_cast<size_t>(y & 7)];
    return ((row >> (7 - (x & 7))) & 1) ? drawColour : 0;
  }

  // Fills the rectangle between two viewport-pixel corners (rounded, inclusive), cut to the
  // clip; `solid` ignores the fill pattern.
  void FillRect(Real x0, Real y0, Real x1, Real y1, bool solid) {
    if (!Finite(x0) || !Finite(y0) || !Finite(x1) || !Finite(y1)) return;
    const PixelRect c = Clip();
    if (c.right < c.left || c.bottom < c.top) return;
    const Real ox = viewport.left, oy = viewport.top;
    Real left = RoundPixel(std::min(x0, x1)) + ox, right = RoundPixel(std::max(x0, x1)) + ox;
    Real top = RoundPixel(std::min(y0, y1)) + oy, bottom = RoundPixel(std::max(y0, y1)) + oy;
    left = std::max(left, static_cast<Real>(c.left));
    right = std::min(right, static_cast<Real>(c.right));
    top = std::max(top, static_cast<Real>(c.top));
    bottom = std::min(bottom, static_cast<Real>(c.bottom));
    if (left > right || top > bottom) return;
    const int l = static_cast<int>(left), r = static_cast<int>(right);
    const int t = static_cast<int>(top), b = static_cast<int>(bottom);
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) canvas.Set(x, y, solid ? drawColour : FillColourAt(x, y));
  }

  void Box(BoxFill fill, Real x0, Real y0, Real x1, Real y1) {
    if (!Finite(x0) || !Finite(y0) || !Finite(x1) || !Finite(y1)) return;
    if (fill == BoxFill::Filled) {
      FillRect(x0, y0, x1, y1, false);
      return;
    }
    const Real l = RoundPixel(std::min(x0, x1)), r = RoundPixel(std::max(x0, x1));
    const Real t = RoundPixel(std::min(y0, y1)), b = RoundPixel(std::max(y0, y1));
    FillRect(l, t, r, t, true);
    FillRect(l, b, r, b, true);
    FillRect(l, t, l, b, true);
    FillRect(r, t, r, b, true);
  }

  // The number of pixel steps of a segment, modulo 16 (the line style repeats every 16).
  static unsigned StepsMod16(Real dx, Real dy) {
    const Real steps = RoundPixel(std::max(std::fabs(dx), std::fabs(dy)));
    return static_cast<unsigned>(std::fmod(steps, 16.0L));
  }

  // A styled line between two viewport-pixel points; advances the phase.
  void Line(Real x0, Real y0, Real x1, Real y1) {
    if (!Finite(x0) || !Finite(y0) || !Finite(x1) || !Finite(y1)) return;
    const Real dx = x1 - x0, dy = y1 - y0;
    const unsigned startPhase = phase;
    const unsigned advance = StepsMod16(RoundPixel(x1) - RoundPixel(x0), RoundPixel(y1) - RoundPixel(y0));
    phase = (phase + advance) % 16;

    const PixelRect c = Clip();
    if (c.right < c.left || c.bottom < c.top) return;
    // The clip in viewport pixels, widened to the half pixels that still round inside.
    const Real xmin = static_cast<Real>(c.left) - viewport.left - 0.49L;
    const Real xmax = static_cast<Real>(c.right) - viewport.left + 0.49L;
    const Real ymin = static_cast<Real>(c.top) - viewport.top - 0.49L;
    const Real ymax = static_cast<Real>(c.bottom) - viewport.top + 0.49L;

    Real t0 = 0, t1 = 1;
    const Real p[4] = {-dx, dx, -dy, dy};
    const Real q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return;  // parallel to this edge and outside it
        continue;
      }
      const Real r = q[i] / p[i];
      if (p[i] < 0) {
        if (r > t1) return;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return;
        t1 = std::min(t1, r);
      }
    }
    const Real cx0 = x0 + t0 * dx, cy0 = y0 + t0 * dy;
    const Real cx1 = x0 + t1 * dx, cy1 = y0 + t1 * dy;
    if (!Finite(cx0) || !Finite(cy0) || !Finite(cx1) || !Finite(cy1)) return;

    // Bit index of the first drawn pixel: the steps cut away before it count too.
    unsigned bit = startPhase;
    if (t0 > 0) bit = (bit + StepsMod16(t0 * dx, t0 * dy)) % 16;

    const Real lx = xmin + 0.49L, hx = xmax - 0.49L, ly = ymin + 0.49L, hy = ymax - 0.49L;
    int ax = static_cast<int>(std::clamp(RoundPixel(cx0), lx, hx));
    int ay = static_cast<int>(std::clamp(RoundPixel(cy0), ly, hy));
    const int bx = static_cast<int>(std::clamp(RoundPixel(cx1), lx, hx));
    const int by = static_cast<int>(std::clamp(RoundPixel(cy1), ly, hy));

    // Bresenham from (ax, ay) to (bx, by), both ends drawn.
    const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    const int ddx = std::abs(bx - ax), ddy = -std::abs(by - ay);
    int err = ddx + ddy;
    for (;;) {
      if (lineStyle & (0x8000u >> bit)) canvas.Set(ax + viewport.left, ay + viewport.top, drawColour);
      bit = (bit + 1) % 16;
      if (ax == bx && ay == by) break;
      const int e2 = 2 * err;
      if (e2 >= ddy) {
        err += ddy;
        ax += sx;
      }
      if (e2 <= ddx) {
        err += ddx;
        ay += sy;
      }
    }
  }

  void SelectProgramFont() {
    if (fontChosen) fonts.Select(font);
  }

  void Echo(const std::string& typed) {
    FontOptions echoFont;
    ParseFontOptions(kEchoFont, echoFont);
    fonts.Select(echoFont);
    const int width = fonts.Measure(typed);
    const int cell = std::max(1, fonts.CellHeight());
    const PixelRect screen{0, 0, canvas.Width() - 1, canvas.Height() - 1};
    const int paint = std::min(std::max(width, echoWidth), canvas.Width());
    for (int y = 0; y < std::min(cell, canvas.Height()); ++y)
      for (int x = 0; x < paint; ++x) canvas.Set(x, y, background);
    fonts.Draw(canvas, screen, 0, 0, textColour, typed);
    echoWidth = width;
    SelectProgramFont();
    presenter.Changed(canvas);
  }
};

GraphicsWindow::GraphicsWindow(Presenter& presenter) : s_(std::make_unique<State>(presenter)) {
  FontOptions initial;
  if (ParseFontOptions(kDefaultFont, initial) && s_->fonts.Select(initial)) {
    s_->font = initial;
    s_->fontChosen = true;
    s_->fontName = kDefaultFont;
  }
  s_->Reset();
}

GraphicsWindow::~GraphicsWindow() = default;

int16_t GraphicsWindow::EnterGraphicsMode() {
  int width = 0, height = 0;
  if (!s_->presenter.OpenMode(width, height) || width <= 0 || height <= 0) return 0;
  s_->canvas.Resize(std::min(width, kMaxModeSide), std::min(height, kMaxModeSide), 0);
  s_->Reset();
  s_->presenter.Changed(s_->canvas);
  return 1;
}

void GraphicsWindow::GetScreenSize(int16_t& width, int16_t& height) const {
  width = static_cast<int16_t>(s_->canvas.Width());
  height = static_cast<int16_t>(s_->canvas.Height());
}

void GraphicsWindow::ClearScreen() {
  s_->canvas.Fill(s_->background);
  s_->echoWidth = 0;
  s_->presenter.Changed(s_->canvas);
}

namespace {
// Sets a palette index when it is one; returns the previous index, or -1 (unchanged) when not.
int16_t SetColour(uint8_t& slot, int16_t colour) {
  if (colour < 0 || colour > 15) return -1;
  const int16_t previous = slot;
  slot = static_cast<uint8_t>(colour);
  return previous;
}
}  // namespace

int16_t GraphicsWindow::SetDrawColour(int16_t colour) { return SetColour(s_->drawColour, colour); }
int16_t GraphicsWindow::SetBackgroundColour(int16_t colour) { return SetColour(s_->background, colour); }
int16_t GraphicsWindow::SetTextColour(int16_t colour) { return SetColour(s_->textColour, colour); }

int16_t GraphicsWindow::RegisterFonts() { return s_->fonts.Available() ? 1 : -1; }

int16_t GraphicsWindow::SelectFont(std::string_view options) {
  s_->fontName = std::string(options);
  FontOptions parsed;
  if (!ParseFontOptions(options, parsed) || !s_->fonts.Select(parsed)) {
    s_->SelectProgramFont();  // keep the font in use
    return -1;
  }
  s_->font = parsed;
  s_->fontChosen = true;
  return 0;
}

void GraphicsWindow::SetViewport(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  s_->viewport = PixelRect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

void GraphicsWindow::MoveToPixel(int16_t x, int16_t y) {
  s_->curX = x;
  s_->curY = y;
  s_->phase = 0;
}

void GraphicsWindow::DrawPixelBox(BoxFill fill, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  s_->Box(fill, x1, y1, x2, y2);
  s_->presenter.Changed(s_->canvas);
}

int16_t GraphicsWindow::SetWindow(bool yUp, double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return 0;
  if (x1 == x2 || y1 == y2) return 0;
  s_->windowSet = true;
  s_->yUp = yUp;
  s_->wx1 = x1;
  s_->wy1 = y1;
  s_->wx2 = x2;
  s_->wy2 = y2;
  return 1;
}

void GraphicsWindow::MoveToWindow(double x, double y) {
  s_->ToViewport(x, y, s_->curX, s_->curY);
  s_->phase = 0;
}

void GraphicsWindow::LineToWindow(double x, double y) {
  Real px, py;
  s_->ToViewport(x, y, px, py);
  s_->Line(s_->curX, s_->curY, px, py);
  s_->curX = px;
  s_->curY = py;
  s_->presenter.Changed(s_->canvas);
}

void GraphicsWindow::DrawWindowBox(BoxFill fill, double x1, double y1, double x2, double y2) {
  Real ax, ay, bx, by;
  s_->ToViewport(x1, y1, ax, ay);
  s_->ToViewport(x2, y2, bx, by);
  s_->Box(fill, ax, ay, bx, by);
  s_->presenter.Changed(s_->canvas);
}

void GraphicsWindow::SetLineStyle(uint16_t mask) { s_->lineStyle = mask; }

void GraphicsWindow::SetFillPattern(const std::array<uint8_t, 8>& rows) { s_->pattern = rows; }

void GraphicsWindow::DrawText(std::string_view bytes) {
  State& s = *s_;
  if (!Finite(s.curX) || !Finite(s.curY) || std::fabs(s.curX) > kMaxTextPosition ||
      std::fabs(s.curY) > kMaxTextPosition)
    return;
  const int x = s.viewport.left + static_cast<int>(RoundPixel(s.curX));
  const int y = s.viewport.top + static_cast<int>(RoundPixel(s.curY));
  const PixelRect c = s.Clip();
  int width = 0;
  if (s.fontChosen) width = s.fonts.Draw(s.canvas, c, x, y, s.drawColour, bytes);
  s.presenter.TextDrawn(DrawnText{x, y, s.drawColour, s.fontName, std::string(bytes)});
  s.curX += width;
  s.presenter.Changed(s.canvas);
}

std::string GraphicsWindow::ReadTypedLine() {
  std::string line;
  const std::function<void(const std::string&)> echo = [this](const std::string& typed) { s_->Echo(typed); };
  if (!s_->presenter.ReadLine(s_->canvas, line, echo)) throw InputClosed();
  return line;
}

const Canvas& GraphicsWindow::Screen() const { return s_->canvas; }

Presenter& GraphicsWindow::GetPresenter() { return s_->presenter; }

}  // namespace platform
