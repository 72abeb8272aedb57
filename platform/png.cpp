// Indexed PNG output: 4 bits a pixel, a PLTE of exactly the 16 palette colours.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/png.h"

namespace platform {

namespace {

// Writes prepared rows; kept free of objects with destructors because libpng reports
// errors by longjmp.
bool WriteRows(std::FILE* file, int width, int height, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // A libpng error in any later call jumps back here with a nonzero value, so the structs are
  // freed in one place. png and info are set before this point and not reassigned after it, so
  // they still hold valid pointers then.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i].red = kPalette[static_cast<size_t>(i)].r;
    colours[i].green = kPalette[static_cast<size_t>(i)].g;
    colours[i].blue = kPalette[static_cast<size_t>(i)].b;
  }
  png_init_io(png, file);
  // Header and palette must both be set before png_write_info, which writes them out ahead of the
  // pixel rows.
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// An empty canvas is refused before the file is opened, so an existing file at path stays
// untouched.
bool SavePng(const Canvas& canvas, const std::string& path) {
  const int width = canvas.Width(), height = canvas.Height();
  if (width <= 0 || height <= 0) return false;
  // Two pixels share a byte, rounded up: width 5 takes 3 bytes, the last low half staying 0.
  const size_t stride = (static_cast<size_t>(width) + 1) / 2;
  std::vector<png_byte> packed(stride * static_cast<size_t>(height), 0);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  const std::vector<uint8_t>& pixels = canvas.Pixels();
  for (int y = 0; y < height; ++y) {
    png_bytep row = packed.data() + stride * static_cast<size_t>(y);
    rows[static_cast<size_t>(y)] = row;
    const uint8_t* src = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    // The left pixel of a pair takes the high half: indices 9 and 15 give 0x9F.
    for (int x = 0; x < width; ++x)
      row[x / 2] |= static_cast<png_byte>((src[x] & 15) << ((x & 1) ? 0 : 4));
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = WriteRows(file, width, height, rows.data());
  // Closing flushes buffered data, so a full disk may show only here.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace platform
