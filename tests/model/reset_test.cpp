/*
 * Checks what INITIAL clears before an elevation run and what it carries over. UsedModel dirties
 * the tables of every plot with values that differ from the reset ones, then each test calls
 * INITIAL once and reads the tables back. A table that INITIAL passes over therefore still shows
 * its leftover, which fails the clearing tests and is the expected result in the last one.
 */
#include <gtest/gtest.h>

#include "model/steps.h"
#include "tests/model/para_fixture.h"

namespace orvane {
namespace {

// A model whose plot tables hold leftovers of an earlier elevation run on every plot.
std::unique_ptr<Model> UsedModel(int32_t nspec, float soil0) {
  auto m = fixture::NewModel();
  m->S.NSPEC = nspec;
  m->S.NPLOT = 3;
  m->S.SOIL0 = soil0;
  PlotTables& P = m->P;
  // Runs to kPlots although NPLOT is 3, so that a reset stopping at NPLOT would leave dirty plots
  // behind.
  for (int j = 1; j <= kPlots; ++j) {
    P.NTREE(j) = 7;
    P.DISTURB(j) = -2;
    P.BINC(j) = 5.0f;
    P.DBINC(j) = 3.0f;
    P.HUMUS(j) = 0.25f * static_cast<float>(j);
    P.NDEAD(j) = 2;
    P.DEADSP(j, 1) = 1;
    P.DEADD(j, 1) = 12.0f;
    P.LEAFLIT(j) = P.BRANCHLIT(j) = P.WOODLIT(j) = P.ROOTLIT(j) = 4.0f;
    for (int c = 1; c <= kNClasses; ++c) P.FN(j, c) = 0.3f;
    for (int L = 1; L <= kLayers; ++L) P.AL(j, L) = P.AL2(j, L) = 0.2f;
    for (int k = 1; k <= kSpecies; ++k) P.SEEDTR(j, k) = P.SPROUT(j, k) = 1.0f;
    for (int i = 1; i <= kSlots; ++i) {
      P.DBH(j, i) = 9.0f;
      P.ICB(j, i) = 4;
      P.ISPEC(j, i) = 2;
    }
  }
  P.DCL(1, 1) = 17.0f;
  return m;
}

TEST(Initial, EmptiesEveryPlotAtFullLight) {
  auto m = UsedModel(10, 50.0f);
  INITIAL(*m);
  const PlotTables& P = m->P;
  for (int j = 1; j <= kPlots; ++j) {  // plots above NPLOT too
    ASSERT_EQ(P.NTREE(j), 0) << j;
    ASSERT_EQ(P.DISTURB(j), 0) << j;
    ASSERT_EQ(P.BINC(j), 0.0f) << j;
    for (int c = 1; c <= kNClasses; ++c) ASSERT_EQ(P.FN(j, c), 1.0f);
    for (int L = 1; L <= kLayers; ++L) {
      ASSERT_EQ(P.AL(j, L), 1.0f);
      ASSERT_EQ(P.AL2(j, L), 1.0f);
    }
    for (int i = 1; i <= kSlots; ++i) {
      ASSERT_EQ(P.DBH(j, i), 0.0f);
      ASSERT_EQ(P.ICB(j, i), 1);
      ASSERT_EQ(P.ISPEC(j, i), 0);
    }
    // Each of the four pools starts at 4.0, so one missed pool would leave the sum at 4.0.
    ASSERT_EQ(P.LEAFLIT(j) + P.BRANCHLIT(j) + P.WOODLIT(j) + P.ROOTLIT(j), 0.0f);
  }
}

TEST(Initial, DerivesTheSoilPoolsFromTheInitialDepth) {
  auto m = UsedModel(10, 50.0f);
  INITIAL(*m);
  for (int j = 1; j <= kPlots; ++j) {
    // The depth equals SOIL0 exactly, while the pools below are computed and may differ by
    // rounding.
    EXPECT_EQ(m->P.SOILD(j), 50.0f);
    EXPECT_FLOAT_EQ(m->P.SOILN(j), 0.1f);
    EXPECT_FLOAT_EQ(m->P.NPOOL(j), 0.15f);
    EXPECT_FLOAT_EQ(m->P.SOILOM(j), 1.0f);
  }
}

TEST(Initial, ClearsSeedAndSproutFlagsOfTheSpeciesInUseOnly) {
  auto m = UsedModel(10, 50.0f);
  INITIAL(*m);
  for (int j = 1; j <= kPlots; ++j) {
    for (int k = 1; k <= kSpecies; ++k) {
      // NSPEC is 10, so columns 11 to kSpecies keep the 1.0 from UsedModel.
      const float expected = k <= 10 ? 0.0f : 1.0f;
      ASSERT_EQ(m->P.SEEDTR(j, k), expected) << j << "," << k;
      ASSERT_EQ(m->P.SPROUT(j, k), expected) << j << "," << k;
    }
  }
}

TEST(Initial, KeepsHumusDeadTreesAndTheLastClassTable) {
  auto m = UsedModel(10, 50.0f);
  INITIAL(*m);
  const PlotTables& P = m->P;
  for (int j = 1; j <= kPlots; ++j) {
    EXPECT_EQ(P.HUMUS(j), 0.25f * static_cast<float>(j));
    EXPECT_EQ(P.NDEAD(j), 2);
    EXPECT_EQ(P.DEADSP(j, 1), 1);
    EXPECT_EQ(P.DEADD(j, 1), 12.0f);
    EXPECT_EQ(P.DBINC(j), 3.0f);  // the canopy pass after the reset sets it
  }
  EXPECT_EQ(P.DCL(1, 1), 17.0f);
}

}  // namespace
}  // namespace orvane
