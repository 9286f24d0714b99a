#pragma once
// A stand-in for a scene whose own code is not written yet: it names what it stands for
// and offers a home button, so the story never leads into a crash.
#include <string>

#include "base/loadAd.h"

class PlaceholderScene : public loadAd {
public:
    static engine::ScenePtr createScene(const std::string& standsFor, int level, bool homeToMainMenu);
    bool init(const std::string& standsFor, int level, bool homeToMainMenu);
    bool onTouchBegan(engine::Touch& touch);

    engine::Sprite* homeButton = nullptr;
    bool homeToMainMenu = false;
};
