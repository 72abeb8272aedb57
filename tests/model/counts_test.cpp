/*
 * Checks the step counts against the year predicates. One test walks whole runs year by year and
 * counts what the predicates accept, another fixes counts and spacing for chosen settings, and the
 * last fixes the remainder rule itself. The walk only proves that counts and predicates agree, so
 * the literal values of the other tests are needed to catch an error that both share.
 */
#include "model/counts.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(OutputCounts, HeaderCountsEqualTheTimeStepsOfTheYearLoop) {
  // The counts must equal what the year loop writes, for every setting, short runs included.
  for (int32_t nyears = 1; nyears <= 620; ++nyears) {
    // NOUT 700 exceeds the longest run, so year 1 is its only output year. With NOUT 1 no year
    // leaves remainder 1, and both counts must be 0.
    for (int32_t nout : {1, 2, 3, 5, 7, 10, 11, 25, 100, 700}) {
      int32_t outputs = 0, structures = 0;
      for (int32_t year = 1; year <= nyears; ++year) {
        if (!IsOutputYear(year, nout)) continue;
        ++outputs;
        if (IsStructureYear(year, nyears, nout)) ++structures;
      }
      ASSERT_EQ(OutputSteps(nyears, nout), outputs) << nyears << " years, NOUT " << nout;
      ASSERT_EQ(StructureSteps(nyears, nout), structures) << nyears << " years, NOUT " << nout;
    }
  }
}

TEST(OutputCounts, KnownSettings) {
  struct Case {
    int32_t nyears, nout, outputs, spacing, structures;
  };
  const Case cases[] = {
      {500, 10, 50, 5, 10},  // structure years 1, 51, ..., 451
      {150, 10, 15, 1, 15},  // every output year is a structure year
      {105, 10, 11, 1, 11},
      {99, 10, 10, 1, 10},   // spacing 0 taken as 1
      {1, 10, 1, 1, 1},
      {100, 10, 10, 1, 10},
      {1000, 10, 100, 10, 10},
      {111, 10, 12, 1, 12},
      {250, 10, 25, 2, 13},
      {500, 1, 0, 50, 0},    // NOUT = 1 writes nothing
      {9999, 2, 5000, 499, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputSteps(c.nyears, c.nout), c.outputs) << c.nyears << "/" << c.nout;
    EXPECT_EQ(StructureSpacing(c.nyears, c.nout), c.spacing) << c.nyears << "/" << c.nout;
    EXPECT_EQ(StructureSteps(c.nyears, c.nout), c.structures) << c.nyears << "/" << c.nout;
  }
}

TEST(OutputCounts, OutputYearsLeaveRemainderOne) {
  EXPECT_TRUE(IsOutputYear(1, 10));
  EXPECT_TRUE(IsOutputYear(491, 10));
  EXPECT_FALSE(IsOutputYear(10, 10));
  EXPECT_FALSE(IsOutputYear(1, 1));
  EXPECT_TRUE(IsOutputYear(3, 2));
}

}  // namespace
}  // namespace orvane
