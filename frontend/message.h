// The message screen: the one place where the front end tells the user something that
// went wrong (a report of a reader, a failed model run, a broken parameter file). The
// text goes to standard error as well, since a full-screen window hides the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/graphics.h"

namespace tarnell {

inline constexpr std::string_view kContinuePrompt = "Press Enter to return to the menu";
inline constexpr std::string_view kEndPrompt = "Press Enter to end the program";

// Writes `text` (lines separated by '\n') to standard error, then shows it on a fresh
// white page with `prompt` below it and waits for one typed line; a line too long for the
// page is wrapped at its blanks, and always between whole characters. When the graphics mode
// cannot be set, the text goes to standard error only and nothing is read.
// Throws platform::InputClosed when no line can come.
void ShowMessage(platform::GraphicsWindow& gw, std::string_view text, std::string_view prompt = kContinuePrompt);

// As ShowMessage, with `report` (lines separated by '\n') drawn in black under the text.
// The report is on standard error already (the model program's own words), so only the
// text is written there.
void ShowMessageWithReport(platform::GraphicsWindow& gw, std::string_view text, std::string_view report,
                           std::string_view prompt = kContinuePrompt);

inline constexpr size_t kReportLines = 8;        // lines of a report shown under a message
inline constexpr size_t kReportLineBytes = 200;  // of one such line, the rest is cut

// The last `count` lines of a program's standard error that hold anything but blanks, joined
// by '\n'. A carriage return ends a line too; control bytes are shown as '?'; each line is
// cut to at most kReportLineBytes, between whole characters.
std::string LastReportLines(std::string_view report, size_t count = kReportLines);

// The lines of a report that hold `mark`, in the same form.
std::string ReportLinesWith(std::string_view report, std::string_view mark);

}  // namespace tarnell
