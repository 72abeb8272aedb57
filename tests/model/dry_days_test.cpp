// The dry days of the site's soil-water bucket in the months in which the growing season
// starts or ends: each month's window between two mid-months counts only its part inside
// the season, whether the soil stays at the wilting point, dries out or recovers.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "model/random.h"
#include "model/steps.h"
#include "model/weather.h"
#include "tests/model/model_fixture.h"
#include "tests/support/testutil.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Months = std::array<float, 12>;

constexpr int kSiteRow = 5;

// Spring crossing between March (4) and April (12) on day 77.875, autumn crossing between
// October (8) and November (3) on day 306.6.
const Months kMarchToOctober = {2, 3, 4, 12, 16, 20, 22, 21, 15, 8, 3, 1};
// Spring crossing between January (4) and February (12) on day 18.875; no autumn crossing.
const Months kFromJanuary = {4, 12, 16, 20, 22, 24, 22, 20, 16, 12, 8, 6};
// No spring crossing; autumn crossing between January (8) and February (3) on day 33.6.
const Months kUntilJanuary = {8, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};

struct DryCase {
  const char* what;
  Months t;    // monthly temperature [degC], no spread
  Months p;    // monthly precipitation [cm], no spread
  Months pet;  // monthly potential evapotranspiration wanted [cm]
  float sw0;   // soil water at the start of the year [cm]; wilting point 7.5, field capacity 15
  float drysum;
};

void PrintTo(const DryCase& c, std::ostream* os) { *os << c.what; }

class DryDaysTest : public ::testing::TestWithParam<DryCase> {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.Path() / "PlotSite");
    m_ = fixture::NewModel(2, 1000.0f, 50.0f);  // wilting point 7.5 cm, field capacity 15 cm
    m_->S.FCPCT = 30.0f;
    m_->S.CSLOPE = 1.0f;
    m_->S.LATROW = kSiteRow;
    m_->R.IYEAR = 2;  // the bucket starts from the soil water the case gives
    SeedRandom(m_->rng, 5);
  }
  // The correction table with `row` as the site's row and 9.0 everywhere else.
  void WriteCorrections(const Months& row) {
    std::string text;
    char field[32];
    for (int r = 1; r <= kLatRows; ++r) {
      for (int mo = 0; mo < 12; ++mo) {
        std::snprintf(field, sizeof field, " %.9g", r == kSiteRow ? static_cast<double>(row[mo]) : 9.0);
        text += field;
      }
      text += "\r\n";
    }
    testutil::WriteFile(dir_.Path() / "PlotSite" / "CORRECT.dat", text);
  }
  void Run() { CLIMSUB(*m_, (dir_.Path() / "PlotSite" / "CORRECT.dat").string()); }

  testutil::TempDir dir_;
  std::unique_ptr<Model> m_;
};

TEST_P(DryDaysTest, CountOnlyThePartOfTheWindowInsideTheSeason) {
  const DryCase& c = GetParam();
  for (int mo = 1; mo <= 12; ++mo) {
    m_->R.TMEAN(mo) = c.t[mo - 1];
    m_->R.PMEAN(mo) = c.p[mo - 1];
    m_->S.TSD(mo) = 0.0f;
    m_->S.PSD(mo) = 0.0f;
  }
  // Evapotranspiration under factors of 1, then the factors that give the wanted values.
  WriteCorrections(Months{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  m_->P.SW = c.sw0;
  Run();
  Months corr{};
  for (int mo = 1; mo <= 12; ++mo) corr[mo - 1] = c.pet[mo - 1] / m_->W.PETM(mo);
  WriteCorrections(corr);
  m_->P.SW = c.sw0;
  Run();
  for (int mo = 1; mo <= 12; ++mo) ASSERT_NEAR(c.pet[mo - 1], m_->W.PETM(mo), 1e-5f) << "month " << mo;
  EXPECT_NEAR(c.drysum, m_->W.DRYSUM, 2e-3f);
}

// Windows: January 15..46, February 46..74, March 74..105, September 258..288, October
// 288..319, November 319..349.
INSTANTIATE_TEST_SUITE_P(
    SeasonLimits, DryDaysTest,
    ::testing::Values(
        // March stays at the wilting point: dry from the season's start (105 - 77.875);
        // January and February, dry too, lie before the season.
        DryCase{"dry throughout a window the season starts in", kMarchToOctober,
                {0, 0, 0, 7.5f, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 7.5f, 27.125f},
        // March falls from 8.5 to 6.5: the last 15.5 of its 31 days are dry, all in season.
        DryCase{"drying out after the season started", kMarchToOctober,
                {0, 0, 0, 8.5f, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8.5f, 15.5f},
        // March falls from 7.6 to 4.5: 30 dry days, cut to the 27.125 days of the season.
        DryCase{"drying out before the season started", kMarchToOctober,
                {0, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 3.1f, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 7.6f, 27.125f},
        // October falls from 8.5 to 6.5: 15.5 dry days, less the 12.4 after the season's end.
        DryCase{"drying out in the window the season ends in", kMarchToOctober, Months{},
                {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0}, 8.5f, 3.1f},
        // October falls from 8.5 to 7.0: its 10.33 dry days all come after the season's end.
        DryCase{"drying out after the season ended", kMarchToOctober, Months{},
                {0, 0, 0, 0, 0, 0, 0, 0, 0, 1.5f, 0, 0}, 8.5f, 0.0f},
        // September dries out (15 of 30 days), October stays at the wilting point until the
        // season's end (306.6 - 288); November lies after the season.
        DryCase{"dry throughout a window the season ends in", kMarchToOctober, Months{},
                {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}, 8.5f, 33.6f},
        // January rises from 5.5 to 9.5: dry for 15.5 days from day 15, 11.625 of them in season.
        DryCase{"recovering after the season started", kFromJanuary, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                Months{}, 5.5f, 11.625f},
        // January rises from 7.2 to 11.2: its 2.16 dry days come before the season's start.
        DryCase{"recovering before the season started", kFromJanuary, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                Months{}, 7.2f, 0.0f},
        // January rises from 3.5 to 11.5: 15.5 dry days, within the season that ends on 33.6.
        DryCase{"recovering before the season ended", kUntilJanuary, {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                Months{}, 3.5f, 15.5f},
        // January rises from 1.5 to 9.5: 23.25 dry days, cut to the 18.6 days of the season.
        DryCase{"recovering after the season ended", kUntilJanuary, {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                Months{}, 1.5f, 18.6f}),
    [](const ::testing::TestParamInfo<DryCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace orvane
