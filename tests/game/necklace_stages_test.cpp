// The necklace workshop on a game stage: its scene file laid out for a finger, the item
// grid and where the picks land, the sparkle's place, the photo, what cannot be hit, the
// pieces carried to the box and let go short of it, and leaving by home or next. Cases
// put the scene straight into their stage by showing its animation, as the stages before
// would have left it: every frame of the scene timeline shows the stage as it stands then.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "activities/crafting/GamePlaySceneNeckleMaking.h"
#include "app/keys.h"
#include "app/scenes.h"
#include "engine/capture.h"
#include "engine/particles.h"
#include "engine/render/offscreen_target.h"
#include "engine/sprite.h"
#include "engine/timeline.h"
#include "game/game_stage.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Rect;
using engine::Vec2;
using Necklace = GamePlaySceneNeckleMaking;

Rect screen() { return {0, 0, engine::kDesignWidth, engine::kDesignHeight}; }
bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}
Vec2 centre(Node* n) {
    Rect r = n->worldBoundingBox();
    return {r.midX(), r.midY()};
}
void expectAt(Node* n, Vec2 p) {
    EXPECT_NEAR(n->position().x, p.x, 1e-3);
    EXPECT_NEAR(n->position().y, p.y, 1e-3);
}

struct NecklaceStage {
    test::GameStage stage;
    Necklace* layer = nullptr;
    fs::path data;

    NecklaceStage() {
        data = fs::temp_directory_path() / ("gb-necklace-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        stage.files.setWritablePath(data.string());
        engine::capture().failPending();
        auto scene = Necklace::createScene();
        for (auto& child : scene->children())
            if (auto* l = dynamic_cast<Necklace*>(child.get())) layer = l;
        stage.director.replaceScene(scene, 0);
        // Past the loading screen and the 3 s after which the first buttons wake.
        stage.seconds(8);
    }
    ~NecklaceStage() {
        engine::capture().failPending();
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    void tapAt(Vec2 p) {
        stage.down(p.x, p.y);
        stage.up(p.x, p.y);
        stage.frames(1);
    }
    void tap(Node* n) { tapAt(centre(n)); }
    engine::Sprite* thumbnail(int category, int page, int slot) const {
        return layer->itemSprites[size_t(category * 100 + page * 10 + slot)];
    }
    // The stage of a decorating phase: its buttons shown, its categories enabled.
    void decorate(int phase) {
        layer->rootTimeline->play(phase == 0 ? "ButtonAni" : "ButtonAni1", true);
        for (int j = 0; j < (phase == 0 ? 4 : 7); ++j) layer->categoryEnabled[size_t(j)] = true;
        layer->decoPhase = phase;
        stage.frames(1);
    }
    // Opens the category's grid on the page and picks the slot, in the phase it belongs to.
    void pick(int category, int page, int slot) {
        decorate(category < 4 ? 0 : 1);
        tap(layer->categoryButtons[size_t(category)]);
        while (layer->currentPage != page) tap(layer->gridNextArrow);
        tap(thumbnail(category, page, slot));
    }
    std::vector<std::string> effects() const {
        std::vector<std::string> files;
        for (auto& e : stage.eventsOf("effect")) files.push_back(e["file"]);
        return files;
    }
    // Animations the scene timeline played so far.
    std::vector<std::string> played() const {
        std::vector<std::string> names;
        for (auto& e : stage.eventsOf("timeline"))
            if (e["node"] == "NeckleMaking" && e["op"] == "play") names.push_back(e["anim"]);
        return names;
    }
    // The copies of chosen items on their way: sprites of an item picture on the layer.
    std::vector<engine::Sprite*> flying() const {
        std::vector<engine::Sprite*> found;
        for (auto& child : layer->children())
            if (auto* s = dynamic_cast<engine::Sprite*>(child.get());
                s && s->picture().find("NeckleMaking/Appleditem") == 0)
                found.push_back(s);
        return found;
    }
    size_t flyers() const { return flying().size(); }
    Node* root(const char* name) const { return layer->rootNode->childByName(name); }
};

// --- layout ----------------------------------------------------------------------------------

// One touch of the level: when it may happen, what is touched, and where it is dragged.
struct Turn {
    std::string name;
    std::function<bool(Necklace&)> ready;
    std::function<Node*(Necklace&)> target;
    std::function<Node*(Necklace&)> dragTo;  // null: a tap
    std::function<Node*(Necklace&)> pointedAt = nullptr;  // what the hint hand must show
};

std::vector<Turn> levelTurns() {
    std::vector<Turn> turns;
    auto decorate = [&](int j) {
        turns.push_back({"button " + std::to_string(j),
                         [j](Necklace& s) { return s.categoryEnabled[size_t(j)] && s.categoryButtons[size_t(j)]->isShown(); },
                         [j](Necklace& s) { return s.categoryButtons[size_t(j)]; }, nullptr});
        turns.push_back({"thumbnail of " + std::to_string(j), [](Necklace& s) { return s.gridOpen; },
                         [j](Necklace& s) { return s.itemSprites[size_t(j * 100 + s.currentPage * 10 + 1)]; }, nullptr});
    };
    auto tick = [&](const char* name) {
        turns.push_back({name, [](Necklace& s) { return s.tickEnabled; }, [](Necklace& s) { return s.tickButton; },
                         nullptr});
    };
    for (int j = 0; j < 4; ++j) decorate(j);
    tick("first tick");
    turns.push_back({"small stone", [](Necklace& s) { return s.stoneZoomEnabled; },
                     [](Necklace& s) -> Node* { return s.stoneItems[0]; }, nullptr,
                     [](Necklace& s) -> Node* { return s.stoneItems[0]; }});
    for (int j = 4; j < 7; ++j) decorate(j);
    tick("second tick");
    turns.push_back({"necklace", [](Necklace& s) { return s.necklaceEnabled; },
                     [](Necklace& s) -> Node* { return s.necklace; }, nullptr,
                     [](Necklace& s) -> Node* { return s.necklace; }});
    for (int i = 0; i < 4; ++i)
        turns.push_back({"piece " + std::to_string(i), [i](Necklace& s) { return s.boxItemEnabled[size_t(i)]; },
                         [i](Necklace& s) { return s.boxItems[size_t(i)]; },
                         [i](Necklace& s) { return s.shadows[size_t(i)]; }});
    return turns;
}

TEST(NecklaceLayout, EveryTargetIsOnTheScreenWhenItsTurnComesAndLeadsOnByTouch) {
    NecklaceStage n;
    Necklace* s = n.layer;
    ASSERT_NE(s, nullptr);
    for (const Turn& turn : levelTurns()) {
        SCOPED_TRACE(turn.name);
        int frames = 0;
        while (!turn.ready(*s) && frames++ < 30 * 10) n.stage.frames(1);
        ASSERT_TRUE(turn.ready(*s)) << "its turn never came";
        n.stage.seconds(0.5);  // its hint has begun; what comes in has settled

        Node* target = turn.target(*s);
        EXPECT_TRUE(target->isShown());
        EXPECT_GT(target->displayedOpacity(), 200);
        const Rect box = target->worldBoundingBox();
        EXPECT_TRUE(inside(box, screen())) << box.minX() << " " << box.minY() << " " << box.maxX() << " " << box.maxY();
        if (turn.pointedAt) {
            // The fingertip of the hint hand is 78 below its node.
            ASSERT_TRUE(s->handPointer->isShown());
            Vec2 tip = s->rootNode->convertToWorldSpace(s->handPointer->position()) - Vec2{0, 78};
            EXPECT_TRUE(turn.pointedAt(*s)->worldBoundingBox().contains(tip)) << tip.x << " " << tip.y;
        }
        if (s->grid->isShown()) {
            // Its thumbnails and arrows are hit-tested in the grid's own space.
            EXPECT_EQ(s->grid->scaleX(), 1);
            EXPECT_EQ(s->grid->scaleY(), 1);
            EXPECT_EQ(s->grid->rotation(), 0);
            EXPECT_TRUE(inside(s->grid->worldBoundingBox(), screen()));
        }

        const Vec2 at = centre(target);
        if (!turn.dragTo) {
            n.tapAt(at);
            if (turn.name.rfind("thumbnail", 0) == 0) {
                // The flight starts on the grid.
                EXPECT_EQ(n.flyers(), 1u);
                for (engine::Sprite* f : n.flying()) EXPECT_TRUE(s->grid->worldBoundingBox().contains(f->position()));
                n.stage.seconds(1);
            }
            EXPECT_FALSE(turn.ready(*s) && turn.name.rfind("button", 0) != 0) << "the touch did not take";
            continue;
        }
        n.stage.down(at.x, at.y);
        n.stage.frames(1);
        Node* outline = turn.dragTo(*s);
        EXPECT_TRUE(outline->isShown());
        EXPECT_TRUE(inside(outline->worldBoundingBox(), n.root("jewelBox")->worldBoundingBox()));
        const Vec2 to = centre(outline);
        for (int k = 1; k <= 10; ++k) {
            n.stage.move(at.x + (to.x - at.x) * float(k) / 10, at.y + (to.y - at.y) * float(k) / 10);
            n.stage.frames(1);
        }
        n.stage.up(to.x, to.y);
        n.stage.frames(1);
        EXPECT_FALSE(turn.ready(*s)) << "not dropped on its outline";
    }
    n.stage.seconds(7);
    EXPECT_NE(s->childByName("LevelUp"), nullptr);
}

TEST(NecklaceLayout, PendantsStoneAndPartsSitOnWhatTheyDecorate) {
    NecklaceStage n;
    Necklace* s = n.layer;
    ASSERT_NE(s, nullptr);
    // The chain, a pendant of each kind and the stone's parts chosen; the zoom shown.
    for (int j = 0; j < 7; ++j) {
        n.pick(j, 0, 0);
        n.stage.seconds(0.8);
    }
    const Rect chain = s->necklace->worldBoundingBox(), stone = s->zoomStone->worldBoundingBox();
    for (int j = 1; j < 4; ++j) EXPECT_TRUE(chain.contains(centre(s->standItems[size_t(j)]))) << "pendant " << j;
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(s->stoneItems[size_t(k)]->isShown()) << "small stone " << k;
        EXPECT_TRUE(chain.contains(centre(s->stoneItems[size_t(k)]))) << "small stone " << k;
        // Each part of the small copy sits on the small stone.
        EXPECT_TRUE(s->stoneItems[0]->worldBoundingBox().contains(centre(s->stoneItems[size_t(k)]))) << k;
    }
    for (int j = 5; j < 7; ++j) EXPECT_TRUE(stone.contains(centre(s->standItems[size_t(j)]))) << "stone part " << j;
}

// --- the grid --------------------------------------------------------------------------------

TEST(NecklaceGrid, SlotKOfPagePPlaysSound3pPlusKAndAppliesPicture3pPlusKPlus1) {
    NecklaceStage n;
    Necklace* s = n.layer;
    ASSERT_NE(s, nullptr);
    struct Case {
        int category, page, slot;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 2}, {2, 0, 1}, {3, 1, 0}, {4, 1, 2}, {5, 0, 0}, {6, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("category " + std::to_string(c.category));
        std::array<std::string, 3> stonesBefore;
        for (int k = 0; k < 3; ++k) stonesBefore[size_t(k)] = s->stoneItems[size_t(k)]->picture();
        n.pick(c.category, c.page, c.slot);
        const int number = 3 * c.page + c.slot;
        EXPECT_EQ(n.effects().back(), "sounds/DressUp/" + std::to_string(number) + ".mp3");
        EXPECT_FALSE(s->gridOpen);
        EXPECT_FALSE(s->grid->isVisible());
        const std::string picture = "NeckleMaking/Appleditem" + std::to_string(c.category + 1) + "/" +
                                    std::to_string(number + 1) + ".png";
        // A new stone or stone part shows on the small stone at once; the rest keep theirs.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(s->stoneItems[size_t(k)]->picture(),
                      c.category == 4 + k ? picture : stonesBefore[size_t(k)]) << "small stone " << k;
        n.stage.seconds(0.8);
        engine::Sprite* stand = s->standItems[size_t(c.category)];
        EXPECT_EQ(stand->picture(), picture);
        EXPECT_TRUE(stand->isVisible());
        EXPECT_EQ(n.flyers(), 0u);
    }
    EXPECT_EQ(s->standItems[0], s->necklace);
    EXPECT_EQ(s->standItems[4], s->zoomStone);
}

TEST(NecklaceGrid, TheSparkleGoesToTheNecklaceOrTheStoneAndElseStaysWhereItWas) {
    NecklaceStage n;
    Necklace* s = n.layer;
    ASSERT_NE(s, nullptr);
    // Where each landing leaves the sparkle: over the necklace after a chain, over the zoomed
    // stone after a stone, and otherwise where the last of those left it.
    enum Place { kSceneCentre, kNecklace, kStone, kWhereItWas };
    struct Case {
        int category;
        Place place;
    };
    const Case cases[] = {
        {2, kSceneCentre},  // before any chain or stone
        {0, kNecklace}, {3, kWhereItWas}, {4, kStone}, {6, kWhereItWas},
        // Back in the first phase, the zoom closed: still where the stone was shown.
        {1, kWhereItWas},
    };
    Vec2 last{480, 320};
    for (const Case& c : cases) {
        SCOPED_TRACE("category " + std::to_string(c.category));
        n.pick(c.category, 0, 1);
        n.stage.seconds(0.75);
        EXPECT_TRUE(s->applySparkleEffect->isActive());
        if (c.place == kNecklace) last = s->necklace->position();
        if (c.place == kStone) last = s->zoomStone->position();
        expectAt(s->applySparkleEffect, c.place == kSceneCentre ? Vec2{480, 320} : last);
        n.stage.seconds(1.0);
        EXPECT_FALSE(s->applySparkleEffect->isActive());
    }
    // A second landing within the second of the first keeps its full second.
    n.pick(0, 0, 0);
    n.stage.seconds(0.75);
    n.pick(0, 0, 2);
    n.stage.seconds(0.75);
    ASSERT_TRUE(s->applySparkleEffect->isActive());
    n.stage.seconds(0.8);
    EXPECT_TRUE(s->applySparkleEffect->isActive()) << "cut short by the first landing's stop";
    n.stage.seconds(0.3);
    EXPECT_FALSE(s->applySparkleEffect->isActive());
}

// --- what cannot be hit ----------------------------------------------------------------------

TEST(NecklaceHidden, NothingHiddenReacts) {
    NecklaceStage n;
    Necklace* s = n.layer;
    ASSERT_NE(s, nullptr);
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::function<Node*()> touched;
    };
    const Case cases[] = {
        {"the next arrow of the closed grid", [] {}, [&] { return s->gridNextArrow; }},
        {"the previous arrow of the closed grid", [] {}, [&] { return s->gridPrevArrow; }},
        {"a thumbnail of a grid closed by the tick",
         [&] {
             n.tap(s->categoryButtons[1]);
             n.tap(s->tickButton);
         },
         [&] { return n.thumbnail(1, 0, 0); }},
        // (The first three share their places with the stone buttons.)
        {"a chain button in the stone phase", [&] { n.decorate(1); }, [&] { return s->categoryButtons[3]; }},
        {"a stone button after the stone phase",
         [&] {
             n.decorate(1);
             s->rootTimeline->play("JewaryBoxComing", false);
             n.stage.seconds(1.6);
         },
         [&] { return s->categoryButtons[4]; }},
        {"a stone button while a photo is taken",
         [&] {
             n.decorate(1);
             n.tap(s->cameraButton);
         },
         [&] { return s->categoryButtons[5]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        n.stage.frames(1);
        Node* touched = c.touched();
        ASSERT_FALSE(touched->isShown() && touched->scaleX() != 0) << "the case is not about a hidden node";
        const size_t effectsBefore = n.effects().size();
        const int page = s->currentPage, category = s->currentCategory;
        n.tap(touched);
        EXPECT_EQ(n.effects().size(), effectsBefore);
        EXPECT_EQ(s->currentPage, page);
        EXPECT_EQ(s->currentCategory, category);
        EXPECT_FALSE(s->grid->isVisible());
        EXPECT_EQ(n.flyers(), 0u);
        engine::capture().failPending();
    }
}

// --- the photo -------------------------------------------------------------------------------

TEST(NecklacePhoto, HidesTheControlsAndTheSoundToggleAndOnlyASuccessGivesThemBackAndSaves) {
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "capture succeeds" : "capture fails");
        NecklaceStage n;
        Necklace* s = n.layer;
        ASSERT_NE(s, nullptr);
        n.decorate(1);
        n.tap(s->categoryButtons[4]);
        std::vector<Node*> controls{s->homeButton, s->nextButton, s->cameraButton};
        for (int j = 4; j < 7; ++j) controls.push_back(s->categoryButtons[size_t(j)]);
        n.tap(s->cameraButton);
        for (Node* c : controls) EXPECT_FALSE(c->isVisible());
        EXPECT_FALSE(s->grid->isVisible());
        EXPECT_FALSE(s->soundMenu->isVisible());
        EXPECT_TRUE(s->photoFrame->isVisible());
        ASSERT_TRUE(engine::capture().hasPending());
        // A second tap while the photo is taken is no second photo.
        n.tap(s->cameraButton);

        if (succeeds) {
            engine::OffscreenTarget target(480, 320);
            target.drawFrame(n.stage.director);
            engine::capture().fulfil(target.surface());
        } else {
            engine::capture().failPending();
        }
        n.stage.frames(1);
        const auto sent = n.stage.sentNames();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "savePhoto"), succeeds ? 1 : 0);
        EXPECT_EQ(fs::exists(n.data / "GalleryImageName.png"), succeeds);
        if (!succeeds) continue;
        for (Node* c : controls) EXPECT_TRUE(c->isVisible());
        EXPECT_TRUE(s->soundMenu->isVisible());
        EXPECT_FALSE(s->photoFrame->isVisible());
        EXPECT_FALSE(s->grid->isVisible());
        // The chain and pendant buttons the timeline took off stay off.
        for (int j = 0; j < 4; ++j) EXPECT_FALSE(s->categoryButtons[size_t(j)]->isVisible()) << j;
    }
}

// --- packing the box -------------------------------------------------------------------------

TEST(NecklacePacking, APieceHeldKeepsTheStageAndLetGoShortGlidesBackAndCanBeTakenAgainAtOnce) {
    NecklaceStage n;
    Necklace* s = n.layer;
    ASSERT_NE(s, nullptr);
    s->rootTimeline->play("ItemAni0", true);
    s->boxItemEnabled[0] = true;
    Node* box = n.root("jewelBox");
    Node* lid = n.root("lid");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        int frames = 0;
        while (!s->boxItemEnabled[size_t(i)] && frames++ < 90) n.stage.frames(1);
        ASSERT_TRUE(s->boxItemEnabled[size_t(i)]);
        Node* piece = s->boxItems[size_t(i)];
        Node* outline = s->shadows[size_t(i)];
        const Vec2 rest = s->boxItemRest[size_t(i)];
        expectAt(piece, rest);

        // Held: the stage stays as it stands, with the outline shown in the box.
        Vec2 at = centre(piece);
        n.stage.down(at.x, at.y);
        EXPECT_TRUE(s->boxItemDragging[size_t(i)]);
        EXPECT_EQ(s->rootTimeline->currentFrame(), s->boxItemGrabFrame[size_t(i)]);
        EXPECT_TRUE(outline->isShown());
        EXPECT_TRUE(inside(box->worldBoundingBox(), screen()));
        EXPECT_TRUE(box->worldBoundingBox().contains(centre(s->necklace)));
        EXPECT_TRUE(piece->isShown());
        EXPECT_FALSE(lid->isVisible());
        for (int k = 0; k < i; ++k) {
            EXPECT_TRUE(s->boxItems[size_t(k)]->isShown()) << "placed piece " << k;
            EXPECT_TRUE(s->shadows[size_t(k)]->worldBoundingBox().contains(centre(s->boxItems[size_t(k)])));
        }

        // Let go away from the outline: back at its rest point in 0.3 s, its hint 0.5 s
        // after the release.
        n.stage.move(640, 220);
        n.stage.frames(1);
        n.stage.up(640, 220);
        EXPECT_FALSE(outline->isVisible());
        const size_t playedBefore = n.played().size();
        n.stage.seconds(0.15);
        EXPECT_GT(piece->position().x, rest.x + 20);
        n.stage.seconds(0.2);
        expectAt(piece, rest);
        n.stage.seconds(0.1);
        EXPECT_EQ(n.played().size(), playedBefore);
        n.stage.seconds(0.1);
        ASSERT_EQ(n.played().size(), playedBefore + 1);
        EXPECT_EQ(n.played().back(), "ItemAni" + std::to_string(i));
        EXPECT_EQ(s->lastReleased, i);

        // Let go again and taken at once, mid-glide: it follows the finger, its hint stays
        // away while it is held, and onto its outline it goes.
        n.stage.down(at.x, at.y);
        n.stage.move(640, 220);
        n.stage.up(640, 220);
        n.stage.frames(3);
        at = centre(piece);
        n.stage.down(at.x, at.y);
        ASSERT_TRUE(s->boxItemDragging[size_t(i)]);
        n.stage.move(600, 250);
        n.stage.seconds(0.6);
        expectAt(piece, {600, 250});
        EXPECT_EQ(n.played().back(), "ItemAni" + std::to_string(i));
        const size_t playedHeld = n.played().size();
        const Vec2 to = centre(outline);
        n.stage.move(to.x, to.y);
        EXPECT_FALSE(s->boxItemEnabled[size_t(i)]);
        EXPECT_FALSE(outline->isVisible());
        n.stage.up(to.x, to.y);
        n.stage.frames(1);
        ASSERT_EQ(n.played().size(), playedHeld + 1);
        EXPECT_EQ(n.played().back(), "ItemDrop" + std::to_string(i));
    }
    // The last piece in: the box closes and the popup comes.
    n.stage.seconds(2.6);
    EXPECT_TRUE(lid->isVisible());
    EXPECT_EQ(n.played().back(), "CloseBox");
    n.stage.seconds(4.0);
    EXPECT_NE(s->childByName("LevelUp"), nullptr);
}

// --- leaving ---------------------------------------------------------------------------------

TEST(NecklaceLeaving, HomeStoresLevel8AndNextLeadsToFoodMakingAndTheTimedStepsStop) {
    struct Case {
        const char* button;
        std::string scene;
    };
    for (const Case& c : {Case{"home", "GamePlaySceneSelection"}, Case{"next", scenes::levelClassName(9)}}) {
        SCOPED_TRACE(c.button);
        NecklaceStage n;
        Necklace* s = n.layer;
        ASSERT_NE(s, nullptr);
        // In the middle of the zoom onto the stone.
        s->stoneZoomEnabled = true;
        n.tap(s->stoneItems[0]);
        ASSERT_EQ(n.played().back(), "StoneBgZoom");
        n.tap(std::string(c.button) == "home" ? s->homeButton : s->nextButton);
        n.stage.seconds(3);
        // (A scene still to be built enters as a placeholder that names it.)
        EXPECT_NE(n.stage.eventsOf("scene").back()["name"].get<std::string>().find(c.scene), std::string::npos);
        EXPECT_EQ(n.played().back(), "StoneBgZoom");
        if (std::string(c.button) == "home") {
            EXPECT_EQ(n.stage.settings.getInt(keys::HandPointerPosition, 0), 8);
        }
    }
}

} // namespace
