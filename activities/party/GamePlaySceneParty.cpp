#include "activities/party/GamePlaySceneParty.h"

#include "app/placeholder.h"

engine::ScenePtr GamePlaySceneParty::createScene() { return PlaceholderScene::createScene("GamePlaySceneParty", 10, false); }
