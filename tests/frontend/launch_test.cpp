// Item 1: the model program is started and waited for, with a stand-in Orvane beside a
// copy of the page driver or on PATH; a failed start or run is reported with the end of
// the model's own report, which also reaches the front end's standard error.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/frontend/page_driver.h"
#include "tests/support/testutil.h"

namespace {

namespace fs = std::filesystem;
using tarnell::testing::PageFileName;
using tarnell::testing::ReadTexts;
using tarnell::testing::TextRecord;
using tarnell::testing::WriteMenuPlotSite;
using testutil::BinPath;
using testutil::ReadFile;
using testutil::ScopedEnv;
using testutil::TempDir;
using testutil::WriteFile;

// Records its arguments, folder, environment mark and open descriptors, then ends with
// $STANDIN_STATUS.
constexpr const char* kStandIn = R"SH(#!/bin/sh
{
  echo "args=$#"
  echo "cwd=$(pwd)"
  echo "mark=$STANDIN_MARK"
  ls -l /proc/$$/fd
} > "$STANDIN_LOG"
exit "${STANDIN_STATUS:-0}"
)SH";

// Makes the parent folders first, so a script can go into a folder such as tools that does not
// exist yet. The permissions are set after the write because the script cannot be started without
// its execute bit.
void WriteProgram(const fs::path& path, const std::string& script) {
  fs::create_directories(path.parent_path());
  WriteFile(path, script);
  fs::permissions(path, fs::perms::owner_all);
}

// A field holding 4f4b comes out as "OK" and a newline; the newline keeps a search from matching
// across two separate texts.
std::string PageText(const fs::path& jsonl) {
  // The texts are hex-encoded; decode the whole file's text fields crudely by hex pairs.
  const std::string all = ReadFile(jsonl);
  std::string out;
  size_t at = 0;
  while ((at = all.find("\"text\":\"", at)) != std::string::npos) {
    at += 8;
    const size_t end = all.find('"', at);
    for (size_t i = at; i + 1 < end; i += 2) out.push_back(static_cast<char>(std::stoi(all.substr(i, 2), nullptr, 16)));
    out.push_back('\n');
    at = end;
  }
  return out;
}

class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteMenuPlotSite(data_);
    fs::create_directories(app_);
    fs::copy_file(BinPath("tarnell-pages"), app_ / "tarnell-pages");
  }
  testutil::RunResult Drive(const std::string& input) {
    return testutil::Run(app_ / "tarnell-pages", {"--out", (dir_ / "out").string()}, data_, input);
  }
  std::string Page(int n) const { return PageText(dir_ / "out" / PageFileName(n, "jsonl")); }
  std::vector<TextRecord> Texts(int n) const { return ReadTexts(dir_ / "out" / PageFileName(n, "jsonl")); }
  TempDir dir_;
  fs::path app_ = dir_ / "app";
  fs::path data_ = dir_ / "data";
  fs::path log_ = dir_ / "standin.log";
  ScopedEnv logEnv_{"STANDIN_LOG", log_.string()};
  ScopedEnv pathEnv_{"PATH", "/usr/bin:/bin"};
};

TEST_F(LaunchTest, ModelBesideTheFrontEndRunsWithNoArgumentsInTheDataFolderAndTheMenuComesBackAtOnce) {
  WriteProgram(app_ / "Orvane", kStandIn);
  ScopedEnv mark("STANDIN_MARK", "from-front-end");
  // The 1 starts the model and the 0 leaves from the menu that returns as page 2. No line is
  // needed to dismiss anything after a successful run, hence no page 3.
  const auto result = Drive("1\n0\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string log = ReadFile(log_);
  EXPECT_NE(log.find("args=0\n"), std::string::npos) << log;
  // The path is made canonical because the temporary folder may be reached through a symbolic
  // link.
  EXPECT_NE(log.find("cwd=" + fs::canonical(data_).string() + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("mark=from-front-end\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("page-"), std::string::npos) << log;  // no page file left open in the child
  EXPECT_NE(Page(2).find("------  Select the item (0-7)  ------"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "out" / "page-003.jsonl"));
}

TEST_F(LaunchTest, ChoiceTwelveChoosesTheModelRun) {
  WriteProgram(app_ / "Orvane", kStandIn);
  EXPECT_EQ(Drive("12\n0\n").exitCode, 0);
  EXPECT_TRUE(fs::exists(log_));
}

TEST_F(LaunchTest, ModelOnPathIsFoundWhenNoneIsBesideTheFrontEnd) {
  WriteProgram(dir_ / "tools" / "Orvane", kStandIn);
  ScopedEnv path("PATH", (dir_ / "tools").string() + ":/usr/bin:/bin");
  EXPECT_EQ(Drive("1\n0\n").exitCode, 0);
  EXPECT_TRUE(fs::exists(log_));
}

TEST_F(LaunchTest, MissingModelIsReportedAndAProgramInTheDataFolderIsNotStarted) {
  WriteProgram(data_ / "Orvane", kStandIn);  // planted in the data folder
  // Both the dot and the empty element between the two colons mean the current folder in a PATH
  // search. The driver runs in the data folder, so an ordinary search would find the planted
  // program there.
  ScopedEnv path("PATH", ".::/usr/bin:/bin");
  // The empty line answers the report on page 2; only then does the 0 reach the menu on page 3.
  const auto result = Drive("1\n\n0\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(fs::exists(log_));
  EXPECT_NE(result.err.find("could not be started"), std::string::npos) << result.err;
  EXPECT_NE(Page(2).find("could not be started"), std::string::npos) << Page(2);
  EXPECT_NE(Page(3).find("------  Select the item (0-7)  ------"), std::string::npos);
}

TEST_F(LaunchTest, FailingModelRunIsReportedThenTheMenuIsDrawn) {
  WriteProgram(app_ / "Orvane", kStandIn);
  ScopedEnv status("STANDIN_STATUS", "3");
  const auto result = Drive("1\n\n0\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("Orvane ended with status 3."), std::string::npos) << result.err;
  EXPECT_NE(Page(2).find("Orvane ended with status 3."), std::string::npos) << Page(2);
  EXPECT_NE(Page(3).find("------  Select the item (0-7)  ------"), std::string::npos);
}

TEST_F(LaunchTest, ModelEndedBySignalIsReported) {
  // $$ is the shell's own process id, so the script dies by signal 9 and leaves no exit status to
  // report.
  WriteProgram(app_ / "Orvane", "#!/bin/sh\nkill -KILL $$\n");
  const auto result = Drive("1\n\n0\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(Page(2).find("Orvane was ended by signal 9."), std::string::npos) << Page(2);
}

// Counts the times `part` occurs in `text`.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// The bytes of the page's texts drawn in `colour`, one text a line.
std::string TextsIn(const std::vector<TextRecord>& texts, int colour) {
  std::string out;
  for (const TextRecord& t : texts)
    if (t.colour == colour) out += t.bytes + "\n";
  return out;
}

// A model that writes a progress line per elevation and then its report on standard error.
constexpr const char* kReportingModel = R"SH(#!/bin/sh
for e in 1 2 3 4 5 6 7 8 9 10 11 12; do echo "elevation $e" >&2; done
echo "Orvane: invalid input, unit 3, file PlotSite/PARA.DAT, line 7: NSPEC = 60" >&2
exit 1
)SH";

TEST_F(LaunchTest, FailingModelsReportIsShownUnderTheStatusLineAndCopiedOnOnce) {
  WriteProgram(app_ / "Orvane", kReportingModel);
  const auto result = Drive("1\n\n0\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Standard error holds every line of the model's report once, then the status line.
  for (int e = 1; e <= 12; ++e) EXPECT_EQ(Occurrences(result.err, "elevation " + std::to_string(e) + "\n"), 1u) << e;
  EXPECT_EQ(Occurrences(result.err, "NSPEC = 60\n"), 1u) << result.err;
  EXPECT_NE(result.err.find("NSPEC = 60\nOrvane ended with status 1.\n"), std::string::npos) << result.err;

  // The screen: the status line in red, under it the last eight lines of the report in black.
  const std::vector<TextRecord> texts = Texts(2);
  EXPECT_EQ(TextsIn(texts, 12), "Orvane ended with status 1.\n");
  EXPECT_EQ(TextsIn(texts, 0),
            "elevation 6\nelevation 7\nelevation 8\nelevation 9\nelevation 10\nelevation 11\nelevation 12\n"
            "Orvane: invalid input, unit 3, file PlotSite/PARA.DAT, line 7: NSPEC = 60\n");
  ASSERT_GE(texts.size(), 2u);
  EXPECT_GT(texts[1].y, texts[0].y);
  EXPECT_NE(Page(3).find("------  Select the item (0-7)  ------"), std::string::npos);
}

TEST_F(LaunchTest, ModelEndedBySignalShowsItsLastWordsToo) {
  WriteProgram(app_ / "Orvane", "#!/bin/sh\necho 'out of patience' >&2\nkill -TERM $$\n");
  Drive("1\n\n0\n");
  const std::vector<TextRecord> texts = Texts(2);
  EXPECT_EQ(TextsIn(texts, 12), "Orvane was ended by signal 15.\n");
  EXPECT_EQ(TextsIn(texts, 0), "out of patience\n");
}

TEST_F(LaunchTest, AsteriskWarningOfASuccessfulRunIsShownBeforeTheMenu) {
  WriteProgram(app_ / "Orvane", R"SH(#!/bin/sh
echo "elevation 1500" >&2
echo "Orvane: 2 value fields were too wide for its column and written as asterisks (PlotSite/FEATURE.dat 1)" >&2
echo "elevation 1600" >&2
)SH");
  const auto result = Drive("1\n\n0\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::vector<TextRecord> texts = Texts(2);
  EXPECT_EQ(TextsIn(texts, 12), "Orvane ended normally, with this warning:\n");
  // Only the warning, wrapped to the page; the progress lines are no news.
  EXPECT_EQ(Page(2).find("elevation"), std::string::npos) << Page(2);
  std::string shown;
  for (const TextRecord& t : texts)
    if (t.colour == 0) shown += t.bytes;
  EXPECT_EQ(shown, "Orvane: 2 value fields were too wide for its column and written as asterisks (PlotSite/FEATURE.dat 1)");
  EXPECT_NE(Page(3).find("------  Select the item (0-7)  ------"), std::string::npos);
}

TEST_F(LaunchTest, SuccessfulRunWithOnlyProgressLinesGoesStraightBackToTheMenu) {
  WriteProgram(app_ / "Orvane", "#!/bin/sh\necho 'elevation 1500' >&2\n");
  const auto result = Drive("1\n0\n");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("elevation 1500\n"), std::string::npos) << result.err;
  EXPECT_NE(Page(2).find("------  Select the item (0-7)  ------"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "out" / "page-003.jsonl"));
}

}  // namespace
