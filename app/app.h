#pragma once
// The game's side of the platform's application object: the host calls these.

namespace game {

// Start-up: configures the director and search paths and runs the first scene.
bool applicationDidFinishLaunching();
// The app goes to the background / comes back.
void applicationDidEnterBackground();
void applicationWillEnterForeground();

} // namespace game
