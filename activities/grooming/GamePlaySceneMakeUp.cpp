/*
 * Tells the shared free play base which files, sounds and folders to use, finds the four face
 * sprites that chosen items re-skin, and moves the lens to its new rest position when one lands.
 */
#include "activities/grooming/GamePlaySceneMakeUp.h"

#include "engine/sprite.h"

namespace {

constexpr const char* kGirlFile = "MakeUpGirl.csb";
constexpr int kLensCategory = 2;

const FreePlayRoom kRoom{
    .mainFile = "MakeUp.csb",
    .girlFile = kGirlFile,
    .startSound = "sounds/MakeUpstart.mp3",
    .categorySound = "sounds/Makeselection.mp3",
    .itemSounds = "sounds/MakeUp/",
    .slotX = 69,
    .folders = {"MakeUp/AppledItem1/", "MakeUp/AppledItem2/", "MakeUp/AppledItem3/", "MakeUp/AppledItem4/"},
    .idle = {{0.5f, "Breath"}},
    .idleRest = 2.5f,
};

} // namespace

GamePlaySceneMakeUp::GamePlaySceneMakeUp() : FreePlayScene(4, "GamePlaySceneMakeUp", kRoom) {}

void GamePlaySceneMakeUp::findTargets() {
    engine::Node* face = engine::pathOrReport(girlNode, {"MainBone", "BodyBone", "FaceBone"}, kGirlFile);
    constexpr const char* kNames[4] = {"lip1", "item2", "len", "item3"};
    for (int c = 0; c < 4; ++c) {
        // The lens sits one bone deeper than the other parts, so it needs a path. A part that is
        // not a sprite is stored as null.
        engine::Node* part = c == kLensCategory ? engine::pathOrReport(face, {"lenBone", "len"}, kGirlFile)
                                                : engine::childOrReport(face, kNames[c], kGirlFile);
        targetNodes[size_t(c)] = dynamic_cast<engine::Sprite*>(part);
    }
    lensNode = targetNodes[kLensCategory];
}

void GamePlaySceneMakeUp::itemLanded(int category) {
    if (category != kLensCategory || !lensNode) return;
    lensNode->setPosition(kChosenLensPosition);
    // Both values change together, so the eye's rest point matches the newly placed lens.
    lensRestPosition = kChosenLensPosition;
}
