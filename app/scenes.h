#pragma once
// The scene factories and the level table: the one place through which a scene names the
// scene that follows it. Scenes whose own code is not written yet lead to a placeholder
// that names what it stands for and offers the home button.
#include "engine/node.h"

namespace scenes {

engine::ScenePtr policy();
engine::ScenePtr splash();
engine::ScenePtr mainMenu();
engine::ScenePtr selection();
engine::ScenePtr snapShot();
// The activity of a level 1..10 (1 invitation ... 10 party); null for any other number.
engine::ScenePtr level(int n);
// The class name of a level's activity scene, or "" outside 1..10.
const char* levelClassName(int n);

} // namespace scenes
