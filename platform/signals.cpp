#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>
#include <mutex>
#include <thread>

namespace platform {

namespace {

void (*gCleanup)() noexcept = nullptr;
sigset_t gEnding;       // the termination signals the watcher takes
std::mutex gHold;       // held by a TerminationHold; the watcher takes it and keeps it

// Waits for a termination signal, lets a hold end, cleans up and ends the program by the
// signal: at its default disposition and unblocked in this thread, it is delivered at once.
void WatchTermination() {
  int sig = 0;
  while (::sigwait(&gEnding, &sig) != 0) {
  }
  gHold.lock();
  if (gCleanup != nullptr) gCleanup();
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  ::sigemptyset(&byDefault.sa_mask);
  ::sigaction(sig, &byDefault, nullptr);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);  // not reached: the signal's default action ends the program
}

}  // namespace

void FailWritesInsteadOfDying() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void EndSignalsWith(void (*cleanup)() noexcept) {
  gCleanup = cleanup;
  ::sigemptyset(&gEnding);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old = {};
    ::sigaction(sig, nullptr, &old);
    if (old.sa_handler != SIG_IGN) ::sigaddset(&gEnding, sig);
  }
  // Blocked here, before any other thread exists, they stay blocked in every thread started
  // from now on, the watcher's included: only its sigwait takes them.
  if (::sigisemptyset(&gEnding)) return;
  ::pthread_sigmask(SIG_BLOCK, &gEnding, nullptr);
  std::thread(WatchTermination).detach();
}

TerminationHold::TerminationHold() { gHold.lock(); }
TerminationHold::~TerminationHold() { gHold.unlock(); }

}  // namespace platform
