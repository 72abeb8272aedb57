// Tarnell, the menu front end: the menu loop in the real full-screen window.
// Exit status 0 after choice 0 or when the window is closed, 1 after a fatal report
// (such as "Error:  cannot set graphics mode").
#include <cstdio>

#include "frontend/menu.h"
#include "platform/graphics.h"
#include "platform/signals.h"
#include "platform/sdl_window.h"
#include "records/records.h"

int main() {
  // The model's report is copied to standard error: one nobody reads any more loses it, nothing else.
  platform::FailWritesInsteadOfDying();
  return platform::RunInWindow([](platform::Presenter& presenter) {
    try {
      platform::GraphicsWindow gw(presenter);
      return tarnell::FORESTSUCCESSIONMODEL(gw);
    } catch (const platform::InputClosed&) {
      return 0;  // the window was closed
    } catch (const records::RunError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  });
}
