// The closing output of the model: OUT3 appends an elevation's row of species densities to
// GradeSites.csv, OUT2 appends every species' response curves to FEATURE.dat, and FINISH
// closes the five result files.
#include <cmath>
#include <cstdint>

#include "model/allometry.h"
#include "model/steps.h"
#include "platform/signals.h"

namespace orvane {

namespace {

using records::Layout;
using records::OutValue;

constexpr int kCurveRows = 50;

}  // namespace

void OUT3(Model& m, float ELEV) {
  const Settings& S = m.S;
  const PlotTables& P = m.P;
  // ELEV and the stems/ha of trees of 5 cm and more of every species, each with its comma.
  static const Layout layout{records::Repeat(60, {records::Fix(6, 0), records::Lit(",")})};
  OutValue values[kSpecies];
  values[0] = ELEV;
  for (int IS = 1; IS <= S.NSPEC; ++IS) {
    float TOT = 0.0f;
    for (int K = 1; K <= kClasses; ++K) TOT = TOT + P.DCL(IS, K);
    values[IS] = TOT;
  }
  m.out.GRADE->WriteFixed(layout, std::span<const OutValue>(values, static_cast<size_t>(S.NSPEC) + 1));
}

void OUT2(Model& m) {
  const Settings& S = m.S;
  const SpeciesTable& SP = m.SP;
  static const Layout curveRow{records::Blanks(1), records::Repeat(7, {records::Fix(8, 3), records::Blanks(1)})};
  for (int IS = 1; IS <= S.NSPEC; ++IS) {
    float H = SP.AGEMAX(IS) / 100.0f;  // age step between rows [years]
    if (!(H > 0.0f)) H = 0.1f;
    {
      const OutValue header[] = {IS, int32_t{kCurveRows}};
      m.out.FEATURE->WriteFree(header);
    }
    // Diameter of a tree that starts at 0.1 cm and grows at its optimal rate once a year.
    float D = 0.1f;
    float previousAge = 0.0f;
    for (int I = 2; I <= 2 * kCurveRows; I += 2) {
      const float CX = static_cast<float>(I) * 0.01f;
      const float CLIGHT = ALF(SP.LCLASS(IS), CX);
      const float CDROUGHT = DRTF(SP.DRTOL(IS), CX);
      const float CNUTR = FERTF(SP.NCLASS(IS), CX);
      const float AGE = static_cast<float>(I) * H;
      // The whole years passed since the previous row (ages below 2^31: AGEMAX is finite).
      const int64_t NG =
          static_cast<int64_t>(records::TruncToInt(AGE)) - static_cast<int64_t>(records::TruncToInt(previousAge));
      for (int64_t g = 0; g < NG; ++g) {
        const float next = D + OPTINC(D, SP.G(IS), SP.B2(IS), SP.B3(IS));
        // Once a step leaves D unchanged every further step does too (or D is no number).
        if (next == D || std::isnan(next)) {
          D = next;
          break;
        }
        D = next;
      }
      previousAge = AGE;
      const float CHEAT = DEGDF(SP.DDMIN(IS), SP.DDMAX(IS), static_cast<float>(I) * 40.0f);
      const float CDBH = D;
      const float CHEIGHT = HEIGHT(CDBH, SP.B2(IS), SP.B3(IS));
      const OutValue row[] = {CX, CLIGHT, CDROUGHT, CNUTR, CHEAT, CDBH, CHEIGHT};
      m.out.FEATURE->WriteFixed(curveRow, row);
    }
  }
}

void FINISH(Model& m) {
  // Replaced together, and only now: a run that ends before this leaves the previous results.
  // A termination signal during the replacement ends the program after it.
  const platform::TerminationHold hold;
  records::ReplaceTogether(m.out.Units());
}

}  // namespace orvane
