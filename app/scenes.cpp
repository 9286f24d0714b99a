/*
 * Forwards each request for a scene to the createScene of the class that implements it, so callers
 * need none of the scene headers. Fixed screens have a function each, while activities are chosen
 * by level number. The name table and the switch in level describe the same ten activities and
 * must be kept in step.
 */
#include "app/scenes.h"

#include "activities/crafting/GamePlaySceneCrownMaking.h"
#include "activities/crafting/GamePlaySceneNeckleMaking.h"
#include "activities/crafting/GamePlaySceneTailorShop.h"
#include "activities/grooming/GamePlaySceneDressUp.h"
#include "activities/grooming/GamePlaySceneHairStyling.h"
#include "activities/grooming/GamePlaySceneMakeUp.h"
#include "activities/grooming/GamePlaySceneSpa.h"
#include "activities/party/GamePlaySceneFoodMaking.h"
#include "activities/party/GamePlaySceneInvitation.h"
#include "activities/party/GamePlaySceneParty.h"
#include "shell/GamePlaySceneSelection.h"
#include "shell/GamePlaySceneSnapShot.h"
#include "shell/MainMenu.h"
#include "shell/Policy.h"
#include "shell/Splash.h"

namespace scenes {

namespace {
// Ordered by level and indexed from zero: level 5 reads entry 4, GamePlaySceneTailorShop.
constexpr const char* kLevelClasses[10] = {
    "GamePlaySceneInvitation",  "GamePlaySceneSpa",         "GamePlaySceneHairStyling", "GamePlaySceneMakeUp",
    "GamePlaySceneTailorShop",  "GamePlaySceneDressUp",     "GamePlaySceneCrownMaking", "GamePlaySceneNeckleMaking",
    "GamePlaySceneFoodMaking",  "GamePlaySceneParty",
};
} // namespace

// Nothing is cached in these factories: each call runs createScene again, with whatever setup that
// does.
engine::ScenePtr policy() { return Policy::createScene(); }
engine::ScenePtr splash() { return Splash::createScene(); }
engine::ScenePtr mainMenu() { return MainMenu::createScene(); }
engine::ScenePtr selection() { return GamePlaySceneSelection::createScene(); }
engine::ScenePtr snapShot() { return GamePlaySceneSnapShot::createScene(); }

// The result points to a string literal, so it is never null and must not be freed.
const char* levelClassName(int n) { return n >= 1 && n <= 10 ? kLevelClasses[n - 1] : ""; }

engine::ScenePtr level(int n) {
    // Without this check the default case below would turn 0 or 11 into the party.
    if (n < 1 || n > 10) return nullptr;
    switch (n) {
    case 1: return GamePlaySceneInvitation::createScene();
    case 2: return GamePlaySceneSpa::createScene();
    case 3: return GamePlaySceneHairStyling::createScene();
    case 4: return GamePlaySceneMakeUp::createScene();
    case 5: return GamePlaySceneTailorShop::createScene();
    case 6: return GamePlaySceneDressUp::createScene();
    case 7: return GamePlaySceneCrownMaking::createScene();
    case 8: return GamePlaySceneNeckleMaking::createScene();
    case 9: return GamePlaySceneFoodMaking::createScene();
    default: return GamePlaySceneParty::createScene();
    }
}

} // namespace scenes
