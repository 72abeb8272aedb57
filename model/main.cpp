// Orvane, the succession model program: runs every elevation of the transect in PARA.DAT
// and writes the five result files in PlotSite/. It reads no arguments and no environment.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include "model/run.h"
#include "platform/clock.h"
#include "platform/progress.h"
#include "records/records.h"

int main() {
  // The model state is large; it lives on the heap, and its result files flush and close
  // when it is destroyed, also after a failure.
  auto model = std::make_unique<orvane::Model>();
  try {
    std::unique_ptr<platform::Progress> progress = platform::OpenProgress();
    orvane::RunHooks hooks;
    hooks.seed = platform::ClockHundredths;
    hooks.progress = progress.get();
    return orvane::RunOrvane(*model, hooks);
  } catch (const records::RunError& e) {
    std::cerr << "Orvane: " << e.what() << '\n';
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "Orvane: " << e.what() << '\n';
    return 2;
  }
}
