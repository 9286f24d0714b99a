#include "app/scenes.h"

#include "activities/grooming/GamePlaySceneMakeUp.h"
#include "activities/grooming/GamePlaySceneSpa.h"
#include "activities/party/GamePlaySceneInvitation.h"
#include "app/placeholder.h"
#include "shell/GamePlaySceneSelection.h"
#include "shell/GamePlaySceneSnapShot.h"
#include "shell/MainMenu.h"
#include "shell/Policy.h"
#include "shell/Splash.h"

namespace scenes {

namespace {
constexpr const char* kLevelClasses[10] = {
    "GamePlaySceneInvitation",  "GamePlaySceneSpa",         "GamePlaySceneHairStyling", "GamePlaySceneMakeUp",
    "GamePlaySceneTailorShop",  "GamePlaySceneDressUp",     "GamePlaySceneCrownMaking", "GamePlaySceneNeckleMaking",
    "GamePlaySceneFoodMaking",  "GamePlaySceneParty",
};
} // namespace

engine::ScenePtr policy() { return Policy::createScene(); }
engine::ScenePtr splash() { return Splash::createScene(); }
engine::ScenePtr mainMenu() { return MainMenu::createScene(); }
engine::ScenePtr selection() { return GamePlaySceneSelection::createScene(); }
engine::ScenePtr snapShot() { return GamePlaySceneSnapShot::createScene(); }

const char* levelClassName(int n) { return n >= 1 && n <= 10 ? kLevelClasses[n - 1] : ""; }

engine::ScenePtr level(int n) {
    if (n < 1 || n > 10) return nullptr;
    switch (n) {
    case 1: return GamePlaySceneInvitation::createScene();
    case 2: return GamePlaySceneSpa::createScene();
    case 4: return GamePlaySceneMakeUp::createScene();
    default: break;
    }
    return PlaceholderScene::createScene(kLevelClasses[n - 1], n, false);
}

} // namespace scenes
