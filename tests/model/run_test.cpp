/*
 * Tests a model run at two depths: single steps called on a started model, and the complete run
 * through RunOrvane with its hooks. Para stands for the numbered lines of the parameter file; a
 * test changes the few lines it needs and writes them to a temporary folder. The model finds its
 * files by relative path, so that folder must be current while steps run. Step tests keep the
 * order StartRun, StartElevation, then SimulateYear with R.IYEAR set beforehand. Checks read
 * either the model's tables or the written result files.
 */
#include "model/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/steps.h"
#include "tests/model/para_fixture.h"

namespace orvane {
namespace {

using fixture::Para;

// Runs INPSUB through StartRun on `para` in a fresh folder and keeps the folder current.
struct Started {
  testutil::TempDir dir;
  std::unique_ptr<Model> model = fixture::NewModel();
  // A pointer, so that it can be made in the constructor body once the files are written. Members
  // are destroyed in reverse order, so this goes before the model and `dir`.
  std::unique_ptr<fixture::InFolder> in;
  explicit Started(const Para& para) {
    fixture::WritePlotSite(dir.Path(), para);
    in = std::make_unique<fixture::InFolder>(dir.Path());
    StartRun(*model, 1);
  }
};

TEST(ClimateOfYear, RampsFromTheLastYearWithoutChange) {
  struct Case {
    std::string ramp;
    int32_t year;
    // Expected temperature change, added to each month, and precipitation change as a fraction of
    // the month's value.
    float dt, dp;
  };
  // The ramp text holds the last unchanged year, the ramp length, and the full changes. Year 125
  // of "100 50 2.0 -0.2" is 25/50 of the way, giving 1.0 and -0.1. A start before year 1 counts
  // too: with "-5 10 1.0 0.0", year 1 is 6/10 of the way, giving 0.6.
  const Case cases[] = {
      {"100 50 2.0 -0.2", 100, 0.0f, 0.0f},
      {"100 50 2.0 -0.2", 101, 0.04f, -0.004f},
      {"100 50 2.0 -0.2", 125, 1.0f, -0.1f},
      {"100 50 2.0 -0.2", 150, 2.0f, -0.2f},
      {"100 50 2.0 -0.2", 151, 2.0f, -0.2f},  // a falling ramp stays at its maximum
      {"100 50 2.0 -0.2", 350, 2.0f, -0.2f},
      {"100 50 -3.0 0.1", 120, -1.2f, 0.04f},  // a negative ramp falls at its rate
      {"100 50 -3.0 0.1", 400, -3.0f, 0.1f},
      {"100 0 2.0 -0.2", 100, 0.0f, 0.0f},     // no ramp length: a step to the full change
      {"100 0 2.0 -0.2", 101, 2.0f, -0.2f},
      {"100 0 -2.0 0.3", 200, -2.0f, 0.3f},
      {"100 0 0.0 0.0", 200, 0.0f, 0.0f},
      {"-5 10 1.0 0.0", 1, 0.6f, 0.0f},
  };
  for (const Case& c : cases) {
    Para para;
    para.Line(23) = c.ramp;
    Started run{para};
    Model& m = *run.model;
    // Overwrites the normals after the start so that the results depend on the ramp alone.
    // Temperatures differ by month, which exposes a mixed-up index: in year 125 of the first ramp,
    // July must be 7 + 1.0 = 8 and its precipitation 10 * 0.9 = 9.
    for (int mo = 1; mo <= kMonths; ++mo) {
      m.R.TE(mo) = static_cast<float>(mo);
      m.R.PE(mo) = 10.0f;
    }
    m.R.IYEAR = c.year;
    ClimateOfYear(m);
    for (int mo = 1; mo <= kMonths; ++mo) {
      ASSERT_NEAR(m.R.TMEAN(mo), c.dt + static_cast<float>(mo), 1e-5f) << c.ramp << " year " << c.year;
      ASSERT_NEAR(m.R.PMEAN(mo), (c.dp + 1.0f) * 10.0f, 1e-5f) << c.ramp << " year " << c.year;
    }
  }
}

TEST(StartElevation, DerivesTheNormalsAndWritesTheKeys) {
  Para para;
  para.Line(22) = "1000.00";
  // First elevation, last elevation and step; index 1 is therefore 800.5 + 1199.5 = 2000, a whole
  // number although both parts are fractional.
  para.Line(14) = "800.5 2000. 1199.5";
  para.Line(24) = " 10.00 10.00 10.00 10.00 10.00 10.00 10.00 10.00 10.00 10.00 10.00 10.00";
  para.Line(26) = " 10.00 10.00 10.00 10.00 10.00 10.00 10.00 10.00 10.00 10.00 10.00 10.00";
  para.Line(28) = "  0.60  0.60  0.60  0.60  0.60  0.60  0.60  0.60  0.60  0.60  0.60  0.60";
  para.Line(29) = "  5.00  5.00  5.00  5.00  5.00  5.00  5.00  5.00  5.00  5.00  5.00  5.00";
  Started run{para};
  Model& m = *run.model;
  StartElevation(m, 1);
  EXPECT_EQ(m.R.ELEV, 2000.0f);
  EXPECT_EQ(m.R.IELEV, 2000);
  EXPECT_FLOAT_EQ(m.R.TE(7), 4.0f);
  EXPECT_FLOAT_EQ(m.R.PE(7), 15.0f);
  EXPECT_EQ(m.R.PCOUNT, 0);
  EXPECT_EQ(m.P.DBINC(1), 0.0f);
}

// A progress display that records the calls it receives.
class RecordingProgress : public platform::Progress {
 public:
  // One list for all four kinds of call, so their order relative to each other can be checked. The
  // brackets make the padding of the texts visible.
  std::vector<std::string> calls;
  void SetRange(int32_t maximum) override { calls.push_back("range " + std::to_string(maximum)); }
  void SetPosition(int32_t position) override { calls.push_back("position " + std::to_string(position)); }
  void SetYearText(std::string_view text) override { calls.push_back("year [" + std::string(text) + "]"); }
  void SetElevationText(std::string_view text) override {
    calls.push_back("elevation [" + std::string(text) + "]");
  }
};

// Throws from every call, so whichever one a run makes first already fails.
class FailingProgress : public platform::Progress {
 public:
  void SetRange(int32_t) override { throw std::runtime_error("no display"); }
  void SetPosition(int32_t) override { throw std::runtime_error("no display"); }
  void SetYearText(std::string_view) override { throw std::runtime_error("no display"); }
  void SetElevationText(std::string_view) override { throw std::runtime_error("no display"); }
};

struct WholeRun {
  testutil::TempDir dir;
  std::unique_ptr<Model> model = fixture::NewModel();
  // Starts at a value other than the 0 of a successful run, so a test for 0 passes only if
  // RunOrvane returned it.
  int status = -1;
  int seedCalls = 0;
  std::ostringstream warnings;

  WholeRun(const Para& para, int32_t seed, platform::Progress* progress = nullptr) {
    fixture::WritePlotSite(dir.Path(), para);
    // Local to the constructor: the folder is current just for the run. Result() therefore builds
    // its path from `dir`.
    fixture::InFolder in(dir.Path());
    RunHooks hooks;
    // Counts its calls, so a test can tell that the seed was asked for once and not per elevation
    // or year.
    hooks.seed = [this, seed] {
      ++seedCalls;
      return seed;
    };
    hooks.progress = progress;
    hooks.warnings = &warnings;
    status = RunOrvane(*model, hooks);
  }
  std::string Result(const std::string& name) const { return testutil::ReadFile(dir / "PlotSite" / name); }
};

// Three years at two elevations, 1000 and 1100.
Para ShortRun() {
  Para para;
  para.Line(8) = "   3";
  para.Line(14) = "1000. 1100. 100.";
  return para;
}

TEST(RunOrvane, DrivesTheProgressDisplayAfterEveryYear) {
  RecordingProgress progress;
  WholeRun run{ShortRun(), 7, &progress};
  EXPECT_EQ(run.status, 0);
  // The range is set once for the run, while positions restart at 1 for each elevation. Both texts
  // are right-aligned in ten characters.
  const std::vector<std::string> expected = {
      "range 3",
      "elevation [      1000]",
      "position 1", "year [         1]", "position 2", "year [         2]", "position 3", "year [         3]",
      "elevation [      1100]",
      "position 1", "year [         1]", "position 2", "year [         2]", "position 3", "year [         3]",
  };
  EXPECT_EQ(progress.calls, expected);
}

TEST(RunOrvane, AFailingProgressDisplayDoesNotEndTheRun) {
  FailingProgress progress;
  // Same parameters and seed without a display, as the reference for a byte comparison of the
  // results.
  WholeRun quiet{ShortRun(), 7};
  WholeRun failing{ShortRun(), 7, &progress};
  EXPECT_EQ(failing.status, 0);
  for (const char* name : fixture::kResultFiles) EXPECT_EQ(failing.Result(name), quiet.Result(name)) << name;
}

TEST(RunOrvane, TakesTheSeedOnceAndIsReproducibleByIt) {
  Para para;
  para.Line(8) = "  40";
  WholeRun a{para, 42}, b{para, 42}, c{para, 43};
  EXPECT_EQ(a.seedCalls, 1);
  for (const char* name : fixture::kResultFiles) EXPECT_EQ(a.Result(name), b.Result(name)) << name;
  EXPECT_NE(a.Result("PROCESS.dat"), c.Result("PROCESS.dat"));
  EXPECT_EQ(a.Result("FEATURE.dat"), c.Result("FEATURE.dat")) << "the species curves do not depend on the seed";
}

TEST(RunOrvane, ReportsFieldsWrittenAsAsterisksAndStillSucceeds) {
  Para para = ShortRun();
  para.Line(14) = "100000. 100000. 0.";  // too wide for the gradient row and the title line
  WholeRun run{para, 3};
  EXPECT_EQ(run.status, 0);
  // The total is the sum over the files: one field in FEATURE.dat and one in GradeSites.csv.
  EXPECT_NE(run.warnings.str().find("2 value fields were too wide"), std::string::npos) << run.warnings.str();
  EXPECT_NE(run.warnings.str().find("PlotSite/FEATURE.dat 1"), std::string::npos) << run.warnings.str();
  EXPECT_NE(run.warnings.str().find("PlotSite/GradeSites.csv 1"), std::string::npos) << run.warnings.str();
  // Index 2 is the first row after the two header lines. "100000." needs seven characters and the
  // field has six, so six asterisks stand in its place.
  EXPECT_EQ(testutil::SplitCrLf(run.Result("GradeSites.csv")).at(2), "******,    0.,    0.,");

  WholeRun clean{ShortRun(), 3};
  EXPECT_EQ(clean.warnings.str(), "");
}

TEST(RunOrvane, WithoutElevationsWritesOnlyHeadersAndCurves) {
  Para para = ShortRun();
  // The first elevation lies above the last with a positive step, so the elevation loop has
  // nothing to do, and the run still counts as a success.
  para.Line(14) = "1000. 500. 100.";
  WholeRun run{para, 3};
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(testutil::SplitCrLf(run.Result("PROCESS.dat")).size(), 1u);
  EXPECT_EQ(testutil::SplitCrLf(run.Result("GradeSites.csv")).size(), 2u);
  EXPECT_EQ(testutil::SplitCrLf(run.Result("FEATURE.dat")).size(), 4u + 2u + 2u * 51u);
}

TEST(RunOrvane, InitialStandIsClearedByTheFirstReset) {
  Para para = ShortRun();
  para.Line(5) = "   1";
  para.Line(8) = "   1";
  testutil::TempDir dir;
  fixture::WritePlotSite(dir.Path(), para);
  testutil::WriteFile(dir / "PlotSite" / "INITIAL.dat", "1\r\n1 40.0 1\r\n1\r\n2 50.0 1\r\n");
  fixture::InFolder in(dir.Path());
  auto m = fixture::NewModel();
  StartRun(*m, 5);
  // Shows that the initial stand was really loaded; without this the zeros below would prove
  // nothing.
  EXPECT_EQ(m->P.NTREE(1), 1);
  StartElevation(*m, 0);
  EXPECT_EQ(m->P.NTREE(1), 0);
  // Indices are plot, then slot: the second plot must be emptied as well.
  EXPECT_EQ(m->P.DBH(2, 1), 0.0f);
}

// A failure at any point of a run, before the end, leaves the previous results and nothing
// else in the folder; a run that ends normally replaces them all at once.
TEST(RunOrvane, FailureAtAnyPointLeavesThePreviousResults) {
  struct Case {
    const char* what;
    // A plain function pointer, so the faults capture nothing and work through the model and the
    // current folder.
    void (*fault)(Model& m);
    int entriesAfter;  // PARA.DAT, CORRECT.dat unless removed, the five results
  };
  const Case cases[] = {
      {"CORRECT.dat gone during the run",
       [](Model& m) {
         StartElevation(m, 0);
         m.R.IYEAR = 1;
         SimulateYear(m);
         // Year 1 has already passed with the file in place, so the failure comes in the middle of
         // a run, with output under way.
         std::filesystem::remove("PlotSite/CORRECT.dat");
         m.R.IYEAR = 2;
         SimulateYear(m);
       },
       6},
      {"a report after the last elevation",
       [](Model& m) {
         // NELEV is the last index, not the count, hence the inclusive bound.
         for (int32_t i = 0; i <= m.S.NELEV; ++i) {
           StartElevation(m, i);
           EndElevation(m);
         }
         OUT2(m);
         records::Fail("stop before the files are closed");
       },
       7},
  };
  for (const Case& c : cases) {
    testutil::TempDir dir;
    fixture::WritePlotSite(dir.Path(), Para{});
    for (const char* name : fixture::kResultFiles) {
      // Gives each file its own recognisable content, so a lost, replaced or swapped result shows
      // up.
      testutil::WriteFile(dir / "PlotSite" / name, std::string("previous ") + name + "\r\n");
    }
    std::string report;
    {
      fixture::InFolder in(dir.Path());
      // Declared after `in` and within the block, so the model is destroyed while the folder is
      // still current, and before the folder is inspected below.
      auto m = fixture::NewModel();
      StartRun(*m, 1);
      report = testutil::ReportOf([&] { c.fault(*m); });
    }
    // Guards against a fault that does not fail, which would leave the checks below without
    // meaning.
    EXPECT_NE(report, "(no report)") << c.what;
    for (const char* name : fixture::kResultFiles) {
      EXPECT_EQ(testutil::ReadFile(dir / "PlotSite" / name), std::string("previous ") + name + "\r\n") << c.what;
    }
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "PlotSite")) {
      ++entries;
      // A name starting with a dot would be a leftover working file; the count below catches
      // leftovers under other names.
      EXPECT_NE(e.path().filename().string()[0], '.') << c.what << ": " << e.path();
    }
    EXPECT_EQ(entries, c.entriesAfter) << c.what;
  }
}

}  // namespace
}  // namespace orvane
