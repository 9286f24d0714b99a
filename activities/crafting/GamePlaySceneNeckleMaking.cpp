#include "activities/crafting/GamePlaySceneNeckleMaking.h"

#include "app/placeholder.h"

engine::ScenePtr GamePlaySceneNeckleMaking::createScene() { return PlaceholderScene::createScene("GamePlaySceneNeckleMaking", 8, false); }
