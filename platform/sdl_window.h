// The front end's real window: full-screen at the desktop size. SDL's event loop runs on
// the process's first thread; the program (menu, readers, charts) runs on a second thread
// and draws through the GraphicsWindow it is given. Closing the window ends the program.
#pragma once

#include <functional>

#include "platform/graphics.h"

namespace platform {

// Runs `program` with a presenter onto the real window and returns its exit code. When no
// window can be opened, `program` still runs, with a presenter whose graphics mode fails.
int RunInWindow(const std::function<int(Presenter&)>& program);

}  // namespace platform
