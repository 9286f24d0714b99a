#include "activities/grooming/GamePlaySceneHairStyling.h"

#include "app/placeholder.h"

engine::ScenePtr GamePlaySceneHairStyling::createScene() { return PlaceholderScene::createScene("GamePlaySceneHairStyling", 3, false); }
