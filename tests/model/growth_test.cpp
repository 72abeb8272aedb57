// The yearly diameter growth: the growth factor's parts (light at the crown's top layer,
// crown share, climate and nitrogen, soil depth, site and shade class) and the seed-tree
// flags.
#include <gtest/gtest.h>

#include <cmath>

#include "model/allometry.h"
#include "model/steps.h"
#include "procb_fixture.h"
#include "records/records.h"

namespace {

using procb::AddTree;
using procb::MakeStand;

// A 10 cm tree of the fixture's species is 6.75 m tall: its top layer is 6.
constexpr float kD = 10.0f;
constexpr int kTop = 6;

TEST(GrowSub, FullLightTreeGrowsByFsiteTimesOptimalIncrement) {
  auto m = MakeStand(1, 1);
  AddTree(*m, 1, 1, kD);
  const orvane::RandomStream before = m->rng;
  orvane::GROWSUB(*m);
  // Class 3 at full light has ALF 1.0, and FSITE is 0.9 for class 3 at SITEF 0.5.
  EXPECT_FLOAT_EQ(m->P.GF(1, 1), 0.9f);
  // The optimal increment at 10 cm is about 0.890 cm, so the new diameter is about 10 + 0.890 x
  // 0.9 = 10.80 cm.
  EXPECT_NEAR(m->P.DBH(1, 1), kD + 0.890f * 0.9f, 2e-3f);
  EXPECT_EQ(m->rng.state, before.state) << "growth takes no draw";
}

struct LightCase {
  int lwt;
  float al, al2;   // light of the two profiles at the top layer
  float light;     // the light the tree should see
};

// The two profiles always carry different light at the top layer, so GF shows which one was read:
// AL2 for LWT 10, AL for 9 and 0. The zeros one layer down would turn a read of the wrong layer
// into a visibly different factor.
TEST(GrowSub, LeafWeightTenReadsWeightedProfileAtTopLayer) {
  const LightCase cases[] = {
      {10, 1.0f, 0.1f, 0.1f}, {10, 0.1f, 1.0f, 1.0f},
      {9, 0.1f, 1.0f, 0.1f},  {9, 1.0f, 0.1f, 1.0f},
      {0, 0.3f, 1.0f, 0.3f},
  };
  for (const LightCase& c : cases) {
    auto m = MakeStand(1, 1);
    m->SP.LWT(1) = c.lwt;
    m->P.AL(1, kTop) = c.al;
    m->P.AL2(1, kTop) = c.al2;
    m->P.AL(1, kTop - 1) = 0.0f;   // layers below the top are not read
    m->P.AL2(1, kTop - 1) = 0.0f;
    AddTree(*m, 1, 1, kD);
    orvane::GROWSUB(*m);
    EXPECT_NEAR(m->P.GF(1, 1), 0.9f * orvane::ALF(3, c.light), 1e-6f) << "LWT " << c.lwt;
  }
  // ALF of class 3 at light 0.1 is about 0.0808.
  EXPECT_NEAR(orvane::ALF(3, 0.1f), 0.0808f, 1e-4f);
}

// The share is (top - ICB + 1) / top, not below 0. With top layer 6, a crown base of 3 gives 4 / 6
// and a base of 6 gives 1 / 6. A base of 7 gives 0, and 51 would give -44 / 6 without the limit.
TEST(GrowSub, CrownShareScalesLightFactorAndShadedOutCrownStops) {
  struct Case { int icb; float share; };
  const Case cases[] = {{1, 1.0f}, {3, 4.0f / 6.0f}, {6, 1.0f / 6.0f}, {7, 0.0f}, {51, 0.0f}};
  for (const Case& c : cases) {
    auto m = MakeStand(1, 1);
    AddTree(*m, 1, 1, kD, c.icb);
    orvane::GROWSUB(*m);
    EXPECT_NEAR(m->P.GF(1, 1), 0.9f * c.share, 1e-6f) << "ICB " << c.icb;
    if (c.share == 0.0f) {
      // The tolerance above would accept a tiny or slightly negative factor; a stopped tree needs
      // exactly 0 so that its diameter stays unchanged.
      EXPECT_EQ(m->P.GF(1, 1), 0.0f);
      EXPECT_EQ(m->P.DBH(1, 1), kD) << "a crown base above the top layer stops growth";
    }
  }
}

// For the 10 cm tree the expected values fit (SOILD - 10) / 30 held within 0 and 1: a depth of 25
// gives 15 / 30 = 0.5, 40 gives 1, and 9 is held at 0 so that the tree does not shrink.
TEST(GrowSub, SoilDepthFactorStopsTreesAsWideAsTheSoilIsDeep) {
  struct Case { float soild; float sdf; };
  const Case cases[] = {{9.0f, 0.0f}, {10.0f, 0.0f}, {25.0f, 0.5f}, {40.0f, 1.0f}, {200.0f, 1.0f}};
  for (const Case& c : cases) {
    auto m = MakeStand(1, 1);
    m->P.SOILD(1) = c.soild;
    AddTree(*m, 1, 1, kD);
    orvane::GROWSUB(*m);
    EXPECT_NEAR(m->P.GF(1, 1), 0.9f * c.sdf, 1e-6f) << "SOILD " << c.soild;
    if (c.sdf == 0.0f) {
      EXPECT_EQ(m->P.DBH(1, 1), kD);
    }
  }
}

// The factors are multiplied before the root is taken. Tree 1 gets sqrt(0.25) = 0.5 from drought
// alone, and tree 2 gets sqrt(0.64 x 0.25) = 0.4 from nitrogen and degree-days. FN is indexed by
// plot and nitrogen class, and the 0 in class 3 would stop a tree that read the wrong column.
TEST(GrowSub, ClimateFactorIsRootOfDroughtNitrogenAndDegreeDays) {
  auto m = MakeStand(1, 2);
  m->SP.FDRT(1) = 0.25f;
  m->SP.NCLASS(2) = 2;
  m->SP.FDEG(2) = 0.25f;
  m->P.FN(1, 1) = 1.0f;
  m->P.FN(1, 2) = 0.64f;
  m->P.FN(1, 3) = 0.0f;
  AddTree(*m, 1, 1, kD);
  AddTree(*m, 1, 2, kD);
  orvane::GROWSUB(*m);
  EXPECT_NEAR(m->P.GF(1, 1), 0.9f * 0.5f, 1e-6f);
  EXPECT_NEAR(m->P.GF(1, 2), 0.9f * 0.4f, 1e-6f) << "nitrogen factor of the species' class";
}

// The rows fit 0.9 + |0.1 x (class - 3) + 0.5 x (SITEF - 0.5)|. Class 1 at SITEF 1.0 gives |-0.2 +
// 0.25| = 0.05 and so 0.95; at SITEF 0.0 it gives |-0.2 - 0.25| = 0.45 and so 1.35.
TEST(GrowSub, SiteFactorByShadeClassTakesAbsoluteDistance) {
  struct Case { float sitef; float fsite[5]; };
  const Case cases[] = {
      {0.5f, {1.1f, 1.0f, 0.9f, 1.0f, 1.1f}},
      {1.0f, {0.95f, 1.05f, 1.15f, 1.25f, 1.35f}},
      {0.0f, {1.35f, 1.25f, 1.15f, 1.05f, 0.95f}},
  };
  for (const Case& c : cases) {
    auto m = MakeStand(1, 5);
    m->S.SITEF = c.sitef;
    for (int k = 1; k <= 5; ++k) {
      m->SP.LCLASS(k) = k;
      AddTree(*m, 1, k, kD);
    }
    orvane::GROWSUB(*m);
    for (int k = 1; k <= 5; ++k) {
      // Shade classes differ in ALF even at full light, so GF is divided by it to leave the site
      // factor alone.
      const float fl = orvane::ALF(k, 1.0f);
      EXPECT_NEAR(m->P.GF(1, k) / fl, c.fsite[k - 1], 1e-5f) << "SITEF " << c.sitef << " class " << k;
    }
  }
}

TEST(GrowSub, GrowthFactorIsNotLimitedToOne) {
  auto m = MakeStand(1, 1);
  m->S.SITEF = 1.0f;
  m->SP.LCLASS(1) = 5;
  AddTree(*m, 1, 1, kD);
  orvane::GROWSUB(*m);
  EXPECT_NEAR(m->P.GF(1, 1), 1.35f * 0.9914f, 1e-3f);
  EXPECT_GT(m->P.GF(1, 1), 1.0f);
}

TEST(GrowSub, SeedTreeMarkedInTheYearItCrossesFivePercent) {
  auto m = MakeStand(2, 3);
  // Every flag starts at 1, so a 0 afterwards proves that it was cleared and a 1 outside the
  // simulated rows proves that it was not touched. Tree 1 is below the limit before growth, so its
  // flag depends on the diameter after growth.
  m->P.SEEDTR.Fill(1.0f);
  AddTree(*m, 1, 1, 4.99f);  // grows past 5 cm (5 % of 100 cm) this year
  AddTree(*m, 1, 2, 4.0f);   // stays below 5 cm
  orvane::GROWSUB(*m);
  EXPECT_GE(m->P.DBH(1, 1), 5.0f);
  EXPECT_LT(m->P.DBH(1, 2), 5.0f);
  EXPECT_EQ(m->P.SEEDTR(1, 1), 1.0f);
  EXPECT_EQ(m->P.SEEDTR(1, 2), 0.0f);
  EXPECT_EQ(m->P.SEEDTR(1, 3), 0.0f) << "last year's flag is cleared";
  EXPECT_EQ(m->P.SEEDTR(1, 4), 1.0f) << "rows above NSPEC are left alone";
}

TEST(GrowSub, EmptyPlotOnlyLosesItsSeedTreeFlags) {
  auto m = MakeStand(2, 2);
  m->P.SEEDTR.Fill(1.0f);
  m->P.DBH(2, 1) = 0.0f;
  // The marker value in an unused slot would change if growth worked on slots beyond NTREE.
  m->P.GF(2, 1) = 0.5f;
  orvane::GROWSUB(*m);
  EXPECT_EQ(m->P.SEEDTR(2, 1), 0.0f);
  EXPECT_EQ(m->P.SEEDTR(2, 2), 0.0f);
  EXPECT_EQ(m->P.GF(2, 1), 0.5f);
  EXPECT_EQ(m->P.NTREE(2), 0);
  EXPECT_EQ(m->P.SEEDTR(3, 1), 1.0f) << "plots above NPLOT are not simulated";
}

// The increment falls to 0 at the species' maximum of 100 cm. The tree still counts as a seed
// tree, because the flag depends on size and not on growth.
TEST(GrowSub, TreeAtMaximumDiameterKeepsIt) {
  auto m = MakeStand(1, 1);
  AddTree(*m, 1, 1, 100.0f);
  orvane::GROWSUB(*m);
  EXPECT_NEAR(m->P.DBH(1, 1), 100.0f, 1e-3f);
  EXPECT_EQ(m->P.SEEDTR(1, 1), 1.0f);
}

// Class 4 lies beyond the three nitrogen classes, and the run must end with a RunError instead of
// growing the tree on a value from outside the table.
TEST(GrowSub, NitrogenClassOutsideItsTableStopsTheRun) {
  auto m = MakeStand(1, 1);
  m->SP.NCLASS(1) = 4;
  AddTree(*m, 1, 1, kD);
  EXPECT_THROW(orvane::GROWSUB(*m), records::RunError);
}

}  // namespace
