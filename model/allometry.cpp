#include "model/allometry.h"

#include <cmath>

#include "records/table.h"

namespace orvane {
namespace {

// Shade-tolerance classes 1 (intolerant) .. 5 (tolerant): scale, rate and zero point of the
// light response, and the least light that keeps a crown layer.
constexpr int kLightClasses = 5;
constexpr float kALFC1[kLightClasses] = {1.0f, 1.04f, 1.11f, 1.24f, 1.49f};
constexpr float kALFC2[kLightClasses] = {4.62f, 3.44f, 2.52f, 1.78f, 1.23f};
constexpr float kALFC3[kLightClasses] = {0.01f, 0.04f, 0.07f, 0.09f, 0.11f};
constexpr float kALMIN[kLightClasses] = {0.01f, 0.04f, 0.07f, 0.09f, 0.11f};

// Nitrogen classes 1 .. 3: constant, linear and quadratic terms of the nitrogen response.
constexpr int kNitrogenClasses = 3;
constexpr float kFERTC0[kNitrogenClasses] = {-0.6274f, -0.2352f, 0.2133f};
constexpr float kFERTC1[kNitrogenClasses] = {3.6f, 2.771f, 1.789f};
constexpr float kFERTC2[kNitrogenClasses] = {-1.994f, -1.55f, -1.014f};

// The 0-based row of a class, or the bounds report of the table when it has none.
inline int ClassRow(int32_t cls, int rows, const char* table) {
  if (static_cast<unsigned>(cls - 1) >= static_cast<unsigned>(rows)) records::FailIndex(table, cls, rows);
  return cls - 1;
}

inline float Clamp01(float x) {
  if (x < 0.0f) x = 0.0f;
  if (x > 1.0f) x = 1.0f;
  return x;
}

}  // namespace

float HEIGHT(float D, float B2, float B3) { return (130.0f + B2 * D - B3 * D * D) / 100.0f; }

float ALEAF(float D, float ALC, float ALE) {
  // Leaf area stops growing with the diameter beyond 80 cm.
  const float dc = D <= 80.0f ? D : 80.0f;
  return ALC * std::pow(dc, ALE);
}

float WOOD(float D, float WC, float WE) { return WC * std::pow(D, WE); }

float OPTINC(float D, float G, float B2, float B3) {
  const float dm = 0.5f * B2 / B3;                    // diameter of the tallest tree [cm]
  const float s = (0.25f * B2 * B2 / B3 + 130.0f) * dm;  // DBHMAX x HMAX
  // D times the tree's height [cm], relative to its value at the largest diameter.
  const float q = 1.0f - (130.0f * D + B2 * D * D - B3 * D * D * D) / s;
  const float r = G * D * q / (260.0f + 3.0f * B2 * D - 4.0f * B3 * D * D);
  return r > 0.0f ? r : 0.0f;
}

float ALF(int32_t lclass, float light) {
  const int c = ClassRow(lclass, kLightClasses, "ALFC1");
  return Clamp01(kALFC1[c] * (1.0f - std::exp(-kALFC2[c] * (light - kALFC3[c]))));
}

float DRTF(float DRTOL, float DI) {
  if (DRTOL == 0.0f) return 0.0f;
  const float m = DRTOL < DI ? DRTOL : DI;
  return std::sqrt((DRTOL - m) / DRTOL);
}

float FERTF(int32_t nclass, float NR) {
  const int c = ClassRow(nclass, kNitrogenClasses, "FERTC1");
  return Clamp01(kFERTC1[c] * NR + kFERTC0[c] + kFERTC2[c] * NR * NR);
}

float DEGDF(float DDMIN, float DDMAX, float DD) {
  const float span = DDMAX - DDMIN;
  const float f = 4.0f * (DD - DDMIN) * (DDMAX - DD) / (span * span);
  return f < 0.0f ? 0.0f : f;
}

float SDF(float D, float SD) { return Clamp01((SD - D) / 30.0f); }

float ALMIN(int32_t lclass) { return kALMIN[ClassRow(lclass, kLightClasses, "ALMIN")]; }

}  // namespace orvane
