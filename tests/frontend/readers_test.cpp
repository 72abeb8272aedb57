// The result readers against small hand-written result files and a recording stand-in of
// the charts: which block is found, which pictures are asked for in which order and with
// which values, when the user's answer stops an item, and how each fault is reported.
#include "frontend/readers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "records/records.h"
#include "tests/frontend/recording_charts.h"
#include "tests/support/testutil.h"

namespace tarnell {
namespace {

namespace fs = std::filesystem;
using testing::ChartCall;
using testing::RecordingCharts;

// ---------------------------------------------------------------------------------------
// Hand-written result files, laid out as the model writes them (CR LF lines).

std::string Format(const char* format, auto... values) {
  char buffer[256];
  // Text beyond 255 characters would be cut without notice. Strings have to come in as char
  // pointers, since the values go straight to snprintf.
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its CR LF too, so the line numbers in the expected reports are simply
  // positions in the vector, counted from 1.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string Counts(int a, int b, int c) { return Format("%12d%12d%12d", a, b, c); }

std::string Description(int species) {
  std::string d = Format("Species %d description", species);
  // The files hold a description in 40 columns, while the charts are handed names of 60, which is
  // why ShownName pads further.
  d.resize(40, ' ');
  return d;
}

std::string ShownName(int species) {
  std::string d = Description(species);
  d.resize(60, ' ');
  return d;
}

// This name stands in none of the files built here; the readers supply it for the row after the
// last species.
std::string TotalName() {
  std::string t = "Total";
  t.resize(60, ' ');
  return t;
}

// The header lines of FEATURE.dat for `nsp` species; `title` is line 1's value field.
std::vector<std::string> FeatureHeader(int nsp, const std::string& title = "  42.0") {
  std::vector<std::string> lines = {"Latitude (deg N)     " + title, "Lowest elevation (m)  600.0",
                                    "Degree-days at base  1985.3", Counts(nsp, 10, 500)};
  for (int i = 1; i <= nsp; ++i) lines.push_back(Description(i));
  return lines;
}

// Species, value and row can each be read off the number: species 2, value 1, row 1 gives 20 + 1 +
// 0.001 = 21.001. Three decimals in the file are enough to keep the row part.
float CurveValue(int species, int row, int value) { return static_cast<float>(species * 10 + value) + row * 0.001f; }

// One SpeciesCurve: its CurveHeader and `rows` CurveRows.
void AppendCurve(std::vector<std::string>& lines, int species, int rows) {
  lines.push_back(Format("%12d%12d", species, rows));
  for (int r = 1; r <= rows; ++r) {
    // The first column is the abscissa, 0.02 per row, so row 3 has 0.060; six curve values follow
    // it.
    std::string line = Format(" %8.3f", r * 0.02);
    for (int v = 1; v <= 6; ++v) line += Format(" %8.3f", CurveValue(species, r, v));
    lines.push_back(line);
  }
}

// The blocks are written in the sequence of `order`, which need not be that of the species
// numbers, while the header keeps its descriptions in number order.
std::string FeatureWithCurves(int nsp, const std::vector<int>& order, int rows = 3) {
  std::vector<std::string> lines = FeatureHeader(nsp);
  for (int species : order) AppendCurve(lines, species, rows);
  return Lines(lines);
}

// Species 2 gets 207 and species 50 gets 5007, which just fills the six columns it has in ParaDat.
float MaximumAge(int species) { return 100.0f * species + 7.0f; }

// The species lines start after 31 setting lines, with the maximum age as their second field. A
// blank line parts them from the descriptions.
std::string ParaDat(int nsp) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 31; ++i) lines.push_back(Format("%4d     setting line %d", i, i));
  for (int i = 1; i <= nsp; ++i) {
    lines.push_back(Format("SP%02d %6.1f  80.0 3000.0 170.0 1000 3000 3 4 2 -2.0 -1.0 -3.0 1 0.1 2.4 0.2 1.5", i,
                           MaximumAge(i)));
  }
  lines.emplace_back("");
  for (int i = 1; i <= nsp; ++i) lines.push_back(Description(i));
  return Lines(lines);
}

// Values of the periodic files: unique by block b, time step t, row r and field f.
float RowValue(int b, int t, int r, int f) { return static_cast<float>(b * 16000 + t * 100 + r * 7 + f); }
// Steps 1, 2 and 3 fall in years 1, 11 and 21.
int Year(int t) { return 1 + (t - 1) * 10; }

// PROCESS.dat (fields = 5) or STRUCT.dat (fields = 7): one block per key, `nrec` time steps
// each of `nsp` + 1 rows; the header announces `headerNrec` (default: nrec).
std::string PeriodicFile(int nsp, int nrec, const std::vector<int>& keys, int fields, int headerNrec = -1) {
  std::vector<std::string> lines = {Counts(nsp, 10, headerNrec < 0 ? nrec : headerNrec)};
  for (size_t b = 0; b < keys.size(); ++b) {
    // A block is its key line and then, for each time step, a year line and nsp + 1 rows, the last
    // of them the total. That makes nrec x (nsp + 2) lines between one key and the next, the
    // distance a reader has to skip to pass a block.
    lines.push_back(Format("%12d", keys[b]));
    for (int t = 1; t <= nrec; ++t) {
      lines.push_back(Format("%12d", Year(t)));
      for (int r = 1; r <= nsp + 1; ++r) {
        std::string line = Format(" %3d    ", r);
        // Block 1, step 1, row 2, field 1 gives 16000 + 100 + 14 + 1 = 16115.0: seven characters
        // in eight columns, so one blank parts it from the value before. Values stay unique while
        // r x 7 + f is below 100 and t below 160, which the tests keep to.
        for (int f = 1; f <= fields; ++f) line += Format("%8.1f", RowValue(static_cast<int>(b) + 1, t, r, f));
        lines.push_back(line);
      }
    }
  }
  return Lines(lines);
}

std::string ProcessDat(int nsp, int nrec, const std::vector<int>& keys) { return PeriodicFile(nsp, nrec, keys, 5); }
std::string StructDat(int nsp, int nrec, const std::vector<int>& keys) { return PeriodicFile(nsp, nrec, keys, 7); }

// Eighths are exact in a float and in three decimals, so nothing is lost by writing and reading:
// block 3, step 5, field 4 is 3005.5.
float SoilValue(int b, int t, int f) { return static_cast<float>(b * 1000 + t) + f * 0.125f; }

std::string SoilDat(int nrec, const std::vector<int>& keys, int headerNrec = -1) {
  std::vector<std::string> lines = {Counts(4, 10, headerNrec < 0 ? nrec : headerNrec)};
  for (size_t b = 0; b < keys.size(); ++b) {
    lines.push_back(Format("%12d", keys[b]));
    for (int t = 1; t <= nrec; ++t) {
      // A time step is a single line here, with the year in front of its four values, so a block
      // has nrec lines after its key and not nrec x (nsp + 2) as in the periodic files.
      std::string line = Format(" %6d  ", Year(t));
      for (int f = 1; f <= 4; ++f) line += Format("%10.3f", SoilValue(static_cast<int>(b) + 1, t, f));
      lines.push_back(line);
    }
  }
  return Lines(lines);
}

std::string GradeName(int species) { return Format("Sp%02d", species); }
// Species 12 at site 3 gives 1203; the last two digits are the site, so values stay distinct for
// up to 99 sites.
int Stems(int species, int site) { return species * 100 + site; }
int SiteElevation(int site) { return 500 + 100 * site; }

std::string GradeSites(int nsp, int nsite, int rowsWritten = -1) {
  std::vector<std::string> lines = {Format("%12d,%12d", nsp, nsite)};
  // The label of the elevation column is made of bytes above 127. It stands before the species
  // names and must not be counted as one of them.
  std::string labels = "  \xb8\xdf\xb3\xcc\xb8\xdf\xb3\xcc,";
  for (int i = 1; i <= nsp; ++i) labels += Format("%10s,", GradeName(i).c_str());
  lines.push_back(labels);
  // Leaving rowsWritten at -1 writes the promised number of rows; another value makes a file whose
  // header and contents disagree.
  for (int j = 1; j <= (rowsWritten < 0 ? nsite : rowsWritten); ++j) {
    // Numbers are written with a bare decimal point and a comma, as in "  600.,", so a row also
    // ends with a comma.
    std::string row = Format("%5d.,", SiteElevation(j));
    for (int i = 1; i <= nsp; ++i) row += Format("%5d.,", Stems(i, j));
    lines.push_back(row);
  }
  return Lines(lines);
}

// ---------------------------------------------------------------------------------------

int OpenDescriptors() {
  int n = 0;
  // Listing the folder needs a descriptor of its own, which is counted too. Only the difference
  // between two calls has a meaning.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Runs a reader in a fresh folder holding PlotSite/ with the files written by the test.
class ReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_ / "PlotSite");
    // The readers open names relative to the working directory, such as PlotSite/Feature.dat, so
    // the test has to stand in the folder that holds PlotSite.
    cwd_.emplace(dir_.Path());
  }
  // Ends the ScopedCwd before the members are destroyed, while dir_ still exists.
  void TearDown() override { cwd_.reset(); }

  // The model writes upper-case names; the readers find them whatever the case.
  void Write(const std::string& name, const std::string& bytes) { testutil::WriteFile(dir_ / "PlotSite" / name, bytes); }

  // Hands back a copy of the names, so a caller can delete files while it loops over the result.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "PlotSite")) names.insert(e.path().filename().string());
    return names;
  }

  // The report of a reader's fault; fails the test when the reader returns normally.
  std::string ErrorOf(const std::function<void()>& reader) {
    // Only RunError counts as a report; another exception passes through and fails the test by
    // itself.
    try {
      reader();
    } catch (const records::RunError& e) {
      return e.what();
    }
    ADD_FAILURE() << "the reader returned without a report";
    return {};
  }

  testutil::TempDir dir_;
  std::optional<testutil::ScopedCwd> cwd_;
};

std::vector<std::string> NamesShown(const std::vector<ChartCall>& calls) {
  std::vector<std::string> shown;
  for (const ChartCall& c : calls)
    for (const std::string& n : c.names) shown.push_back(n);
  return shown;
}

std::vector<std::string> Species(const std::vector<int>& numbers) {
  std::vector<std::string> names;
  // Number 0 asks for the total, so an expected page reads as a list of numbers: {0, 3, 2, 1} is
  // Total and then species 3 down to 1.
  for (int n : numbers) names.push_back(n == 0 ? TotalName() : ShownName(n));
  return names;
}

// Tests often ask for more answers than there are pictures, which shows that an item ends at its
// last picture even when the user would go on.
std::vector<std::string> Answers(size_t count, const std::string& answer) {
  return std::vector<std::string>(count, answer);
}

// ---------------------------------------------------------------------------------------
// FEATURE

TEST_F(ReadersTest, FeatureShowsEverySpeciesWithItsCurvesAndMaximumAge) {
  Write("FEATURE.dat", FeatureWithCurves(3, {1, 2, 3}));
  Write("PARA.DAT", ParaDat(3));
  RecordingCharts charts(Answers(3, "y"));
  FEATURE(charts);
  ASSERT_EQ(charts.calls.size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    const ChartCall& c = charts.calls[static_cast<size_t>(i - 1)];
    EXPECT_EQ(c.routine, "FEATUREPLOT");
    EXPECT_EQ(c.n, 3);
    EXPECT_EQ(c.nvalues, 6);
    EXPECT_EQ(c.names, Species({i}));
    // The ages come from PARA.DAT, the curves and names from FEATURE.dat, so one picture joins
    // values of both files.
    EXPECT_FLOAT_EQ(c.agemax, MaximumAge(i));
    ASSERT_EQ(c.abscissas.size(), 3u);
    EXPECT_FLOAT_EQ(c.abscissas[2], 0.06f);
    ASSERT_EQ(c.rows.size(), 3u);
    for (int r = 1; r <= 3; ++r)
      for (int v = 1; v <= 6; ++v) EXPECT_FLOAT_EQ(c.rows[r - 1][v - 1], CurveValue(i, r, v)) << i << r << v;
  }
  // The answer is already "N" when the first picture is drawn, so a chart that leaves it alone
  // ends the item.
  EXPECT_EQ(charts.calls[0].answerOnEntry, "N");
}

TEST_F(ReadersTest, FeatureNamesByTheBlocksSpeciesNumberAndAgesByItsPosition) {
  // The first block is that of species 2, so it is named and drawn as species 2, but its age is
  // the one on the first species line, 107 and not 207. Looking the age up by species number would
  // break this test.
  Write("FEATURE.dat", FeatureWithCurves(3, {2, 1, 3}));
  Write("PARA.DAT", ParaDat(3));
  RecordingCharts charts(Answers(3, "y"));
  FEATURE(charts);
  ASSERT_EQ(charts.calls.size(), 3u);
  EXPECT_EQ(NamesShown(charts.calls), Species({2, 1, 3}));
  EXPECT_FLOAT_EQ(charts.calls[0].agemax, MaximumAge(1));
  EXPECT_FLOAT_EQ(charts.calls[1].agemax, MaximumAge(2));
  EXPECT_FLOAT_EQ(charts.calls[0].rows[0][0], CurveValue(2, 1, 1));
}

TEST_F(ReadersTest, FeatureToleratesAsterisksInTheTitleValues) {
  std::vector<std::string> lines = FeatureHeader(2, "******");
  lines[1] = "Lowest elevation (m) ******";
  AppendCurve(lines, 1, 2);
  AppendCurve(lines, 2, 2);
  Write("FEATURE.dat", Lines(lines));
  Write("PARA.DAT", ParaDat(2));
  RecordingCharts charts(Answers(2, "Y"));
  FEATURE(charts);
  EXPECT_EQ(charts.calls.size(), 2u);
}

struct PagingCase {
  // One answer is used up per picture. Recorders built without answers elsewhere in these tests
  // stop an item after its first picture.
  std::vector<std::string> typed;
  size_t pictures;
};

void PrintTo(const PagingCase& c, std::ostream* os) {
  // Short lists are spelled out in the test's description; the one of twenty is given as a number.
  if (c.typed.size() <= 5) {
    *os << "answers";
    for (const std::string& answer : c.typed) *os << " \"" << answer << '"';
  } else {
    *os << c.typed.size() << " answers";
  }
  *os << ": " << c.pictures << " pictures";
}

class FeaturePaging : public ReadersTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(FeaturePaging, GoesOnOnlyWhileTheAnswerStartsWithY) {
  // Twelve species leave room for the answers to decide: the items below end well before the last
  // picture, except for the case that answers yes throughout.
  std::vector<int> order;
  for (int i = 1; i <= 12; ++i) order.push_back(i);
  Write("FEATURE.dat", FeatureWithCurves(12, order));
  Write("PARA.DAT", ParaDat(12));
  RecordingCharts charts(GetParam().typed);
  FEATURE(charts);
  EXPECT_EQ(charts.calls.size(), GetParam().pictures);
}

// The first character alone decides, in either case: "yes" goes on, " y" stops because it starts
// with a blank. In {"N", "y"} the second answer is never asked for, and twenty times "y" still
// gives twelve pictures, one per species.
INSTANTIATE_TEST_SUITE_P(Answers, FeaturePaging,
                         ::testing::Values(PagingCase{{"n"}, 1}, PagingCase{{""}, 1}, PagingCase{{" y"}, 1},
                                           PagingCase{{"N", "y"}, 1}, PagingCase{{"yes", "Y", "no"}, 3},
                                           PagingCase{{"y", "y", "y", "y", "q"}, 5},
                                           PagingCase{Answers(20, "y"), 12}));

TEST_F(ReadersTest, FeatureWithoutCurvesReportsTheEndOfFeatureDat) {
  Write("FEATURE.dat", Lines(FeatureHeader(3)));  // an interrupted run writes no curves
  Write("PARA.DAT", ParaDat(3));
  RecordingCharts charts;
  EXPECT_EQ(ErrorOf([&] { FEATURE(charts); }), "end-of-file during read, unit 1, file PlotSite/Feature.dat, after line 7");
  EXPECT_TRUE(charts.calls.empty());
}

TEST_F(ReadersTest, FeatureReadsACurveBlockOnlyWhenItsPictureIsAskedFor) {
  std::vector<std::string> lines = FeatureHeader(2);
  AppendCurve(lines, 1, 2);
  lines.emplace_back("not a curve header");
  Write("FEATURE.dat", Lines(lines));
  Write("PARA.DAT", ParaDat(2));
  RecordingCharts stopAfterFirst({"n"});
  FEATURE(stopAfterFirst);
  EXPECT_EQ(stopAfterFirst.calls.size(), 1u);
  RecordingCharts goOn({"y"});
  EXPECT_EQ(ErrorOf([&] { FEATURE(goOn); }), "list-directed I/O syntax error, unit 1, file PlotSite/Feature.dat, line 10: \"not\"");
}

struct CurveHeaderCase {
  std::string header;
  std::string report;
};

void PrintTo(const CurveHeaderCase& c, std::ostream* os) { *os << '"' << c.header << '"'; }

class FeatureCurveHeader : public ReadersTest, public ::testing::WithParamInterface<CurveHeaderCase> {};

TEST_P(FeatureCurveHeader, CountsThatCannotBeRightAreReportedNotDrawn) {
  std::vector<std::string> lines = FeatureHeader(3);
  lines.push_back(GetParam().header);
  AppendCurve(lines, 1, 2);  // rows that would otherwise be read
  Write("FEATURE.dat", Lines(lines));
  Write("PARA.DAT", ParaDat(3));
  RecordingCharts charts(Answers(3, "y"));
  EXPECT_EQ(ErrorOf([&] { FEATURE(charts); }), GetParam().report);
  EXPECT_TRUE(charts.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Headers, FeatureCurveHeader,
    ::testing::Values(
        CurveHeaderCase{"  4  50", "species number of a curve block 4 outside 1 to 3, unit 1, file PlotSite/Feature.dat"},
        CurveHeaderCase{"  0  50", "species number of a curve block 0 outside 1 to 3, unit 1, file PlotSite/Feature.dat"},
        CurveHeaderCase{"  1  -5", "negative curve row count -5, unit 1, file PlotSite/Feature.dat"},
        CurveHeaderCase{"  1  0", "PlotSite/Feature.dat holds no curve rows for species 1"},
        CurveHeaderCase{"  1  2000000000", "end-of-file during read, unit 1, file PlotSite/Feature.dat, after line 11"}));

TEST_F(ReadersTest, FeatureSpeciesCountBeyondFiftyIsReported) {
  Write("FEATURE.dat", Lines(FeatureHeader(51)));
  Write("PARA.DAT", ParaDat(51));
  RecordingCharts charts;
  EXPECT_EQ(ErrorOf([&] { FEATURE(charts); }), "species count 51 outside 0 to 50, unit 1, file PlotSite/Feature.dat");
}

// Fifty is the largest count allowed, so the last species must still get its own name and age; one
// row per curve keeps the file small.
TEST_F(ReadersTest, FeatureTakesFiftySpecies) {
  std::vector<int> order;
  for (int i = 1; i <= 50; ++i) order.push_back(i);
  Write("FEATURE.dat", FeatureWithCurves(50, order, 1));
  Write("PARA.DAT", ParaDat(50));
  RecordingCharts charts(Answers(50, "y"));
  FEATURE(charts);
  ASSERT_EQ(charts.calls.size(), 50u);
  EXPECT_EQ(charts.calls[49].names, Species({50}));
  EXPECT_FLOAT_EQ(charts.calls[49].agemax, MaximumAge(50));
}

TEST_F(ReadersTest, FeatureWithAShortParameterFileReportsUnitTwo) {
  Write("FEATURE.dat", FeatureWithCurves(3, {1, 2, 3}));
  Write("PARA.DAT", ParaDat(1).substr(0, 200));
  RecordingCharts charts;
  EXPECT_EQ(ErrorOf([&] { FEATURE(charts); }), "end-of-file during read, unit 2, file PlotSite/para.dat, after line 8");
}

// ---------------------------------------------------------------------------------------
// STRUCT

TEST_F(ReadersTest, StructShowsOnePageOfTotalAndThreeSpecies) {
  // STRUCT takes the species descriptions from FEATURE.dat, for which the header is enough; no
  // curves are needed.
  Write("FEATURE.dat", Lines(FeatureHeader(3)));
  Write("STRUCT.dat", StructDat(3, 2, {1500}));
  RecordingCharts charts(Answers(3, "y"));
  STRUCT(charts, 1, 1500);
  ASSERT_EQ(charts.calls.size(), 1u);
  const ChartCall& c = charts.calls[0];
  EXPECT_EQ(c.routine, "SPLOTS");
  EXPECT_EQ(c.n, 2);
  EXPECT_EQ(c.nvalues, 7);
  EXPECT_EQ(c.k, 4);
  EXPECT_EQ(c.drawMode, 1);
  EXPECT_EQ(c.answerOnEntry, "N");
  EXPECT_EQ(c.names, Species({0, 3, 2, 1}));
  EXPECT_EQ(c.years, (std::vector<int32_t>{1, 11}));
  // Rows are shown from the bottom of a time step upwards. With 3 species the total is row 4 and
  // fills slot 0, and species 1, the first row, fills slot 3.
  const int rowOfSlot[] = {4, 3, 2, 1};
  for (int slot = 0; slot < 4; ++slot) {
    ASSERT_EQ(c.slots[slot].size(), 2u);
    for (int t = 1; t <= 2; ++t)
      for (int d = 1; d <= 7; ++d) EXPECT_FLOAT_EQ(c.slots[slot][t - 1][d - 1], RowValue(1, t, rowOfSlot[slot], d));
  }
}

TEST_F(ReadersTest, StructPagesTwelveSpeciesFourRowsLowerEachTime) {
  Write("FEATURE.dat", Lines(FeatureHeader(12)));
  Write("STRUCT.dat", StructDat(12, 1, {1500}));
  RecordingCharts charts(Answers(10, "Y"));
  STRUCT(charts, 0, 1500);
  // Twelve species and the total are 13 rows, shown four to a page from row 13 down: 13 to 10, 9
  // to 6, 5 to 2, and row 1 alone. The last page therefore has k = 1 and its values in slot 0.
  ASSERT_EQ(charts.calls.size(), 4u);
  EXPECT_EQ(charts.calls[0].names, Species({0, 12, 11, 10}));
  EXPECT_EQ(charts.calls[1].names, Species({9, 8, 7, 6}));
  EXPECT_EQ(charts.calls[2].names, Species({5, 4, 3, 2}));
  EXPECT_EQ(charts.calls[3].names, Species({1}));
  EXPECT_EQ(charts.calls[3].k, 1);
  EXPECT_FLOAT_EQ(charts.calls[3].slots[0][0][6], RowValue(1, 1, 1, 7));
  for (const ChartCall& c : charts.calls) EXPECT_EQ(c.drawMode, 0);
}

TEST_F(ReadersTest, StructStopsAtAnAnswerThatIsNotY) {
  Write("FEATURE.dat", Lines(FeatureHeader(12)));
  Write("STRUCT.dat", StructDat(12, 1, {1500}));
  // Each list ends with its first answer that is not a y, so the number of pictures equals the
  // number of answers.
  for (const std::vector<std::string>& typed : std::vector<std::vector<std::string>>{{"n"}, {""}, {"yes", "no"}}) {
    RecordingCharts charts(typed);
    STRUCT(charts, 1, 1500);
    EXPECT_EQ(charts.calls.size(), typed.size()) << typed[0];
  }
}

TEST_F(ReadersTest, StructPassesEveryTimeStepOfALongBlock) {
  Write("FEATURE.dat", Lines(FeatureHeader(2)));
  Write("STRUCT.dat", StructDat(2, 15, {1500}));  // more than a page's old eleven
  RecordingCharts charts;
  STRUCT(charts, 1, 1500);
  ASSERT_EQ(charts.calls.size(), 1u);
  EXPECT_EQ(charts.calls[0].n, 15);
  EXPECT_EQ(charts.calls[0].years.size(), 15u);
  // With 2 species the slots are total, species 2 and species 1, so slot 2 holds row 1. At step 15
  // its first value is 16000 + 1500 + 7 + 1 = 17508.
  EXPECT_FLOAT_EQ(charts.calls[0].slots[2][14][0], RowValue(1, 15, 1, 1));
}

TEST_F(ReadersTest, StructWithSpeciesCountsOfTwoRunsIsReported) {
  // Row 4 would be the total by STRUCT.dat's count of 3 but species 4 by the count in FEATURE.dat,
  // so rows and names could not be matched.
  Write("FEATURE.dat", Lines(FeatureHeader(4)));
  Write("STRUCT.dat", StructDat(3, 1, {1500}));
  RecordingCharts charts;
  EXPECT_EQ(ErrorOf([&] { STRUCT(charts, 1, 1500); }),
            "PlotSite/Struct.dat counts 3 species, PlotSite/Feature.dat 4: the files are not from the same model run");
}

TEST_F(ReadersTest, StructTakesAtMostFortyNineSpecies) {
  // The limit is one lower than for FEATURE, which takes 50: here the total adds a row, and 49
  // species with it make 50 rows. FEATURE.dat is checked first, so both files holding 50 gives the
  // report for unit 1.
  Write("FEATURE.dat", Lines(FeatureHeader(50)));
  Write("STRUCT.dat", StructDat(50, 1, {1500}));
  RecordingCharts charts;
  EXPECT_EQ(ErrorOf([&] { STRUCT(charts, 1, 1500); }),
            "species count 50 outside 0 to 49, unit 1, file PlotSite/Feature.dat");
  // With FEATURE.dat now at the limit, the count in STRUCT.dat is tested. The range report has to
  // come before the one about two different runs, which would fit 49 and 50 as well.
  Write("FEATURE.dat", Lines(FeatureHeader(49)));
  EXPECT_EQ(ErrorOf([&] { STRUCT(charts, 1, 1500); }),
            "species count 50 outside 0 to 49, unit 2, file PlotSite/Struct.dat");
}

// ---------------------------------------------------------------------------------------
// GROWTH

TEST_F(ReadersTest, GrowthShowsTotalThenSpeciesDownToOne) {
  Write("FEATURE.dat", Lines(FeatureHeader(12)));
  Write("PROCESS.dat", ProcessDat(12, 3, {1500}));
  RecordingCharts charts(Answers(20, "y"));
  GROWTH(charts, 1500);
  ASSERT_EQ(charts.calls.size(), 13u);
  EXPECT_EQ(NamesShown(charts.calls), Species({0, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  // GROWTH hands over an answer of twenty characters, "N" filled with blanks, where the other
  // items pass a single "N".
  EXPECT_EQ(charts.calls[0].answerOnEntry, "N                   ");
  EXPECT_EQ(charts.calls[1].answerOnEntry.size(), 20u);
  for (size_t i = 0; i < 13; ++i) {
    const ChartCall& c = charts.calls[i];
    // The first picture is row 13, the total, and each following picture is one row lower, down to
    // species 1.
    const int row = 13 - static_cast<int>(i);
    EXPECT_EQ(c.routine, "GROWTHPLOT");
    EXPECT_EQ(c.n, 3);
    EXPECT_EQ(c.nvalues, 5);
    EXPECT_EQ(c.years, (std::vector<int32_t>{1, 11, 21}));
    for (int t = 1; t <= 3; ++t)
      for (int f = 1; f <= 5; ++f) EXPECT_FLOAT_EQ(c.rows[t - 1][f - 1], RowValue(1, t, row, f));
  }
}

TEST_F(ReadersTest, GrowthStopsAtAnAnswerThatIsNotY) {
  Write("FEATURE.dat", Lines(FeatureHeader(3)));
  Write("PROCESS.dat", ProcessDat(3, 1, {1500}));
  RecordingCharts stop({"Y", "n"});
  GROWTH(stop, 1500);
  EXPECT_EQ(NamesShown(stop.calls), Species({0, 3}));
  RecordingCharts empty({""});
  GROWTH(empty, 1500);
  EXPECT_EQ(empty.calls.size(), 1u);
}

TEST_F(ReadersTest, GrowthPassesAllOfABlockOfOneHundredFiftyTimeSteps) {
  Write("FEATURE.dat", Lines(FeatureHeader(2)));
  Write("PROCESS.dat", ProcessDat(2, 150, {1500, 1600}));
  RecordingCharts charts;
  GROWTH(charts, 1600);
  ASSERT_EQ(charts.calls.size(), 1u);
  EXPECT_EQ(charts.calls[0].n, 150);
  ASSERT_EQ(charts.calls[0].rows.size(), 150u);
  EXPECT_EQ(charts.calls[0].years.back(), Year(150));
  // Step 150 of block 2 in row 3, the total: 32000 + 15000 + 21 + 5 = 47026.
  EXPECT_FLOAT_EQ(charts.calls[0].rows[149][4], RowValue(2, 150, 3, 5));
}

// ---------------------------------------------------------------------------------------
// Block search

struct SearchCase {
  std::vector<int> keys;
  int elevation;
  int block;  // the block (1 ..) whose values are shown
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << "elevation " << c.elevation << ", block " << c.block; }

class BlockSearch : public ReadersTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(BlockSearch, FindsTheFirstBlockWithTheChosenKey) {
  const SearchCase& s = GetParam();
  // The same keys go into three files with different block lengths: 10 x (12 + 2) = 140 lines in
  // PROCESS.dat and STRUCT.dat, 10 in SOIL.dat. A wrong skip in one reader shows even when the
  // others are right.
  Write("FEATURE.dat", Lines(FeatureHeader(12)));
  Write("PROCESS.dat", ProcessDat(12, 10, s.keys));
  Write("STRUCT.dat", StructDat(12, 10, s.keys));
  Write("SOIL.dat", SoilDat(10, s.keys));

  RecordingCharts growth;
  GROWTH(growth, s.elevation);
  ASSERT_EQ(growth.calls.size(), 1u);
  // Elevation 1700 in the case with three different keys is block 3, so the total of step 10
  // starts with 48000 + 1000 + 91 + 1 = 49092. The block number dominates the value, so a
  // neighbouring block cannot pass.
  EXPECT_FLOAT_EQ(growth.calls[0].rows[9][0], RowValue(s.block, 10, 13, 1));

  RecordingCharts structure;
  STRUCT(structure, 1, s.elevation);
  ASSERT_EQ(structure.calls.size(), 1u);
  EXPECT_FLOAT_EQ(structure.calls[0].slots[0][0][0], RowValue(s.block, 1, 13, 1));

  RecordingCharts soil;
  SOILSUB(soil, s.elevation);
  ASSERT_EQ(soil.calls.size(), 1u);
  EXPECT_FLOAT_EQ(soil.calls[0].rows[4][3], SoilValue(s.block, 5, 4));
}

// Keys are compared as plain numbers, so 0 and negative elevations are ordinary keys. With equal
// keys the first block wins, whether it is the first in the file or comes after another one.
INSTANTIATE_TEST_SUITE_P(Keys, BlockSearch,
                         ::testing::Values(SearchCase{{1500, 1600, 1700}, 1500, 1},
                                           SearchCase{{1500, 1600, 1700}, 1700, 3},  // passes 2 blocks
                                           SearchCase{{800, 800, 900}, 800, 1},      // equal keys
                                           SearchCase{{700, 800, 800}, 800, 2},
                                           SearchCase{{-20, 0, 20}, 0, 2}));

TEST_F(ReadersTest, SoilShowsOnePictureWhateverTheAnswer) {
  // SOIL.dat is the only file written: SOILSUB needs no species names and so no FEATURE.dat.
  Write("SOIL.dat", SoilDat(4, {1500}));
  RecordingCharts charts({"y", "y"});
  SOILSUB(charts, 1500);
  ASSERT_EQ(charts.calls.size(), 1u);
  const ChartCall& c = charts.calls[0];
  EXPECT_EQ(c.routine, "PLOTSOIL");
  EXPECT_EQ(c.n, 4);
  EXPECT_EQ(c.nvalues, 4);
  EXPECT_EQ(c.answerOnEntry, "N");
  EXPECT_EQ(c.years, (std::vector<int32_t>{1, 11, 21, 31}));
  for (int t = 1; t <= 4; ++t)
    for (int f = 1; f <= 4; ++f) EXPECT_FLOAT_EQ(c.rows[t - 1][f - 1], SoilValue(1, t, f));
}

TEST_F(ReadersTest, SoilPassesAllOfABlockOfOneHundredFiftyTimeSteps) {
  Write("SOIL.dat", SoilDat(150, {1400, 1500}));
  RecordingCharts charts;
  SOILSUB(charts, 1500);
  ASSERT_EQ(charts.calls.size(), 1u);
  EXPECT_EQ(charts.calls[0].n, 150);
  ASSERT_EQ(charts.calls[0].rows.size(), 150u);
  EXPECT_FLOAT_EQ(charts.calls[0].rows[149][0], SoilValue(2, 150, 1));
}

TEST_F(ReadersTest, ElevationNotInTheFileIsReportedWithUnitAndFile) {
  Write("FEATURE.dat", Lines(FeatureHeader(2)));
  Write("PROCESS.dat", ProcessDat(2, 2, {1500, 1600}));
  Write("STRUCT.dat", StructDat(2, 2, {1500, 1600}));
  Write("SOIL.dat", SoilDat(2, {1500, 1600}));
  RecordingCharts charts;
  EXPECT_EQ(ErrorOf([&] { GROWTH(charts, 1700); }),
            "end-of-file during read, unit 3, file PlotSite/Process.dat: no block for elevation 1700");
  // 1550 lies between two keys; no neighbouring block is taken in its place.
  EXPECT_EQ(ErrorOf([&] { STRUCT(charts, 1, 1550); }),
            "end-of-file during read, unit 2, file PlotSite/Struct.dat: no block for elevation 1550");
  // Elevation 0 is searched for like another number, and does not mean that a block may be chosen
  // freely.
  EXPECT_EQ(ErrorOf([&] { SOILSUB(charts, 0); }),
            "end-of-file during read, unit 4, file PlotSite/Soil.dat: no block for elevation 0");
  EXPECT_TRUE(charts.calls.empty());
}

TEST_F(ReadersTest, SkipCountIsComputedInSixtyFourBits) {
  // 1073741825 × (2 + 2) lines wraps to 4 in 32 bits, which would land on the key 1600.
  std::vector<std::string> lines = {Counts(2, 10, 1073741825), Format("%12d", 1500)};
  for (int i = 0; i < 4; ++i) lines.push_back(Format("%12d", 1));
  lines.push_back(Format("%12d", 1600));
  lines.push_back(Format("%12d", 1));
  Write("FEATURE.dat", Lines(FeatureHeader(2)));
  Write("PROCESS.dat", Lines(lines));
  RecordingCharts charts;
  EXPECT_EQ(ErrorOf([&] { GROWTH(charts, 1600); }),
            "end-of-file during read, unit 3, file PlotSite/Process.dat: no block for elevation 1600");
}

TEST_F(ReadersTest, BlockWithoutTimeStepsGivesAPlainMessage) {
  // A run with an output interval of 1 writes only the keys.
  const std::string keysOnly = Lines({Counts(2, 10, 0), Format("%12d", 1400), Format("%12d", 1500)});
  Write("FEATURE.dat", Lines(FeatureHeader(2)));
  Write("PROCESS.dat", keysOnly);
  Write("STRUCT.dat", keysOnly);
  Write("SOIL.dat", keysOnly);
  RecordingCharts charts;
  EXPECT_EQ(ErrorOf([&] { GROWTH(charts, 1500); }), "PlotSite/Process.dat holds no time steps for elevation 1500");
  EXPECT_EQ(ErrorOf([&] { STRUCT(charts, 1, 1500); }), "PlotSite/Struct.dat holds no time steps for elevation 1500");
  EXPECT_EQ(ErrorOf([&] { SOILSUB(charts, 1400); }), "PlotSite/Soil.dat holds no time steps for elevation 1400");
  EXPECT_TRUE(charts.calls.empty());
}

TEST_F(ReadersTest, NegativeCountsAreReportedNotDrawn) {
  Write("FEATURE.dat", Lines(FeatureHeader(2)));
  Write("PROCESS.dat", Lines({Counts(2, 10, -3), Format("%12d", 1500)}));
  Write("STRUCT.dat", Lines({Counts(-2, 10, 1), Format("%12d", 1500)}));
  Write("SOIL.dat", Lines({Counts(2, 10, -1), Format("%12d", 1500)}));
  RecordingCharts charts;
  EXPECT_EQ(ErrorOf([&] { GROWTH(charts, 1500); }), "negative time-step count -3, unit 3, file PlotSite/Process.dat");
  // The count -2 also differs from the 2 in FEATURE.dat; the range report must win over the one
  // about two runs.
  EXPECT_EQ(ErrorOf([&] { STRUCT(charts, 1, 1500); }), "species count -2 outside 0 to 49, unit 2, file PlotSite/Struct.dat");
  EXPECT_EQ(ErrorOf([&] { SOILSUB(charts, 1500); }), "negative time-step count -1, unit 4, file PlotSite/Soil.dat");
  Write("FEATURE.dat", Lines({"a", "b", "c", Counts(-1, 10, 500)}));
  EXPECT_EQ(ErrorOf([&] { FEATURE(charts); }), "species count -1 outside 0 to 50, unit 1, file PlotSite/Feature.dat");
  EXPECT_TRUE(charts.calls.empty());
}

TEST_F(ReadersTest, UnreadableValueGivesTheSyntaxReport) {
  std::string process = ProcessDat(2, 2, {1500});
  const std::string rowStart = "\r\n   2    ";
  const size_t row = process.find(rowStart);
  ASSERT_NE(row, std::string::npos);
  // Skipping eight characters leaves the first value alone and overwrites the second. The
  // asterisks fill their field, so no blank is left after 16115.0 and the report quotes both as
  // one word.
  process.replace(row + rowStart.size() + 8, 8, "********");  // a value too wide for its field
  Write("FEATURE.dat", Lines(FeatureHeader(2)));
  Write("PROCESS.dat", process);
  RecordingCharts charts;
  EXPECT_EQ(ErrorOf([&] { GROWTH(charts, 1500); }), "list-directed I/O syntax error, unit 3, file PlotSite/Process.dat, line 5: \"16115.0********\"");
  // The first picture needs row 3 and the fault is in row 2, so an empty list shows that the rows
  // are read before anything is drawn.
  EXPECT_TRUE(charts.calls.empty());
}

TEST_F(ReadersTest, BlockThatEndsEarlyGivesTheEndOfFileReport) {
  const std::string full = StructDat(2, 3, {1500});
  Write("FEATURE.dat", Lines(FeatureHeader(2)));
  Write("STRUCT.dat", full.substr(0, full.size() - 70));
  RecordingCharts charts;
  EXPECT_EQ(ErrorOf([&] { STRUCT(charts, 1, 1500); }), "end-of-file during read, unit 2, file PlotSite/Struct.dat, after line 13");
}

// ---------------------------------------------------------------------------------------
// GRADE

TEST_F(ReadersTest, GradeShowsPagesOfFourSpeciesInFileOrder) {
  Write("GradeSites.csv", GradeSites(12, 3));
  RecordingCharts charts(Answers(5, "y"));
  GRADE(charts);
  ASSERT_EQ(charts.calls.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    const ChartCall& c = charts.calls[static_cast<size_t>(p)];
    EXPECT_EQ(c.routine, "GRADEPLOT");
    EXPECT_EQ(c.n, 3);
    EXPECT_EQ(c.k, 4);
    ASSERT_EQ(c.names.size(), 4u);
    ASSERT_EQ(c.rows.size(), 3u);
    EXPECT_EQ(c.abscissas, (std::vector<float>{600.0f, 700.0f, 800.0f}));
    for (int slot = 0; slot < 4; ++slot) {
      // Pages go up in file order, unlike those of STRUCT: page 1, counted from 0, starts with
      // species 5.
      const int species = 4 * p + slot + 1;
      // The four characters of a name such as Sp05 are filled up to 60, the width the other items
      // use for descriptions.
      EXPECT_EQ(c.names[static_cast<size_t>(slot)], GradeName(species) + std::string(56, ' '));
      for (int j = 1; j <= 3; ++j) EXPECT_FLOAT_EQ(c.rows[j - 1][slot], static_cast<float>(Stems(species, j)));
    }
  }
  EXPECT_EQ(charts.calls[0].answerOnEntry, "N");
}

TEST_F(ReadersTest, GradeWithThreeSpeciesHasOnePageOfThree) {
  Write("GradeSites.csv", GradeSites(3, 2));
  RecordingCharts charts({"y"});
  GRADE(charts);
  ASSERT_EQ(charts.calls.size(), 1u);
  EXPECT_EQ(charts.calls[0].k, 3);
  EXPECT_EQ(charts.calls[0].names.size(), 3u);
}

// As with STRUCT, the last answer in each list is the one that stops the item, so pictures and
// answers are equal in number.
TEST_F(ReadersTest, GradeStopsAtAnAnswerThatIsNotY) {
  Write("GradeSites.csv", GradeSites(12, 2));
  for (const std::vector<std::string>& typed : std::vector<std::vector<std::string>>{{"n"}, {""}, {"Yes", "x"}}) {
    RecordingCharts charts(typed);
    GRADE(charts);
    EXPECT_EQ(charts.calls.size(), typed.size()) << typed[0];
  }
}

TEST_F(ReadersTest, GradePassesAllSixtyElevations) {
  Write("GradeSites.csv", GradeSites(5, 60));
  RecordingCharts charts({"y"});
  GRADE(charts);
  ASSERT_EQ(charts.calls.size(), 2u);
  EXPECT_EQ(charts.calls[0].n, 60);
  ASSERT_EQ(charts.calls[0].abscissas.size(), 60u);
  // Site 60 is at 500 + 6000 = 6500.
  EXPECT_FLOAT_EQ(charts.calls[0].abscissas[59], static_cast<float>(SiteElevation(60)));
  EXPECT_EQ(charts.calls[1].k, 1);
  EXPECT_FLOAT_EQ(charts.calls[1].rows[59][0], static_cast<float>(Stems(5, 60)));
  // Five species make pages of four and one. The slots beyond k must be zero and not hold the
  // values that species 2 had there on the first page.
  EXPECT_FLOAT_EQ(charts.calls[1].rows[59][1], 0.0f);
}

TEST_F(ReadersTest, GradeCountsThatCannotBeRightAreReported) {
  RecordingCharts charts;
  Write("GradeSites.csv", GradeSites(3, 5, 4));  // promises a row more than it holds
  EXPECT_EQ(ErrorOf([&] { GRADE(charts); }), "end-of-file during read, unit 10, file PlotSite/GradeSites.csv, after line 6");
  Write("GradeSites.csv", GradeSites(51, 1));
  EXPECT_EQ(ErrorOf([&] { GRADE(charts); }), "species count 51 outside 0 to 50, unit 10, file PlotSite/GradeSites.csv");
  Write("GradeSites.csv", GradeSites(-1, 1, 0));
  EXPECT_EQ(ErrorOf([&] { GRADE(charts); }), "species count -1 outside 0 to 50, unit 10, file PlotSite/GradeSites.csv");
  // A transect without elevations: the model writes a count of 0 or less and no rows.
  Write("GradeSites.csv", GradeSites(3, -2, 0));
  EXPECT_EQ(ErrorOf([&] { GRADE(charts); }), "PlotSite/GradeSites.csv holds no elevations");
  // A count of 0 is inside the range 0 to 50, so it passes that check and gets a message of its
  // own.
  Write("GradeSites.csv", GradeSites(0, 2));
  EXPECT_EQ(ErrorOf([&] { GRADE(charts); }), "PlotSite/GradeSites.csv holds no species");
  EXPECT_TRUE(charts.calls.empty());
}

// ---------------------------------------------------------------------------------------
// Missing files, closing

struct MissingCase {
  // The name RunItem looks up, which is the name of the reader function.
  const char* item;
  std::vector<std::string> present;  // the files written; the reader misses another one
  std::string report;                // its first line
  bool resultFile;                   // the missing one is written by the model
};

// The item and the first line of its report (the rest would break a test name).
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.item << ": " << c.report; }

class MissingFile : public ReadersTest, public ::testing::WithParamInterface<MissingCase> {};

void RunItem(const std::string& item, ChartRoutines& charts) {
  // A name that matches none of these runs nothing, and ErrorOf would then fail the test for want
  // of a report. STRUCT, GROWTH and SOILSUB are asked for elevation 1500, so files meant to
  // succeed need that key.
  if (item == "FEATURE") FEATURE(charts);
  if (item == "STRUCT") STRUCT(charts, 1, 1500);
  if (item == "GROWTH") GROWTH(charts, 1500);
  if (item == "SOILSUB") SOILSUB(charts, 1500);
  if (item == "GRADE") GRADE(charts);
}

TEST_P(MissingFile, IsReportedWithUnitAndFileAndNotCreated) {
  const MissingCase& m = GetParam();
  // The lists hold no names but these two; the other result files are the ones to be missed.
  for (const std::string& name : m.present) {
    if (name == "FEATURE.dat") Write(name, FeatureWithCurves(2, {1, 2}));
    if (name == "PARA.DAT") Write(name, ParaDat(2));
  }
  const std::set<std::string> before = Files();
  // Counted before the item runs. When para.dat or STRUCT.dat is missing, FEATURE.dat may already
  // be open, and the exception must not leave it so.
  const int descriptors = OpenDescriptors();
  RecordingCharts charts;
  // A missing result file also tells the user to run the model first; the parameter file
  // is not the model's to write.
  EXPECT_EQ(ErrorOf([&] { RunItem(m.item, charts); }),
            m.report + (m.resultFile ? "\nThe model (item 1) has to run first." : ""));
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_TRUE(charts.calls.empty());
}

// The STRUCT case without files shows that FEATURE.dat is looked for first; with it present, the
// report moves on to unit 2.
INSTANTIATE_TEST_SUITE_P(
    Files, MissingFile,
    ::testing::Values(MissingCase{"FEATURE", {}, "file not found, unit 1, file PlotSite/Feature.dat", true},
                      MissingCase{"FEATURE", {"FEATURE.dat"}, "file not found, unit 2, file PlotSite/para.dat", false},
                      MissingCase{"STRUCT", {}, "file not found, unit 1, file PlotSite/Feature.dat", true},
                      MissingCase{"STRUCT", {"FEATURE.dat"}, "file not found, unit 2, file PlotSite/Struct.dat", true},
                      MissingCase{"GROWTH", {"FEATURE.dat"}, "file not found, unit 3, file PlotSite/Process.dat", true},
                      MissingCase{"SOILSUB", {"FEATURE.dat"}, "file not found, unit 4, file PlotSite/Soil.dat", true},
                      MissingCase{"GRADE", {}, "file not found, unit 10, file PlotSite/GradeSites.csv", true}));

// A result file that is there but cannot be read is reported with the system's reason; the
// hint to run the model first belongs to a missing file only.
TEST_F(ReadersTest, UnreadableResultFileIsReportedWithoutTheRunFirstHint) {
  struct Case {
    const char* item;
    const char* file;  // made unreadable
    bool link;         // a link to itself instead of a folder
    std::string report;
  };
  const Case cases[] = {
      {"FEATURE", "FEATURE.dat", false, "cannot open unit 1, file PlotSite/Feature.dat: Is a directory"},
      {"STRUCT", "STRUCT.dat", false, "cannot open unit 2, file PlotSite/Struct.dat: Is a directory"},
      {"GROWTH", "PROCESS.dat", true, "cannot open unit 3, file PlotSite/Process.dat: Too many levels of symbolic links"},
      {"GRADE", "GradeSites.csv", true,
       "cannot open unit 10, file PlotSite/GradeSites.csv: Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    // The previous case left a folder or a link to itself behind, which must be gone before a file
    // of that name can be written.
    for (const std::string& name : Files()) fs::remove_all(dir_ / "PlotSite" / name);
    // STRUCT and GROWTH read this file before their own, so it has to be good for their reports to
    // be about the unreadable one. In the FEATURE case it is removed again below.
    Write("FEATURE.dat", FeatureWithCurves(2, {1, 2}));
    const fs::path file = dir_ / "PlotSite" / c.file;
    fs::remove(file);
    if (c.link) {
      // The link's target is its own name in the same folder, so following it never arrives at a
      // file and the system gives up with its error about too many links.
      fs::create_symlink(c.file, file);
    } else {
      fs::create_directory(file);
    }
    RecordingCharts charts;
    EXPECT_EQ(ErrorOf([&] { RunItem(c.item, charts); }), c.report) << c.item;
    EXPECT_TRUE(charts.calls.empty()) << c.item;
  }
}

TEST_F(ReadersTest, EveryReaderLeavesNoFileOpen) {
  Write("FEATURE.dat", FeatureWithCurves(3, {1, 2, 3}));
  Write("PARA.DAT", ParaDat(3));
  Write("STRUCT.dat", StructDat(3, 2, {1500}));
  Write("PROCESS.dat", ProcessDat(3, 2, {1500}));
  Write("SOIL.dat", SoilDat(2, {1500}));
  Write("GradeSites.csv", GradeSites(3, 2));
  // The files above are complete, so here the readers end normally, the counterpart of the
  // descriptor check on missing files.
  for (const char* item : {"FEATURE", "STRUCT", "GROWTH", "SOILSUB", "GRADE"}) {
    const int descriptors = OpenDescriptors();
    RecordingCharts charts(Answers(5, "y"));
    RunItem(item, charts);
    // Shows that the item got as far as drawing; otherwise the descriptor count would say nothing
    // about a finished reader.
    EXPECT_FALSE(charts.calls.empty()) << item;
    EXPECT_EQ(OpenDescriptors(), descriptors) << item;
  }
  // Nothing holds the files: they can be replaced by the next model run.
  for (const std::string& name : Files()) EXPECT_TRUE(fs::remove(dir_ / "PlotSite" / name)) << name;
}

TEST_F(ReadersTest, ReadersFindTheFilesWhateverTheirCase) {
  // These spellings differ both from the names the model writes and from those in the readers'
  // reports, so an exact match of either kind would not find them.
  Write("feature.DAT", Lines(FeatureHeader(1)));
  Write("soil.DAT", SoilDat(1, {1500}));
  Write("PROCESS.DAT", ProcessDat(1, 1, {1500}));
  // Both items share this recorder: each draws one picture and takes one "n", which gives two
  // calls in all.
  RecordingCharts charts({"n", "n"});
  SOILSUB(charts, 1500);
  GROWTH(charts, 1500);
  EXPECT_EQ(charts.calls.size(), 2u);
}

}  // namespace
}  // namespace tarnell
