#pragma once
// The window host: an SDL window (resizable, accelerated renderer) onto which the design
// space is stretched, real sound, and a frame loop paced at 30 frames a second of real
// time. The mouse is one finger; Esc and Backspace are the back key; losing and regaining
// the focus sends the app to the background and back. Closing the window ends the run.
#include "host/options.h"

namespace host {

// Exit status 0 when the window is closed, the game ends itself or --quit-after runs out;
// 2 for options that cannot be used; 1 when no window can be opened.
int runWindow(const Options& options);

} // namespace host
