// Indexed PNG output and the headless presenter's page files.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/png.h"
#include "tests/support/testutil.h"

namespace {

using platform::Canvas;
using platform::GraphicsWindow;
using platform::HeadlessPresenter;

// The defaults stand for "nothing read": -1 is no PNG colour type.
struct PngImage {
  int width = 0, height = 0, colourType = -1, paletteSize = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;  // one index a pixel
};

// Returns false when the file cannot be opened or libpng reports an error; `out` may then be
// partly filled.
bool ReadPng(const std::string& path, PngImage& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports a read error by jumping back to this point, so it must be set before the first
  // read call. The branch then frees the reader and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.colourType = png_get_color_type(png, info);
  png_colorp palette = nullptr;
  png_get_PLTE(png, info, &palette, &out.paletteSize);
  // The palette pointer refers to memory held by the info structure, so the colours are copied
  // before that is destroyed.
  out.palette.assign(palette, palette + out.paletteSize);
  // Packed pixels are spread to one byte each, which makes a row exactly `width` bytes. The
  // request must come before png_read_update_info, which puts it into effect.
  png_set_packing(png);
  png_read_update_info(png, info);
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) png_read_row(png, out.pixels.data() + static_cast<size_t>(y) * out.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

TEST(PngTest, SavedPageReadsBackWithTheSixteenPaletteColours) {
  testutil::TempDir dir;
  Canvas canvas(37, 5);  // an odd width: the last 4-bit pixel of a row stands alone
  // The indexes run diagonally, so each row starts one colour later than the one above; swapped
  // pixels or shifted rows would change the picture.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 37; ++x) canvas.Set(x, y, static_cast<uint8_t>((x + y) % 16));
  const std::string path = (dir / "page.png").string();
  ASSERT_TRUE(platform::SavePng(canvas, path));
  PngImage image;
  ASSERT_TRUE(ReadPng(path, image));
  EXPECT_EQ(image.width, 37);
  EXPECT_EQ(image.height, 5);
  EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_PALETTE);
  // The loop below indexes the palette up to 15, so a wrong size has to end the test here.
  ASSERT_EQ(image.paletteSize, 16);
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(image.palette[i].red, platform::kPalette[i].r) << i;
    EXPECT_EQ(image.palette[i].green, platform::kPalette[i].g) << i;
    EXPECT_EQ(image.palette[i].blue, platform::kPalette[i].b) << i;
  }
  EXPECT_EQ(image.pixels, canvas.Pixels());
}

// The test above compares a file with kPalette itself and would accept a wrong table; these fixed
// values pin a few entries down.
TEST(PngTest, PaletteMatchesTheFrontEndsColours) {
  EXPECT_EQ(platform::kPalette[1].b, 0x80);
  EXPECT_EQ(platform::kPalette[7].r, 0xC0);
  EXPECT_EQ(platform::kPalette[9].b, 0xFF);
  EXPECT_EQ(platform::kPalette[14].g, 0xFF);
  EXPECT_EQ(platform::kPalette[14].b, 0x00);
}

// The first call has a canvas without pixels, the second a folder that does not exist.
TEST(PngTest, EmptyCanvasOrBadPathIsRefused) {
  EXPECT_FALSE(platform::SavePng(Canvas(), "/tmp/never-written.png"));
  EXPECT_FALSE(platform::SavePng(Canvas(4, 4), "/nonexistent-folder/page.png"));
}

TEST(HeadlessTest, EveryReadSavesThePageAndItsTexts) {
  testutil::TempDir dir;
  // With no input stream the two queued lines are all the input there is, so the third read must
  // fail.
  HeadlessPresenter presenter(320, 200, nullptr, dir.Path().string());
  presenter.QueueLines({"3", "1700"});
  GraphicsWindow gw(presenter);
  ASSERT_NE(gw.EnterGraphicsMode(), 0);
  gw.SetBackgroundColour(15);
  gw.ClearScreen();
  gw.SelectFont("t'Tms Rmn'h25w12b");
  gw.SetDrawColour(1);
  gw.MoveToPixel(64, 20);
  gw.DrawText("=== \"A\\B\" ===");
  EXPECT_EQ(gw.ReadTypedLine(), "3");
  gw.SelectFont("t'Tms Rmn'h15w5b");
  gw.SetDrawColour(9);
  gw.MoveToPixel(48, 170);
  gw.DrawText("\xbf\xc9\xd1\xa1");
  EXPECT_EQ(gw.ReadTypedLine(), "1700");
  // The failing read still saves its page, hence three pages.
  EXPECT_THROW(gw.ReadTypedLine(), platform::InputClosed);
  EXPECT_EQ(presenter.PagesSaved(), 3);

  // The text is written as the hex of its bytes, so the quotes (22) and the backslash (5c) need no
  // JSON escaping.
  EXPECT_EQ(testutil::ReadFile(dir / "page-001.jsonl"),
            "{\"x\":64,\"y\":20,\"colour\":1,\"font\":\"t'Tms Rmn'h25w12b\","
            "\"text\":\"3d3d3d2022415c4222203d3d3d\"}\n");
  EXPECT_EQ(testutil::ReadFile(dir / "page-002.jsonl"),
            "{\"x\":48,\"y\":170,\"colour\":9,\"font\":\"t'Tms Rmn'h15w5b\",\"text\":\"bfc9d1a1\"}\n");
  // Each page lists only the texts drawn since the read before it, and nothing was drawn before
  // the third.
  EXPECT_EQ(testutil::ReadFile(dir / "page-003.jsonl"), "");
  PngImage first, second;
  ASSERT_TRUE(ReadPng((dir / "page-001.png").string(), first));
  ASSERT_TRUE(ReadPng((dir / "page-002.png").string(), second));
  EXPECT_EQ(first.width, 320);
  EXPECT_EQ(first.height, 200);
  // The first page is saved before the answer is echoed: only white and the title's navy.
  for (uint8_t p : first.pixels) ASSERT_TRUE(p == 15 || p == 1);
  EXPECT_NE(first.pixels, second.pixels);
}

TEST(HeadlessTest, LinesComeFromTheQueueThenFromTheStream) {
  std::FILE* input = std::tmpfile();
  ASSERT_NE(input, nullptr);
  // The stream mixes both line endings, blanks that must be kept, a line long enough to span
  // several small read buffers, and a last line without a line end.
  const std::string text = "a\r\nb\n c  \n" + std::string(3000, 'x') + "\nlast";
  std::fwrite(text.data(), 1, text.size(), input);
  // The stream must be repositioned between writing and reading; this also returns it to the first
  // byte.
  std::rewind(input);
  HeadlessPresenter presenter(10, 10, input);
  presenter.QueueLines({"q"});
  std::vector<std::string> lines;
  std::string line;
  while (presenter.ReadLine(Canvas(), line, nullptr)) lines.push_back(line);
  std::fclose(input);
  const std::vector<std::string> expected = {"q", "a", "b", " c  ", std::string(3000, 'x'), "last"};
  EXPECT_EQ(lines, expected);
  // No page folder was given to this presenter, so its reads save nothing.
  EXPECT_EQ(presenter.PagesSaved(), 0);
}

TEST(HeadlessTest, NoInputMeansTheFirstReadFails) {
  HeadlessPresenter presenter(10, 10, nullptr);
  std::string line;
  EXPECT_FALSE(presenter.ReadLine(Canvas(), line, nullptr));
}

}  // namespace
