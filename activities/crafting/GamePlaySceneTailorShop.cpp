#include "activities/crafting/GamePlaySceneTailorShop.h"

#include "app/placeholder.h"

engine::ScenePtr GamePlaySceneTailorShop::createScene() { return PlaceholderScene::createScene("GamePlaySceneTailorShop", 5, false); }
