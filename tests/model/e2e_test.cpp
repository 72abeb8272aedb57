// End-to-end runs of the real Orvane program on small PlotSite folders, and in-process runs
// with a fixed seed where the values themselves are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/allometry.h"
#include "model/counts.h"
#include "model/run.h"
#include "model/steps.h"
#include "tests/model/para_fixture.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using fixture::Para;

// Reads the numbers of a row separated by blanks or commas, whatever their column widths; a
// trailing comma adds no value. "  900.,  120.,    0.," gives 900, 120 and 0.
std::vector<double> Numbers(const std::string& line) {
  std::vector<double> v;
  const char* p = line.c_str();
  char* end = nullptr;
  for (;;) {
    while (*p == ' ' || *p == ',') ++p;
    if (*p == '\0') break;
    v.push_back(std::strtod(p, &end));
    // strtod leaves end at p when it finds no number. Without the break the loop would stay on the
    // same character forever.
    if (end == p) {
      ADD_FAILURE() << "not a number in: " << line;
      break;
    }
    p = end;
  }
  return v;
}

// Builds the header line of three 12-character integers that the periodic files, SOIL.dat and
// FEATURE.dat share.
std::string Counts(int32_t a, int32_t b, int32_t c) {
  return records::FormatInteger(a, 12) + records::FormatInteger(b, 12) + records::FormatInteger(c, 12);
}

// One time step of PROCESS.dat or STRUCT.dat: the year and the rows' values (species number first).
struct TimeStep {
  int32_t year = 0;
  // Row IS - 1 belongs to species IS and the last row is the stand total, so a block of nspec
  // species has nspec + 1 rows per time step.
  std::vector<std::vector<double>> rows;
};
using Blocks = std::map<int32_t, std::vector<TimeStep>>;  // by elevation key

// Repeats what the run's parameter file sets, so both must be changed together. The keys stand in
// the order in which their blocks follow each other in the files.
struct Expect {
  int32_t nspec, nplot, nyears, nout;
  std::vector<int32_t> keys;
};

// Reads PROCESS.dat or STRUCT.dat and checks its grammar: header counts, keys, years, rows.
Blocks ReadPeriodic(const std::string& bytes, const Expect& e, bool structure) {
  bool crlf = false;
  const auto lines = testutil::SplitCrLf(bytes, &crlf);
  EXPECT_TRUE(crlf);
  const int32_t steps = structure ? StructureSteps(e.nyears, e.nout) : OutputSteps(e.nyears, e.nout);
  // The second header number differs: STRUCT.dat holds the number of years where PROCESS.dat holds
  // the number of plots.
  EXPECT_EQ(lines.at(0), structure ? Counts(e.nspec, e.nyears, steps) : Counts(e.nspec, e.nplot, steps));
  const size_t rowLength = structure ? 64 : 48;
  // The expected years come from the predicates and the header's step count from the closed
  // formulas; comparing their number below ties the two together before any block is read.
  std::vector<int32_t> years;
  for (int32_t y = 1; y <= e.nyears; ++y) {
    if (IsOutputYear(y, e.nout) && (!structure || IsStructureYear(y, e.nyears, e.nout))) years.push_back(y);
  }
  EXPECT_EQ(static_cast<int32_t>(years.size()), steps);
  Blocks blocks;
  // Index of the next unread line, after the header. Since at() throws past the end, a file that
  // is too short fails the test instead of being read out of range.
  size_t n = 1;
  for (int32_t key : e.keys) {
    EXPECT_EQ(lines.at(n++), records::FormatInteger(key, 12));
    // Creates the entry even when no year is written, so with NOUT 1 each key still maps to an
    // empty block.
    auto& block = blocks[key];
    for (int32_t year : years) {
      TimeStep step;
      EXPECT_EQ(lines.at(n++), records::FormatInteger(year, 12));
      step.year = year;
      for (int IS = 1; IS <= e.nspec + 1; ++IS) {
        const std::string& row = lines.at(n++);
        EXPECT_EQ(row.size(), rowLength) << row;
        EXPECT_EQ(row.substr(0, 8), records::FormatInteger(IS, 4) + "    ");
        step.rows.push_back(Numbers(row));
      }
      block.push_back(step);
    }
  }
  EXPECT_EQ(n, lines.size()) << "lines after the last block";
  return blocks;
}

// Checks the grammar of SOIL.dat: one row per output year, without a separate year line. Row k
// must start with year 1 + k * NOUT, so NOUT 10 gives 1, 11, 21; the values after the year are not
// examined.
void CheckSoil(const std::string& bytes, const Expect& e) {
  bool crlf = false;
  const auto lines = testutil::SplitCrLf(bytes, &crlf);
  EXPECT_TRUE(crlf);
  const int32_t steps = OutputSteps(e.nyears, e.nout);
  EXPECT_EQ(lines.at(0), Counts(e.nspec, e.nplot, steps));
  size_t n = 1;
  for (int32_t key : e.keys) {
    EXPECT_EQ(lines.at(n++), records::FormatInteger(key, 12));
    for (int32_t k = 0; k < steps; ++k) {
      const std::string& row = lines.at(n++);
      EXPECT_EQ(row.size(), 49u);
      EXPECT_EQ(row.substr(0, 7), records::FormatInteger(1 + k * e.nout, 7));
    }
  }
  EXPECT_EQ(n, lines.size());
}

// FEATURE.dat: titles, counts, descriptions, then 51 lines per species.
void CheckFeature(const std::string& bytes, const Expect& e) {
  const auto lines = testutil::SplitCrLf(bytes);
  // Three titles and the counts make 4 lines; each species adds one description and 51 curve
  // lines. Two species give 108 lines. The assertion must come first because the lines below are
  // indexed without a range check.
  ASSERT_EQ(lines.size(), 4u + static_cast<size_t>(e.nspec) * 52u);
  for (int t = 0; t < 3; ++t) EXPECT_EQ(lines[static_cast<size_t>(t)].size(), 27u);
  EXPECT_EQ(lines[3], Counts(e.nspec, e.nplot, e.nyears));
  for (int k = 1; k <= e.nspec; ++k) {
    EXPECT_EQ(lines[3 + static_cast<size_t>(k)].size(), 40u);
    const size_t head = 4 + static_cast<size_t>(e.nspec) + static_cast<size_t>(k - 1) * 51;
    EXPECT_EQ(lines[head], records::FormatInteger(k, 12) + records::FormatInteger(50, 12));
    for (size_t r = 1; r <= 50; ++r) EXPECT_EQ(lines[head + r].size(), 63u);
  }
}

// The stand statistics agree with each other: the total row sums the species, the classes sum
// to the stems, and year 1 of every block is empty.
void CheckConsistency(const Blocks& process, const Blocks& structure, int32_t nspec) {
  // Each printed value may be off by 0.05, and nspec species values plus the total enter the
  // comparison: 0.15 for two species. The tiny extra absorbs the error of decimal fractions in
  // binary.
  const double rounding = 0.05 * (nspec + 1) + 1e-9;
  for (const auto& [key, steps] : process) {
    ASSERT_FALSE(steps.empty());
    for (const TimeStep& step : steps) {
      const auto& total = step.rows.back();
      // Field 2, the mean diameter, is left out because means do not add up to the total.
      for (int field : {1, 3, 4, 5}) {  // stems, basal area, biomass, leaf area
        double sum = 0.0;
        for (int IS = 0; IS < nspec; ++IS) sum += step.rows[static_cast<size_t>(IS)][static_cast<size_t>(field)];
        EXPECT_NEAR(total[static_cast<size_t>(field)], sum, rounding) << "elevation " << key << " year " << step.year;
      }
      if (total[1] == 0.0) {
        EXPECT_EQ(total[2], 0.0) << "mean diameter of an empty stand, year " << step.year;
      }
    }
    // The first step is year 1, which is an output year for every NOUT above 1. Column 0 holds the
    // species number and is skipped.
    for (const auto& row : steps.front().rows) {
      for (size_t f = 1; f < row.size(); ++f) EXPECT_EQ(row[f], 0.0) << "year 1, elevation " << key;
    }
  }
  for (const auto& [key, steps] : structure) {
    const auto& pSteps = process.at(key);
    for (const TimeStep& step : steps) {
      // Finds the PROCESS.dat step of the same year; a structure year that is not an output year
      // has no partner and fails here.
      const TimeStep* same = nullptr;
      for (const TimeStep& p : pSteps) {
        if (p.year == step.year) same = &p;
      }
      ASSERT_NE(same, nullptr) << "structure year " << step.year << " is an output year";
      for (size_t IS = 0; IS < step.rows.size(); ++IS) {
        double sum = 0.0;
        for (size_t K = 1; K <= 7; ++K) sum += step.rows[IS][K];
        // Seven classes and the stem count are each rounded by up to 0.05, which together allows 8
        // * 0.05 = 0.4.
        EXPECT_NEAR(sum, same->rows[IS][1], 0.4 + 1e-9) << "elevation " << key << " year " << step.year;
      }
    }
    for (const auto& row : steps.front().rows) {
      for (size_t f = 1; f < row.size(); ++f) EXPECT_EQ(row[f], 0.0) << "year 1, elevation " << key;
    }
  }
}

// Writes a parameter folder, runs the program in it and keeps the folder as a member, so the
// result files can be read through the object. Callers check the exit code before they read
// results.
struct ProgramRun {
  testutil::TempDir dir;
  testutil::RunResult result;
  explicit ProgramRun(const Para& para) {
    fixture::WritePlotSite(dir.Path(), para);
    result = testutil::Run(testutil::BinPath("Orvane"), {}, dir.Path());
  }
  std::string Result(const std::string& name) const { return testutil::ReadFile(dir / "PlotSite" / name); }
};

TEST(Orvane, FilesFollowTheirGrammarForEveryOutputSetting) {
  struct Case {
    int32_t nyears, nout;
  };
  // The settings include a run of one year, one without any output year (NOUT 1), a spacing that
  // would be 0 (99 and 10) and one where only every fifth output year is a structure year (500 and
  // 10).
  const Case cases[] = {{1, 10}, {20, 1}, {99, 10}, {105, 10}, {150, 10}, {500, 10}, {37, 3}, {12, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE("NYEARS " + std::to_string(c.nyears) + ", NOUT " + std::to_string(c.nout));
    Para para;
    para.Line(8) = records::FormatInteger(c.nyears, 4);
    para.Line(9) = records::FormatInteger(c.nout, 4);
    ProgramRun run{para};
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Expect e{2, 2, c.nyears, c.nout, {1000, 1100, 1200}};
    const Blocks process = ReadPeriodic(run.Result("PROCESS.dat"), e, false);
    const Blocks structure = ReadPeriodic(run.Result("STRUCT.dat"), e, true);
    CheckSoil(run.Result("SOIL.dat"), e);
    CheckFeature(run.Result("FEATURE.dat"), e);
    // With NOUT 1 the blocks hold no time steps, and the consistency check needs a first step in
    // each.
    if (c.nout > 1) CheckConsistency(process, structure, 2);

    // One gradient row per elevation with the stems/ha of the last output year.
    const auto grade = testutil::SplitCrLf(run.Result("GradeSites.csv"));
    ASSERT_EQ(grade.size(), 2u + 3u);
    EXPECT_EQ(grade[0], records::FormatInteger(2, 12) + "," + records::FormatInteger(3, 12));
    EXPECT_EQ(grade[1].size(), 33u);
    for (size_t i = 0; i < e.keys.size(); ++i) {
      const std::string& row = grade[2 + i];
      EXPECT_EQ(row.size(), 21u);
      const auto v = Numbers(row);
      ASSERT_EQ(v.size(), 3u);
      EXPECT_EQ(v[0], e.keys[i]);
      for (int IS = 1; IS <= 2; ++IS) {
        // Without an output year no stems are ever counted, so the gradient row must show 0.
        const double last = c.nout > 1 ? process.at(e.keys[i]).back().rows[static_cast<size_t>(IS - 1)][1] : 0.0;
        // The gradient row rounds to whole stems (0.5) and PROCESS.dat to one decimal (0.05),
        // hence 0.55.
        EXPECT_NEAR(v[static_cast<size_t>(IS)], last, 0.55) << row;
      }
    }
  }
}

TEST(Orvane, ElevationKeysTruncateTowardZero) {
  struct Case {
    std::string range;
    std::vector<int32_t> keys;
    std::vector<std::string> gradeElevations;
  };
  // Each range is first elevation, last elevation and step: 800.5 to 1000 by 100 gives 800.5 and
  // 900.5. The keys cut the fraction while the gradient rows round, so 801.5 has key 801 but
  // prints 802. The negative start tells truncation from rounding down, which would give -51.
  const Case cases[] = {
      {"800.5 1000. 100.", {800, 900}, {"  800.,", "  900.,"}},  // the rows round to even
      {"801.5 1000. 100.", {801, 901}, {"  802.,", "  902.,"}},
      {"-50.5 0. 100.", {-50}, {"  -50.,"}},
  };
  for (const Case& c : cases) {
    Para para;
    para.Line(8) = "   5";
    para.Line(14) = c.range;
    ProgramRun run{para};
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    for (const char* name : {"PROCESS.dat", "STRUCT.dat", "SOIL.dat"}) {
      const auto lines = testutil::SplitCrLf(run.Result(name));
      // Each block of these settings: key, then one time step (year 1).
      const size_t perBlock = std::string(name) == "SOIL.dat" ? 2 : 2 + 3;
      ASSERT_EQ(lines.size(), 1 + perBlock * c.keys.size()) << name;
      for (size_t i = 0; i < c.keys.size(); ++i) {
        EXPECT_EQ(lines[1 + i * perBlock], records::FormatInteger(c.keys[i], 12)) << name << " " << c.range;
      }
    }
    const auto grade = testutil::SplitCrLf(run.Result("GradeSites.csv"));
    ASSERT_EQ(grade.size(), 2 + c.gradeElevations.size());
    for (size_t i = 0; i < c.gradeElevations.size(); ++i) {
      EXPECT_EQ(grade[2 + i].substr(0, 7), c.gradeElevations[i]) << c.range;
    }
  }
}

// Runs the program once with good parameters, then again in the same folder with bad ones, and
// compares the result files byte by byte. A result file emptied or partly rewritten before the
// parameters were rejected would show up as a difference.
TEST(Orvane, BadParameterFileLeavesTheLastResultsAndExitsNonZero) {
  testutil::TempDir dir;
  fixture::WritePlotSite(dir.Path(), Para{});
  const auto first = testutil::Run(testutil::BinPath("Orvane"), {}, dir.Path());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  std::map<std::string, std::string> before;
  for (const char* name : fixture::kResultFiles) before[name] = testutil::ReadFile(dir / "PlotSite" / name);

  struct Case {
    const char* what;
    void (*change)(Para&);
    std::string inReport;
  };
  const Case cases[] = {
      {"too many plots", [](Para& p) { p.Line(6) = "  60"; }, "PlotSite/PARA.DAT, line 6: NPLOT = 60"},
      {"a short species row", [](Para& p) { p.Line(33) = "FIR 250. 60."; }, "PlotSite/PARA.DAT, line 33"},
      {"letters", [](Para& p) { p.Line(7) = "  xy"; }, "input conversion error, unit 3, file PlotSite/PARA.DAT"},
      {"a short file", [](Para& p) { p.lines.resize(20); }, "end-of-file during read, unit 3"},
  };
  for (const Case& c : cases) {
    // Every case starts from fresh valid parameters, so the one change is the only cause of the
    // failure.
    Para para;
    c.change(para);
    testutil::WriteFile(dir / "PlotSite" / "PARA.DAT", para.Text());
    const auto bad = testutil::Run(testutil::BinPath("Orvane"), {}, dir.Path());
    EXPECT_NE(bad.exitCode, 0) << c.what;
    // The program must end by itself with an error code, not be killed by a signal.
    EXPECT_EQ(bad.signal, 0) << c.what;
    EXPECT_NE(bad.err.find(c.inReport), std::string::npos) << c.what << ": " << bad.err;
    for (const char* name : fixture::kResultFiles) {
      EXPECT_EQ(testutil::ReadFile(dir / "PlotSite" / name), before[name]) << name << " after " << c.what;
    }
  }
  fs::remove(dir / "PlotSite" / "PARA.DAT");
  const auto missing = testutil::Run(testutil::BinPath("Orvane"), {}, dir.Path());
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("file not found, unit 3, file PlotSite/PARA.DAT"), std::string::npos) << missing.err;
}

TEST(Orvane, HeadersAreExactOnASmallSite) {
  ProgramRun run{Para{}};
  ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
  const auto feature = testutil::SplitCrLf(run.Result("FEATURE.dat"));
  EXPECT_EQ(feature[0], "Latitude               45.0");
  EXPECT_EQ(feature[1], "Lowest elevation     1000.0");
  EXPECT_EQ(feature[2], "Degree-days          1677.5");
  EXPECT_EQ(feature[3], "           2           2          20");
  // Descriptions take exactly 40 characters: this one is padded with blanks, the next one is cut
  // in the middle of a word.
  EXPECT_EQ(feature[4], "Oak tree                                ");
  EXPECT_EQ(feature[5], "Fir tree, a description longer than fort");
  EXPECT_EQ(testutil::SplitCrLf(run.Result("GradeSites.csv"))[1],
            "  \xD1\xF9\xB5\xD8\xB8\xDF\xB3\xCC,OAK       ,FIR       ,");
  EXPECT_EQ(testutil::SplitCrLf(run.Result("STRUCT.dat"))[0], "           2          20           2");
}

// In process with a fixed seed: the total row's mean diameter is the mean over the plots of
// each plot's mean diameter of its trees of 5 cm and more.
TEST(Orvane, TotalMeanDiameterAveragesThePlotMeans) {
  Para para;
  para.Line(6) = "   4";
  para.Line(8) = " 120";
  // First and last elevation are equal and the step is 0, which gives a single elevation and so a
  // single block to compare.
  para.Line(14) = "1000. 1000. 0.";
  testutil::TempDir dir;
  fixture::WritePlotSite(dir.Path(), para);
  auto m = fixture::NewModel();
  std::vector<float> expected;
  {
    // The working folder is needed only while the model runs. EndRun comes before the end of this
    // scope, so the file is complete when it is read below.
    fixture::InFolder in(dir.Path());
    StartRun(*m, 11);
    StartElevation(*m, 0);
    for (int32_t year = 1; year <= m->S.NYEARS; ++year) {
      // The step functions take the year from IYEAR, so it must be set before SimulateYear.
      m->R.IYEAR = year;
      SimulateYear(*m);
      // Sampling after the simulated year, in output years only, gives one expected value per time
      // step of the file, in the same order.
      if (!IsOutputYear(year, m->S.NOUT)) continue;
      float mean = 0.0f;
      for (int j = 1; j <= m->S.NPLOT; ++j) {
        double sum = 0.0;
        int n = 0;
        for (int i = 1; i <= m->P.NTREE(j); ++i) {
          if (m->P.DBH(j, i) >= 5.0f) {
            sum += m->P.DBH(j, i);
            ++n;
          }
        }
        // A plot without trees of 5 cm adds 0 but still counts in the divisor: plot means of 20,
        // 10, 0 and 0 cm give 7.5. Averaging over all trees at once would instead favour plots
        // with many stems.
        mean += n == 0 ? 0.0f : static_cast<float>(sum / n) / static_cast<float>(m->S.NPLOT);
      }
      expected.push_back(mean);
    }
    EndElevation(*m);
    EndRun(*m);
  }
  const Expect e{2, 4, 120, 10, {1000}};
  const Blocks process = ReadPeriodic(testutil::ReadFile(dir / "PlotSite" / "PROCESS.dat"), e, false);
  const auto& steps = process.at(1000);
  ASSERT_EQ(steps.size(), expected.size());
  // Guards against an empty comparison: if no tree ever reached 5 cm, both sides would be 0
  // throughout and the test would prove nothing.
  bool stocked = false;
  for (size_t k = 0; k < steps.size(); ++k) {
    EXPECT_NEAR(steps[k].rows.back()[2], expected[k], 0.05 + 1e-4) << "year " << steps[k].year;
    stocked = stocked || steps[k].rows.back()[1] > 0.0;
  }
  EXPECT_TRUE(stocked) << "the fixture grows trees of 5 cm and more";
}

}  // namespace
}  // namespace orvane
