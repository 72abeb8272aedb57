// Text rendering: faces found through fontconfig, glyphs rasterised by FreeType in
// monochrome (no anti-aliasing) so that text adds only palette colours to a canvas.
//
// Fit: the option string's height h is the character cell (ascent + descent as the face's
// Windows metrics give them), so the em size is h scaled by em / cell; the width w is the
// average character width, so the glyphs are stretched horizontally until the face's
// average width (OS/2 xAvgCharWidth) comes to w, within a factor of 4 either way. The CJK
// fallback face gets the same cell height and the same stretch, and shares the baseline.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

#include "platform/fonts.h"

namespace platform {

namespace {

constexpr int kMaxFontPixels = 256;   // larger heights and widths are cut to this
constexpr int kDefaultHeight = 16;    // an option string without h
constexpr size_t kMaxCachedGlyphs = 20000;
constexpr uint32_t kReplacement = '?';  // bytes that are no GBK character

std::string Lower(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

// Reads the digits after an option letter; false when there are none.
bool ReadNumber(std::string_view s, size_t& i, int& value) {
  const size_t start = i;
  long v = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    if (v < 1000000) v = v * 10 + (s[i] - '0');
    ++i;
  }
  value = static_cast<int>(v);
  return i > start;
}

struct FoundFace {
  std::string file;
  int index = 0;
};

// The font file of a family; with `exact`, only when fontconfig's match has that family.
bool FindFamily(const char* family, const char* lang, bool exact, FoundFace& out) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  if (family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  bool ok = false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    ok = !exact;
    if (exact && family) {
      FcChar8* name = nullptr;
      for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n)
        if (name && Lower(reinterpret_cast<const char*>(name)) == Lower(family)) ok = true;
    }
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    out.file = reinterpret_cast<const char*>(file);
    out.index = index;
  }
  FcPatternDestroy(match);
  return ok;
}

// Fontconfig keeps its configuration for the process; it is handed back once at exit so
// that nothing stays allocated.
void ReleaseFontconfigAtExit() {
  static const bool registered = std::atexit([] { FcFini(); }) == 0;
  (void)registered;
}

struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0;
  long advance = 0;             // 26.6 pixels
  std::vector<uint8_t> bits;    // one byte per pixel, 1 = ink
};

// Size of one face for the selected font.
struct FaceSize {
  FT_F26Dot6 width = 0, height = 0;  // char size in 26.6 (72 dpi: pixels)
};

// Cell height of a face in font units (Windows ascent + descent where the face has them).
void CellMetrics(FT_Face face, double& ascent, double& cell) {
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    cell = static_cast<double>(os2->usWinAscent) + os2->usWinDescent;
  } else if (face->ascender - face->descender > 0) {
    ascent = face->ascender;
    cell = static_cast<double>(face->ascender) - face->descender;
  } else {
    ascent = face->units_per_EM * 0.8;
    cell = face->units_per_EM;
  }
}

double AverageWidth(FT_Face face) {
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->xAvgCharWidth > 0) return os2->xAvgCharWidth;
  return face->units_per_EM * 0.5;
}

}  // namespace

bool ParseFontOptions(std::string_view options, FontOptions& out) {
  FontOptions parsed;
  size_t i = 0;
  while (i < options.size()) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(options[i])));
    ++i;
    switch (c) {
      case ' ':
        break;
      case 't': {
        if (i >= options.size() || options[i] != '\'') return false;
        const size_t close = options.find('\'', i + 1);
        if (close == std::string_view::npos) return false;
        parsed.face = std::string(options.substr(i + 1, close - i - 1));
        i = close + 1;
        break;
      }
      case 'h':
        if (!ReadNumber(options, i, parsed.height)) return false;
        break;
      case 'w':
        if (!ReadNumber(options, i, parsed.width)) return false;
        break;
      case 'n': {  // a font number: accepted, the face name decides
        int unused = 0;
        if (!ReadNumber(options, i, unused)) return false;
        break;
      }
      case 'b':
        parsed.bestFit = true;
        break;
      case 'f': case 'p': case 'v': case 'r': case 'e': case 'u': case 'i':
        break;  // spacing, kind and style letters: no bearing on the faces here
      default:
        return false;
    }
  }
  out = parsed;
  return true;
}

struct TextRenderer::Impl {
  FT_Library library = nullptr;
  FT_Face faces[2] = {nullptr, nullptr};  // 0: the serif, 1: the CJK fallback
  FaceSize sizes[2];
  FaceSize applied[2];                    // the size last set on each face
  iconv_t gbk = reinterpret_cast<iconv_t>(-1);
  bool selected = false;
  FontOptions current;
  int ascent = 0;                         // baseline below the top of the cell, pixels
  int cell = 0;                           // cell height, pixels
  std::map<std::tuple<int, long, long, unsigned>, Glyph> cache;

  Impl() {
    if (FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      return;
    }
    if (!FcInit()) return;
    ReleaseFontconfigAtExit();
    FoundFace found;
    for (const char* family : {"Liberation Serif", "Times New Roman", "Tinos", "Nimbus Roman"})
      if (FindFamily(family, nullptr, true, found) && Open(0, found)) break;
    if (!faces[0] && FindFamily("serif", nullptr, false, found)) Open(0, found);
    for (const char* family : {"WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Serif CJK SC"})
      if (FindFamily(family, nullptr, true, found) && Open(1, found) && HasCjk()) break;
    if (!HasCjk() && FindFamily(nullptr, "zh-cn", false, found)) Open(1, found);
    if (!HasCjk()) Close(1);
    gbk = iconv_open("UTF-32LE", "CP936");
    if (gbk == reinterpret_cast<iconv_t>(-1)) gbk = iconv_open("UTF-32LE", "GBK");
  }

  ~Impl() {
    for (int f = 0; f < 2; ++f) Close(f);
    if (library) FT_Done_FreeType(library);
    if (gbk != reinterpret_cast<iconv_t>(-1)) iconv_close(gbk);
  }

  bool Open(int slot, const FoundFace& found) {
    Close(slot);
    FT_Face face = nullptr;
    if (FT_New_Face(library, found.file.c_str(), found.index, &face) != 0) return false;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
      FT_Done_Face(face);
      return false;
    }
    faces[slot] = face;
    applied[slot] = FaceSize{};
    return true;
  }

  void Close(int slot) {
    if (faces[slot]) FT_Done_Face(faces[slot]);
    faces[slot] = nullptr;
  }

  bool HasCjk() const { return faces[1] && FT_Get_Char_Index(faces[1], 0x6837) != 0; }

  int Primary() const { return faces[0] ? 0 : 1; }

  bool Select(const FontOptions& options) {
    if (!faces[0] && !faces[1]) return false;
    const std::string face = Lower(options.face);
    const bool times = face.empty() || face == "tmsrmn" || face == "timesnewroman" || face == "times";
    if (!times && !options.bestFit) return false;
    if (selected && options.height == current.height && options.width == current.width) {
      current = options;
      return true;
    }
    const int h = options.height > 0 ? std::min(options.height, kMaxFontPixels) : kDefaultHeight;
    const int w = std::clamp(options.width, 0, kMaxFontPixels);

    const int p = Primary();
    double pAscent = 0, pCell = 0;
    CellMetrics(faces[p], pAscent, pCell);
    const double upem = faces[p]->units_per_EM;
    const double em = h * upem / pCell;
    double stretch = 1.0;
    if (w > 0) stretch = std::clamp(w / (AverageWidth(faces[p]) * em / upem), 0.25, 4.0);
    sizes[p] = FaceSize{std::max<FT_F26Dot6>(64, std::lround(em * stretch * 64)), std::max<FT_F26Dot6>(64, std::lround(em * 64))};
    ascent = static_cast<int>(std::lround(pAscent * em / upem));
    cell = h;
    if (p == 0 && faces[1]) {
      double cAscent = 0, cCell = 0;
      CellMetrics(faces[1], cAscent, cCell);
      const double cem = h * faces[1]->units_per_EM / cCell;
      sizes[1] = FaceSize{std::max<FT_F26Dot6>(64, std::lround(cem * stretch * 64)), std::max<FT_F26Dot6>(64, std::lround(cem * 64))};
    }
    current = options;
    selected = true;
    return true;
  }

  // The character of the GBK bytes at `i`; moves `i` past them.
  uint32_t Decode(std::string_view bytes, size_t& i) const {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      ++i;
      return b;
    }
    size_t length = 1;
    if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
      const auto t = static_cast<unsigned char>(bytes[i + 1]);
      if (t >= 0x40 && t <= 0xFE && t != 0x7F) length = 2;
    }
    uint32_t cp = kReplacement;
    if (gbk != reinterpret_cast<iconv_t>(-1)) {
      char in[2] = {bytes[i], length == 2 ? bytes[i + 1] : '\0'};
      unsigned char out[4] = {0, 0, 0, 0};
      char* inp = in;
      char* outp = reinterpret_cast<char*>(out);
      size_t inLeft = length, outLeft = sizeof out;
      iconv(gbk, nullptr, nullptr, nullptr, nullptr);
      if (iconv(gbk, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && outLeft == 0)
        cp = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
    }
    i += length;
    return cp;
  }

  const Glyph* Lookup(uint32_t cp) {
    int f = Primary();
    FT_UInt index = FT_Get_Char_Index(faces[f], cp);
    if (index == 0 && f == 0 && faces[1]) {
      const FT_UInt other = FT_Get_Char_Index(faces[1], cp);
      if (other != 0) {
        f = 1;
        index = other;
      }
    }
    const auto key = std::make_tuple(f, static_cast<long>(sizes[f].width), static_cast<long>(sizes[f].height), index);
    if (auto it = cache.find(key); it != cache.end()) return &it->second;
    if (cache.size() >= kMaxCachedGlyphs) cache.clear();

    FT_Face face = faces[f];
    if (applied[f].width != sizes[f].width || applied[f].height != sizes[f].height) {
      if (FT_Set_Char_Size(face, sizes[f].width, sizes[f].height, 72, 72) != 0) return nullptr;
      applied[f] = sizes[f];
    }
    Glyph g;
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0) {
      const FT_Bitmap& bm = face->glyph->bitmap;
      g.left = face->glyph->bitmap_left;
      g.top = face->glyph->bitmap_top;
      g.width = static_cast<int>(bm.width);
      g.rows = static_cast<int>(bm.rows);
      g.advance = face->glyph->advance.x;
      g.bits.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.rows), 0);
      for (int y = 0; y < g.rows; ++y) {
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
          bool ink = false;
          if (bm.pixel_mode == FT_PIXEL_MODE_MONO) ink = (row[x >> 3] >> (7 - (x & 7))) & 1;
          else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) ink = row[x] >= 128;
          g.bits[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)] = ink;
        }
      }
    }
    return &cache.emplace(key, std::move(g)).first->second;
  }

  // Draws (or, with no canvas, only measures) the text; the advance width in pixels.
  int Run(Canvas* canvas, const PixelRect& clip, int x, int y, uint8_t colour, std::string_view bytes) {
    if (!selected) return 0;
    const int left = std::max(clip.left, 0), top = std::max(clip.top, 0);
    const int right = canvas ? std::min(clip.right, canvas->Width() - 1) : -1;
    const int bottom = canvas ? std::min(clip.bottom, canvas->Height() - 1) : -1;
    long pen = 0;  // 26.6 pixels from x
    for (size_t i = 0; i < bytes.size();) {
      const uint32_t cp = Decode(bytes, i);
      const Glyph* g = Lookup(cp);
      if (!g) continue;
      if (canvas) {
        const long gx = x + ((pen + 32) >> 6) + g->left;
        const long gy = static_cast<long>(y) + ascent - g->top;
        for (int row = 0; row < g->rows; ++row) {
          const long py = gy + row;
          if (py < top || py > bottom) continue;
          for (int col = 0; col < g->width; ++col) {
            const long px = gx + col;
            if (px < left || px > right) continue;
            if (g->bits[static_cast<size_t>(row) * static_cast<size_t>(g->width) + static_cast<size_t>(col)])
              canvas->Set(static_cast<int>(px), static_cast<int>(py), colour);
          }
        }
      }
      pen += g->advance;
      if (pen > (1L << 40)) break;  // absurdly long text: stop before the pen overflows
    }
    return static_cast<int>(std::min<long>((pen + 32) >> 6, 1 << 30));
  }
};

TextRenderer::TextRenderer() : impl_(std::make_unique<Impl>()) {}
TextRenderer::~TextRenderer() = default;

bool TextRenderer::Available() const { return impl_->faces[0] || impl_->faces[1]; }

bool TextRenderer::Select(const FontOptions& options) { return impl_->Select(options); }

int TextRenderer::Draw(Canvas& canvas, const PixelRect& clip, int x, int y, uint8_t colour, std::string_view bytes) {
  return impl_->Run(&canvas, clip, x, y, colour, bytes);
}

int TextRenderer::Measure(std::string_view bytes) { return impl_->Run(nullptr, PixelRect{}, 0, 0, 0, bytes); }

int TextRenderer::CellHeight() const { return impl_->selected ? impl_->cell : 0; }

}  // namespace platform
