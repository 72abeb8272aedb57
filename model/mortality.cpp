// KILLSUB: the yearly mortality step. Every tree goes through the suppression, small-tree
// and background tests of death; the killed trees enter the plot's dead-tree list, a killed
// tree of some size lets its species resprout, the survivors close ranks, and a plot on which
// a tree died may then burn or be thrown by wind.
#include "model/mortality.h"

#include <algorithm>

#include "model/allometry.h"
#include "model/random.h"
#include "model/steps.h"

namespace orvane {
namespace {

constexpr float kKilledByTest = -2.0f;        // death mark: suppression or small-tree test
constexpr float kKilledByBackground = -1.0f;  // death mark: background test
constexpr int32_t kFireState = 3;             // DISTURB after a fire
constexpr int32_t kWindState = -3;            // DISTURB after a windthrow

inline void ClearSlot(PlotTables& P, int j, int i) {
  P.DBH(j, i) = 0.0f;
  P.ISPEC(j, i) = 0;
  P.ICB(j, i) = 1;
}

// Removes every tree of the plot: the stand burnt or was thrown.
void ClearPlot(PlotTables& P, int j, int32_t state) {
  P.DISTURB(j) = state;
  P.NTREE(j) = 0;
  for (int i = 1; i <= kSlots; ++i) ClearSlot(P, j, i);
}

}  // namespace

bool SMORT(RandomStream& rng, const float& D) {
  float u;
  UniformDraw(rng, u);
  return D * 0.5f * u < 0.369f;
}

bool AMORT(RandomStream& rng, const float& A) {
  float u;
  UniformDraw(rng, u);
  return u < 4.605f / A;
}

float DeathMark(RandomStream& rng, const SpeciesTable& SP, int32_t k, float D, float GF) {
  const float dbhmax = SP.DBHMAX(k);
  const float agemax = SP.AGEMAX(k);
  const float rd = D / dbhmax;
  // A tenth of the mean yearly increment that takes a tree to DBHMAX in AGEMAX years.
  const float thr = dbhmax / agemax * 0.1f;
  // The increment at this diameter under this year's growth factor [cm/yr].
  const float ainc = OPTINC(D, SP.G(k), SP.B2(k), SP.B3(k)) * GF;

  // Each test reads only the tree's values, never an earlier test's verdict, and takes its
  // draw whether or not the tree is already dead.
  float mark = 0.0f;
  if (ainc < thr || GF < 0.1f) {
    float u;
    UniformDraw(rng, u);
    if (u < 0.9f) mark = kKilledByTest;
  }
  if (rd <= 0.1f && SMORT(rng, D) && mark == 0.0f) mark = kKilledByTest;
  if (AMORT(rng, agemax) && mark == 0.0f) mark = kKilledByBackground;
  return mark;
}

void KILLSUB(Model& m) {
  const Settings& S = m.S;
  const SpeciesTable& SP = m.SP;
  PlotTables& P = m.P;
  RandomStream& rng = m.rng;

  for (int j = 1; j <= S.NPLOT; ++j) {
    for (int k = 1; k <= S.NSPEC; ++k) P.SPROUT(j, k) = 0.0f;
    P.NDEAD(j) = 0;
    const int32_t ntree = P.NTREE(j);
    if (ntree == 0) continue;

    // Death tests. Every tree takes all its tests and their draws, killed or not; a tree
    // is entered once, with the mark of the first test that killed it.
    int32_t ndead = 0;
    for (int i = 1; i <= ntree; ++i) {
      const int32_t k = P.ISPEC(j, i);
      const float D = P.DBH(j, i);
      const float mark = DeathMark(rng, SP, k, D, P.GF(j, i));
      if (mark != 0.0f) {
        ++ndead;
        P.DEADSP(j, ndead) = k;
        P.DEADD(j, ndead) = D;
        if (D / SP.DBHMAX(k) >= 0.05f) P.SPROUT(j, k) = 1.0f;
        P.DBH(j, i) = mark;
      }
    }
    P.NDEAD(j) = ndead;
    if (ndead == 0) continue;

    // Compaction: the survivors move down over the gaps, keeping their order.
    int32_t n = 0;
    for (int i = 1; i <= ntree; ++i) {
      const float dbh = P.DBH(j, i);
      if (dbh > 0.0f) {
        ++n;
        if (n != i) {
          P.DBH(j, n) = dbh;
          P.ISPEC(j, n) = P.ISPEC(j, i);
          P.ICB(j, n) = P.ICB(j, i);
        }
      }
    }
    P.NTREE(j) = n;
    for (int i = n + 1; i <= S.MAXTREE; ++i) ClearSlot(P, j, i);
    // A stand above the cap leaves no marked or stale tree behind the survivors either.
    for (int i = std::max(n, S.MAXTREE) + 1; i <= ntree; ++i) ClearSlot(P, j, i);

    // Fire, and windthrow unless the fire struck; a disturbed plot cannot be struck again,
    // but its draws are still taken.
    float u;
    UniformDraw(rng, u);
    if (u < S.PFIRE && P.DISTURB(j) == 0) {
      ClearPlot(P, j, kFireState);
      continue;
    }
    UniformDraw(rng, u);
    if (u < S.PWIND && P.DISTURB(j) == 0) ClearPlot(P, j, kWindState);
  }
}

}  // namespace orvane
