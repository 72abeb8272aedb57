// The model's progress display. Updates come after every simulated year; they only store
// the values, and the display is redrawn at most 20 times a second (the window) or 10 times
// a second (the terminal line), so it costs next to nothing of a run. Nothing here throws
// out: a display that fails falls back to the terminal line, and that one to nothing.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/progress.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// "Valdor" and the Chinese title, in UTF-8 for the window system.
constexpr const char* kCaption =
    "Valdor\xe5\xb1\xb1\xe6\xa3\xae\xe6\x9e\x97\xe6\xbc\x94\xe6\x9b\xbf\xe6\xa8\xa1\xe5\x9e\x8b";
// The labels "plot elevation:" and "years computed:", in GBK like every text drawn.
constexpr const char* kElevationLabel = "\xd1\xf9\xb5\xd8\xb8\xdf\xb6\xc8\xa3\xba";
constexpr const char* kYearLabel = "\xbc\xc6\xcb\xe3\xc4\xea\xca\xfd\xa3\xba";
constexpr const char* kProgressFont = "t'Tms Rmn'h13w6b";  // in place of the 8-point dialog font

// The window's layout: dialog units of the template times 1.5 across and 1.625 down.
constexpr PixelRect kElevationLabelBox{57, 15, 131, 27};
constexpr PixelRect kElevationFieldBox{138, 16, 271, 35};
constexpr PixelRect kYearLabelBox{57, 41, 131, 58};
constexpr PixelRect kYearFieldBox{138, 41, 271, 60};
constexpr PixelRect kBarBox{47, 65, 325, 87};

constexpr uint8_t kFace = 7;    // dialog face: light grey
constexpr uint8_t kInk = 0;     // text: black
constexpr uint8_t kShadow = 8;  // bar border: dark grey
constexpr uint8_t kBar = 9;     // bar fill: blue

// The text with its bytes that cannot be shown on a terminal replaced.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) out.push_back((static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c);
  return out;
}

void StoreText(std::string& slot, std::string_view text) { slot.assign(text.substr(0, 64)); }

void FillBox(Canvas& canvas, const PixelRect& r, uint8_t colour) {
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) canvas.Set(x, y, colour);
}

// Centred static text in its box, top-aligned.
void CentredText(Canvas& canvas, TextRenderer& fonts, const PixelRect& box, std::string_view bytes) {
  const int width = fonts.Measure(bytes);
  const int x = box.left + (box.right - box.left + 1 - width) / 2;
  fonts.Draw(canvas, box, x, box.top, kInk, bytes);
}

class NoProgress : public Progress {
 public:
  void SetRange(int32_t) override {}
  void SetPosition(int32_t) override {}
  void SetYearText(std::string_view) override {}
  void SetElevationText(std::string_view) override {}
};

class TerminalLine : public Progress {
 public:
  TerminalLine(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
  ~TerminalLine() override {
    try {
      if (terminal_ && shown_ && !lost_) {
        Draw();
        std::fputc('\n', out_);
        Sent();
      }
    } catch (...) {
    }
  }
  void SetRange(int32_t maximum) override { view_.range = maximum; }
  void SetPosition(int32_t position) override {
    view_.position = position;
    Tick();
  }
  void SetYearText(std::string_view text) override {
    StoreText(view_.year, text);
    Tick();
  }
  void SetElevationText(std::string_view text) override {
    if (text == view_.elevation) return;
    StoreText(view_.elevation, text);
    if (lost_) return;
    if (terminal_) {
      Draw();
    } else {
      std::fprintf(out_, "elevation %s\n", Printable(view_.elevation).c_str());
      Sent();
    }
  }

 private:
  // Once a line cannot be written (a closed pipe, a terminal that went away), the display
  // ends; the run goes on without it.
  void Sent() {
    if (std::fflush(out_) != 0 || std::ferror(out_)) lost_ = true;
  }
  void Tick() {
    if (!terminal_ || lost_) return;
    const Clock::time_point now = Clock::now();
    if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    Draw();
  }
  void Draw() {
    constexpr int kBarWidth = 30;
    int filled = 0;
    if (view_.range > 0)
      filled = static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(view_.position) * kBarWidth / view_.range, 0, kBarWidth));
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    std::fprintf(out_, "\relevation %s  year %s  [%s]", Printable(view_.elevation).c_str(),
                 Printable(view_.year).c_str(), bar);
    Sent();
    last_ = Clock::now();
    shown_ = true;
  }

  std::FILE* out_;
  bool terminal_;
  ProgressView view_{0, 0, "", ""};
  Clock::time_point last_{};
  bool shown_ = false;
  bool lost_ = false;
};

class ProgressWindow : public Progress {
 public:
  // The window, or nullptr when none can be opened.
  static std::unique_ptr<ProgressWindow> Open() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) return nullptr;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C still ends the run
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    SDL_Window* window = SDL_CreateWindow(kCaption, 60, 65, kProgressWidth, kProgressHeight,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return nullptr;
    }
    return std::unique_ptr<ProgressWindow>(new ProgressWindow(window));
  }

  ~ProgressWindow() override {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(0) == 0) SDL_Quit();  // nothing else uses SDL: release all of it
  }

  void SetRange(int32_t maximum) override {
    view_.range = maximum;
    Tick(true);
  }
  void SetPosition(int32_t position) override {
    view_.position = position;
    Tick(false);
  }
  void SetYearText(std::string_view text) override {
    StoreText(view_.year, text);
    Tick(false);
  }
  void SetElevationText(std::string_view text) override {
    StoreText(view_.elevation, text);
    Tick(false);
  }

 private:
  explicit ProgressWindow(SDL_Window* window) : window_(window), canvas_(kProgressWidth, kProgressHeight, kFace) {
    Redraw();
  }

  void Tick(bool force) {
    try {
      const Clock::time_point now = Clock::now();
      if (!force && now - last_ < std::chrono::milliseconds(50)) return;
      Redraw();
    } catch (...) {
    }
  }

  void Redraw() {
    // Handle the window's own events so the desktop sees it responding; a close request
    // is ignored (the run ends by itself).
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    DrawProgressWindow(canvas_, fonts_, view_);
    Present();
    last_ = Clock::now();
  }

  void Present() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    uint32_t colours[16];
    for (size_t i = 0; i < 16; ++i) colours[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
    const int width = std::min(surface->w, canvas_.Width()), height = std::min(surface->h, canvas_.Height());
    const int bytes = surface->format->BytesPerPixel;
    for (int y = 0; y < height; ++y) {
      auto* row = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
      for (int x = 0; x < width; ++x) {
        const uint32_t c = colours[canvas_.At(x, y) & 15];
        std::memcpy(row + static_cast<ptrdiff_t>(x) * bytes, &c, static_cast<size_t>(std::min(bytes, 4)));
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
  }

  SDL_Window* window_;
  Canvas canvas_;
  TextRenderer fonts_;
  ProgressView view_;
  Clock::time_point last_{};
};

}  // namespace

void DrawProgressWindow(Canvas& canvas, TextRenderer& fonts, const ProgressView& view) {
  canvas.Resize(kProgressWidth, kProgressHeight, kFace);
  FontOptions font;
  if (ParseFontOptions(kProgressFont, font)) fonts.Select(font);
  CentredText(canvas, fonts, kElevationLabelBox, kElevationLabel);
  CentredText(canvas, fonts, kElevationFieldBox, view.elevation);
  CentredText(canvas, fonts, kYearLabelBox, kYearLabel);
  CentredText(canvas, fonts, kYearFieldBox, view.year);

  // The bar: a sunken border, then the part from 0 to the position.
  FillBox(canvas, kBarBox, kShadow);
  const PixelRect inside{kBarBox.left + 1, kBarBox.top + 1, kBarBox.right - 1, kBarBox.bottom - 1};
  FillBox(canvas, inside, 15);
  // The whole 32-bit range counts (a 16-bit bar would wrap above 32767 years).
  const int32_t range = view.range;
  if (range > 0 && view.position > 0) {
    const int64_t span = inside.right - inside.left + 1;
    const int64_t filled = std::min<int64_t>(span, static_cast<int64_t>(view.position) * span / range);
    if (filled > 0) FillBox(canvas, PixelRect{inside.left, inside.top, inside.left + static_cast<int>(filled) - 1, inside.bottom}, kBar);
  }
}

std::unique_ptr<Progress> NullProgress() { return std::make_unique<NoProgress>(); }

std::unique_ptr<Progress> TerminalProgress(std::FILE* out, bool terminal) {
  if (!out) return NullProgress();
  return std::make_unique<TerminalLine>(out, terminal);
}

std::unique_ptr<Progress> OpenProgress() {
  try {
    if (auto window = ProgressWindow::Open()) return window;
  } catch (...) {
  }
  try {
    return TerminalProgress(stderr, isatty(STDERR_FILENO) == 1);
  } catch (...) {
  }
  return std::make_unique<NoProgress>();
}

}  // namespace platform
