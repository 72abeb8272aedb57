// The bounds-checked tables and the elevation list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "records/elevations.h"
#include "records/records.h"
#include "records/table.h"

using namespace records;

namespace {

TEST(Table1, InBoundsAndOutOfBounds) {
  Table1<int, 3> t("DBH");
  t.Fill(5);
  t(1) = 1;
  t(3) = 3;
  // Only t(2) still holds the fill value, so the sum is 1 + 5 + 3 = 9.
  EXPECT_EQ(t(1) + t(2) + t(3), 9);
  EXPECT_EQ(t.Size(), 3);
  // Valid indexes run from 1 to 3, so 0 and 4 sit just outside; the int extremes could overflow a
  // check that did arithmetic on the index first.
  for (int bad : {0, 4, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
    try {
      t(bad) = 0;
      FAIL() << bad;
    } catch (const RunError& e) {
      // The report must carry both the table's name and the offending index.
      EXPECT_NE(std::string(e.what()).find("DBH"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(std::to_string(bad)), std::string::npos) << e.what();
    }
  }
  const Table1<int, 3>& c = t;
  EXPECT_THROW(c(0), RunError);
}

TEST(Table2, InBoundsAndOutOfBounds) {
  Table2<float, 2, 3> t("AL");
  t.Fill(0.0f);
  t(2, 3) = 1.5f;
  EXPECT_EQ(t(2, 3), 1.5f);
  EXPECT_EQ(t.Size1(), 2);
  EXPECT_EQ(t.Size2(), 3);
  EXPECT_THROW(t(3, 1), RunError);
  EXPECT_THROW(t(1, 4), RunError);
  EXPECT_THROW(t(0, 0), RunError);
  // A valid first index must not hide a bad second one.
  try {
    t(1, 0);
    FAIL();
  } catch (const RunError& e) {
    EXPECT_NE(std::string(e.what()).find("AL"), std::string::npos);
  }
}

TEST(GrowTable, AppendAndBounds) {
  GrowTable<int> g("SPECIES");
  EXPECT_THROW(g(1), RunError);
  g.Append(7);
  g.Append(8);
  EXPECT_EQ(g.Size(), 2);
  EXPECT_EQ(g(2), 8);
  EXPECT_THROW(g(3), RunError);
  EXPECT_THROW(g(0), RunError);
  try {
    // An index too wide for 32 bits must still end in a RunError that names the table.
    g(int64_t{1} << 40);
    FAIL();
  } catch (const RunError& e) {
    EXPECT_NE(std::string(e.what()).find("SPECIES"), std::string::npos);
  }
  g.Clear();
  EXPECT_EQ(g.Size(), 0);
}

TEST(TruncToInt, Defined) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(TruncToInt(std::nanf("")), 0);
  EXPECT_EQ(TruncToInt(inf), INT32_MAX);
  EXPECT_EQ(TruncToInt(-inf), INT32_MIN);
  EXPECT_EQ(TruncToInt(3.0e9f), INT32_MAX);
  EXPECT_EQ(TruncToInt(-3.0e9f), INT32_MIN);
  EXPECT_EQ(TruncToInt(2.9f), 2);
  EXPECT_EQ(TruncToInt(-2.9f), -2);
  EXPECT_EQ(TruncToInt(-0.5f), 0);
  // 2147483648.0f is 2^31, one past INT32_MAX, so it saturates; -2^31 on the next line is exactly
  // INT32_MIN and fits.
  EXPECT_EQ(TruncToInt(2147483648.0f), INT32_MAX);
  EXPECT_EQ(TruncToInt(-2147483648.0f), INT32_MIN);
  // 2147483647.5 and -2147483648.9 truncate into range, while -2147483649.0 is past it and
  // saturates.
  EXPECT_EQ(TruncToInt(2147483647.5), INT32_MAX);
  EXPECT_EQ(TruncToInt(-2147483648.9), INT32_MIN);
  EXPECT_EQ(TruncToInt(-2147483649.0), INT32_MIN);
  EXPECT_EQ(TruncToInt(1.0e300), INT32_MAX);
  EXPECT_EQ(TruncToInt(std::nan("")), 0);
}

TEST(Elevations, Steps) {
  const float nan = std::nanf("");
  EXPECT_EQ(ElevationSteps(1500, 2000, 100), 5);
  // 450 / 100 is 4.5, and the partial step is dropped.
  EXPECT_EQ(ElevationSteps(1500, 1950, 100), 4);
  EXPECT_EQ(ElevationSteps(1500, 1450, 100), 0);
  EXPECT_EQ(ElevationSteps(1500, 2000, 0), 0);
  EXPECT_EQ(ElevationSteps(1500, 2000, -100), 0);
  EXPECT_EQ(ElevationSteps(1500, 2000, nan), 0);
  // With the second height below the first the count is negative: -500 / 100 = -5.
  EXPECT_EQ(ElevationSteps(1000, 500, 100), -5);
  EXPECT_EQ(ElevationSteps(0, 1.0e30f, 1.0e-10f), INT32_MAX);  // saturates, no overflow
  EXPECT_EQ(ElevationSteps(nan, 2000, 100), 0);
}

TEST(Elevations, Keys) {
  EXPECT_EQ(ElevationKeyAt(800.5f, 100, 0), 800);
  EXPECT_EQ(ElevationKeyAt(800.5f, 100, 1), 900);
  // Truncation is toward zero; rounding down would give -51.
  EXPECT_EQ(ElevationKeyAt(-50.5f, 100, 0), -50);
  EXPECT_EQ(ElevationKeyAt(1500, 100, 5), 2000);
  EXPECT_EQ(ElevationAt(1500, 100, 3), 1800.0f);
  // 0 + 3 * 0.1 is about 0.3, which truncates to 0, so steps smaller than one can share a key.
  EXPECT_EQ(ElevationKeyAt(0.0f, 0.1f, 3), 0);
}

}  // namespace
