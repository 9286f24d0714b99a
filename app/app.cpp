#include "app/app.h"

#include "app/keys.h"
#include "app/scenes.h"
#include "base/ParentalGate.h"
#include "base/bridge.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "promotion/ExitDialogLayer.h"

namespace game {

bool applicationDidFinishLaunching() {
    // The colour, depth and stencil formats, the view and its statistics overlay belong to
    // the host's window; what the game fixes is the frame rate and the design space.
    auto& d = engine::director();
    d.setFrameInterval(1.0 / 30);
    for (const char* path : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"})
        engine::files().addSearchPath(path);
    bridge::install();
    auto first = scenes::policy();
    engine::settings().setBool(keys::isAdLoaded, false);
    d.runWithScene(first);
    return true;
}

void applicationDidEnterBackground() { engine::director().pause(); }
void applicationWillEnterForeground() { engine::director().resume(); }

ExitQuestion exitQuestion() {
    if (ExitDialogLayer::questionOnShow()) return ExitQuestion::OnShow;
    if (ParentalGate::showing()) return ExitQuestion::BehindGate;
    return ExitDialogLayer::anyOnStage() ? ExitQuestion::Hidden : ExitQuestion::None;
}

} // namespace game
