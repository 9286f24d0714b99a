#include "app/scenes.h"

#include "app/placeholder.h"
#include "shell/Policy.h"

namespace scenes {

namespace {
constexpr const char* kLevelClasses[10] = {
    "GamePlaySceneInvitation",  "GamePlaySceneSpa",         "GamePlaySceneHairStyling", "GamePlaySceneMakeUp",
    "GamePlaySceneTailorShop",  "GamePlaySceneDressUp",     "GamePlaySceneCrownMaking", "GamePlaySceneNeckleMaking",
    "GamePlaySceneFoodMaking",  "GamePlaySceneParty",
};
} // namespace

engine::ScenePtr policy() { return Policy::createScene(); }
engine::ScenePtr splash() { return PlaceholderScene::createScene("Splash", 0, true); }
engine::ScenePtr mainMenu() { return PlaceholderScene::createScene("MainMenu", 0, false); }
engine::ScenePtr selection() { return PlaceholderScene::createScene("GamePlaySceneSelection", 0, true); }
engine::ScenePtr snapShot() { return PlaceholderScene::createScene("GamePlaySceneSnapShot", 0, true); }

const char* levelClassName(int n) { return n >= 1 && n <= 10 ? kLevelClasses[n - 1] : ""; }

engine::ScenePtr level(int n) {
    if (n < 1 || n > 10) return nullptr;
    return PlaceholderScene::createScene(kLevelClasses[n - 1], n, false);
}

} // namespace scenes
