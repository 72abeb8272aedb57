// A small parameter file for the model's tests, line by line, with the CORRECT.dat table and
// helpers to run the model in a temporary folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/run.h"
#include "model/state.h"
#include "tests/support/testutil.h"

namespace fixture {

// PARA.DAT as lines (1-based through Line()); two species, two plots, three elevations.
struct Para {
  std::vector<std::string> lines{
      "Latitude             small test transect",
      "Lowest elevation",
      "Degree-days",
      "unused fourth title",
      "   0",      // 5 INITFLAG
      "   2",      // 6 NPLOT
      "   2",      // 7 NSPEC
      "  20",      // 8 NYEARS
      "  10",      // 9 NOUT
      "   0",      // 10 unused
      " 100.00",   // 11 AREA
      "  45.00",   // 12 LAT
      "   0.00",   // 13 unused
      "1000. 1200. 100.",  // 14 ELEV0 ELEVEND ELEVSTEP
      "  10.00",   // 15 SLOPE
      "   0.50",   // 16 SITEF
      "  35.00",   // 17 FCPCT
      "  60.00",   // 18 SOIL0
      "   1.00",   // 19 FCMULT
      "   1.00",   // 20 PFIRE
      "   2.00",   // 21 PWIND
      "1000.00",   // 22 ELEVREF
      "200 50 0.0 0.0",  // 23 ramp
      "-10.00 -7.00 -1.00  6.00 12.00 16.00 19.00 18.00 13.00  6.00 -2.00 -8.00",  // 24 T0
      "  3.00  3.00  2.50  2.00  2.00  1.50  1.50  1.50  1.50  2.00  2.50  3.00",  // 25 TSD
      "  1.00  1.50  2.50  4.00  7.00 11.00 17.00 15.00  8.00  4.00  2.00  1.20",  // 26 P0
      "  0.80  1.00  2.00  3.00  5.00  8.00 12.00 11.00  6.00  3.00  1.50  1.00",  // 27 PSD
      "  0.50  0.50  0.55  0.60  0.60  0.60  0.60  0.60  0.60  0.55  0.50  0.50",  // 28 TLAPSE
      "  0.30  0.40  0.80  1.50  2.50  4.00  6.00  5.50  3.00  1.50  0.80  0.40",  // 29 PGRAD
      "species table",  // 30
      "columns",        // 31
      "OAK 300. 90. 2800. 150. 900. 4000. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8",    // 32
      "FIR 250. 60. 2500. 140. 300. 1800. 1 9 2 -0.7 0.6 -3.0 10 0.07 2.45 0.3 1.8",  // 33
      "descriptions",  // 34
      "Oak tree",      // 35
      "Fir tree, a description longer than forty bytes",  // 36
  };

  std::string& Line(int n) { return lines.at(static_cast<size_t>(n - 1)); }
  std::string Text() const {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
  }
};

// 28 rows of 12 factors of 1.0, one row per line.
inline std::string CorrectTable() {
  std::string s;
  for (int r = 0; r < 28; ++r) {
    for (int m = 0; m < 12; ++m) s += "  1.00";
    s += "\r\n";
  }
  return s;
}

// Writes PlotSite/PARA.DAT and PlotSite/CORRECT.dat under `dir`.
inline void WritePlotSite(const std::filesystem::path& dir, const Para& para) {
  std::filesystem::create_directories(dir / "PlotSite");
  testutil::WriteFile(dir / "PlotSite" / "PARA.DAT", para.Text());
  testutil::WriteFile(dir / "PlotSite" / "CORRECT.dat", CorrectTable());
}

// Runs code with the current folder set to `dir`; the previous folder comes back after.
using InFolder = testutil::ScopedCwd;

inline std::unique_ptr<orvane::Model> NewModel() { return std::make_unique<orvane::Model>(); }

inline const char* const kResultFiles[] = {"PROCESS.dat", "STRUCT.dat", "SOIL.dat", "FEATURE.dat",
                                           "GradeSites.csv"};

}  // namespace fixture
