// Allometries and response functions against values computed independently in double
// precision and rounded to single precision.
#include "model/allometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "records/records.h"

namespace orvane {
namespace {

// A species of DBHMAX 100 cm and HMAX 3000 cm: B2 = 2 x 2870/100, B3 = 2870/100^2.
constexpr float kB2 = 57.4f;
// The 2870 is 3000 less the 130 cm that the height starts from at zero diameter, so 130 + 57.4 x
// 100 - 0.287 x 100^2 gives back 3000 cm.
constexpr float kB3 = 0.287f;

// The tolerance scales with the expected value; the added 1e-7 keeps it above zero where a table
// expects exactly 0.
void ExpectClose(float expected, float actual, float rel) {
  EXPECT_NEAR(expected, actual, rel * std::fabs(expected) + 1e-7f);
}

// Diameters are in centimetres and heights come back in metres: at 20 cm, 130 + 1148 - 114.8 =
// 1163.2 cm, or 11.632 m. Nothing holds the height at its maximum, so at 200 cm the parabola is
// back down at 1.3 m.
TEST(Allometry, HeightFollowsTheParabolaThroughMaximumHeight) {
  struct Case { float d, h; } cases[] = {{0.0f, 1.3f}, {20.0f, 11.632f}, {50.0f, 22.825f}, {100.0f, 30.0f},
                                         {200.0f, 1.3f}};
  for (const auto& c : cases) ExpectClose(c.h, HEIGHT(c.d, kB2, kB3), 2e-6f);
}

// Below the cap the area is 0.16 x d^2.1. Past 80 cm the results must equal the 80 cm one exactly,
// hence EXPECT_EQ.
TEST(Allometry, LeafAreaIsCappedAtEightyCentimetres) {
  ExpectClose(202.33669f, ALEAF(30.0f, 0.16f, 2.1f), 2e-6f);
  const float at80 = ALEAF(80.0f, 0.16f, 2.1f);
  ExpectClose(1587.1171f, at80, 2e-6f);
  EXPECT_EQ(at80, ALEAF(80.5f, 0.16f, 2.1f));
  EXPECT_EQ(at80, ALEAF(300.0f, 0.16f, 2.1f));
  EXPECT_EQ(0.0f, ALEAF(0.0f, 0.16f, 2.1f));
}

TEST(Allometry, WoodHasNoCap) {
  ExpectClose(350.82538f, WOOD(30.0f, 0.1f, 2.4f), 2e-6f);
  ExpectClose(9773.1592f, WOOD(120.0f, 0.1f, 2.4f), 2e-6f);
}

// At 50 cm the height is 2282.5 cm, and 170 x 50 x (1 - 50 x 2282.5 / (100 x 3000)) / (260 + 3 x
// 57.4 x 50 - 4 x 0.287 x 50^2) = 5266.46 / 6000 = 0.87774.
TEST(Allometry, OptimalIncrementRisesThenFallsToZeroAtMaximumDiameter) {
  struct Case { float d, inc; } cases[] = {{1.0f, 0.394138f},  {5.0f, 0.7728592f}, {10.0f, 0.8899598f},
                                           {20.0f, 0.9665746f}, {30.0f, 0.9759636f}, {50.0f, 0.8777431f},
                                           {99.0f, 0.02805266f}};
  // The tolerance is wider here because near the maximum diameter the growth factor is a small
  // difference of nearly equal numbers, which magnifies single-precision rounding.
  for (const auto& c : cases) ExpectClose(c.inc, OPTINC(c.d, 170.0f, kB2, kB3), 2e-5f);
  EXPECT_EQ(0.0f, OPTINC(0.0f, 170.0f, kB2, kB3));
  EXPECT_NEAR(0.0f, OPTINC(100.0f, 170.0f, kB2, kB3), 1e-4f);
  EXPECT_EQ(0.0f, OPTINC(101.0f, 170.0f, kB2, kB3));  // negative raw value
  EXPECT_EQ(0.0f, OPTINC(150.0f, 170.0f, kB2, kB3));
}

TEST(Allometry, LightResponseByShadeToleranceClass) {
  // Light levels 1.0, 0.5, 0.25, 0.1, 0.05 for classes 1 .. 5.
  const float lights[] = {1.0f, 0.5f, 0.25f, 0.1f, 0.05f};
  const float expected[5][5] = {
      {0.9896813f, 0.8960453f, 0.6700453f, 0.3401878f, 0.1687295f},
      {1.0f, 0.8262994f, 0.5349911f, 0.1939521f, 0.03516765f},
      {1.0f, 0.7344036f, 0.4047761f, 0.08082242f, 0.0f},
      {0.9945565f, 0.6423133f, 0.3073158f, 0.02187672f, 0.0f},
      {0.9913864f, 0.5677361f, 0.2357019f, 0.0f, 0.0f},
  };
  for (int c = 1; c <= 5; ++c)
    for (int l = 0; l < 5; ++l) {
      SCOPED_TRACE(testing::Message() << "class " << c << " light " << lights[l]);
      ExpectClose(expected[c - 1][l], ALF(c, lights[l]), 3e-6f);
    }
  // The response is zero at and below each class's zero point, never negative.
  EXPECT_EQ(0.0f, ALF(5, 0.11f));
  // The class 1 values fit 1 - exp(-4.62 x (light - 0.01)), which would be about -0.047 in
  // darkness without the clamp.
  EXPECT_EQ(0.0f, ALF(1, 0.0f));
}

TEST(Allometry, LeastCrownLightByShadeToleranceClass) {
  const float expected[] = {0.01f, 0.04f, 0.07f, 0.09f, 0.11f};
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(expected[c - 1], ALMIN(c));
}

// Each row fits a parabola clamped to 0 to 1. Class 1 follows -0.6274 + 3.6 r - 1.994 r^2, so
// ratio 0 gives 0 instead of -0.6274, and the value at 1.0 is already past the peak.
TEST(Allometry, NitrogenResponseByNitrogenClass) {
  const float ratios[] = {0.0f, 0.3f, 0.5f, 0.9f, 1.0f};
  const float expected[3][5] = {
      {0.0f, 0.27314f, 0.6741f, 0.99746f, 0.9786f},
      {0.0f, 0.4566f, 0.7628f, 1.0f, 0.9858f},   // 1.003 clamped at 0.9
      {0.2133f, 0.65874f, 0.8543f, 1.0f, 0.9883f},  // 1.002 clamped at 0.9
  };
  for (int c = 1; c <= 3; ++c)
    for (int r = 0; r < 5; ++r) {
      SCOPED_TRACE(testing::Message() << "class " << c << " ratio " << ratios[r]);
      ExpectClose(expected[c - 1][r], FERTF(c, ratios[r]), 3e-6f);
    }
  // Class 3 still gives 0.2133 at ratio 0, so only a negative ratio can exercise its lower clamp.
  EXPECT_EQ(0.0f, FERTF(3, -1.0f));
}

TEST(Allometry, ClassOutsideItsTableIsABoundsReport) {
  struct Case { int cls; const char* text; } light[] = {
      {0, "index 0 of table ALFC1 outside 1 to 5"}, {6, "index 6 of table ALFC1 outside 1 to 5"}};
  for (const auto& c : light) {
    try {
      ALF(c.cls, 0.5f);
      // Reached only if ALF returns normally; without it a missing throw would pass unnoticed.
      ADD_FAILURE() << "no report for class " << c.cls;
    } catch (const records::RunError& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(FERTF(0, 0.5f), records::RunError);
  EXPECT_THROW(FERTF(4, 0.5f), records::RunError);
  EXPECT_THROW(ALMIN(0), records::RunError);
  EXPECT_THROW(ALMIN(6), records::RunError);
}

// The values follow sqrt((tolerance - index) / tolerance): 0.4 and 0.1 give sqrt(0.75) = 0.8660.
// An index above the tolerance would put a negative number under the root, so the result there
// must be 0.
TEST(Allometry, DroughtResponse) {
  EXPECT_EQ(0.0f, DRTF(0.0f, 0.0f));  // no tolerance: no growth at any index
  EXPECT_EQ(0.0f, DRTF(0.0f, 0.3f));
  EXPECT_EQ(1.0f, DRTF(0.4f, 0.0f));
  ExpectClose(0.86602539f, DRTF(0.4f, 0.1f), 2e-6f);
  ExpectClose(0.63245553f, DRTF(0.5f, 0.3f), 2e-6f);
  EXPECT_EQ(0.0f, DRTF(0.4f, 0.4f));
  EXPECT_EQ(0.0f, DRTF(0.4f, 0.9f));
}

// The curve is 4 (d - min)(max - d) / (max - min)^2; at 1500 that is 4 x 900 x 1500 / 2400^2 =
// 0.9375. Its peak, midway at 1800, is exactly 1, so no upper clamp is needed.
TEST(Allometry, DegreeDayResponseIsAParabolaClampedBelowOnly) {
  EXPECT_EQ(0.0f, DEGDF(600.0f, 3000.0f, 600.0f));
  EXPECT_EQ(0.0f, DEGDF(600.0f, 3000.0f, 3000.0f));
  EXPECT_EQ(0.0f, DEGDF(600.0f, 3000.0f, 100.0f));
  EXPECT_EQ(0.0f, DEGDF(600.0f, 3000.0f, 4000.0f));
  EXPECT_EQ(1.0f, DEGDF(600.0f, 3000.0f, 1800.0f));
  ExpectClose(0.9375f, DEGDF(600.0f, 3000.0f, 1500.0f), 2e-6f);
  ExpectClose(0.55555558f, DEGDF(600.0f, 3000.0f, 1000.0f), 2e-6f);
}

// With the first argument at 10, the response climbs from 0 at depth 10 to 1 at depth 40; 25 lies
// halfway and gives 0.5, and depth 100 shows that it stays at 1.
TEST(Allometry, SoilDepthResponse) {
  struct Case { float d, sd, f; } cases[] = {
      {10.0f, 40.0f, 1.0f}, {10.0f, 100.0f, 1.0f}, {10.0f, 25.0f, 0.5f}, {10.0f, 10.0f, 0.0f}, {50.0f, 10.0f, 0.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.f, SDF(c.d, c.sd)) << c.d << " " << c.sd;
}

}  // namespace
}  // namespace orvane
