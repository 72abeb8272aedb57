// INPSUB: reads PARA.DAT (and INITIAL.dat when asked), derives the site and species
// constants, checks that CORRECT.dat can be read, and only then opens the five result files
// and writes their header lines. A parameter file the later steps cannot handle is refused
// here, with the file, the line and the value, before any result file is touched: the
// results of the previous run stay as they were.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/counts.h"
#include "model/steps.h"
#include "records/elevations.h"
#include "records/records.h"

namespace orvane {

namespace {

using records::InVar;
using records::Layout;
using records::OutValue;
using records::TextVar;

constexpr std::string_view kParaName = "PlotSite\\PARA.DAT";
constexpr std::string_view kInitialName = "PlotSite\\INITIAL.dat";
constexpr std::string_view kCorrectName = "PlotSite\\CORRECT.dat";
constexpr int kParaUnit = 3;
constexpr int kInitialUnit = 2;
constexpr int kCorrectUnit = 1;

// The label field of GradeLabels: a blank and "sample-plot elevation" in GBK (9 bytes).
constexpr std::string_view kGradeLabel = "\x20\xD1\xF9\xB5\xD8\xB8\xDF\xB3\xCC";

std::string Show(float x) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, r.ptr);
}
std::string Show(int32_t x) { return std::to_string(x); }

// Ends the run with a report naming the unit, the file and the line of the bad value.
[[noreturn]] void Refuse(const records::LineSource& in, int64_t line, const std::string& what) {
  records::Fail("invalid input, unit " + std::to_string(in.Unit()) + ", file " + std::string(in.Name()) +
                ", line " + std::to_string(line) + ": " + what);
}

void RequireRange(const records::LineSource& in, int64_t line, const char* name, int32_t value, int32_t lo, int32_t hi) {
  if (value < lo || value > hi) {
    Refuse(in, line, std::string(name) + " = " + Show(value) + " is outside " + Show(lo) + " to " + Show(hi));
  }
}

void RequireFinite(const records::LineSource& in, int64_t line, const char* name, float value) {
  if (!std::isfinite(value)) Refuse(in, line, std::string(name) + " is not a finite number");
}

// The front end finds each elevation's block by its whole-metre ElevationKey, so no two
// elevations of the transect may share one. With a positive step the keys never decrease:
// comparing neighbours is enough.
void RequireDistinctKeys(const records::LineSource& in, const Settings& S) {
  if (S.NELEV < 1) return;
  const std::string range = "the elevation range " + Show(S.ELEV0) + " to " + Show(S.ELEVEND) + " by " +
                            Show(S.ELEVSTEP);
  if (!(S.ELEVSTEP >= 1.0f)) {
    Refuse(in, in.LineNumber(), range + ": ELEVSTEP = " + Show(S.ELEVSTEP) +
                                    " is below 1 m, so elevations would share their whole-metre keys");
  }
  int32_t previous = records::ElevationKeyAt(S.ELEV0, S.ELEVSTEP, 0);
  for (int32_t i = 1; i <= S.NELEV; ++i) {
    const int32_t key = records::ElevationKeyAt(S.ELEV0, S.ELEVSTEP, i);
    if (key == previous) {
      Refuse(in, in.LineNumber(), range + ": elevations " + Show(i) + " and " + Show(i + 1) +
                                      " both have the whole-metre key " + Show(key));
    }
    previous = key;
  }
}

// One fixed-column line of a single value.
int32_t ReadIntLine(records::LineSource& in, const char* name) {
  static const Layout layout{records::Int(4)};
  int32_t v = 0;
  const InVar vars[] = {&v};
  records::ReadFixed(in, layout, vars, name);
  return v;
}

float ReadSiteLine(records::LineSource& in, const char* name) {
  static const Layout layout{records::Fix(7, 2)};
  float v = 0.0f;
  const InVar vars[] = {&v};
  records::ReadFixed(in, layout, vars, name);
  RequireFinite(in, in.LineNumber(), name, v);
  return v;
}

void ReadMonthlyLine(records::LineSource& in, const char* name, Table1<float, kMonths>& table) {
  static const Layout layout{records::Repeat(kMonths, {records::Fix(6, 2)})};
  float v[kMonths] = {};
  InVar vars[kMonths];
  for (int m = 0; m < kMonths; ++m) vars[m] = &v[m];
  records::ReadFixed(in, layout, vars, records::Setting::Numbered(name, "month"));
  for (int m = 1; m <= kMonths; ++m) {
    RequireFinite(in, in.LineNumber(), name, v[m - 1]);
    table(m) = v[m - 1];
  }
}

// A free-format record that must hold all its values on its own line: the line is taken
// alone and followed by a slash, so that a short line ends the read instead of reading on
// into the next line, and is refused. `record` names the record and each of its variables
// for the reports.
void ReadFreeOneLine(records::LineSource& in, std::span<const InVar> vars, const records::Setting& record) {
  const std::string what(record.Name());
  std::string line;
  if (!in.NextLine(line)) records::FailEndOfFile(in, record);
  records::StringSource alone(line + "\n/\n", in.Unit(), in.Name());
  alone.NumberFrom(in.LineNumber());
  size_t given = 0;
  try {
    given = records::ReadFree(alone, vars, record);
  } catch (const records::InputError& e) {
    if (e.cause() != records::InputError::Cause::EndOfFile) throw;
    Refuse(in, in.LineNumber(), what + ": a quoted text is not closed on this line");
  }
  if (given < vars.size()) {
    Refuse(in, in.LineNumber(),
           what + " must hold all its " + std::to_string(vars.size()) + " values on this one line; value " +
               std::to_string(given + 1) + " (" + record.Label(static_cast<int>(given)) + ") is missing");
  }
}

// A species name is one token: GradeSites.csv lists the names separated by blanks and commas,
// so a name holding either (or a slash, or starting with a quote) could not be read back.
void RequireToken(const records::LineSource& in, int64_t line, const std::string& name) {
  const size_t end = name.find_last_not_of(' ');
  if (end == std::string::npos) Refuse(in, line, "SPNAME is empty");
  const std::string token = name.substr(0, end + 1);
  if (token.find_first_of(" \t,/") != std::string::npos || token[0] == '\'' || token[0] == '"') {
    Refuse(in, line, "SPNAME = \"" + token + "\" must be one token without blanks, commas or slashes");
  }
}

void ReadSpeciesRow(Model& m, records::LineSource& in, int k) {
  SpeciesTable& SP = m.SP;
  std::string name;
  float AGEMAX = 0.0f, DBHMAX = 0.0f, HMAX = 0.0f, G = 0.0f, DDMIN = 0.0f, DDMAX = 0.0f;
  int32_t LCLASS = 0, DRCLASS = 0, NCLASS = 0, LWT = 0;
  float SEEDIN = 0.0f, SEEDLOC = 0.0f, SPROUTR = 0.0f, WC = 0.0f, WE = 0.0f, ALC = 0.0f, ALE = 0.0f;
  const InVar vars[] = {TextVar{&name, 10}, &AGEMAX, &DBHMAX, &HMAX, &G, &DDMIN, &DDMAX, &LCLASS, &DRCLASS,
                        &NCLASS, &SEEDIN, &SEEDLOC, &SPROUTR, &LWT, &WC, &WE, &ALC, &ALE};
  static const char* const kValues[] = {"SPNAME", "AGEMAX", "DBHMAX", "HMAX",   "G",       "DDMIN",
                                        "DDMAX",  "LCLASS", "DRCLASS", "NCLASS", "SEEDIN",  "SEEDLOC",
                                        "SPROUTR", "LWT",   "WC",      "WE",     "ALC",     "ALE"};
  ReadFreeOneLine(in, vars, {"the species row of species " + std::to_string(k), kValues});
  const int64_t line = in.LineNumber();
  RequireToken(in, line, name);

  RequireRange(in, line, "LCLASS", LCLASS, 1, 5);
  RequireRange(in, line, "NCLASS", NCLASS, 1, 3);
  if (!(DBHMAX > 0.0f)) Refuse(in, line, "DBHMAX = " + Show(DBHMAX) + " must be positive");
  if (HMAX == 130.0f) Refuse(in, line, "HMAX = 130 leaves the height curve without a slope");
  if (DDMAX == DDMIN) Refuse(in, line, "DDMAX = DDMIN = " + Show(DDMIN) + " leaves no degree-day range");

  SP.SPNAME(k) = name;
  SP.AGEMAX(k) = AGEMAX;
  SP.DBHMAX(k) = DBHMAX;
  SP.HMAX(k) = HMAX;
  SP.G(k) = G;
  SP.DDMIN(k) = DDMIN;
  SP.DDMAX(k) = DDMAX;
  SP.LCLASS(k) = LCLASS;
  SP.DRCLASS(k) = DRCLASS;
  SP.NCLASS(k) = NCLASS;
  SP.LWT(k) = LWT;
  SP.WC(k) = WC;
  SP.WE(k) = WE;
  SP.ALC(k) = ALC;
  SP.ALE(k) = ALE;

  // Seed and sprout terms are read as base-10 logarithms.
  SP.SEEDLOC(k) = std::pow(10.0f, SEEDLOC);
  SP.SEEDIN(k) = std::pow(10.0f, SEEDIN);
  SP.SPROUTR(k) = std::pow(10.0f, SPROUTR);
  // Drought index at which growth stops: the integer difference, then a real division.
  SP.DRTOL(k) = static_cast<float>(15 - static_cast<int64_t>(DRCLASS)) / 15.0f;
  // Height curve through 130 cm (breast height) at D = 0 and HMAX at D = DBHMAX.
  SP.B2(k) = (HMAX - 130.0f) / DBHMAX * 2.0f;
  SP.B3(k) = (HMAX - 130.0f) / (DBHMAX * DBHMAX);
  SP.FDRT(k) = 1.0f;
  SP.FDEG(k) = 1.0f;

  const struct {
    const char* name;
    float value;
  } derived[] = {{"10 ** SEEDLOC", SP.SEEDLOC(k)}, {"10 ** SEEDIN", SP.SEEDIN(k)}, {"10 ** SPROUTR", SP.SPROUTR(k)},
                 {"the height-curve coefficient B2", SP.B2(k)}, {"the height-curve coefficient B3", SP.B3(k)}};
  for (const auto& d : derived) RequireFinite(in, line, d.name, d.value);
}

void ReadParameters(Model& m) {
  Settings& S = m.S;
  records::InputFile file(kParaUnit, kParaName);
  records::LineSource& in = file;

  for (int t = 1; t <= 4; ++t) records::ReadText(in, S.TITLE(t), 72, "TITLE(" + std::to_string(t) + ")");

  S.INITFLAG = ReadIntLine(in, "INITFLAG");
  S.NPLOT = ReadIntLine(in, "NPLOT");
  RequireRange(in, in.LineNumber(), "NPLOT", S.NPLOT, 1, kPlots);
  S.NSPEC = ReadIntLine(in, "NSPEC");
  RequireRange(in, in.LineNumber(), "NSPEC", S.NSPEC, 1, kSpecies - 1);
  S.NYEARS = ReadIntLine(in, "NYEARS");
  RequireRange(in, in.LineNumber(), "NYEARS", S.NYEARS, 1, 9999);
  S.NOUT = ReadIntLine(in, "NOUT");
  if (S.NOUT < 1) Refuse(in, in.LineNumber(), "NOUT = " + Show(S.NOUT) + " must be at least 1");
  ReadIntLine(in, "not used");  // must be readable all the same

  S.AREA = ReadSiteLine(in, "AREA");
  if (!(S.AREA > 0.0f)) Refuse(in, in.LineNumber(), "AREA = " + Show(S.AREA) + " must be positive");
  S.MAXTREE = records::TruncToInt(S.AREA * 0.5f);
  if (S.MAXTREE < 1) {
    Refuse(in, in.LineNumber(), "AREA = " + Show(S.AREA) + " gives MAXTREE = " + Show(S.MAXTREE) +
                                    ": no tree fits on a plot (AREA must be at least 2)");
  }
  if (S.MAXTREE > kSlots) {
    Refuse(in, in.LineNumber(),
           "AREA = " + Show(S.AREA) + " allows " + Show(S.MAXTREE) + " trees, more than the 600 tree slots");
  }
  S.LAT = ReadSiteLine(in, "LAT");
  {
    int64_t row = static_cast<int64_t>(records::TruncToInt(S.LAT + 0.5f)) - 30;
    if (row <= 0) row = 1;
    if (row > kLatRows) {
      Refuse(in, in.LineNumber(), "LAT = " + Show(S.LAT) + " lies beyond the 28 latitude rows of CORRECT.dat (31 to 58)");
    }
    S.LATROW = static_cast<int32_t>(row);
  }
  ReadSiteLine(in, "not used");  // must be readable all the same

  {
    float range[3] = {};
    const InVar vars[] = {&range[0], &range[1], &range[2]};
    static const char* const kValues[] = {"ELEV0", "ELEVEND", "ELEVSTEP"};
    ReadFreeOneLine(in, vars, {"the elevation range", kValues});
    S.ELEV0 = range[0];
    S.ELEVEND = range[1];
    S.ELEVSTEP = range[2];
    S.ELEVFIRST = S.ELEV0;
    if (S.ELEVSTEP > 0.0f) {
      const float steps = (S.ELEVEND - S.ELEV0) / S.ELEVSTEP;
      if (!(steps > -2147483648.0f && steps < 2147483648.0f)) {
        Refuse(in, in.LineNumber(), "the elevation range " + Show(S.ELEV0) + " to " + Show(S.ELEVEND) + " by " +
                                   Show(S.ELEVSTEP) + " gives more elevations than a 32-bit count holds");
      }
    }
    S.NELEV = records::ElevationSteps(S.ELEV0, S.ELEVEND, S.ELEVSTEP);
    RequireDistinctKeys(in, S);
  }

  S.SLOPE = ReadSiteLine(in, "SLOPE");
  S.CSLOPE = std::cos(S.SLOPE * 3.1415925f / 180.0f);
  S.SITEF = ReadSiteLine(in, "SITEF");
  S.FCPCT = ReadSiteLine(in, "FCPCT");
  S.SOIL0 = ReadSiteLine(in, "SOIL0");
  S.FCMULT = ReadSiteLine(in, "FCMULT");
  S.PFIRE = ReadSiteLine(in, "PFIRE");
  S.PWIND = ReadSiteLine(in, "PWIND");
  S.PFIRE = S.PFIRE / 1000.0f;
  S.PWIND = S.PWIND / 1000.0f;
  S.FCPCT = S.FCPCT * S.FCMULT;
  RequireFinite(in, in.LineNumber(), "FCPCT times FCMULT", S.FCPCT);
  S.ELEVREF = ReadSiteLine(in, "ELEVREF");

  {
    int32_t start = 0, duration = 0;
    float dt = 0.0f, dp = 0.0f;
    const InVar vars[] = {&start, &duration, &dt, &dp};
    static const char* const kValues[] = {"ICCSTART", "ICCDUR", "DTMAX", "DPMAX"};
    ReadFreeOneLine(in, vars, {"the climate-change ramp", kValues});
    const int64_t line = in.LineNumber();
    if (duration < 0) Refuse(in, line, "ICCDUR = " + Show(duration) + " must not be negative");
    // The run computes ICCSTART + ICCDUR and IYEAR - ICCSTART in 32 bits.
    const int64_t end = static_cast<int64_t>(start) + duration;
    const int64_t lastOffset = static_cast<int64_t>(S.NYEARS) - start;
    if (end > INT32_MAX || lastOffset > INT32_MAX) {
      Refuse(in, line, "the ramp ICCSTART = " + Show(start) + ", ICCDUR = " + Show(duration) +
                           " does not fit 32-bit year counts");
    }
    S.ICCSTART = start;
    S.ICCDUR = duration;
    S.DTMAX = dt;
    S.DPMAX = dp;
  }

  ReadMonthlyLine(in, "T0", S.T0);
  ReadMonthlyLine(in, "TSD", S.TSD);
  ReadMonthlyLine(in, "P0", S.P0);
  ReadMonthlyLine(in, "PSD", S.PSD);
  ReadMonthlyLine(in, "TLAPSE", S.TLAPSE);
  ReadMonthlyLine(in, "PGRAD", S.PGRAD);
  // Degree-days above 5 degC at the reference elevation, months of 30.5 days.
  S.SITEDD = 0.0f;
  for (int mo = 1; mo <= kMonths; ++mo) {
    if (S.T0(mo) > 5.0f) S.SITEDD = S.SITEDD + (S.T0(mo) - 5.0f) * 30.5f;
  }

  records::SkipLines(in, 2, "the two lines before the species rows");
  for (int k = 1; k <= S.NSPEC; ++k) ReadSpeciesRow(m, in, k);
  records::SkipLines(in, 1, "the line before the species descriptions");
  for (int k = 1; k <= S.NSPEC; ++k) records::ReadText(in, m.SP.SPDESC(k), 40, "SPDESC(" + std::to_string(k) + ")");

  S.NREC = OutputSteps(S.NYEARS, S.NOUT);
  S.NSTRUCT = StructureSteps(S.NYEARS, S.NOUT);
  file.Close();
}

// INITIAL.dat: per plot a tree count, then one record per tree (species, diameter, crown base).
void ReadInitialStand(Model& m) {
  const Settings& S = m.S;
  PlotTables& P = m.P;
  records::InputFile file(kInitialUnit, kInitialName);
  records::LineSource& in = file;
  for (int j = 1; j <= S.NPLOT; ++j) {
    int32_t count = 0;
    const InVar countVar[] = {&count};
    if (records::ReadFree(in, countVar, "the tree count of plot " + std::to_string(j)) < 1) {
      Refuse(in, in.LineNumber(), "the tree count of plot " + Show(j) + " is missing");
    }
    if (count < 0 || count > S.MAXTREE) {
      Refuse(in, in.LineNumber(), "plot " + Show(j) + " holds " + Show(count) + " trees, outside 0 to MAXTREE = " +
                                 Show(S.MAXTREE));
    }
    P.NTREE(j) = count;
    for (int i = 1; i <= count; ++i) {
      int32_t species = 0, crown = 0;
      float d = 0.0f;
      const InVar vars[] = {&species, &d, &crown};
      const size_t given = records::ReadFree(in, vars, "tree " + std::to_string(i) + " of plot " + std::to_string(j));
      const int64_t line = in.LineNumber();
      if (given < std::size(vars)) Refuse(in, line, "tree " + Show(i) + " of plot " + Show(j) + " lacks a value");
      RequireRange(in, line, "the species number", species, 1, S.NSPEC);
      RequireRange(in, line, "the crown base ICB", crown, 1, kLayers);
      P.ISPEC(j, i) = species;
      P.DBH(j, i) = d;
      P.ICB(j, i) = crown;
    }
  }
  file.Close();
}

// The weather step reads CORRECT.dat every year; a table it could not read in full would end
// the run in its first year, after the result files were rewritten. Read it once here.
void CheckCorrectionTable() {
  records::InputFile file(kCorrectUnit, kCorrectName);
  records::LineSource& in = file;
  for (int r = 1; r <= kLatRows; ++r) {
    float row[kMonths];
    InVar vars[kMonths];
    for (int mo = 0; mo < kMonths; ++mo) vars[mo] = &row[mo];
    const size_t given = records::ReadFree(in, vars, "correction row " + std::to_string(r));
    if (given < kMonths) {
      Refuse(in, in.LineNumber(), "correction row " + Show(r) + " lacks the factor of month " + std::to_string(given + 1));
    }
  }
  file.Close();
}

void WriteCountsHeader(records::OutputFile& out, int32_t a, int32_t b, int32_t c) {
  const OutValue values[] = {a, b, c};
  out.WriteFree(values);
}

void WriteHeaders(Model& m) {
  const Settings& S = m.S;
  const SpeciesTable& SP = m.SP;
  ResultFiles& out = m.out;

  {
    const OutValue values[] = {S.NSPEC, std::string_view(","), S.NELEV + 1};
    out.GRADE->WriteFree(values);
  }
  {
    static const Layout layout{records::Repeat(kSpecies, {records::Text(10), records::Lit(",")})};
    OutValue values[kSpecies];
    values[0] = kGradeLabel;
    for (int k = 1; k <= S.NSPEC; ++k) values[k] = std::string_view(SP.SPNAME(k));
    out.GRADE->WriteFixed(layout, std::span<const OutValue>(values, static_cast<size_t>(S.NSPEC) + 1));
  }
  WriteCountsHeader(*out.PROCESS, S.NSPEC, S.NPLOT, S.NREC);
  {
    static const Layout layout{records::Text(20), records::Blanks(1), records::Fix(6, 1)};
    const float titled[3] = {S.LAT, S.ELEVFIRST, S.SITEDD};
    for (int t = 1; t <= 3; ++t) {
      const OutValue values[] = {std::string_view(S.TITLE(t)), titled[t - 1]};
      out.FEATURE->WriteFixed(layout, values);
    }
  }
  WriteCountsHeader(*out.FEATURE, S.NSPEC, S.NPLOT, S.NYEARS);
  WriteCountsHeader(*out.STRUCT, S.NSPEC, S.NYEARS, S.NSTRUCT);
  WriteCountsHeader(*out.SOIL, S.NSPEC, S.NPLOT, S.NREC);
  for (int k = 1; k <= S.NSPEC; ++k) out.FEATURE->WriteText(SP.SPDESC(k));
}

}  // namespace

void INPSUB(Model& m) {
  ReadParameters(m);
  if (m.S.INITFLAG > 0) ReadInitialStand(m);
  if (m.S.NELEV >= 0) CheckCorrectionTable();

  for (const ResultFiles::Entry& f : ResultFiles::kAll) {
    m.out.*f.file = std::make_unique<records::OutputFile>(f.unit, f.name);
  }
  WriteHeaders(m);
}

}  // namespace orvane
