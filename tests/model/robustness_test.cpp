// Runs of the real Orvane program that do not end normally or meet a hostile folder: a
// termination signal, a killed run, a second run beside a first, a result path that is a
// folder, a file-size limit, values too wide for their fields, and standard error a closed
// pipe. The results of a run replace the previous ones whole, or not at all. Some runs are
// traced, to stop them at a chosen system call (a rename of the results, the report's write).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "records/records.h"
#include "tests/model/para_fixture.h"

extern char** environ;

namespace orvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using fixture::Para;

// Limits generous enough for the sanitizer build; a run that behaves ends long before them.
constexpr std::chrono::seconds kStartLimit{60};   // until a run has opened its result files
constexpr std::chrono::seconds kSignalLimit{30};  // from a termination signal to the end
constexpr std::chrono::seconds kRunLimit{180};    // a whole short run

std::string Previous(const std::string& name) { return "previous " + name + "\r\n"; }

// Distinctive previous results, so a file replaced or touched shows.
void WritePrevious(const fs::path& dir) {
  for (const char* name : fixture::kResultFiles) testutil::WriteFile(dir / "PlotSite" / name, Previous(name));
}

void ExpectPrevious(const fs::path& dir, const std::string& except = "") {
  for (const char* name : fixture::kResultFiles) {
    if (name == except) continue;
    EXPECT_EQ(testutil::ReadFile(dir / "PlotSite" / name), Previous(name)) << name;
  }
}

// The names in PlotSite, sorted.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "PlotSite")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string PartialName(const std::string& name) { return "." + name + ".partial"; }

bool AllPartialsExist(const fs::path& dir) {
  for (const char* name : fixture::kResultFiles) {
    if (!fs::exists(dir / "PlotSite" / PartialName(name))) return false;
  }
  return true;
}

// The run has its five partial files open and at least `bytes` of PROCESS.dat written out.
bool UnderWay(const fs::path& dir, uintmax_t bytes) {
  std::error_code ec;
  const uintmax_t written = fs::file_size(dir / "PlotSite" / PartialName("PROCESS.dat"), ec);
  return AllPartialsExist(dir) && !ec && written >= bytes;
}

// A run of some 200 elevations of 9999 years: about a minute in a release build, so it is
// surely under way when signalled; the tests always end it early.
Para LongPara() {
  Para para;
  para.Line(8) = "9999";
  para.Line(14) = "1000. 1199. 1.";
  return para;
}

// Tracing reads the registers of this processor only.
#if defined(__x86_64__)
constexpr bool kCanTrace = true;
#else
constexpr bool kCanTrace = false;
#endif

// A system call of a traced child, at its entry or at its exit.
struct Syscall {
  long number = 0;
  bool entry = true;
  unsigned long long args[3] = {};  // the first three arguments
  long long result = 0;             // at the exit
};

// How a child is started besides its descriptors.
struct ChildOptions {
  bool traced = false;          // stopped at system calls the test chooses (RunToSyscall)
  long fileSizeLimit = -1;      // RLIMIT_FSIZE in bytes; none when -1
};

// The program run as a child process whose id the test holds, to signal it. Standard input
// is /dev/null; standard output and error go to the descriptors given. The environment is
// the test's without a display; the termination signals are at their defaults (a test
// started in the background may have them ignored) and no core file is written.
class Child {
 public:
  Child(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd, int outFd, int errFd,
        ChildOptions options = {})
      : traced_(options.traced) {
    std::vector<std::string> argStore{program.string()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0) envp.push_back(*e);
    }
    envp.push_back(nullptr);
    const std::string folder = cwd.string();

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      struct sigaction byDefault = {};
      byDefault.sa_handler = SIG_DFL;
      ::sigemptyset(&byDefault.sa_mask);
      for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) ::sigaction(sig, &byDefault, nullptr);
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      if (options.fileSizeLimit >= 0) {
        const rlimit size{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &size);
      }
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(outFd >= 0 ? outFd : null, 1);
      ::dup2(errFd >= 0 ? errFd : null, 2);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      if (options.traced && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(125);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    if (traced_) {
      // Stopped after the exec; only the program's first thread is traced.
      int status = 0;
      if (::waitpid(pid_, &status, 0) != pid_ || !WIFSTOPPED(status)) throw std::runtime_error("no traced start");
      ::ptrace(PTRACE_SETOPTIONS, pid_, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    }
  }
  ~Child() {
    if (Running()) {
      ::kill(pid_, SIGKILL);
      WaitUntilEnded(kSignalLimit);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Send(int sig) const {
    if (!ended_) ::kill(pid_, sig);
  }

  // Whether the child still runs; an ended child is reaped here.
  bool Running() {
    if (ended_) return false;
    if (traced_) Release();
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno == ECHILD)) Ended(status);
    return !ended_;
  }

  bool WaitUntilEnded(std::chrono::seconds limit) {
    return PollUntil([&] { return !Running(); }, limit);
  }

  // Polls `condition` until it holds (true) or the child has ended or the limit passed (false).
  template <class Condition>
  bool WhileRunningUntil(Condition condition, std::chrono::seconds limit) {
    return PollUntil([&] { return condition() || !Running(); }, limit) && condition();
  }

  // Lets the traced child run to the next entry or exit of a system call that `stop` takes,
  // and leaves it stopped there; false when it ended first.
  template <class Stop>
  bool RunToSyscall(Stop stop) {
    while (traced_ && !ended_) {
      ::ptrace(PTRACE_SYSCALL, pid_, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(pending_)));
      pending_ = 0;
      int status = 0;
      if (::waitpid(pid_, &status, 0) != pid_) return false;
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        Ended(status);
        return false;
      }
      if (!WIFSTOPPED(status)) continue;
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        pending_ = WSTOPSIG(status);  // a signal for the program: delivered as it goes on
        continue;
      }
      Syscall call;
#if defined(__x86_64__)
      user_regs_struct regs{};
      ::ptrace(PTRACE_GETREGS, pid_, nullptr, &regs);
      call.number = static_cast<long>(regs.orig_rax);
      call.entry = static_cast<long long>(regs.rax) == -ENOSYS;
      call.args[0] = regs.rdi;
      call.args[1] = regs.rsi;
      call.args[2] = regs.rdx;
      call.result = static_cast<long long>(regs.rax);
#endif
      if (stop(call)) return true;
    }
    return false;
  }

  // `size` bytes of the stopped child's memory at `address`, or up to a NUL when `text`.
  std::string Memory(unsigned long long address, size_t size, bool text = false) const {
    std::string bytes(size, '\0');
    iovec local{bytes.data(), size};
    iovec remote{reinterpret_cast<void*>(address), size};
    const ssize_t n = ::process_vm_readv(pid_, &local, 1, &remote, 1, 0);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (text) bytes.resize(std::min(bytes.size(), bytes.find('\0')));
    return bytes;
  }

  // Ends the tracing: the child runs on by itself.
  void Release() {
    if (!traced_) return;
    traced_ = false;
    ::ptrace(PTRACE_DETACH, pid_, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(pending_)));
  }

  int ExitCode() const { return exitCode_; }  // -1 when ended by a signal
  int Signal() const { return signal_; }

 private:
  void Ended(int status) {
    ended_ = true;
    traced_ = false;
    if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
  }

  template <class Condition>
  static bool PollUntil(Condition condition, std::chrono::seconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (!condition()) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  pid_t pid_ = -1;
  bool traced_ = false;
  int pending_ = 0;  // a signal that stopped the traced child, to pass on
  bool ended_ = false;
  int exitCode_ = -1;
  int signal_ = 0;
};

// The rename of a partial result file over its result (the old name is the first argument
// of rename, the second of renameat and renameat2).
bool IsResultRename(const Child& child, const Syscall& call) {
  unsigned long long from = 0;
  if (call.number == SYS_rename) from = call.args[0];
  if (call.number == SYS_renameat || call.number == SYS_renameat2) from = call.args[1];
  if (from == 0) return false;
  const std::string name = child.Memory(from, PATH_MAX, true);
  return name.size() > 8 && name.compare(name.size() - 8, 8, ".partial") == 0;
}

// A file outside PlotSite that takes a child's standard error.
class ErrFile {
 public:
  explicit ErrFile(const fs::path& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) throw std::runtime_error("cannot create " + path.string());
  }
  ~ErrFile() { Close(); }
  ErrFile(const ErrFile&) = delete;
  ErrFile& operator=(const ErrFile&) = delete;
  int Fd() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  std::string Text() const { return testutil::ReadFile(path_); }

 private:
  fs::path path_;
  int fd_ = -1;
};

// A folder with PARA.DAT, CORRECT.dat and the distinctive previous results.
struct Folder {
  testutil::TempDir dir;
  std::vector<std::string> before;
  explicit Folder(const Para& para) {
    fixture::WritePlotSite(dir.Path(), para);
    WritePrevious(dir.Path());
    before = Listing(dir.Path());
  }
  const fs::path& Path() const { return dir.Path(); }
  std::string Result(const std::string& name) const { return testutil::ReadFile(dir / "PlotSite" / name); }
  testutil::RunResult Run() const { return testutil::Run(testutil::BinPath("Orvane"), {}, dir.Path()); }
};

// The result files with the units they are written on.
struct ResultUnit {
  const char* name;
  int unit;
};
constexpr ResultUnit kResultUnits[] = {
    {"PROCESS.dat", 4}, {"FEATURE.dat", 5}, {"STRUCT.dat", 6}, {"SOIL.dat", 7}, {"GradeSites.csv", 10}};

// The folder holds the results of a run of two species on two plots, `years` years at
// `elevations` elevations: FEATURE.dat's counts and one gradient row per elevation.
void ExpectResultsOf(const Folder& folder, int years, size_t elevations) {
  const auto feature = testutil::SplitCrLf(folder.Result("FEATURE.dat"));
  ASSERT_GT(feature.size(), 3u);
  EXPECT_EQ(feature[3], records::FormatInteger(2, 12) + records::FormatInteger(2, 12) + records::FormatInteger(years, 12));
  EXPECT_EQ(testutil::SplitCrLf(folder.Result("GradeSites.csv")).size(), 2u + elevations);
}

TEST(OrvaneEnding, TerminationSignalLeavesPreviousResultsAndEndsTheRunByIt) {
  struct Moment {
    const char* name;
    uintmax_t written;  // bytes of the partial PROCESS.dat on the disk before the signal
  };
  const Moment moments[] = {{"as the result files are opened", 0}, {"after results reached the disk", 1}};
  for (const Moment& moment : moments) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(std::string("SIG") + ::sigabbrev_np(sig) + " " + moment.name);
      Folder folder(LongPara());
      ErrFile err(folder.dir / "err.txt");
      Child run(testutil::BinPath("Orvane"), {}, folder.Path(), -1, err.Fd());
      ASSERT_TRUE(run.WhileRunningUntil([&] { return UnderWay(folder.Path(), moment.written); }, kStartLimit))
          << "the run never got under way; stderr: " << err.Text();
      run.Send(sig);
      ASSERT_TRUE(run.WaitUntilEnded(kSignalLimit)) << "the run goes on after the signal";
      EXPECT_EQ(run.Signal(), sig) << "exit status " << run.ExitCode() << "; stderr: " << err.Text();
      ExpectPrevious(folder.Path());
      EXPECT_EQ(Listing(folder.Path()), folder.before);
    }
  }
}

// A killed run cannot clean up; the next run removes its partial files first, whether it
// then runs or refuses its input.
TEST(OrvaneEnding, PartialFilesOfAKilledRunGoWithTheNextRun) {
  struct Case {
    const char* name;
    const char* nplot;  // PARA.DAT line 6 of the next run
    int exitCode;
  };
  const Case cases[] = {{"next run refuses its input", "  99", 1}, {"next run ends normally", "   2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder(LongPara());
    {
      Child run(testutil::BinPath("Orvane"), {}, folder.Path(), -1, -1);
      ASSERT_TRUE(run.WhileRunningUntil([&] { return UnderWay(folder.Path(), 1); }, kStartLimit));
      run.Send(SIGKILL);
      ASSERT_TRUE(run.WaitUntilEnded(kSignalLimit));
      EXPECT_EQ(run.Signal(), SIGKILL);
    }
    EXPECT_TRUE(AllPartialsExist(folder.Path()));
    ExpectPrevious(folder.Path());

    Para next;
    next.Line(6) = c.nplot;
    testutil::WriteFile(folder.dir / "PlotSite" / "PARA.DAT", next.Text());
    const testutil::RunResult result = folder.Run();
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(Listing(folder.Path()), folder.before);
    if (c.exitCode != 0) {
      EXPECT_NE(result.err.find("NPLOT"), std::string::npos) << result.err;
      ExpectPrevious(folder.Path());
    } else {
      for (const char* name : fixture::kResultFiles) {
        const std::string now = folder.Result(name);
        EXPECT_NE(now, Previous(name)) << name;
        EXPECT_FALSE(now.empty()) << name;
      }
    }
  }
}

TEST(OrvaneFolderLock, SecondRunBesideAFirstIsRefusedAndTheFirstCompletes) {
  // Two elevations of 9999 years: under a second in a release build. The first run is
  // stopped while its result files are open, so the second surely meets it.
  Para first;
  first.Line(8) = "9999";
  first.Line(14) = "1000. 1100. 100.";
  Folder folder(first);
  ErrFile firstErr(folder.dir / "first.txt");
  Child run(testutil::BinPath("Orvane"), {}, folder.Path(), -1, firstErr.Fd());
  ASSERT_TRUE(run.WhileRunningUntil([&] { return AllPartialsExist(folder.Path()); }, kStartLimit))
      << firstErr.Text();
  run.Send(SIGSTOP);
  // The first run has read its input; a second run that went ahead would write other results.
  testutil::WriteFile(folder.dir / "PlotSite" / "PARA.DAT", Para().Text());
  const std::vector<std::string> during = Listing(folder.Path());

  ErrFile secondErr(folder.dir / "second.txt");
  {
    Child second(testutil::BinPath("Orvane"), {}, folder.Path(), -1, secondErr.Fd());
    ASSERT_TRUE(second.WaitUntilEnded(kSignalLimit)) << "the second run waits for the first";
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_EQ(second.Signal(), 0);
  }
  EXPECT_NE(secondErr.Text().find("another run of Orvane is writing its results in folder PlotSite"), std::string::npos)
      << secondErr.Text();
  EXPECT_EQ(Listing(folder.Path()), during) << "the second run touched the first one's partial files";
  ExpectPrevious(folder.Path());

  run.Send(SIGCONT);
  ASSERT_TRUE(run.WaitUntilEnded(kRunLimit));
  EXPECT_EQ(run.ExitCode(), 0) << firstErr.Text();
  EXPECT_EQ(Listing(folder.Path()), folder.before);
  ExpectResultsOf(folder, 9999, 2);  // the first run's settings
}

TEST(OrvaneResults, ResultPathThatIsAFolderIsReportedAndTheOtherResultsStay) {
  for (const ResultUnit& c : kResultUnits) {
    SCOPED_TRACE(c.name);
    Folder folder{Para()};
    const fs::path blocked = folder.dir / "PlotSite" / c.name;
    fs::remove(blocked);
    fs::create_directory(blocked);
    const testutil::RunResult result = folder.Run();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot open unit " + std::to_string(c.unit) + ", file PlotSite/" + c.name +
                              ": Is a directory"),
              std::string::npos)
        << result.err;
    ExpectPrevious(folder.Path(), c.name);
    EXPECT_TRUE(fs::is_directory(blocked));
    EXPECT_TRUE(fs::is_empty(blocked));
    EXPECT_EQ(Listing(folder.Path()), folder.before);
  }
}

// A file-size limit stands in for a full disk: the write fails with a report, the program
// does not die by the limit's signal.
TEST(OrvaneResults, FileSizeLimitIsReportedAndPreviousResultsStay) {
  Para para;
  para.Line(8) = "9999";  // PROCESS.dat of some 330 kB
  para.Line(14) = "1000. 1100. 100.";
  for (const int blocks : {0, 20}) {
    SCOPED_TRACE("ulimit -f " + std::to_string(blocks));
    Folder folder(para);
    const testutil::RunResult result =
        testutil::Run("/bin/bash", {"-c", "ulimit -f " + std::to_string(blocks) + " && exec \"$0\"",
                                    testutil::BinPath("Orvane").string()},
                      folder.Path());
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("cannot write unit "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(": File too large"), std::string::npos) << result.err;
    ExpectPrevious(folder.Path());
    EXPECT_EQ(Listing(folder.Path()), folder.before);
  }
}

// Settings whose results cannot be written in their columns once crashed the program; the
// fields are written as asterisks and the run ends normally.
TEST(OrvaneResults, ValuesTooWideForTheirFieldsEndTheRunNormally) {
  Para sitef;
  sitef.Line(9) = "   2";
  sitef.Line(16) = "1.0E30 ";
  Para growth;
  growth.Line(32) = "OAK 300. 90. 2800. 3.4E38 900. 4000. 3 4 2 -0.5 0.5 0.5 6 0.12 2.4 0.16 1.8";
  const std::pair<const char*, Para> cases[] = {{"SITEF 1.0E30, NOUT 2", sitef}, {"G 3.4E38", growth}};
  for (const auto& [name, para] : cases) {
    SCOPED_TRACE(name);
    Folder folder(para);
    const testutil::RunResult result = folder.Run();
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("written as asterisks"), std::string::npos) << result.err;
    EXPECT_EQ(Listing(folder.Path()), folder.before);
    for (const char* file : fixture::kResultFiles) {
      ASSERT_TRUE(fs::is_regular_file(folder.dir / "PlotSite" / file)) << file;
      EXPECT_NE(folder.Result(file), Previous(file)) << file;
    }
  }
}

// Progress lines to a pipe nobody reads any more are lost; the run is not.
TEST(OrvaneProgress, RunEndsNormallyWhenStandardErrorIsAClosedPipe) {
  for (const size_t readFirst : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE("bytes read before the pipe closes: " + std::to_string(readFirst));
    Folder folder{Para()};
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    if (readFirst == 0) {
      ::close(ends[0]);
      ends[0] = -1;
    }
    Child run(testutil::BinPath("Orvane"), {}, folder.Path(), ends[1], ends[1]);
    ::close(ends[1]);
    if (ends[0] >= 0) {
      pollfd p{ends[0], POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, static_cast<int>(kStartLimit.count() * 1000)), 1) << "no progress line came";
      char first;
      EXPECT_EQ(::read(ends[0], &first, 1), 1);
      ::close(ends[0]);
    }
    ASSERT_TRUE(run.WaitUntilEnded(kRunLimit));
    EXPECT_EQ(run.Signal(), 0);
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(Listing(folder.Path()), folder.before);
    // Complete results: FEATURE.dat ends with both species' curves, one gradient row per elevation.
    EXPECT_EQ(testutil::SplitCrLf(folder.Result("FEATURE.dat")).size(), 4u + 2u * 52u);
    EXPECT_EQ(testutil::SplitCrLf(folder.Result("GradeSites.csv")).size(), 2u + 3u);
  }
}

// The five partial result files of a run stopped before its first rename, by result name.
std::vector<std::pair<std::string, std::string>> PartialContents(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* name : fixture::kResultFiles) {
    files.emplace_back(name, testutil::ReadFile(dir / "PlotSite" / PartialName(name)));
  }
  return files;
}

// Runs the traced child to the entry of its next rename of a partial result file.
bool RunToResultRename(Child& run) {
  return run.RunToSyscall([&](const Syscall& call) { return call.entry && IsResultRename(run, call); });
}

// A kill at any point of the replacement (after the journal is written and k of the five
// renames are done) leaves it to the next run, which finishes it before anything else, even
// when it then refuses its own input: the folder holds the killed run's five results.
TEST(OrvaneReplacement, ReplacementCutByAKillIsFinishedByTheNextRun) {
  if (!kCanTrace) GTEST_SKIP() << "tracing reads x86-64 registers";
  struct Next {
    const char* name;
    const char* nplot;  // PARA.DAT line 6 of the next run
    int exitCode;
  };
  const Next nexts[] = {{"next run refuses its input", "  99", 1}, {"next run ends normally", "   2", 0}};
  for (int renamed = 0; renamed <= 4; ++renamed) {
    for (const Next& next : nexts) {
      SCOPED_TRACE("killed after " + std::to_string(renamed) + " renames, " + next.name);
      Folder folder{Para()};
      std::vector<std::pair<std::string, std::string>> killed;
      {
        Child run(testutil::BinPath("Orvane"), {}, folder.Path(), -1, -1, {.traced = true});
        ASSERT_TRUE(RunToResultRename(run)) << "the run ended before replacing its results";
        killed = PartialContents(folder.Path());
        for (int k = 0; k < renamed; ++k) {
          ASSERT_TRUE(run.RunToSyscall([](const Syscall& call) { return !call.entry; }));  // this rename's exit
          if (k + 1 < renamed) {
            ASSERT_TRUE(RunToResultRename(run));
          }
        }
        run.Send(SIGKILL);
        ASSERT_TRUE(run.WaitUntilEnded(kSignalLimit));
        EXPECT_EQ(run.Signal(), SIGKILL);
      }
      Para para;
      para.Line(6) = next.nplot;
      para.Line(8) = "  30";  // NYEARS: the next run's own results show it
      testutil::WriteFile(folder.dir / "PlotSite" / "PARA.DAT", para.Text());
      const testutil::RunResult result = folder.Run();
      EXPECT_EQ(result.exitCode, next.exitCode) << result.err;
      EXPECT_EQ(Listing(folder.Path()), folder.before);
      if (next.exitCode != 0) {
        for (const auto& [name, content] : killed) EXPECT_EQ(folder.Result(name), content) << name;
      } else {
        ExpectResultsOf(folder, 30, 3);
        for (const auto& [name, content] : killed) EXPECT_NE(folder.Result(name), content) << name;
      }
    }
  }
}

// A result that cannot be replaced, whichever of the five it is, keeps every previous result.
TEST(OrvaneReplacement, ResultThatCannotBeReplacedLeavesAllPreviousResults) {
  if (!kCanTrace) GTEST_SKIP() << "tracing reads x86-64 registers";
  for (const ResultUnit& c : kResultUnits) {
    SCOPED_TRACE(c.name);
    Folder folder{Para()};
    ErrFile err(folder.dir / "err.txt");
    Child run(testutil::BinPath("Orvane"), {}, folder.Path(), -1, err.Fd(), {.traced = true});
    ASSERT_TRUE(RunToResultRename(run)) << err.Text();
    // Once the run is replacing its results, the result turns into a folder with a file in it.
    const fs::path blocked = folder.dir / "PlotSite" / c.name;
    fs::remove(blocked);
    fs::create_directory(blocked);
    testutil::WriteFile(blocked / "inside", "x");
    run.Release();
    ASSERT_TRUE(run.WaitUntilEnded(kRunLimit));
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_NE(err.Text().find("cannot write unit " + std::to_string(c.unit) + ", file PlotSite/" + c.name +
                              ": Is a directory"),
              std::string::npos)
        << err.Text();
    ExpectPrevious(folder.Path(), c.name);
    EXPECT_EQ(testutil::ReadFile(blocked / "inside"), "x");
    EXPECT_EQ(Listing(folder.Path()), folder.before);
  }
}

// A termination signal while the results are being replaced ends the run after the last
// rename, with all five new.
TEST(OrvaneReplacement, TerminationSignalDuringTheReplacementWaitsForItsEnd) {
  if (!kCanTrace) GTEST_SKIP() << "tracing reads x86-64 registers";
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(std::string("SIG") + ::sigabbrev_np(sig));
    Folder folder{Para()};
    Child run(testutil::BinPath("Orvane"), {}, folder.Path(), -1, -1, {.traced = true});
    ASSERT_TRUE(RunToResultRename(run));
    const auto fresh = PartialContents(folder.Path());
    ASSERT_TRUE(run.RunToSyscall([](const Syscall& call) { return !call.entry; }));
    ASSERT_TRUE(RunToResultRename(run));  // one result replaced, four to go
    run.Send(sig);
    run.Release();
    ASSERT_TRUE(run.WaitUntilEnded(kSignalLimit));
    EXPECT_EQ(run.Signal(), sig);
    for (const auto& [name, content] : fresh) EXPECT_EQ(folder.Result(name), content) << name;
    EXPECT_EQ(Listing(folder.Path()), folder.before);
  }
}

// A run that fails keeps the folder locked until its partial files are gone: a second run
// started after the failure, while the first has yet to print its report, is not robbed of
// its own partial files of the same names.
TEST(OrvaneFolderLock, RunStartedAfterAFailureKeepsItsOwnPartialFiles) {
  if (!kCanTrace) GTEST_SKIP() << "tracing reads x86-64 registers";
  Folder folder(LongPara());
  ErrFile firstErr(folder.dir / "first.txt");
  Child first(testutil::BinPath("Orvane"), {}, folder.Path(), -1, firstErr.Fd(),
              {.traced = true, .fileSizeLimit = 16 * 1024});
  // Stopped as it begins to write its report: the failure is behind it.
  ASSERT_TRUE(first.RunToSyscall([&](const Syscall& call) {
    return call.entry && call.number == SYS_write && call.args[0] == 2 &&
           first.Memory(call.args[1], 8) == "Orvane: ";
  })) << firstErr.Text();

  // Two elevations of 9999 years: long enough to be stopped while its partial files are open.
  Para para;
  para.Line(8) = "9999";
  para.Line(14) = "1000. 1100. 100.";
  testutil::WriteFile(folder.dir / "PlotSite" / "PARA.DAT", para.Text());
  ErrFile secondErr(folder.dir / "second.txt");
  Child second(testutil::BinPath("Orvane"), {}, folder.Path(), -1, secondErr.Fd());
  // The second run holds its partial files when the first goes on (unless it was refused):
  // it shows its first elevation only once it has opened them.
  second.WhileRunningUntil([&] { return secondErr.Text().find("elevation") != std::string::npos; }, kStartLimit);
  second.Send(SIGSTOP);
  first.Release();
  ASSERT_TRUE(first.WaitUntilEnded(kRunLimit));
  EXPECT_EQ(first.ExitCode(), 1);
  EXPECT_NE(firstErr.Text().find(": File too large"), std::string::npos) << firstErr.Text();
  second.Send(SIGCONT);
  ASSERT_TRUE(second.WaitUntilEnded(kRunLimit));
  EXPECT_EQ(Listing(folder.Path()), folder.before);
  if (second.ExitCode() == 0) {
    ExpectResultsOf(folder, 9999, 2);
    for (const char* name : fixture::kResultFiles) EXPECT_NE(folder.Result(name), Previous(name)) << name;
  } else {
    EXPECT_EQ(second.ExitCode(), 1);
    EXPECT_NE(secondErr.Text().find("another run of Orvane"), std::string::npos) << secondErr.Text();
    ExpectPrevious(folder.Path());
  }
}

}  // namespace
}  // namespace orvane
