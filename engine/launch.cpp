/*
 * Keeps one process-wide set of launch options, where requestEnd() merely raises a flag.
 */
#include "engine/launch.h"

#include "engine/trace.h"

namespace engine {

LaunchOptions& launchOptions() {
    static LaunchOptions options;
    return options;
}

void requestEnd() {
    log("the game asked to end");
    launchOptions().endRequested = true;
}

} // namespace engine
