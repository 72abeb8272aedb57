/*
 * Checks the growth curves and the elevation gradient on a model filled by hand instead of by a
 * simulation. The fixture opens both result files in a temporary folder, the tests set species and
 * call OUT2 or OUT3, and the text is compared once FINISH has closed the files. The expected
 * curves are recomputed with the model's own growth and response functions, so the tests cover
 * layout, arguments and row order rather than those formulas.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/allometry.h"
#include "model/steps.h"
#include "tests/model/para_fixture.h"

namespace orvane {
namespace {

class ClosingOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "PlotSite");
    fixture::InFolder in(dir_.Path());
    m_->out.FEATURE = std::make_unique<records::OutputFile>(5, "PlotSite\\FEATURE.dat");
    m_->out.GRADE = std::make_unique<records::OutputFile>(10, "PlotSite\\GradeSites.csv");
  }
  // NSPEC becomes k, so species must be added in ascending order. The height coefficients come out
  // as B2 = 57.4 and B3 = 0.287, the literals that the curve test passes to OPTINC and HEIGHT.
  void Species(int k, float agemax) {
    SpeciesTable& SP = m_->SP;
    m_->S.NSPEC = k;
    SP.AGEMAX(k) = agemax;
    SP.DBHMAX(k) = 100.0f;
    SP.G(k) = 170.0f;
    SP.B2(k) = (3000.0f - 130.0f) / 100.0f * 2.0f;
    SP.B3(k) = (3000.0f - 130.0f) / (100.0f * 100.0f);
    SP.LCLASS(k) = 3;
    SP.NCLASS(k) = 2;
    SP.DRTOL(k) = 0.8f;
    SP.DDMIN(k) = 600.0f;
    SP.DDMAX(k) = 3000.0f;
  }
  // Closes the files before reading, so that buffered rows are on disk; nothing may be written
  // after this call.
  std::vector<std::string> Lines(const char* name) {
    FINISH(*m_);
    bool crlf = false;
    auto lines = testutil::SplitCrLf(testutil::ReadFile(dir_ / "PlotSite" / name), &crlf);
    EXPECT_TRUE(crlf);
    return lines;
  }
  testutil::TempDir dir_;
  std::unique_ptr<Model> m_ = fixture::NewModel();
};

TEST_F(ClosingOutput, GradientRowHoldsTheElevationAndEachSpeciesStems) {
  Species(1, 100.0f);
  Species(2, 100.0f);
  // The row gives the sum over the classes of species 1: 100 + 20.4 = 120.4, printed as 120.
  // Species 2 has no stems and prints 0.
  m_->P.DCL(1, 1) = 100.0f;
  m_->P.DCL(1, 3) = 20.4f;
  m_->P.DCL(3, 1) = 999.0f;  // the total row is not used
  OUT3(*m_, 900.0f);
  OUT3(*m_, 800.5f);  // ties to even
  OUT3(*m_, 801.5f);
  const auto rows = Lines("GradeSites.csv");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "  900.,  120.,    0.,");
  EXPECT_EQ(rows[1].substr(0, 7), "  800.,");
  EXPECT_EQ(rows[2].substr(0, 7), "  802.,");
}

TEST_F(ClosingOutput, CurvesFollowTheOptimalGrowthOfEachSpecies) {
  const float ages[] = {100.0f, 30.0f, 0.0f};
  for (int k = 1; k <= 3; ++k) Species(k, ages[k - 1]);
  OUT2(*m_);
  const auto lines = Lines("FEATURE.dat");
  ASSERT_EQ(lines.size(), 3u * 51u);
  for (int k = 1; k <= 3; ++k) {
    const size_t head = static_cast<size_t>(k - 1) * 51;
    EXPECT_EQ(lines[head], records::FormatInteger(k, 12) + "          50");
    const float H = ages[k - 1] > 0.0f ? ages[k - 1] / 100.0f : 0.1f;
    // Diameter grown at the optimal rate for the whole years of each row's age.
    float D = 0.1f;
    // Carries over from row to row, so each row adds only the missing years. With AGEMAX 30, H is
    // 0.3 and the ages run 0.6, 1.2, 1.8, 2.4: the diameter first grows in row 2 and again in row
    // 4.
    int grown = 0;
    for (int row = 1; row <= 50; ++row) {
      const std::string& line = lines[head + static_cast<size_t>(row)];
      ASSERT_EQ(line.size(), 63u);
      const int I = 2 * row;
      const float age = static_cast<float>(I) * H;
      for (; grown < records::TruncToInt(age); ++grown) D = D + OPTINC(D, 170.0f, 57.4f, 0.287f);
      const float CX = static_cast<float>(I) * 0.01f;
      std::string expected = " ";
      for (float v : {CX, ALF(3, CX), DRTF(0.8f, CX), FERTF(2, CX),
                      DEGDF(600.0f, 3000.0f, static_cast<float>(I) * 40.0f), D, HEIGHT(D, 57.4f, 0.287f)}) {
        expected += records::FormatFixedPoint(v, 8, 3) + " ";
      }
      expected.pop_back();
      ASSERT_EQ(line, expected) << "species " << k << " row " << row;
    }
  }
  EXPECT_EQ(lines[1].substr(0, 9), "    0.020");
  EXPECT_EQ(lines[50].substr(0, 9), "    1.000");
  EXPECT_EQ(lines[51 + 1].substr(46, 8), "   0.100") << "age 0.6: no growth step yet";
}

TEST_F(ClosingOutput, FinishClosesEveryOpenResultFile) {
  Species(1, 100.0f);
  OUT3(*m_, 1000.0f);
  FINISH(*m_);
  EXPECT_EQ(testutil::ReadFile(dir_ / "PlotSite" / "GradeSites.csv"), " 1000.,    0.,\r\n");
}

}  // namespace
}  // namespace orvane
