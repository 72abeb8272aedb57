// Units on disk: opening, reading, writing through a partial file replaced at closing,
// buffering, the case-insensitive resolver, the folder lock and the reports naming unit and file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/records.h"
#include "tests/support/testutil.h"

using namespace records;
namespace fs = std::filesystem;

namespace {

using testutil::ReportOf;

// Runs the test body with the current folder set to a fresh temporary folder.
class InTempDir : public ::testing::Test {
 protected:
  // The folder change waits until here, when dir_ already exists; from then on each relative name
  // in a test lands in that test's own folder.
  void SetUp() override { cwd_.emplace(dir_.Path()); }
  // Resetting leaves the folder before dir_ goes, because members are destroyed only after
  // TearDown has run.
  void TearDown() override { cwd_.reset(); }
  testutil::TempDir dir_;
  std::optional<testutil::ScopedCwd> cwd_;
};

using Files = InTempDir;

// The last line has no line end and still counts as a line; only the fourth call returns false.
TEST_F(Files, InputFileReadsLinesWithEitherEnd) {
  testutil::WriteFile("in.dat", "one\r\ntwo\nthree");
  InputFile in(3, "in.dat");
  std::string line;
  ASSERT_TRUE(in.NextLine(line));
  EXPECT_EQ(line, "one");
  ASSERT_TRUE(in.NextLine(line));
  EXPECT_EQ(line, "two");
  ASSERT_TRUE(in.NextLine(line));
  EXPECT_EQ(line, "three");
  EXPECT_FALSE(in.NextLine(line));
  EXPECT_EQ(in.Unit(), 3);
  EXPECT_EQ(in.Name(), "in.dat");
}

// An input unit must exist beforehand: neither the file nor its folder is made on the way. Reports
// show the backslash of the program's spelling as a slash.
TEST_F(Files, MissingInputFileIsReportedAndNotCreated) {
  EXPECT_EQ(ReportOf([] { InputFile in(3, "PlotSite\\PARA.DAT"); }), "file not found, unit 3, file PlotSite/PARA.DAT");
  EXPECT_FALSE(fs::exists("PlotSite"));
  fs::create_directory("PlotSite");
  EXPECT_EQ(ReportOf([] { InputFile in(2, "PlotSite\\INITIAL.dat"); }),
            "file not found, unit 2, file PlotSite/INITIAL.dat");
  EXPECT_FALSE(fs::exists("PlotSite/INITIAL.dat"));
  EXPECT_EQ(ReportOf([] { InputFile in(2, "PlotSite"); }), "cannot open unit 2, file PlotSite: Is a directory");
}

// Closing an unwritten unit creates an empty file when none was there; an existing file would keep
// its content instead.
TEST_F(Files, EmptyFileGivesEndOfFileAtFirstRead) {
  fs::create_directory("PlotSite");
  {
    OutputFile created(4, "PlotSite\\new.dat");
    created.Close();
  }
  ASSERT_TRUE(fs::exists("PlotSite/new.dat"));
  EXPECT_EQ(fs::file_size("PlotSite/new.dat"), 0u);
  InputFile in(4, "PlotSite\\new.dat");
  int32_t v = 0;
  const std::vector<InVar> vars = {&v};
  // With no line read, the report says the file is empty, where it would otherwise give the number
  // of the last line read.
  EXPECT_EQ(ReportOf([&] { ReadFree(in, vars); }), "end-of-file during read, unit 4, file PlotSite/new.dat, which is empty");
}

TEST_F(Files, OutputFileThatCannotBeOpenedGivesTheSystemsReason) {
  EXPECT_EQ(ReportOf([] { OutputFile out(5, "NoSuchFolder\\x.dat"); }),
            "cannot open unit 5, file NoSuchFolder/x.dat: No such file or directory");
  fs::create_directories("PlotSite/PROCESS.dat");
  EXPECT_EQ(ReportOf([] { OutputFile out(4, "PlotSite\\PROCESS.dat"); }),
            "cannot open unit 4, file PlotSite/PROCESS.dat: Is a directory");
  EXPECT_TRUE(fs::is_directory("PlotSite/PROCESS.dat"));
  // The count of one is the PROCESS.dat folder itself, so the refused open left no partial file
  // beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator("PlotSite"), fs::directory_iterator()), 1);
  // Something left under the partial name is what the report names.
  fs::create_directories("PlotSite/.SOIL.dat.partial");
  // The report comes from the constructor alone, so the partial file is opened there and not at
  // the first write.
  EXPECT_EQ(ReportOf([] { OutputFile out(7, "PlotSite\\SOIL.dat"); }),
            "cannot open unit 7, file PlotSite/.SOIL.dat.partial: Is a directory");
}

TEST_F(Files, WritingCutsALongerFileAtTheFirstLine) {
  // The old file has 100002 bytes and the new one 35 (27 for the first line, 8 for the second), so
  // a tail that was not cut off would show in the comparison.
  testutil::WriteFile("out.dat", std::string(100000, 'x') + "\r\n");
  {
    OutputFile out(4, "out.dat");
    const std::vector<OutValue> v = {int32_t{1}, std::string_view(","), int32_t{2}};
    out.WriteFree(v);
    out.WriteLine("second");
    out.Close();
  }
  // A free-format integer takes 12 columns, so 1 is written as 11 blanks and the digit; the comma
  // comes from the string item between the two numbers.
  EXPECT_EQ(testutil::ReadFile("out.dat"), "           1,           2\r\nsecond\r\n");
}

// Replacement depends on something having been written. Neither Close nor the destructor may put
// an empty file over old content.
TEST_F(Files, OpenedAndClosedWithoutWritingKeepsTheContent) {
  testutil::WriteFile("keep.dat", "old content\r\n");
  {
    OutputFile out(4, "keep.dat");
    out.Close();
  }
  EXPECT_EQ(testutil::ReadFile("keep.dat"), "old content\r\n");
  { OutputFile out(4, "keep.dat"); }
  EXPECT_EQ(testutil::ReadFile("keep.dat"), "old content\r\n");
}

TEST_F(Files, FileKeepsItsContentUntilClosedThenHoldsExactlyTheNewLines) {
  testutil::WriteFile("cut.dat", "old content that is long\r\n");
  OutputFile out(4, "cut.dat");
  std::string expected;
  for (int i = 0; i < 20000; ++i) {  // well past the buffer: lines reach the disk meanwhile
    out.WriteLine("line " + std::to_string(i));
    expected += "line " + std::to_string(i) + "\r\n";
  }
  // The old content can still be read under the real name because the new lines, about 229 kB of
  // them, go to the partial file until Close renames it.
  EXPECT_EQ(testutil::ReadFile("cut.dat"), "old content that is long\r\n");
  EXPECT_TRUE(fs::exists(".cut.dat.partial"));
  out.Close();
  EXPECT_EQ(testutil::ReadFile("cut.dat"), expected);
  EXPECT_FALSE(fs::exists(".cut.dat.partial"));
}

// Fail throws RunError, so both units are destroyed without Close. Destruction must discard what
// was written: an existing file stays as it was and a new one never appears. Each record is 20
// bytes (8 + 10 and the line end), so 400000 bytes per unit go well beyond what stays in memory.
TEST_F(Files, UnitLeftUnclosedByAFailureLeavesTheFileAsItWas) {
  testutil::WriteFile("STRUCT.dat", "previous results\r\n");
  try {
    OutputFile out(6, "STRUCT.dat");
    OutputFile fresh(7, "SOIL.dat");
    for (int i = 0; i < 20000; ++i) {
      const std::vector<OutValue> v = {int32_t{i}, float(i) * 0.5f};
      out.WriteFixed({Int(8), Fix(10, 1)}, v);
      fresh.WriteFixed({Int(8), Fix(10, 1)}, v);
    }
    Fail("stop");
  } catch (const RunError&) {
  }
  EXPECT_EQ(testutil::ReadFile("STRUCT.dat"), "previous results\r\n");
  EXPECT_FALSE(fs::exists("SOIL.dat"));
  // STRUCT.dat is the only entry left, which also rules out partial files of either unit.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(Files, FilesClosedTogetherAreReplacedOnlyWhenAllAreOnDisk) {
  testutil::WriteFile("a.dat", "old a\r\n");
  testutil::WriteFile("b.dat", "old b\r\n");
  {
    OutputFile a(4, "a.dat");
    OutputFile b(5, "b.dat");
    a.WriteLine("new a");
    b.WriteLine("new b");
    OutputFile* const both[] = {&a, &b};
    ReplaceTogether(both);
  }
  EXPECT_EQ(testutil::ReadFile("a.dat"), "new a\r\n");
  EXPECT_EQ(testutil::ReadFile("b.dat"), "new b\r\n");
  // The second file cannot be written out in full (a file-size limit stands in for a full
  // disk): the first is not replaced either.
  {
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ ends the process by default. Ignored, it lets the write fail with an error that can
    // be reported as "File too large".
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    std::string report;
    {
      OutputFile a(4, "a.dat");
      OutputFile b(5, "b.dat");
      a.WriteLine("newer a");
      for (int i = 0; i < 1000; ++i) b.WriteLine("newer b, a line of some length");  // still buffered
      // The 1000 lines of b.dat take 32 bytes each, 32000 in all, and go over the limit of 20000,
      // while a.dat with its 9 bytes fits. Only the soft limit is lowered, so the old one can be
      // set again afterwards.
      const struct rlimit small = {20000, old.rlim_max};
      ::setrlimit(RLIMIT_FSIZE, &small);
      OutputFile* const both[] = {&a, &b};
      report = ReportOf([&] { ReplaceTogether(both); });
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    // Checked only after the limit and the signal action are restored, since both apply to the
    // whole process, the test's own output included.
    EXPECT_EQ(report, "cannot write unit 5, file b.dat: File too large");
  }
  EXPECT_EQ(testutil::ReadFile("a.dat"), "new a\r\n");
  EXPECT_EQ(testutil::ReadFile("b.dat"), "new b\r\n");
  EXPECT_FALSE(fs::exists(".a.dat.partial"));
}

// The names in the current folder, sorted.
std::vector<std::string> Here() {
  // Hidden names are listed too, so a forgotten partial file, backup or journal makes a comparison
  // fail. Sorting is needed because a folder is read in no particular order.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Blocking each name in turn puts the failure at a different place in the set. Wherever it comes,
// the files not blocked must hold their old content.
TEST_F(Files, RenameThatFailsPartWayLeavesEveryPreviousFile) {
  // c.dat is new: it must not be left behind either.
  for (const char* blocked : {"a.dat", "b.dat", "c.dat"}) {
    SCOPED_TRACE(blocked);
    // The round before leaves a folder under the blocked name, so each round starts by emptying
    // the current folder.
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    testutil::WriteFile("a.dat", "old a\r\n");
    testutil::WriteFile("b.dat", "old b\r\n");
    std::string report;
    {
      OutputFile a(4, "a.dat"), b(5, "b.dat"), c(6, "c.dat");
      for (OutputFile* f : {&a, &b, &c}) f->WriteLine("new");
      // Once the units are open, a folder with a file in it takes the name.
      fs::remove(blocked);
      // The units already have their partial files open, so the folder does not stop the opening;
      // it is met only when the new file is to take the name.
      fs::create_directory(blocked);
      testutil::WriteFile(fs::path(blocked) / "inside", "x");
      OutputFile* const all[] = {&a, &b, &c};
      report = ReportOf([&] { ReplaceTogether(all); });
    }
    // Units 4, 5 and 6 belong to a, b and c: for "b.dat" the sum is 4 + 1 = 5.
    EXPECT_EQ(report, "cannot write unit " + std::to_string(4 + (blocked[0] - 'a')) + ", file " + blocked +
                          ": Is a directory");
    for (const std::string name : {"a.dat", "b.dat"}) {
      // The blocked name is a folder by now, and the test itself removed its old file, so there is
      // no content to compare.
      if (name != blocked) {
        EXPECT_EQ(testutil::ReadFile(name), "old " + name.substr(0, 1) + "\r\n");
      }
    }
    std::vector<std::string> left = {"a.dat", "b.dat"};
    if (std::string(blocked) == "c.dat") left.push_back("c.dat");  // the folder in its way
    EXPECT_EQ(Here(), left);
  }
}

// What a process killed during a replacement leaves: the journal, the files renamed so far
// with their previous content under the backup name, and the partial files still to go.
TEST_F(Files, NextRunFinishesAReplacementLeftUnderWayOrUndoesIt) {
  // The journal's first line says whether to go on ("replace") or back ("undo"). Each line after
  // it holds a flag and a name: 1 for a file that had previous content, 0 for one that is new and
  // must be removed when undoing.
  struct Case {
    const char* name;
    const char* journal;
    bool blockB;        // b.dat turned into a folder with a file in it: it cannot be finished
    const char* a;      // a.dat afterwards
    const char* b;      // b.dat afterwards (none when blocked)
    bool c;             // whether c.dat, new in the replacement, is there afterwards
  };
  const Case cases[] = {
      {"finished", "replace\n1 a.dat\n1 b.dat\n0 c.dat\n", false, "new a", "new b", true},
      {"undone where it cannot be finished", "replace\n1 a.dat\n1 b.dat\n0 c.dat\n", true, "old a", nullptr, false},
      {"undone as the journal says", "undo\n1 a.dat\n1 b.dat\n0 c.dat\n", false, "old a", "old b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    testutil::WriteFile("a.dat", "new a");  // renamed in
    testutil::WriteFile(".a.dat.previous", "old a");
    testutil::WriteFile("c.dat", "new c");  // renamed in, with no previous file
    testutil::WriteFile("b.dat", "old b");  // still to be renamed
    // A second link keeps "old b" under the backup name even when b.dat is removed below. This is
    // the moment between making the backup and renaming the partial file.
    fs::create_hard_link("b.dat", ".b.dat.previous");
    testutil::WriteFile(".b.dat.partial", "new b");
    testutil::WriteFile(".replace.journal", c.journal);
    if (c.blockB) {
      // The partial file of b.dat now cannot take its name, so the replacement has to be undone
      // although the journal says "replace": a.dat returns to "old a" and c.dat goes.
      fs::remove("b.dat");
      fs::create_directory("b.dat");
      testutil::WriteFile("b.dat/inside", "x");
    }
    const std::string_view names[] = {"a.dat", "b.dat", "c.dat"};
    // Recovery is silent in all three cases, also when it has to go back.
    EXPECT_EQ(ReportOf([&] { RecoverReplacement(names); }), "(no report)");
    EXPECT_EQ(testutil::ReadFile("a.dat"), c.a);
    if (c.b != nullptr) {
      EXPECT_EQ(testutil::ReadFile("b.dat"), c.b);
    }
    EXPECT_EQ(fs::exists("c.dat"), c.c);
    std::vector<std::string> left = {"a.dat", "b.dat"};
    if (c.c) left.push_back("c.dat");
    // The journal, the backups and the partial files must be gone as well, whichever way the
    // recovery went.
    EXPECT_EQ(Here(), left);
  }
}

// The new content arrives as another file renamed into place, so the mode has to be carried over.
// The 0640 set here differs from the 0644 that a new file gets under the common umask of 022.
TEST_F(Files, ReplacementKeepsThePermissionsOfTheFile) {
  testutil::WriteFile("p.dat", "old\r\n");
  fs::permissions("p.dat", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  OutputFile out(4, "p.dat");
  out.WriteLine("new");
  out.Close();
  EXPECT_EQ(fs::status("p.dat").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(Files, PartialFilesGoOnASignalAndStaleOnesAtTheNextRun) {
  fs::create_directory("PlotSite");
  {
    OutputFile out(4, "PlotSite\\PROCESS.dat");
    out.WriteLine("x");
    ASSERT_TRUE(fs::exists("PlotSite/.PROCESS.dat.partial"));
    // The unit is still open here; its destructor then runs with the partial file already gone.
    RemovePartialFiles();  // what the signal handler does
    EXPECT_FALSE(fs::exists("PlotSite/.PROCESS.dat.partial"));
  }
  // Left behind by a killed run, under any letter case; other files stay.
  testutil::WriteFile("PlotSite/.PROCESS.dat.partial", "stale");
  testutil::WriteFile("PlotSite/.soil.DAT.partial", "stale");
  testutil::WriteFile("PlotSite/.other.dat.partial", "not ours");
  // With no journal there is nothing to undo, so a backup is merely stale: it is deleted and not
  // put back as SOIL.dat.
  testutil::WriteFile("PlotSite/.SOIL.dat.previous", "stale");
  testutil::WriteFile("PlotSite/PROCESS.dat", "results");
  const std::string_view names[] = {"PlotSite\\PROCESS.dat", "PlotSite\\SOIL.dat"};
  RecoverReplacement(names);
  EXPECT_FALSE(fs::exists("PlotSite/.PROCESS.dat.partial"));
  EXPECT_FALSE(fs::exists("PlotSite/.soil.DAT.partial"));
  EXPECT_FALSE(fs::exists("PlotSite/.SOIL.dat.previous"));
  EXPECT_TRUE(fs::exists("PlotSite/.other.dat.partial"));
  EXPECT_EQ(testutil::ReadFile("PlotSite/PROCESS.dat"), "results");
  // The partial file stays in the folder of the real one, where a rename can replace it in one
  // step, and the letter case is kept.
  EXPECT_EQ(PartialPath("PlotSite/Process.dat"), "PlotSite/.Process.dat.partial");
  EXPECT_EQ(PartialPath("x.dat"), ".x.dat.partial");
}

TEST_F(Files, FolderLockIsExclusiveAndReleasedWithItsHolder) {
  fs::create_directory("PlotSite");
  {
    FolderLock first("PlotSite");
    EXPECT_FALSE(first.Busy());
    // Both locks are held in one process, so the lock must conflict between two objects and not
    // just between processes.
    FolderLock second("plotsite");  // the same folder, found ignoring case
    EXPECT_TRUE(second.Busy());
  }
  FolderLock again("PlotSite");
  EXPECT_FALSE(again.Busy());
  FolderLock missing("NoSuchFolder");
  // A folder that does not exist counts as not busy and is not created.
  EXPECT_FALSE(missing.Busy());
  EXPECT_FALSE(fs::exists("NoSuchFolder"));
}

TEST_F(Files, WriteKindsAndAsteriskCount) {
  {
    OutputFile out(7, "SOIL.dat");
    // 12345 does not fit 3 columns and 10000000.0 does not fit 6, so they become three and six
    // asterisks; the last 1 is written as two blanks and the digit.
    const std::vector<OutValue> v = {int32_t{12345}, 1.0e7f, int32_t{1}};
    out.WriteFixed({Int(3), Fix(6, 1), Int(3), Blanks(4)}, v);
    out.WriteText("Picea asperata      ");
    // Fields are counted, not characters: two, although nine asterisks are written.
    EXPECT_EQ(out.AsteriskFields(), 2);
    EXPECT_EQ(out.Unit(), 7);
    EXPECT_EQ(out.Name(), "SOIL.dat");
    out.Close();
  }
  // The closing Blanks(4) leaves nothing in the record, while the blanks at the end of a text are
  // kept.
  EXPECT_EQ(testutil::ReadFile("SOIL.dat"), "*********  1\r\nPicea asperata      \r\n");
}

TEST_F(Files, WriteAfterCloseIsAnError) {
  OutputFile out(4, "c.dat");
  out.Close();
  EXPECT_THROW(out.WriteLine("x"), RunError);
  out.Close();  // closing twice is harmless
}

TEST_F(Files, BytesPassUnchanged) {
  std::string bytes;
  // Zero is left out by the start of the loop, and the two line-end bytes by the test below, which
  // leaves 253 bytes to go out and come back.
  for (int c = 1; c < 256; ++c) {
    if (c != '\n' && c != '\r') bytes += static_cast<char>(c);
  }
  {
    OutputFile out(5, "FEATURE.dat");
    out.WriteLine(bytes);
    out.Close();
  }
  EXPECT_EQ(testutil::ReadFile("FEATURE.dat"), bytes + "\r\n");
  InputFile in(1, "FEATURE.dat");
  std::string t;
  ReadText(in, t, bytes.size());
  EXPECT_EQ(t, bytes);
}

TEST_F(Files, ResolverFindsExistingFileIgnoringCase) {
  fs::create_directory("PlotSite");
  testutil::WriteFile("PlotSite/Process.dat", "old\r\n");
  EXPECT_EQ(ResolvePath("PlotSite\\PROCESS.dat"), "PlotSite/Process.dat");
  EXPECT_EQ(ResolvePath("plotsite\\process.DAT"), "PlotSite/Process.dat");
  EXPECT_EQ(ResolvePath("PlotSite/Process.dat"), "PlotSite/Process.dat");
  // A missing file keeps the program's spelling; its folder is found ignoring case.
  EXPECT_EQ(ResolvePath("PlotSite\\SOIL.dat"), "PlotSite/SOIL.dat");
  EXPECT_EQ(ResolvePath("PLOTSITE\\SOIL.dat"), "PlotSite/SOIL.dat");
  // When the folder is missing too, only the separator changes.
  EXPECT_EQ(ResolvePath("Other\\SOIL.dat"), "Other/SOIL.dat");
  EXPECT_EQ(ResolvePath("./PlotSite/process.dat"), "./PlotSite/Process.dat");
  EXPECT_EQ(DisplayName("PlotSite\\PARA.DAT"), "PlotSite/PARA.DAT");
  // An exact match wins over a case-insensitive one.
  testutil::WriteFile("PlotSite/PROCESS.dat", "exact\r\n");
  // Both spellings now exist side by side, which needs a file system that tells case apart.
  EXPECT_EQ(ResolvePath("PlotSite\\PROCESS.dat"), "PlotSite/PROCESS.dat");
  // Absolute paths.
  const std::string abs = (dir_.Path() / "plotsite" / "process.dat").string();
  const std::string found = ResolvePath(abs);
  // No entry is spelled "process.dat" exactly and two match ignoring case, so either one is
  // accepted.
  EXPECT_TRUE(found == (dir_.Path() / "PlotSite" / "PROCESS.dat").string() ||
              found == (dir_.Path() / "PlotSite" / "Process.dat").string())
      << found;
}

TEST_F(Files, OldFileIsRewrittenNotLeftBeside) {
  fs::create_directory("PlotSite");
  testutil::WriteFile("PlotSite/Process.dat", "old line one\r\nold line two\r\n");
  {
    OutputFile out(4, "PlotSite\\PROCESS.dat");
    out.WriteLine("new");
    out.Close();
  }
  EXPECT_EQ(testutil::ReadFile("PlotSite/Process.dat"), "new\r\n");
  // The old spelling on disk wins over the program's; otherwise two files differing only in case
  // would remain.
  EXPECT_FALSE(fs::exists("PlotSite/PROCESS.dat"));
  {
    InputFile in(3, "PLOTSITE\\process.dat");
    std::string line;
    ASSERT_TRUE(in.NextLine(line));
    EXPECT_EQ(line, "new");
    // Name gives the spelling asked for, with slashes, and not the one found on disk.
    EXPECT_EQ(in.Name(), "PLOTSITE/process.dat");
  }
  // Reports name the file as the program spelled it.
  EXPECT_EQ(ReportOf([] {
              InputFile in(3, "PLOTSITE\\process.dat");
              SkipLines(in, 2);
            }),
            "end-of-file during read, unit 3, file PLOTSITE/process.dat, after line 1");
}

TEST_F(Files, CorrectFileReadManyTimes) {
  std::string text;
  for (int r = 0; r < 28; ++r) {
    for (int c = 0; c < 12; ++c) {
      text += ' ';
      // The value tells its row and column: row 27, column 11 is 0.5 + 0.27 + 11 = 11.77, written
      // with six decimals.
      text += std::to_string(0.5 + r * 0.01 + c);
      if (c != 11) text += ',';
    }
    text += "\r\n";
  }
  fs::create_directory("PlotSite");
  testutil::WriteFile("PlotSite/CORRECT.dat", text);
  float table[28][12];
  for (int year = 0; year < 200; ++year) {
    InputFile in(1, "PlotSite\\CORRECT.dat");
    for (auto& row : table) {
      std::vector<InVar> vars;
      // The items point into the table, so ReadFree stores each row's 12 numbers directly in
      // place.
      for (float& x : row) vars.emplace_back(&x);
      ReadFree(in, vars);
    }
    in.Close();
  }
  // The last element is right only if all 28 reads stayed in step with the lines. The comparison
  // allows for rounding, since the text was computed in double and read as float.
  EXPECT_FLOAT_EQ(table[27][11], 0.5f + 0.27f + 11.0f);
}

}  // namespace
