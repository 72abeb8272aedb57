#include "platform/signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <thread>

namespace platform {

namespace {

void (*gCleanup)() noexcept = nullptr;
sigset_t gEnding;               // the termination signals the watcher takes
std::mutex gHold;               // held by a TerminationHold; the watcher takes it and keeps it
std::atomic<bool> gTaken{false};  // the watcher has taken a signal and is ending the program

// Waits for a termination signal, lets a hold end, cleans up and ends the program by the
// signal.
void WatchTermination() {
  int sig = 0;
  while (::sigwait(&gEnding, &sig) != 0) {
  }
  gTaken.store(true);
  gHold.lock();
  if (gCleanup != nullptr) gCleanup();
  EndBySignal(sig);
}

}  // namespace

void EndBySignal(int sig) {
  // At its default disposition and unblocked in this thread, the signal is delivered at once.
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  ::sigemptyset(&byDefault.sa_mask);
  ::sigaction(sig, &byDefault, nullptr);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);  // not reached for a signal whose default action ends the program
}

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
TerminationHold::~TerminationHold() {
  // A signal that came during the hold ends the program now: this thread waits for the
  // watcher to end it, rather than go on and end the program normally first.
  sigset_t pending;
  ::sigpending(&pending);
  bool came = gTaken.load();
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    came = came || (::sigismember(&gEnding, sig) == 1 && ::sigismember(&pending, sig) == 1);
  }
  gHold.unlock();
  while (came) ::pause();
}

}  // namespace platform
