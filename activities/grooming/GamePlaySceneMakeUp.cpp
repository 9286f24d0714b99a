#include "activities/grooming/GamePlaySceneMakeUp.h"

#include "engine/action.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

namespace {

using engine::Vec2;

constexpr const char* kMainFile = "MakeUp.csb";
constexpr const char* kCurtainFile = "DressUpCurtin.csb";
constexpr const char* kGirlFile = "MakeUpGirl.csb";
constexpr int kLevel = 4;

constexpr const char* kFolders[4] = {"MakeUp/AppledItem1/", "MakeUp/AppledItem2/", "MakeUp/AppledItem3/",
                                     "MakeUp/AppledItem4/"};
constexpr const char* kTargetNames[4] = {"lip1", "item2", "len", "item3"};
constexpr int kLensCategory = 2;
// Centres of the three slots of a page, in the grid's own space.
constexpr Vec2 kSlotPositions[3] = {{69, 355}, {69, 227}, {69, 97}};

} // namespace

GamePlaySceneMakeUp::GamePlaySceneMakeUp() : ActivityScene(kLevel, "GamePlaySceneMakeUp", kMainFile) {}

engine::Node* GamePlaySceneMakeUp::lens() const { return targetNodes[kLensCategory]; }

void GamePlaySceneMakeUp::buildScene() {
    categoryEnabled.fill(false);
    gridOpen = false;
    cameraEnabled = false;
    currentCategory = 0;
    currentPage = 0;

    curtainNode = engine::childOrReport(rootNode, "CurtinBg", kMainFile);
    curtainTimeline = engine::runHeldTimeline(curtainNode, kCurtainFile);
    curtainTimeline->play("CurtinAni", true);

    girlNode = engine::childOrReport(rootNode, "girl", kMainFile);
    girlTimeline = engine::runHeldTimeline(girlNode, kGirlFile);

    engine::Node* face = engine::pathOrReport(girlNode, {"MainBone", "BodyBone", "FaceBone"}, kGirlFile);
    for (int c = 0; c < 4; ++c) {
        engine::Node* part = c == kLensCategory ? engine::pathOrReport(face, {"lenBone", "len"}, kGirlFile)
                                                : engine::childOrReport(face, kTargetNames[c], kGirlFile);
        targetNodes[size_t(c)] = dynamic_cast<engine::Sprite*>(part);
    }
    if (lens()) lensRestPosition = lens()->position();

    grid = engine::childOrReport(rootNode, "grid", kMainFile);
    for (int b = 0; b < 2; ++b)
        pageButtonNodes[size_t(b)] = engine::childOrReport(grid, "gridbtn" + std::to_string(b + 1), kMainFile);
    for (int k = 0; k < 4; ++k)
        categoryButtonNodes[size_t(k)] = engine::childOrReport(rootNode, "btn" + std::to_string(k + 1), kMainFile);

    categoryCount = 4;
    pageCount = 4;
    itemsPerPage = 3;
    for (int c = 0; c < 4; ++c) categoryFolders[size_t(c)] = kFolders[c];
    buildGrid();
}

// Item number n = 3 x page + slot + 1 of each category, tagged n - 1; the sprites start
// visible inside the grid, which the scene file keeps hidden.
void GamePlaySceneMakeUp::buildGrid() {
    for (int c = 0; c < categoryCount; ++c)
        for (int p = 0; p < pageCount; ++p)
            for (int s = 0; s < itemsPerPage; ++s) {
                const int number = 3 * p + s + 1;
                auto item = engine::Sprite::create(categoryFolders[size_t(c)] + "Small/" + std::to_string(number) + ".png");
                item->setPosition(kSlotPositions[s]);
                itemSprites[size_t(c * 100 + p * 10 + s)] = item.get();
                grid->addChild(item, 2, number - 1);
            }
}

void GamePlaySceneMakeUp::startScene() {
    using namespace engine;
    playEffect("sounds/MakeUpstart.mp3", false);
    runAction(timed({{3.0f, [this] {
                          rootTimeline->play("ButtonAni", true);
                          categoryEnabled.fill(true);
                          cameraEnabled = true;
                      }}}));
    runAction(repeatForever(sequence(
        {delay(0.5f), call([this] { girlTimeline->play("Breath", false); }), delay(2.5f)})));
}

std::vector<engine::Node*> GamePlaySceneMakeUp::photoControls() {
    return {categoryButtonNodes.begin(), categoryButtonNodes.end()};
}

// --- touches ---------------------------------------------------------------------------

bool GamePlaySceneMakeUp::touchBegan(engine::Touch&, engine::Vec2 point) {
    iMover(kEyeRange, lens(), lensRestPosition, point);
    tinyExplosion->setPosition(point);
    tinyExplosion->resetSystem();
    // A tap on a category or page button leaves the touch unclaimed.
    if (tapCategoryButton(point)) return false;
    if (tapPageButton(point)) return false;
    if (gridOpen) pickItem(point);
    return true;
}

void GamePlaySceneMakeUp::touchMoved(engine::Touch&, engine::Vec2 point) {
    iMover(kEyeRange, lens(), lensRestPosition, point);
    tinyExplosion->setPosition(point);
}

void GamePlaySceneMakeUp::touchEnded(engine::Touch&, engine::Vec2) {
    tinyExplosion->stopSystem();
    if (lens()) lens()->setPosition(lensRestPosition);
}

// Every hit test below asks that the node be shown: a button or item inside the hidden
// grid, or hidden by the photo, is not there for the finger.
bool GamePlaySceneMakeUp::tapCategoryButton(engine::Vec2 point) {
    for (int k = 0; k < 4; ++k) {
        engine::Node* button = categoryButtonNodes[size_t(k)];
        if (!categoryEnabled[size_t(k)] || !button->isShown() || !button->boundingBox().contains(point)) continue;
        currentCategory = k;
        grid->setVisible(true);
        gridFun();
        playEffect("sounds/Makeselection.mp3", false);
        gridOpen = true;
        return true;
    }
    return false;
}

bool GamePlaySceneMakeUp::tapPageButton(engine::Vec2 point) {
    auto hit = [&](engine::Node* button) {
        return button->isShown() && getChildRect(grid, button).contains(point);
    };
    if (hit(pageButtonNodes[0])) {
        currentPage = (currentPage + 1) % pageCount;
    } else if (hit(pageButtonNodes[1])) {
        currentPage = currentPage == 0 ? pageCount - 1 : currentPage - 1;
    } else {
        return false;
    }
    gridFun();
    return true;
}

bool GamePlaySceneMakeUp::pickItem(engine::Vec2 point) {
    for (int p = 0; p < pageCount; ++p)
        for (int s = 0; s < itemsPerPage; ++s) {
            engine::Sprite* item = itemSprites[size_t(currentCategory * 100 + p * 10 + s)];
            if (!item || !item->isShown() || !getChildRect(grid, item).contains(point)) continue;
            const int i = 3 * p + s;
            gridOpen = false;
            playEffect("sounds/MakeUp/" + std::to_string(i) + ".mp3", false);
            updateTexture(currentCategory, categoryFolders[size_t(currentCategory)] + std::to_string(i + 1) + ".png",
                          item, targetNodes[size_t(currentCategory)]);
            gridFunOut();
            return true;
        }
    return false;
}

void GamePlaySceneMakeUp::itemLanded(int category) {
    if (category != kLensCategory || !lens()) return;
    lens()->setPosition(kChosenLensPosition);
    lensRestPosition = kChosenLensPosition;
}
