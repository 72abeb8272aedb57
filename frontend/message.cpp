#include "frontend/message.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "records/records.h"

namespace tarnell {

namespace {

constexpr std::string_view kMessageFont = "t'Tms Rmn'h15w10b";
constexpr int kCharWidth = 10;   // of kMessageFont [pixels]
constexpr int kLineHeight = 22;  // distance between message lines [pixels]

// Splits at '\n' and wraps every line into rows of whole characters that show at most
// `columns` bytes (a blank ending a row may stand one past them): a row ends after its last
// blank, so words stay whole; only a run without blanks longer than a row is broken, between
// two of its characters. The rows hold every byte of the line.
std::vector<std::string> WrapLines(std::string_view text, size_t columns) {
  std::vector<std::string> lines;
  columns = std::max<size_t>(columns, 10);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    do {
      size_t row = records::GbkWholePrefix(line, columns);
      if (row < line.size()) {
        if (line[row] == ' ') {
          ++row;  // the blank after a full row ends it: the next row starts with a word
        } else {
          const size_t blank = line.substr(0, row).rfind(' ');
          if (blank != std::string_view::npos && blank > 0) row = blank + 1;
        }
      }
      lines.emplace_back(line.substr(0, row));
      line.remove_prefix(row);
    } while (!line.empty());
    start = end + 1;
  }
  return lines;
}

// The lines of a report as they are shown: split at '\n' and '\r', blank lines left out.
std::vector<std::string> ReportLines(std::string_view report) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = report.size();
    const std::string_view whole = report.substr(start, end - start);
    std::string line(whole.substr(0, records::GbkWholePrefix(whole, kReportLineBytes)));
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, size_t from) {
  std::string text;
  for (size_t i = from; i < lines.size(); ++i) {
    if (!text.empty()) text += '\n';
    text += lines[i];
  }
  return text;
}

void ShowPage(platform::GraphicsWindow& gw, std::string_view text, std::string_view report,
              std::string_view prompt) {
  if (gw.EnterGraphicsMode() == 0) return;

  int16_t width = 0, height = 0;
  gw.GetScreenSize(width, height);
  const int left = width / 10;
  const int top = height / 5;
  gw.RegisterFonts();
  gw.SelectFont(kMessageFont);
  gw.SetBackgroundColour(15);
  gw.ClearScreen();

  const size_t columns = static_cast<size_t>(std::max(1, (width - 2 * left) / kCharWidth));
  int y = top;
  const auto drawLines = [&](std::string_view lines) {
    for (const std::string& line : WrapLines(lines, columns)) {
      gw.MoveToPixel(static_cast<int16_t>(left), static_cast<int16_t>(y));
      gw.DrawText(line);
      y += kLineHeight;
    }
  };
  gw.SetDrawColour(12);
  drawLines(text);
  if (!report.empty()) {
    gw.SetDrawColour(0);
    drawLines(report);
  }
  gw.SetDrawColour(9);
  gw.MoveToPixel(static_cast<int16_t>(left), static_cast<int16_t>(y + kLineHeight));
  gw.DrawText(prompt);
  gw.SetTextColour(9);
  gw.ReadTypedLine();
}

}  // namespace

void ShowMessage(platform::GraphicsWindow& gw, std::string_view text, std::string_view prompt) {
  ShowMessageWithReport(gw, text, {}, prompt);
}

void ShowMessageWithReport(platform::GraphicsWindow& gw, std::string_view text, std::string_view report,
                           std::string_view prompt) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  ShowPage(gw, text, report, prompt);
}

std::string LastReportLines(std::string_view report, size_t count) {
  const std::vector<std::string> lines = ReportLines(report);
  return Joined(lines, lines.size() > count ? lines.size() - count : 0);
}

std::string ReportLinesWith(std::string_view report, std::string_view mark) {
  std::vector<std::string> lines = ReportLines(report);
  std::erase_if(lines, [&](const std::string& line) { return line.find(mark) == std::string::npos; });
  return Joined(lines, 0);
}

}  // namespace tarnell
