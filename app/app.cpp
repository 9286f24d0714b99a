#include "app/app.h"

#include "engine/director.h"
#include "engine/files.h"
#include "engine/sprite.h"

namespace game {

// A stand-in first scene until the game's own start-up is in place.
bool applicationDidFinishLaunching() {
    auto& d = engine::director();
    d.setFrameInterval(1.0 / 30);
    for (const char* path : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"})
        engine::files().addSearchPath(path);
    auto scene = engine::Scene::create();
    auto layer = engine::Layer::create();
    layer->setName("Placeholder");
    scene->addChild(layer);
    d.runWithScene(scene);
    return true;
}

void applicationDidEnterBackground() { engine::director().pause(); }
void applicationWillEnterForeground() { engine::director().resume(); }

} // namespace game
