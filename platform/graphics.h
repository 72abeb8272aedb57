// The graphics window of the front end: a framebuffer of palette indices with the drawing
// state and operations the menu and the charts use, named as the programs name them.
// Where the pages go and where typed lines come from is a Presenter's business: a real
// window (platform/sdl_window.h) or a headless canvas (platform/headless.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The fixed 16-colour palette; every colour of the front end is an index into it.
struct Rgb {
  uint8_t r, g, b;
};
extern const std::array<Rgb, 16> kPalette;

// A framebuffer of palette indices, (0, 0) at the top-left.
class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height, uint8_t colour = 0) { Resize(width, height, colour); }
  void Resize(int width, int height, uint8_t colour = 0);
  int Width() const { return width_; }
  int Height() const { return height_; }
  uint8_t At(int x, int y) const;               // 0 outside the canvas
  void Set(int x, int y, uint8_t colour);       // ignored outside the canvas
  void Fill(uint8_t colour);
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

// A pixel rectangle, inclusive bounds, in canvas coordinates.
struct PixelRect {
  int left = 0, top = 0, right = -1, bottom = -1;
};

// One text drawn by DrawText, as the page driver records it.
struct DrawnText {
  int x = 0, y = 0;      // top-left pixel on the screen
  int colour = 0;        // palette index
  std::string font;      // the option string selected, e.g. "t'Tms Rmn'h25w12b"
  std::string bytes;     // the text's bytes as passed (GBK stays GBK)
};

// Thrown by ReadTypedLine when no more input can come (the window was closed, or the page
// driver's standard input ran out).
class InputClosed : public std::runtime_error {
 public:
  InputClosed() : std::runtime_error("input closed") {}
};

// Where a graphics window shows its pages and gets its typed lines.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // The size of the maximum-resolution graphics mode; false when none can be set.
  virtual bool OpenMode(int& width, int& height) = 0;
  // The canvas has changed; a presenter that shows it copies it (cheaply, throttled).
  virtual void Changed(const Canvas& canvas) { (void)canvas; }
  // A text was drawn (the page driver records it).
  virtual void TextDrawn(const DrawnText& text) { (void)text; }
  // Blocks until a line has been typed and Enter pressed; false when no input can come.
  // `echo` is called with the text typed so far whenever it changes, so the window can
  // echo it; `canvas` is the page as drawn so far (the page driver saves it first).
  virtual bool ReadLine(const Canvas& canvas, std::string& line,
                        const std::function<void(const std::string& typed)>& echo) = 0;
  // While busy (a model run), keys are discarded and the window only repaints.
  virtual void SetBusy(bool busy) { (void)busy; }
};

enum class BoxFill { Outline, Filled };

class GraphicsWindow {
 public:
  explicit GraphicsWindow(Presenter& presenter);
  ~GraphicsWindow();
  GraphicsWindow(const GraphicsWindow&) = delete;
  GraphicsWindow& operator=(const GraphicsWindow&) = delete;

  // Switches to the maximum-resolution mode: resets the drawing state (whole window as
  // viewport with pixel coordinates, solid line style, solid fill, draw colour 15,
  // background 0, text colour 15, text cursor at the top-left cell) and clears the window.
  // 0 when the mode cannot be set.
  int16_t EnterGraphicsMode();
  void GetScreenSize(int16_t& width, int16_t& height) const;
  void ClearScreen();                                    // the whole window, background colour
  int16_t SetDrawColour(int16_t colour);                 // returns the previous index
  int16_t SetBackgroundColour(int16_t colour);
  int16_t SetTextColour(int16_t colour);
  int16_t RegisterFonts();                               // number of fonts available
  int16_t SelectFont(std::string_view options);          // e.g. "t'Tms Rmn'h12w6b"; < 0 when none fits

  void SetViewport(int16_t left, int16_t top, int16_t right, int16_t bottom);
  void MoveToPixel(int16_t x, int16_t y);                // viewport pixels
  void DrawPixelBox(BoxFill fill, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  // Window units, y upwards: (x1, y1) at the viewport's bottom-left, (x2, y2) at its top-right.
  // Equal x bounds or equal y bounds are refused (0) and the previous mapping stays.
  int16_t SetWindow(bool yUp, double x1, double y1, double x2, double y2);
  void MoveToWindow(double x, double y);
  void LineToWindow(double x, double y);
  void DrawWindowBox(BoxFill fill, double x1, double y1, double x2, double y2);
  void SetLineStyle(uint16_t mask);
  void SetFillPattern(const std::array<uint8_t, 8>& rows);  // bit 7 leftmost, row 0 on top

  // Draws every byte of the text in the current font and drawing colour, top-left at the
  // current position, without painting the background; moves the position right by its width.
  void DrawText(std::string_view bytes);

  // Blocks until a line has been typed; echoes it at the text cursor in the text colour on
  // the background colour. Throws InputClosed when no input can come.
  std::string ReadTypedLine();

  const Canvas& Screen() const;
  Presenter& GetPresenter();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace platform
