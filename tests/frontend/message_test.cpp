// What the message screen shows of a program's report: its last lines, cleaned for the page.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/message.h"

namespace {

// Feeds literal reports to the two text helpers behind the message screen and compares the whole
// returned string. LastReportLines runs through a table whose cases pin how lines are split,
// counted, cleaned and cut, and ReportLinesWith is asked for the lines that hold a given mark.
// Neither needs a file or a running program.
TEST(ReportLinesTest, LastLinesWithSomethingInThem) {
  struct Case {
    const char* what;
    std::string report;
    size_t count;
    std::string shown;
  };
  // Has to be longer than kReportLineBytes, or the cutting case would have nothing to cut.
  const std::string longLine(250, 'x');
  const std::vector<Case> cases = {
      {"empty report", "", 8, ""},
      {"only the last ones", "a\nb\nc\nd\n", 2, "c\nd"},
      {"fewer than asked", "a\nb", 8, "a\nb"},
      {"blank lines left out", "a\n\n   \r\nb\n\n", 2, "a\nb"},
      {"a carriage return ends a line", "elevation 1\relevation 2\r\nreport\r\n", 8, "elevation 1\nelevation 2\nreport"},
      {"control bytes as question marks", "tab\there\x1b[0m\n", 8, "tab?here?[0m"},
      {"GBK bytes kept", "\xD1\xF9\xB5\xD8\n", 8, "\xD1\xF9\xB5\xD8"},
      {"a long line cut", longLine + "\n", 8, std::string(tarnell::kReportLineBytes, 'x')},
      {"a long line cut before a character it would halve",
       std::string(tarnell::kReportLineBytes - 1, 'x') + "\xD1\xF9\xB5\xD8\n", 8,
       std::string(tarnell::kReportLineBytes - 1, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(tarnell::LastReportLines(c.report, c.count), c.shown) << c.what;
}

TEST(ReportLinesTest, LinesWithAMarkOnly) {
  const std::string report = "elevation 1500\nOrvane: 2 value fields were written as asterisks\nelevation 1600\n";
  // The match comes back without its line end, and no match gives an empty string.
  EXPECT_EQ(tarnell::ReportLinesWith(report, "asterisks"), "Orvane: 2 value fields were written as asterisks");
  EXPECT_EQ(tarnell::ReportLinesWith(report, "no such words"), "");
}

}  // namespace
