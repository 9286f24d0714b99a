#pragma once
// Level 8, necklace making: not built yet. Its factory gives the placeholder scene, which names
// the level and offers the home button.
#include "engine/node.h"

class GamePlaySceneNeckleMaking {
public:
    static engine::ScenePtr createScene();
};
