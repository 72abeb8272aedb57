#include "model/soil.h"

#include "model/allometry.h"
#include "model/steps.h"

namespace orvane {

namespace {
constexpr float kLEAFMASSF = 2.0f;  // leaf mass per leaf area
}  // namespace

float SLEAF(float D, float ALC, float ALE) { return ALEAF(D, ALC, ALE) * kLEAFMASSF * 0.001f; }

float EIND(int32_t k) {
  if (k == 8) return 1.0f;
  if (k == 10) return 0.25f;
  return 0.5f;
}

float SBRANCH(float D) {
  const float r = D / 2.0f;
  return 3.14f * (r * r) * 0.92f * 0.0025f;
}

float SROOT(float D) { return 0.2f * SBRANCH(D); }

float RBK(int32_t n, float SW, float DD) {
  const float wet = SW / 60.0f;
  const float warm = DD / 4000.0f;
  float r = wet * warm / static_cast<float>(n);
  if (r < 0.1f) r = 0.1f;
  if (r > 0.8f) r = 0.8f;
  return r;
}

void SOILSUB(Model& m) {
  const Settings& S = m.S;
  const SpeciesTable& SP = m.SP;
  PlotTables& P = m.P;
  const float AREA = S.AREA;
  // Decay rates of the year, the same on every plot.
  const float R1 = RBK(1, P.SW, P.DDSUM);
  const float R2 = RBK(2, P.SW, P.DDSUM);
  const float R3 = RBK(3, P.SW, P.DDSUM);
  const float R4 = RBK(4, P.SW, P.DDSUM);

  for (int j = 1; j <= S.NPLOT; ++j) {
    // 1. Soil formation: deeper soils deepen and gain humus faster.
    float soild = P.SOILD(j) + 0.01f;
    if (soild >= 10.0f) {
      soild += 0.08f;
    } else if (soild >= 5.0f) {
      soild += 0.05f;
    } else {
      soild += 0.02f;
    }
    float humus = P.HUMUS(j);
    if (soild >= 10.0f) {
      humus += 0.03f;
    } else if (soild >= 5.0f) {
      humus += 0.02f;
    } else {
      humus += 0.01f;
    }

    // 2. Litter of the year: a share of the living trees' leaves, their branches and roots,
    // and the whole of last year's dead trees.
    float IL = 0.0f, IB = 0.0f, IW = 0.0f, IR = 0.0f;
    const int ntree = P.NTREE(j);
    for (int i = 1; i <= ntree; ++i) {
      const int k = P.ISPEC(j, i);
      const float D = P.DBH(j, i);
      IL += SLEAF(D, SP.ALC(k), SP.ALE(k)) * EIND(k);
      IB += SBRANCH(D);
      IR += SROOT(D);
    }
    const int ndead = P.NDEAD(j);
    for (int n = 1; n <= ndead; ++n) {
      const int k = P.DEADSP(j, n);
      const float D = P.DEADD(j, n);
      const float WB = WOOD(D, SP.WC(k), SP.WE(k));
      IL += SLEAF(D, SP.ALC(k), SP.ALE(k));
      IB += 0.19f * WB;
      IW += 0.64f * WB;
      IR += 0.14f * WB;
    }

    // 3. Decay of the pools as they stand before this year's litter.
    const float DH = R1 * humus;
    const float DL = R1 * P.LEAFLIT(j);
    const float DB = R2 * P.BRANCHLIT(j);
    const float DW = R3 * P.WOODLIT(j);
    const float DR = R4 * P.ROOTLIT(j);
    humus -= DH;
    P.HUMUS(j) = humus;
    P.LEAFLIT(j) = P.LEAFLIT(j) - DL + IL;
    P.BRANCHLIT(j) = P.BRANCHLIT(j) - DB + IB;
    P.WOODLIT(j) = P.WOODLIT(j) - DW + IW;
    P.ROOTLIT(j) = P.ROOTLIT(j) - DR + IR;

    // 4. Nitrogen: half of the decayed nitrogen is mineralised; the trees' uptake follows
    // the growth of their potential increment (a fall takes nothing up).
    const float NMIN = 0.5f * (0.014f * DL + 0.01f * DH + 0.01f * DB + 0.003f * DW + 0.003f * DR);
    if (P.DBINC(j) < 0.0f) P.DBINC(j) = 0.0f;
    const float NUP = P.DBINC(j) * 10.0f / AREA / static_cast<float>(S.NPLOT) * 0.01f;
    P.NPOOL(j) = 0.95f * P.NPOOL(j) + NMIN * 10.0f / AREA - NUP;
    P.SOILN(j) = P.NPOOL(j) + 0.005f;

    // 5. Decayed matter deepens the soil; the output values of the pools.
    soild += 0.03f * (DH + DL + DB + DW + DR) / AREA;
    P.SOILD(j) = soild;
    const float TOTLIT = P.LEAFLIT(j) + P.BRANCHLIT(j) + P.WOODLIT(j) + P.ROOTLIT(j);
    P.SOILOM(j) = 0.1f * TOTLIT / AREA + humus;
    P.LITTERC(j) = 0.5f * 0.1f * TOTLIT;
  }
}

}  // namespace orvane
