// The model program's own report on the message screen: the real page driver runs the real
// Orvane on small copies of the sample data that the model refuses or warns about.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/menu.h"
#include "tests/frontend/page_driver.h"
#include "tests/support/testutil.h"

namespace {

namespace fs = std::filesystem;
using tarnell::testing::PageFileName;
using tarnell::testing::ReadTexts;
using tarnell::testing::TextRecord;

// The sample data with some lines of PARA.DAT replaced (1-based line numbers).
void WriteSampleWith(const fs::path& dir, const std::vector<std::pair<int, std::string>>& lines) {
  testutil::CopySamplePlotSite(dir);
  std::vector<std::string> para = testutil::SplitCrLf(testutil::ReadFile(dir / "PlotSite" / "PARA.DAT"));
  for (const auto& [number, text] : lines) para.at(static_cast<size_t>(number - 1)) = text;
  std::string bytes;
  for (const std::string& line : para) bytes += line + "\r\n";
  testutil::WriteFile(dir / "PlotSite" / "PARA.DAT", bytes);
}

// The texts of a saved page in one colour, joined as drawn (wrapped rows run on).
std::string Shown(const fs::path& pages, int page, int colour) {
  std::string out;
  for (const TextRecord& t : ReadTexts(pages / PageFileName(page, "jsonl")))
    if (t.colour == colour) out += t.bytes;
  return out;
}

class ModelReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(testutil::BinPath("Orvane"))) GTEST_SKIP() << "the model program is not built";
  }
  testutil::RunResult Drive(const std::string& typed) {
    return testutil::Run(testutil::BinPath("tarnell-pages"), {"--out", pages_.string()}, dir_.Path(), typed);
  }
  testutil::TempDir dir_;
  fs::path pages_ = dir_ / "pages";
};

TEST_F(ModelReportTest, RefusedParameterFileShowsTheModelsReasonUnderItsStatus) {
  WriteSampleWith(dir_.Path(), {{7, "  60     NSPEC"}});
  const testutil::RunResult run = Drive("1\n\n0\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Shown(pages_, 2, 12), "Orvane ended with status 1.");
  const std::string report = Shown(pages_, 2, 0);
  EXPECT_NE(report.find("file PlotSite/PARA.DAT"), std::string::npos) << report;
  EXPECT_NE(report.find("NSPEC = 60 is outside 1 to 49"), std::string::npos) << report;
  // The terminal has the model's words as the model wrote them.
  EXPECT_NE(run.err.find("NSPEC = 60 is outside 1 to 49\n"), std::string::npos) << run.err;
}

// The model's report is copied to the front end's standard error; when nobody reads that any
// more, the copy is lost and the session goes on.
TEST_F(ModelReportTest, SessionGoesOnWhenStandardErrorIsAClosedPipe) {
  WriteSampleWith(dir_.Path(), {{7, "  60     NSPEC"}});
  testutil::WriteFile(dir_ / "typed.txt", "1\n\n0\n");
  const std::string program = testutil::BinPath("tarnell-pages").string(), out = pages_.string();
  const std::string folder = dir_.Path().string(), typed = (dir_ / "typed.txt").string();
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[0]);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    const int in = ::open(typed.c_str(), O_RDONLY), null = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(null, 1);
    ::dup2(ends[1], 2);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), program.c_str(), "--out", out.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(ends[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Shown(pages_, 2, 12), "Orvane ended with status 1.");
  EXPECT_NE(Shown(pages_, 3, 9).find("------  Select the item (0-7)  ------"), std::string::npos);
}

TEST_F(ModelReportTest, ValuesWrittenAsAsterisksAreShownAfterASuccessfulRun) {
  // One elevation too high for its columns, one plot, a short run.
  WriteSampleWith(dir_.Path(), {{6, "   1     NPLOT"}, {8, "  20     NYEARS"}, {14, "100000. 100000. 0."}});
  const testutil::RunResult run = Drive("1\n\n0\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Shown(pages_, 2, 12), "Orvane ended normally, with this warning:");
  const std::string warning = Shown(pages_, 2, 0);
  EXPECT_NE(warning.find(tarnell::kAsteriskWarning), std::string::npos) << warning;
  EXPECT_NE(warning.find("PlotSite/GradeSites.csv"), std::string::npos) << warning;
  EXPECT_EQ(warning.find("elevation"), std::string::npos) << warning;
  EXPECT_NE(Shown(pages_, 3, 9).find("------  Select the item (0-7)  ------"), std::string::npos);
}

TEST_F(ModelReportTest, ChartItemBeforeAnyRunSaysTheModelHasToRunFirst) {
  testutil::CopySamplePlotSite(dir_.Path());
  for (const char* result : {"PROCESS.dat", "STRUCT.dat", "SOIL.dat", "FEATURE.dat", "GradeSites.csv"})
    fs::remove(dir_ / "PlotSite" / result);
  const testutil::RunResult run = Drive("5\n1400\n\n0\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Shown(pages_, 3, 12), "file not found, unit 1, file PlotSite/Feature.datThe model (item 1) has to run first.");
}

}  // namespace
