#include "model/weather.h"

#include <cmath>

#include "model/allometry.h"
#include "model/random.h"
#include "model/steps.h"

namespace orvane {
namespace {

constexpr float kTBASE = 5.0f;  // threshold of degree-days and of the growing season [degC]
constexpr float kMDAYS[kMonths] = {31.0f, 28.0f, 31.0f, 30.0f, 31.0f, 30.0f,
                                   31.0f, 31.0f, 30.0f, 31.0f, 30.0f, 31.0f};  // days of the month
constexpr float kMIDDAY[kMonths] = {15.0f,  46.0f,  74.0f,  105.0f, 135.0f, 166.0f,
                                    196.0f, 227.0f, 258.0f, 288.0f, 319.0f, 349.0f};  // mid-month day of year

inline float MidDay(int32_t month) {
  if (static_cast<unsigned>(month - 1) >= static_cast<unsigned>(kMonths)) records::FailIndex("MIDDAY", month, kMonths);
  return kMIDDAY[month - 1];
}

// Degree-days between the threshold crossing and the mid-month on the warm side of a month
// pair: `warm` and `cold` are the temperatures of the two months, `avg` their mean.
inline float CrossingDegreeDays(float avg, float warm, float cold) {
  if (!(avg > kTBASE)) return 0.0f;
  return (avg - kTBASE) * (15.0f - (kTBASE - cold) / (warm - cold) * 30.0f) * 0.5f;
}

// Dry days of one month's window [d0, d1], from the soil water S0 at its start and SW at its
// end against the wilting point WP, counting only the part inside the growing season.
float DryDays(const WeatherValues& w, float S0, float SW, float d0, float d1, float mdays) {
  const float WP = w.WP, GSSTART = w.GSSTART, GSEND = w.GSEND;
  if (d1 <= GSSTART || d0 >= GSEND) return 0.0f;
  const bool startsInside = d0 < GSSTART && GSSTART < d1;
  const bool endsInside = d0 < GSEND && GSEND < d1;
  float dry;
  if (S0 > WP && SW > WP) {
    dry = 0.0f;
  } else if (S0 <= WP && SW <= WP) {
    dry = mdays;
    if (startsInside) dry = d1 - GSSTART;
    if (endsInside) dry = GSEND - d0;
  } else if (S0 > WP) {
    // The soil dries out during the window: the dry days lie at its end.
    dry = (WP - SW) * mdays / (S0 - SW);
    if (startsInside) dry = std::fmin(d1 - GSSTART, dry);
    if (endsInside) dry = dry - (d1 - GSEND);
    if (dry < 0.0f) dry = 0.0f;
  } else {
    // The soil recovers during the window: the dry days lie at its start.
    dry = (WP - S0) * mdays / (SW - S0);
    if (startsInside) dry = dry - (GSSTART - d0);
    if (dry < 0.0f) dry = 0.0f;
    if (endsInside) dry = std::fmin(GSEND - d0, dry);
  }
  return dry;
}

}  // namespace

float TLINE(int32_t M1, int32_t M2, float Y1, float Y2, float Z) {
  const float x1 = MidDay(M1);
  const float A = (Y2 - Y1) / (MidDay(M2) - x1);
  const float B = Y1 - A * x1;
  return (Z - B) / A;
}

float CMNPP(float T, float P, float PET) {
  const float F1 = 30.0f / (1.0f + std::exp(1.315f - 0.119f * T));
  const float F2 = 30.0f * (1.0f - std::exp(-0.664f * P / 100.0f));
  const float F3 = 30.0f * (1.0f - std::exp(-0.009695f * (PET - 2.0f)));
  return std::fmin(std::fmin(F1, F2), F3);
}

float HeatExponent(float HEATI) {
  return ((0.675f * HEATI * HEATI * HEATI - 77.1f * HEATI * HEATI) + 17920.0f * HEATI + 492390.0f) * 1.0e-6f;
}

void ReadCorrections(Model& m, std::string_view correctFile) {
  records::InputFile in(1, correctFile);
  for (int r = 1; r <= kLatRows; ++r) {
    records::InVar row[kMonths];
    for (int mo = 1; mo <= kMonths; ++mo) row[mo - 1] = &m.W.CORR(mo, r);
    records::ReadFree(in, row);
  }
  in.Close();
}

void CLIMSUB(Model& m) { CLIMSUB(m, kCorrectFile); }

void CLIMSUB(Model& m, std::string_view correctFile) {
  const Settings& S = m.S;
  const RunValues& R = m.R;
  WeatherValues& w = m.W;
  PlotTables& P = m.P;

  // 1. The correction table, read afresh every year.
  ReadCorrections(m, correctFile);

  // 2. Field capacity and wilting point of the mean soil depth.
  float sumd = 0.0f;
  for (int j = 1; j <= S.NPLOT; ++j) sumd += P.SOILD(j);
  w.SOILDAVG = sumd / static_cast<float>(S.NPLOT);
  w.FC = w.SOILDAVG * S.FCPCT / 100.0f;
  w.WP = w.SOILDAVG * 15.0f / 100.0f;
  if (R.IYEAR == 1) P.SW = (w.FC + w.WP) * 0.5f;

  // 3. Sums of the year.
  P.DDSUM = 0.0f;
  w.TANN = w.PANN = w.PETANN = w.HEATI = w.DRYSUM = w.DDSTART = w.DDEND = 0.0f;
  w.GSSTART = 1.0f;
  w.GSEND = 365.0f;

  // 4. Monthly weather: a temperature draw, then a precipitation draw, every month.
  for (int mo = 1; mo <= kMonths; ++mo) {
    float tm = R.TMEAN(mo) + GAUSS(m.rng) * S.TSD(mo);
    w.TANN += tm;
    if (tm > kTBASE) P.DDSUM += (tm - kTBASE) * kMDAYS[mo - 1];
    if (tm <= 0.0f) tm = 0.0f;
    w.HEATI += std::pow(0.2f * tm, 1.514f);
    float pm = R.PMEAN(mo) + GAUSS(m.rng) * S.PSD(mo);
    if (pm < 0.0f) pm = 0.0f;
    w.PANN += pm;
    // A frozen month's precipitation counts in the annual sum but does not reach the soil.
    if (tm == 0.0f) pm = 0.0f;
    w.TM(mo) = tm;
    w.PM(mo) = pm;
  }
  w.TANN = w.TANN / 12.0f;

  // 5. Growing season: the first spring crossing of the threshold and the last autumn one.
  bool spring = false;
  for (int mo = 2; mo <= kMonths; ++mo) {
    const float t0 = w.TM(mo - 1), t1 = w.TM(mo);
    const float tavg = (t0 + t1) * 0.5f;
    if (!spring && t0 < kTBASE && kTBASE <= t1) {
      spring = true;
      w.GSSTART = TLINE(mo - 1, mo, t0, t1, kTBASE);
      w.DDSTART = CrossingDegreeDays(tavg, t1, t0);
    }
    if (t0 >= kTBASE && kTBASE > t1) {
      w.GSEND = TLINE(mo - 1, mo, t0, t1, kTBASE);
      w.DDEND = CrossingDegreeDays(tavg, t0, t1);
    }
  }
  w.GSLEN = w.GSEND - w.GSSTART + 1.0f;

  // 6. Thornthwaite's exponent.
  w.THEXP = HeatExponent(w.HEATI);

  // 7. Monthly bucket: precipitation in, evapotranspiration out, dry days of the window
  // from one mid-month to the next.
  float d1 = 15.0f;
  for (int mo = 1; mo <= kMonths; ++mo) {
    const float S0 = P.SW;
    const float corr = w.CORR(mo, S.LATROW);
    const float tm = w.TM(mo);
    const float petm = tm == 0.0f ? 0.0f : 1.6f * std::pow(10.0f * tm / w.HEATI, w.THEXP) * corr;
    w.PETM(mo) = petm;
    w.PETANN += petm;
    P.SW = P.SW + S.CSLOPE * w.PM(mo) - petm;
    if (P.SW > w.FC) P.SW = w.FC;
    const float d0 = d1;
    const float mdays = kMDAYS[mo - 1];
    d1 = d1 + mdays;
    w.DRYSUM += DryDays(w, S0, P.SW, d0, d1, mdays);
    if (P.SW < w.WP) P.SW = w.WP;
    if (P.SW > w.FC) P.SW = w.FC;
  }

  // 8. Drought and degree-day factors of the species. A season of no length has no dry
  // fraction (its index is taken as 0 rather than a quotient by zero).
  w.DRYI = w.GSLEN == 0.0f ? 0.0f : w.DRYSUM / w.GSLEN;
  w.DDTOT = w.DDSTART + P.DDSUM + w.DDEND;
  for (int k = 1; k <= S.NSPEC; ++k) {
    m.SP.FDRT(k) = DRTF(m.SP.DRTOL(k), w.DRYI);
    m.SP.FDEG(k) = DEGDF(m.SP.DDMIN(k), m.SP.DDMAX(k), w.DDTOT);
  }

  // 9. Production and the plots' nitrogen factors. No nitrogen and no production give a
  // ratio of 0 (not a quotient 0/0).
  w.NPP = CMNPP(w.TANN, w.PANN, w.PETANN);
  const float demand = 0.01f * w.NPP;
  for (int j = 1; j <= S.NPLOT; ++j) {
    const float soiln = P.SOILN(j);
    float NR = (soiln == 0.0f && demand == 0.0f) ? 0.0f : soiln / demand;
    if (NR > 1.0f) NR = 1.0f;
    for (int n = 1; n <= kNClasses; ++n) P.FN(j, n) = FERTF(n, NR);
  }
}

}  // namespace orvane
