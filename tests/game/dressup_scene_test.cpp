// The dress-up scene on a game stage: each item's sound and picture, the dress that brings
// its lower part to fixed places, quick picks landing with their own parts, taps that are
// not claimed, what cannot be hit, the photo, and a layout that a finger can use and that
// puts every part of the outfit where it belongs on the princess.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "activities/grooming/GamePlaySceneDressUp.h"
#include "engine/capture.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/render/offscreen_target.h"
#include "engine/sprite.h"
#include "game/game_stage.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Rect;
using engine::Vec2;
using DressUp = GamePlaySceneDressUp;

const char* const kFolders[4] = {"DressUp/AppledItem1/", "DressUp/AppledItem2/", "DressUp/AppledItem3/",
                                 "DressUp/AppledItem4/"};
std::string picture(int category, int item) { return kFolders[category] + std::to_string(item + 1) + ".png"; }
std::string lowerPicture(int item) { return "DressUp/DressDown/" + std::to_string(item + 1) + ".png"; }

struct DressUpStage {
    test::GameStage stage;
    DressUp* layer = nullptr;
    fs::path data;

    DressUpStage() {
        data = fs::temp_directory_path() / ("gb-dressup-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        stage.files.setWritablePath(data.string());
        engine::capture().failPending();
        auto scene = DressUp::createScene();
        for (auto& child : scene->children())
            if (auto* l = dynamic_cast<DressUp*>(child.get())) layer = l;
        stage.director.replaceScene(scene, 0);
        // Past the loading screen and the 3 s after which the buttons wake.
        stage.seconds(8);
    }
    ~DressUpStage() {
        engine::capture().failPending();
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    static Vec2 centre(Node* n) {
        Rect r = n->worldBoundingBox();
        return {r.midX(), r.midY()};
    }
    void tapAt(Vec2 p) {
        stage.down(p.x, p.y);
        stage.up(p.x, p.y);
        stage.frames(1);
    }
    void tap(Node* n) { tapAt(centre(n)); }
    void tapCategory(int c) { tap(layer->categoryButtonNodes[size_t(c)]); }
    engine::Sprite* item(int category, int page, int slot) const {
        return layer->itemSprites[size_t(category * 100 + page * 10 + slot)];
    }
    // Opens the category, turns to the item's page and taps the item.
    void pick(int category, int itemIndex) {
        tapCategory(category);
        while (layer->currentPage != itemIndex / 3) tap(layer->pageButtonNodes[0]);
        tap(item(category, itemIndex / 3, itemIndex % 3));
    }
    std::vector<std::string> effects() const {
        std::vector<std::string> files;
        for (auto& e : stage.eventsOf("effect")) files.push_back(e["file"]);
        return files;
    }
    size_t countEffect(const std::string& file) const {
        auto all = effects();
        return size_t(std::count(all.begin(), all.end(), file));
    }
    // The flying copies of chosen items: sprites on the scene layer showing that picture.
    std::vector<engine::Sprite*> flyers(const std::string& pictureName) const {
        std::vector<engine::Sprite*> found;
        for (auto& child : layer->children())
            if (auto* s = dynamic_cast<engine::Sprite*>(child.get()); s && s->picture() == pictureName)
                found.push_back(s);
        return found;
    }
    engine::Sprite* dress() const { return layer->targetNodes[DressUp::kDressCategory]; }
};

// --- picks and flights -----------------------------------------------------------------

TEST(DressUpPick, EveryItemPlaysItsSoundAndPutsItsPictureOnItsPartADressWithItsLowerPart) {
    DressUpStage m;
    ASSERT_NE(m.layer, nullptr);
    for (int c = 0; c < 4; ++c)
        for (int i : {0, 5, 7, 11}) {
            SCOPED_TRACE("category " + std::to_string(c) + ", item " + std::to_string(i));
            const bool isDress = c == DressUp::kDressCategory;
            // Wherever the dress and its lower part stood, a dress puts them in their places.
            m.dress()->setPosition(-40, 75);
            m.layer->lowerDressNode->setPosition(12, -300);
            const size_t dressSounds = m.countEffect("sounds/MakeUp/1.mp3");

            m.pick(c, i);
            EXPECT_EQ(m.effects().back(), "sounds/DressUp/" + std::to_string(i) + ".mp3");
            EXPECT_EQ(m.layer->chosenItem, i);
            auto flying = m.flyers(picture(c, i));
            ASSERT_EQ(flying.size(), 1u);
            EXPECT_EQ(flying[0]->scaleX(), 0.5f);
            EXPECT_TRUE(m.layer->grid->worldBoundingBox().contains(flying[0]->position()));
            m.stage.seconds(0.6);
            EXPECT_EQ(m.countEffect("sounds/MakeUp/1.mp3"), dressSounds) << "the dress sound comes after the flight";

            m.stage.seconds(0.2);
            engine::Sprite* part = m.layer->targetNodes[size_t(c)];
            EXPECT_TRUE(part->isVisible());
            EXPECT_EQ(part->picture(), picture(c, i));
            EXPECT_TRUE(m.flyers(picture(c, i)).empty());
            EXPECT_EQ(m.countEffect("sounds/MakeUp/1.mp3"), dressSounds + (isDress ? 1 : 0));
            if (isDress) {
                EXPECT_EQ(m.layer->lowerDressNode->picture(), lowerPicture(i));
                EXPECT_TRUE(m.layer->lowerDressNode->isVisible());
                EXPECT_EQ(m.dress()->position(), DressUp::kDressPosition);
                EXPECT_EQ(m.layer->lowerDressNode->position(), DressUp::kLowerDressPosition);
            } else {
                EXPECT_EQ(m.dress()->position(), Vec2(-40, 75));
            }
        }
}

TEST(DressUpPick, QuickPicksEachLandWithTheirOwnParts) {
    struct Case {
        const char* name;
        int firstCategory, firstItem, secondCategory, secondItem;
        int lowerAfterFirst, lowerAfterSecond;  // item whose lower part is shown
    };
    const Case cases[] = {
        {"a dress, then a sash before it lands", 0, 3, 1, 8, 3, 3},
        {"two dresses", 0, 1, 0, 10, 1, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DressUpStage m;
        ASSERT_NE(m.layer, nullptr);
        m.pick(k.firstCategory, k.firstItem);
        m.pick(k.secondCategory, k.secondItem);
        ASSERT_EQ(m.flyers(picture(k.firstCategory, k.firstItem)).size(), 1u) << "the first is still flying";
        while (m.dress()->picture() != picture(k.firstCategory, k.firstItem)) m.stage.frames(1);
        EXPECT_EQ(m.layer->lowerDressNode->picture(), lowerPicture(k.lowerAfterFirst));
        m.stage.seconds(0.8);
        EXPECT_EQ(m.layer->targetNodes[size_t(k.secondCategory)]->picture(), picture(k.secondCategory, k.secondItem));
        EXPECT_EQ(m.layer->lowerDressNode->picture(), lowerPicture(k.lowerAfterSecond));
    }
}

// --- the grid --------------------------------------------------------------------------

TEST(DressUpGrid, PickingClosesTheGridAndASecondPickNeedsACategoryAgain) {
    DressUpStage m;
    ASSERT_NE(m.layer, nullptr);
    m.pick(2, 4);
    EXPECT_FALSE(m.layer->grid->isVisible());
    EXPECT_FALSE(m.layer->gridOpen);
    for (int c = 0; c < 4; ++c)
        for (int p = 0; p < 4; ++p)
            for (int s = 0; s < 3; ++s) EXPECT_FALSE(m.item(c, p, s)->isVisible());
    const size_t before = m.effects().size();
    m.tapAt(DressUpStage::centre(m.item(2, 1, 1)));
    EXPECT_EQ(m.effects().size(), before);
    EXPECT_EQ(m.flyers(picture(2, 4)).size(), 1u);
}

// A tap on a category or page button is not claimed: neither the moves nor the end of
// that touch reach the scene, so the eye stays where the touch's start put it. A touch
// elsewhere is claimed and the eye rests again when it ends.
TEST(DressUpGrid, CategoryAndPageTapsAreNotClaimed) {
    struct Case {
        const char* name;
        Node* (*target)(DressUp&);
        bool claimed;
    };
    const Case cases[] = {
        {"category button", [](DressUp& s) -> Node* { return s.categoryButtonNodes[3]; }, false},
        {"next page", [](DressUp& s) -> Node* { return s.pageButtonNodes[0]; }, false},
        {"previous page", [](DressUp& s) -> Node* { return s.pageButtonNodes[1]; }, false},
        {"the open grid's panel", [](DressUp& s) -> Node* { return s.grid; }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DressUpStage m;
        ASSERT_NE(m.layer, nullptr);
        m.tapCategory(1);  // the grid open, so that its buttons are there
        Node* lens = m.layer->lensNode;
        const Vec2 rest = m.layer->lensRestPosition;
        const Vec2 at = k.target(*m.layer) == m.layer->grid ? Vec2{m.layer->grid->worldBoundingBox().midX(), 300}
                                                            : DressUpStage::centre(k.target(*m.layer));
        m.stage.down(at.x, at.y);
        const Vec2 looked = lens->position();
        EXPECT_NE(looked, rest);
        m.stage.move(900, 620);
        EXPECT_EQ(lens->position() == looked, !k.claimed);
        m.stage.up(900, 620);
        m.stage.frames(1);
        EXPECT_EQ(lens->position() == rest, k.claimed);
    }
}

TEST(DressUpGrid, NothingHiddenCanBeHit) {
    // The closed grid: its page buttons and thumbnails are not there for the finger.
    {
        DressUpStage m;
        ASSERT_NE(m.layer, nullptr);
        m.layer->gridOpen = true;  // even if the scene believed the grid open
        const size_t before = m.effects().size();
        m.tap(m.layer->pageButtonNodes[0]);
        m.tap(m.layer->pageButtonNodes[1]);
        m.tapAt(DressUpStage::centre(m.item(0, 0, 1)));
        EXPECT_EQ(m.layer->currentPage, 0);
        EXPECT_EQ(m.effects().size(), before);
        EXPECT_TRUE(m.flyers(picture(0, 1)).empty());
    }
    // The grid and the category buttons hidden by a photo still in progress.
    {
        DressUpStage m;
        m.tapCategory(0);
        m.tap(m.layer->cameraButton);
        ASSERT_FALSE(m.layer->grid->isVisible());
        const size_t before = m.effects().size();
        for (int c = 0; c < 4; ++c) m.tapCategory(c);
        m.tap(m.layer->pageButtonNodes[0]);
        for (int s = 0; s < 3; ++s) m.tapAt(DressUpStage::centre(m.item(0, 0, s)));
        EXPECT_EQ(m.effects().size(), before);
        EXPECT_EQ(m.layer->currentPage, 0);
        EXPECT_FALSE(m.layer->grid->isVisible());
    }
}

// --- the photo -------------------------------------------------------------------------

TEST(DressUpPhoto, HidesTheControlsAndOnlyASuccessfulCaptureSaves) {
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "capture succeeds" : "capture fails");
        DressUpStage m;
        ASSERT_NE(m.layer, nullptr);
        std::vector<Node*> controls{m.layer->homeButton, m.layer->nextButton, m.layer->cameraButton};
        for (auto* b : m.layer->categoryButtonNodes) controls.push_back(b);
        m.tapCategory(3);
        m.tap(m.layer->cameraButton);
        EXPECT_EQ(m.countEffect("sounds/camera.mp3"), 1u);
        for (Node* n : controls) EXPECT_FALSE(n->isVisible());
        EXPECT_FALSE(m.layer->grid->isVisible());
        EXPECT_TRUE(m.layer->photoFrame->isVisible());
        EXPECT_TRUE(m.layer->soundMenu->isVisible());
        ASSERT_TRUE(engine::capture().hasPending());

        if (succeeds) {
            engine::OffscreenTarget target(480, 320);
            target.drawFrame(m.stage.director);
            engine::capture().fulfil(target.surface());
        } else {
            engine::capture().failPending();
        }
        m.stage.frames(1);

        if (succeeds) {
            for (Node* n : controls) EXPECT_TRUE(n->isVisible());
            EXPECT_FALSE(m.layer->photoFrame->isVisible());
        }
        EXPECT_FALSE(m.layer->grid->isVisible());
        const auto sent = m.stage.sentNames();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "savePhoto"), succeeds ? 1 : 0);
        EXPECT_EQ(fs::exists(m.data / "GalleryImageName.png"), succeeds);
    }
}

// --- layout ----------------------------------------------------------------------------

Rect screen() { return {0, 0, engine::kDesignWidth, engine::kDesignHeight}; }
bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

TEST(DressUpLayout, TheGridAndTheButtonsAreOnTheScreenAndClearOfTheButtonBar) {
    DressUpStage m;
    ASSERT_NE(m.layer, nullptr);
    DressUp& s = *m.layer;
    const std::vector<Rect> bar = {s.homeButton->worldBoundingBox(), s.nextButton->worldBoundingBox(),
                                   s.cameraButton->worldBoundingBox(), s.soundItem->worldBoundingBox()};
    for (const Rect& b : bar) EXPECT_TRUE(inside(b, screen()));

    m.tapCategory(0);
    // The grid's children are hit-tested in the grid's parent's space: it rests unscaled
    // and unrotated.
    EXPECT_EQ(s.grid->scaleX(), 1);
    EXPECT_EQ(s.grid->scaleY(), 1);
    EXPECT_EQ(s.grid->rotation(), 0);
    std::vector<Node*> touchable{s.grid, s.pageButtonNodes[0], s.pageButtonNodes[1]};
    for (auto* b : s.categoryButtonNodes) touchable.push_back(b);
    for (int p = 0; p < 4; ++p)
        for (int slot = 0; slot < 3; ++slot) touchable.push_back(m.item(0, p, slot));
    for (Node* n : touchable) {
        auto* sprite = dynamic_cast<engine::Sprite*>(n);
        SCOPED_TRACE(n->name().empty() && sprite ? sprite->picture() : n->name());
        const Rect box = n->worldBoundingBox();
        EXPECT_TRUE(inside(box, screen()));
        for (const Rect& b : bar) EXPECT_FALSE(box.intersects(b)) << "under the button bar";
    }
    // Each control of the grid has a place of its own.
    std::vector<Node*> ownPlaces{s.pageButtonNodes[0], s.pageButtonNodes[1], m.item(0, 0, 0), m.item(0, 0, 1),
                                 m.item(0, 0, 2)};
    for (auto* b : s.categoryButtonNodes) ownPlaces.push_back(b);
    for (size_t i = 0; i < ownPlaces.size(); ++i)
        for (size_t j = i + 1; j < ownPlaces.size(); ++j)
            EXPECT_FALSE(ownPlaces[i]->worldBoundingBox().intersects(ownPlaces[j]->worldBoundingBox())) << i << " " << j;
    for (auto* b : s.categoryButtonNodes) EXPECT_FALSE(b->worldBoundingBox().intersects(s.grid->worldBoundingBox()));
}

TEST(DressUpLayout, EveryPartOfTheOutfitSitsOnThePrincessWhereItBelongs) {
    DressUpStage m;
    ASSERT_NE(m.layer, nullptr);
    for (int c = 0; c < 4; ++c) m.pick(c, 6);
    m.stage.seconds(1);
    DressUp& s = *m.layer;
    Node* body = s.girlNode->childByName("MainBone")->childByName("BodyBone");
    const Rect face = body->childByName("FaceBone")->childByName("face")->worldBoundingBox();
    const Rect feet = body->childByName("feet")->worldBoundingBox();
    const Rect dress = m.dress()->worldBoundingBox(), lower = s.lowerDressNode->worldBoundingBox(),
               sash = s.targetNodes[1]->worldBoundingBox(), earring = s.targetNodes[2]->worldBoundingBox(),
               tiara = s.targetNodes[3]->worldBoundingBox();
    for (const Rect& part : {dress, lower, sash, earring, tiara}) EXPECT_TRUE(inside(part, screen()));

    // The dress from below the chin down towards the feet, centred under the face.
    EXPECT_LT(dress.maxY(), face.minY() + 10);
    EXPECT_GT(dress.minY(), feet.maxY());
    EXPECT_NEAR(dress.midX(), face.midX(), 5);
    // Its lower part hangs from under the hem, and the feet peep out below it.
    EXPECT_LT(lower.minY(), dress.minY());
    EXPECT_GT(lower.maxY(), dress.minY());
    EXPECT_LT(lower.maxY(), dress.midY());
    EXPECT_NEAR(lower.midX(), dress.midX(), 5);
    EXPECT_LT(feet.minY(), lower.minY());
    // The sash on the dress's waist, in its upper half.
    EXPECT_TRUE(inside(sash, dress));
    EXPECT_GT(sash.midY(), dress.midY());
    // The earring at the side of the face, in its lower half; the tiara on top of the head.
    EXPECT_GT(earring.midX(), face.maxX() - earring.size.width);
    EXPECT_LT(earring.midY(), face.midY());
    EXPECT_GT(earring.maxY(), face.minY());
    EXPECT_GT(tiara.midY(), face.maxY());
    EXPECT_LT(tiara.minY(), face.maxY());
    EXPECT_NEAR(tiara.midX(), face.midX(), 5);
}

} // namespace
