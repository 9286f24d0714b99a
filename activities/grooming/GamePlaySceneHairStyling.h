#pragma once
// Level 3, hair styling: not built yet. Its factory gives the placeholder scene, which names
// the level and offers the home button.
#include "engine/node.h"

class GamePlaySceneHairStyling {
public:
    static engine::ScenePtr createScene();
};
