// The soil step and its litter and decay functions.
#include "model/soil.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/allometry.h"
#include "model/steps.h"
#include "tests/model/model_fixture.h"

namespace orvane {
namespace {

// The fixed 1e-7 keeps a tolerance when the expected value is zero. For 100 the allowed difference
// is about 2e-4.
void ExpectRel(float expected, float actual, float rel = 2e-6f) {
  EXPECT_NEAR(expected, actual, rel * std::fabs(expected) + 1e-7f);
}

TEST(SoilFunctions, DecayRateByPoolClassIsBoundedToTenAndEightyPercent) {
  struct Case { float sw, dd; float r[4]; } cases[] = {
      {60.0f, 4000.0f, {0.8f, 0.5f, 0.33333334f, 0.25f}},  // 1.0 lowered for class 1
      {30.0f, 2000.0f, {0.25f, 0.125f, 0.1f, 0.1f}},        // 0.083 and 0.0625 raised
      {0.0f, 2000.0f, {0.1f, 0.1f, 0.1f, 0.1f}},
      {30.0f, 0.0f, {0.1f, 0.1f, 0.1f, 0.1f}},
  };
  for (const auto& c : cases)
    for (int n = 1; n <= 4; ++n) EXPECT_FLOAT_EQ(c.r[n - 1], RBK(n, c.sw, c.dd)) << c.sw << " " << c.dd << " " << n;
}

TEST(SoilFunctions, LitterOfOneTree) {
  ExpectRel(1.62495f, SBRANCH(30.0f));
  ExpectRel(0.32499f, SROOT(30.0f));
  EXPECT_EQ(0.0f, SBRANCH(0.0f));
  ExpectRel(ALEAF(30.0f, 0.16f, 2.1f) * 0.002f, SLEAF(30.0f, 0.16f, 2.1f));
  EXPECT_EQ(SLEAF(80.0f, 0.16f, 2.1f), SLEAF(120.0f, 0.16f, 2.1f));  // leaf area cap
}

// The share depends on the species number alone, so reordering the species in the input changes
// their litter.
TEST(SoilFunctions, LeafSheddingShareGoesBySpeciesPosition) {
  for (int k = 1; k <= 50; ++k) {
    const float expected = k == 8 ? 1.0f : k == 10 ? 0.25f : 0.5f;
    EXPECT_EQ(expected, EIND(k)) << k;
  }
}

class SoilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = fixture::NewModel(2, 1000.0f, 50.0f);
    for (int k = 1; k <= 10; ++k) fixture::SetSpecies(*m_, k, {});
    m_->P.SW = 30.0f;
    m_->P.DDSUM = 2000.0f;  // rates 0.25, 0.125, 0.1, 0.1
  }
  PlotTables& P() { return m_->P; }
  std::unique_ptr<Model> m_;
};

// The humus added goes by the depth after formation: 4.98 grows to 5.01 and gets 0.02, as a depth
// of 6 does. The growth itself can also jump near a limit, as 9.995 gains 0.09 where 9.95 gains
// 0.06.
TEST_F(SoilTest, SoilFormationAcrossTheDepthLimits) {
  struct Case { float depth, formed, humus; } cases[] = {
      {3.0f, 3.03f, 0.01f},   {4.98f, 5.01f, 0.02f},   {6.0f, 6.06f, 0.02f},
      {9.95f, 10.01f, 0.03f}, {9.995f, 10.085f, 0.03f}, {20.0f, 20.09f, 0.03f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    m_->P.SOILD(1) = c.depth;
    // SOILSUB adds to what the pool holds, so it is emptied for each case.
    m_->P.HUMUS(1) = 0.0f;
    SOILSUB(*m_);
    // Humus decays by the class-1 rate after its addition; the decayed humus deepens the
    // soil by a part in 10^7 at most.
    EXPECT_NEAR(c.formed, m_->P.SOILD(1), 2e-6f);
    ExpectRel(c.humus * 0.75f, m_->P.HUMUS(1), 1e-5f);
  }
}

TEST_F(SoilTest, LitterFromLivingAndDeadTreesDecayAndNitrogen) {
  PlotTables& P = m_->P;
  P.HUMUS(1) = 2.0f;
  P.LEAFLIT(1) = 100.0f;
  P.BRANCHLIT(1) = 50.0f;
  P.WOODLIT(1) = 200.0f;
  P.ROOTLIT(1) = 20.0f;
  P.NPOOL(1) = 0.15f;
  P.DBINC(1) = 40.0f;
  fixture::AddTree(*m_, 1, 1, 30.0f);  // sheds half its leaves
  fixture::AddTree(*m_, 1, 8, 20.0f);  // all
  fixture::AddTree(*m_, 1, 10, 40.0f); // a quarter
  fixture::AddDead(*m_, 1, 2, 25.0f);  // whole crown, and its wood as litter
  SOILSUB(*m_);
  // Humus gains 0.03 before it decays: (2 + 0.03) * 0.75 = 1.5225.
  ExpectRel(1.5225f, P.HUMUS(1));
  // Old litter decays first and fresh litter is added whole: 100 * 0.75 = 75, and the remaining
  // 0.836 is this year's leaf fall.
  ExpectRel(75.836095f, P.LEAFLIT(1));
  ExpectRel(92.019743f, P.BRANCHLIT(1));
  ExpectRel(324.95593f, P.WOODLIT(1));
  ExpectRel(50.7563f, P.ROOTLIT(1));
  ExpectRel(0.14291787f, P.NPOOL(1), 1e-5f);
  ExpectRel(0.14791787f, P.SOILN(1), 1e-5f);
  ExpectRel(50.091613f, P.SOILD(1));
  ExpectRel(1.5768568f, P.SOILOM(1), 1e-5f);
  ExpectRel(27.178404f, P.LITTERC(1));
  EXPECT_EQ(40.0f, P.DBINC(1));
  // The dead-tree list and the trees are left as they were.
  EXPECT_EQ(1, P.NDEAD(1));
  EXPECT_EQ(3, P.NTREE(1));
  EXPECT_EQ(20.0f, P.DBH(1, 2));
}

TEST_F(SoilTest, LivingTreesLeafLitterShareBySpecies) {
  // The same tree as species 1, 8 and 10, on three runs from empty pools.
  const float whole = SLEAF(30.0f, 0.16f, 2.1f);
  struct Case { int k; float share; } cases[] = {{1, 0.5f}, {8, 1.0f}, {10, 0.25f}, {9, 0.5f}};
  for (const auto& c : cases) {
    // Empties the plot again so that a single tree sheds leaves in each case.
    P().NTREE(1) = 0;
    P().LEAFLIT(1) = 0.0f;
    fixture::AddTree(*m_, 1, c.k, 30.0f);
    SOILSUB(*m_);
    EXPECT_FLOAT_EQ(whole * c.share, P().LEAFLIT(1)) << c.k;
  }
}

TEST_F(SoilTest, EmptyPlotOnlyDecaysAndNegativeChangeIsClampedInTheTable) {
  PlotTables& P = m_->P;
  P.HUMUS(2) = 1.0f;
  P.LEAFLIT(2) = P.BRANCHLIT(2) = P.WOODLIT(2) = P.ROOTLIT(2) = 10.0f;
  P.NPOOL(2) = 0.15f;
  P.DBINC(2) = -15.0f;
  SOILSUB(*m_);
  // The clamp is written back to the table, so later readers of DBINC see 0 and not -15.
  EXPECT_EQ(0.0f, P.DBINC(2));
  ExpectRel(0.7725f, P.HUMUS(2));
  // With no trees each pool shows its own rate: leaves lose 0.25, branches 0.125, wood and roots
  // 0.1.
  ExpectRel(7.5f, P.LEAFLIT(2));
  ExpectRel(8.75f, P.BRANCHLIT(2));
  ExpectRel(9.0f, P.WOODLIT(2));
  ExpectRel(9.0f, P.ROOTLIT(2));
  ExpectRel(0.142780375f, P.NPOOL(2), 1e-5f);  // no uptake
  ExpectRel(0.147780375f, P.SOILN(2), 1e-5f);
}

TEST_F(SoilTest, UptakeBeyondSupplyDrivesTheNitrogenPoolNegative) {
  PlotTables& P = m_->P;
  P.NPOOL(1) = 0.001f;
  P.DBINC(1) = 5000.0f;  // uptake 5000 x 10 / 1000 / 2 x 0.01 = 0.25 t/ha
  SOILSUB(*m_);
  // What is kept of the pool is 0.00095 and the release from decayed humus about 4e-7, so the
  // uptake of 0.25 leaves about -0.249. The pool is not held at zero.
  ExpectRel(0.95f * 0.001f - 0.25f + 0.5f * 0.01f * (0.25f * 0.03f) * 10.0f / 1000.0f, P.NPOOL(1), 1e-4f);
  EXPECT_LT(P.NPOOL(1), 0.0f);
  EXPECT_LT(P.SOILN(1), 0.005f);
}

// SOILSUB stops at NPLOT, unlike INITIAL, which resets the plots above it too.
TEST_F(SoilTest, OnlySimulatedPlotsChange) {
  m_->S.NPLOT = 1;
  SOILSUB(*m_);
  EXPECT_EQ(50.0f, m_->P.SOILD(2));
  EXPECT_EQ(0.0f, m_->P.HUMUS(2));
  EXPECT_NE(50.0f, m_->P.SOILD(1));
}

}  // namespace
}  // namespace orvane
