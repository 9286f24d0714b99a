#include "activities/crafting/GamePlaySceneCrownMaking.h"

#include "app/placeholder.h"

engine::ScenePtr GamePlaySceneCrownMaking::createScene() { return PlaceholderScene::createScene("GamePlaySceneCrownMaking", 7, false); }
