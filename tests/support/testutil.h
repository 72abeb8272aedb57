// Helpers shared by the test suites: temporary folders, a scoped current folder and
// environment variable, whole-file reads and writes, the report of a failed run, and
// running the real programs in a folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testutil {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes `dir` the current folder while it lives; the previous folder comes back after.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path previous_;
};

// Sets the environment variable `name` to `value` while it lives; afterwards the variable
// has its earlier value again, or is unset when it was not set before.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// Runs `f` and returns the text of the records::RunError it throws, or "(no report)" when
// it returns normally.
std::string ReportOf(const std::function<void()>& f);

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Splits a file's bytes into lines at CR LF (each line without its end). A final line
// without an end is returned too; `allCrLf` (when given) tells whether every line ended in CR LF.
std::vector<std::string> SplitCrLf(const std::string& bytes, bool* allCrLf = nullptr);

struct RunResult {
  int exitCode = -1;   // exit status, or -1 when the program ended on a signal
  int signal = 0;      // the signal that ended it, 0 otherwise
  std::string out;     // standard output
  std::string err;     // standard error
};

// Runs `program` with `args` in folder `cwd`, standard input from `input`, and waits for it.
// The environment is the test's, with DISPLAY removed unless `keepDisplay`.
RunResult Run(const std::filesystem::path& program, const std::vector<std::string>& args,
              const std::filesystem::path& cwd, const std::string& input = "", bool keepDisplay = false);

// build/bin/NAME and the source tree's folder NAME.
std::filesystem::path BinPath(const std::string& name);
std::filesystem::path SourcePath(const std::string& relative);

// Copies the sample data folder PlotSite of the source tree into `dir`.
void CopySamplePlotSite(const std::filesystem::path& dir);

}  // namespace testutil
