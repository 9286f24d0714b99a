#pragma once
// The game's side of the platform's application object: the host calls these.

namespace game {

// Start-up: configures the director and search paths and runs the first scene.
bool applicationDidFinishLaunching();
// The app goes to the background / comes back.
void applicationDidEnterBackground();
void applicationWillEnterForeground();

// Where the exit question stands, for a desktop window's close: on show; behind the
// parental gate, which takes the back key for itself; hidden, for the back key to ask; or
// not in this scene at all (the start scene and the splash).
enum class ExitQuestion { OnShow, BehindGate, Hidden, None };
ExitQuestion exitQuestion();

} // namespace game
