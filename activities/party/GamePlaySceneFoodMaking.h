#pragma once
// Level 9, food making: not built yet. Its factory gives the placeholder scene, which names
// the level and offers the home button.
#include "engine/node.h"

class GamePlaySceneFoodMaking {
public:
    static engine::ScenePtr createScene();
};
