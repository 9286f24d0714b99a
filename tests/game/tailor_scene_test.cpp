// The tailor shop in the game stage: the whole level walked by a finger (every target shown
// and in view when its turn comes, on a panel at rest, the hint hand on it where the hand
// is the hint), then the edge cases. Each edge case puts the scene straight into its stage,
// as the stages before would have left it (the panels' timelines at their resting frames,
// the stage's flag set).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "activities/crafting/GamePlaySceneTailorShop.h"
#include "app/keys.h"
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
using Shop = GamePlaySceneTailorShop;

// The whole design area, in the same coordinates that worldBoundingBox() is compared in below.
Rect screen() { return {0, 0, engine::kDesignWidth, engine::kDesignHeight}; }
// Edges that touch count as inside, so a box flush with the screen border still passes.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}
// Works from the world bounding box and not from the node's position, so a tap lands in the middle
// of what is drawn wherever the anchor or the parent panel may be.
Vec2 centre(Node* n) {
    Rect r = n->worldBoundingBox();
    return {r.midX(), r.midY()};
}
// The hint hand's fingertip (see HandAni1.csb), in design coordinates.
Vec2 fingertip(Node* hand) { return hand->convertToWorldSpace({0, -78}); }

// Drives one shop scene through a test stage: the helpers jump to a step, move the finger and
// count entries of the stage's event log. Members are public because the tests use them freely,
// among them the lambdas that take a ShopStage&.
class ShopStage : public ::testing::Test {
public:
    // Tests that loop over cases call enter() again themselves, so that no case sees flags or
    // pictures left by the one before.
    void SetUp() override { enter(); }
    // The pending capture is held outside the fixture, so a photo that a test left waiting is
    // ended here and does not reach the next test.
    void TearDown() override { engine::capture().failPending(); }

    // A fresh scene, past the loading screen and the first design's hint (4.5 s).
    void enter() {
        // On a repeated call the previous scene may still wait for a capture; it is ended before
        // that scene is let go.
        engine::capture().failPending();
        // The process id keeps test processes that run side by side out of each other's folder.
        // Within one process each call uses the same folder.
        data = fs::temp_directory_path() / ("gb-tailor-" + std::to_string(::getpid()));
        stage.files.setWritablePath(data.string());
        scene = Shop::createScene();  // held here, so the layer outlives a scene change
        // A plain pointer to the scene's first child. It stays valid only while the scene member
        // holds that scene, so both are replaced together here.
        shop = dynamic_cast<Shop*>(scene->children().front().get());
        // A failed ASSERT returns from enter() alone. Called from SetUp, it makes GoogleTest skip
        // the test body, so the body does not run on a null shop.
        ASSERT_NE(shop, nullptr);
        stage.director.replaceScene(scene, 0);
        stage.seconds(7);
        // Drops what loading and the first hint logged, so the counts in a test start from zero.
        stage.events.clear();
    }

    // --- straight into a stage --------------------------------------------------------------
    void restAt(int rootFrame) {
        // enter() leaves the first design waiting for its touch. Without this reset its flag would
        // stay set beside that of the stage being entered, and two steps would be open at once.
        shop->dressEnabled.fill(false);
        shop->rootTimeline->gotoFrameAndPause(rootFrame);
    }
    // Chalk and scissors lie on the same cutting panel, so both use root frame 160; only the
    // cutting timeline's own frame (80 here, 190 for the scissors) tells them apart.
    void toChalk() {
        restAt(160);
        shop->cuttingTimeline->gotoFrameAndPause(80);
        shop->chalkEnabled = true;
        stage.events.clear();
    }
    void toScissors() {
        restAt(160);
        shop->cuttingTimeline->gotoFrameAndPause(190);
        shop->scissorsEnabled = true;
        stage.events.clear();
    }
    // k is 0 or 1, the first or second stitch. Both are started with the same machine button, so
    // the flag alone decides which one a tap answers.
    void toSewing(int k) {
        restAt(260);
        shop->stitchEnabled[size_t(k)] = true;
        stage.events.clear();
    }
    // Unlike the other stages, several flags are set together here, because categories, camera and
    // tick can be used in any order. The two buttons start hidden and need showing by hand; the
    // grid stays closed until a category is tapped.
    void toDecorating() {
        restAt(360);
        shop->categoryEnabled.fill(true);
        shop->cameraEnabled = shop->tickEnabled = true;
        shop->cameraButton->setVisible(true);
        shop->tickButton->setVisible(true);
        stage.events.clear();
    }
    void toPayment() {
        restAt(460);
        shop->cardEnabled = true;
        stage.events.clear();
    }
    // m runs from 0 to 3. Besides the root frame, the payment timeline is moved to its own frame
    // for the keys, which toPayment() does not do.
    void toKey(int m) {
        restAt(530);
        shop->paymentTimeline->gotoFrameAndPause(100);
        shop->pinEnabled[size_t(m)] = true;
        stage.events.clear();
    }

    // --- the finger ---------------------------------------------------------------------------
    void tapAt(Vec2 p) {
        // A frame runs after the press and another after the lift, so that what either one starts
        // has had a frame before the caller checks it.
        stage.down(p.x, p.y);
        stage.frames(1);
        stage.up(p.x, p.y);
        stage.frames(1);
    }
    void tap(Node* n) { tapAt(centre(n)); }
    void moveTo(Vec2 p) {
        // One frame for each move, so a loop of moves is spread over as many frames.
        stage.move(p.x, p.y);
        stage.frames(1);
    }
    // A move over the chalk line, wobbling as a finger does.
    void overLine(int i) {
        // Odd i gives the centre plus (4, 2), even i the centre minus (4, 2). Calls with rising i
        // therefore really change the position, by 8 across and 4 up or down, while staying close
        // to the line's centre.
        Vec2 c = centre(shop->chalkLine);
        moveTo(c + Vec2(i % 2 ? 4.0f : -4.0f, i % 2 ? 2.0f : -2.0f));
    }

    // --- what happened --------------------------------------------------------------------------
    size_t effects(const std::string& file) const {
        // Counts since the log was last cleared, not since the test began.
        size_t n = 0;
        for (auto& e : stage.eventsOf("effect"))
            if (e["file"] == file) ++n;
        return n;
    }
    size_t plays(const std::string& node, const std::string& anim) const {
        // An entry without an animation name reads as an empty one and so does not match; other
        // operations on the same node, such as a pause, are left out too.
        size_t n = 0;
        for (auto& e : stage.eventsOf("timeline"))
            if (e["node"] == node && e["op"] == "play" && e.value("anim", "") == anim) ++n;
        return n;
    }
    // Each shown thumbnail becomes the number category * 100 + page * 10 + slot, so category 2,
    // page 1, slot 0 is 210. The result can be compared directly with page().
    std::set<int> shownThumbnails() const {
        std::set<int> shown;
        for (int j = 0; j < 3; ++j)
            for (int p = 0; p < 2; ++p)
                for (int k = 0; k < 3; ++k)
                    if (thumbnail(j, p, k)->isShown()) shown.insert(j * 100 + p * 10 + k);
        return shown;
    }
    // Same numbering as above. With three categories, two pages and three slots the indices have
    // gaps, and the highest is 212.
    engine::Sprite* thumbnail(int j, int p, int k) const { return shop->itemSprites[size_t(j * 100 + p * 10 + k)]; }
    // The three numbers expected when one page is open: page(2, 1) is {210, 211, 212}.
    static std::set<int> page(int j, int p) { return {j * 100 + p * 10, j * 100 + p * 10 + 1, j * 100 + p * 10 + 2}; }
    // The step flags that the one-at-a-time rule covers (the decorating flags stay set).
    int stepFlagsSet() const {
        // The flags are added up as 0 or 1, so the sum is the number of steps now waiting for a
        // touch.
        int n = shop->chalkEnabled + shop->scissorsEnabled + shop->secondCutEnabled + shop->cardEnabled;
        for (bool f : shop->dressEnabled) n += f;
        for (bool f : shop->stitchEnabled) n += f;
        for (bool f : shop->pinEnabled) n += f;
        return n;
    }

    // Declared before scene and therefore destroyed after it: the fixture's hold on the scene ends
    // while the stage still exists.
    test::GameStage stage;
    engine::ScenePtr scene;
    // Not owned; it points into scene and is set anew by each enter().
    Shop* shop = nullptr;
    fs::path data;
};

// --- the whole level, as a finger plays it ---------------------------------------------------

struct Turn {
    // Printed with a failure, but also compared in the test: "thumbnail" and "category" choose
    // which checks follow the tap, so renaming either changes what is tested.
    const char* name;
    // Reads the shop's own flag for the step. The walk waits until it is true and, for most turns,
    // expects the tap to clear it.
    std::function<bool(Shop&)> ready;
    // Looked up only once the turn has come, because the thumbnail to tap depends on the category
    // and page open at that moment.
    std::function<Node*(Shop&)> target;
    std::function<Node*(Shop&)> panel;  // the panel the target lies on
    bool handMarks;                     // the hint hand points at it (else a looped hint)
    bool rub = false;                   // the chalk: rubbed along its line
};

// Twenty turns in playing order: three designs, the chalk, two cuts, two stitches, three pairs of
// category and thumbnail, the tick, the card and four keys. The walk takes them strictly in this
// order, so a new step of the level belongs at its place here.
std::vector<Turn> turns() {
    auto dressPanel = [](Shop& s) { return s.dressPanel; };
    auto cutting = [](Shop& s) { return s.cuttingPanel; };
    auto sewing = [](Shop& s) { return s.sewingPanel; };
    auto deco = [](Shop& s) { return s.decoPanel; };
    auto payment = [](Shop& s) { return s.paymentPanel; };
    std::vector<Turn> t;
    for (int i = 0; i < 3; ++i)
        t.push_back({"design", [i](Shop& s) { return s.dressEnabled[size_t(i)]; },
                     [i](Shop& s) { return s.dresses[size_t(i)]; }, dressPanel, true});
    t.push_back({"chalk", [](Shop& s) { return s.chalkEnabled; }, [](Shop& s) { return s.chalk; }, cutting, false, true});
    t.push_back({"first cut", [](Shop& s) { return s.scissorsEnabled; }, [](Shop& s) { return s.scissors; }, cutting,
                 false});
    // The same scissors as for the first cut; only the flag waited for differs.
    t.push_back({"second cut", [](Shop& s) { return s.secondCutEnabled; }, [](Shop& s) { return s.scissors; },
                 cutting, false});
    for (int k = 0; k < 2; ++k)
        t.push_back({"stitch", [k](Shop& s) { return s.stitchEnabled[size_t(k)]; },
                     [](Shop& s) { return s.machineButton; }, sewing, true});
    for (int j = 0; j < 3; ++j) {
        // The tick's flag serves as the sign that decorating is open. It stays set while pictures
        // are chosen, so the second and third category turns come without waiting, and a tap on a
        // category does not clear it.
        t.push_back({"category", [](Shop& s) { return s.tickEnabled; },
                     [j](Shop& s) { return s.categoryButtons[size_t(j)]; }, deco, false});
        // Takes slot 1 of whichever page is open: category 2 on page 0 gives sprite 201.
        t.push_back({"thumbnail", [](Shop& s) { return s.gridOpen; },
                     [](Shop& s) { return s.itemSprites[size_t(s.currentCategory * 100 + s.currentPage * 10 + 1)]; },
                     deco, false});
    }
    // Waits on the same flag as the categories, but this tap does clear it, which ends the
    // decorating.
    t.push_back({"tick", [](Shop& s) { return s.tickEnabled; }, [](Shop& s) { return s.tickButton; }, deco, false});
    t.push_back({"card", [](Shop& s) { return s.cardEnabled; }, [](Shop& s) { return s.card; }, payment, false});
    for (int m = 0; m < 4; ++m)
        t.push_back({"key", [m](Shop& s) { return s.pinEnabled[size_t(m)]; },
                     [m](Shop& s) { return s.pinButtons[size_t(m)]; }, payment, true});
    return t;
}

TEST_F(ShopStage, EveryTargetIsShownInViewAndMarkedWhenItsTurnComes) {
    // What the scene files start with: the rub's line transparent, the glint, the grid, the
    // tick and the stand's pictures hidden, the pop-up below the screen.
    EXPECT_EQ(shop->chalkLine->opacity(), 0);
    EXPECT_FALSE(shop->chalkStar->isVisible());
    EXPECT_FALSE(shop->grid->isVisible());
    EXPECT_FALSE(shop->tickButton->isVisible());
    for (auto* item : shop->standItems) EXPECT_FALSE(item->isVisible());
    EXPECT_LT(shop->popUp->worldBoundingBox().maxY(), 0);
    EXPECT_FALSE(shop->cameraButton->isVisible());

    // For each turn: wait for its flag, let things settle, check panel, target and hand, then act.
    // The action is what brings the next turn, so an early failure can carry over into later
    // turns.
    for (const Turn& turn : turns()) {
        SCOPED_TRACE(turn.name);
        // At most 600 frames of waiting, so a turn that never comes ends in a failed check instead
        // of an endless loop.
        int frames = 0;
        while (!turn.ready(*shop) && frames++ < 30 * 20) {
            stage.frames(1);
            // Checked on each frame of the wait, so that even a short overlap of two open steps is
            // caught.
            ASSERT_LE(stepFlagsSet(), 1);
        }
        ASSERT_TRUE(turn.ready(*shop)) << "its turn never came";
        stage.seconds(0.5);  // a panel has settled, a hint has begun

        Node* panel = turn.panel(*shop);
        // Exact comparisons on purpose: a panel still sliding, scaling or turning fails here,
        // which is why the half second above has to come first.
        EXPECT_EQ(panel->position(), Vec2(0, 0));
        EXPECT_EQ(panel->scaleX(), 1);
        EXPECT_EQ(panel->scaleY(), 1);
        EXPECT_EQ(panel->rotation(), 0);
        Node* target = turn.target(*shop);
        EXPECT_TRUE(target->isShown());
        // A threshold and not 255, so a slightly translucent target passes while one still fading
        // in from nothing does not.
        EXPECT_GT(target->displayedOpacity(), 200);
        const Rect box = target->worldBoundingBox();
        EXPECT_TRUE(inside(box, screen())) << box.minX() << " " << box.minY() << " " << box.maxX() << " " << box.maxY();
        if (turn.handMarks) {
            // Being shown is not enough; the fingertip itself must lie within the target's box.
            EXPECT_TRUE(shop->handPointer->isShown());
            EXPECT_TRUE(box.contains(fingertip(shop->handPointer)))
                << fingertip(shop->handPointer).x << " " << fingertip(shop->handPointer).y;
        }

        if (!turn.rub) {
            const bool wasTick = target == shop->tickButton;
            // Noted before the tap, so that the stand item checked afterwards is the one belonging
            // to the thumbnail that was picked.
            const int category = shop->currentCategory;
            const bool picking = std::string(turn.name) == "thumbnail";
            tap(target);
            if (picking) {
                // The picture needs a moment to arrive on the stand; the later thumbnail tests
                // wait the same 0.8 s.
                stage.seconds(0.8);
                engine::Sprite* item = shop->standItems[size_t(category)];
                EXPECT_TRUE(item->isShown());
                EXPECT_TRUE(inside(item->worldBoundingBox(), screen()));
            } else if (std::string(turn.name) != "category") {
                // An accepted tap closes its step at once, so a second tap could not start it
                // twice. Categories are left out because the flag they wait on stays set.
                EXPECT_FALSE(turn.ready(*shop));
            }
            if (wasTick) {
                EXPECT_FALSE(shop->tickEnabled);
            }
            continue;
        }
        // The chalk line lies in view, and rubbing along it draws it.
        EXPECT_TRUE(inside(shop->chalkLine->worldBoundingBox(), screen()));
        stage.down(centre(target).x, centre(target).y);
        stage.frames(1);
        ASSERT_TRUE(shop->chalkDragging);
        // The line needs 241 moves to finish, so 300 leaves some room and still ends the loop if
        // the drag never does.
        int moves = 0;
        while (shop->chalkDragging && moves++ < 300) overLine(moves);
        EXPECT_FALSE(shop->chalkDragging) << "the line was not drawn in 300 moves";
        stage.up(centre(shop->chalkLine).x, centre(shop->chalkLine).y);
        stage.frames(1);
    }
    // After the last key the pop-up takes a little over 6.1 s, as the payment test measures, so
    // 6.5 s covers it.
    stage.seconds(6.5);
    EXPECT_NE(shop->childByName("LevelUp"), nullptr);
}

// --- designs ---------------------------------------------------------------------------------

TEST_F(ShopStage, TheDesignsAnswerOnlyInTheOrder123) {
    // The state enter() leaves behind; the early taps below mean something only while design 1 is
    // awaited.
    ASSERT_TRUE(shop->dressEnabled[0]);
    // Designs 3 and 2 while design 1 is waited for, then design 2 again during design 1's
    // answer: nothing but the sparkle of a touch.
    for (int early : {2, 1}) {
        tap(shop->dresses[size_t(early)]);
        stage.seconds(0.6);
        // A chosen design grows to 1.1, so a scale of 1.0 shows that the tap was not taken.
        EXPECT_FLOAT_EQ(shop->dresses[size_t(early)]->scale(), 1.0f);
    }
    EXPECT_TRUE(stage.eventsOf("effect").empty());
    EXPECT_TRUE(shop->dressEnabled[0]);
    EXPECT_TRUE(shop->handPointer->isVisible());

    tap(shop->dresses[0]);
    EXPECT_FALSE(shop->handPointer->isVisible());
    // Design 1's answer is still running and design 2 is not open yet, so this tap must be lost;
    // the single selection sound below confirms it.
    tap(shop->dresses[1]);
    stage.seconds(0.6);
    EXPECT_FLOAT_EQ(shop->dresses[0]->scale(), 1.1f);
    EXPECT_FLOAT_EQ(shop->dresses[1]->scale(), 1.0f);
    EXPECT_EQ(effects("sounds/selection.mp3"), 1u);
    // Together with the 0.6 s above, 2.6 s after the tap on design 1 the next design is open and
    // the hand is back.
    stage.seconds(2.0);
    EXPECT_TRUE(shop->dressEnabled[1]);
    EXPECT_TRUE(shop->handPointer->isVisible());
}

// --- chalk -----------------------------------------------------------------------------------

TEST_F(ShopStage, AChalkDragBesideTheLineCountsNothingAndLiftingKeepsWhatWasDrawn) {
    toChalk();
    const Vec2 beside{800, 480};
    stage.down(centre(shop->chalk).x, centre(shop->chalk).y);
    stage.frames(1);
    ASSERT_TRUE(shop->chalkDragging);
    // The position shifts by one unit each time, so these are real moves; they count nothing only
    // because they are off the line.
    for (int i = 0; i < 30; ++i) moveTo(beside + Vec2(float(i % 2), 0));
    EXPECT_EQ(shop->chalkMoveCount, 0);
    EXPECT_EQ(shop->chalkLine->opacity(), 0);
    EXPECT_FALSE(shop->chalkStar->isVisible());

    // Ten moves over the line, then the finger lifts: the chalk glides home, its hint
    // comes back half a second later, and the line and the count stay.
    for (int i = 0; i < 10; ++i) overLine(i);
    EXPECT_TRUE(shop->chalkStar->isVisible());
    stage.up(beside.x, beside.y);
    stage.frames(1);
    EXPECT_FALSE(shop->chalkDragging);
    EXPECT_TRUE(shop->chalkEnabled);
    EXPECT_FALSE(shop->chalkStar->isVisible());
    stage.seconds(0.3);
    EXPECT_NEAR(shop->chalk->position().x, Shop::kChalkRest.x, 1e-3);
    EXPECT_NEAR(shop->chalk->position().y, Shop::kChalkRest.y, 1e-3);
    // At 0.3 s the chalk is already home but the hint has not begun; the next 0.2 s complete the
    // half second.
    EXPECT_EQ(plays("CuttingBg", "ItemAni0"), 0u);
    stage.seconds(0.2);
    EXPECT_EQ(plays("CuttingBg", "ItemAni0"), 1u);
    EXPECT_EQ(shop->chalkMoveCount, 10);
    // Each counted move adds one to the opacity, so ten moves give 10.
    EXPECT_EQ(shop->chalkLine->opacity(), 10);

    // Taken again while still gliding home, it stays with the finger and its hint stays off.
    stage.down(centre(shop->chalk).x, centre(shop->chalk).y);
    stage.frames(1);
    overLine(0);
    stage.up(beside.x, beside.y);
    stage.frames(3);
    // Three frames after the lift the chalk is still on its way, so the finger must press where it
    // is now and not at its resting place.
    const Vec2 gliding = centre(shop->chalk);
    stage.down(gliding.x, gliding.y);
    stage.frames(1);
    ASSERT_TRUE(shop->chalkDragging);
    overLine(1);
    stage.frames(2);
    // overLine(1) ended at the centre plus (4, 2). Two frames later the chalk is still exactly
    // there, so the glide no longer pulls at it.
    EXPECT_EQ(shop->chalk->position(), centre(shop->chalkLine) + Vec2(4, 2));
    stage.seconds(0.6);
    // 0.6 s is longer than the hint's half-second delay. The count is still 1, so taking the chalk
    // again cancelled the hint that the lift had set up.
    EXPECT_EQ(plays("CuttingBg", "ItemAni0"), 1u);
    // Ten moves earlier, then one before and one after the second grab: 10 + 1 + 1.
    EXPECT_EQ(shop->chalkMoveCount, 12);
}

TEST_F(ShopStage, TheChalkCounts240MovesOverTheLineAndFinishesOnTheNext) {
    toChalk();
    stage.down(centre(shop->chalk).x, centre(shop->chalk).y);
    stage.frames(1);
    // Collects the numbers of the moves at which the chalk sound was heard, which shows its rhythm
    // and not just its total.
    std::vector<int> soundAt;
    for (int i = 1; i <= 240; ++i) {
        const size_t before = effects("sounds/chakSounds.mp3");
        overLine(i);
        if (effects("sounds/chakSounds.mp3") > before) soundAt.push_back(i);
    }
    EXPECT_EQ(soundAt, (std::vector<int>{40, 80, 120, 160, 200, 240}));
    EXPECT_EQ(shop->chalkLine->opacity(), 240);
    EXPECT_EQ(shop->chalkMoveCount, 240);
    EXPECT_TRUE(shop->chalkDragging);
    // Nothing has been stopped after 240 moves, so the single stop seen after move 241 belongs to
    // the finish.
    EXPECT_TRUE(stage.eventsOf("effect_stop").empty());

    // The finishing move takes the opacity from 240 straight to 255, resets the count and ends the
    // drag although the finger is still down.
    overLine(241);
    EXPECT_EQ(shop->chalkLine->opacity(), 255);
    EXPECT_EQ(shop->chalkMoveCount, 0);
    EXPECT_FALSE(shop->chalkEnabled);
    EXPECT_FALSE(shop->chalkDragging);
    EXPECT_EQ(stage.eventsOf("effect_stop").size(), 1u);
    EXPECT_TRUE(shop->endSceneEffect->isActive());
    EXPECT_TRUE(shop->chalkStar->isVisible());  // it leaves with the chalk
    // This lift comes after the drag has ended, so it must not be treated as a release that brings
    // the hint back.
    stage.up(480, 600);
    stage.seconds(0.4);
    EXPECT_NEAR(shop->chalk->position().x, Shop::kChalkRest.x, 1e-3);
    EXPECT_NEAR(shop->chalk->position().y, Shop::kChalkRest.y, 1e-3);
    EXPECT_EQ(plays("CuttingBg", "ItemAni0"), 0u);  // the hint of a released chalk does not come back
    // 1.1 s after the finish the chalk is taken away; the scissors open only later, within the 2 s
    // that follow.
    stage.seconds(0.7);
    EXPECT_EQ(plays("CuttingBg", "ChockRemove"), 1u);
    EXPECT_FALSE(shop->scissorsEnabled);
    stage.seconds(2.0);
    EXPECT_TRUE(shop->scissorsEnabled);
    EXPECT_EQ(effects("sounds/cuttingstr.mp3"), 1u);
}

// --- scissors --------------------------------------------------------------------------------

TEST_F(ShopStage, TheSecondCutIsTakenOnlyOnceTheScissorsWaveAgain) {
    toScissors();
    tap(shop->scissors);
    EXPECT_FALSE(shop->scissorsEnabled);
    EXPECT_EQ(plays("CuttingBg", "ScissorWorking1"), 1u);
    stage.seconds(7.3);  // the scissors lie still in the middle of the line
    // The first cut is over but the second is not open, so this tap must do nothing.
    tap(shop->scissors);
    EXPECT_EQ(plays("CuttingBg", "ScissorWorking2"), 0u);
    EXPECT_FALSE(shop->secondCutEnabled);
    // About 7.5 s after the first tap the waving and the flag are both there, so the hint and the
    // permission to cut come together.
    stage.seconds(0.2);
    EXPECT_EQ(plays("CuttingBg", "ScissorAniAgain"), 1u);
    EXPECT_TRUE(shop->secondCutEnabled);
    tap(shop->scissors);
    EXPECT_EQ(plays("CuttingBg", "ScissorWorking2"), 1u);
    EXPECT_FALSE(shop->secondCutEnabled);
}

// --- decorating ------------------------------------------------------------------------------

TEST_F(ShopStage, TheGridPagesWrapAndKeepTheirPageAcrossCategories) {
    toDecorating();
    tap(shop->categoryButtons[0]);
    EXPECT_TRUE(shop->grid->isVisible());
    EXPECT_TRUE(shop->gridOpen);
    EXPECT_EQ(shownThumbnails(), page(0, 0));
    EXPECT_EQ(stage.eventsOf("effect_stop").size(), 3u);  // one for each slot shown
    struct Paging {
        bool forward;
        int page;
    };
    // From page 0: back wraps to 1, forward wraps to 0, then 1, 0 and back to 1. Both wraps are
    // covered, and ending on page 1 makes the category change below a real check that the page is
    // kept.
    for (Paging t : {Paging{false, 1}, {true, 0}, {true, 1}, {false, 0}, {false, 1}}) {
        SCOPED_TRACE(std::string(t.forward ? "next" : "previous") + " to page " + std::to_string(t.page));
        tap(t.forward ? shop->gridNextArrow : shop->gridPrevArrow);
        EXPECT_EQ(shop->currentPage, t.page);
        EXPECT_EQ(shownThumbnails(), page(0, t.page));
    }
    tap(shop->categoryButtons[2]);
    EXPECT_EQ(shop->currentCategory, 2);
    EXPECT_EQ(shop->currentPage, 1);
    EXPECT_EQ(shownThumbnails(), page(2, 1));
}

TEST_F(ShopStage, AChosenThumbnailPutsItsPictureOnItsCategorysStandItem) {
    struct Pick {
        int category, page, slot;
    };
    // The picks cover each category and both pages; category 0 appears twice, to compare its first
    // page with its second.
    for (Pick c : {Pick{0, 0, 0}, {1, 1, 2}, {2, 0, 1}, {0, 1, 1}}) {
        // Sounds count from 0 and pictures from 1. Category 1, page 1, slot 2 gives n = 5, so the
        // sound is 5.mp3 and the picture Appleditem2/6.png.
        const int n = 3 * c.page + c.slot;
        SCOPED_TRACE("category " + std::to_string(c.category) + ", number " + std::to_string(n));
        enter();
        toDecorating();
        tap(shop->categoryButtons[size_t(c.category)]);
        // A fresh scene opens on page 0, so one step forward reaches page 1.
        if (c.page != shop->currentPage) tap(shop->gridNextArrow);
        engine::Sprite* pick = thumbnail(c.category, c.page, c.slot);
        ASSERT_TRUE(pick->isShown());
        tap(pick);
        EXPECT_EQ(effects("sounds/TailrDressUp/" + std::to_string(n) + ".mp3"), 1u);
        EXPECT_FALSE(shop->gridOpen);
        EXPECT_FALSE(shop->grid->isVisible());
        EXPECT_TRUE(shownThumbnails().empty());
        stage.seconds(0.8);
        engine::Sprite* item = shop->standItems[size_t(c.category)];
        EXPECT_TRUE(item->isVisible());
        EXPECT_EQ(item->picture(), "TailorDress/Appleditem" + std::to_string(c.category + 1) + "/" +
                                       std::to_string(n + 1) + ".png");
        // The scene is new for each pick, so the other two stand items must still be hidden.
        for (int other = 0; other < 3; ++other)
            if (other != c.category) {
                EXPECT_FALSE(shop->standItems[size_t(other)]->isVisible());
            }
    }
}

TEST_F(ShopStage, CategoryAndPageTouchesAreNotClaimedOthersAre) {
    toDecorating();
    // claimed tells whether the layer keeps the touch and so receives its move and lift.
    struct Case {
        const char* name;
        std::function<Vec2(Shop&)> at;
        bool claimed;
    };
    const Case cases[] = {
        {"category button", [](Shop& s) { return centre(s.categoryButtons[1]); }, false},
        {"page arrow", [](Shop& s) { return centre(s.gridNextArrow); }, false},
        {"the stand", [](Shop&) { return Vec2{430, 600}; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 at = c.at(*shop);
        stage.down(at.x, at.y);
        stage.frames(1);
        EXPECT_TRUE(shop->tinyExplosion->isActive());
        // No frame runs between move, lift and checks, so they see exactly what the touch handlers
        // did.
        stage.move(at.x + 30, at.y + 10);
        stage.up(at.x + 30, at.y + 10);
        // A claimed touch carries the sparkle along to the lift point and stops it there; an
        // unclaimed one leaves it running where the finger went down. Both outcomes are covered by
        // comparing with the flag.
        EXPECT_EQ(shop->tinyExplosion->position() == at + Vec2(30, 10), c.claimed);
        EXPECT_EQ(shop->tinyExplosion->isActive(), !c.claimed);
        stage.frames(1);
    }
}

TEST_F(ShopStage, HiddenControlsNeverReact) {
    toDecorating();
    // setUp opens the way for the touch as far as flags go, so that being hidden is what must stop
    // it.
    struct Case {
        const char* name;
        std::function<void(Shop&)> setUp;
        std::function<Node*(Shop&)> touched;
    };
    const Case cases[] = {
        {"the next arrow of the closed grid", [](Shop&) {}, [](Shop& s) { return s.gridNextArrow; }},
        {"the previous arrow of the closed grid", [](Shop&) {}, [](Shop& s) { return s.gridPrevArrow; }},
        {"a thumbnail of the closed grid", [](Shop& s) { s.gridOpen = true; },
         [](Shop& s) { return s.itemSprites[1]; }},
        {"the tick not shown yet", [](Shop& s) { s.tickButton->setVisible(false); },
         [](Shop& s) { return s.tickButton; }},
        {"a design on a hidden board", [](Shop& s) {
             // The flag is set and the board is put back in place, so the tap hits the design's
             // spot and only the hidden board stands in its way.
             s.dressEnabled[0] = true;
             s.dressPanel->setPosition(0, 0);
             s.dressPanel->setVisible(false);
         },
         [](Shop& s) { return s.dresses[0]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enter();
        toDecorating();
        c.setUp(*shop);
        tap(c.touched(*shop));
        EXPECT_TRUE(stage.eventsOf("effect").empty());
        EXPECT_TRUE(stage.eventsOf("effect_stop").empty());
        EXPECT_EQ(shop->currentPage, 0);
        EXPECT_FALSE(shop->grid->isVisible());
        EXPECT_EQ(plays("DressDecoBg", "RemoveGrid"), 0u);
        // A picked thumbnail would show its picture on the stand after a delay, so the check waits
        // that long before finding the stand empty.
        stage.seconds(0.8);
        for (auto* item : shop->standItems) EXPECT_FALSE(item->isVisible());
    }
}

// Whether the capture succeeds or fails, the controls come back; only a success is sent.
TEST_F(ShopStage, APhotoHidesTheCategoriesAndTheGridAndGivesThemBackSendingOnlyASuccess) {
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "capture succeeds" : "capture fails");
        enter();
        toDecorating();
        // enter() clears the events but not the list of sent messages, so the second round has to
        // count from here.
        const size_t sentBefore = stage.sent.size();
        // Opens the grid first, so that the photo has an open grid to hide.
        tap(shop->categoryButtons[0]);
        tap(shop->cameraButton);
        EXPECT_EQ(effects("sounds/camera.mp3"), 1u);
        // The capture stays open until the test answers it, which holds the shop in its hidden
        // state for the checks below.
        ASSERT_TRUE(engine::capture().hasPending());
        EXPECT_FALSE(shop->grid->isVisible());
        for (auto* b : shop->categoryButtons) EXPECT_FALSE(b->isVisible());
        EXPECT_FALSE(shop->cameraButton->isVisible());

        // Nothing hidden by the photo answers meanwhile, the camera included.
        const size_t before = stage.eventsOf("effect").size();
        tap(shop->categoryButtons[1]);
        tap(shop->cameraButton);
        tapAt(centre(thumbnail(0, 0, 0)));
        EXPECT_EQ(stage.eventsOf("effect").size(), before);

        if (succeeds) {
            // Draws a real frame to serve as the captured picture, since no window supplies one
            // here.
            engine::OffscreenTarget target(480, 320);
            target.drawFrame(stage.director);
            engine::capture().fulfil(target.surface());
        } else {
            engine::capture().failPending();
        }
        stage.frames(1);
        for (auto* b : shop->categoryButtons) EXPECT_TRUE(b->isVisible());
        EXPECT_TRUE(shop->cameraButton->isVisible());
        // The buttons return but the grid does not: a photo closes it for good until a category is
        // tapped again.
        EXPECT_FALSE(shop->grid->isVisible());
        const auto sent = stage.sentNames();
        EXPECT_EQ(std::count(sent.begin() + long(sentBefore), sent.end(), "savePhoto"), succeeds ? 1 : 0);
        std::error_code ec;
        // Removes the round's files; with an error code passed in, a folder that was never made
        // does not throw.
        fs::remove_all(data, ec);
    }
}

// --- payment ---------------------------------------------------------------------------------

TEST_F(ShopStage, TheKeysAnswerOnlyInTurnAndTheLastBringsThePopup) {
    toKey(0);
    // Keys 2 and 1 are tapped while key 0 is awaited, so neither may print.
    tap(shop->pinButtons[2]);
    tap(shop->pinButtons[1]);
    EXPECT_EQ(plays("PaymentBg", "PrintItem2") + plays("PaymentBg", "PrintItem1"), 0u);
    EXPECT_TRUE(shop->pinEnabled[0]);

    // Hands the turn straight to the last key by swapping the flags, skipping the two keys
    // between.
    shop->pinEnabled[0] = false;
    shop->pinEnabled[3] = true;
    tap(shop->pinButtons[3]);
    EXPECT_EQ(plays("PaymentBg", "PrintItem3"), 1u);
    EXPECT_FALSE(shop->handPointer->isVisible());
    // Brackets the delay: no card movement at 2.2 s, movement by 2.3 s after the key.
    stage.seconds(2.2);
    EXPECT_EQ(plays("PaymentBg", "CardMoveBack"), 0u);
    stage.seconds(0.1);
    EXPECT_EQ(plays("PaymentBg", "CardMoveBack"), 1u);
    // Brackets the pop-up the same way: absent at 6.1 s, present at 6.3 s after the key.
    stage.seconds(3.8);
    EXPECT_EQ(shop->childByName("LevelUp"), nullptr);
    stage.seconds(0.2);
    EXPECT_NE(shop->childByName("LevelUp"), nullptr);
    // Once the pop-up is there, the shop's own two buttons are shrunk to nothing.
    EXPECT_EQ(shop->homeButton->scale(), 0);
    EXPECT_EQ(shop->nextButton->scale(), 0);
    EXPECT_EQ(effects("congratulation.mp3"), 1u);
}

// --- leaving ---------------------------------------------------------------------------------

TEST_F(ShopStage, HomeDuringAnyAnswerCancelsEveryPendingStepAndTheGirlsLoops) {
    // start brings the shop into a stage and gives the touch whose delayed steps should then be
    // cancelled by the home button.
    struct Answer {
        const char* name;
        std::function<void(ShopStage&)> start;
    };
    const Answer answers[] = {
        {"design 3", [](ShopStage& t) {
             t.shop->dressEnabled = {false, false, true};
             t.tap(t.shop->dresses[2]);
         }},
        {"the chalk's end", [](ShopStage& t) {
             t.toChalk();
             // Gives the line the opacity that 240 counted moves would leave, so the single move
             // below acts as the finishing one.
             t.shop->chalkLine->setOpacity(240);
             t.stage.down(centre(t.shop->chalk).x, centre(t.shop->chalk).y);
             t.stage.frames(1);
             t.overLine(0);
             t.stage.up(480, 600);
         }},
        {"the first cut", [](ShopStage& t) {
             t.toScissors();
             t.tap(t.shop->scissors);
         }},
        {"the second stitch", [](ShopStage& t) {
             t.toSewing(1);
             t.tap(t.shop->machineButton);
         }},
        {"the tick", [](ShopStage& t) {
             t.toDecorating();
             t.tap(t.shop->tickButton);
         }},
        {"the card", [](ShopStage& t) {
             t.toPayment();
             t.tap(t.shop->card);
         }},
        {"the last key", [](ShopStage& t) {
             t.toKey(3);
             t.tap(t.shop->pinButtons[3]);
         }},
    };
    // Every sound that a pending step of the shop would play.
    const std::set<std::string> kAnswerSounds = {
        "sounds/dressSelect1.mp3",    "sounds/dressSelect2.mp3",   "sounds/completion.mp3",
        "sounds/TailShopPop.mp3",     "sounds/chowk-drawstr.mp3",  "sounds/cuttingstr.mp3",
        "sounds/scissor-loop.mp3",    "sounds/stitching-dress.mp3", "sounds/sewing-machine.mp3",
        "sounds/payment-by-card.mp3", "sounds/drag-item-to=basket.mp3", "sounds/card-number.mp3",
        "congratulation.mp3"};
    // After the home button, a timeline entry on one of these nodes means that a step or a loop of
    // the girls is still running.
    const std::set<std::string> shopNodes = {"TailorShop", "Girl1", "Girl2", "PopUp", "CuttingBg",
                                             "SwingBg", "DressDecoBg", "PaymentBg"};
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        enter();
        a.start(*this);
        // Half a second puts the answer under way with later steps still pending; the log is then
        // cleared so that only what follows the home button is judged.
        stage.seconds(0.5);
        stage.events.clear();
        tapAt(centre(shop->homeButton));
        // Longer than the longest delays measured above, about 7.5 s for the first cut and 6.3 s
        // for the last key, so a step that was not cancelled would show up.
        stage.seconds(20);

        std::vector<std::string> sounds;
        for (auto& e : stage.eventsOf("effect")) sounds.push_back(e["file"]);
        // Guards front() below, which must not be called on an empty list.
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.front(), "sounds/selection.mp3");
        for (auto& s : sounds) EXPECT_EQ(kAnswerSounds.count(s), 0u) << s;
        for (auto& e : stage.eventsOf("timeline"))
            EXPECT_EQ(shopNodes.count(e["node"]), 0u) << e.dump();
        for (auto& e : stage.eventsOf("particle")) EXPECT_NE(e["file"], "particles/endScene.plist");
        // The shop can still be read after the scene change because the fixture holds its scene.
        EXPECT_EQ(stepFlagsSet(), 0);
        EXPECT_EQ(shop->childByName("LevelUp"), nullptr);
        // Leaving also has to store the hand's position setting; other settings may be written
        // too, so the log is searched for this one.
        bool stored = false;
        for (auto& s : stage.eventsOf("setting"))
            if (s["key"] == keys::HandPointerPosition && s["value"] == 5) stored = true;
        EXPECT_TRUE(stored);
        auto scenes = stage.eventsOf("scene");
        ASSERT_FALSE(scenes.empty());
        EXPECT_NE(scenes.front()["name"].get<std::string>().find("GamePlaySceneSelection"), std::string::npos);
    }
}

TEST_F(ShopStage, NextLeadsToTheDressUp) {
    // Tapped while the first design is still awaited: the next button does not depend on the level
    // being finished.
    tapAt(centre(shop->nextButton));
    stage.seconds(1.5);
    auto scenes = stage.eventsOf("scene");
    // The log was cleared after the shop opened, so exactly one entry means that the tap changed
    // the scene once.
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_NE(scenes[0]["name"].get<std::string>().find("GamePlaySceneDressUp"), std::string::npos);
    EXPECT_EQ(effects("sounds/selection.mp3"), 1u);
}

} // namespace
