#include "platform/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/testutil.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::ScopedCwd;
using testutil::ScopedEnv;
using testutil::TempDir;
using testutil::WriteFile;

constexpr const char* kStandIn = "orvane-standin";

// A stand-in that records what it was given into $STANDIN_LOG and ends with
// $STANDIN_STATUS (or on the signal named in $STANDIN_SIGNAL).
constexpr const char* kStandInScript = R"SH(#!/bin/sh
{
  echo "args=$#"
  echo "cwd=$(pwd)"
  echo "mark=$STANDIN_MARK"
  ls -l /proc/$$/fd
} > "$STANDIN_LOG"
if [ -n "$STANDIN_SIGNAL" ]; then kill -"$STANDIN_SIGNAL" $$; fi
exit "${STANDIN_STATUS:-0}"
)SH";

// Sets mode 0750 after writing, since a file without execute permission could not be started.
// Missing parent folders are created first.
void WriteStandIn(const fs::path& path, const std::string& script = kStandInScript) {
  fs::create_directories(path.parent_path());
  WriteFile(path, script);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// dir_ has to stay the first member, because the initialisers of the other paths use it and
// members are built in declaration order.
class RunAndWaitForTest : public ::testing::Test {
 protected:
  TempDir dir_;
  fs::path bin_ = dir_ / "bin";
  fs::path data_ = dir_ / "data";
  fs::path log_ = dir_ / "standin.log";
  void SetUp() override {
    WriteStandIn(bin_ / kStandIn);
    fs::create_directories(data_);
  }
};

TEST_F(RunAndWaitForTest, StartsProgramFoundOnPathWithNoArgumentsInTheCurrentFolderAndEnvironment) {
  // The missing folder in front makes the search pass over a miss. The system folders stay because
  // the script itself needs ls.
  ScopedEnv path("PATH", "/nonexistent-folder:" + bin_.string() + ":/usr/bin:/bin");
  ScopedEnv log("STANDIN_LOG", log_.string());
  ScopedEnv mark("STANDIN_MARK", "inherited");
  ScopedCwd cwd(data_);
  const platform::LaunchResult result = platform::RunAndWaitFor(kStandIn);
  ASSERT_TRUE(result.started) << result.error;
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 0);
  const std::string text = ReadFile(log_);
  EXPECT_NE(text.find("args=0\n"), std::string::npos) << text;
  // The temporary folder may lie behind a symbolic link, so the expected path is resolved before
  // it is compared.
  EXPECT_NE(text.find("cwd=" + fs::canonical(data_).string() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("mark=inherited\n"), std::string::npos) << text;
}

// The script lists /proc/$$/fd, where an open file appears by path and a pipe by inode. One of
// each is held open in the parent during the launch, and neither may show up in the list.
TEST_F(RunAndWaitForTest, ChildInheritsNoDescriptorBeyondTheStandardThree) {
  ScopedEnv path("PATH", bin_.string() + ":/usr/bin:/bin");
  ScopedEnv log("STANDIN_LOG", log_.string());
  const fs::path marker = dir_ / "marker-open-in-parent";
  WriteFile(marker, "x");
  const int fd = ::open(marker.c_str(), O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(fd, 0);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  struct stat pipeStat;
  ASSERT_EQ(::fstat(pipeFds[0], &pipeStat), 0);
  // Both ends of a pipe share one inode, so one name covers both descriptors: inode 4711 would be
  // listed as pipe:[4711].
  const std::string pipeName = "pipe:[" + std::to_string(pipeStat.st_ino) + "]";
  // The descriptors must be open during this call. They are closed before the assertions, because
  // a failing ASSERT leaves the function at once.
  const platform::LaunchResult result = platform::RunAndWaitFor(kStandIn);
  ::close(fd);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  ASSERT_TRUE(result.started) << result.error;
  const std::string text = ReadFile(log_);
  EXPECT_EQ(text.find("marker-open-in-parent"), std::string::npos) << text;
  EXPECT_EQ(text.find(pipeName), std::string::npos) << text;
}

// By long-standing convention an empty PATH entry means the current folder. Copies in data_ and
// data_/sub give each of these entries something to find if it were honoured.
TEST_F(RunAndWaitForTest, ProgramInTheCurrentFolderIsNotStartedThroughEmptyDotOrRelativePathEntries) {
  WriteStandIn(data_ / kStandIn);
  WriteStandIn(data_ / "sub" / kStandIn);
  ScopedEnv log("STANDIN_LOG", log_.string());
  ScopedCwd cwd(data_);
  for (const char* entries : {"", ":", ".", "::/nonexistent", "sub", "./sub:."}) {
    ScopedEnv path("PATH", entries);
    const platform::LaunchResult result = platform::RunAndWaitFor(kStandIn);
    EXPECT_FALSE(result.started) << "PATH=" << entries;
    EXPECT_NE(result.error.find(kStandIn), std::string::npos) << result.error;
  }
  EXPECT_FALSE(fs::exists(log_));
}

// bin_ holds no file ending in .exe, so a start shows that the suffix was dropped before the
// lookup.
TEST_F(RunAndWaitForTest, ExeSuffixNamesTheLinuxProgram) {
  ScopedEnv path("PATH", bin_.string() + ":/usr/bin:/bin");
  ScopedEnv log("STANDIN_LOG", log_.string());
  EXPECT_TRUE(platform::RunAndWaitFor(std::string(kStandIn) + ".exe").started);
  EXPECT_TRUE(fs::exists(log_));
}

TEST_F(RunAndWaitForTest, ReportsTheExitStatus) {
  ScopedEnv path("PATH", bin_.string() + ":/usr/bin:/bin");
  ScopedEnv log("STANDIN_LOG", log_.string());
  // Differs from the script's default of 0, so a status that was never passed on cannot match.
  ScopedEnv status("STANDIN_STATUS", "7");
  const platform::LaunchResult result = platform::RunAndWaitFor(kStandIn);
  ASSERT_TRUE(result.started);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exitCode, 7);
}

// An ignored signal and a blocked mask both survive fork and exec. Unless they are reset for the
// child, the script's own kill has no effect and it goes on to exit with 0.
TEST_F(RunAndWaitForTest, ChildGetsDefaultSignalsAndReportsTheSignalThatEndedIt) {
  ScopedEnv path("PATH", bin_.string() + ":/usr/bin:/bin");
  ScopedEnv log("STANDIN_LOG", log_.string());
  ScopedEnv signal("STANDIN_SIGNAL", "TERM");
  // Ignored and blocked here; the child must still be ended by it.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTERM, &ignore, &old);
  sigset_t block, oldMask;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &block, &oldMask);
  const platform::LaunchResult result = platform::RunAndWaitFor(kStandIn);
  // Unblocking while SIGTERM is still ignored discards one that arrived meanwhile. Both settings
  // are put back before the assertions can leave the function.
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGTERM, &old, nullptr);
  ASSERT_TRUE(result.started);
  EXPECT_FALSE(result.exited);
  EXPECT_EQ(result.signal, SIGTERM);
}

TEST_F(RunAndWaitForTest, WaitsForTheProgramToEnd) {
  // Replaces the script from SetUp. The log is written only after the pause, so reading it
  // straight after the call succeeds only if the call waited.
  WriteStandIn(bin_ / kStandIn, "#!/bin/sh\nsleep 0.3\necho done > \"$STANDIN_LOG\"\n");
  ScopedEnv path("PATH", bin_.string() + ":/usr/bin:/bin");
  ScopedEnv log("STANDIN_LOG", log_.string());
  ASSERT_TRUE(platform::RunAndWaitFor(kStandIn).started);
  EXPECT_EQ(ReadFile(log_), "done\n");
}

TEST_F(RunAndWaitForTest, MissingOrUnstartableProgramIsReportedNotStarted) {
  ScopedEnv path("PATH", bin_.string());
  EXPECT_FALSE(platform::RunAndWaitFor("orvane-no-such-program").started);
  // Executable but not a program the system can start.
  WriteStandIn(bin_ / "orvane-broken", "no interpreter line\n");
  // The kernel refuses a text file without a #! line. execvp would then hand it to the shell, and
  // that fallback would count as a start.
  const platform::LaunchResult broken = platform::RunAndWaitFor("orvane-broken");
  EXPECT_FALSE(broken.started);
  EXPECT_FALSE(broken.error.empty());
  EXPECT_FALSE(platform::RunAndWaitFor("../bin/" + std::string(kStandIn)).started);
}

// Reads everything from `fd` until it is closed.
std::string ReadAll(int fd) {
  std::string all;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(n));
  return all;
}

// The stand-in run on a thread of its own, its standard error copied onto a pipe the test reads.
class CopiedRun {
 public:
  CopiedRun() {
    if (::pipe(copy_) != 0) ADD_FAILURE() << "no pipe";
    run_ = std::thread([this] {
      result_ = platform::RunAndWaitFor(kStandIn, copy_[1]);
      ::close(copy_[1]);
    });
  }
  int Copied() const { return copy_[0]; }
  // Everything still to be copied, once the run has ended; then the run's result.
  std::string Rest() {
    std::string rest = ReadAll(copy_[0]);
    run_.join();
    ::close(copy_[0]);
    return rest;
  }
  const platform::LaunchResult& Result() const { return result_; }

 private:
  int copy_[2] = {-1, -1};
  platform::LaunchResult result_;
  std::thread run_;
};

TEST_F(RunAndWaitForTest, StandardErrorIsCopiedOnAsItArrivesAndItsEndIsKept) {
  // The program waits (for at most a minute) for a sign that can only come after its first
  // line has been copied on.
  const fs::path go = dir_ / "go";
  WriteStandIn(bin_ / kStandIn, R"SH(#!/bin/sh
echo "first line" >&2
i=0
while [ ! -e "$STANDIN_GO" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done
[ -e "$STANDIN_GO" ] || echo "never copied on" >&2
echo "last line" >&2
exit 4
)SH");
  ScopedEnv path("PATH", bin_.string() + ":/usr/bin:/bin");
  ScopedEnv goEnv("STANDIN_GO", go.string());
  CopiedRun run;
  std::string copied;
  char c = 0;
  while (copied.find('\n') == std::string::npos && ::read(run.Copied(), &c, 1) == 1) copied.push_back(c);
  WriteFile(go, "");
  copied += run.Rest();
  const platform::LaunchResult& result = run.Result();
  EXPECT_EQ(copied, "first line\nlast line\n");
  EXPECT_EQ(result.report, "first line\nlast line\n");
  EXPECT_EQ(result.exitCode, 4);
}

TEST_F(RunAndWaitForTest, OnlyABoundedEndOfALongReportIsKeptButAllOfItIsCopiedOn) {
  // About 2 MB of numbered lines.
  WriteStandIn(bin_ / kStandIn, "#!/bin/sh\nseq 1 100000 | sed 's/^/progress line /' >&2\n");
  ScopedEnv path("PATH", bin_.string() + ":/usr/bin:/bin");
  CopiedRun run;
  const std::string copied = run.Rest();
  const platform::LaunchResult& result = run.Result();
  EXPECT_EQ(copied.size(), 100000u * 15u + 488895u);  // "progress line " and a line end, and the digits
  EXPECT_EQ(copied.rfind("progress line 100000\n"), copied.size() - 21);
  ASSERT_TRUE(result.exited);
  EXPECT_LE(result.report.size(), platform::kReportTailBytes);
  EXPECT_GT(result.report.size(), platform::kReportTailBytes - 30);
  EXPECT_EQ(result.report.rfind("progress line 100000\n"), result.report.size() - 21);
  EXPECT_EQ(result.report.rfind("progress line ", 0), 0u) << "the kept end starts at a whole line";
}

// Makes this process the one that adopts the orphans of the processes it starts, while the
// object lives, so that a test can end and wait for what a program left running.
class AdoptingOrphans {
 public:
  AdoptingOrphans() : adopting_(::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {}
  ~AdoptingOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  AdoptingOrphans(const AdoptingOrphans&) = delete;
  AdoptingOrphans& operator=(const AdoptingOrphans&) = delete;
  bool Adopting() const { return adopting_; }

 private:
  bool adopting_;
};

TEST_F(RunAndWaitForTest, ProgramThatLeavesItsStandardErrorWithAnotherProcessIsNotWaitedPast) {
  // The program ends at once, leaving behind a process that holds its standard error open
  // and blocks until the test ends it (or for two minutes, were the launch to wait for it).
  WriteStandIn(bin_ / kStandIn,
               "#!/bin/sh\necho 'leaving' >&2\nsleep 120 >/dev/null &\necho $! > \"$STANDIN_LOG\"\nexit 0\n");
  ScopedEnv path("PATH", bin_.string() + ":/usr/bin:/bin");
  ScopedEnv log("STANDIN_LOG", log_.string());
  AdoptingOrphans adopting;
  ASSERT_TRUE(adopting.Adopting()) << std::strerror(errno);
  int copy[2];
  ASSERT_EQ(::pipe(copy), 0);
  const platform::LaunchResult result = platform::RunAndWaitFor(kStandIn, copy[1]);
  ::close(copy[1]);
  ::close(copy[0]);
  ASSERT_TRUE(result.started) << result.error;

  // The process left behind is this one's now; it must still be running, and it is ended
  // and waited for here, so nothing outlives the test.
  const pid_t holder = static_cast<pid_t>(std::stol(ReadFile(log_)));
  ASSERT_GT(holder, 0);
  int status = 0;
  const pid_t endedBefore = ::waitpid(holder, &status, WNOHANG);
  ::kill(holder, SIGKILL);
  if (endedBefore == 0) ::waitpid(holder, &status, 0);
  EXPECT_EQ(endedBefore, 0) << "the launch returned only once the process holding the pipe had ended";
  EXPECT_TRUE(result.exited) << result.error;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.report, "leaving\n");
}

TEST(ReportTailTest, KeepsTheEndFromAWholeLine) {
  struct Case {
    std::vector<std::string> appended;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {{"abc\n", "def\n"}, "abc\ndef\n"},                 // within the limit: all of it
      {{"0123456789\n", "abc\n"}, "abc\n"},                // beyond: from the next whole line
      {{"0123456789abcdefghij"}, "abcdefghij"},              // one long line: its last bytes
      {{"01234\n", "56789\n", "ab"}, "56789\nab"},
      {{"xxxxxxxx\nabcdefghij"}, "abcdefghij"},             // the line end is the first byte dropped
  };
  for (const Case& c : cases) {
    platform::ReportTail tail(10);
    std::string all;
    for (const std::string& a : c.appended) {
      tail.Append(a);
      all += a;
    }
    EXPECT_EQ(tail.Text(), c.kept) << all;
  }
}

TEST(ExecutableFolderTest, IsTheFolderOfTheRunningProgram) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(platform::ExecutableFolder(), self.parent_path().string());
}

}  // namespace
