// NEWSUB: the yearly establishment of saplings. Each species' chance comes from the light
// at height layer 3 and the year's drought, nitrogen and degree-day factors, weighted by the
// seed and sprout sources that the plot's disturbance state admits; the number of saplings
// follows the best species' chance, and the species of each is drawn by the weights.
#include <array>

#include "model/allometry.h"
#include "model/random.h"
#include "model/state.h"
#include "model/steps.h"
#include "records/records.h"

namespace orvane {
namespace {

constexpr int kSeedLayer = 3;          // height layer whose light the saplings see
constexpr float kMinPotential = 0.001f;  // a smaller potential counts as none
constexpr float kMinWeight = 0.001f;     // a weight sum up to this brings no sapling
constexpr float kAreaPerSapling = 6.0f;  // m2 of plot per sapling at full potential

}  // namespace

void NEWSUB(Model& m) {
  const Settings& S = m.S;
  const SpeciesTable& SP = m.SP;
  PlotTables& P = m.P;
  RandomStream& rng = m.rng;

  // Working values of the plot at hand, 0-based by species. NSPEC stays within them: the
  // checked species table stops the run on a species row above 50 before these are touched.
  std::array<float, kSpecies> ewt;
  std::array<float, kSpecies> cum;
  std::array<int32_t, kSpecies> nsap;
  const int nspec = S.NSPEC;

  for (int j = 1; j <= S.NPLOT; ++j) {
    const int32_t ntree = P.NTREE(j);
    if (ntree >= S.MAXTREE) continue;  // full: no draw, no sapling, no count-down

    const int32_t disturb = P.DISTURB(j);
    const float al3 = P.AL(j, kSeedLayer);
    const float al23 = P.AL2(j, kSeedLayer);
    float sumw = 0.0f;
    float maxp = 0.0f;
    for (int k = 1; k <= nspec; ++k) {
      const float light = SP.LWT(k) == 10 ? al23 : al3;
      const float fdrt = SP.FDRT(k);
      const float fn = P.FN(j, SP.NCLASS(k));
      float epot = (fn < fdrt ? fn : fdrt) * ALF(SP.LCLASS(k), light) * SP.FDEG(k);
      if (epot < kMinPotential) epot = 0.0f;
      if (epot > maxp) maxp = epot;

      float w;
      if (disturb > 0) {
        // After fire: only the plot's own seed trees (at the background seed rate) and sprouts.
        w = (SP.SEEDIN(k) * P.SEEDTR(j, k) + SP.SPROUTR(k) * P.SPROUT(j, k)) * epot;
      } else if (disturb == 0) {
        w = (SP.SEEDLOC(k) * P.SEEDTR(j, k) + SP.SEEDIN(k) + SP.SPROUTR(k) * P.SPROUT(j, k)) * epot;
      } else {
        // After windthrow: only seed blown in from outside.
        w = SP.SEEDIN(k) * epot;
      }
      ewt[static_cast<size_t>(k - 1)] = w;
      sumw = sumw + w;
      nsap[static_cast<size_t>(k - 1)] = 0;
    }
    if (sumw <= kMinWeight) continue;  // no sapling and no count-down

    const int32_t nnew_area = records::TruncToInt(S.AREA / kAreaPerSapling * maxp);
    const int32_t nnew_room = records::TruncToInt(static_cast<float>(S.MAXTREE - ntree) * maxp);
    const int32_t nnew = nnew_area < nnew_room ? nnew_area : nnew_room;

    if (nnew != 0) {
      float c = 0.0f;
      for (int k = 0; k < nspec; ++k) {
        c = ewt[static_cast<size_t>(k)] / sumw + c;
        cum[static_cast<size_t>(k)] = c;
      }
      for (int32_t n = 0; n < nnew; ++n) {
        float u;
        UniformDraw(rng, u);
        // The first species whose cumulative weight lies above the draw; a draw at or past
        // the last cumulative weight places no sapling.
        for (int k = 0; k < nspec; ++k) {
          if (u < cum[static_cast<size_t>(k)]) {
            ++nsap[static_cast<size_t>(k)];
            break;
          }
        }
      }

      // The saplings join behind the plot's last tree, grouped by species in ascending order.
      int32_t slot = ntree;
      for (int k = 1; k <= nspec; ++k) {
        for (int32_t s = nsap[static_cast<size_t>(k - 1)]; s > 0; --s) {
          ++slot;
          float d = 2.0f + GAUSS(rng);
          if (d < 1.0f) d = 1.0f;
          P.DBH(j, slot) = d;
          P.ISPEC(j, slot) = k;
          P.ICB(j, slot) = 1;
        }
      }
      P.NTREE(j) = slot;
    }

    // One step of the disturbance state toward normal.
    int32_t state = disturb;
    if (state < 0) state = state + 1;
    if (state > 0) state = state - 1;
    P.DISTURB(j) = state;
  }
}

}  // namespace orvane
