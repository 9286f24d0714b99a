#pragma once
// Level 10, party: not built yet. Its factory gives the placeholder scene, which names
// the level and offers the home button.
#include "engine/node.h"

class GamePlaySceneParty {
public:
    static engine::ScenePtr createScene();
};
