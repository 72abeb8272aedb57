// The yearly establishment: the weights by disturbance state, the number of saplings, the
// species draws and their placement, the sapling diameters and the count-down of the state.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/steps.h"
#include "procb_fixture.h"

namespace {

using orvane::RandomStream;
using procb::AddTree;
using procb::ExpectAdvancedBy;
using procb::MakeStand;
using procb::PrimeNextDraw;

// `k` counts species from 1 as ISPEC does, and `dbh` is already raised to the minimum of 1.0, so
// both fields compare directly with the plot tables.
struct Sapling {
  int k;
  float dbh;
};

// The saplings a plot receives for weights `w` (species 1 ..) and `nnew` species draws,
// taking the draws from `rng`: species draws first, then one GAUSS per sapling in slot order.
std::vector<Sapling> ExpectedSaplings(RandomStream& rng, const std::vector<float>& w, int nnew) {
  // Sum and bounds are accumulated in single precision, species by species. The tests compare
  // results exactly, so another order of addition or a wider type could move a bound past a draw.
  // For weights 101, 22 and 4 the sum is 127 and the bounds are about 0.795, 0.969 and 1.
  float sum = 0.0f;
  for (float x : w) sum = sum + x;
  std::vector<float> cum(w.size());
  float c = 0.0f;
  for (size_t k = 0; k < w.size(); ++k) cum[k] = c = w[k] / sum + c;
  std::vector<int> count(w.size(), 0);
  for (int n = 0; n < nnew; ++n) {
    float u;
    orvane::UniformDraw(rng, u);
    for (size_t k = 0; k < w.size(); ++k) {
      // The first bound above the draw wins. A species of weight 0 has the same bound as the one
      // before it and so is never chosen. A draw at or above the last bound raises no count, so
      // fewer than `nnew` saplings can result.
      if (u < cum[k]) {
        ++count[k];
        break;
      }
    }
  }
  std::vector<Sapling> out;
  // Diameters are drawn only after all species draws are done, and by ascending species rather
  // than in draw order. Merging the two loops would hand the random numbers out differently and
  // break every exact comparison.
  for (size_t k = 0; k < w.size(); ++k) {
    for (int s = 0; s < count[k]; ++s) {
      // Only the lower limit of 1.0 is applied here; nothing caps the diameter from above, so an
      // upper limit has to come out of GAUSS itself.
      const float d = 2.0f + orvane::GAUSS(rng);
      out.push_back({static_cast<int>(k) + 1, d < 1.0f ? 1.0f : d});
    }
  }
  return out;
}

void ExpectSaplingsAt(const orvane::Model& m, int j, int first, const std::vector<Sapling>& want) {
  // The count includes the `first - 1` trees already on the plot. A wrong count ends this helper
  // before the slots are compared, but the calling test goes on, since ASSERT returns only from
  // the function it stands in.
  ASSERT_EQ(m.P.NTREE(j), first - 1 + static_cast<int>(want.size()));
  for (size_t n = 0; n < want.size(); ++n) {
    const int i = first + static_cast<int>(n);
    EXPECT_EQ(m.P.ISPEC(j, i), want[n].k) << "slot " << i;
    EXPECT_EQ(m.P.DBH(j, i), want[n].dbh) << "slot " << i;
    EXPECT_EQ(m.P.ICB(j, i), 1) << "slot " << i;
  }
}

// The stream is more than its state and draw count: GAUSSSET and GSET hold a deviate waiting for
// the next GAUSS call. Two streams that differ only there would give different diameters later, so
// all four fields are compared.
void ExpectSameStream(const RandomStream& want, const RandomStream& got) {
  EXPECT_EQ(got.state, want.state);
  EXPECT_EQ(got.draws, want.draws);
  EXPECT_EQ(got.GAUSSSET, want.GAUSSSET);
  EXPECT_EQ(got.GSET, want.GSET);
}

// Three species with distinct seed input, seed-tree and sprouting terms; species 1 has a
// seed tree on plot 1 and species 2 a sprout.
std::unique_ptr<orvane::Model> ThreeSources(bool flags) {
  auto m = MakeStand(1, 3);
  const float seedin[] = {1.0f, 2.0f, 4.0f};
  const float sproutr[] = {10.0f, 20.0f, 40.0f};
  // The values are spaced so that a weight reveals its terms: with flags in the normal state,
  // species 1 gets 100 x 1 + 1 + 10 x 0 = 101 and species 2 gets 100 x 0 + 2 + 20 x 1 = 22.
  for (int k = 1; k <= 3; ++k) {
    m->SP.SEEDIN(k) = seedin[k - 1];
    m->SP.SEEDLOC(k) = 100.0f;
    m->SP.SPROUTR(k) = sproutr[k - 1];
  }
  if (flags) {
    m->P.SEEDTR(1, 1) = 1.0f;
    m->P.SPROUT(1, 2) = 1.0f;
  }
  return m;
}

TEST(NewSub, WeightsFollowTheDisturbanceState) {
  struct Case {
    const char* what;
    int32_t disturb, after;
    bool flags;
    std::vector<float> w;
  };
  const Case cases[] = {
      {"fire: SEEDIN x seed tree + SPROUTR x sprout", 3, 2, true, {1.0f, 20.0f, 0.0f}},
      {"fire, last year of the state", 1, 0, true, {1.0f, 20.0f, 0.0f}},
      {"normal: SEEDLOC x seed tree + SEEDIN + SPROUTR x sprout", 0, 0, true, {101.0f, 22.0f, 4.0f}},
      {"normal without flags: SEEDIN alone", 0, 0, false, {1.0f, 2.0f, 4.0f}},
      {"windthrow: SEEDIN alone", -3, -2, true, {1.0f, 2.0f, 4.0f}},
      {"windthrow, last year of the state", -1, 0, true, {1.0f, 2.0f, 4.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto m = ThreeSources(c.flags);
    m->P.DISTURB(1) = c.disturb;
    // The expectation runs on a copy of the stream taken before NEWSUB, so both start from the
    // same state and the two can be compared afterwards.
    RandomStream expect = m->rng;
    const std::vector<Sapling> want = ExpectedSaplings(expect, c.w, 10);  // 60 m2 / 6 at full potential
    orvane::NEWSUB(*m);
    ExpectSaplingsAt(*m, 1, 1, want);
    ExpectSameStream(expect, m->rng);
    // The state moves one year towards 0 from either side, 3 to 2 and -3 to -2, and a state of 0
    // stays there.
    EXPECT_EQ(m->P.DISTURB(1), c.after);
    if (c.w[2] == 0.0f) {
      for (const Sapling& s : want) EXPECT_NE(s.k, 3) << "a species of weight 0 gets no sapling";
    }
  }
}

// In the fire state each weight is SEEDIN x 0 + SPROUTR x 0 without flags, so the sum is 0. The
// plot is then left before the count-down as well as before the draws, which is why the state
// stays at 3.
TEST(NewSub, BurntPlotWithoutFlagsIsPassedOverAndKeepsItsState) {
  auto m = ThreeSources(false);
  m->P.DISTURB(1) = 3;
  const RandomStream before = m->rng;
  orvane::NEWSUB(*m);
  EXPECT_EQ(m->P.NTREE(1), 0);
  EXPECT_EQ(m->P.DISTURB(1), 3);
  ExpectAdvancedBy(before, m->rng, 0);
}

TEST(NewSub, SaplingsJoinBehindTreesGroupedBySpeciesNotDrawOrder) {
  // First draw goes to species 3, second to species 1 (equal weights: bounds 1/3, 2/3).
  const int32_t seed = procb::SeedWhere(2, [](const std::vector<float>& u) {
    return u[0] > 0.7f && u[1] < 0.3f;
  });
  auto m = MakeStand(1, 3);
  orvane::SeedRandom(m->rng, seed);
  // Two trees fill slots 1 and 2, so the saplings are expected from slot 3. Their species, 2 and
  // 3, would break the ascending order if they were part of the check below.
  AddTree(*m, 1, 2, 40.0f, 9);
  AddTree(*m, 1, 3, 20.0f, 4);
  RandomStream expect = m->rng;
  const std::vector<Sapling> want = ExpectedSaplings(expect, {1.0f, 1.0f, 1.0f}, 10);
  orvane::NEWSUB(*m);
  EXPECT_EQ(m->P.DBH(1, 1), 40.0f);
  EXPECT_EQ(m->P.ICB(1, 2), 4);
  ExpectSaplingsAt(*m, 1, 3, want);
  // The loop starts at 4 so that the first pair compared is slots 3 and 4, both saplings.
  for (int i = 4; i <= m->P.NTREE(1); ++i) EXPECT_LE(m->P.ISPEC(1, i - 1), m->P.ISPEC(1, i));
  // Species 1 stands first although the first draw went to species 3, which shows that the slots
  // follow species and not draws.
  EXPECT_EQ(m->P.ISPEC(1, 3), 1);
  ExpectSameStream(expect, m->rng);
}

// The number is INT(min(AREA / 6, MAXTREE - NTREE) x best potential). Room limits the number
// before the potential is applied: with 27 of 30 trees, min(10, 3) x 0.5 = 1.5 gives 1, while
// limiting afterwards would give min(5, 3) = 3.
TEST(NewSub, SaplingCountFollowsBestPotentialAndRoom) {
  struct Case {
    float area;
    int32_t maxtree, ntree;
    float fdrt1, fdrt2;   // best potential is the larger
    int nnew;
  };
  const Case cases[] = {
      {60.0f, 30, 0, 1.0f, 1.0f, 10},    // area: 60 / 6
      {60.0f, 30, 25, 1.0f, 1.0f, 5},    // room: 30 - 25
      {60.0f, 30, 0, 0.5f, 0.2f, 5},
      {60.0f, 30, 0, 0.3f, 0.6f, 6},     // the best species' potential, not the sum
      {60.0f, 30, 27, 0.5f, 0.5f, 1},    // INT(3 x 0.5)
      {12.0f, 30, 0, 0.45f, 0.45f, 0},   // INT(0.9): no draw, but the count-down runs
      {600.0f, 300, 0, 0.37f, 0.1f, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "AREA " << c.area << " NTREE " << c.ntree << " FDRT "
                                    << c.fdrt1 << "/" << c.fdrt2);
    auto m = MakeStand(1, 2);
    m->S.AREA = c.area;
    m->S.MAXTREE = c.maxtree;
    m->SP.FDRT(1) = c.fdrt1;
    m->SP.FDRT(2) = c.fdrt2;
    m->P.DISTURB(1) = -2;
    for (int i = 0; i < c.ntree; ++i) AddTree(*m, 1, 1, 10.0f);
    RandomStream expect = m->rng;
    // Windthrow weights: SEEDIN (1) times the potential, which is the drought factor here.
    const std::vector<Sapling> want = ExpectedSaplings(expect, {c.fdrt1, c.fdrt2}, c.nnew);
    orvane::NEWSUB(*m);
    ExpectSaplingsAt(*m, 1, c.ntree + 1, want);
    ExpectSameStream(expect, m->rng);
    EXPECT_EQ(m->P.DISTURB(1), -1);
  }
}

// The seed tree gives the plot a positive weight, so only the lack of room can stop it. Unlike a
// plot whose sapling number rounds down to 0, a full plot does not count its state down.
TEST(NewSub, FullPlotIsPassedOver) {
  auto m = MakeStand(1, 1);
  m->P.DISTURB(1) = 3;
  m->P.SEEDTR(1, 1) = 1.0f;
  for (int i = 0; i < m->S.MAXTREE; ++i) AddTree(*m, 1, 1, 10.0f);
  const RandomStream before = m->rng;
  orvane::NEWSUB(*m);
  EXPECT_EQ(m->P.NTREE(1), m->S.MAXTREE);
  EXPECT_EQ(m->P.DISTURB(1), 3);
  ExpectAdvancedBy(before, m->rng, 0);
}

// The two limits treat equality differently: a potential counts from 0.001 upwards, while the
// weight sum must exceed 0.001. With SEEDIN 2 the sum is 0.002 and the plot is handled; with
// SEEDIN 1 it is exactly 0.001 and is not. No sapling appears in either case, so DISTURB alone
// tells them apart.
TEST(NewSub, PotentialFloorAndWeightThresholdDecidePassingOver) {
  struct Case {
    const char* what;
    float fdrt, seedin;
    int32_t after;   // from windthrow state -2
  };
  const Case cases[] = {
      {"potential exactly 0.001 counts", 0.001f, 2.0f, -1},
      {"potential below 0.001 is none", std::nextafter(0.001f, 0.0f), 2.0f, -2},
      {"weight sum exactly 0.001 is passed over", 0.001f, 1.0f, -2},
  };
  for (const Case& c : cases) {
    auto m = MakeStand(1, 1);
    m->SP.FDRT(1) = c.fdrt;
    m->SP.SEEDIN(1) = c.seedin;
    m->P.DISTURB(1) = -2;
    const RandomStream before = m->rng;
    orvane::NEWSUB(*m);
    EXPECT_EQ(m->P.DISTURB(1), c.after) << c.what;
    EXPECT_EQ(m->P.NTREE(1), 0) << c.what;
    ExpectAdvancedBy(before, m->rng, 0);  // 10 x 0.001 saplings: none drawn
  }
}

// The dark and bright values are swapped between AL and AL2, so the presence of saplings tells
// which profile was read: AL2 for LWT 10, AL for LWT 9.
TEST(NewSub, LightAtLayerThreeFromProfileOfLeafWeight) {
  struct Case { int lwt; float al, al2; bool establishes; };
  const Case cases[] = {
      {10, 0.05f, 1.0f, true}, {10, 1.0f, 0.05f, false},
      {9, 0.05f, 1.0f, false}, {9, 1.0f, 0.05f, true},
  };
  for (const Case& c : cases) {
    auto m = MakeStand(1, 1);
    m->SP.LWT(1) = c.lwt;
    m->P.AL.Fill(0.0f);   // only layer 3 is read
    m->P.AL2.Fill(0.0f);
    m->P.AL(1, 3) = c.al;
    m->P.AL2(1, 3) = c.al2;  // class 3 has no light response below 0.07
    orvane::NEWSUB(*m);
    EXPECT_EQ(m->P.NTREE(1) > 0, c.establishes) << "LWT " << c.lwt << " AL " << c.al;
  }
}

TEST(NewSub, SpeciesDrawAtOrPastCumulativeWeight) {
  struct Case { int nspec; float u; int species; };   // species 0: no sapling
  const Case cases[] = {
      {1, 1.0f, 0},    // a draw of exactly 1 is not below CUM(NSPEC) = 1
      {2, 0.5f, 2},    // equal to CUM(1) goes to the next species
      {2, 0.49f, 1},
  };
  for (const Case& c : cases) {
    auto m = MakeStand(1, c.nspec);
    m->S.AREA = 6.0f;  // one species draw
    m->P.DISTURB(1) = -1;
    PrimeNextDraw(m->rng, c.u);
    RandomStream expect = m->rng;
    procb::Advance(expect, 1);
    // Only a placed sapling takes a diameter deviate. A species draw that hits no species still
    // advances the stream by one, but no GAUSS call follows it.
    if (c.species != 0) orvane::GAUSS(expect);
    orvane::NEWSUB(*m);
    ASSERT_EQ(m->P.NTREE(1), c.species != 0 ? 1 : 0) << "draw " << c.u;
    if (c.species != 0) {
      EXPECT_EQ(m->P.ISPEC(1, 1), c.species) << "draw " << c.u;
    }
    ExpectSameStream(expect, m->rng);
    EXPECT_EQ(m->P.DISTURB(1), 0) << "the draw counts even when it places nothing";
  }
}

TEST(NewSub, WaitingDeviateGivesFirstSaplingDiameter) {
  struct Case { float gset; float dbh; };
  // The deviate is halved before it is added to 2, and the result stays within 1 to 3: 1.0 gives 2
  // + 0.5 = 2.5, -0.5 gives 1.75, 3.0 gives 3.0 instead of 3.5, and -5.0 gives 1.0 instead of
  // -0.5.
  const Case cases[] = {{1.0f, 2.5f}, {3.0f, 3.0f}, {-5.0f, 1.0f}, {-0.5f, 1.75f}};
  for (const Case& c : cases) {
    auto m = MakeStand(1, 1);
    m->S.AREA = 6.0f;
    m->rng.GAUSSSET = 1;
    m->rng.GSET = c.gset;
    const RandomStream before = m->rng;
    orvane::NEWSUB(*m);
    ASSERT_EQ(m->P.NTREE(1), 1);
    EXPECT_EQ(m->P.DBH(1, 1), c.dbh) << "waiting deviate " << c.gset;
    EXPECT_EQ(m->rng.GAUSSSET, 0);
    ExpectAdvancedBy(before, m->rng, 1);  // the species draw only
  }
}

TEST(NewSub, PlotsDrawInAscendingOrderAndDiametersStayWithinOneToThree) {
  auto m = MakeStand(4, 2);
  m->S.AREA = 600.0f;
  m->S.MAXTREE = 300;
  // Setting the count alone is enough to make the plot full; its tree slots stay unfilled.
  m->P.NTREE(3) = 300;  // full: passed over between plots 2 and 4
  RandomStream expect = m->rng;
  std::vector<std::vector<Sapling>> want;
  // The three expectations come from one continuous stream and belong to plots 1, 2 and 4. If plot
  // 3 took even one draw, the saplings of plot 4 and the final stream would differ.
  for (int plot = 0; plot < 3; ++plot) want.push_back(ExpectedSaplings(expect, {1.0f, 1.0f}, 100));
  orvane::NEWSUB(*m);
  ExpectSaplingsAt(*m, 1, 1, want[0]);
  ExpectSaplingsAt(*m, 2, 1, want[1]);
  ExpectSaplingsAt(*m, 4, 1, want[2]);
  ExpectSameStream(expect, m->rng);
  for (int j : {1, 2, 4}) {
    for (int i = 1; i <= m->P.NTREE(j); ++i) {
      EXPECT_GE(m->P.DBH(j, i), 1.0f);
      EXPECT_LE(m->P.DBH(j, i), 3.0f);
    }
  }
}

}  // namespace
