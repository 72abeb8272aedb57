// The model against a second implementation written apart from it (tests/oracle/oracle.py,
// single precision throughout): on the same parameter file and seed, the five result files
// must be equal byte for byte. Each case stresses other paths: fire and windthrow, a falling
// climate ramp with output every 5 years, all twelve sample species on one plot.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "model/run.h"
#include "model/state.h"
#include "tests/support/testutil.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kSeed = 37;
const char* const kResults[] = {"PROCESS.dat", "STRUCT.dat", "SOIL.dat", "FEATURE.dat", "GradeSites.csv"};

class OracleTest : public ::testing::TestWithParam<const char*> {};

TEST_P(OracleTest, ResultFilesEqualThoseOfTheIndependentImplementation) {
  const fs::path python = "/usr/bin/python3";
  ASSERT_TRUE(fs::exists(python)) << "python3 with numpy is needed (scripts/install-deps installs it)";
  const fs::path para = testutil::SourcePath("tests/oracle/cases") / GetParam() / "PARA.DAT";
  const fs::path correct = testutil::SourcePath("PlotSite/CORRECT.dat");
  testutil::TempDir dir;

  // The program, in-process with the seed fixed.
  fs::create_directories(dir / "PlotSite");
  fs::copy_file(para, dir / "PlotSite" / "PARA.DAT");
  fs::copy_file(correct, dir / "PlotSite" / "CORRECT.dat");
  {
    testutil::ScopedCwd cwd(dir.Path());
    auto m = std::make_unique<orvane::Model>();
    orvane::RunHooks hooks;
    hooks.seed = [] { return kSeed; };
    ASSERT_EQ(orvane::RunOrvane(*m, hooks), 0);
  }

  // The second implementation, in a folder of its own.
  const fs::path other = dir / "oracle";
  fs::create_directories(other);
  fs::copy_file(para, other / "PARA.DAT");
  fs::copy_file(correct, other / "CORRECT.dat");
  const testutil::RunResult run = testutil::Run(
      python, {testutil::SourcePath("tests/oracle/oracle.py").string(), other.string(), std::to_string(kSeed)},
      dir.Path());
  ASSERT_EQ(run.exitCode, 0) << run.err;

  for (const char* name : kResults) {
    SCOPED_TRACE(name);
    const std::string mine = testutil::ReadFile(dir / "PlotSite" / name);
    const std::string theirs = testutil::ReadFile(other / name);
    ASSERT_FALSE(mine.empty());
    if (mine == theirs) continue;
    const auto a = testutil::SplitCrLf(mine), b = testutil::SplitCrLf(theirs);
    size_t line = 0;
    while (line < a.size() && line < b.size() && a[line] == b[line]) ++line;
    ADD_FAILURE() << "first difference at line " << line + 1 << ":\n  program: "
                  << (line < a.size() ? a[line] : "(end)") << "\n  oracle:  " << (line < b.size() ? b[line] : "(end)");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, OracleTest, ::testing::Values("disturbance", "falling-ramp", "twelve-species"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
