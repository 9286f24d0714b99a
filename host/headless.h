#pragma once
// The headless host: no window and no sound device, a fixed clock (one frame = 1/30 s of
// game time, run as fast as the machine allows), input from a script, drawing off-screen
// at the --screen size whenever something reads the screen.
#include "host/options.h"

namespace host {

// Exit status: 0 when the script ends or quits (or the game ends itself), 2 for a bad
// script or option (nothing run), 3 when a node path finds nothing, 130 when interrupted
// (SIGINT, SIGTERM) between two frames.
int runHeadless(const Options& options);

} // namespace host
