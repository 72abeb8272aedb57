// How a program ends on a termination signal, and writes that fail instead of ending it.
#pragma once

namespace platform {

// A write to a closed pipe or beyond the file-size limit fails with an error (EPIPE, EFBIG)
// instead of ending the program.
void FailWritesInsteadOfDying();

// An interrupt (Ctrl-C), a termination request, a hang-up (the terminal closed) or a quit
// first calls `cleanup`, then ends the program by the same signal, as it would have ended
// without it; a signal ignored by whoever started the program (nohup) stays ignored.
// Call it once, early in main, before any other thread starts: the signals are then blocked
// in every thread the program has or starts, and taken by one thread of their own, so none
// can interrupt a TerminationHold in any thread. `cleanup` runs on that thread.
void EndSignalsWith(void (*cleanup)() noexcept);

// Ends the program by `sig` as the signal's default action does, whatever its disposition
// and whether it is blocked.
[[noreturn]] void EndBySignal(int sig);

// While a hold lives, a termination signal waits: the program ends by it, after `cleanup`,
// once the hold is over. One hold at a time; without EndSignalsWith it changes nothing.
class TerminationHold {
 public:
  TerminationHold();
  ~TerminationHold();
  TerminationHold(const TerminationHold&) = delete;
  TerminationHold& operator=(const TerminationHold&) = delete;
};

}  // namespace platform
