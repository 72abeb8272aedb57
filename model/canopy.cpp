// The canopy step: each tree's leaf area spread over the 1 m layers of its crown, crown
// bases raised under too little light, and the two light profiles built from the top down.
#include <cmath>

#include "model/allometry.h"
#include "model/steps.h"

namespace orvane {

namespace {
constexpr float kKLIGHT = 0.4f;  // light extinction coefficient per unit of leaf area index
}  // namespace

void LAISUB(Model& m) {
  const Settings& S = m.S;
  const SpeciesTable& SP = m.SP;
  PlotTables& P = m.P;
  const float AREA = S.AREA;
  const bool firstYear = m.R.IYEAR < 2;

  for (int j = 1; j <= S.NPLOT; ++j) {
    P.DBINC(j) = P.BINC(j);
    const int ntree = P.NTREE(j);
    // An empty plot keeps its light profiles and its increment of the last call with trees.
    if (ntree == 0) continue;

    float LA[kLayers + 1] = {};  // leaf area in the layer [m2]; index 0 unused
    float LW[kLayers + 1] = {};  // the same weighted by the species' leaf weight
    float binc = 0.0f;
    for (int i = 1; i <= ntree; ++i) {
      const int k = P.ISPEC(j, i);
      const float D = std::fabs(P.DBH(j, i));
      const float B2 = SP.B2(k), B3 = SP.B3(k), WC = SP.WC(k), WE = SP.WE(k);

      // Potential woody increment at optimal growth.
      const float D1 = OPTINC(D, SP.G(k), B2, B3) + D;
      binc += WOOD(D1, WC, WE) - WOOD(D, WC, WE);

      int IH = records::TruncToInt(HEIGHT(D, B2, B3));
      if (IH < 1) IH = 1;
      if (IH > kLayers) IH = kLayers;
      // The leaf area is shared by the top layer's number of layers, so a crown whose base
      // has risen carries only part of it.
      const float s = ALEAF(D, SP.ALC(k), SP.ALE(k)) / static_cast<float>(IH);
      const float w = static_cast<float>(SP.LWT(k)) * s / 10.0f;
      const int icb = P.ICB(j, i);

      // Lowest layer of the crown that carries leaves this year.
      int lo = icb > 1 ? icb : 1;
      if (!firstYear) {
        // Walk down the crown until its base or a layer darker than the species tolerates
        // in last year's profile; the crown base rises above a dark layer.
        const float almin = ALMIN(SP.LCLASS(k));
        int L = IH;
        while (L >= 1 && L >= icb && !(P.AL(j, L) < almin)) --L;
        if (L + 1 > icb) P.ICB(j, i) = L + 1;
        lo = L + 1;
      }
      for (int L = lo; L <= IH; ++L) {
        LW[L] = w + LW[L];
        LA[L] = s + LA[L];
      }
    }
    P.BINC(j) = binc;

    // Light of a layer: extinction by the leaf area of all layers above it.
    float CLA = LA[kLayers], CLW = LW[kLayers];
    P.AL(j, kLayers) = 1.0f;
    P.AL2(j, kLayers) = 1.0f;
    for (int L = kLayers - 1; L >= 1; --L) {
      P.AL(j, L) = std::exp(-(kKLIGHT * CLA / AREA));
      P.AL2(j, L) = std::exp(-(kKLIGHT * CLW / AREA));
      CLA = LA[L] + CLA;
      CLW = LW[L] + CLW;
    }
  }

  for (int j = 1; j <= S.NPLOT; ++j) P.DBINC(j) = P.BINC(j) - P.DBINC(j);
}

}  // namespace orvane
