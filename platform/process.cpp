// Starting the model program and waiting for it: found beside the front end's own
// executable or in an absolute folder of PATH, started with no arguments, this process's
// environment and current folder, only the three standard descriptors, default signal
// dispositions and an empty signal mask. Its standard error is read through a pipe while
// it runs.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern char** environ;

namespace platform {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::access(path.c_str(), X_OK) == 0;
}

// "Orvane.exe" is how the programs name the model; on Linux its file is "Orvane".
std::string ProgramFileName(const std::string& program) {
  constexpr std::string_view kExe = ".exe";
  if (program.size() > kExe.size() && program.compare(program.size() - kExe.size(), kExe.size(), kExe) == 0)
    return program.substr(0, program.size() - kExe.size());
  return program;
}

// The executable's folder first, then every absolute folder of PATH in order. Empty
// entries, "." and other relative entries would name the current (data) folder and are
// passed over, so a program planted there is never started by accident.
std::string FindProgram(const std::string& name) {
  const std::string beside = ExecutableFolder();
  if (!beside.empty() && IsExecutableFile(beside + "/" + name)) return beside + "/" + name;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return "";
  std::string_view rest(path);
  while (true) {
    const size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    if (!folder.empty() && folder.front() == '/') {
      std::string candidate(folder);
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return "";
}

// Writes all of `bytes` to `fd`; false once the descriptor takes no more.
bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the program's standard error from `pipe` on to `copyTo` and into `tail` until the
// pipe is closed, then waits for the program. A program that ends while something it
// started still holds the pipe is not waited past: what is there is read, and that is all.
int CopyReportAndWait(pid_t pid, int pipe, int copyTo, ReportTail& tail, int& status) {
  constexpr int kCheckMs = 100;  // how often a quiet pipe checks whether the program ended
  char buffer[4096];
  bool copying = copyTo >= 0;
  bool ended = false;
  while (true) {
    if (!ended) {
      pollfd ready{pipe, POLLIN, 0};
      const int r = ::poll(&ready, 1, kCheckMs);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) break;
      if (r == 0) {
        const pid_t waited = ::waitpid(pid, &status, WNOHANG);
        if (waited == 0 || (waited < 0 && errno == EINTR)) continue;
        if (waited < 0) return errno;
        ended = true;
        ::fcntl(pipe, F_SETFL, ::fcntl(pipe, F_GETFL) | O_NONBLOCK);
      }
    }
    const ssize_t n = ::read(pipe, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (copying) copying = WriteAll(copyTo, buffer, static_cast<size_t>(n));
    tail.Append(std::string_view(buffer, static_cast<size_t>(n)));
  }
  if (ended) return 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  return waited < 0 ? errno : 0;
}

}  // namespace

void ReportTail::Append(std::string_view bytes) {
  if (bytes.size() >= limit_) {
    text_.assign(bytes.substr(bytes.size() - limit_));
  } else {
    text_.append(bytes);
    if (text_.size() <= limit_) return;
    text_.erase(0, text_.size() - limit_);
  }
  // Something was dropped: start at the next whole line.
  const size_t lineEnd = text_.find('\n');
  if (lineEnd != std::string::npos && lineEnd + 1 < text_.size()) text_.erase(0, lineEnd + 1);
}

std::string ExecutableFolder() {
  std::vector<char> buffer(4096);
  while (true) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return "";
    if (static_cast<size_t>(length) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(length));
      const size_t slash = path.rfind('/');
      if (slash == std::string::npos) return "";
      return slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

LaunchResult RunAndWaitFor(const std::string& program, int copyTo) {
  LaunchResult result;
  const std::string name = ProgramFileName(program);
  if (name.empty() || name.find('/') != std::string::npos) {
    result.error = "not a program name: " + program;
    return result;
  }
  const std::string path = FindProgram(name);
  if (path.empty()) {
    result.error = name + " was found neither beside " + ExecutableFolder() + " nor in a folder of PATH";
    return result;
  }

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    result.error = "cannot prepare the start of " + path + ": " + std::strerror(errno);
    return result;
  }
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  if (posix_spawnattr_init(&attr) != 0) {
    ::close(report[0]);
    ::close(report[1]);
    result.error = "cannot prepare the start of " + path;
    return result;
  }
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attr);
    ::close(report[0]);
    ::close(report[1]);
    result.error = "cannot prepare the start of " + path;
    return result;
  }
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  int rc = posix_spawnattr_setsigmask(&attr, &none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &all);
  if (rc == 0) rc = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Standard error goes into the pipe; only standard input, output and error go to the
  // model program.
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&actions, report[1], 2);
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  pid_t pid = -1;
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  if (rc == 0) rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(report[1]);
  if (rc != 0) {
    ::close(report[0]);
    result.error = "cannot start " + path + ": " + std::strerror(rc);
    return result;
  }
  result.started = true;

  ReportTail tail;
  int status = 0;
  const int lost = CopyReportAndWait(pid, report[0], copyTo, tail, status);
  ::close(report[0]);
  result.report = tail.Text();
  if (lost != 0) {
    result.error = "lost track of " + path + ": " + std::strerror(lost);
    return result;
  }
  if (WIFEXITED(status)) {
    result.exited = true;
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace platform
