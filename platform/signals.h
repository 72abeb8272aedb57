// How a program ends on a termination signal, and writes that fail instead of ending it.
#pragma once

namespace platform {

// An interrupt (Ctrl-C), a termination request, a hang-up (the terminal closed) or a quit
// first calls `cleanup` (which must be safe in a signal handler), then ends the program by
// the same signal, as it would have ended without it. A write to a closed pipe or beyond the
// file-size limit fails with an error instead of ending the program.
void EndSignalsWith(void (*cleanup)() noexcept);

}  // namespace platform
