#include "activities/ActivityFreePlay.h"

#include "engine/action.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

FreePlayScene::FreePlayScene(int level, std::string className, const FreePlayRoom& room)
    : ActivityScene(level, std::move(className), room.mainFile), room_(room) {}

void FreePlayScene::buildScene() {
    const char* mainFile = room_.mainFile;
    categoryEnabled.fill(false);
    gridOpen = false;
    cameraEnabled = false;
    currentCategory = 0;
    currentPage = 0;

    curtainNode = engine::childOrReport(rootNode, "CurtinBg", mainFile);
    curtainTimeline = engine::runHeldTimeline(curtainNode, "DressUpCurtin.csb");
    curtainTimeline->play("CurtinAni", true);

    girlNode = engine::childOrReport(rootNode, "girl", mainFile);
    girlTimeline = engine::runHeldTimeline(girlNode, room_.girlFile);
    findTargets();
    if (lensNode) lensRestPosition = lensNode->position();

    grid = engine::childOrReport(rootNode, "grid", mainFile);
    for (int b = 0; b < 2; ++b)
        pageButtonNodes[size_t(b)] = engine::childOrReport(grid, "gridbtn" + std::to_string(b + 1), mainFile);
    for (int k = 0; k < 4; ++k)
        categoryButtonNodes[size_t(k)] = engine::childOrReport(rootNode, "btn" + std::to_string(k + 1), mainFile);

    categoryCount = 4;
    pageCount = 4;
    itemsPerPage = 3;
    for (int c = 0; c < 4; ++c) categoryFolders[size_t(c)] = room_.folders[size_t(c)];
    buildGrid();
}

// Item number n = 3 x page + slot + 1 of each category, tagged n - 1; the sprites start
// visible inside the grid, which the scene file keeps hidden.
void FreePlayScene::buildGrid() {
    for (int c = 0; c < categoryCount; ++c)
        for (int p = 0; p < pageCount; ++p)
            for (int s = 0; s < itemsPerPage; ++s) {
                const int number = 3 * p + s + 1;
                auto item = engine::Sprite::create(categoryFolders[size_t(c)] + "Small/" + std::to_string(number) + ".png");
                item->setPosition(room_.slotX, kSlotY[s]);
                itemSprites[size_t(c * 100 + p * 10 + s)] = item.get();
                grid->addChild(item, 2, number - 1);
            }
}

void FreePlayScene::startScene() {
    using namespace engine;
    playEffect(room_.startSound, false);
    runAction(timed({{3.0f, [this] {
                          rootTimeline->play("ButtonAni", true);
                          categoryEnabled.fill(true);
                          cameraEnabled = true;
                      }}}));
    std::vector<ActionPtr> idle;
    for (const auto& [wait, animation] : room_.idle) {
        idle.push_back(delay(wait));
        idle.push_back(call([this, animation = animation] { girlTimeline->play(animation, false); }));
    }
    idle.push_back(delay(room_.idleRest));
    runAction(repeatForever(sequence(std::move(idle))));
}

std::vector<engine::Node*> FreePlayScene::photoControls() {
    return {categoryButtonNodes.begin(), categoryButtonNodes.end()};
}

// --- touches ---------------------------------------------------------------------------

bool FreePlayScene::touchBegan(engine::Touch&, engine::Vec2 point) {
    iMover(kEyeRange, lensNode, lensRestPosition, point);
    tinyExplosion->setPosition(point);
    tinyExplosion->resetSystem();
    // A tap on a category or page button leaves the touch unclaimed.
    if (tapCategoryButton(point)) return false;
    if (tapPageButton(point)) return false;
    if (gridOpen) pickItem(point);
    return true;
}

void FreePlayScene::touchMoved(engine::Touch&, engine::Vec2 point) {
    iMover(kEyeRange, lensNode, lensRestPosition, point);
    tinyExplosion->setPosition(point);
}

void FreePlayScene::touchEnded(engine::Touch&, engine::Vec2) {
    tinyExplosion->stopSystem();
    if (lensNode) lensNode->setPosition(lensRestPosition);
}

// Every hit test below asks that the node be shown: a button or item inside the hidden
// grid, or hidden by the photo, is not there for the finger.
bool FreePlayScene::tapCategoryButton(engine::Vec2 point) {
    for (int k = 0; k < 4; ++k) {
        engine::Node* button = categoryButtonNodes[size_t(k)];
        if (!categoryEnabled[size_t(k)] || !button->isShown() || !button->boundingBox().contains(point)) continue;
        currentCategory = k;
        grid->setVisible(true);
        gridFun();
        playEffect(room_.categorySound, false);
        gridOpen = true;
        return true;
    }
    return false;
}

bool FreePlayScene::tapPageButton(engine::Vec2 point) {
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

bool FreePlayScene::pickItem(engine::Vec2 point) {
    for (int p = 0; p < pageCount; ++p)
        for (int s = 0; s < itemsPerPage; ++s) {
            engine::Sprite* item = itemSprites[size_t(currentCategory * 100 + p * 10 + s)];
            if (!item || !item->isShown() || !getChildRect(grid, item).contains(point)) continue;
            const int i = 3 * p + s;
            gridOpen = false;
            itemChosen(i);
            playEffect(room_.itemSounds + std::to_string(i) + ".mp3", false);
            updateTexture(currentCategory, categoryFolders[size_t(currentCategory)] + std::to_string(i + 1) + ".png",
                          item, targetNodes[size_t(currentCategory)]);
            gridFunOut();
            if (++chosenCount == kChoicesToFinish) showFinished();
            return true;
        }
    return false;
}

// The pulse of the level-complete popup's buttons, on the button that leads on.
void FreePlayScene::showFinished() {
    if (!nextButton) return;
    scaleUpDown(nextButton, 0.3f, 1.1f, 1.0f);
    if (!finishedSparkle) finishedSparkle = addEffect("particles/starsExplosion.plist", nextButton->position(), 6);
    if (finishedSparkle) finishedSparkle->resetSystem();
}
