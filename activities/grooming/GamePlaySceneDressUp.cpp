#include "activities/grooming/GamePlaySceneDressUp.h"

#include "app/placeholder.h"

engine::ScenePtr GamePlaySceneDressUp::createScene() { return PlaceholderScene::createScene("GamePlaySceneDressUp", 6, false); }
