// Starting the model program and waiting for it: found beside the front end's own
// executable or in an absolute folder of PATH, started with no arguments, this process's
// environment and current folder, only the three standard descriptors, default signal
// dispositions and an empty signal mask.
#include "platform/process.h"

#include <fcntl.h>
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

}  // namespace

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

LaunchResult RunAndWaitFor(const std::string& program) {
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

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  if (posix_spawnattr_init(&attr) != 0) {
    result.error = "cannot prepare the start of " + path;
    return result;
  }
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attr);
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
  // Only standard input, output and error go to the model program.
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  pid_t pid = -1;
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  if (rc == 0) rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    result.error = "cannot start " + path + ": " + std::strerror(rc);
    return result;
  }
  result.started = true;

  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    result.error = "lost track of " + path + ": " + std::strerror(errno);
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
