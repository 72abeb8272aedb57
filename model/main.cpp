// Orvane, the succession model program: runs every elevation of the transect in PARA.DAT
// and writes the five result files in PlotSite/. It reads no arguments and no environment.
// The results are replaced only when the whole run has ended normally; any other ending
// leaves the previous ones as they were.
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>

#include "model/run.h"
#include "platform/clock.h"
#include "platform/progress.h"
#include "platform/signals.h"
#include "records/records.h"

int main() {
  // Before any thread starts: a signal that ends the run removes the partial result files
  // first, and waits while the results are being replaced.
  platform::FailWritesInsteadOfDying();
  platform::EndSignalsWith(records::RemovePartialFiles);
  // The model state is large; it lives on the heap.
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
