#pragma once
// What the host was told at launch that the game may ask about. The promotion and privacy
// hosts have no built-in value: empty means none is set.
#include <string>

namespace engine {

struct LaunchOptions {
    int startLevel = 0;        // 1..10: hand over straight to that level after the start values
    std::string promoHost;     // HOST[:PORT] of the promotion server
    std::string privacyHost;   // HOST[:PORT] of the privacy page
    bool endRequested = false; // the game asked to end the process (exit dialog's "yes")
};

LaunchOptions& launchOptions();

// The game ends the app: the host finishes the frame, keeps the stored settings intact
// and exits with status 0.
void requestEnd();

} // namespace engine
