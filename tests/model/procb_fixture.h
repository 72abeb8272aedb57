// A small stand for the tests of the growth, mortality and establishment steps: a few plots
// and species with plain parameters, empty plots at full light, and helpers that look ahead
// in the random stream and place its next draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/random.h"
#include "model/state.h"

namespace procb {

using orvane::Model;
using orvane::RandomStream;

// A species of DBHMAX 100 cm, HMAX 3000 cm and G 170 (OPTINC about 0.89 at 10 cm), shade
// class 3, nitrogen class 1, under factors of 1.0.
inline void SetSpecies(Model& m, int k) {
  orvane::SpeciesTable& SP = m.SP;
  SP.AGEMAX(k) = 300.0f;
  SP.DBHMAX(k) = 100.0f;
  SP.HMAX(k) = 3000.0f;
  SP.G(k) = 170.0f;
  SP.B2(k) = 2.0f * (SP.HMAX(k) - 130.0f) / SP.DBHMAX(k);
  SP.B3(k) = (SP.HMAX(k) - 130.0f) / (SP.DBHMAX(k) * SP.DBHMAX(k));
  SP.LCLASS(k) = 3;
  SP.NCLASS(k) = 1;
  SP.LWT(k) = 0;
  SP.SEEDIN(k) = 1.0f;
  SP.SEEDLOC(k) = 10.0f;
  SP.SPROUTR(k) = 100.0f;
  SP.FDRT(k) = 1.0f;
  SP.FDEG(k) = 1.0f;
}

// `nplot` empty plots at full light with deep soil and nitrogen factors of 1.0, `nspec`
// species of SetSpecies, no fire or windthrow, stream seeded with 12345.
inline std::unique_ptr<Model> MakeStand(int nplot, int nspec) {
  auto m = std::make_unique<Model>();
  m->S.NPLOT = nplot;
  m->S.NSPEC = nspec;
  m->S.AREA = 60.0f;
  m->S.MAXTREE = 30;
  m->S.SITEF = 0.5f;
  m->S.PFIRE = 0.0f;
  m->S.PWIND = 0.0f;
  for (int k = 1; k <= nspec; ++k) SetSpecies(*m, k);
  orvane::PlotTables& P = m->P;
  P.AL.Fill(1.0f);
  P.AL2.Fill(1.0f);
  P.FN.Fill(1.0f);
  P.SOILD.Fill(200.0f);
  P.ICB.Fill(1);
  orvane::SeedRandom(m->rng, 12345);
  return m;
}

// Appends a tree behind the plot's last one; returns its slot.
inline int AddTree(Model& m, int j, int k, float dbh, int icb = 1, float gf = 1.0f) {
  const int i = ++m.P.NTREE(j);
  m.P.ISPEC(j, i) = k;
  m.P.DBH(j, i) = dbh;
  m.P.ICB(j, i) = icb;
  m.P.GF(j, i) = gf;
  return i;
}

// The next n uniform draws of a stream, leaving it untouched.
inline std::vector<float> Peek(RandomStream rng, int n) {
  std::vector<float> u(static_cast<size_t>(n));
  for (float& x : u) orvane::UniformDraw(rng, x);
  return u;
}

inline void Advance(RandomStream& rng, int64_t n) {
  float u;
  for (int64_t i = 0; i < n; ++i) orvane::UniformDraw(rng, u);
}

// `after` is `before` advanced by exactly n uniform draws.
inline void ExpectAdvancedBy(RandomStream before, const RandomStream& after, int64_t n) {
  Advance(before, n);
  EXPECT_EQ(after.state, before.state) << "stream not advanced by " << n << " draws";
  EXPECT_EQ(after.draws, before.draws);
}

// Sets the stream so that, after `skip` draws, its next draw is exactly u (u a multiple of
// 2^-31 in (0, 1], as every float from 2^-8 up is).
inline void PrimeNextDraw(RandomStream& rng, float u, int skip = 0) {
  constexpr int64_t kM = 2147483647;
  // A draw of 1.0 comes from the states 2^31 - 64 and up; take the last, 2^31 - 2.
  int64_t state = u == 1.0f ? kM - 1 : static_cast<int64_t>(static_cast<double>(u) * 2147483648.0);
  // Step back through the recurrence: 48271 has the inverse 1899818559 modulo 2^31 - 1.
  for (int i = 0; i <= skip; ++i) state = state * 1899818559LL % kM;
  rng.state = static_cast<int32_t>(state);
  RandomStream copy = rng;
  Advance(copy, skip);
  float check;
  orvane::UniformDraw(copy, check);
  ASSERT_EQ(check, u);
}

// The first seed from 1 on whose first n draws satisfy `want`.
inline int32_t SeedWhere(int n, const std::function<bool(const std::vector<float>&)>& want) {
  for (int32_t seed = 1; seed < 1000000; ++seed) {
    RandomStream rng;
    orvane::SeedRandom(rng, seed);
    if (want(Peek(rng, n))) return seed;
  }
  ADD_FAILURE() << "no seed found";
  return 1;
}

}  // namespace procb
