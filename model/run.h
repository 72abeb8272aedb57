// The model run: start, the elevation loop, the year loop with the climate-change ramp and
// the yearly steps, and the end. The program's main only supplies the hooks (seed source,
// progress display) and reports a failure; tests and benchmarks use the same entry points.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>

#include "model/state.h"
#include "platform/progress.h"

namespace orvane {

struct RunHooks {
  std::function<int32_t()> seed;            // seed of the random stream (the program: clock hundredths)
  platform::Progress* progress = nullptr;   // progress display; none when null
  std::ostream* warnings = nullptr;         // end-of-run warnings; standard error when null
};

// A whole run on PlotSite/ of the current folder, which it locks for the run. Returns the exit
// status 0; a failure is thrown as records::RunError once the run's partial result files are
// removed, with the previous result files as they were.
int RunOrvane(Model& m, const RunHooks& hooks);

// The pieces of the run, in the order RunOrvane calls them.
void StartRun(Model& m, int32_t seed);        // seed the stream, INPSUB, ramp rates
void StartElevation(Model& m, int32_t i);     // ELEV, ElevationKeys, normals, INITIAL, LAISUB
void SimulateYear(Model& m);                  // one year m.R.IYEAR: ramp, six steps, output
void EndElevation(Model& m);                  // the elevation's gradient row (OUT3)
void EndRun(Model& m);                        // species curves (OUT2), FINISH

// The year's monthly means TMEAN, PMEAN from the elevation's normals and the ramp.
void ClimateOfYear(Model& m);

// Writes the count of value fields written as asterisks, per file, to `out`; returns the
// total (nothing is written when it is 0).
int64_t ReportAsterisks(const Model& m, std::ostream& out);

}  // namespace orvane
