// The party's guards, releases, buttons and photo, driven in the game stage. Each case puts
// the scene straight into the stage it is about (the stage's flag, its panel in place), as
// the stages before it would have left it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "activities/party/GamePlaySceneParty.h"
#include "app/keys.h"
#include "engine/capture.h"
#include "engine/menu.h"
#include "engine/timeline.h"
#include "game/game_stage.h"

namespace {

using engine::Node;
using engine::Vec2;
using Party = GamePlaySceneParty;

// Takes the centre of the world box, not position(), because the touches sent to the stage are
// scene coordinates and the nodes sit at different depths.
Vec2 centreOf(Node* n) {
    engine::Rect r = n->worldBoundingBox();
    return {r.midX(), r.midY()};
}

// Drives a real party scene on one GameStage. Members are destroyed in reverse order, so the scene
// reference held here is dropped while the stage still exists; keep `stage` declared before
// `scene`.
class PartyStages : public ::testing::Test {
protected:
    // Runs once from gtest and again at the top of each round in the looping cases. A repeated
    // call builds a new scene on the same stage, so node pointers and `party` from the round
    // before must not be kept. Settings already written to the stage are not reset here.
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's folder;
        // within one process the name is the same each time.
        folder = std::filesystem::temp_directory_path() / ("gb-party-" + std::to_string(::getpid()));
        stage.files.setWritablePath(folder.string());
        // The capture object is shared beyond this fixture, so a request left over from an earlier
        // round is ended before the new scene is built.
        engine::capture().failPending();
        // Held here, so the layer outlives a scene change that a case asks for.
        scene = Party::createScene();
        party = dynamic_cast<Party*>(scene->children().front().get());
        ASSERT_NE(party, nullptr);
        stage.director.replaceScene(scene, 0);
        stage.seconds(7);  // past the loading screen and the exit dialog's 3 s without touch
        party->toolEnabled[Party::kBrush] = false;  // the first stage is over
        stage.events.clear();
    }
    // The error_code overload keeps remove_all from throwing, so a folder that was never created
    // does no harm.
    void TearDown() override {
        engine::capture().failPending();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    void tapOn(Node* n) {
        const Vec2 c = centreOf(n);
        stage.tap(c.x, c.y);
        stage.frames(1);
    }
    // The end popup as the last gift leaves it, its buttons in.
    void reachTheEnd() {
        // Calls the popup's own entrance instead of playing all the gifts, then empties the trace
        // so that a case counts only what its button causes.
        party->completionendShow();
        stage.seconds(2);
        stage.events.clear();
    }
    // Answers the pending photo request with a blank frame. The surface is still owned here after
    // fulfil, hence the free.
    void fulfilCapture() {
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(frame, nullptr);
        engine::capture().fulfil(frame);
        SDL_FreeSurface(frame);
    }
    // Counts the starts of one animation since the trace was last cleared. Events that only set a
    // frame are left out, and value() supplies "" where an event has no "anim".
    size_t plays(const std::string& node, const std::string& anim) const {
        size_t n = 0;
        for (auto& e : stage.eventsOf("timeline"))
            if (e["node"] == node && e["op"] == "play" && e.value("anim", "") == anim) ++n;
        return n;
    }
    std::vector<std::string> scenesEntered() const {
        std::vector<std::string> names;
        for (auto& e : stage.eventsOf("scene")) names.push_back(e["name"]);
        return names;
    }
    // Gives every write in order instead of the final value, so a wrong value that is overwritten
    // later still shows up.
    std::vector<engine::Json> handPointerWrites() const {
        std::vector<engine::Json> values;
        for (auto& s : stage.eventsOf("setting"))
            if (s["key"] == keys::HandPointerPosition) values.push_back(s["value"]);
        return values;
    }

    test::GameStage stage;
    engine::ScenePtr scene;
    Party* party = nullptr;
    std::filesystem::path folder;
};

// Progress is kept in the spot's opacity, while the scrub counter covers only the current drag.
// Letting go must reset the second without touching the first.
TEST_F(PartyStages, ScrubbingGoesOnWhereItStoppedAfterTheToolIsLetGo) {
    struct Case {
        int tool;
        const char* hint;
    };
    for (const Case& c : {Case{Party::kBrush, "ItemAni0"}, Case{Party::kSponge, "ItemAni1"}}) {
        SCOPED_TRACE(c.hint);
        SetUp();
        const size_t t = size_t(c.tool);
        Node* tool = party->tools[t];
        // Each tool has two neighbouring spots, at 2t and 2t + 1; this is the first of the pair.
        Node* spot = party->dustSpots[2 * t];
        ASSERT_EQ(spot->opacity(), 255);  // as the scene file starts it: 236 moves clean it
        party->toolEnabled[t] = true;
        tool->setPosition(party->toolHome[t]);
        const Vec2 home = centreOf(tool);
        const Vec2 over = centreOf(spot);
        stage.down(home.x, home.y);
        EXPECT_TRUE(party->handPointer->isVisible());
        for (int i = 0; i < 50; ++i) {
            // Swings 3 units to either side of the centre, so each step is a real movement that
            // stays on the spot.
            stage.move(over.x + (i % 2 ? 3.0f : -3.0f), over.y);
            stage.frames(1);
        }
        EXPECT_TRUE(party->handPointer->isVisible()) << "it leads on to the tool's other spot";
        // One step of opacity per move: 255 - 50 = 205.
        EXPECT_EQ(spot->opacity(), 205);
        EXPECT_EQ(party->scrubCount[t], 50);

        stage.up(over.x, over.y);
        stage.frames(1);
        EXPECT_FALSE(party->toolDragging[t]);
        EXPECT_EQ(party->scrubCount[t], 0);
        EXPECT_EQ(spot->opacity(), 205);
        // By 0.3 s the tool is home but its hint has not restarted; 0.2 s later it has played
        // exactly once. The two waits bracket the hint's start, so changing the delay means
        // changing both.
        stage.seconds(0.3);
        EXPECT_NEAR(tool->position().x, party->toolHome[t].x, 1e-3);
        EXPECT_NEAR(tool->position().y, party->toolHome[t].y, 1e-3);
        EXPECT_EQ(plays("PartyScene", c.hint), 0u);
        stage.seconds(0.2);
        EXPECT_EQ(plays("PartyScene", c.hint), 1u);

        stage.down(home.x, home.y);
        for (int i = 0; i < 10; ++i) {
            stage.move(over.x + (i % 2 ? 3.0f : -3.0f), over.y);
            stage.frames(1);
        }
        // Ten more moves go on from 205 to 195, and the counter reads 10, not 60. At 60 of 236
        // moves the spot is not yet clean.
        EXPECT_EQ(spot->opacity(), 195);
        EXPECT_EQ(party->scrubCount[t], 10);
        EXPECT_FALSE(party->dustCleaned[2 * t]);
    }
}

TEST_F(PartyStages, ARingDroppedOnAnotherRingsShadowDoesNotLand) {
    struct Case {
        int ring, otherShadow;
    };
    // Ring 1 is tried against the shadows on both sides of its index, ring 3 against a more
    // distant one.
    for (const Case& c : {Case{1, 0}, Case{1, 2}, Case{3, 0}}) {
        SCOPED_TRACE("ring " + std::to_string(c.ring) + " over shadow " + std::to_string(c.otherShadow));
        SetUp();
        const size_t i = size_t(c.ring);
        party->curtainPanels[1]->setPosition(0, 0);  // as CurtingBgShow leaves it
        party->ringEnabled[i] = true;
        Node* ring = party->rings[i];
        const Vec2 home = centreOf(ring);
        const Vec2 wrong = centreOf(party->ringShadows[size_t(c.otherShadow)]);
        stage.down(home.x, home.y);
        EXPECT_TRUE(party->ringShadows[i]->isVisible());
        // Ten equal steps, the last exactly on the wrong shadow, so the ring is really dragged
        // across instead of jumping there.
        for (int k = 1; k <= 10; ++k) {
            stage.move(home.x + (wrong.x - home.x) * float(k) / 10, home.y + (wrong.y - home.y) * float(k) / 10);
            stage.frames(1);
        }
        // Still held and no drop animation: hovering over another ring's shadow counts for
        // nothing, and that shadow is not even shown.
        EXPECT_TRUE(party->ringDragging[i]);
        EXPECT_EQ(plays("CurtingBg2", "RingDrop" + std::to_string(c.ring)), 0u);
        EXPECT_FALSE(party->ringShadows[size_t(c.otherShadow)]->isVisible());

        stage.up(wrong.x, wrong.y);
        stage.frames(1);
        EXPECT_FALSE(party->ringShadows[i]->isVisible());
        // The release records which ring is flying home; half a second later it is back, its hint
        // plays again and it can be picked up again.
        EXPECT_EQ(party->releasedRing, c.ring);
        stage.seconds(0.5);
        EXPECT_NEAR(ring->position().x, party->ringHome[i].x, 1e-3);
        EXPECT_NEAR(ring->position().y, party->ringHome[i].y, 1e-3);
        EXPECT_EQ(plays("CurtingBg2", "itemAni" + std::to_string(c.ring)), 1u);
        EXPECT_TRUE(party->ringEnabled[i]);

        // Its own shadow takes it.
        const Vec2 own = centreOf(party->ringShadows[i]);
        stage.down(home.x, home.y);
        stage.move(own.x, own.y);
        stage.frames(1);
        // Landing happens during the move, before the finger lifts: the drag is over and the ring
        // disabled while the touch is still down.
        EXPECT_FALSE(party->ringDragging[i]);
        EXPECT_FALSE(party->ringEnabled[i]);
        EXPECT_EQ(plays("CurtingBg2", "RingDrop" + std::to_string(c.ring)), 1u);
        stage.up(own.x, own.y);
    }
}

TEST_F(PartyStages, TheRadioIsDeadWhileABoutRuns) {
    party->radioBoutEnabled[0] = true;
    tapOn(party->radio);
    EXPECT_EQ(plays("PartyScene", "PillowMove1"), 1u);
    EXPECT_FALSE(party->secondHand->isVisible());
    // Counted after the first tap, so music which that tap started is already included and only
    // later events would change the number.
    const size_t music = stage.eventsOf("music").size();
    // Taps at 1, 3 and 5 s, before the bout calms down at 5.5 s.
    for (double wait : {1.0, 2.0, 2.0}) {
        stage.seconds(wait);
        tapOn(party->radio);
    }
    EXPECT_EQ(stage.eventsOf("music").size(), music);
    EXPECT_EQ(plays("PartyScene", "PillowMove1"), 1u);
    EXPECT_EQ(plays("PartyScene", "PillowMove2"), 0u);
    EXPECT_FALSE(party->radioBoutEnabled[1]);
    // The taps end at 5 s, so two more seconds and the tap frames go just past 7 s.
    stage.seconds(2.0);  // past 7 s: the bout's last step has enabled the next one
    EXPECT_TRUE(party->radioBoutEnabled[1]);
    EXPECT_TRUE(party->secondHand->isVisible());
    tapOn(party->radio);
    EXPECT_EQ(plays("PartyScene", "PillowMove2"), 1u);
}

TEST_F(PartyStages, BoxTwoStaysClosedUntilAllFourPartsOfBoxOneAreOpen) {
    for (Node* box : party->giftBoxes) box->setPosition(0, 0);  // both in place, box 2 over box 1
    // Only the first part is enabled by hand; the others must be enabled by the opening of the one
    // before.
    party->giftEnabled[0][0] = true;
    const Vec2 gift = centreOf(party->gifts[0][0]);  // every part of either box covers it
    auto tapGift = [&] {
        stage.tap(gift.x, gift.y);
        stage.frames(1);
    };
    for (int i = 0; i < 4; ++i) {
        tapGift();
        EXPECT_EQ(plays("girfbg1", "Open" + std::to_string(i)), 1u) << i;
        // Long enough for the next part to accept a tap; tapping sooner could be ignored and throw
        // the count off.
        stage.seconds(1.1);
    }
    // 5.5 s more before box 2 opens; taps on it until then do nothing.
    for (int k = 0; k < 4; ++k) {
        tapGift();
        stage.seconds(1.0);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plays("girfbg2", "Open" + std::to_string(i)), 0u) << i;
    // Four waits of 1 s and this 1.5 s make up the 5.5 s.
    stage.seconds(1.5);
    EXPECT_TRUE(party->giftEnabled[1][0]);
    tapGift();
    EXPECT_EQ(plays("girfbg2", "Open0"), 1u);
}

TEST_F(PartyStages, HomeAndTheEndPopupsButtonsLeaveAndTheMapIsToldLevel0) {
    struct Case {
        const char* name;
        bool atTheEnd;
        // A function instead of a node pointer, because each round's SetUp builds new buttons.
        Node* (*button)(Party&);
        const char* next;
        bool storesForTheMap;
    };
    // The lambdas must return exactly Node* to convert to the function pointer, which is why one
    // spells out its return type.
    const Case cases[] = {
        {"the scene's home", false, [](Party& p) -> Node* { return p.homeButton; }, "GamePlaySceneSelection", true},
        {"the end popup's home", true, [](Party& p) { return p.endHome; }, "GamePlaySceneSelection", true},
        {"the end popup's replay", true, [](Party& p) { return p.endReplay; }, "GamePlaySceneParty", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.atTheEnd) reachTheEnd();
        tapOn(c.button(*party));
        stage.seconds(1.5);
        // Comparing the whole list also rules out a second scene change.
        EXPECT_EQ(scenesEntered(), std::vector<std::string>{c.next});
        const auto writes = handPointerWrites();
        if (c.storesForTheMap) {
            EXPECT_EQ(writes, std::vector<engine::Json>{0});
        } else {
            // A replay may write the setting or leave it alone, but must not store 10, the party's
            // own level.
            for (auto& w : writes) EXPECT_NE(w, 10);
        }
    }
}

TEST_F(PartyStages, WhereTheEndPopupsButtonsWillBeATapBeforeItShowsDoesNothing) {
    for (const char* name : {"home", "capture", "replay"}) {
        SCOPED_TRACE(name);
        SetUp();
        ASSERT_FALSE(party->endPopup->isVisible());
        Node* button = party->endPopup->childByName(name);
        ASSERT_NE(button, nullptr);
        const Vec2 at = button->position();  // its centre in the scene, once it has come in
        // Taps the place the button will come to, not its present box, so tapOn would not do here.
        stage.tap(at.x, at.y);
        stage.seconds(1.5);
        EXPECT_TRUE(scenesEntered().empty());
        EXPECT_FALSE(engine::capture().hasPending());
        EXPECT_TRUE(handPointerWrites().empty());
        EXPECT_TRUE(stage.eventsOf("effect").empty());
        EXPECT_TRUE(party->homeButton->isVisible());
        // The default is the opposite of what is expected, so a setting that is absent fails the
        // check too.
        EXPECT_TRUE(stage.settings.getBool(keys::touchState, false));
    }
}

// Before the end popup the camera's photo is saved as in every level and the party goes on;
// the end popup's photo hands over to the photo scene. Neither holds a hint hand.
TEST_F(PartyStages, AFailedPhotoGivesTheChildBackWhatSheHadAndOnlyTheEndPhotoLeadsToThePhotoScene) {
    struct Case {
        const char* name;
        bool atTheEnd;
        Node* (*button)(Party&);
    };
    const Case cases[] = {
        {"the camera", false, [](Party& p) -> Node* { return p.cameraButton; }},
        {"the end popup's capture", true, [](Party& p) { return p.endCapture; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.atTheEnd) reachTheEnd();
        if (!c.atTheEnd) {
            stage.seconds(4);  // the brush's hint is on
            // Shown by force, so that its hiding for the photo and its return afterwards can both
            // be seen.
            party->handPointer->setVisible(true);
        }
        party->setScaleY(0.9f);  // as banner scaling may leave it
        stage.sent.clear();
        // At the end the scene's own buttons are already hidden before the photo, so a failure
        // must leave them hidden.
        const bool barShown = !c.atTheEnd;
        tapOn(c.button(*party));
        // The request is still waiting, so the checks below see the scene as it is arranged for
        // the picture.
        ASSERT_TRUE(engine::capture().hasPending());
        EXPECT_GE(stage.eventsOf("effect").size(), 1u);  // the camera sound
        EXPECT_TRUE(party->photoFrame->isVisible());
        EXPECT_FALSE(party->endPopup->isVisible());
        EXPECT_FALSE(party->homeButton->isVisible());
        EXPECT_FALSE(party->handPointer->isVisible()) << "no hint hand in the photo";
        EXPECT_FALSE(party->secondHand->isVisible());
        if (c.atTheEnd) {
            EXPECT_FALSE(party->soundMenu->isVisible());
            EXPECT_EQ(party->scaleY(), 1.0f);
            EXPECT_FALSE(stage.settings.getBool(keys::touchState, true));
        }

        // The failure is handled within this call: the scene is checked at once, with no frame in
        // between.
        engine::capture().failPending();
        EXPECT_FALSE(party->photoFrame->isVisible());
        EXPECT_EQ(party->endPopup->isVisible(), c.atTheEnd);
        EXPECT_EQ(party->homeButton->isVisible(), barShown);
        EXPECT_EQ(party->cameraButton->isVisible(), barShown);
        EXPECT_EQ(party->soundMenu->isVisible(), barShown);
        EXPECT_EQ(party->handPointer->isVisible(), !c.atTheEnd);
        // The scale returns to the 0.9 it had, not to 1, although the end photo sets it to 1
        // meanwhile.
        EXPECT_EQ(party->scaleY(), 0.9f);
        EXPECT_TRUE(stage.settings.getBool(keys::touchState, false));
        EXPECT_TRUE(stage.sentNames().empty());
        stage.seconds(1);
        EXPECT_TRUE(scenesEntered().empty());

        // The same button works again; this time the photo is taken.
        tapOn(c.button(*party));
        ASSERT_TRUE(engine::capture().hasPending());
        fulfilCapture();
        EXPECT_EQ(stage.sentNames().at(0), "savePhoto");
        stage.frames(1);
        if (!c.atTheEnd) {
            EXPECT_TRUE(scenesEntered().empty()) << "the party goes on where it was";
            EXPECT_TRUE(party->homeButton->isVisible());
            EXPECT_TRUE(party->cameraButton->isVisible());
            EXPECT_TRUE(party->handPointer->isVisible());
            EXPECT_FALSE(party->photoFrame->isVisible());
            continue;
        }
        EXPECT_EQ(scenesEntered(), std::vector<std::string>{"GamePlaySceneSnapShot"});
        // 0.7 s is inside the fade of 0.8 s, and 0.2 s more makes 0.9 s, just beyond it.
        stage.seconds(0.7);
        EXPECT_TRUE(stage.director.isFading()) << "the photo comes in through a fade of 0.8 s";
        stage.seconds(0.2);
        EXPECT_FALSE(stage.director.isFading());
    }
}

} // namespace
