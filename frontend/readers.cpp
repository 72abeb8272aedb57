// The result readers of menu items 2 to 7.
//
// Each reader opens its files under the current folder by the names the front end has
// always used, takes out what its pictures need through the record library, and calls its
// chart routine once per picture while the user answers "Y" or "y". The tables hold what
// the file holds, one time step or elevation at a time; only the species limits that the
// file formats themselves fix are kept. Every fault is a records::RunError naming unit and
// file; an InputFile closes on every path.
#include "frontend/readers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.h"

namespace tarnell {

namespace {

using records::Fail;
using records::InputFile;
using records::InVar;
using records::LineSource;
using records::TextVar;

// Files of the front end, as it spells them, with their units.
constexpr std::string_view kFeatureFile = "PlotSite\\Feature.dat";
constexpr int kFeatureUnit = 1;
constexpr std::string_view kParaFile = "PlotSite\\para.dat";
constexpr int kParaUnit = 2;
constexpr std::string_view kStructFile = "PlotSite\\Struct.dat";
constexpr int kStructUnit = 2;
constexpr std::string_view kProcessFile = "PlotSite\\Process.dat";
constexpr int kProcessUnit = 3;
constexpr std::string_view kSoilFile = "PlotSite\\Soil.dat";
constexpr int kSoilUnit = 4;
constexpr std::string_view kGradeFile = "PlotSite\\GradeSites.csv";
constexpr int kGradeUnit = 10;

constexpr size_t kNameLength = 60;        // a species name as the charts show it
constexpr size_t kGradeNameLength = 10;   // a species name of the GradeLabels line
constexpr int32_t kMaxSpecies = 50;       // FEATURE.dat read alone, GradeSites.csv
constexpr int32_t kMaxRowSpecies = 49;    // STRUCT.dat, PROCESS.dat: 50 rows with the TotalRow
constexpr int64_t kParaLinesBeforeSpecies = 31;
constexpr int32_t kPageRows = 4;          // rows of a bar-picture page

// Opens a result file of the model run. When there is none, the report says how to get one;
// a file that is there but cannot be read is reported as it is.
InputFile OpenResult(int unit, std::string_view name) {
  try {
    return InputFile(unit, name);
  } catch (const records::FileNotFound& e) {
    Fail(std::string(e.what()) + "\n" + std::string(kRunTheModelFirst));
  }
}

std::string Where(const LineSource& in) {
  return ", unit " + std::to_string(in.Unit()) + ", file " + std::string(in.Name());
}

std::string Padded(std::string text, size_t length) {
  text.resize(length, ' ');
  return text;
}

// A count outside lo .. hi: reported, never drawn.
void CheckCount(const LineSource& in, const char* what, int64_t value, int64_t lo, int64_t hi) {
  if (value < lo || value > hi) {
    Fail(std::string(what) + " " + std::to_string(value) + " outside " + std::to_string(lo) + " to " +
         std::to_string(hi) + Where(in));
  }
}

void CheckNotNegative(const LineSource& in, const char* what, int64_t value) {
  if (value < 0) Fail("negative " + std::string(what) + " " + std::to_string(value) + Where(in));
}

[[noreturn]] void FailNoTimeSteps(const LineSource& in, int32_t elevation) {
  Fail(std::string(in.Name()) + " holds no time steps for elevation " + std::to_string(elevation));
}

// "Y" or "y" as the first character of the answer asks for the next picture.
bool GoesOn(const std::string& answer) { return !answer.empty() && (answer[0] == 'Y' || answer[0] == 'y'); }

// A line source that remembers whether its file has run out, so that the block search can
// say why it stopped.
class WatchedSource final : public LineSource {
 public:
  explicit WatchedSource(LineSource& in) : in_(in) {}
  bool NextLine(std::string& line) override {
    const bool got = in_.NextLine(line);
    if (!got) ended_ = true;
    return got;
  }
  int Unit() const override { return in_.Unit(); }
  std::string_view Name() const override { return in_.Name(); }
  bool Ended() const { return ended_; }

 private:
  LineSource& in_;
  bool ended_ = false;
};

// ---------------------------------------------------------------------------------------
// FEATURE.dat header and the block search.

// Lines 1 to 4 + nsp of FEATURE.dat; returns the nsp species names of 60 characters.
std::vector<std::string> ReadFeatureHeader(LineSource& in, int32_t maxSpecies) {
  // Lines 1 to 3 are the title lines. None of their values is used, so they are passed over
  // as whole lines: a value written as asterisks there does not stop the item.
  records::SkipLines(in, 3);
  int32_t nsp = 0, plots = 0, years = 0;
  const InVar counts[] = {&nsp, &plots, &years};
  records::ReadFree(in, counts);
  CheckCount(in, "species count", nsp, 0, maxSpecies);
  std::vector<std::string> names;
  for (int32_t i = 1; i <= nsp; ++i) {
    std::string name;
    records::ReadText(in, name, kNameLength);
    names.push_back(std::move(name));
  }
  return names;
}

// The species names of FEATURE.dat for a periodic file's rows, the TotalRow's not yet added.
std::vector<std::string> ReadRowNames() {
  InputFile feature = OpenResult(kFeatureUnit, kFeatureFile);
  return ReadFeatureHeader(feature, kMaxRowSpecies);
}

struct BlockCounts {
  int32_t nsp = 0;   // species rows of every TimeStep (the TotalRow not counted)
  int32_t nrec = 0;  // TimeSteps of every ElevationBlock
};

// Reads a periodic file's CountsHeader and passes over the ElevationBlocks up to the first
// whose ElevationKey equals `elevation`; the file is then at that block's first TimeStep.
// `speciesRows`: every TimeStep is a YearLine and nsp + 1 rows (STRUCT.dat, PROCESS.dat);
// otherwise one SoilRow.
BlockCounts FindBlock(LineSource& file, int32_t elevation, bool speciesRows) {
  BlockCounts counts;
  int32_t second = 0;
  const InVar header[] = {&counts.nsp, &second, &counts.nrec};
  records::ReadFree(file, header);
  if (speciesRows) CheckCount(file, "species count", counts.nsp, 0, kMaxRowSpecies);
  CheckNotNegative(file, "time-step count", counts.nrec);

  // Lines per TimeStep in 64 bits: an edited count must not wrap onto some later line.
  const int64_t linesPerStep = speciesRows ? int64_t{counts.nsp} + 2 : 1;
  WatchedSource in(file);
  try {
    for (;;) {
      int32_t key = 0;
      const InVar keyVar[] = {&key};
      records::ReadFree(in, keyVar);
      if (key == elevation) return counts;
      records::SkipLines(in, int64_t{counts.nrec} * linesPerStep);
    }
  } catch (const records::RunError& e) {
    if (!in.Ended()) throw;
    Fail(std::string(e.what()) + ": no block for elevation " + std::to_string(elevation));
  }
}

// The names of a periodic file's rows: FEATURE.dat's species, then "Total". The two files
// must come from the same run, or every name would sit on another species' row.
std::vector<std::string> RowNames(std::vector<std::string> names, const LineSource& in, int32_t nsp) {
  if (static_cast<int64_t>(names.size()) != nsp) {
    Fail(std::string(in.Name()) + " counts " + std::to_string(nsp) + " species, " +
         records::DisplayName(kFeatureFile) + " " + std::to_string(names.size()) +
         ": the files are not from the same model run");
  }
  names.push_back(Padded("Total", kNameLength));
  return names;
}

// The TimeSteps of a found block of STRUCT.dat or PROCESS.dat: each a YearLine, then
// nsp + 1 rows of N values after the species number (rows are taken by their position).
template <size_t N>
std::vector<GrowTable<std::array<float, N>>> ReadSpeciesRows(LineSource& in, const BlockCounts& counts,
                                                             GrowTable<int32_t>& years, const char* table) {
  std::vector<GrowTable<std::array<float, N>>> rows(static_cast<size_t>(counts.nsp) + 1,
                                                    GrowTable<std::array<float, N>>(table));
  for (int32_t t = 1; t <= counts.nrec; ++t) {
    int32_t year = 0;
    const InVar yearVar[] = {&year};
    records::ReadFree(in, yearVar);
    years.Append(year);
    for (auto& row : rows) {
      int32_t number = 0;  // thrown away
      std::array<float, N> v{};
      std::array<InVar, N + 1> vars;
      vars[0] = &number;
      for (size_t k = 0; k < N; ++k) vars[k + 1] = &v[k];
      records::ReadFree(in, vars);
      row.Append(v);
    }
  }
  return rows;
}

// ---------------------------------------------------------------------------------------

// The maximum age of species 1 .. nsp: the second value of each SpeciesRow of PARA.DAT.
GrowTable<float> ReadMaximumAges(int32_t nsp) {
  InputFile para(kParaUnit, kParaFile);
  records::SkipLines(para, kParaLinesBeforeSpecies);
  GrowTable<float> agemax("AGEMAX");
  for (int32_t i = 1; i <= nsp; ++i) {
    std::string name;  // FEATURE.dat's description is shown instead
    float age = 0.0f;
    const InVar vars[] = {TextVar{&name, 10}, &age};
    records::ReadFree(para, vars);
    agemax.Append(age);
  }
  return agemax;
}

}  // namespace

// Item 2: one picture of response curves per species, read just before it is shown.
void FEATURE(ChartRoutines& charts) {
  InputFile feature = OpenResult(kFeatureUnit, kFeatureFile);
  const std::vector<std::string> names = ReadFeatureHeader(feature, kMaxSpecies);
  const auto nsp = static_cast<int32_t>(names.size());
  if (nsp == 0) Fail(std::string(feature.Name()) + " holds no species");
  const GrowTable<float> agemax = ReadMaximumAges(nsp);

  std::string answer = "N";
  for (int32_t i = 1; i <= nsp; ++i) {
    int32_t isp = 0, rows = 0;
    const InVar header[] = {&isp, &rows};
    records::ReadFree(feature, header);
    CheckCount(feature, "species number of a curve block", isp, 1, nsp);
    CheckNotNegative(feature, "curve row count", rows);
    if (rows == 0) Fail(std::string(feature.Name()) + " holds no curve rows for species " + std::to_string(isp));

    GrowTable<float> cx("CX");
    CurveRows values("curve values");
    for (int32_t r = 1; r <= rows; ++r) {
      float x = 0.0f;
      std::array<float, 6> v{};
      const InVar vars[] = {&x, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]};
      records::ReadFree(feature, vars);
      cx.Append(x);
      values.Append(v);
    }
    // The name by the block's own species number, the maximum age by its position.
    charts.FEATUREPLOT(rows, 6, names[static_cast<size_t>(isp - 1)], agemax(i), cx, values, answer);
    if (!GoesOn(answer)) break;
  }
}

// Items 3 and 4: pages of up to four rows of the diameter structure, the TotalRow first.
void STRUCT(ChartRoutines& charts, int32_t drawMode, int32_t plotElevation) {
  std::vector<std::string> featureNames = ReadRowNames();
  InputFile in = OpenResult(kStructUnit, kStructFile);
  const BlockCounts counts = FindBlock(in, plotElevation, true);
  const std::vector<std::string> names = RowNames(std::move(featureNames), in, counts.nsp);
  if (counts.nrec == 0) FailNoTimeSteps(in, plotElevation);

  const int32_t nrows = counts.nsp + 1;
  GrowTable<int32_t> years("years");
  const std::vector<ClassRows> rows = ReadSpeciesRows<7>(in, counts, years, "stems by diameter class");

  std::string answer = "N";
  for (int32_t first = nrows; first >= 1; first -= kPageRows) {
    const int32_t k = std::min(kPageRows, first);
    PageNames pageNames("page names");
    pageNames.Fill(std::string(kNameLength, ' '));
    PageClassRows values;
    for (int32_t slot = 1; slot <= k; ++slot) {
      const auto row = static_cast<size_t>(first - slot);  // row first - slot + 1, from 0
      pageNames(slot) = names[row];
      values[static_cast<size_t>(slot - 1)] = rows[row];
    }
    charts.SPLOTS(counts.nrec, 7, k, pageNames, years, values, answer, drawMode);
    if (!GoesOn(answer)) break;
  }
}

// Item 5: one picture of stand growth per row, the TotalRow first, then species nsp .. 1.
void GROWTH(ChartRoutines& charts, int32_t plotElevation) {
  std::vector<std::string> featureNames = ReadRowNames();
  InputFile in = OpenResult(kProcessUnit, kProcessFile);
  const BlockCounts counts = FindBlock(in, plotElevation, true);
  const std::vector<std::string> names = RowNames(std::move(featureNames), in, counts.nsp);
  if (counts.nrec == 0) FailNoTimeSteps(in, plotElevation);

  const int32_t nrows = counts.nsp + 1;
  GrowTable<int32_t> years("years");
  const std::vector<StandRows> rows = ReadSpeciesRows<5>(in, counts, years, "stand values");

  std::string answer = Padded("N", 20);
  for (int32_t j = nrows; j >= 1; --j) {
    const auto row = static_cast<size_t>(j - 1);
    charts.GROWTHPLOT(counts.nrec, 5, names[row], years, rows[row], answer);
    if (!GoesOn(answer)) break;
  }
}

// Item 6: the soil values of the chosen elevation; one picture.
void SOILSUB(ChartRoutines& charts, int32_t plotElevation) {
  GrowTable<int32_t> years("years");
  SoilRows values("soil values");
  int32_t nrec = 0;
  {
    InputFile in = OpenResult(kSoilUnit, kSoilFile);
    nrec = FindBlock(in, plotElevation, false).nrec;
    if (nrec == 0) FailNoTimeSteps(in, plotElevation);
    for (int32_t t = 1; t <= nrec; ++t) {
      int32_t year = 0;
      std::array<float, 4> v{};
      const InVar vars[] = {&year, &v[0], &v[1], &v[2], &v[3]};
      records::ReadFree(in, vars);
      years.Append(year);
      values.Append(v);
    }
  }  // closed before the picture
  std::string answer = "N";
  charts.PLOTSOIL(nrec, 4, years, values, answer);
}

// Item 7: pages of up to four species along the elevation gradient, in file order.
void GRADE(ChartRoutines& charts) {
  std::vector<std::string> names;
  GrowTable<float> elevations("elevations");
  std::vector<std::vector<float>> stems;  // per elevation, species 1 .. nsp
  int32_t nsp = 0, nsite = 0;
  {
    InputFile in = OpenResult(kGradeUnit, kGradeFile);
    const InVar counts[] = {&nsp, &nsite};
    records::ReadFree(in, counts);
    CheckCount(in, "species count", nsp, 0, kMaxSpecies);
    // A run that simulated no elevation writes a count of 0 or less and no rows.
    if (nsite <= 0) Fail(std::string(in.Name()) + " holds no elevations");
    if (nsp == 0) Fail(std::string(in.Name()) + " holds no species");

    std::vector<std::string> labels(static_cast<size_t>(nsp) + 1);
    std::vector<InVar> labelVars;
    for (std::string& label : labels) labelVars.emplace_back(TextVar{&label, kGradeNameLength});
    records::ReadFree(in, labelVars);
    for (int32_t i = 1; i <= nsp; ++i) names.push_back(Padded(labels[static_cast<size_t>(i)], kNameLength));

    for (int32_t j = 1; j <= nsite; ++j) {
      std::vector<float> row(static_cast<size_t>(nsp) + 1, 0.0f);
      std::vector<InVar> vars;
      for (float& value : row) vars.emplace_back(&value);
      records::ReadFree(in, vars);
      elevations.Append(row[0]);
      stems.emplace_back(row.begin() + 1, row.end());
    }
  }  // closed before the first picture

  std::string answer = "N";
  for (int32_t first = 1; first <= nsp; first += kPageRows) {
    const int32_t k = std::min(kPageRows, nsp - first + 1);
    PageNames pageNames("page names");
    pageNames.Fill(std::string(kNameLength, ' '));
    for (int32_t slot = 1; slot <= k; ++slot) pageNames(slot) = names[static_cast<size_t>(first + slot - 2)];
    GradeRows page("stems by elevation");
    for (const std::vector<float>& row : stems) {
      std::array<float, 4> slots{};
      for (int32_t slot = 1; slot <= k; ++slot) {
        slots[static_cast<size_t>(slot - 1)] = row[static_cast<size_t>(first + slot - 2)];
      }
      page.Append(slots);
    }
    charts.GRADEPLOT(nsite, k, pageNames, elevations, page, answer);
    if (!GoesOn(answer)) break;
  }
}

}  // namespace tarnell
