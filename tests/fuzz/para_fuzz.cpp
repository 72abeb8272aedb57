// Fuzz target of the model program: the input bytes are PARA.DAT, and the model reads them
// and runs the first two elevations for a few years each, then writes its curves and closes
// its results, as a run does. A report (RunError) is a normal outcome; a crash, a sanitizer
// finding or a hang is a finding.
//
// The model works on PlotSite/ of the current folder, so each input runs in a folder of the
// target's own, made at the start and removed when fuzzing ends, however it ends. Between
// inputs the current folder is the one the fuzzer was started in, where it reads and writes
// its corpus. Findings are written where the fuzzer is told to write them (-artifact_prefix,
// -exact_artifact_path, taken from the starting folder), by default into the starting folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "model/run.h"
#include "model/state.h"
#include "platform/signals.h"
#include "records/records.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kElevations = 2;  // at most this many elevations ...
constexpr int32_t kYears = 4;       // ... of at most this many years each

fs::path runFolder;    // where the model runs, with PlotSite/CORRECT.dat
int startFolder = -1;  // the folder the fuzzer was started in, kept open

// A finding is written while an input runs in the run folder, so the places given for
// findings are made absolute from the starting folder, and without -artifact_prefix the
// starting folder itself is given.
void AnchorFindingsInTheStartingFolder(int* argc, char*** argv, const fs::path& start) {
  static std::vector<std::string> store;
  static std::vector<char*> args;
  store.assign(*argv, *argv + *argc);
  bool prefixGiven = false;
  for (size_t i = 1; i < store.size() && store[i] != "-ignore_remaining_args=1"; ++i) {
    for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (store[i].rfind(flag, 0) != 0) continue;
      prefixGiven = prefixGiven || flag == "-artifact_prefix=";
      const std::string place = store[i].substr(flag.size());
      if (place.empty() || place.front() != '/') store[i] = flag + (start / place).string();
    }
  }
  if (!prefixGiven) store.insert(store.begin() + 1, "-artifact_prefix=" + (start / "").string());
  args.clear();
  for (std::string& a : store) args.push_back(a.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(store.size());
  *argv = args.data();
}

pid_t fuzzing = -1;  // the fuzzing process, seen from the one that waits for it

void PassOn(int sig) { ::kill(fuzzing, sig); }

// Fuzzing goes on in a child process, and this one waits for it to end, however it ends (a
// finding or a signal ends it at once, with no exit handler run), then removes the run
// folder and ends the way the child did. Only the child returns. Termination signals sent
// here are passed on to the child; the child ends when this process ends.
void RemoveTheRunFolderWhenFuzzingEnds() {
  const pid_t waiting = ::getpid();
  fuzzing = ::fork();
  if (fuzzing < 0) std::abort();
  if (fuzzing == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != waiting) ::_exit(1);
    return;
  }
  struct sigaction passOn {};
  passOn.sa_handler = PassOn;
  ::sigemptyset(&passOn.sa_mask);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(sig, &passOn, nullptr);
  int status = 0;
  while (::waitpid(fuzzing, &status, 0) < 0 && errno == EINTR) {
  }
  std::error_code ignored;
  fs::remove_all(runFolder, ignored);
  if (WIFSIGNALED(status)) platform::EndBySignal(WTERMSIG(status));
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// The run folder is the current folder while it lives; the starting folder is again after.
class InRunFolder {
 public:
  InRunFolder() {
    if (::chdir(runFolder.c_str()) != 0) std::abort();
  }
  ~InRunFolder() {
    if (::fchdir(startFolder) != 0) std::abort();
  }
  InRunFolder(const InRunFolder&) = delete;
  InRunFolder& operator=(const InRunFolder&) = delete;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const fs::path start = fs::current_path();
  startFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (startFolder < 0) std::abort();
  AnchorFindingsInTheStartingFolder(argc, argv, start);

  std::string pattern = (fs::temp_directory_path() / "orvane-para-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  runFolder = pattern;
  RemoveTheRunFolderWhenFuzzingEnds();
  fs::create_directories(runFolder / "PlotSite");
  fs::copy_file(fs::path(ORVANE_SOURCE_DIR) / "PlotSite" / "CORRECT.dat", runFolder / "PlotSite" / "CORRECT.dat");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InRunFolder inRunFolder;
  {
    std::FILE* f = std::fopen("PlotSite/PARA.DAT", "wb");
    if (f == nullptr) std::abort();
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  auto m = std::make_unique<orvane::Model>();
  try {
    orvane::StartRun(*m, 7);
    const int32_t elevations = std::min(m->S.NELEV + 1, kElevations);
    for (int32_t i = 0; i < elevations; ++i) {
      orvane::StartElevation(*m, i);
      for (int32_t year = 1; year <= std::min(m->S.NYEARS, kYears); ++year) {
        m->R.IYEAR = year;
        orvane::SimulateYear(*m);
      }
      orvane::EndElevation(*m);
    }
    orvane::EndRun(*m);
  } catch (const records::RunError&) {
  }
  return 0;
}
