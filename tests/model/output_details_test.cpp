// The run's own arithmetic where a slip would not show in the usual small cases: the soil
// means' rounded reciprocal, the species curves' shortcut at a fixed point of the growth,
// and tree counts of 0 in the middle of INITIAL.dat.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/allometry.h"
#include "model/steps.h"
#include "records/records.h"
#include "tests/support/testutil.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ResultLines(const testutil::TempDir& dir, const char* name) {
  return testutil::SplitCrLf(testutil::ReadFile(dir / "PlotSite" / name));
}

// The soil means are the running sums times the single-precision reciprocal of NPLOT. With
// three plots near 10 000 cm the product and a division by 3 differ in the third decimal.
TEST(AuditSpine, SoilMeansMultiplyByTheRoundedReciprocalOfThePlotCount) {
  struct Case {
    float soil[3];
    const char* field;  // columns 10-19 of the SoilRow
  };
  const Case cases[] = {
      {{10000.0f, 10000.0f, 10000.625f}, " 10000.209"},  // a division would give 10000.208
      {{10000.0f, 10000.0f, 10001.375f}, " 10000.459"},  // a division would give 10000.458
      {{30.0f, 60.0f, 90.0f}, "    60.000"},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    fs::create_directories(dir / "PlotSite");
    auto m = std::make_unique<Model>();
    m->S.NSPEC = 1;
    m->S.NPLOT = 3;
    m->S.NYEARS = 100;
    m->S.NOUT = 10;
    m->S.AREA = 1000.0f;
    for (int j = 1; j <= 3; ++j) m->P.SOILD(j) = c.soil[j - 1];
    {
      testutil::ScopedCwd in(dir.Path());
      m->out.PROCESS = std::make_unique<records::OutputFile>(4, "PlotSite\\PROCESS.dat");
      m->out.STRUCT = std::make_unique<records::OutputFile>(6, "PlotSite\\STRUCT.dat");
      m->out.SOIL = std::make_unique<records::OutputFile>(7, "PlotSite\\SOIL.dat");
      m->R.IYEAR = 1;
      OUTSUB1(*m);
      FINISH(*m);
    }
    const auto soil = ResultLines(dir, "SOIL.dat");
    ASSERT_EQ(soil.size(), 1u);
    EXPECT_EQ(soil[0].substr(9, 10), c.field) << soil[0];
  }
}

// Long-lived species grow to the fixed point of their optimal growth; the curve must show the
// diameter that stepping every whole year would give, however many years that is.
TEST(AuditSpine, CurveDiameterOfALongLivedSpeciesIsThatOfEveryYearStepped) {
  const float ages[] = {1.0e6f, 5.0e5f, 2500.0f};
  for (float agemax : ages) {
    testutil::TempDir dir;
    fs::create_directories(dir / "PlotSite");
    auto m = std::make_unique<Model>();
    m->S.NSPEC = 1;
    SpeciesTable& SP = m->SP;
    SP.AGEMAX(1) = agemax;
    SP.G(1) = 170.0f;
    SP.B2(1) = (3000.0f - 130.0f) / 100.0f * 2.0f;
    SP.B3(1) = (3000.0f - 130.0f) / (100.0f * 100.0f);
    SP.LCLASS(1) = 3;
    SP.NCLASS(1) = 2;
    SP.DRTOL(1) = 0.8f;
    SP.DDMIN(1) = 600.0f;
    SP.DDMAX(1) = 3000.0f;
    {
      testutil::ScopedCwd in(dir.Path());
      m->out.FEATURE = std::make_unique<records::OutputFile>(5, "PlotSite\\FEATURE.dat");
      OUT2(*m);
      FINISH(*m);
    }
    const auto lines = ResultLines(dir, "FEATURE.dat");
    ASSERT_EQ(lines.size(), 51u);
    const float H = agemax / 100.0f;
    float D = 0.1f;
    int64_t grown = 0;
    for (int row = 1; row <= 50; ++row) {
      const float age = static_cast<float>(2 * row) * H;
      for (; grown < records::TruncToInt(age); ++grown) D = D + OPTINC(D, SP.G(1), SP.B2(1), SP.B3(1));
      const std::string& line = lines[static_cast<size_t>(row)];
      ASSERT_EQ(line.size(), 63u);
      ASSERT_EQ(line.substr(46, 8), records::FormatFixedPoint(D, 8, 3)) << "AGEMAX " << agemax << " row " << row;
      ASSERT_EQ(line.substr(55, 8), records::FormatFixedPoint(HEIGHT(D, SP.B2(1), SP.B3(1)), 8, 3))
          << "AGEMAX " << agemax << " row " << row;
    }
  }
}

// PARA.DAT with three plots, one species and one elevation, and its correction table.
std::string ParaText(int nplot) {
  const std::vector<std::string> lines{
      "title one", "title two", "title three", "title four",
      "   1", records::FormatInteger(nplot, 4), "   1", "  10", "  10", "   0",
      " 100.00", "  45.00", "   0.00", "1000. 1000. 100.",
      "  10.00", "   0.50", "  35.00", "  60.00", "   1.00", "   1.00", "   2.00", "1000.00",
      "200 50 0.0 0.0",
      "-10.00 -7.00 -1.00  6.00 12.00 16.00 19.00 18.00 13.00  6.00 -2.00 -8.00",
      "  3.00  3.00  2.50  2.00  2.00  1.50  1.50  1.50  1.50  2.00  2.50  3.00",
      "  1.00  1.50  2.50  4.00  7.00 11.00 17.00 15.00  8.00  4.00  2.00  1.20",
      "  0.80  1.00  2.00  3.00  5.00  8.00 12.00 11.00  6.00  3.00  1.50  1.00",
      "  0.50  0.50  0.55  0.60  0.60  0.60  0.60  0.60  0.60  0.55  0.50  0.50",
      "  0.30  0.40  0.80  1.50  2.50  4.00  6.00  5.50  3.00  1.50  0.80  0.40",
      "species", "columns",
      "OAK 300. 90. 2800. 150. 900. 4000. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8",
      "descriptions", "Oak tree",
  };
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::string CorrectText() {
  std::string s;
  for (int r = 0; r < 28; ++r) {
    for (int mo = 0; mo < 12; ++mo) s += "  1.00";
    s += "\r\n";
  }
  return s;
}

// A tree count of 0 is followed directly by the next plot's count, wherever it stands.
TEST(AuditSpine, EmptyPlotsOfTheInitialStandTakeNoTreeRecord) {
  struct Case {
    std::string initial;
    int32_t ntree[3];
    float firstDbh[3];
  };
  const Case cases[] = {
      {"0\r\n2\r\n1 10.0 1\r\n1 20.0 2\r\n0\r\n", {0, 2, 0}, {0.0f, 10.0f, 0.0f}},
      {"1\r\n1 30.0 1\r\n0\r\n0\r\n", {1, 0, 0}, {30.0f, 0.0f, 0.0f}},
      {"0\r\n0\r\n1\r\n1 5.5 4\r\n", {0, 0, 1}, {0.0f, 0.0f, 5.5f}},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    fs::create_directories(dir / "PlotSite");
    testutil::WriteFile(dir / "PlotSite" / "PARA.DAT", ParaText(3));
    testutil::WriteFile(dir / "PlotSite" / "CORRECT.dat", CorrectText());
    testutil::WriteFile(dir / "PlotSite" / "INITIAL.dat", c.initial);
    auto m = std::make_unique<Model>();
    const std::string report = testutil::ReportOf([&] {
      testutil::ScopedCwd in(dir.Path());
      INPSUB(*m);
      FINISH(*m);
    });
    ASSERT_EQ(report, "(no report)") << c.initial;
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(m->P.NTREE(j), c.ntree[j - 1]) << c.initial << " plot " << j;
      EXPECT_EQ(m->P.DBH(j, 1), c.firstDbh[j - 1]) << c.initial << " plot " << j;
    }
  }
}

}  // namespace
}  // namespace orvane
