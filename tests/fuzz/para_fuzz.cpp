// Fuzz target of the model program: the input bytes are PARA.DAT, and the model reads them
// and runs the first two elevations for a few years each, then writes its curves and closes
// its results, as a run does. A report (RunError) is a normal outcome; a crash, a sanitizer
// finding or a hang is a finding.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "model/run.h"
#include "model/state.h"
#include "records/records.h"

namespace {

constexpr int32_t kElevations = 2;  // at most this many elevations ...
constexpr int32_t kYears = 4;       // ... of at most this many years each

// A folder of our own with PlotSite/CORRECT.dat, made the current folder once.
void EnterFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  char pattern[] = "/tmp/orvane-para-fuzz-XXXXXX";
  const char* dir = ::mkdtemp(pattern);
  if (dir == nullptr) std::abort();
  std::filesystem::create_directories(std::filesystem::path(dir) / "PlotSite");
  std::filesystem::copy_file(std::filesystem::path(ORVANE_SOURCE_DIR) / "PlotSite" / "CORRECT.dat",
                             std::filesystem::path(dir) / "PlotSite" / "CORRECT.dat");
  if (::chdir(dir) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterFolder();
  {
    std::FILE* f = std::fopen("PlotSite/PARA.DAT", "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  auto m = std::make_unique<orvane::Model>();
  try {
    orvane::StartRun(*m, 7);
    const int32_t elevations = std::min(m->S.NELEV + 1, kElevations);
    for (int32_t i = 0; i < elevations; ++i) {
      orvane::StartElevation(*m, i);
      for (int32_t year = 1; year <= std::min(m->S.NYEARS, kYears); ++year) {
        m->R.IYEAR = year;
        orvane::SimulateYear(*m);
      }
      orvane::EndElevation(*m);
    }
    orvane::EndRun(*m);
  } catch (const records::RunError&) {
  }
  return 0;
}
