/*
 * Plays short scripts against a test stage and checks which touches arrive, at what design point
 * and on which frame. The fixture parses the text and hands it to a ScriptPlayer, which calls back
 * into FakeHost to advance frames, pass shell messages and take captures. Touches reach a listener
 * on the stage's director, which appends them to a list the tests read afterwards. The stage, the
 * host and that list live for a whole test, so several scripts played in one test add to the same
 * records.
 */
#include "host/player.h"

#include <gtest/gtest.h>

#include "support/stage.h"

namespace {

struct Seen {
    char phase;  // 'b'egan, 'm'oved, 'e'nded
    engine::Vec2 at;
    uint64_t frame;
};

class FakeHost : public host::PlayerHost {
public:
    explicit FakeHost(test::Stage& s) : stage(s) {}
    void frame() override {
        // The stage advances before the hook runs, so what the hook changes is first seen by the
        // script's next event.
        stage.frames(1);
        if (onFrame) onFrame();
    }
    // Zero means no end is requested; otherwise the request holds from that frame on.
    bool endRequested() override { return endAtFrame && stage.director.frame() >= endAtFrame; }
    void callShell(const std::string& text) override { shell.push_back(text); }
    bool capture(const std::string& file) override {
        // Only the name is kept and success reported; no picture is written.
        captures.push_back(file);
        return true;
    }
    test::Stage& stage;
    std::function<void()> onFrame;
    uint64_t endAtFrame = 0;
    std::vector<std::string> shell, captures;
};

class Player : public ::testing::Test {
protected:
    Player() : host(stage) {
        // An uneven screen: points go through designToView and come back as design points.
        stage.director.setScreenSize({1280, 720});
        // A box's position is its lower left corner, so pad's centre is (200 + 100/2, 100 + 50/2)
        // = (250, 125) and goal's is (610, 310). The expected points below come from these two.
        pad = box("pad", {200, 100}, {100, 50});
        goal = box("goal", {600, 300}, {20, 20});
        auto listener = engine::TouchListener::create();
        // The comma expression records the touch first and then yields true as the callback's
        // answer.
        listener->onBegan = [this](engine::Touch& t) { return seen.push_back({'b', t.location, frameNow()}), true; };
        listener->onMoved = [this](engine::Touch& t) { seen.push_back({'m', t.location, frameNow()}); };
        listener->onEnded = [this](engine::Touch& t) { seen.push_back({'e', t.location, frameNow()}); };
        stage.director.events().addListener(listener, -1);
    }

    engine::Node* box(const char* name, engine::Vec2 at, engine::Size size) {
        auto n = engine::Node::create();
        n->setName(name);
        n->setPosition(at);
        n->setContentSize(size);
        // The scene now shares ownership, which keeps the returned raw pointer valid after the
        // local handle is gone.
        stage.scene->addChild(n);
        return n.get();
    }

    host::PlayResult play(const std::string& text) {
        parsed = host::parseScript(text, "t.script");
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        // The player is new for each call and reads the script from the parsed member, while the
        // frame count runs on. Tests that play several scripts therefore compare frames before and
        // after.
        host::ScriptPlayer player(parsed.script, host);
        return player.run();
    }

    uint64_t frameNow() const { return stage.director.frame(); }

    static void expectNear(engine::Vec2 a, engine::Vec2 b) {
        EXPECT_NEAR(a.x, b.x, 0.01) << "x";
        EXPECT_NEAR(a.y, b.y, 0.01) << "y";
    }

    // Declared before host, which holds a reference to it, so it is built first and destroyed
    // last.
    test::Stage stage;
    FakeHost host;
    host::ParsedScript parsed;
    engine::Node *pad, *goal;
    std::vector<Seen> seen;
};

TEST_F(Player, TapIsDownThenUpOneFrameLaterAtTheNodesCentre) {
    ASSERT_EQ(play("tap @pad").status, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].phase, 'b');
    expectNear(seen[0].at, {250, 125});
    EXPECT_EQ(seen[1].phase, 'e');
    EXPECT_EQ(seen[1].frame, seen[0].frame + 1);
    EXPECT_EQ(frameNow(), 2u);
}

TEST_F(Player, WaitRunsRoundedFramesAndEventsTakeOneFrameEach) {
    struct Case {
        const char* script;
        uint64_t frames;
    };
    // Time runs at 30 frames a second: 0.05 s is 1.5 frames and rounds to 2. A drag of 4 steps
    // takes a down, 4 moves and an up, 6 frames; a rub of 3 moves has one more move that brings
    // the finger to the target, so it also takes 6. Captures and dumps use no frame.
    const Case cases[] = {{"wait 1", 30}, {"wait 0.05", 2}, {"wait 0", 0}, {"down 1 1\nmove 2 2\nup 2 2", 3},
                          {"drag 0 0 10 10 steps 4", 6}, {"rub 0 0 5 5 moves 3", 6}, {"key back", 1},
                          {"shell x", 1}, {"capture a.png\ndump", 0}};
    for (const auto& c : cases) {
        uint64_t before = frameNow();
        ASSERT_EQ(play(c.script).status, 0) << c.script;
        EXPECT_EQ(frameNow() - before, c.frames) << c.script;
    }
    EXPECT_EQ(host.captures, std::vector<std::string>{"a.png"});
    ASSERT_EQ(host.shell.size(), 1u);
    EXPECT_NE(host.shell[0].find("\"calling_method_name\":\"x\""), std::string::npos);
}

TEST_F(Player, DragFollowsATargetThatMoves) {
    host.onFrame = [this] { goal->setPosition(goal->position() + engine::Vec2{10, 0}); };
    ASSERT_EQ(play("drag @pad @goal steps 4").status, 0);
    ASSERT_EQ(seen.size(), 6u);
    expectNear(seen[0].at, {250, 125});
    // The half-way move aims at where the goal is then, not where it was at the start.
    expectNear(seen[2].at, {250 + (630 - 250) * 0.5f, 125 + (310 - 125) * 0.5f});
    // The goal's centre starts at x = 610 and gains 10 after each event, so the last move finds it
    // at 650 and the up, one frame later, at 660.
    expectNear(seen[4].at, {650, 310});
    EXPECT_EQ(seen[5].phase, 'e');
    expectNear(seen[5].at, {660, 310});
}

TEST_F(Player, RubAlternatesAroundTheTarget) {
    ASSERT_EQ(play("rub @pad @goal moves 4").status, 0);
    // Seven touches: the down, the move to the target, four rubbing moves around it and the up.
    ASSERT_EQ(seen.size(), 7u);
    expectNear(seen[1].at, {610, 310});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[2 + i].phase, 'm');
        expectNear(seen[2 + i].at, engine::Vec2{610, 310} + host::ScriptPlayer::rubOffset(i));
    }
    EXPECT_NE(host::ScriptPlayer::rubOffset(0), host::ScriptPlayer::rubOffset(1));
    EXPECT_EQ(seen[6].phase, 'e');
    expectNear(seen[6].at, {610, 310});
}

TEST_F(Player, APathThatFindsNothingStopsTheRunWithStatus3) {
    auto result = play("tap @pad\n\ntap @nope\ntap @pad");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.error.rfind("t.script:3: no node matches @nope", 0), 0u) << result.error;
    EXPECT_EQ(seen.size(), 2u);  // the line after it never ran
}

TEST_F(Player, TheGameEndingItselfEndsTheRunAsQuitDoes) {
    host.endAtFrame = 5;
    // The wait alone would take 300 frames, so stopping at frame 5 shows that the end request is
    // noticed in the middle of a command.
    auto result = play("wait 10\ntap @pad");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(frameNow(), 5u);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(play("quit\ntap @pad").status, 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(Player, DumpTracesTheRunningScenesTree) {
    pad->setVisible(false);
    ASSERT_EQ(play("dump").status, 0);
    auto dumps = stage.eventsOf("dump");
    ASSERT_EQ(dumps.size(), 1u);
    const auto& tree = dumps[0]["tree"];
    // Children are listed in the order they were added, so pad comes first. It is hidden but still
    // dumped, and its opacity stays 255 because visibility is reported separately. The box holds
    // x, y, width and height.
    ASSERT_EQ(tree["children"].size(), 2u);
    const auto& p = tree["children"][0];
    EXPECT_EQ(p["name"], "pad");
    EXPECT_EQ(p["visible"], false);
    EXPECT_EQ(p["opacity"], 255);
    EXPECT_EQ(p["pos"], (engine::Json{200.0, 100.0}));
    EXPECT_EQ(p["scale"], (engine::Json{1.0, 1.0}));
    EXPECT_EQ(p["rotation"], 0.0);
    EXPECT_EQ(p["box"], (engine::Json{200.0, 100.0, 100.0, 50.0}));
    EXPECT_TRUE(p["children"].is_array());
}

} // namespace
