// The weather step: its two helper curves, the year's climate on fixed weather (spreads 0),
// the draws it takes from the stream and the reading of the correction table.
#include "model/weather.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "model/allometry.h"
#include "tests/model/model_fixture.h"
#include "model/random.h"
#include "model/steps.h"
#include "records/records.h"
#include "tests/support/testutil.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Months = std::array<float, 12>;

constexpr int kRow = 12;  // the site's row of the correction table in these tests
const Months kCorr = {0.8f, 0.85f, 1.0f, 1.1f, 1.25f, 1.3f, 1.3f, 1.2f, 1.05f, 0.95f, 0.8f, 0.75f};

// A correction table whose row kRow holds kCorr and every other row 9.0 (so that reading
// the wrong row shows at once).
std::string CorrectText() {
  std::string text;
  for (int r = 1; r <= kLatRows; ++r) {
    for (int mo = 0; mo < 12; ++mo) {
      text += ' ';
      text += r == kRow ? std::to_string(kCorr[mo]) : std::string("9.0");
    }
    text += "\r\n";
  }
  return text;
}

void ExpectRel(float expected, float actual, float rel = 1e-5f) {
  EXPECT_NEAR(expected, actual, rel * std::fabs(expected) + 1e-5f);
}

class WeatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.Path() / "PlotSite");
    WriteCorrect(CorrectText());
    m_ = fixture::NewModel(2);
    m_->S.LATROW = kRow;
    SeedRandom(m_->rng, 17);
  }
  void WriteCorrect(const std::string& text) { testutil::WriteFile(CorrectPath(), text); }
  fs::path CorrectPath() const { return dir_.Path() / "PlotSite" / "CORRECT.dat"; }
  void SetClimate(const Months& t, const Months& p) {
    for (int mo = 1; mo <= 12; ++mo) {
      m_->R.TMEAN(mo) = t[mo - 1];
      m_->R.PMEAN(mo) = p[mo - 1];
      m_->S.TSD(mo) = 0.0f;
      m_->S.PSD(mo) = 0.0f;
    }
  }
  void Run() { CLIMSUB(*m_, CorrectPath().string()); }

  testutil::TempDir dir_;
  std::unique_ptr<Model> m_;
};

TEST(WeatherCurves, TLineFindsTheThresholdDayBetweenMidMonths) {
  EXPECT_FLOAT_EQ(89.5f, TLINE(3, 4, 2.0f, 8.0f, 5.0f));
  EXPECT_FLOAT_EQ(303.5f, TLINE(10, 11, 9.0f, 1.0f, 5.0f));
  EXPECT_FLOAT_EQ(26.625f, TLINE(1, 2, 2.0f, 10.0f, 5.0f));
  EXPECT_FLOAT_EQ(46.0f, TLINE(1, 2, 4.0f, 5.0f, 5.0f));  // a month of exactly the threshold
  EXPECT_THROW(TLINE(0, 1, 2.0f, 8.0f, 5.0f), records::RunError);
  EXPECT_THROW(TLINE(12, 13, 2.0f, 8.0f, 5.0f), records::RunError);
}

TEST(WeatherCurves, ProductionIsTheLeastOfThreeCurves) {
  ExpectRel(12.903f, CMNPP(10.0f, 100.0f, 60.0f), 1e-4f);  // evapotranspiration curve least
  ExpectRel(9.822f, CMNPP(5.0f, 80.0f, 50.0f), 1e-4f);     // temperature curve least
  ExpectRel(8.331981f, CMNPP(8.5f, 49.0f, 62.07f), 1e-5f);  // precipitation curve least
  ExpectRel(-0.5871f, CMNPP(-3.0f, 50.0f, 0.0f), 1e-3f);   // below 2 cm evapotranspiration
  EXPECT_EQ(0.0f, CMNPP(10.0f, 0.0f, 60.0f));
}

TEST(WeatherCurves, ThornthwaiteExponent) {
  ExpectRel(0.49239f, HeatExponent(0.0f));
  ExpectRel(1.280015f, HeatExponent(50.0f));
  ExpectRel(2.18839f, HeatExponent(100.0f));
}

// A temperate year with a dry summer: season from mid-March to early November.
TEST_F(WeatherTest, TemperateYearOnFixedWeather) {
  SetClimate({-4, -2, 3, 9, 14, 18, 20, 19, 15, 9, 3, -2}, {4, 4, 5, 6, 5, 3, 2, 2, 3, 6, 5, 4});
  m_->S.FCPCT = 25.0f;
  m_->P.SOILD(1) = 50.0f;
  m_->P.SOILD(2) = 70.0f;
  m_->P.SOILN(1) = 0.1f;
  m_->P.SOILN(2) = 0.02f;
  fixture::SetSpecies(*m_, 1, {.DRCLASS = 9});  // DRTOL 0.4
  fixture::SetSpecies(*m_, 2, {.DRCLASS = 3, .DDMIN = 1000.0f, .DDMAX = 2000.0f});
  Run();
  const WeatherValues& w = m_->W;
  EXPECT_FLOAT_EQ(60.0f, w.SOILDAVG);
  EXPECT_FLOAT_EQ(15.0f, w.FC);
  EXPECT_FLOAT_EQ(9.0f, w.WP);
  EXPECT_FLOAT_EQ(8.5f, w.TANN);   // negative months count in the mean
  EXPECT_FLOAT_EQ(49.0f, w.PANN);  // frozen months' precipitation counts here ...
  EXPECT_EQ(0.0f, w.PM(1));        // ... but not in the soil
  EXPECT_EQ(0.0f, w.TM(12));
  EXPECT_FLOAT_EQ(2112.0f, m_->P.DDSUM);
  EXPECT_FLOAT_EQ(84.333336f, w.GSSTART);
  EXPECT_FLOAT_EQ(308.66666f, w.GSEND);
  ExpectRel(225.33333f, w.GSLEN);
  EXPECT_FLOAT_EQ(2.5f, w.DDSTART);
  EXPECT_FLOAT_EQ(2.5f, w.DDEND);
  EXPECT_FLOAT_EQ(2117.0f, w.DDTOT);
  ExpectRel(38.48093f, w.HEATI);
  ExpectRel(1.106263f, w.THEXP);
  EXPECT_EQ(0.0f, w.PETM(1));
  ExpectRel(12.8798f, w.PETM(7), 2e-5f);
  ExpectRel(62.07252f, w.PETANN);
  // June dries out part-way (20.59 days), July to September are dry throughout, October
  // starts at the wilting point and recovers (no dry days).
  ExpectRel(112.5941f, w.DRYSUM, 1e-4f);
  ExpectRel(0.499678f, w.DRYI, 1e-4f);
  EXPECT_FLOAT_EQ(15.0f, m_->P.SW);
  ExpectRel(8.331981f, w.NPP);
  // Plot 1: ratio 1.2 cut to 1; plot 2: ratio 0.24.
  ExpectRel(0.9786f, m_->P.FN(1, 1));
  ExpectRel(0.9858f, m_->P.FN(1, 2));
  ExpectRel(0.9883f, m_->P.FN(1, 3));
  ExpectRel(0.1218485f, m_->P.FN(2, 1), 1e-4f);
  ExpectRel(0.3406389f, m_->P.FN(2, 2), 1e-4f);
  ExpectRel(0.5843043f, m_->P.FN(2, 3), 1e-4f);
  EXPECT_FLOAT_EQ(DRTF(0.4f, w.DRYI), m_->SP.FDRT(1));
  ExpectRel(std::sqrt((0.8f - w.DRYI) / 0.8f), m_->SP.FDRT(2), 1e-4f);  // DRTOL 0.8
  EXPECT_FLOAT_EQ(DEGDF(600.0f, 3000.0f, 2117.0f), m_->SP.FDEG(1));
  EXPECT_EQ(0.0f, m_->SP.FDEG(2));  // above the upper limit
}

// A cold year below the threshold all year: no season limits, no degree-days.
TEST_F(WeatherTest, ColdYearWithoutGrowingSeasonLimits) {
  SetClimate({-12, -10, -6, -2, 1, 3, 4, 3, 1, -2, -6, -10}, {3, 3, 3, 4, 5, 6, 7, 6, 5, 4, 3, 3});
  m_->S.FCPCT = 25.0f;
  m_->S.CSLOPE = 0.9f;
  m_->P.SOILD(1) = m_->P.SOILD(2) = 40.0f;
  m_->P.SOILN(1) = m_->P.SOILN(2) = 0.08f;
  Run();
  const WeatherValues& w = m_->W;
  EXPECT_FLOAT_EQ(10.0f, w.FC);
  EXPECT_FLOAT_EQ(6.0f, w.WP);
  EXPECT_FLOAT_EQ(-3.0f, w.TANN);
  EXPECT_FLOAT_EQ(52.0f, w.PANN);
  EXPECT_EQ(0.0f, m_->P.DDSUM);
  EXPECT_EQ(1.0f, w.GSSTART);
  EXPECT_EQ(365.0f, w.GSEND);
  EXPECT_EQ(365.0f, w.GSLEN);
  EXPECT_EQ(0.0f, w.DDSTART);
  EXPECT_EQ(0.0f, w.DDEND);
  EXPECT_EQ(0.0f, w.DDTOT);
  ExpectRel(1.811102f, w.HEATI);
  ExpectRel(0.5245961f, w.THEXP);
  ExpectRel(37.01026f, w.PETANN);
  ExpectRel(78.93391f, w.DRYSUM, 1e-4f);  // 16.93 + 31 + 31; September starts at WP: 0
  ExpectRel(0.2162573f, w.DRYI, 1e-4f);
  ExpectRel(6.382918f, m_->P.SW, 1e-4f);
  ExpectRel(4.744731f, w.NPP);
  ExpectRel(0.9786f, m_->P.FN(2, 1));
}

TEST_F(WeatherTest, FirstSpringAndLastAutumnCrossingCount) {
  // Springs in pairs (1,2) and (3,4); autumns in (2,3), (9,10) and (11,12), the last one
  // with a mean of exactly 5 degC.
  SetClimate({2, 10, 4, 6, 12, 15, 16, 14, 9, 3, 6, 4}, Months{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  Run();
  EXPECT_FLOAT_EQ(26.625f, m_->W.GSSTART);
  EXPECT_FLOAT_EQ(1.875f, m_->W.DDSTART);
  EXPECT_FLOAT_EQ(334.0f, m_->W.GSEND);
  EXPECT_EQ(0.0f, m_->W.DDEND);
  EXPECT_FLOAT_EQ(308.375f, m_->W.GSLEN);
}

TEST_F(WeatherTest, MonthAtTheThresholdIsWarmButAddsNoDegreeDays) {
  SetClimate({4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, Months{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  Run();
  EXPECT_EQ(0.0f, m_->P.DDSUM);
  EXPECT_FLOAT_EQ(46.0f, m_->W.GSSTART);
  EXPECT_EQ(0.0f, m_->W.DDSTART);
  EXPECT_EQ(365.0f, m_->W.GSEND);
}

TEST_F(WeatherTest, FrozenYearHasNoEvapotranspirationAndNegativeProduction) {
  SetClimate({-12, -10, -6, -2, -1, 0, -0.5f, -1, -2, -4, -6, -10}, Months{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  m_->P.SW = 3.0f;
  m_->R.IYEAR = 2;  // the bucket starts from last year's 3 cm, below the wilting point
  Run();
  const WeatherValues& w = m_->W;
  for (int mo = 1; mo <= 12; ++mo) {
    EXPECT_EQ(0.0f, w.TM(mo));
    EXPECT_EQ(0.0f, w.PETM(mo));
  }
  EXPECT_EQ(0.0f, w.HEATI);
  EXPECT_EQ(0.0f, w.PETANN);
  EXPECT_FLOAT_EQ(0.15f * 50.0f, m_->P.SW);  // only the clamp to the wilting point acted
  ExpectRel(-0.5871f, w.NPP, 1e-3f);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(0.0f, m_->P.FN(1, n));  // negative ratio
}

TEST_F(WeatherTest, SoilWaterIsSetInTheFirstYearAndCarriedAfter) {
  // A frozen year moves no water, so the bucket ends where it started (FC 15, WP 7.5).
  SetClimate({-12, -10, -6, -2, -1, 0, -0.5f, -1, -2, -4, -6, -10}, Months{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  m_->P.SW = 8.0f;
  Run();  // year 1 starts from (FC + WP) / 2, whatever SW held
  EXPECT_FLOAT_EQ(11.25f, m_->P.SW);
  m_->P.SW = 8.0f;
  m_->R.IYEAR = 2;
  Run();
  EXPECT_FLOAT_EQ(8.0f, m_->P.SW);
  m_->P.SW = 40.0f;
  Run();
  EXPECT_FLOAT_EQ(15.0f, m_->P.SW);  // cut to field capacity
}

TEST_F(WeatherTest, SeasonOfNoLengthHasDroughtIndexZero) {
  // Autumn crossing at day 45.5 and spring crossing at day 46.5: a season of length 0.
  SetClimate({35.5f, 4.5f, 32.5f, 20, 20, 20, 20, 20, 20, 20, 20, 20}, Months{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  fixture::SetSpecies(*m_, 1, {.DRCLASS = 9});
  Run();
  ASSERT_EQ(0.0f, m_->W.GSLEN);
  EXPECT_EQ(0.0f, m_->W.DRYI);
  EXPECT_EQ(1.0f, m_->SP.FDRT(1));
}

TEST_F(WeatherTest, NoNitrogenAndNoProductionGiveRatioZero) {
  SetClimate({-4, -2, 3, 9, 14, 18, 20, 19, 15, 9, 3, -2}, Months{});  // no precipitation
  m_->P.SOILN(1) = 0.0f;
  m_->P.SOILN(2) = 0.1f;
  Run();
  ASSERT_EQ(0.0f, m_->W.NPP);
  EXPECT_EQ(FERTF(1, 0.0f), m_->P.FN(1, 1));
  EXPECT_EQ(FERTF(3, 0.0f), m_->P.FN(1, 3));
  EXPECT_FLOAT_EQ(0.2133f, m_->P.FN(1, 3));
  EXPECT_EQ(FERTF(2, 1.0f), m_->P.FN(2, 2));  // a positive supply without production: ratio 1
}

TEST_F(WeatherTest, TakesExactlyTwentyFourNormalDraws) {
  for (float spread : {0.0f, 2.0f}) {
    SCOPED_TRACE(spread);
    SetClimate({-4, -2, 3, 9, 14, 18, 20, 19, 15, 9, 3, -2}, {4, 4, 5, 6, 5, 3, 2, 2, 3, 6, 5, 4});
    for (int mo = 1; mo <= 12; ++mo) m_->S.TSD(mo) = m_->S.PSD(mo) = spread;
    RandomStream twin = m_->rng;
    Run();
    for (int n = 0; n < 24; ++n) GAUSS(twin);
    EXPECT_EQ(twin.state, m_->rng.state);
    EXPECT_EQ(twin.draws, m_->rng.draws);
    EXPECT_EQ(twin.GAUSSSET, m_->rng.GAUSSSET);
  }
}

TEST_F(WeatherTest, DrawsTemperatureThenPrecipitationEachMonth) {
  SetClimate(Months{10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, Months{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  for (int mo = 1; mo <= 12; ++mo) m_->S.TSD(mo) = m_->S.PSD(mo) = 1.0f;
  RandomStream twin = m_->rng;
  Run();
  for (int mo = 1; mo <= 12; ++mo) {
    EXPECT_EQ(10.0f + GAUSS(twin), m_->W.TM(mo)) << mo;
    float p = 5.0f + GAUSS(twin);
    EXPECT_EQ(p, m_->W.PM(mo)) << mo;
  }
}

TEST_F(WeatherTest, CorrectionRowsMayContinueOverLinesAndOnlyTheSiteRowIsUsed) {
  std::string text;
  for (int r = 1; r <= kLatRows; ++r) {
    // Seven values, then five more and a value that is not read on the next line.
    for (int mo = 1; mo <= 12; ++mo) {
      text += ' ';
      text += std::to_string(r);
      text += '.';
      text += std::to_string(mo < 10 ? mo : 0);
      if (mo == 7) text += "\n";
    }
    text += " 77.0\n";
  }
  text += "junk after the last row\n";
  WriteCorrect(text);
  SetClimate({-4, -2, 3, 9, 14, 18, 20, 19, 15, 9, 3, -2}, {4, 4, 5, 6, 5, 3, 2, 2, 3, 6, 5, 4});
  Run();
  EXPECT_FLOAT_EQ(1.1f, m_->W.CORR(1, 1));
  EXPECT_FLOAT_EQ(1.0f, m_->W.CORR(12, 1));
  EXPECT_FLOAT_EQ(28.7f, m_->W.CORR(7, 28));
  EXPECT_FLOAT_EQ(28.8f, m_->W.CORR(8, 28));
  EXPECT_FLOAT_EQ(12.0f, m_->W.CORR(12, 12));
}

TEST_F(WeatherTest, RowBeyondTheTableIsABoundsReport) {
  SetClimate({-4, -2, 3, 9, 14, 18, 20, 19, 15, 9, 3, -2}, {4, 4, 5, 6, 5, 3, 2, 2, 3, 6, 5, 4});
  m_->S.LATROW = 29;
  EXPECT_THROW(Run(), records::RunError);
}

// Runs the program's own CLIMSUB in `dir` and returns its report ("" when none).
std::string ReportInFolder(Model& m, const fs::path& dir) {
  testutil::ScopedCwd in(dir);
  std::string report;
  try {
    CLIMSUB(m);
  } catch (const records::RunError& e) {
    report = e.what();
  }
  return report;
}

TEST_F(WeatherTest, MissingCorrectionTableStopsTheRunAndIsNotCreated) {
  fs::remove(CorrectPath());
  EXPECT_EQ("file not found, unit 1, file PlotSite/CORRECT.dat", ReportInFolder(*m_, dir_.Path()));
  EXPECT_FALSE(fs::exists(CorrectPath()));
  fs::remove(dir_.Path() / "PlotSite");
  EXPECT_EQ("file not found, unit 1, file PlotSite/CORRECT.dat", ReportInFolder(*m_, dir_.Path()));
  EXPECT_FALSE(fs::exists(dir_.Path() / "PlotSite"));
}

TEST_F(WeatherTest, ProgramReadsTheTableFromPlotSiteOfTheCurrentFolder) {
  SetClimate({-4, -2, 3, 9, 14, 18, 20, 19, 15, 9, 3, -2}, {4, 4, 5, 6, 5, 3, 2, 2, 3, 6, 5, 4});
  EXPECT_EQ("", ReportInFolder(*m_, dir_.Path()));
  EXPECT_FLOAT_EQ(0.85f, m_->W.CORR(2, kRow));
}

TEST_F(WeatherTest, ShortOrUnreadableTableGivesItsReport) {
  const std::string name = CorrectPath().string();
  struct Case { std::string text, report; } cases[] = {
      {"", "end-of-file during read, unit 1, file " + name + ", which is empty"},
      {CorrectText().substr(0, CorrectText().size() / 2), "end-of-file during read, unit 1, file " + name + ", after line 14"},
      {" 1.0 x 1.0\n" + CorrectText(), "list-directed I/O syntax error, unit 1, file " + name + ", line 1: \"x\""},
  };
  for (const auto& c : cases) {
    WriteCorrect(c.text);
    try {
      Run();
      ADD_FAILURE() << "no report";
    } catch (const records::RunError& e) {
      EXPECT_EQ(c.report, e.what());
    }
  }
}

}  // namespace
}  // namespace orvane
