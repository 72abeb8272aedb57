// Starting another program and waiting for it to end.
#pragma once

#include <string>

namespace platform {

struct LaunchResult {
  bool started = false;    // the program was found and started
  bool exited = false;     // it ended by itself (not by a signal)
  int exitCode = 0;        // its exit status when `exited`
  int signal = 0;          // the signal that ended it otherwise
  std::string error;       // why it could not be started
};

// Looks for `program` beside the running executable first, then on PATH (never in the
// current folder by accident), starts it with no arguments, this process's environment and
// current folder and no other open descriptors, and waits for it without a time limit.
LaunchResult RunAndWaitFor(const std::string& program);

// The folder of the running executable.
std::string ExecutableFolder();

}  // namespace platform
