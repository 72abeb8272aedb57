/*
 * Gives tests an isolated place to work and a way to run a real program and capture what it does.
 * The scoped objects change process-wide state (current folder, environment) in their constructors
 * and put it back in their destructors, so nested ones must end in reverse order. Run forks the
 * program and a second process that feeds its standard input, while the parent collects both
 * output streams through DrainPipes and then waits for both children.
 */
#include "tests/support/testutil.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "records/records.h"

extern char** environ;

namespace testutil {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("orvane-test-" + std::to_string(rd()));
    std::error_code ec;
    // False means the folder already exists or could not be made; either way another number is
    // tried, so the destructor never deletes a folder this object did not create.
    if (fs::create_directory(p, ec)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

ScopedCwd::ScopedCwd(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }

ScopedCwd::~ScopedCwd() { fs::current_path(previous_); }

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  // The old value is copied before setenv, which may invalidate the pointer getenv returned.
  if (const char* old = std::getenv(name)) {
    had_ = true;
    old_ = old;
  }
  setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

std::string ReportOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const records::RunError& e) {
    return e.what();
  }
  return "(no report)";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // A bare file name has no parent, and there is then no folder to create.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path.string());
  out << bytes;
}

// Splits at every LF and drops a CR just before it: "a\r\nb\nc" gives a, b, c and sets allCrLf to
// false. Empty input gives no lines and true.
std::vector<std::string> SplitCrLf(const std::string& bytes, bool* allCrLf) {
  std::vector<std::string> lines;
  bool ok = true;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back(bytes.substr(start));
      ok = false;
      break;
    }
    if (lf == start || bytes[lf - 1] != '\r') {
      ok = false;
      lines.push_back(bytes.substr(start, lf - start));
    } else {
      lines.push_back(bytes.substr(start, lf - 1 - start));
    }
    start = lf + 1;
  }
  if (allCrLf) *allCrLf = ok;
  return lines;
}

namespace {

// Reads both pipes as data arrives, since a program blocked on one full pipe would never finish
// the other.
void DrainPipes(int outFd, int errFd, std::string& out, std::string& err) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  int open = 2;
  char buf[65536];
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      // A closed stream has fd -1, which poll ignores. POLLHUP still leads to a read, so buffered
      // data is taken before end of file.
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        (k == 0 ? out : err).append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

RunResult Run(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd,
              const std::string& input, bool keepDisplay) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // A leftover copy of inPipe[1] would keep the program from ever seeing the end of its own
    // input.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (!keepDisplay) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    }
    // All strings are stored before pointers are taken, because growing the vector could move
    // them.
    std::vector<std::string> argvStore;
    argvStore.push_back(program.string());
    for (const auto& a : args) argvStore.push_back(a);
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its write ends, or DrainPipes would never reach end of file; doing so
  // before the next fork keeps them out of the feeder too.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  // Feed standard input from a helper process so large inputs cannot dead-lock the pipes.
  pid_t feeder = fork();
  if (feeder == 0) {
    close(outPipe[0]);
    close(errPipe[0]);
    // If the program stops reading early, write then fails and ends the loop instead of killing
    // the feeder.
    signal(SIGPIPE, SIG_IGN);
    size_t done = 0;
    while (done < input.size()) {
      ssize_t n = write(inPipe[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(inPipe[1]);
  RunResult result;
  // Drain before waiting: a program with a full output pipe could not exit.
  DrainPipes(outPipe[0], errPipe[0], result.out, result.err);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  int feederStatus = 0;
  while (waitpid(feeder, &feederStatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

fs::path BinPath(const std::string& name) { return fs::path(ORVANE_BIN_DIR) / name; }

fs::path SourcePath(const std::string& relative) { return fs::path(ORVANE_SOURCE_DIR) / relative; }

void CopySamplePlotSite(const fs::path& dir) {
  fs::copy(SourcePath("PlotSite"), dir / "PlotSite", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

}  // namespace testutil
