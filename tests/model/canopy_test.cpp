// The canopy step: leaf area by layer, crown-base rise, the two light profiles and the
// plots' potential woody increment.
#include <gtest/gtest.h>

#include <cmath>

#include "model/allometry.h"
#include "model/steps.h"
#include "tests/model/model_fixture.h"

namespace orvane {
namespace {

class CanopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = fixture::NewModel(2, 1000.0f);
    fixture::SetSpecies(*m_, 1, {});  // DBHMAX 100 cm, HMAX 3000 cm, LWT 10, class 3
  }
  // A species whose trees have a leaf area of `leaf` m2 whatever their diameter and a
  // height of 60 m at 100 cm.
  void SetFlatLeafSpecies(int k, float leaf, int32_t lwt) {
    fixture::SetSpecies(*m_, k, {.HMAX = 6000.0f, .ALC = leaf, .ALE = 0.0f, .LWT = lwt});
  }
  PlotTables& P() { return m_->P; }
  std::unique_ptr<Model> m_;
};

TEST_F(CanopyTest, LeavesOfTheTopLayerShadeEveryLayerBelow) {
  SetFlatLeafSpecies(2, 500.0f, 10);             // 500 m2 over top layer 50: 10 m2 a layer
  fixture::AddTree(*m_, 1, 2, 100.0f, 50);       // crown base in the top layer
  LAISUB(*m_);
  EXPECT_EQ(1.0f, P().AL(1, 50));
  EXPECT_EQ(1.0f, P().AL2(1, 50));
  for (int L = 1; L <= 49; ++L) {
    EXPECT_FLOAT_EQ(std::exp(-0.004f), P().AL(1, L)) << L;
    EXPECT_NEAR(0.99601f, P().AL(1, L), 1e-5f);
    EXPECT_EQ(P().AL(1, L), P().AL2(1, L));
  }
}

TEST_F(CanopyTest, LeafWeightZeroShadesOnlyTheUnweightedProfile) {
  struct Case { int32_t lwt; float weighted; } cases[] = {{0, 0.0f}, {5, 5.0f}, {10, 10.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lwt);
    P().NTREE(1) = 0;
    SetFlatLeafSpecies(2, 500.0f, c.lwt);
    fixture::AddTree(*m_, 1, 2, 100.0f, 50);
    LAISUB(*m_);
    EXPECT_FLOAT_EQ(std::exp(-0.004f), P().AL(1, 1));
    EXPECT_FLOAT_EQ(std::exp(-(0.4f * c.weighted / 1000.0f)), P().AL2(1, 1));
  }
}

TEST_F(CanopyTest, LeafAreaIsSharedByTheTopLayerNumber) {
  // A 30 cm tree is 15.9 m tall (top layer 15); with its crown base at 11 in year 1,
  // layers 11 .. 15 carry one fifteenth of its leaf area each.
  fixture::AddTree(*m_, 1, 1, 30.0f, 11);
  ASSERT_EQ(15, static_cast<int>(HEIGHT(30.0f, m_->SP.B2(1), m_->SP.B3(1))));
  LAISUB(*m_);
  const float s = ALEAF(30.0f, m_->SP.ALC(1), m_->SP.ALE(1)) / 15.0f;
  EXPECT_EQ(1.0f, P().AL(1, 15));
  EXPECT_FLOAT_EQ(std::exp(-(0.4f * s / 1000.0f)), P().AL(1, 14));
  for (int L = 1; L <= 10; ++L) EXPECT_NEAR(std::exp(-(0.4f * 5.0f * s / 1000.0f)), P().AL(1, L), 1e-6f) << L;
  EXPECT_EQ(11, P().ICB(1, 1));
}

TEST_F(CanopyTest, FewTreesAddUpLayerByLayer) {
  fixture::SetSpecies(*m_, 3, {.LWT = 0});
  fixture::AddTree(*m_, 1, 1, 30.0f);  // top layer 15, weighted fully
  fixture::AddTree(*m_, 1, 3, 10.0f);  // 6.75 m: top layer 6, not weighted
  fixture::AddTree(*m_, 1, 1, 30.0f, 14);  // only layers 14 and 15
  LAISUB(*m_);
  const SpeciesTable& sp = m_->SP;
  const float sA = ALEAF(30.0f, sp.ALC(1), sp.ALE(1)) / 15.0f;
  const float sB = ALEAF(10.0f, sp.ALC(3), sp.ALE(3)) / 6.0f;
  auto light = [](float leaf) { return std::exp(-(0.4f * leaf / 1000.0f)); };
  EXPECT_FLOAT_EQ(light(2.0f * sA), P().AL(1, 14));
  EXPECT_FLOAT_EQ(light(2.0f * sA + 5.0f * sA), P().AL(1, 10));
  EXPECT_NEAR(light(2.0f * sA + 10.0f * sA + sB), P().AL(1, 5), 1e-6f);
  EXPECT_NEAR(light(2.0f * sA + 10.0f * sA), P().AL2(1, 5), 1e-6f);
  EXPECT_NEAR(light(2.0f * sA + 14.0f * sA + 5.0f * sB), P().AL(1, 1), 1e-6f);
}

TEST_F(CanopyTest, TreesUnderTwoMetresLeaveFullLight) {
  fixture::AddTree(*m_, 1, 1, 1.0f);  // 1.87 m tall
  fixture::AddTree(*m_, 1, 1, 0.5f);
  LAISUB(*m_);
  for (int L = 1; L <= 50; ++L) {
    EXPECT_EQ(1.0f, P().AL(1, L));
    EXPECT_EQ(1.0f, P().AL2(1, L));
  }
}

TEST_F(CanopyTest, TreeOfFiftyMetresOrMoreUsesTopLayerFifty) {
  SetFlatLeafSpecies(2, 500.0f, 10);
  fixture::AddTree(*m_, 1, 2, 100.0f);  // 60 m: all 50 layers, 10 m2 each
  LAISUB(*m_);
  EXPECT_EQ(1.0f, P().AL(1, 50));
  EXPECT_FLOAT_EQ(std::exp(-(0.4f * 10.0f / 1000.0f)), P().AL(1, 49));
  EXPECT_NEAR(std::exp(-(0.4f * 490.0f / 1000.0f)), P().AL(1, 1), 1e-6f);
}

TEST_F(CanopyTest, IncrementSumAndItsChange) {
  fixture::AddTree(*m_, 1, 1, 10.0f);
  fixture::AddTree(*m_, 1, 1, -30.0f);  // the absolute diameter counts
  P().BINC(1) = 5.0f;
  LAISUB(*m_);
  auto inc = [&](float d) {
    const SpeciesTable& s = m_->SP;
    return WOOD(OPTINC(d, s.G(1), s.B2(1), s.B3(1)) + d, s.WC(1), s.WE(1)) - WOOD(d, s.WC(1), s.WE(1));
  };
  const float binc = inc(10.0f) + inc(30.0f);
  EXPECT_FLOAT_EQ(binc, P().BINC(1));
  EXPECT_FLOAT_EQ(binc - 5.0f, P().DBINC(1));
  LAISUB(*m_);
  EXPECT_EQ(0.0f, P().DBINC(1));
}

TEST_F(CanopyTest, EmptyPlotKeepsItsProfileAndGetsNoChange) {
  for (int L = 1; L <= 50; ++L) P().AL(2, L) = P().AL2(2, L) = 0.02f * static_cast<float>(L);
  P().BINC(2) = 123.0f;
  P().DBINC(2) = 7.0f;
  LAISUB(*m_);
  EXPECT_EQ(0.0f, P().DBINC(2));
  EXPECT_EQ(123.0f, P().BINC(2));
  for (int L = 1; L <= 50; ++L) {
    EXPECT_EQ(0.02f * static_cast<float>(L), P().AL(2, L));
    EXPECT_EQ(0.02f * static_cast<float>(L), P().AL2(2, L));
  }
  // Trees return: the change is measured against the old sum.
  fixture::AddTree(*m_, 2, 1, 10.0f);
  LAISUB(*m_);
  EXPECT_FLOAT_EQ(P().BINC(2) - 123.0f, P().DBINC(2));
}

TEST_F(CanopyTest, OnlySimulatedPlotsChange) {
  m_->S.NPLOT = 1;
  fixture::AddTree(*m_, 2, 1, 30.0f);
  P().DBINC(2) = 7.0f;
  LAISUB(*m_);
  EXPECT_EQ(7.0f, P().DBINC(2));
  EXPECT_EQ(1.0f, P().AL(2, 1));
}

// Crown base from year 2: a tree of top layer 15 (30 cm, class 3, ALMIN 0.07) under last
// year's profile whose layers up to `dark` have light `low`.
struct RiseCase {
  const char* what;
  int32_t year;
  int32_t icb;
  int dark;
  float low;
  int32_t icbAfter;
  int shadingLayers;  // leafy layers above layer 1
};

void PrintTo(const RiseCase& c, std::ostream* os) { *os << c.what; }

class CrownRiseTest : public CanopyTest, public ::testing::WithParamInterface<RiseCase> {};

TEST_P(CrownRiseTest, CrownBaseRisesAboveTheFirstDarkLayer) {
  const RiseCase& c = GetParam();
  SCOPED_TRACE(c.what);
  m_->R.IYEAR = c.year;
  for (int L = 1; L <= 50; ++L) P().AL(1, L) = L <= c.dark ? c.low : 1.0f;
  fixture::AddTree(*m_, 1, 1, 30.0f, c.icb);
  LAISUB(*m_);
  EXPECT_EQ(c.icbAfter, P().ICB(1, 1));
  const float s = ALEAF(30.0f, m_->SP.ALC(1), m_->SP.ALE(1)) / 15.0f;
  const float leaf = static_cast<float>(c.shadingLayers) * s;
  EXPECT_NEAR(std::exp(-(0.4f * leaf / 1000.0f)), P().AL(1, 1), 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Years, CrownRiseTest,
    ::testing::Values(RiseCase{"year 1 never moves the base", 1, 1, 12, 0.01f, 1, 14},
                      RiseCase{"dark below layer 13", 2, 1, 12, 0.05f, 13, 3},
                      RiseCase{"light equal to the least keeps the layer", 2, 1, 12, 0.07f, 1, 14},
                      RiseCase{"stop at the crown base", 2, 5, 3, 0.05f, 5, 11},
                      RiseCase{"dark top layer empties the crown", 2, 1, 15, 0.05f, 16, 0},
                      RiseCase{"base at the top layer fills it alone", 2, 15, 0, 1.0f, 15, 1},
                      RiseCase{"base above the top layer", 2, 16, 0, 1.0f, 16, 0},
                      RiseCase{"bright profile walks to the ground", 3, 1, 0, 1.0f, 1, 14}),
    [](const ::testing::TestParamInfo<RiseCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace orvane
