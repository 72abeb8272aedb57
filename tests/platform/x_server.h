// The window tests' own X server (Xvfb) and the processes they start on it: the front end,
// the model, xdotool and the screenshot tool.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/testutil.h"

namespace xtest {

inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(':', start);
    if (end == std::string::npos) end = rest.size();
    const std::string folder = rest.substr(start, end - start);
    if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
    start = end + 1;
  }
  return "";
}

// Starts `argv` in `cwd` with `display` as DISPLAY (or none), stdout and stderr to a file.
// The child inherits every open descriptor (the X server writes its display number to one).
inline pid_t Start(const std::vector<std::string>& argv, const std::filesystem::path& cwd, const std::string& display,
            const std::filesystem::path& output) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) _exit(126);
    if (display.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    // The X and D-Bus client libraries that SDL loads keep a few blocks until the process
    // ends; in a sanitizer build they would turn a clean exit into a failure. The front
    // end's own code is checked for leaks by the headless tests.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    setenv("ASAN_OPTIONS", (asan.empty() ? asan : asan + ":").append("detect_leaks=0").c_str(), 1);
    FILE* out = std::fopen(output.c_str(), "w");
    if (out) {
      ::dup2(fileno(out), 1);
      ::dup2(fileno(out), 2);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits up to `limit` for the process; -1 when it is still running.
inline int WaitFor(pid_t pid, std::chrono::milliseconds limit, int* signal = nullptr) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (signal) *signal = WTERMSIG(status);
      return 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

inline void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (WaitFor(pid, std::chrono::milliseconds(3000)) < 0) {
    ::kill(pid, SIGKILL);
    WaitFor(pid, std::chrono::milliseconds(3000));
  }
}

// A private X server with no window manager. The server picks a free display itself and
// writes its number to a pipe, so tests running side by side never share (or stop) each
// other's server. It is stopped with the object.
class XServer {
 public:
  XServer() = default;
  ~XServer() { Stop(pid_); }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Starts the server with its log in `dir`; false when none could be started.
  bool Start(const std::filesystem::path& dir) {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) return false;
    log_ = dir / "xvfb.log";
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const std::string fd = std::to_string(fds[1]);
    pid_ = xtest::Start({xvfb, "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, dir, "", log_);
    ::close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&ready, 1, 60000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    ::close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  const std::string& Display() const { return display_; }
  std::string Log() const { return std::filesystem::exists(log_) ? testutil::ReadFile(log_) : ""; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::filesystem::path log_;
};

}  // namespace xtest
