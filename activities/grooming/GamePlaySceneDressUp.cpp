/*
 * Fills in the dressing room on top of the shared free-play scene: a table of files, sounds and
 * idle moves, the sprites of the princess that can be re-skinned, and the extra work for a dress.
 * A picked dress queues its number, and its landing takes that number off again to put the
 * matching lower part on her.
 */
#include "activities/grooming/GamePlaySceneDressUp.h"

#include "engine/sprite.h"

namespace {

constexpr const char* kGirlFile = "DressUpGirl.csb";

const FreePlayRoom kRoom{
    .mainFile = "DressUp.csb",
    .girlFile = kGirlFile,
    .startSound = "sounds/DressUpstart.mp3",
    .categorySound = "sounds/DressUpselection.mp3",
    .itemSounds = "sounds/DressUp/",
    .slotX = 67,
    .folders = {"DressUp/AppledItem1/", "DressUp/AppledItem2/", "DressUp/AppledItem3/", "DressUp/AppledItem4/"},
    .idle = {{0.5f, "Breath"}, {2.5f, "MagicWorking"}},
    .idleRest = 4.0f,
};

// Gives null when the node found is no sprite, so itemLanded tests its sprites before use.
engine::Sprite* spriteAt(engine::Node* parent, std::initializer_list<std::string_view> path) {
    return dynamic_cast<engine::Sprite*>(engine::pathOrReport(parent, path, kGirlFile));
}

} // namespace

GamePlaySceneDressUp::GamePlaySceneDressUp() : FreePlayScene(6, "GamePlaySceneDressUp", kRoom) {}

void GamePlaySceneDressUp::findTargets() {
    engine::Node* body = engine::pathOrReport(girlNode, {"MainBone", "BodyBone"}, kGirlFile);
    engine::Node* face = engine::childOrReport(body, "FaceBone", kGirlFile);
    lensNode = engine::pathOrReport(face, {"lenBone", "len"}, kGirlFile);
    lowerDressNode = spriteAt(body, {"DressBone2", "Dress2"});
    // The place in this list is the category number: Dress1 stays first because kDressCategory is
    // 0.
    targetNodes = {spriteAt(body, {"DressBone1", "Dress1"}), spriteAt(body, {"DressBone1", "item2"}),
                   spriteAt(face, {"EarBone", "item3"}), spriteAt(face, {"HairBone", "item4"})};
}

void GamePlaySceneDressUp::itemPicked(int category, int item, const std::string& picture) {
    FreePlayScene::itemPicked(category, item, picture);
    chosenItem = item;
    if (category == kDressCategory) dressesInFlight_.push_back(item + 1);
}

void GamePlaySceneDressUp::itemLanded(int category) {
    if (category != kDressCategory) return;
    int number = chosenItem + 1;
    // Dress item 3 queues 4; if item 7 of another category is picked during the flight, chosenItem
    // is 7 but the queue still gives 4.
    if (!dressesInFlight_.empty()) {
        number = dressesInFlight_.front();
        dressesInFlight_.pop_front();
    }
    playEffect("sounds/MakeUp/1.mp3", false);
    if (engine::Sprite* dress = targetNodes[kDressCategory]) dress->setPosition(kDressPosition);
    if (!lowerDressNode) return;
    lowerDressNode->setPicture("DressUp/DressDown/" + std::to_string(number) + ".png");
    lowerDressNode->setPosition(kLowerDressPosition);
    lowerDressNode->setVisible(true);
}
