// The message screen: the one place where the front end tells the user something that
// went wrong (a report of a reader, a failed model run, a broken parameter file). The
// text goes to standard error as well, since a full-screen window hides the terminal.
#pragma once

#include <string_view>

#include "platform/graphics.h"

namespace tarnell {

inline constexpr std::string_view kContinuePrompt = "Press Enter to return to the menu";
inline constexpr std::string_view kEndPrompt = "Press Enter to end the program";

// Writes `text` (lines separated by '\n') to standard error, then shows it on a fresh
// white page with `prompt` below it and waits for one typed line. When the graphics mode
// cannot be set, the text goes to standard error only and nothing is read.
// Throws platform::InputClosed when no line can come.
void ShowMessage(platform::GraphicsWindow& gw, std::string_view text, std::string_view prompt = kContinuePrompt);

}  // namespace tarnell
