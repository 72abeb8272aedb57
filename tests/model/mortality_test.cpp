// The yearly mortality step: the three death tests and their draws, the dead-tree list and
// sprout flags, the compaction of the tree slots, and fire and windthrow.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/allometry.h"
#include "model/mortality.h"
#include "model/steps.h"
#include "procb_fixture.h"

namespace {

using procb::AddTree;
using procb::ExpectAdvancedBy;
using procb::MakeStand;
using procb::Peek;
using procb::PrimeNextDraw;
using orvane::RandomStream;

// Maximum ages that settle the background test whatever the draw: 1e10 years is below the
// least draw's reach (4.605e-10 < 2^-31), 0 years makes the chance infinite.
constexpr float kImmortal = 1.0e10f;
constexpr float kDoomed = 0.0f;

void ExpectSlotClear(const orvane::Model& m, int j, int i) {
  EXPECT_EQ(m.P.DBH(j, i), 0.0f) << "slot " << i;
  EXPECT_EQ(m.P.ISPEC(j, i), 0) << "slot " << i;
  EXPECT_EQ(m.P.ICB(j, i), 1) << "slot " << i;
}

TEST(MortalityChance, SmallTreeAndBackgroundTestsTakeOneDrawEach) {
  struct Case { bool small; float arg; float u; bool dies; };
  const Case cases[] = {
      {true, 0.7f, 1.0f, true},      // below 0.738 cm dies on any draw
      {true, 0.738f, 1.0f, false},   // 0.738 x 0.5 x 1 is not below 0.369
      {true, 0.738f, 0.99f, true},
      {true, 10.0f, 0.07f, true},    // 0.35 < 0.369
      {true, 10.0f, 0.08f, false},   // 0.40
      {false, 4.605f, 0.99f, true},  // chance 1: only a draw of exactly 1 survives
      {false, 4.605f, 1.0f, false},
      {false, kDoomed, 1.0f, true},
      {false, kImmortal, 0x1p-31f, false},
      {false, 300.0f, 0.015f, true},  // chance 0.01535
      {false, 300.0f, 0.016f, false},
  };
  for (const Case& c : cases) {
    RandomStream rng;
    PrimeNextDraw(rng, c.u);
    const RandomStream before = rng;
    const bool dies = c.small ? orvane::SMORT(rng, c.arg) : orvane::AMORT(rng, c.arg);
    EXPECT_EQ(dies, c.dies) << (c.small ? "SMORT " : "AMORT ") << c.arg << " u " << c.u;
    ExpectAdvancedBy(before, rng, 1);
  }
}

struct MarkCase {
  const char* what;
  float D, GF, AGEMAX;
  float u;        // the tree's first draw
  float mark;     // expected death mark
  int draws;      // expected draws of the tree
};

TEST(DeathTests, MarksAndDrawsFollowTheTestsThatApply) {
  const MarkCase cases[] = {
      {"healthy tree: background draw only", 50.0f, 1.0f, kImmortal, 0.01f, 0.0f, 1},
      {"poor growth: suppression kills", 50.0f, 0.0f, kImmortal, 0.5f, -2.0f, 2},
      {"suppression draw of exactly 0.9 spares", 50.0f, 0.0f, kImmortal, 0.9f, 0.0f, 2},
      {"suppression and background: one kill, first mark", 50.0f, 0.0f, kDoomed, 0.5f, -2.0f, 2},
      {"background only", 50.0f, 1.0f, kDoomed, 0.95f, -1.0f, 2},
      {"GF exactly 0.1: no suppression draw", 50.0f, 0.1f, kImmortal, 0.01f, 0.0f, 1},
      {"GF below 0.1: suppression draw", 50.0f, 0.099f, kImmortal, 0.95f, 0.0f, 2},
      {"small tree dies", 0.5f, 1.0f, kImmortal, 0.5f, -2.0f, 2},
      {"small and suppressed and background", 0.5f, 1.0f, kDoomed, 0.95f, -2.0f, 3},
      {"RD exactly 0.1 takes the small-tree test", 10.0f, 1.0f, kImmortal, 0.5f, 0.0f, 2},
      {"RD exactly 0.1, small draw kills", 10.0f, 1.0f, kImmortal, 0.05f, -2.0f, 2},
      {"RD above 0.1: no small-tree draw", 10.01f, 1.0f, kImmortal, 0.05f, 0.0f, 1},
  };
  for (const MarkCase& c : cases) {
    auto m = MakeStand(1, 1);
    m->SP.AGEMAX(1) = c.AGEMAX;
    PrimeNextDraw(m->rng, c.u);
    const RandomStream before = m->rng;
    EXPECT_EQ(orvane::DeathMark(m->rng, m->SP, 1, c.D, c.GF), c.mark) << c.what;
    ExpectAdvancedBy(before, m->rng, c.draws);
  }
}

TEST(DeathTests, SuppressionDrawOnlyWhenIncrementFallsBelowThreshold) {
  // Find a maximum age whose threshold DBHMAX / AGEMAX x 0.1 equals the increment under
  // GF 0.1 exactly; there no suppression draw is due, one ulp older it is.
  auto m = MakeStand(1, 1);
  const orvane::SpeciesTable& SP = m->SP;
  float D = 0.0f, agemax = 0.0f;
  for (float d = 20.0f; d <= 60.0f && agemax == 0.0f; d += 0.25f) {
    const float ainc = orvane::OPTINC(d, SP.G(1), SP.B2(1), SP.B3(1)) * 0.1f;
    float a = 100.0f / (ainc / 0.1f);
    for (int step = -8; step < 0; ++step) a = std::nextafter(a, 0.0f);
    for (int step = 0; step < 16; ++step, a = std::nextafter(a, 1.0e30f)) {
      if (100.0f / a * 0.1f == ainc) {
        D = d;
        agemax = a;
        break;
      }
    }
  }
  ASSERT_NE(agemax, 0.0f) << "no maximum age with the threshold exactly at the increment";

  struct Case { float agemax; int draws; };
  float smaller = agemax;
  while (100.0f / smaller * 0.1f == 100.0f / agemax * 0.1f) smaller = std::nextafter(smaller, 0.0f);
  const Case cases[] = {{agemax, 1}, {smaller, 2}};
  for (const Case& c : cases) {
    m->SP.AGEMAX(1) = c.agemax;
    const RandomStream before = m->rng;
    orvane::DeathMark(m->rng, m->SP, 1, D, 0.1f);
    ExpectAdvancedBy(before, m->rng, c.draws);
  }
}

TEST(DeathTests, IncrementBelowThresholdTakesSuppressionDrawAtFullGrowth) {
  auto m = MakeStand(1, 1);
  m->SP.AGEMAX(1) = 10.0f;  // threshold 1.0 cm/yr, above the increment of 0.88 at 50 cm
  const RandomStream before = m->rng;
  orvane::DeathMark(m->rng, m->SP, 1, 50.0f, 1.0f);
  ExpectAdvancedBy(before, m->rng, 2);
}

TEST(KillSub, EmptyPlotClearsFlagsAndTakesNoDraw) {
  auto m = MakeStand(1, 3);
  m->P.SPROUT.Fill(1.0f);
  m->P.NDEAD(1) = 5;
  m->P.DISTURB(1) = 2;
  m->S.PFIRE = 2.0f;
  const RandomStream before = m->rng;
  orvane::KILLSUB(*m);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(m->P.SPROUT(1, k), 0.0f);
  EXPECT_EQ(m->P.SPROUT(1, 4), 1.0f) << "rows above NSPEC are left alone";
  EXPECT_EQ(m->P.NDEAD(1), 0);
  EXPECT_EQ(m->P.DISTURB(1), 2);
  ExpectAdvancedBy(before, m->rng, 0);
}

TEST(KillSub, NoDeathMeansNoCompactionAndNoDisturbanceDraws) {
  auto m = MakeStand(1, 1);
  m->SP.AGEMAX(1) = kImmortal;
  m->S.PFIRE = 2.0f;
  m->S.PWIND = 2.0f;
  for (float d : {20.0f, 30.0f, 40.0f}) AddTree(*m, 1, 1, d);
  const RandomStream before = m->rng;
  orvane::KILLSUB(*m);
  EXPECT_EQ(m->P.NTREE(1), 3);
  EXPECT_EQ(m->P.NDEAD(1), 0);
  EXPECT_EQ(m->P.DISTURB(1), 0);
  EXPECT_EQ(m->P.DBH(1, 2), 30.0f);
  ExpectAdvancedBy(before, m->rng, 3);
}

// Species 1 dies in every call (maximum age 0), species 2 never.
std::unique_ptr<orvane::Model> DoomedAndImmortal(int nplot) {
  auto m = MakeStand(nplot, 2);
  m->SP.AGEMAX(1) = kDoomed;
  m->SP.AGEMAX(2) = kImmortal;
  return m;
}

TEST(KillSub, CompactionKeepsSurvivorOrderAndClearsSlotsUpToMaxtree) {
  auto m = DoomedAndImmortal(1);
  AddTree(*m, 1, 2, 20.0f, 2);
  AddTree(*m, 1, 1, 30.0f, 5);
  AddTree(*m, 1, 2, 40.0f, 3);
  AddTree(*m, 1, 1, 3.0f);  // relative diameter 0.03: no sprout flag, takes the small-tree draw
  AddTree(*m, 1, 2, 60.0f, 4);
  m->P.DBH(1, 25) = 7.0f;   // a stray value behind the trees is cleared too
  m->P.ISPEC(1, 25) = 2;
  const RandomStream before = m->rng;
  orvane::KILLSUB(*m);

  ASSERT_EQ(m->P.NTREE(1), 3);
  const float dbh[] = {20.0f, 40.0f, 60.0f};
  const int icb[] = {2, 3, 4};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(m->P.DBH(1, i), dbh[i - 1]);
    EXPECT_EQ(m->P.ISPEC(1, i), 2);
    EXPECT_EQ(m->P.ICB(1, i), icb[i - 1]);
  }
  for (int i = 4; i <= m->S.MAXTREE; ++i) ExpectSlotClear(*m, 1, i);

  ASSERT_EQ(m->P.NDEAD(1), 2);
  EXPECT_EQ(m->P.DEADSP(1, 1), 1);
  EXPECT_EQ(m->P.DEADD(1, 1), 30.0f);
  EXPECT_EQ(m->P.DEADSP(1, 2), 1);
  EXPECT_EQ(m->P.DEADD(1, 2), 3.0f);
  EXPECT_EQ(m->P.SPROUT(1, 1), 1.0f);
  EXPECT_EQ(m->P.SPROUT(1, 2), 0.0f);
  EXPECT_EQ(m->P.DISTURB(1), 0);
  // Trees: 1 + 2 + 1 + 3 + 1 draws; then the fire and the windthrow draw, even at chance 0.
  ExpectAdvancedBy(before, m->rng, 10);
}

TEST(KillSub, SproutFlagFromFivePercentOfMaximumDiameter) {
  struct Case { float D; float flag; };
  const Case cases[] = {{5.0f, 1.0f}, {4.99f, 0.0f}, {80.0f, 1.0f}};
  for (const Case& c : cases) {
    auto m = DoomedAndImmortal(1);
    AddTree(*m, 1, 1, c.D);
    orvane::KILLSUB(*m);
    EXPECT_EQ(m->P.SPROUT(1, 1), c.flag) << "D " << c.D;
    EXPECT_EQ(m->P.NDEAD(1), 1);
  }
}

struct DisturbCase {
  const char* what;
  int32_t disturb;     // state before the call
  float pfire, pwind;
  int32_t after;       // state after the call
  bool cleared;        // the whole stand is gone
  int disturbDraws;    // fire and windthrow draws
};

TEST(KillSub, FireAndWindthrowOnlyAfterADeathAndOnlyOnUndisturbedPlots) {
  const DisturbCase cases[] = {
      {"fire strikes, no windthrow draw", 0, 2.0f, 2.0f, 3, true, 1},
      {"windthrow when the fire misses", 0, 0.0f, 2.0f, -3, true, 2},
      {"neither", 0, 0.0f, 0.0f, 0, false, 2},
      {"burnt plot cannot burn again", 3, 2.0f, 2.0f, 3, false, 2},
      {"fire state 1", 1, 2.0f, 2.0f, 1, false, 2},
      {"windthrow state -1", -1, 2.0f, 2.0f, -1, false, 2},
      {"windthrow state -3", -3, 2.0f, 2.0f, -3, false, 2},
  };
  for (const DisturbCase& c : cases) {
    auto m = DoomedAndImmortal(1);
    m->S.PFIRE = c.pfire;
    m->S.PWIND = c.pwind;
    m->P.DISTURB(1) = c.disturb;
    AddTree(*m, 1, 1, 30.0f);
    AddTree(*m, 1, 2, 50.0f, 7);
    const RandomStream before = m->rng;
    orvane::KILLSUB(*m);
    EXPECT_EQ(m->P.DISTURB(1), c.after) << c.what;
    // The death test's entry and sprout flag stay, whatever came after.
    EXPECT_EQ(m->P.NDEAD(1), 1) << c.what;
    EXPECT_EQ(m->P.DEADD(1, 1), 30.0f) << c.what;
    EXPECT_EQ(m->P.SPROUT(1, 1), 1.0f) << c.what;
    EXPECT_EQ(m->P.SPROUT(1, 2), 0.0f) << c.what;
    if (c.cleared) {
      EXPECT_EQ(m->P.NTREE(1), 0) << c.what;
      for (int i = 1; i <= orvane::kSlots; ++i) ExpectSlotClear(*m, 1, i);
    } else {
      EXPECT_EQ(m->P.NTREE(1), 1) << c.what;
      EXPECT_EQ(m->P.DBH(1, 1), 50.0f) << c.what;
      EXPECT_EQ(m->P.ICB(1, 1), 7) << c.what;
    }
    ExpectAdvancedBy(before, m->rng, 3 + c.disturbDraws);
  }
}

TEST(KillSub, FireNeedsADrawStrictlyBelowItsChance) {
  struct Case { float u; int32_t after; int draws; };
  const Case cases[] = {{0.5f, 0, 4}, {0.25f, 3, 3}};
  for (const Case& c : cases) {
    auto m = DoomedAndImmortal(1);
    m->S.PFIRE = 0.5f;
    AddTree(*m, 1, 1, 30.0f);         // suppression and background draws
    PrimeNextDraw(m->rng, c.u, 2);   // the third draw is the fire draw
    const RandomStream before = m->rng;
    orvane::KILLSUB(*m);
    EXPECT_EQ(m->P.DISTURB(1), c.after) << "fire draw " << c.u;
    ExpectAdvancedBy(before, m->rng, c.draws);
  }
}

TEST(KillSub, PlotsDrawInAscendingOrderFromOneStream) {
  // Plot 1: a doomed tree (2 draws) and the disturbance draws (2); plot 2: empty; plot 3:
  // a suppressed tree whose suppression draw is the stream's fifth.
  for (bool fifthKills : {true, false}) {
    const int32_t seed = procb::SeedWhere(6, [&](const std::vector<float>& u) {
      return (u[4] < 0.9f) == fifthKills;
    });
    auto m = DoomedAndImmortal(3);
    orvane::SeedRandom(m->rng, seed);
    AddTree(*m, 1, 1, 30.0f);
    AddTree(*m, 3, 2, 50.0f, 1, 0.0f);
    const RandomStream before = m->rng;
    orvane::KILLSUB(*m);
    EXPECT_EQ(m->P.NTREE(1), 0);
    EXPECT_EQ(m->P.NTREE(3), fifthKills ? 0 : 1);
    EXPECT_EQ(m->P.NDEAD(3), fifthKills ? 1 : 0);
    ExpectAdvancedBy(before, m->rng, 4 + 2 + (fifthKills ? 2 : 0));
  }
}

}  // namespace
