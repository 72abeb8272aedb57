// Small builders of model states for the tests of the yearly steps: a model with a few
// plots, species given by their parameters (with the derived values the parameter input
// computes), trees placed in slots, and plots in the state the elevation reset leaves.
#pragma once

#include <cstdint>
#include <memory>

#include "model/state.h"

namespace orvane::fixture {

// Parameters of one species as a SpeciesRow gives them.
struct SpeciesParams {
  float DBHMAX = 100.0f;  // [cm]
  float HMAX = 3000.0f;   // [cm]
  float G = 170.0f;
  float WC = 0.1f, WE = 2.4f;
  float ALC = 0.16f, ALE = 2.1f;
  int32_t LCLASS = 3;
  int32_t NCLASS = 2;
  int32_t LWT = 10;
  int32_t DRCLASS = 5;     // DRTOL = (15 - DRCLASS) / 15
  float DDMIN = 600.0f, DDMAX = 3000.0f;
  float AGEMAX = 300.0f;
};

// Sets species k, with B2, B3 and DRTOL derived as the parameter input derives them.
inline void SetSpecies(Model& m, int k, const SpeciesParams& p) {
  SpeciesTable& s = m.SP;
  s.DBHMAX(k) = p.DBHMAX;
  s.HMAX(k) = p.HMAX;
  s.G(k) = p.G;
  s.WC(k) = p.WC;
  s.WE(k) = p.WE;
  s.ALC(k) = p.ALC;
  s.ALE(k) = p.ALE;
  s.LCLASS(k) = p.LCLASS;
  s.NCLASS(k) = p.NCLASS;
  s.LWT(k) = p.LWT;
  s.DRCLASS(k) = p.DRCLASS;
  s.DRTOL(k) = static_cast<float>(15 - p.DRCLASS) / 15.0f;
  s.DDMIN(k) = p.DDMIN;
  s.DDMAX(k) = p.DDMAX;
  s.AGEMAX(k) = p.AGEMAX;
  s.B2(k) = (p.HMAX - 130.0f) / p.DBHMAX * 2.0f;
  s.B3(k) = (p.HMAX - 130.0f) / (p.DBHMAX * p.DBHMAX);
  s.FDRT(k) = 1.0f;
  s.FDEG(k) = 1.0f;
  if (m.S.NSPEC < k) m.S.NSPEC = k;
}

// Puts plot j in the state of the elevation reset: no trees, full light, soil of depth soil0.
inline void ResetPlot(Model& m, int j, float soil0) {
  PlotTables& P = m.P;
  P.DISTURB(j) = 0;
  P.NTREE(j) = 0;
  P.BINC(j) = 0.0f;
  for (int n = 1; n <= kNClasses; ++n) P.FN(j, n) = 1.0f;
  P.SOILD(j) = soil0;
  P.SOILOM(j) = soil0 * 0.02f;
  P.SOILN(j) = soil0 * 0.002f;
  P.NPOOL(j) = soil0 * 0.003f;
  P.LEAFLIT(j) = P.BRANCHLIT(j) = P.WOODLIT(j) = P.ROOTLIT(j) = 0.0f;
  for (int L = 1; L <= kLayers; ++L) P.AL(j, L) = P.AL2(j, L) = 1.0f;
  for (int k = 1; k <= kSpecies; ++k) P.SEEDTR(j, k) = P.SPROUT(j, k) = 0.0f;
  for (int i = 1; i <= kSlots; ++i) {
    P.DBH(j, i) = 0.0f;
    P.ICB(j, i) = 1;
    P.ISPEC(j, i) = 0;
  }
}

// A model of `nplot` plots of `area` m2, all reset with soil depth `soil0`, in year 1.
inline std::unique_ptr<Model> NewModel(int nplot, float area = 1000.0f, float soil0 = 50.0f) {
  auto m = std::make_unique<Model>();
  m->S.NPLOT = nplot;
  m->S.AREA = area;
  m->S.MAXTREE = static_cast<int32_t>(area * 0.5f);
  m->S.NYEARS = 100;
  m->S.NOUT = 10;
  m->S.CSLOPE = 1.0f;
  m->S.FCPCT = 30.0f;
  m->S.LATROW = 1;
  m->R.IYEAR = 1;
  for (int j = 1; j <= kPlots; ++j) ResetPlot(*m, j, soil0);
  return m;
}

// Appends a tree of species k and diameter dbh [cm] to plot j; returns its slot.
inline int AddTree(Model& m, int j, int k, float dbh, int32_t icb = 1) {
  const int i = ++m.P.NTREE(j);
  m.P.ISPEC(j, i) = k;
  m.P.DBH(j, i) = dbh;
  m.P.ICB(j, i) = icb;
  return i;
}

// Appends a dead tree of species k and diameter dbh [cm] to plot j's dead-tree list.
inline void AddDead(Model& m, int j, int k, float dbh) {
  const int n = ++m.P.NDEAD(j);
  m.P.DEADSP(j, n) = k;
  m.P.DEADD(j, n) = dbh;
}

}  // namespace orvane::fixture
