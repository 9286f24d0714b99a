#include "activities/party/GamePlaySceneFoodMaking.h"

#include "app/placeholder.h"

engine::ScenePtr GamePlaySceneFoodMaking::createScene() { return PlaceholderScene::createScene("GamePlaySceneFoodMaking", 9, false); }
