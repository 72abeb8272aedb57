#include "platform/signals.h"

#include <signal.h>

#include <initializer_list>

namespace platform {

namespace {

void (*gCleanup)() noexcept = nullptr;

void OnTermination(int sig) {
  if (gCleanup != nullptr) gCleanup();
  // The handler was reset to the default on entry and the signal is not blocked inside it:
  // raising it again ends the program by it.
  ::raise(sig);
}

}  // namespace

void EndSignalsWith(void (*cleanup)() noexcept) {
  gCleanup = cleanup;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction end = {};
  end.sa_handler = OnTermination;
  end.sa_flags = SA_RESETHAND | SA_NODEFER;
  ::sigemptyset(&end.sa_mask);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old = {};
    ::sigaction(sig, nullptr, &old);
    // A signal ignored by whoever started the program (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    ::sigaction(sig, &end, nullptr);
  }
}

}  // namespace platform
