#pragma once
// Level 5, tailor shop: not built yet. Its factory gives the placeholder scene, which names
// the level and offers the home button.
#include "engine/node.h"

class GamePlaySceneTailorShop {
public:
    static engine::ScenePtr createScene();
};
