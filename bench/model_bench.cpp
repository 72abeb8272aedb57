// Benchmarks of the model: each yearly step on stocked plots, and whole runs of the sample
// PlotSite (12 species, 10 plots, 500 years, 10 elevations) reporting simulated tree-years
// per second. Every case works on a copy of the sample in a temporary folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "model/counts.h"
#include "model/run.h"
#include "model/steps.h"
#include "platform/progress.h"

namespace {

namespace fs = std::filesystem;
using orvane::Model;

// A copy of the sample PlotSite in a fresh temporary folder, which becomes the current folder.
class BenchSite {
 public:
  BenchSite() {
    std::string pattern = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
    fs::copy(fs::path(ORVANE_SOURCE_DIR) / "PlotSite", dir_ / "PlotSite", fs::copy_options::recursive);
    previous_ = fs::current_path();
    fs::current_path(dir_);
  }
  ~BenchSite() {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  BenchSite(const BenchSite&) = delete;
  BenchSite& operator=(const BenchSite&) = delete;

 private:
  fs::path dir_, previous_;
};

int64_t Trees(const Model& m) {
  int64_t n = 0;
  for (int j = 1; j <= m.S.NPLOT; ++j) n += m.P.NTREE(j);
  return n;
}

// One of the year's steps, timed alone while the whole year runs around it, so that the plots
// stay in the steady state of a stocked stand (mid elevation, after 150 years of growth).
enum class Step { Weather, Soil, Growth, Mortality, Establishment, Canopy, Output };

void BM_Step(benchmark::State& state, Step which) {
  BenchSite site;
  auto m = std::make_unique<Model>();
  orvane::StartRun(*m, 17);
  orvane::StartElevation(*m, 4);  // 1400 m
  int32_t year = 0;
  auto advance = [&](bool timed, double* seconds) {
    ++year;
    m->R.IYEAR = year;
    orvane::ClimateOfYear(*m);
    using Clock = std::chrono::steady_clock;
    auto run = [&](Step s, void (*step)(Model&)) {
      if (!timed || s != which) {
        step(*m);
        return;
      }
      const auto t0 = Clock::now();
      step(*m);
      *seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    };
    run(Step::Weather, orvane::CLIMSUB);
    run(Step::Soil, orvane::SOILSUB);
    run(Step::Growth, orvane::GROWSUB);
    run(Step::Mortality, orvane::KILLSUB);
    run(Step::Establishment, orvane::NEWSUB);
    run(Step::Canopy, orvane::LAISUB);
    run(Step::Output, orvane::OUTSUB1);  // every year here, to time it
  };
  double unused = 0.0;
  while (year < 150) advance(false, &unused);
  int64_t trees = 0;
  for (auto _ : state) {
    if (year >= 9000) {  // stay within the four-column year of the output rows
      orvane::StartElevation(*m, 4);
      year = 0;
      while (year < 150) advance(false, &unused);
    }
    double seconds = 0.0;
    advance(true, &seconds);
    state.SetIterationTime(seconds);
    trees += Trees(*m);
  }
  state.counters["trees"] = benchmark::Counter(static_cast<double>(trees) / static_cast<double>(state.iterations()));
  orvane::EndRun(*m);
}
BENCHMARK_CAPTURE(BM_Step, CLIMSUB, Step::Weather)->UseManualTime();
BENCHMARK_CAPTURE(BM_Step, SOILSUB, Step::Soil)->UseManualTime();
BENCHMARK_CAPTURE(BM_Step, GROWSUB, Step::Growth)->UseManualTime();
BENCHMARK_CAPTURE(BM_Step, KILLSUB, Step::Mortality)->UseManualTime();
BENCHMARK_CAPTURE(BM_Step, NEWSUB, Step::Establishment)->UseManualTime();
BENCHMARK_CAPTURE(BM_Step, LAISUB, Step::Canopy)->UseManualTime();
BENCHMARK_CAPTURE(BM_Step, OUTSUB1, Step::Output)->UseManualTime();

// The whole sample run, stepped through the run's own pieces so the trees can be counted.
void BM_WholeRun(benchmark::State& state) {
  BenchSite site;
  int64_t treeYears = 0;
  for (auto _ : state) {
    auto m = std::make_unique<Model>();
    orvane::StartRun(*m, 17);
    for (int32_t e = 0; e <= m->S.NELEV; ++e) {
      orvane::StartElevation(*m, e);
      for (int32_t year = 1; year <= m->S.NYEARS; ++year) {
        m->R.IYEAR = year;
        orvane::SimulateYear(*m);
        treeYears += Trees(*m);
      }
      orvane::EndElevation(*m);
    }
    orvane::EndRun(*m);
  }
  state.counters["tree_years_per_s"] = benchmark::Counter(static_cast<double>(treeYears), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's own entry, with the progress display it would show without a window.
void BM_RunOrvaneWithProgress(benchmark::State& state) {
  BenchSite site;
  for (auto _ : state) {
    auto m = std::make_unique<Model>();
    auto progress = platform::OpenProgress();
    orvane::RunHooks hooks;
    hooks.seed = [] { return 17; };
    hooks.progress = progress.get();
    orvane::RunOrvane(*m, hooks);
  }
}
BENCHMARK(BM_RunOrvaneWithProgress)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
