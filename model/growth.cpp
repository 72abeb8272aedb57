// GROWSUB: the yearly diameter growth of every tree, and the seed-tree flags of the year.
//
// A tree's growth factor is
//   GF = FSITE x SDF x FL x sqrt(FDRT x FN x FDEG),
// each partial product held in single precision in this order, and its diameter grows by GF
// times its species' optimal increment.
#include <cmath>

#include "model/allometry.h"
#include "model/state.h"
#include "model/steps.h"
#include "records/records.h"

namespace orvane {
namespace {

// The tree's top height layer: the whole metres of its height, limited to 1 .. 50.
inline int32_t TopLayer(float height) {
  int32_t ih = records::TruncToInt(height);
  if (ih <= 0) ih = 1;
  if (ih > kLayers) ih = kLayers;
  return ih;
}

}  // namespace

void GROWSUB(Model& m) {
  const Settings& S = m.S;
  const SpeciesTable& SP = m.SP;
  PlotTables& P = m.P;

  for (int j = 1; j <= S.NPLOT; ++j) {
    // Only this year's seed trees count: the flags are cleared on every plot, empty or not.
    for (int k = 1; k <= S.NSPEC; ++k) P.SEEDTR(j, k) = 0.0f;
    const int32_t ntree = P.NTREE(j);
    if (ntree == 0) continue;

    const float soild = P.SOILD(j);
    for (int i = 1; i <= ntree; ++i) {
      const int32_t k = P.ISPEC(j, i);
      const float D = std::fabs(P.DBH(j, i));
      const float b2 = SP.B2(k);
      const float b3 = SP.B3(k);
      const int32_t lclass = SP.LCLASS(k);

      const int32_t ih = TopLayer(HEIGHT(D, b2, b3));
      const int32_t icb = P.ICB(j, i);

      // Light at the crown's top layer, scaled by the share of the height layers that carry
      // the crown; a crown shaded out above the top layer gets none.
      float fl = 0.0f;
      if (icb <= ih) {
        const float light = SP.LWT(k) == 10 ? P.AL2(j, ih) : P.AL(j, ih);
        fl = static_cast<float>(ih - icb + 1) * ALF(lclass, light) / static_cast<float>(ih);
      }

      float gf = std::sqrt(SP.FDRT(k) * P.FN(j, SP.NCLASS(k)) * SP.FDEG(k));
      gf = SDF(D, soild) * (fl * gf);

      // Site and shade-class factor: 0.9 at its least, rising with the distance of
      // SITEF - 0.5 + (class - 3)/5 from 0 on either side.
      const float fsite =
          std::fabs(S.SITEF - 0.5f + static_cast<float>(lclass - 3) / 5.0f) * 0.5f + 0.9f;
      gf = fsite * gf;
      P.GF(j, i) = gf;

      const float dbh = D + OPTINC(D, SP.G(k), b2, b3) * gf;
      P.DBH(j, i) = dbh;

      // A tree of 5 % of its species' maximum diameter or more is a seed tree this year.
      if (std::fabs(dbh / SP.DBHMAX(k)) >= 0.05f) P.SEEDTR(j, k) = 1.0f;
    }
  }
}

}  // namespace orvane
