// The readers on the result files of a real model run of the sample transect: every item
// finds its block and shows every picture with what the model wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontend/readers.h"
#include "records/records.h"
#include "tests/frontend/recording_charts.h"
#include "tests/support/testutil.h"

namespace tarnell {
namespace {

namespace fs = std::filesystem;
using testing::RecordingCharts;

// Callers ask for 20 answers, more than the 13 pictures of the longest item, so an item ends
// because its pictures run out and not because of an answer.
std::vector<std::string> Yes(size_t n) { return std::vector<std::string>(n, "y"); }

// The model runs once for the suite and the tests share its folder, so a test here must not change
// the result files.
class ReadersOnModelOutput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Leaving dir_ null marks the program as not built, which SetUp turns into a skip. A program
    // that runs and fails leaves dir_ set and ran_ false, which is a failure.
    if (!fs::exists(testutil::BinPath("Orvane"))) return;
    dir_ = new testutil::TempDir;
    testutil::CopySamplePlotSite(dir_->Path());
    const testutil::RunResult run = testutil::Run(testutil::BinPath("Orvane"), {}, dir_->Path());
    ran_ = run.exitCode == 0;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (dir_ == nullptr) GTEST_SKIP() << "the model program is not built";
    ASSERT_TRUE(ran_) << "the model run failed";
    // The readers name their files relative to the working folder, as PlotSite/...
    cwd_.emplace(dir_->Path());
  }
  void TearDown() override { cwd_.reset(); }

  static testutil::TempDir* dir_;
  static bool ran_;
  std::optional<testutil::ScopedCwd> cwd_;
};

testutil::TempDir* ReadersOnModelOutput::dir_ = nullptr;
bool ReadersOnModelOutput::ran_ = false;

// The sample transect: 12 species, elevations 600 … 2400 by 200, 500 years, output every 10.
TEST_F(ReadersOnModelOutput, EveryItemShowsAllItsPictures) {
  RecordingCharts feature(Yes(20));
  FEATURE(feature);
  ASSERT_EQ(feature.calls.size(), 12u);
  for (const auto& c : feature.calls) {
    EXPECT_EQ(c.n, 50);
    EXPECT_FLOAT_EQ(c.abscissas.front(), 0.02f);
    EXPECT_FLOAT_EQ(c.abscissas.back(), 1.0f);
    EXPECT_GT(c.agemax, 0.0f);
  }

  // The first, fifth and last of the ten blocks: the search passes none, four and nine blocks.
  for (const int32_t elevation : {600, 1400, 2400}) {
    RecordingCharts structure(Yes(20));
    STRUCT(structure, 1, elevation);
    // Total and 12 species are 13 rows, four to a page: 4 + 4 + 4 + 1, so the last page has k = 1.
    ASSERT_EQ(structure.calls.size(), 4u) << elevation;
    EXPECT_EQ(structure.calls[0].names[0].substr(0, 6), "Total ");
    EXPECT_EQ(structure.calls[0].n, 10);
    EXPECT_EQ(structure.calls[0].years.front(), 1);
    EXPECT_EQ(structure.calls[3].k, 1);

    RecordingCharts growth(Yes(20));
    GROWTH(growth, elevation);
    ASSERT_EQ(growth.calls.size(), 13u) << elevation;
    EXPECT_EQ(growth.calls[0].n, 50);
    // 50 time steps from year 1, ten years apart: 1 + 49 x 10 = 491.
    EXPECT_EQ(growth.calls[0].years.back(), 491);
    EXPECT_EQ(growth.calls[12].names[0], feature.calls[0].names[0]);  // species 1 last

    RecordingCharts soil;
    SOILSUB(soil, elevation);
    ASSERT_EQ(soil.calls.size(), 1u);
    EXPECT_EQ(soil.calls[0].n, 50);
    EXPECT_EQ(soil.calls[0].years[1], 11);
  }

  RecordingCharts grade(Yes(20));
  GRADE(grade);
  // 12 species at four to a page; the ten points are the elevations (2400 - 600) / 200 + 1.
  ASSERT_EQ(grade.calls.size(), 3u);
  EXPECT_EQ(grade.calls[0].n, 10);
  EXPECT_FLOAT_EQ(grade.calls[0].abscissas.front(), 600.0f);
  EXPECT_FLOAT_EQ(grade.calls[0].abscissas.back(), 2400.0f);
}

// 700 falls between the keys 600 and 800. The reader must not settle for a neighbouring block.
TEST_F(ReadersOnModelOutput, ElevationBetweenTheBlocksIsReported) {
  RecordingCharts charts;
  try {
    GROWTH(charts, 700);
    ADD_FAILURE() << "no report";
  } catch (const records::RunError& e) {
    EXPECT_STREQ(e.what(), "end-of-file during read, unit 3, file PlotSite/Process.dat: no block for elevation 700");
  }
  EXPECT_TRUE(charts.calls.empty());
}

}  // namespace
}  // namespace tarnell
