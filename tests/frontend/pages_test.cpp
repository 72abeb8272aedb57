// The page driver tarnell-pages: its interface (arguments, exit statuses, the saved pages)
// and the menu it drives, seen through the pages it saves.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontend/page_driver.h"
#include "tests/support/testutil.h"

namespace {

namespace fs = std::filesystem;
using tarnell::testing::PageFileName;
using tarnell::testing::ReadTexts;
using tarnell::testing::TextRecord;
using tarnell::testing::WriteMenuPlotSite;
using testutil::BinPath;
using testutil::ReadFile;
using testutil::TempDir;

// Runs tarnell-pages as a separate process in a temporary folder, feeds it typed lines and judges
// it by exit status, standard error and saved pages. The fixture first writes the parameter file
// the menu needs, so a test that wants it missing removes it again. Each read of the program saves
// one page before it takes its line, so page numbers count reads. PngSize takes the picture size
// from the PNG header, and ReadTexts gives the texts drawn on a page.
void PngSize(const fs::path& png, int& width, int& height) {
  const std::string bytes = ReadFile(png);
  ASSERT_GE(bytes.size(), 24u);
  ASSERT_EQ(bytes.substr(1, 3), "PNG");
  // Joins four bytes, highest first: 00 00 04 00 gives 4 x 256 = 1024. The casts to unsigned char
  // keep a byte above 127 from turning negative before the shift.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  // A PNG has an 8-byte signature, then the length and name of its first chunk, 4 bytes each, so
  // the width starts at byte 16 and the height at byte 20.
  width = static_cast<int>(be32(16));
  height = static_cast<int>(be32(20));
}

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteMenuPlotSite(dir_.Path()); }
  testutil::RunResult Pages(const std::vector<std::string>& args, const std::string& input) {
    // The program runs inside dir_, so the relative "--out out" of the tests is the folder that
    // Page looks into.
    return testutil::Run(BinPath("tarnell-pages"), args, dir_.Path(), input);
  }
  fs::path Page(int n, const char* ext) const { return dir_ / "out" / PageFileName(n, ext); }
  TempDir dir_;
};

TEST_F(PagesTest, SavesTheMenuPageAtItsReadAndEndsWithZeroOnChoiceZero) {
  const auto result = Pages({"--out", "out"}, "0\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  ASSERT_TRUE(fs::exists(Page(1, "png")));
  EXPECT_FALSE(fs::exists(Page(2, "png")));
  // A failed assertion inside PngSize leaves only that function; the zeros then fail the
  // comparisons here as well.
  int width = 0, height = 0;
  PngSize(Page(1, "png"), width, height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  const std::vector<TextRecord> texts = ReadTexts(Page(1, "jsonl"));
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[0].bytes, "===  Valdor Forest Succession Model V3.0 ===");
  EXPECT_EQ(texts[0].font, "t'Tms Rmn'h25w12b");
  EXPECT_EQ(texts[0].colour, 1);
  EXPECT_EQ(texts[0].x, 102);
  EXPECT_EQ(texts[0].y, 38);
  EXPECT_EQ(texts[10].bytes, "         ==>   ");
  EXPECT_EQ(texts[10].x, 153);
  EXPECT_EQ(texts[10].y, 307);
}

TEST_F(PagesTest, SizeOptionSetsTheGraphicsArea) {
  const auto result = Pages({"--size", "800x600", "--out", "out"}, "0\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  int width = 0, height = 0;
  PngSize(Page(1, "png"), width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  const std::vector<TextRecord> texts = ReadTexts(Page(1, "jsonl"));
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[7].x, 120);
  EXPECT_EQ(texts[7].y, 180);  // item 6
  EXPECT_EQ(texts[8].y, 194);  // item 7
}

TEST_F(PagesTest, InputRunningOutAtAReadEndsWithStatusThree) {
  EXPECT_EQ(Pages({"--out", "out"}, "").exitCode, 3);
  EXPECT_TRUE(fs::exists(Page(1, "png")));
  // The "x" answers the first read; the second saves page 2 and then finds no input. The other
  // folder keeps these pages apart from those of the first run.
  EXPECT_EQ(Pages({"--out", "out2"}, "x\n").exitCode, 3);
  EXPECT_TRUE(fs::exists(dir_ / "out2" / "page-002.png"));
}

TEST_F(PagesTest, EveryReadSavesAPage) {
  // The parameter file allows 1500 to 2000 in steps of 100, so 1550 is refused and 1700 taken.
  // Five typed lines answer five reads, hence five pages.
  const auto result = Pages({"--out", "out"}, "4\n1550\n1700\n\n0\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  for (int n = 1; n <= 5; ++n) EXPECT_TRUE(fs::exists(Page(n, "png"))) << n;
  EXPECT_FALSE(fs::exists(Page(6, "png")));
  // Page 3 is the prompt asked again: the same two lines over the old ones.
  const std::vector<TextRecord> again = ReadTexts(Page(3, "jsonl"));
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0].y, 326);  // INT(0.85 x 384)
  EXPECT_EQ(again[2].y, 345);  // INT(0.9 x 384)
}

TEST_F(PagesTest, MissingParameterFileEndsWithItsReportAndCreatesNothing) {
  fs::remove(dir_ / "PlotSite" / "PARA.DAT");
  const auto result = Pages({"--out", "out"}, "\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("file not found, unit 100, file PlotSite/Para.dat"), std::string::npos) << result.err;
  // PARA.DAT was the one file in the folder, so an empty folder proves that the failed open did
  // not create it.
  EXPECT_TRUE(fs::is_empty(dir_ / "PlotSite"));
  bool shown = false;
  for (const TextRecord& t : ReadTexts(Page(1, "jsonl")))
    shown = shown || t.bytes.find("file not found") != std::string::npos;
  EXPECT_TRUE(shown);
}

struct BadArguments {
  std::vector<std::string> args;
};

void PrintTo(const BadArguments& c, std::ostream* os) {
  if (c.args.empty()) *os << "no arguments";
  for (size_t i = 0; i < c.args.size(); ++i) *os << (i == 0 ? "" : " ") << c.args[i];
}

class PagesArgumentsTest : public PagesTest, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(PagesArgumentsTest, BadArgumentsGiveUsageAndStatusTwo) {
  // The folder is complete and "0" would end a good run with status 0, so status 2 can come from
  // the arguments alone.
  const auto result = Pages(GetParam().args, "0\n");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("usage: tarnell-pages [--size WIDTHxHEIGHT] --out DIR"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(Page(1, "png")));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PagesArgumentsTest,
    ::testing::Values(BadArguments{{}}, BadArguments{{"--size", "800x600"}}, BadArguments{{"--out"}},
                      BadArguments{{"--out", "out", "--size", "800"}}, BadArguments{{"--out", "out", "--size", "0x600"}},
                      BadArguments{{"--out", "out", "--size", "800x-6"}},
                      BadArguments{{"--out", "out", "--size", "99999x600"}}, BadArguments{{"--out", "out", "extra"}},
                      BadArguments{{"--bogus", "--out", "out"}}));

}  // namespace
