#include "model/run.h"

#include <iostream>
#include <string>

#include "model/counts.h"
#include "model/random.h"
#include "model/steps.h"
#include "platform/clock.h"
#include "records/elevations.h"

namespace orvane {

namespace {

// The progress display is a courtesy to the user: nothing it does may end a run.
template <class Call>
void ShowProgress(platform::Progress* progress, Call call) noexcept {
  if (progress == nullptr) return;
  try {
    call(*progress);
  } catch (...) {
  }
}

// A year's change, capped at the ramp's maximum in the direction of its sign.
float CapAtMaximum(float change, float maximum) {
  if (maximum >= 0.0f) return change > maximum ? maximum : change;
  return change < maximum ? maximum : change;
}

// One elevation run: keys, normals and reset, then the years. Each year runs, in order:
//   the climate-change ramp, CLIMSUB (weather, site water), SOILSUB (soil, litter),
//   GROWSUB (diameter growth), KILLSUB (mortality, disturbance), NEWSUB (establishment),
//   LAISUB (canopy, light), and OUTSUB1 in output years.
void RunElevation(Model& m, int32_t i, platform::Progress* progress) {
  StartElevation(m, i);
  const std::string elevationText = records::FormatInteger(m.R.IELEV, 10);
  ShowProgress(progress, [&](platform::Progress& p) { p.SetElevationText(elevationText); });
  for (int32_t year = 1; year <= m.S.NYEARS; ++year) {
    m.R.IYEAR = year;
    SimulateYear(m);
    m.R.PCOUNT = m.R.PCOUNT + 1;
    ShowProgress(progress, [&](platform::Progress& p) {
      p.SetPosition(m.R.PCOUNT);
      p.SetYearText(records::FormatInteger(m.R.IYEAR, 10));
    });
  }
  EndElevation(m);
}

}  // namespace

void StartRun(Model& m, int32_t seed) {
  SeedRandom(m.rng, seed);
  INPSUB(m);
  // With no ramp length the change comes in full in the first ramp year.
  if (m.S.ICCDUR > 0) {
    m.R.DTRATE = m.S.DTMAX / static_cast<float>(m.S.ICCDUR);
    m.R.DPRATE = m.S.DPMAX / static_cast<float>(m.S.ICCDUR);
  } else {
    m.R.DTRATE = m.S.DTMAX;
    m.R.DPRATE = m.S.DPMAX;
  }
}

void StartElevation(Model& m, int32_t i) {
  const Settings& S = m.S;
  RunValues& R = m.R;
  R.ELEV = records::ElevationAt(S.ELEV0, S.ELEVSTEP, i);
  R.IELEV = records::TruncToInt(R.ELEV);
  const records::OutValue key[] = {R.IELEV};
  m.out.PROCESS->WriteFree(key);
  m.out.STRUCT->WriteFree(key);
  m.out.SOIL->WriteFree(key);
  for (int mo = 1; mo <= kMonths; ++mo) {
    R.TE(mo) = S.T0(mo) - (R.ELEV - S.ELEVREF) * S.TLAPSE(mo) * 0.01f;
    R.PE(mo) = (R.ELEV - S.ELEVREF) * S.PGRAD(mo) * 0.001f + S.P0(mo);
  }
  R.PCOUNT = 0;
  INITIAL(m);
  LAISUB(m);
}

void ClimateOfYear(Model& m) {
  const Settings& S = m.S;
  RunValues& R = m.R;
  if (R.IYEAR > S.ICCSTART) {
    const float years = static_cast<float>(R.IYEAR - S.ICCSTART);
    R.DT = CapAtMaximum(years * R.DTRATE, S.DTMAX);
    R.DP = CapAtMaximum(years * R.DPRATE, S.DPMAX);
    for (int mo = 1; mo <= kMonths; ++mo) {
      R.TMEAN(mo) = R.DT + R.TE(mo);
      R.PMEAN(mo) = (R.DP + 1.0f) * R.PE(mo);
    }
  } else {
    for (int mo = 1; mo <= kMonths; ++mo) {
      R.TMEAN(mo) = R.TE(mo);
      R.PMEAN(mo) = R.PE(mo);
    }
  }
}

void SimulateYear(Model& m) {
  ClimateOfYear(m);
  CLIMSUB(m);
  SOILSUB(m);
  GROWSUB(m);
  KILLSUB(m);
  NEWSUB(m);
  LAISUB(m);
  if (IsOutputYear(m.R.IYEAR, m.S.NOUT)) OUTSUB1(m);
}

void EndElevation(Model& m) { OUT3(m, m.R.ELEV); }

void EndRun(Model& m) {
  OUT2(m);
  FINISH(m);
}

int64_t ReportAsterisks(const Model& m, std::ostream& out) {
  int64_t total = 0;
  std::string detail;
  for (const records::OutputFile* f : m.out.Units()) {
    if (f == nullptr || f->AsteriskFields() == 0) continue;
    total += f->AsteriskFields();
    if (!detail.empty()) detail += ", ";
    detail += std::string(f->Name()) + " " + std::to_string(f->AsteriskFields());
  }
  if (total > 0) {
    out << "Orvane: " << total
        << (total == 1 ? " value field was too wide for its column" : " value fields were too wide for their columns")
        << " and written as asterisks (" << detail << ")\n";
  }
  return total;
}

int RunOrvane(Model& m, const RunHooks& hooks) {
  // One run at a time in the data folder. A replacement of results that an ended run left
  // under way is finished (or undone) first, and its partial files go.
  const records::FolderLock lock(kDataFolder);
  if (lock.Busy()) {
    records::Fail("another run of Orvane is writing its results in folder " + std::string(kDataFolder) +
                  "; this run stops and leaves them to it");
  }
  std::string_view names[ResultFiles::kCount];
  for (size_t f = 0; f < ResultFiles::kCount; ++f) names[f] = ResultFiles::kAll[f].name;
  records::RecoverReplacement(names);

  try {
    StartRun(m, hooks.seed ? hooks.seed() : platform::ClockHundredths());
    ShowProgress(hooks.progress, [&](platform::Progress& p) { p.SetRange(m.S.NYEARS); });
    for (int64_t i = 0; i <= m.S.NELEV; ++i) RunElevation(m, static_cast<int32_t>(i), hooks.progress);
    EndRun(m);
  } catch (...) {
    // The partial files go while the folder is still locked, so no run that starts after
    // this one's failure can lose its own files of the same names.
    m.out = ResultFiles{};
    throw;
  }
  ReportAsterisks(m, hooks.warnings != nullptr ? *hooks.warnings : std::cerr);
  return 0;
}

}  // namespace orvane
