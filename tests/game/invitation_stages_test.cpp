// The invitation (level 1) on the game stage: what a playthrough in order does not reach.
// Each test brings the scene to the state the previous stage leaves and goes on by touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activities/party/GamePlaySceneInvitation.h"
#include "app/keys.h"
#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/timeline.h"
#include "game/game_stage.h"

namespace {

using engine::Json;
using engine::Node;
using engine::Vec2;

class Invitation : public ::testing::Test {
protected:
    void SetUp() override {
        scene = GamePlaySceneInvitation::createScene();
        ASSERT_FALSE(scene->children().empty());
        inv = std::dynamic_pointer_cast<GamePlaySceneInvitation>(scene->children().front());
        ASSERT_NE(inv, nullptr);
        // As a scene change starts it: the scene enters, then fades in for 0.5 s.
        stage.director.replaceScene(scene, 0.5f);
        stage.frames(1);
        entered = stage.director.time();
    }

    // Past the exit dialog's 3 s without touch, the lighting of stage button 0 and the
    // loading screen, which takes every touch until 6.2 s.
    void pastTheStart() { stage.seconds(entered + 6.3 - stage.director.time()); }

    static Vec2 centre(Node* n) {
        engine::Rect box = n->worldBoundingBox();
        return {box.midX(), box.midY()};
    }
    void tap(Node* n) {
        Vec2 c = centre(n);
        stage.tap(c.x, c.y);
    }
    void down(Node* n) {
        Vec2 c = centre(n);
        stage.down(c.x, c.y);
    }
    // `count` moves over the target, a little to one side and the other in turn.
    void rubOver(Node* target, int count) {
        Vec2 c = centre(target);
        for (int k = 0; k < count; ++k) {
            float d = k % 2 ? 3.0f : -3.0f;
            stage.move(c.x + d, c.y + d * 0.5f);
        }
    }

    size_t mark() const { return stage.events.size(); }
    std::vector<Json> since(size_t from, const std::string& ev) const {
        std::vector<Json> out;
        for (size_t i = from; i < stage.events.size(); ++i)
            if (stage.events[i]["ev"] == ev) out.push_back(stage.events[i]);
        return out;
    }
    std::vector<std::string> effectFiles(size_t from) const {
        std::vector<std::string> files;
        for (auto& e : since(from, "effect")) files.push_back(e["file"]);
        return files;
    }
    int count(size_t from, const std::string& file) const {
        int n = 0;
        for (auto& f : effectFiles(from)) n += f == file;
        return n;
    }
    // Animations played on the timeline that runs on `node` since a mark.
    std::vector<std::string> played(size_t from, const std::string& node) const {
        std::vector<std::string> names;
        for (auto& e : since(from, "timeline"))
            if (e["op"] == "play" && e["node"] == node) names.push_back(e["anim"]);
        return names;
    }
    // Whether the touch reached the scene's own tests: each one moves and starts the sparkle.
    bool sparkled(size_t from) const {
        for (auto& e : since(from, "particle"))
            if (e["file"] == "particles/tinyExp.plist" && e["op"] == "start") return true;
        return false;
    }

    // The desk panel brought in, as the phone stage leaves it.
    void deskIn() {
        inv->rootTimeline->play("EnvelopeBgComing", false);
        stage.seconds(1);
    }
    void openDesigns() {
        deskIn();
        inv->stageButtonEnabled[1] = true;
        tap(inv->stageButtons[1]);
        stage.seconds(1.1);
    }
    void openColouring() {
        deskIn();
        inv->stageButtonEnabled[2] = true;
        tap(inv->stageButtons[2]);
        stage.seconds(1.6);
    }
    void openPens() {
        inv->stageButtonEnabled[3] = true;
        tap(inv->stageButtons[3]);
        stage.seconds(1.6);
    }
    void chooseDesign(int cell) {
        tap(inv->gridCells[size_t(cell)]);
        stage.seconds(0.9);
    }

    test::GameStage stage;
    engine::ScenePtr scene;
    std::shared_ptr<GamePlaySceneInvitation> inv;
    double entered = 0;
};

// --- the start and the guard ---------------------------------------------------------

TEST_F(Invitation, NoStageButtonReactsBeforeTheLoadingScreenHasGone) {
    // Scene touch is off while the exit dialog's first 3 s run, whatever the flags say.
    stage.seconds(2.8);
    inv->stageButtonEnabled.fill(true);
    size_t from = mark();
    for (Node* button : inv->stageButtons) tap(button);
    tap(inv->homeButton);
    tap(inv->nextButton);
    stage.seconds(0.1);
    EXPECT_TRUE(effectFiles(from).empty());
    EXPECT_FALSE(sparkled(from));
    EXPECT_FALSE(inv->glassDragging);
    EXPECT_EQ(stage.director.runningScene(), scene.get());
    inv->stageButtonEnabled.fill(false);

    // The glass lights up 3 s after the fade in, under the loading screen, which keeps
    // every touch until it goes.
    stage.seconds(entered + 3.7 - stage.director.time());
    EXPECT_TRUE(inv->stageButtonEnabled[0]);
    from = mark();
    down(inv->stageButtons[0]);
    EXPECT_FALSE(inv->glassDragging);
    EXPECT_FALSE(sparkled(from));

    // Once it has gone, a touch reaches the scene; buttons 1 to 3 are still dark and do
    // nothing, and the glass is taken.
    pastTheStart();
    from = mark();
    for (size_t i = 1; i < 4; ++i) tap(inv->stageButtons[i]);
    EXPECT_TRUE(sparkled(from));
    EXPECT_TRUE(effectFiles(from).empty());
    EXPECT_TRUE(played(from, "InvitationScene").empty());
    down(inv->stageButtons[0]);
    EXPECT_TRUE(inv->glassDragging);
    EXPECT_EQ(effectFiles(from), std::vector<std::string>{"sounds/selection.mp3"});
}

TEST_F(Invitation, WhileBusyEveryTouchIsRefusedHomeAndNextIncluded) {
    pastTheStart();
    // The 0.8333 s after a design is chosen.
    openDesigns();
    tap(inv->gridCells[0]);
    ASSERT_TRUE(inv->busy);
    size_t from = mark();
    stage.seconds(0.4);
    tap(inv->gridCells[1]);
    tap(inv->homeButton);
    tap(inv->nextButton);
    EXPECT_FALSE(sparkled(from));
    EXPECT_EQ(inv->chosenDesign, 1);
    stage.seconds(0.5);
    EXPECT_FALSE(inv->busy);
    EXPECT_EQ(effectFiles(from), std::vector<std::string>{"sounds/invitaionApply/0.mp3"});
    EXPECT_EQ(stage.director.runningScene(), scene.get());

    // The 4 s after the stamp is tapped, from the tick on as a child would go.
    tap(inv->gridCells[8]);
    stage.seconds(3.6);
    ASSERT_TRUE(inv->stageButtonEnabled[2]);
    tap(inv->stageButtons[2]);
    stage.seconds(1.6);
    tap(inv->tickButton);
    stage.seconds(5.1);
    ASSERT_TRUE(inv->mailItemTappable);
    tap(inv->mailItem);
    ASSERT_TRUE(inv->busy);
    from = mark();
    stage.seconds(3.8);
    tap(inv->homeButton);
    tap(inv->nextButton);
    EXPECT_FALSE(sparkled(from));
    EXPECT_TRUE(effectFiles(from).empty());
    stage.seconds(0.3);
    EXPECT_FALSE(inv->busy);
    EXPECT_EQ(stage.director.runningScene(), scene.get());
}

// --- stages 2 and 3 --------------------------------------------------------------------

TEST_F(Invitation, ThePhoneItemsAnswerOnlyInTheirOrder) {
    pastTheStart();
    inv->rootTimeline->play("MobileBgComing", false);
    stage.seconds(1);
    inv->phoneItemEnabled[0] = true;
    size_t from = mark();
    tap(inv->phoneItems[1]);
    tap(inv->phoneItems[2]);
    EXPECT_TRUE(effectFiles(from).empty());
    tap(inv->phoneItems[0]);
    EXPECT_EQ(played(from, "MobileBg"), std::vector<std::string>{"MobileShow"});
    // Item 1 waits for the hand, 1.5 s later.
    stage.seconds(1.0);
    tap(inv->phoneItems[1]);
    EXPECT_EQ(count(from, "sounds/MobileSound1.mp3"), 0);
    stage.seconds(0.6);
    EXPECT_TRUE(inv->handPointer->isVisible());
    tap(inv->phoneItems[1]);
    EXPECT_EQ(count(from, "sounds/MobileSound1.mp3"), 1);
    tap(inv->phoneItems[2]);
    EXPECT_EQ(count(from, "sounds/MobileSound2.mp3"), 0) << "item 2 waits 5 s";
}

TEST_F(Invitation, TurningTheDesignPagesNeverChangesTheChosenDesign) {
    pastTheStart();
    openDesigns();
    tap(inv->gridCells[6]);
    EXPECT_EQ(inv->chosenDesign, 0);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(inv->gridCells[k]->isVisible());
        EXPECT_FALSE(inv->gridCellEnabled[k]);
        EXPECT_TRUE(inv->gridCells[k + 3]->isVisible());
        EXPECT_TRUE(inv->gridCellEnabled[k + 3]);
    }
    tap(inv->gridCells[7]);
    EXPECT_EQ(inv->chosenDesign, 0);
    EXPECT_TRUE(inv->gridCells[0]->isVisible());
    EXPECT_FALSE(inv->gridCells[3]->isVisible());

    // A second choice replaces the first, and the voice is that of each choice in turn.
    size_t from = mark();
    chooseDesign(1);
    tap(inv->gridCells[6]);
    chooseDesign(4);
    tap(inv->gridCells[7]);
    EXPECT_EQ(inv->chosenDesign, 5);
    EXPECT_EQ(inv->card->picture(), "invitation/OpenEnvalope/5.png");
    std::vector<std::string> voices;
    for (auto& f : effectFiles(from))
        if (f.rfind("sounds/invitaionApply/", 0) == 0) voices.push_back(f);
    EXPECT_EQ(voices, (std::vector<std::string>{"sounds/invitaionApply/1.mp3", "sounds/invitaionApply/4.mp3"}));
}

TEST_F(Invitation, WithNoDesignChosenTheEnvelopeIsTheClosedOneNumberedZero) {
    pastTheStart();
    openDesigns();
    const std::string blank = inv->card->picture();
    tap(inv->gridCells[8]);
    stage.seconds(3.6);
    ASSERT_TRUE(inv->stageButtonEnabled[2]);
    EXPECT_EQ(inv->card->picture(), blank);
    tap(inv->stageButtons[2]);
    stage.seconds(1.6);
    tap(inv->tickButton);
    stage.seconds(5.1);
    EXPECT_EQ(inv->chosenDesign, 0);
    EXPECT_EQ(inv->postEnvelope->picture(), "invitation/CloseEnvalope/0.png");
    EXPECT_EQ(inv->card->picture(), "invitation/CloseEnvalope/0.png");
}

// --- stage 4, colouring ------------------------------------------------------------------

TEST_F(Invitation, ColouringNeeds240CountedMovesAndTheNextOneFinishesIt) {
    pastTheStart();
    openColouring();
    tap(inv->pictures[0]);
    size_t from = mark();
    down(inv->pencils[0]);
    ASSERT_TRUE(inv->pencilDragging[0]);
    EXPECT_TRUE(inv->handPointer->isVisible());
    EXPECT_FALSE(inv->tickEnabled);
    // A move beside the card counts for nothing.
    stage.move(300, 520);
    EXPECT_EQ(inv->rubCount[0], 0);

    rubOver(inv->colourTarget, 240);
    EXPECT_FALSE(inv->handPointer->isVisible());
    EXPECT_EQ(inv->rubCount[0], 240);
    EXPECT_EQ(inv->colourLayers[0]->opacity(), 240);
    EXPECT_EQ(inv->outlines[0]->opacity(), 15);
    EXPECT_TRUE(inv->pencilDragging[0]);
    EXPECT_EQ(count(from, "sounds/pencil-rub.mp3"), 6);
    EXPECT_TRUE(since(from, "effect_stop").empty());

    rubOver(inv->colourTarget, 1);
    EXPECT_EQ(inv->colourLayers[0]->opacity(), 255);
    EXPECT_EQ(inv->outlines[0]->opacity(), 0);
    EXPECT_EQ(inv->rubCount[0], 0);
    EXPECT_FALSE(inv->pencilDragging[0]);
    EXPECT_FALSE(inv->pencilSelected[0]);
    EXPECT_TRUE(inv->tickEnabled);
    EXPECT_EQ(since(from, "effect_stop").size(), 1u);

    // Finished, the pencil glides home and cannot be taken up again.
    rubOver(inv->colourTarget, 5);
    stage.up(540, 285);
    stage.seconds(0.4);
    EXPECT_NEAR(inv->pencils[0]->position().x, inv->pencilHome[0].x, 1e-3);
    EXPECT_NEAR(inv->pencils[0]->position().y, inv->pencilHome[0].y, 1e-3);
    down(inv->pencils[0]);
    EXPECT_FALSE(inv->pencilDragging[0]);
}

TEST_F(Invitation, ASecondPictureStartsAfreshButTheFirstPencilStaysSelectable) {
    pastTheStart();
    openColouring();
    tap(inv->pictures[0]);
    down(inv->pencils[0]);
    rubOver(inv->colourTarget, 50);
    stage.up(540, 285);
    stage.seconds(0.4);
    tap(inv->pictures[1]);
    for (size_t j = 0; j < 3; ++j) EXPECT_EQ(inv->colourLayers[j]->opacity(), 0);
    EXPECT_TRUE(inv->outlines[1]->isVisible());
    EXPECT_EQ(inv->outlines[1]->opacity(), 255);
    EXPECT_FALSE(inv->outlines[0]->isVisible());
    EXPECT_TRUE(inv->pencilSelected[0]);

    // Pencil 0 now colours the hidden picture 0; its count goes on from 50, so the rub
    // sound comes after 30 moves.
    size_t from = mark();
    down(inv->pencils[0]);
    rubOver(inv->colourTarget, 29);
    EXPECT_EQ(count(from, "sounds/pencil-rub.mp3"), 0);
    rubOver(inv->colourTarget, 1);
    EXPECT_EQ(count(from, "sounds/pencil-rub.mp3"), 1);
    EXPECT_EQ(inv->colourLayers[0]->opacity(), 30);
    EXPECT_EQ(inv->colourLayers[1]->opacity(), 0);
}

// --- a tool let go away from its target --------------------------------------------------

TEST_F(Invitation, APencilOrAPenLetGoAwayFromItsTargetFliesHomeAndStaysAvailable) {
    struct Case {
        const char* name;
        std::function<void()> open;  // up to the tool being pickable
        std::function<Node*()> tool;
        std::function<Vec2()> home;
        std::function<bool()> dragging;
        const char* timelineNode;
        const char* hint;
    };
    const Case cases[] = {
        {"pencil",
         [this] {
             openColouring();
             tap(inv->pictures[2]);
         },
         [this] { return inv->pencils[2]; }, [this] { return inv->pencilHome[2]; },
         [this] { return bool(inv->pencilDragging[2]); }, "envelopeBg", "PencilAni2"},
        {"pen", [this] { openPens(); }, [this] { return inv->pens[0]; }, [this] { return inv->penHome[0]; },
         [this] { return bool(inv->penDragging[0]); }, "PenDropBg", "itemAni0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pastTheStart();
        c.open();
        Node* tool = c.tool();
        down(tool);
        ASSERT_TRUE(c.dragging());
        stage.move(200, 560);
        stage.move(180, 580);
        EXPECT_EQ(tool->position(), Vec2(180, 580));
        size_t from = mark();
        stage.up(180, 580);
        EXPECT_FALSE(c.dragging());
        stage.seconds(0.35);
        EXPECT_NEAR(tool->position().x, c.home().x, 1e-3);
        EXPECT_NEAR(tool->position().y, c.home().y, 1e-3);
        EXPECT_TRUE(played(from, c.timelineNode).empty());
        stage.seconds(0.2);
        EXPECT_EQ(played(from, c.timelineNode), std::vector<std::string>{c.hint});
        down(tool);
        EXPECT_TRUE(c.dragging()) << "taken up again";
        stage.up(centre(tool).x, centre(tool).y);
    }
}

// A tool let go brings its hint back half a second later, but not once it is in the
// finger again or its stage has moved on: the late hint would replay the stage's loop over
// what came next (the glass off the table, the pencil tray back over the mailing, a pen
// out of the box again).
TEST_F(Invitation, AHintDueAfterALetGoStaysAwayOnceTheToolIsTakenAgainOrTheStageMovesOn) {
    struct Case {
        const char* name;
        std::function<void()> open;  // up to the tool being free to take
        std::function<Node*()> tool;
        std::function<void()> moveOn;  // within the half second after the let-go
        const char* timelineNode;
        const char* hint;
    };
    auto takeTo = [this](Node* tool, Node* target) {
        down(tool);
        Vec2 c = centre(target);
        stage.move(c.x, c.y);
        stage.up(c.x, c.y);
    };
    const Case cases[] = {
        {"the glass taken again and put on its shadow", [] {}, [this] { return inv->stageButtons[0]; },
         [&] { takeTo(inv->stageButtons[0], inv->shadow); }, "InvitationScene", "btnAni0"},
        {"the tick tapped after a pencil", [this] {
             openColouring();
             tap(inv->pictures[0]);
         },
         [this] { return inv->pencils[0]; }, [this] { tap(inv->tickButton); }, "envelopeBg", "PencilAni0"},
        {"a pen taken again and dropped in the box", [this] { openPens(); }, [this] { return inv->pens[0]; },
         [&] { takeTo(inv->pens[0], inv->penTarget); }, "PenDropBg", "itemAni0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        pastTheStart();
        c.open();
        down(c.tool());
        stage.move(200, 560);
        stage.up(200, 560);
        stage.seconds(0.2);
        size_t from = mark();
        c.moveOn();
        stage.seconds(0.6);
        const auto anims = played(from, c.timelineNode);
        EXPECT_EQ(std::count(anims.begin(), anims.end(), c.hint), 0) << "the hint came back";
    }
    // What each stage went on to stayed as it was.
    EXPECT_FALSE(inv->pens[0]->isVisible());
    EXPECT_FALSE(inv->penPickable[0]);
}

TEST_F(Invitation, APenHeldOverTheBoxDropsAtOnceAndTheNextWaitsForIt) {
    pastTheStart();
    openPens();
    down(inv->pens[1]);
    EXPECT_FALSE(inv->penDragging[1]) << "pen 1 waits for pen 0";
    stage.up(centre(inv->pens[1]).x, centre(inv->pens[1]).y);

    down(inv->pens[0]);
    EXPECT_TRUE(inv->boxPictures[0]->isVisible());
    size_t from = mark();
    Vec2 box = centre(inv->penTarget);
    stage.move(box.x, box.y);
    EXPECT_FALSE(inv->penDragging[0]);
    EXPECT_FALSE(inv->pens[0]->isVisible());
    EXPECT_FALSE(inv->boxPictures[0]->isVisible());
    // The finger moves on; the pen stays dropped.
    stage.move(box.x + 100, box.y);
    stage.up(box.x + 100, box.y);
    EXPECT_EQ(played(from, "PenDropBg"), std::vector<std::string>{"Drop0"});
    EXPECT_FALSE(inv->penPickable[0]);
    EXPECT_FALSE(inv->penPickable[1]);
    stage.seconds(1.4);
    EXPECT_TRUE(inv->penPickable[1]);
}

} // namespace
