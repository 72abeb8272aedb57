/*
 * Runs OUTSUB1 on small hand-planted stands and compares the text of the three result files, and
 * the class table DCL, with figures worked out by hand. Each test plants trees or sets soil
 * values, calls Output for the years it needs, and only then reads a file through Lines, because
 * that closes all three. Expected values follow from two plots of 0.1 ha, on which a single tree
 * counts as 5 per hectare.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/allometry.h"
#include "model/steps.h"
#include "tests/model/para_fixture.h"

namespace orvane {
namespace {

// A model with two species and open result files in a temporary folder; trees are placed
// by hand and OUTSUB1 is called directly.
class OutputStep : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "PlotSite");
    Settings& S = m_->S;
    S.NSPEC = 2;
    S.NPLOT = 2;
    // With NOUT 10 the structure spacing is (500 div 10) div 10 = 5 output calls. Calls count from
    // 0 at year 1.
    S.NYEARS = 500;
    S.NOUT = 10;
    S.AREA = 1000.0f;  // 0.1 ha
    for (int k = 1; k <= 2; ++k) {
      m_->SP.WC(k) = 0.1f;
      m_->SP.WE(k) = 2.4f;
      m_->SP.ALC(k) = 0.16f;
      m_->SP.ALE(k) = 1.8f;
    }
    // The paths below are relative, so the files must be opened while this guard is alive; Output
    // later writes through the open files from outside the folder.
    fixture::InFolder in(dir_.Path());
    m_->out.PROCESS = std::make_unique<records::OutputFile>(4, "PlotSite\\PROCESS.dat");
    m_->out.STRUCT = std::make_unique<records::OutputFile>(6, "PlotSite\\STRUCT.dat");
    m_->out.SOIL = std::make_unique<records::OutputFile>(7, "PlotSite\\SOIL.dat");
  }

  // Slots count from 1, so the raised NTREE is also the new tree's index.
  void Plant(int plot, int species, float dbh) {
    PlotTables& P = m_->P;
    const int slot = ++P.NTREE(plot);
    P.ISPEC(plot, slot) = species;
    P.DBH(plot, slot) = dbh;
  }

  void Output(int32_t year) {
    m_->R.IYEAR = year;
    OUTSUB1(*m_);
  }

  // Ends the test's output: the files are closed so that their text is complete on disk, hence no
  // Output may follow.
  std::vector<std::string> Lines(const char* name) {
    m_->out.PROCESS->Close();
    m_->out.STRUCT->Close();
    m_->out.SOIL->Close();
    bool crlf = false;
    auto lines = testutil::SplitCrLf(testutil::ReadFile(dir_ / "PlotSite" / name), &crlf);
    EXPECT_TRUE(crlf) << name;
    return lines;
  }

  testutil::TempDir dir_;
  // Declared after dir_ and therefore destroyed before it, so the open files go before their
  // folder.
  std::unique_ptr<Model> m_ = fixture::NewModel();
};

TEST_F(OutputStep, CountsTreesOfFiveCentimetresAndMoreInTheirDiameterClass) {
  struct Case {
    float dbh;
    int cls;  // 0: enters no statistic
  };
  // Values lie on both sides of the class bounds; class 7 has no upper limit.
  const Case cases[] = {{4.99f, 0}, {5.0f, 1}, {9.99f, 1}, {10.0f, 2}, {59.99f, 6}, {60.0f, 7}, {150.0f, 7}};
  for (const Case& c : cases) Plant(1, 1, c.dbh);
  Output(1);  // a structure year
  const float perTree = 1.0f / 0.1f / 2.0f;  // one tree on one of two plots of 0.1 ha
  float expected[kClasses + 1] = {};
  for (const Case& c : cases) {
    if (c.cls > 0) expected[c.cls] += perTree;
  }
  for (int K = 1; K <= kClasses; ++K) {
    EXPECT_FLOAT_EQ(m_->P.DCL(1, K), expected[K]) << "class " << K;
    // Row 3 is NSPEC + 1, the total over species, equal to row 1 here because species 2 has no
    // trees.
    EXPECT_FLOAT_EQ(m_->P.DCL(3, K), expected[K]) << "total, class " << K;
    EXPECT_EQ(m_->P.DCL(2, K), 0.0f);
  }
  const auto structure = Lines("STRUCT.dat");
  ASSERT_EQ(structure.size(), 4u);
  EXPECT_EQ(structure[0], "           1");
  EXPECT_EQ(structure[1], "   1        10.0     5.0     0.0     0.0     0.0     5.0    10.0");
  EXPECT_EQ(structure[2], "   2         0.0     0.0     0.0     0.0     0.0     0.0     0.0");
  EXPECT_EQ(structure[3], "   3        10.0     5.0     0.0     0.0     0.0     5.0    10.0");
}

// Plot 1 has mean 20 and plot 2, without trees, enters as 0, giving 10.0 rather than 20.0.
TEST_F(OutputStep, MeanDiameterCountsPlotsWithoutTheSpeciesAsZero) {
  Plant(1, 1, 20.0f);
  Output(11);
  const auto process = Lines("PROCESS.dat");
  ASSERT_EQ(process.size(), 4u);
  EXPECT_EQ(process[0], "          11");
  const float ba = 20.0f * 20.0f * 7.8539E-05f / 0.1f / 2.0f;
  const float bio = WOOD(20.0f, 0.1f, 2.4f) / 0.1f / 1000.0f / 2.0f;
  const float lai = ALEAF(20.0f, 0.16f, 1.8f) / 1000.0f / 2.0f;
  const std::string values = records::FormatFixedPoint(5.0f, 8, 1) + records::FormatFixedPoint(10.0f, 8, 1) +
                             records::FormatFixedPoint(ba, 8, 1) + records::FormatFixedPoint(bio, 8, 1) +
                             records::FormatFixedPoint(lai, 8, 1);
  EXPECT_EQ(process[1], "   1    " + values);
  EXPECT_EQ(process[2], "   2         0.0     0.0     0.0     0.0     0.0");
  EXPECT_EQ(process[3], "   3    " + values);
}

TEST_F(OutputStep, TotalRowSumsTheSpeciesAndAveragesThePlotMeans) {
  Plant(1, 1, 20.0f);
  Plant(1, 2, 40.0f);
  Plant(2, 2, 10.0f);
  Output(1);
  // Plot means of all trees: 30 and 10; their mean over the two plots is 20.
  const auto process = Lines("PROCESS.dat");
  // Averaging over the three trees would give 23.3 and adding the species means 35.0.
  EXPECT_EQ(process[3].substr(0, 24), "   3        15.0    20.0");
  EXPECT_EQ(process[2].substr(0, 24), "   2        10.0    25.0");
}

TEST_F(OutputStep, WritesTheSoilMeansOfThePlots) {
  m_->P.SOILD(1) = 60.0f;
  m_->P.SOILD(2) = 61.0f;
  m_->P.SOILOM(1) = 1.5f;
  m_->P.NPOOL(2) = 0.25f;
  m_->P.LITTERC(1) = 12345.6784f;
  Output(491);
  const auto soil = Lines("SOIL.dat");
  ASSERT_EQ(soil.size(), 1u);
  EXPECT_EQ(soil[0], "    491      60.500     0.750     0.125  6172.839");
  EXPECT_EQ(soil[0].size(), 49u);
}

TEST_F(OutputStep, FillsTheClassTableAlsoOutsideStructureYears) {
  Plant(1, 2, 33.0f);
  // 49 mod 5 leaves 4, so no structure is due.
  Output(491);  // NYEARS 500, NOUT 10: output call 49 is no structure year
  EXPECT_FLOAT_EQ(m_->P.DCL(2, 4), 5.0f);
  EXPECT_TRUE(Lines("STRUCT.dat").empty()) << "the structure is still written only in structure years";
}

TEST_F(OutputStep, ClearsTheClassTableAtEveryCall) {
  Plant(1, 1, 33.0f);
  Output(1);
  // The diameter stays in its slot; only the count drops, so a class left at 5.0 would come from
  // the earlier call.
  m_->P.NTREE(1) = 0;
  Output(11);
  for (int K = 1; K <= kClasses; ++K) EXPECT_EQ(m_->P.DCL(1, K), 0.0f);
}

TEST_F(OutputStep, ShortRunsWriteTheStructureAtEveryOutputYear) {
  m_->S.NYEARS = 99;  // (99 div 10) div 10 = 0: spacing taken as 1
  Plant(1, 1, 12.0f);
  Output(1);
  Output(11);
  Output(91);
  const auto structure = Lines("STRUCT.dat");
  // Three outputs of four lines each: the year, two species and the total.
  ASSERT_EQ(structure.size(), 12u);
  EXPECT_EQ(structure[4], "          11");
  EXPECT_EQ(structure[8], "          91");
}

// The mean of 1.0e9 with three decimals needs 14 characters, but the field has 10, so it is filled
// with asterisks and counted once.
TEST_F(OutputStep, OverflowingFieldsAreCounted) {
  m_->P.LITTERC(1) = 1.0e9f;
  m_->P.LITTERC(2) = 1.0e9f;
  Output(1);
  EXPECT_EQ(m_->out.SOIL->AsteriskFields(), 1);
  EXPECT_EQ(Lines("SOIL.dat")[0].substr(39), "**********");
}

}  // namespace
}  // namespace orvane
