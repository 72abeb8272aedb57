// The one text renderer of both programs: FreeType glyphs of faces found through
// fontconfig, drawn without anti-aliasing onto a palette canvas, so every pixel stays a
// palette colour. Texts are bytes in GBK (code page 936); they are decoded only to look
// glyphs up. "Tms Rmn" maps to a Times-metric serif; a CJK face serves as fallback.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics.h"

namespace platform {

// A font option string such as "t'Tms Rmn'h12w6b": face, character height and width in
// pixels, b for the best-fitting registered font.
struct FontOptions {
  std::string face;
  int height = 0;
  int width = 0;
  bool bestFit = false;
};
bool ParseFontOptions(std::string_view options, FontOptions& out);

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  bool Available() const;                        // a face was found
  bool Select(const FontOptions& options);       // false when nothing fits
  // Draws the GBK bytes with their top-left at (x, y), pixels clipped to `clip`, in
  // `colour`; returns the advance width in pixels.
  int Draw(Canvas& canvas, const PixelRect& clip, int x, int y, uint8_t colour, std::string_view bytes);
  int Measure(std::string_view bytes);
  int CellHeight() const;                        // height of one text line in pixels

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
