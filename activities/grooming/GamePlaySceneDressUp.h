#pragma once
// Level 6, dress-up: not built yet. Its factory gives the placeholder scene, which names
// the level and offers the home button.
#include "engine/node.h"

class GamePlaySceneDressUp {
public:
    static engine::ScenePtr createScene();
};
