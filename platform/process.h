// Starting another program and waiting for it to end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr size_t kReportTailBytes = 16384;  // what is kept of a program's standard error

// The end of a stream of text kept in bounded memory: at most `limit` bytes, starting at the
// beginning of a line once anything has been dropped.
class ReportTail {
 public:
  explicit ReportTail(size_t limit = kReportTailBytes) : limit_(limit) {}
  void Append(std::string_view bytes);
  const std::string& Text() const { return text_; }

 private:
  size_t limit_;
  std::string text_;
};

struct LaunchResult {
  bool started = false;    // the program was found and started
  bool exited = false;     // it ended by itself (not by a signal)
  int exitCode = 0;        // its exit status when `exited`
  int signal = 0;          // the signal that ended it otherwise
  std::string error;       // why it could not be started
  std::string report;      // the end of what it wrote on its standard error (see ReportTail)
};

// Looks for `program` beside the running executable first, then on PATH (never in the
// current folder by accident), starts it with no arguments, this process's environment and
// current folder and no other open descriptors, and waits for it without a time limit.
// Its standard error comes through a pipe: every byte is copied on to `copyTo` as it
// arrives, and the end of it is kept in the result's report.
LaunchResult RunAndWaitFor(const std::string& program, int copyTo = 2);

// The folder of the running executable.
std::string ExecutableFolder();

}  // namespace platform
