#pragma once
// Level 7, crown making: not built yet. Its factory gives the placeholder scene, which names
// the level and offers the home button.
#include "engine/node.h"

class GamePlaySceneCrownMaking {
public:
    static engine::ScenePtr createScene();
};
