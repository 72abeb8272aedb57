/*
 * Puts a report on standard error first, so that it is out even without a graphics mode, then on a
 * cleared page, wrapped to the page width, until a line is typed. ShowMessage sets its own font
 * and colours and leaves them set.
 */
#include "frontend/message.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tarnell {

namespace {

constexpr std::string_view kMessageFont = "t'Tms Rmn'h15w10b";
constexpr int kCharWidth = 10;   // of kMessageFont [pixels]
constexpr int kLineHeight = 22;  // distance between message lines [pixels]

// Splits at '\n' and wraps every line at `columns` bytes.
std::vector<std::string> WrapLines(std::string_view text, size_t columns) {
  std::vector<std::string> lines;
  columns = std::max<size_t>(columns, 10);
  size_t start = 0;
  // With <= an empty text, or one ending in '\n', still gives a last empty line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // The body runs once even for an empty line, which keeps blank lines; 25 bytes at 10 columns
    // become 10, 10 and 5.
    do {
      lines.emplace_back(line.substr(0, columns));
      line.remove_prefix(std::min(columns, line.size()));
    } while (!line.empty());
    start = end + 1;
  }
  return lines;
}

}  // namespace

void ShowMessage(platform::GraphicsWindow& gw, std::string_view text, std::string_view prompt) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
  if (gw.EnterGraphicsMode() == 0) return;

  int16_t width = 0, height = 0;
  gw.GetScreenSize(width, height);
  const int left = width / 10;
  const int top = height / 5;
  gw.RegisterFonts();
  gw.SelectFont(kMessageFont);
  gw.SetBackgroundColour(15);
  gw.ClearScreen();

  // A width of 1024 gives a margin of 102 on each side and (1024 - 204) / 10 = 82 columns.
  const size_t columns = static_cast<size_t>(std::max(1, (width - 2 * left) / kCharWidth));
  int y = top;
  gw.SetDrawColour(12);
  for (const std::string& line : WrapLines(text, columns)) {
    gw.MoveToPixel(static_cast<int16_t>(left), static_cast<int16_t>(y));
    gw.DrawText(line);
    y += kLineHeight;
  }
  gw.SetDrawColour(9);
  // y already stands one line past the text, so this leaves one line blank above the prompt.
  gw.MoveToPixel(static_cast<int16_t>(left), static_cast<int16_t>(y + kLineHeight));
  gw.DrawText(prompt);
  gw.SetTextColour(9);
  gw.ReadTypedLine();
}

}  // namespace tarnell
