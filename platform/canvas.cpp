// The palette and the framebuffer of palette indices.
#include <algorithm>

#include "platform/graphics.h"

namespace platform {

const std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},  // 0 black
    {0x00, 0x00, 0x80},  // 1 dark blue
    {0x00, 0x80, 0x00},  // 2 dark green
    {0x00, 0x80, 0x80},  // 3 dark cyan
    {0x80, 0x00, 0x00},  // 4 dark red
    {0x80, 0x00, 0x80},  // 5 dark magenta
    {0x80, 0x80, 0x00},  // 6 dark yellow (olive)
    {0xC0, 0xC0, 0xC0},  // 7 light grey
    {0x80, 0x80, 0x80},  // 8 dark grey
    {0x00, 0x00, 0xFF},  // 9 blue
    {0x00, 0xFF, 0x00},  // 10 green
    {0x00, 0xFF, 0xFF},  // 11 cyan
    {0xFF, 0x00, 0x00},  // 12 red
    {0xFF, 0x00, 0xFF},  // 13 magenta
    {0xFF, 0xFF, 0x00},  // 14 yellow
    {0xFF, 0xFF, 0xFF},  // 15 white
}};

void Canvas::Resize(int width, int height, uint8_t colour) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), static_cast<uint8_t>(colour & 15));
}

uint8_t Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void Canvas::Set(int x, int y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = colour & 15;
}

void Canvas::Fill(uint8_t colour) { std::fill(pixels_.begin(), pixels_.end(), static_cast<uint8_t>(colour & 15)); }

}  // namespace platform
