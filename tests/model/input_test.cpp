/*
 * Runs INPSUB on small plot folders and checks the settings and tables it fills, the header lines
 * it writes and the reports it gives for bad input. A test takes the default parameter file,
 * replaces a line or two of it and hands it to InputRun, which writes the folder, makes the run
 * and keeps the model, the folder and any error text for the checks. Tests that need another file
 * in place before the run do these steps themselves. The refusal tests also look at the result
 * files, because bad input has to be found before the results of an earlier run are touched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "model/steps.h"
#include "tests/model/para_fixture.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using fixture::Para;

// Runs INPSUB on `para` in a fresh folder; returns the model, or the report of its failure.
struct InputRun {
  // Lives as long as the run object, so a test can still read the files after the constructor is
  // done. Being declared first, it is destroyed after the model.
  testutil::TempDir dir;
  std::unique_ptr<Model> model = fixture::NewModel();
  std::string error;  // empty when INPSUB succeeded

  // Does the whole run while constructing, so a test needs one declaration and then looks at
  // `error` first. An empty `initial` means that no INITIAL.dat is written, which is how a test
  // gets the missing-file report.
  explicit InputRun(const Para& para, const std::string& initial = "", bool withCorrect = true) {
    fixture::WritePlotSite(dir.Path(), para);
    // The file has to be removed after WritePlotSite, which lays out the complete folder.
    if (!withCorrect) fs::remove(dir / "PlotSite" / "CORRECT.dat");
    if (!initial.empty()) testutil::WriteFile(dir / "PlotSite" / "INITIAL.dat", initial);
    // INPSUB gets no path and opens its files as PlotSite/..., so the run has to take place inside
    // the folder. The checks build their paths from `dir` and do not depend on it.
    fixture::InFolder in(dir.Path());
    try {
      INPSUB(*model);
      // Skipped when INPSUB throws. A RunError from either call ends up in `error`; another kind
      // of exception is not caught here and fails the test.
      FINISH(*model);
    } catch (const records::RunError& e) {
      error = e.what();
    }
  }
  // Returns the file's raw bytes, so the expected texts have to spell out the CR LF line ends.
  std::string Result(const std::string& name) const { return testutil::ReadFile(dir / "PlotSite" / name); }
};

std::string Pad(std::string s, size_t n) {
  // resize() would also cut a longer text, so `n` must be at least the length of `s` for plain
  // padding.
  s.resize(n, ' ');
  return s;
}

// `n` GBK characters of two bytes.
std::string Chinese(int n) {
  std::string text;
  // One character is the byte pair D6 D0, so Chinese(40) is 80 bytes long. The length matters
  // where a report cuts the text by bytes.
  for (int i = 0; i < n; ++i) text += "\xD6\xD0";
  return text;
}

TEST(Inpsub, WritesEveryHeaderLineByteForByte) {
  InputRun run{Para{}};
  ASSERT_EQ(run.error, "");
  // Each count stands right-aligned in a field of 12 columns: 11 blanks and the digit.
  const std::string counts = "           2           2           2\r\n";
  EXPECT_EQ(run.Result("PROCESS.dat"), counts);
  EXPECT_EQ(run.Result("SOIL.dat"), counts);
  EXPECT_EQ(run.Result("STRUCT.dat"), "           2          20           2\r\n");
  // The second line begins with a heading in GBK, given as byte escapes so that the comparison
  // does not depend on the encoding of this source. The 3 is the number of elevations, one more
  // than NELEV, which is 2 for the default range.
  EXPECT_EQ(run.Result("GradeSites.csv"),
            "           2,           3\r\n"
            "  \xD1\xF9\xB5\xD8\xB8\xDF\xB3\xCC,OAK       ,FIR       ,\r\n");
  // SITEDD: months above 5 degC exceed it by 1+7+11+14+13+8+1 = 55 degrees, times 30.5 days.
  EXPECT_EQ(run.Result("FEATURE.dat"), Pad("Latitude", 20) + "   45.0\r\n" + Pad("Lowest elevation", 20) +
                                           " 1000.0\r\n" + Pad("Degree-days", 20) + " 1677.5\r\n" +
                                           "           2           2          20\r\n" + Pad("Oak tree", 40) +
                                           "\r\n" + "Fir tree, a description longer than fort\r\n");
}

// Replaces both species rows and some site lines with values whose derived constants can be worked
// out by hand. Lines left alone keep the fixture's defaults, such as the latitude of 45 degrees
// behind LATROW.
TEST(Inpsub, DerivesTheSiteAndSpeciesConstants) {
  Para para;
  para.Line(32) = "OAK 300. 100. 3000. 150. 900. 4000. 3 3 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8";
  para.Line(33) = "FIR 250. 60. 2500. 140. 300. 1800. 1 15 2 2.0 -1.0 -3.0 10 0.07 2.45 0.3 1.8 99 extra";
  para.Line(11) = " 833.33";
  para.Line(15) = "  60.00";
  InputRun run{para};
  ASSERT_EQ(run.error, "");
  const Model& m = *run.model;
  // One tree per 2 units of AREA, rounded down: 833.33 / 2 = 416.67 gives 416.
  EXPECT_EQ(m.S.MAXTREE, 416);
  EXPECT_EQ(m.S.LATROW, 15);
  EXPECT_NEAR(m.S.CSLOPE, 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(m.S.PFIRE, 0.001f);
  EXPECT_FLOAT_EQ(m.S.PWIND, 0.002f);
  EXPECT_FLOAT_EQ(m.S.FCPCT, 35.0f);
  EXPECT_EQ(m.S.NELEV, 2);
  // From DBHMAX 100 and HMAX 3000: B2 = 2 * (3000 - 130) / 100 = 57.4, and B3 = (3000 - 130) /
  // 100^2 = 0.287. This is why DBHMAX = 0 and HMAX = 130 are refused further down.
  EXPECT_FLOAT_EQ(m.SP.B2(1), 57.4f);
  EXPECT_FLOAT_EQ(m.SP.B3(1), 0.287f);
  // (15 - DRCLASS) / 15: class 3 gives 12 / 15 = 0.8 and class 15 gives exactly 0.
  EXPECT_FLOAT_EQ(m.SP.DRTOL(1), 0.8f);
  EXPECT_EQ(m.SP.DRTOL(2), 0.0f);
  // The row holds powers of ten for these three: 2.0, -1.0 and -3.0 become 100, 0.1 and 0.001. An
  // exponent of 40 would not fit single precision, so the refusal test uses it.
  EXPECT_FLOAT_EQ(m.SP.SEEDIN(2), 100.0f);
  EXPECT_FLOAT_EQ(m.SP.SEEDLOC(2), 0.1f);
  EXPECT_FLOAT_EQ(m.SP.SPROUTR(2), 0.001f);
  EXPECT_EQ(m.SP.FDRT(2), 1.0f);
  EXPECT_EQ(m.SP.FDEG(2), 1.0f);
  // Names are kept padded with blanks to ten characters, so a comparison with plain "FIR" would
  // fail.
  EXPECT_EQ(m.SP.SPNAME(2), "FIR       ");
  EXPECT_EQ(m.SP.LWT(2), 10);
  EXPECT_EQ(m.SP.ALE(2), 1.8f);  // extra values after the 18th are ignored
}

// The smallest 32-bit integer is a number like any other: a drought class has no bounds, and
// the drought index follows from it.
TEST(Inpsub, SmallestIntegerIsAValueNotAMissingOne) {
  Para para;
  para.Line(32) = "OAK 300. 90. 2800. 150. 900. 4000. 3 -2147483648 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8";
  InputRun run{para};
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.model->SP.DRCLASS(1), INT32_MIN);
  // 15 - (-2147483648) is 2147483663, which is beyond a 32-bit integer. The subtraction therefore
  // has to be done in a wider or real type, or the index would come out wrong.
  EXPECT_FLOAT_EQ(run.model->SP.DRTOL(1), 2147483663.0f / 15.0f);
}

// Fixed-column lines and free-format lines follow different rules, and the cases mix both. A case
// names the member to check through one of two member pointers; with both null it expects a
// refusal.
TEST(Inpsub, ReadsSettingsByTheirFieldRules) {
  struct Case {
    int line;
    std::string text;
    int32_t Settings::*intField;
    float Settings::*realField;
    double expected;
  };
  // LATROW is LAT - 30 rounded to the nearest whole number and not below 1: 31.5 gives 2, 58.4
  // gives 28, and 29 and -80 both give 1. NELEV is (end - start) / step with the fraction dropped:
  // 2000 / 300 gives 6 and -500 / 100 gives -5, while a step of zero or less gives 0. A real
  // number in an integer place of a free-format line loses its fraction, so 5.9 becomes 5.
  const Case cases[] = {
      {12, "  29.00", &Settings::LATROW, nullptr, 1},
      {12, "  31.50", &Settings::LATROW, nullptr, 2},
      {12, "  58.40", &Settings::LATROW, nullptr, 28},
      {12, " -80.00", &Settings::LATROW, nullptr, 1},
      {11, "    833", nullptr, &Settings::AREA, 8.33},  // implied decimals
      {11, " 1201.9", &Settings::MAXTREE, nullptr, 600},
      {8, "12345", &Settings::NYEARS, nullptr, 1234},   // columns 1-4 only
      {8, "  1.", nullptr, nullptr, 0},                 // (refused: a point in an integer field)
      {14, "1000 3000 300", &Settings::NELEV, nullptr, 6},
      {14, "1000,500,100", &Settings::NELEV, nullptr, -5},
      {14, "1000. 2000. 0.", &Settings::NELEV, nullptr, 0},
      {14, "1000. 2000. -100.", &Settings::NELEV, nullptr, 0},
      {23, "100 0 2.0 -0.1", &Settings::ICCDUR, nullptr, 0},
      {23, "100. 5.9 2.0 -0.1", &Settings::ICCDUR, nullptr, 5},
  };
  for (const Case& c : cases) {
    Para para;
    para.Line(c.line) = c.text;
    InputRun run{para};
    // The refused case has no value to compare, so the loop goes on before the check that the run
    // succeeded.
    if (c.intField == nullptr && c.realField == nullptr) {
      EXPECT_NE(run.error.find("input conversion error, unit 3"), std::string::npos) << c.text;
      continue;
    }
    ASSERT_EQ(run.error, "") << c.text;
    if (c.intField != nullptr) {
      // `expected` is a double, which holds every 32-bit integer exactly, so this comparison loses
      // nothing.
      EXPECT_EQ(run.model->S.*c.intField, c.expected) << c.text;
    } else {
      EXPECT_FLOAT_EQ(run.model->S.*c.realField, static_cast<float>(c.expected)) << c.text;
    }
  }
}

// The second number of the first line is NELEV + 1, written even when no elevation runs: 1000 to
// 500 by 100 gives -5 + 1 = -4, a step of 0 gives 1, and 1000 to 3000 by 300 gives 6 + 1 = 7.
TEST(Inpsub, GradeCountsAnnounceTheElevationsOfTheList) {
  struct Case {
    std::string range;
    std::string counts;
  };
  const Case cases[] = {
      {"1000. 2000. 0.", "           2,           1"},
      {"1000. 500. 100.", "           2,          -4"},
      {"1000. 3000. 300.", "           2,           7"},
  };
  for (const Case& c : cases) {
    Para para;
    para.Line(14) = c.range;
    InputRun run{para};
    ASSERT_EQ(run.error, "") << c.range;
    EXPECT_EQ(testutil::SplitCrLf(run.Result("GradeSites.csv")).at(0), c.counts);
  }
}

// No month is above 5 degC here. The months at exactly 5.00 add nothing and the colder ones
// subtract nothing, so the sum is 0.0 rather than negative.
TEST(Inpsub, ColdSiteHasNoDegreeDays) {
  Para para;
  para.Line(24) = "-10.00 -7.00 -1.00  2.00  4.00  5.00  5.00  5.00  3.00  1.00 -2.00 -8.00";
  InputRun run{para};
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(testutil::SplitCrLf(run.Result("FEATURE.dat")).at(2), Pad("Degree-days", 20) + "    0.0");
}

// Every refusal names the parameter file and the line, and leaves the results of the previous
// run as they were.
TEST(Inpsub, RefusesWhatTheLaterStepsCannotHandle) {
  struct Case {
    int line;
    std::string text;
    std::string inReport;
  };
  // Several cases sit right at a limit. AREA 1202 makes 601 trees where 1201.9 still gives 600,
  // and AREA 1.99 makes none. Elevations 3E7 and 3E7 + 1 fall on the same single-precision number,
  // since neighbours there are 2 apart. ICCSTART 2147483000 plus 1000 years passes 2147483647. A
  // value is also missing when two commas enclose nothing, when a slash ends the list, or when a
  // species row stops early, because the row may not continue on the next line.
  const Case cases[] = {
      {6, "   0", "NPLOT = 0"},
      {6, "  51", "NPLOT = 51"},
      {7, "   0", "NSPEC = 0"},
      {7, "  50", "NSPEC = 50"},
      {8, "   0", "NYEARS = 0"},
      {8, "  -1", "NYEARS = -1"},
      {9, "   0", "NOUT = 0"},
      {9, "  -5", "NOUT = -5"},
      {11, "   0.00", "AREA = 0"},
      {11, "  -1.00", "AREA = -1"},
      {11, "1202.00", "601 trees"},
      {12, "  58.50", "LAT = 58.5"},
      {11, "   1.99", "MAXTREE = 0: no tree fits on a plot"},
      {14, "1000. 1200.", "value 3 (ELEVSTEP) is missing"},
      {14, "1000. 1200. /", "value 3 (ELEVSTEP) is missing"},
      {14, "0. 1E10 1.", "32-bit"},
      {14, "1000. 1200. 0.001", "ELEVSTEP = 0.001 is below 1 m, so elevations would share their whole-metre keys"},
      {14, "1000. 1001. 0.999", "ELEVSTEP = 0.999 is below 1 m"},
      {14, "3E7 3.00001E7 1.", "elevations 1 and 2 both have the whole-metre key 30000000"},
      {23, "200 50 0.0", "value 4 (DPMAX) is missing"},
      {14, "1000.,,100.", "value 2 (ELEVEND) is missing"},
      {23, "-2147483648 50 0.0 0.0", "ICCSTART = -2147483648, ICCDUR = 50 does not fit 32-bit year counts"},
      {23, "200 -1 0.0 0.0", "ICCDUR = -1"},
      {23, "2147483000 1000 0.0 0.0", "32-bit"},
      {23, "-2147483640 10 0.0 0.0", "32-bit"},  // IYEAR - ICCSTART beyond 32 bits
      {32, "OAK 300. 90. 2800. 150. 900. 4000. 0 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8", "LCLASS = 0"},
      {32, "OAK 300. 90. 2800. 150. 900. 4000. 6 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8", "LCLASS = 6"},
      {32, "OAK 300. 90. 2800. 150. 900. 4000. 3 4 0 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8", "NCLASS = 0"},
      {32, "OAK 300. 90. 2800. 150. 900. 4000. 3 4 4 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8", "NCLASS = 4"},
      {32, "OAK 300. 90. 2800. 150. 900. 4000. 3 4 -2147483648 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8",
       "NCLASS = -2147483648 is outside 1 to 3"},
      {32, "OAK 300. 90. 2800. 150. 900. 4000. -2147483648 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8",
       "LCLASS = -2147483648 is outside 1 to 5"},
      {32, "OAK 300. 0. 2800. 150. 900. 4000. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8", "DBHMAX = 0"},
      {32, "OAK 300. -5. 2800. 150. 900. 4000. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8", "DBHMAX = -5"},
      {32, "OAK 300. 90. 130. 150. 900. 4000. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8", "HMAX = 130"},
      {32, "OAK 300. 90. 2800. 150. 900. 900. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8", "DDMAX = DDMIN"},
      {32, "OAK 300. 90. 2800. 150. 900. 4000. 3 4 2 40 0.5 0.5 6 0.12 2.4 0.16 1.8", "10 ** SEEDIN"},
      {32, "OAK 300. 90. 2800. 150. 900. 4000. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16", "value 18 (ALE) is missing"},
      {33, "FIR 250. 60. 2500. 140. 300. 1800. 1 9 2", "species 2 must hold all its 18 values on this one line; "
                                                       "value 11 (SEEDIN) is missing"},
      {32, "'QUER MONG' 300. 90. 2800. 150. 900. 4000. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8",
       "SPNAME = \"QUER MONG\" must be one token without blanks, commas or slashes"},
      {32, "'QUER,MONG' 300. 90. 2800. 150. 900. 4000. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8", "SPNAME = \"QUER,MONG\""},
      {32, "\"Q/M\" 300. 90. 2800. 150. 900. 4000. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8", "SPNAME = \"Q/M\""},
      {32, "'' 300. 90. 2800. 150. 900. 4000. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8", "SPNAME is empty"},
      {32, "'OAK 300. 90. 2800. 150.", "a quoted text is not closed on this line"},
  };
  for (const Case& c : cases) {
    Para para;
    para.Line(c.line) = c.text;
    // InputRun is not used here because PROCESS.dat must already hold the earlier results when
    // INPSUB starts.
    testutil::TempDir dir;
    fixture::WritePlotSite(dir.Path(), para);
    testutil::WriteFile(dir / "PlotSite" / "PROCESS.dat", "results of the previous run\r\n");
    std::string error;
    {
      // The inner block ends the stay in the folder and destroys the model before the files are
      // checked.
      fixture::InFolder in(dir.Path());
      auto m = fixture::NewModel();
      try {
        INPSUB(*m);
      } catch (const records::RunError& e) {
        error = e.what();
      }
    }
    EXPECT_NE(error.find("PlotSite/PARA.DAT, line " + std::to_string(c.line) + ":"), std::string::npos)
        << c.text << "\n  report: " << error;
    EXPECT_NE(error.find(c.inReport), std::string::npos) << c.text << "\n  report: " << error;
    // Opening PROCESS.dat for writing before all checks are done would empty it and fail here. The
    // other result files did not exist before, so for them it is enough that none was created.
    EXPECT_EQ(testutil::ReadFile(dir / "PlotSite" / "PROCESS.dat"), "results of the previous run\r\n");
    for (const char* name : {"STRUCT.dat", "SOIL.dat", "FEATURE.dat", "GradeSites.csv"}) {
      EXPECT_FALSE(fs::exists(dir / "PlotSite" / name)) << name << " after " << c.text;
    }
  }
}

// The record library's reports say where: the line, the setting read there and the text found.
TEST(Inpsub, ReportsShortAndUnreadableFilesBeforeOpeningTheResults) {
  // `change` is a plain function pointer, which a lambda can become if it captures nothing. It may
  // edit a line or shorten the file.
  struct Case {
    const char* what;
    void (*change)(Para&);
    std::string report;
  };
  const std::string para = "unit 3, file PlotSite/PARA.DAT";
  const Case cases[] = {
      {"letters in an integer field", [](Para& p) { p.Line(8) = " 5O0"; },
       "input conversion error, " + para + ", line 8 (NYEARS): \"5O0\""},
      {"letters in line 10", [](Para& p) { p.Line(10) = "  x"; },
       "input conversion error, " + para + ", line 10 (not used): \"x\""},
      {"letters in line 13", [](Para& p) { p.Line(13) = "  x"; },
       "input conversion error, " + para + ", line 13 (not used): \"x\""},
      {"no line 13", [](Para& p) { p.lines.resize(12); },
       "end-of-file during read, " + para + ", after line 12 (not used)"},
      {"a month that is no number", [](Para& p) { p.Line(26) = "  1.00  1.50  2.5x"; },
       "input conversion error, " + para + ", line 26 (P0, month 3): \"2.5x\""},
      {"a site value beyond single precision", [](Para& p) { p.Line(11) = "1.0E39"; },
       "input conversion error, " + para + ", line 11 (AREA): \"1.0E39\" (value out of range)"},
      {"a month beyond single precision", [](Para& p) { p.Line(24) = "1.0E39"; },
       "input conversion error, " + para + ", line 24 (T0, month 1): \"1.0E39\" (value out of range)"},
      {"a word in a species row", [](Para& p) { p.Line(32) = "OAK old"; },
       "list-directed I/O syntax error, " + para + ", line 32 (AGEMAX): \"old\""},
      {"a long quoted text cut between whole GBK characters", [](Para& p) { p.Line(32) = "OAK 1" + Chinese(40); },
       "list-directed I/O syntax error, " + para + ", line 32 (AGEMAX): \"1" + Chinese(19) + "...\""},
      {"DBHMAX beyond single precision", [](Para& p) { p.Line(33) = "FIR 250. 1.0E39 2500."; },
       "value out of range, " + para + ", line 33 (DBHMAX): \"1.0E39\""},
      {"an elevation that is no number", [](Para& p) { p.Line(14) = "1000. 12OO. 100."; },
       "list-directed I/O syntax error, " + para + ", line 14 (ELEVEND): \"12OO.\""},
      {"a ramp year beyond 32 bits", [](Para& p) { p.Line(23) = "3E10 50 0.0 0.0"; },
       "value out of range, " + para + ", line 23 (ICCSTART): \"3E10\""},
      {"no descriptions", [](Para& p) { p.lines.resize(35); },
       "end-of-file during read, " + para + ", after line 35 (SPDESC(2))"},
      {"no species rows", [](Para& p) { p.lines.resize(31); },
       "end-of-file during read, " + para + ", after line 31 (the species row of species 1)"},
      {"only the titles", [](Para& p) { p.lines.resize(4); }, "end-of-file during read, " + para + ", after line 4 (INITFLAG)"},
      {"empty", [](Para& p) { p.lines.clear(); }, "end-of-file during read, " + para + ", which is empty (TITLE(1))"},
  };
  for (const Case& c : cases) {
    Para para;
    c.change(para);
    InputRun run{para};
    // The whole report is compared, not a part of it, so a change to its wording in the record
    // library shows up here.
    EXPECT_EQ(run.error, c.report) << c.what;
    EXPECT_FALSE(fs::exists(run.dir / "PlotSite" / "PROCESS.dat")) << c.what;
  }
}

TEST(Inpsub, ReportsOfTheOtherInputFilesSayWhereToo) {
  {
    testutil::TempDir dir;
    fixture::WritePlotSite(dir.Path(), Para{});
    std::string table = fixture::CorrectTable();
    table.replace(table.find("\r\n") + 2, 1, "x");  // line 2 starts with a letter
    testutil::WriteFile(dir / "PlotSite" / "CORRECT.dat", table);
    fixture::InFolder in(dir.Path());
    auto m = fixture::NewModel();
    const std::string report = testutil::ReportOf([&] { INPSUB(*m); });
    // rfind with position 0 tests for a prefix. The report goes on with the rest of the spoiled
    // value, which depends on the fixture's table.
    EXPECT_EQ(report.rfind("list-directed I/O syntax error, unit 1, file PlotSite/CORRECT.dat, line 2 (correction row 2): \"x", 0),
              0u)
        << report;
  }
  Para para;
  para.Line(5) = "   1";
  // The second value holds the letter O in place of a zero, so it is not a number.
  InputRun run{para, "1\r\n1 1O.0 3\r\n"};
  EXPECT_EQ(run.error,
            "list-directed I/O syntax error, unit 2, file PlotSite/INITIAL.dat, line 2 (tree 1 of plot 1): \"1O.0\"");
  // The stand ends after plot 1, but the default site has two plots, so the end of the file is met
  // at the second tree count.
  InputRun shortStand{para, "1\r\n1 10.0 3\r\n"};
  EXPECT_EQ(shortStand.error,
            "end-of-file during read, unit 2, file PlotSite/INITIAL.dat, after line 2 (the tree count of plot 2)");
}

// A missing or short table has to stop the run before any result file is opened, but only when at
// least one elevation will use it.
TEST(Inpsub, ChecksTheCorrectionTableWhenAnElevationWillRun) {
  {
    InputRun run{Para{}, "", /*withCorrect=*/false};
    EXPECT_NE(run.error.find("file not found, unit 1, file PlotSite/CORRECT.dat"), std::string::npos) << run.error;
    EXPECT_FALSE(fs::exists(run.dir / "PlotSite" / "PROCESS.dat"));
    EXPECT_FALSE(fs::exists(run.dir / "PlotSite" / "CORRECT.dat")) << "the check creates no file";
  }
  {
    testutil::TempDir dir;
    fixture::WritePlotSite(dir.Path(), Para{});
    std::string table = fixture::CorrectTable();
    // Cuts the file inside its last row, so the reader runs out of input there while all earlier
    // rows are still complete.
    table.resize(table.size() - 20);  // the last row lacks its last values
    testutil::WriteFile(dir / "PlotSite" / "CORRECT.dat", table);
    fixture::InFolder in(dir.Path());
    auto m = fixture::NewModel();
    EXPECT_THROW(INPSUB(*m), records::RunError);
    EXPECT_FALSE(fs::exists(dir / "PlotSite" / "PROCESS.dat"));
  }
  {
    Para para;
    // The end lies below the start with a positive step, so NELEV is -5 and the missing table does
    // no harm.
    para.Line(14) = "1000. 500. 100.";  // no elevation runs: the table is not needed
    InputRun run{para, "", /*withCorrect=*/false};
    EXPECT_EQ(run.error, "");
  }
}

TEST(Inpsub, ReadsTheInitialStandWhenAsked) {
  Para para;
  para.Line(5) = "   1";
  // Plot 1 has two trees and plot 2 none. The second tree's record breaks off after a comma, with
  // its crown base still to come, so the reader takes the 7 from the next line.
  InputRun run{para, "2\r\n1 12.5 3\r\n2, 30.0,\r\n 7\r\n0\r\n"};
  ASSERT_EQ(run.error, "");
  const PlotTables& P = run.model->P;
  EXPECT_EQ(P.NTREE(1), 2);
  EXPECT_EQ(P.ISPEC(1, 1), 1);
  EXPECT_EQ(P.DBH(1, 1), 12.5f);
  EXPECT_EQ(P.ICB(1, 1), 3);
  EXPECT_EQ(P.ISPEC(1, 2), 2);  // a record may continue on the next line
  EXPECT_EQ(P.DBH(1, 2), 30.0f);
  EXPECT_EQ(P.ICB(1, 2), 7);
  EXPECT_EQ(P.NTREE(2), 0);
}

TEST(Inpsub, RefusesAnInitialStandOutsideTheTables) {
  struct Case {
    std::string initial;
    std::string inReport;
  };
  // Both ways of leaving out a value are covered: a slash ends the record early, and two commas in
  // a row skip the diameter. The smallest 32-bit integer must be reported as an ordinary value out
  // of range, not as a missing one.
  const Case cases[] = {
      {"51\r\n", "51 trees"},          // AREA 100: MAXTREE 50
      {"-1\r\n", "-1 trees"},
      {"1\r\n3 10.0 1\r\n0\r\n", "species number = 3"},
      {"1\r\n0 10.0 1\r\n0\r\n", "species number = 0"},
      {"1\r\n1 10.0 0\r\n0\r\n", "crown base ICB = 0"},
      {"1\r\n1 10.0 51\r\n0\r\n", "crown base ICB = 51"},
      {"1\r\n1 10.0 /\r\n0\r\n", "lacks a value"},
      {"1\r\n1,,3\r\n0\r\n", "lacks a value"},
      {"-2147483648\r\n", "plot 1 holds -2147483648 trees"},
      {"1\r\n-2147483648 10.0 1\r\n0\r\n", "species number = -2147483648"},
      {"1\r\n1 10.0 -2147483648\r\n0\r\n", "crown base ICB = -2147483648"},
  };
  for (const Case& c : cases) {
    Para para;
    para.Line(5) = "   1";
    InputRun run{para, c.initial};
    EXPECT_NE(run.error.find("PlotSite/INITIAL.dat, line "), std::string::npos) << c.initial << ": " << run.error;
    EXPECT_NE(run.error.find(c.inReport), std::string::npos) << c.initial << ": " << run.error;
    EXPECT_FALSE(fs::exists(run.dir / "PlotSite" / "PROCESS.dat"));
  }
  Para para;
  para.Line(5) = "   1";
  // The flag is set but no stand is given, so InputRun writes no INITIAL.dat.
  InputRun missing{para};
  EXPECT_NE(missing.error.find("file not found, unit 2, file PlotSite/INITIAL.dat"), std::string::npos)
      << missing.error;
}

TEST(Inpsub, InitialStandIsNotReadWithoutTheFlag) {
  // The text could not be read as a tree count, so the run would fail if the file were looked at
  // while the flag is off.
  InputRun run{Para{}, "not a stand\r\n"};
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.model->P.NTREE(1), 0);
}

}  // namespace
}  // namespace orvane
