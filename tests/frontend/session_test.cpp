// A whole session on the sample data: the real page driver runs the real model from menu
// item 1, then shows every chart item 2 to 7 for one elevation; every page is saved and
// checked by its text records.
#include <algorithm>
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

bool HasText(const std::vector<TextRecord>& texts, const std::string& wanted) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const TextRecord& t) { return t.bytes.find(wanted) != std::string::npos; });
}

// What each saved page must show, in the order the typed lines lead through the menu.
struct ExpectedPage {
  const char* what;
  std::vector<std::string> texts;
};

TEST(SampleSession, ModelRunThenEveryChartItemForOneElevation) {
  if (!fs::exists(testutil::BinPath("Orvane"))) GTEST_SKIP() << "the model program is not built";
  testutil::TempDir dir;
  testutil::CopySamplePlotSite(dir.Path());
  for (const char* result : {"PROCESS.dat", "STRUCT.dat", "SOIL.dat", "FEATURE.dat", "GradeSites.csv"})
    fs::remove(dir / "PlotSite" / result);

  const std::string typed =
      "1\n"           // run the model
      "2\nn\n"        // bio-characteristics, first species only
      "3\n1400\nn\n"  // structure in colour at 1400 m
      "4\n1400\nn\n"  // structure in shading
      "5\n1400\ny\nn\n"  // growth: the total, then the last species
      "6\n1400\n\n"   // soil
      "7\nn\n"        // vertical distribution
      "0\n";
  const fs::path pages = dir / "pages";
  const testutil::RunResult run =
      testutil::Run(testutil::BinPath("tarnell-pages"), {"--out", pages.string()}, dir.Path(), typed);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  for (const char* result : {"PROCESS.dat", "STRUCT.dat", "SOIL.dat", "FEATURE.dat", "GradeSites.csv"})
    EXPECT_TRUE(fs::exists(dir / "PlotSite" / result)) << result;

  // The first species' description as the model copied it into FEATURE.dat (GBK bytes).
  const std::vector<std::string> feature = testutil::SplitCrLf(testutil::ReadFile(dir / "PlotSite" / "FEATURE.dat"));
  ASSERT_GT(feature.size(), 5u);
  const std::string firstSpecies = feature[4];

  const std::string menuTitle = "===  Valdor Forest Succession Model V3.0 ===";
  const std::string prompt = " \xd6\xb8\xb6\xa8\xd1\xf9\xb5\xd8\xb8\xdf\xb6\xc8==>   ";
  const std::vector<ExpectedPage> expected = {
      {"menu before the run", {menuTitle}},
      {"menu after the run", {menuTitle}},
      {"bio-characteristics", {"The tree name:", firstSpecies, "Continue to draw another species ? "}},
      {"menu", {menuTitle}},
      {"elevation prompt", {prompt, "  1400"}},
      {"structure in colour", {"Total", "<10cm", "61-70cm"}},
      {"menu", {menuTitle}},
      {"elevation prompt", {prompt}},
      {"structure in shading", {"Total", "<10cm"}},
      {"menu", {menuTitle}},
      {"elevation prompt", {prompt}},
      {"growth of the total", {"Total", "Mean DBH"}},
      {"growth of the last species", {"Mean DBH"}},
      {"menu", {menuTitle}},
      {"elevation prompt", {prompt}},
      {"soil", {"The Modeling Soil Succession Process"}},
      {"menu", {menuTitle}},
      {"vertical distribution", {"Elevation", "QUERMONG"}},
      {"menu", {menuTitle}},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    SCOPED_TRACE(std::string("page ") + std::to_string(n) + ", " + expected[i].what);
    ASSERT_TRUE(fs::exists(pages / PageFileName(n, "png")));
    const std::vector<TextRecord> texts = ReadTexts(pages / PageFileName(n, "jsonl"));
    for (const std::string& wanted : expected[i].texts) EXPECT_TRUE(HasText(texts, wanted)) << wanted;
  }
  EXPECT_FALSE(fs::exists(pages / PageFileName(static_cast<int>(expected.size()) + 1, "png")));

  // Colour and shading draw the same data differently.
  EXPECT_NE(testutil::ReadFile(pages / PageFileName(6, "png")), testutil::ReadFile(pages / PageFileName(9, "png")));
}

}  // namespace
