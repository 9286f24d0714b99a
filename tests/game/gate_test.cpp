// The parental gate before every link out: only the right three digits open a link; a
// wrong digit, the close button and the back key leave the child where she was; and a
// child tapping at random over the menu, its panel and the exit dialog never opens one
// without the gate's right answer.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "app/keys.h"
#include "app/scenes.h"
#include "base/ParentalGate.h"
#include "engine/launch.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "game/gate_stage.h"
#include "game/promotion_stage.h"
#include "promotion/mainAd.h"
#include "shell/MainMenu.h"

using testsupport::PromoServer;

namespace {

MainMenu* menuOf(engine::Scene* scene) {
    for (auto& child : scene->children())
        if (auto* layer = dynamic_cast<MainMenu*>(child.get())) return layer;
    return nullptr;
}

engine::Vec2 centre(engine::Node* n) {
    engine::Rect r = n->worldBoundingBox();
    return {r.midX(), r.midY()};
}

void tapOn(test::Stage& stage, engine::Node* n) {
    engine::Vec2 c = centre(n);
    stage.tap(c.x, c.y);
}

void back(test::Stage& stage) {
    stage.director.events().keyPressed(engine::KeyCode::Back);
    stage.director.events().keyReleased(engine::KeyCode::Back);
}

// The main menu on the stage as the splash leaves it, with no promotion host.
struct MenuStage {
    test::PromoStage stage;
    MainMenu* menu = nullptr;
    MenuStage() {
        auto scene = scenes::mainMenu();
        menu = menuOf(scene.get());
        stage.director.replaceScene(scene, 0.5f);
        stage.seconds(2);
        stage.events.clear();
    }
    size_t urls() const { return stage.eventsOf("url").size(); }
    std::vector<bool> answers() const {
        std::vector<bool> out;
        for (auto& e : stage.eventsOf("gate")) out.push_back(e["passed"].get<bool>());
        return out;
    }
};

} // namespace

TEST(ParentalGate, OnlyTheRightThreeDigitsOpenTheLinkAndEverythingElseLeavesTheChildWhereSheWas) {
    struct Case {
        const char* name;
        int rightDigits;   // right digits tapped before the ending below
        const char* end;   // "right": the third digit; "wrong": a wrong digit; "close"; "back"
        bool opens;
        std::vector<bool> answers;
    };
    const Case cases[] = {
        {"three right digits", 2, "right", true, {true}},
        {"a wrong first digit", 0, "wrong", false, {false}},
        {"a wrong second digit", 1, "wrong", false, {false}},
        {"a wrong third digit", 2, "wrong", false, {false}},
        {"the close button", 2, "close", false, {}},
        {"the back key", 1, "back", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuStage m;
        tapOn(m.stage, m.menu->moreButton);
        ParentalGate* gate = ParentalGate::showing();
        ASSERT_NE(gate, nullptr);
        const auto digits = gate->question();
        // The question's three words show the digits asked, in order.
        engine::Node* question = gate->childByName("gateQuestion");
        ASSERT_NE(question, nullptr);
        ASSERT_EQ(question->children().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            auto* word = dynamic_cast<engine::Sprite*>(question->children()[i].get());
            ASSERT_NE(word, nullptr);
            EXPECT_EQ(word->picture(), "gate/word-" + std::to_string(digits[i]) + ".png");
        }
        for (int i = 0; i < c.rightDigits; ++i) test::tapGateKey(m.stage, digits[size_t(i)]);
        EXPECT_EQ(m.urls(), 0u);
        const std::string end = c.end;
        if (end == "right") test::tapGateKey(m.stage, digits[2]);
        if (end == "wrong") test::tapGateKey(m.stage, (digits[size_t(c.rightDigits)] + 1) % 10);
        if (end == "close") tapOn(m.stage, gate->childByName("gateClose"));
        if (end == "back") back(m.stage);
        EXPECT_EQ(ParentalGate::showing(), nullptr);
        EXPECT_EQ(m.urls(), c.opens ? 1u : 0u);
        EXPECT_EQ(m.answers(), c.answers);
        m.stage.frames(2);
        EXPECT_EQ(m.stage.director.runningScene()->childByName("parentalGate"), nullptr) << "the gate is gone";
        // The back key that closed the gate did not also open the menu's exit dialog.
        EXPECT_FALSE(m.menu->promoPanel->exitShown);
        // The menu answers again as before.
        m.stage.events.clear();
        tapOn(m.stage, m.menu->moreButton);
        EXPECT_NE(ParentalGate::showing(), nullptr);
    }
}

TEST(ParentalGate, ClaimsEveryTouchAndAsksNewDigitsEachTime) {
    MenuStage m;
    std::set<std::array<int, 3>> questions;
    for (int i = 0; i < 6; ++i) {
        tapOn(m.stage, m.menu->moreButton);
        ParentalGate* gate = ParentalGate::showing();
        ASSERT_NE(gate, nullptr);
        questions.insert(gate->question());
        // Play's lower part lies under the gate, below its keys: the menu does not hear it.
        m.stage.tap(400, 100);
        m.stage.seconds(1);
        EXPECT_EQ(m.stage.eventsOf("scene").size(), 0u) << "play under the gate does not start the map";
        EXPECT_NE(ParentalGate::showing(), nullptr);
        tapOn(m.stage, gate->childByName("gateClose"));
        m.stage.frames(2);
    }
    EXPECT_GE(questions.size(), 5u);
}

TEST(ParentalGate, TheSameSeedAsksTheSameDigits) {
    std::array<int, 3> first{};
    for (int run = 0; run < 2; ++run) {
        MenuStage m;
        engine::seedRandom(42);
        tapOn(m.stage, m.menu->moreButton);
        ASSERT_NE(ParentalGate::showing(), nullptr);
        if (run == 0) first = ParentalGate::showing()->question();
        else EXPECT_EQ(ParentalGate::showing()->question(), first);
    }
}

// A child at the main menu with every promotion page downloaded: 10^5 random touches, a
// third of them on the things that open links and on the gate's keys, with back keys
// between, and now and then a grown-up who answers the gate. Every link that opens
// follows the gate's right answer at once.
TEST(ParentalGate, AHundredThousandRandomTouchesOpenNoLinkWithoutTheRightAnswer) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    stage.use(server);
    ASSERT_TRUE(stage.promotionSettles());
    engine::seedRandom(3);
    std::mt19937 r(11);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(r); };

    // Held here, so the menu stays readable while it leaves for the map.
    engine::ScenePtr menuScene;
    MainMenu* menu = nullptr;
    auto freshMenu = [&] {
        menuScene = scenes::mainMenu();
        menu = menuOf(menuScene.get());
        stage.director.replaceScene(menuScene, 0.5f);
        stage.framesUntil([&] { return stage.idle() && menu->promoPanel && menu->promoPanel->dialogNode; });
        stage.seconds(4.5);
    };
    freshMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->promoPanel->appTile1, nullptr) << "the downloaded exit dialog, with its tiles";

    int gatesSeen = 0, grownUps = 0;
    for (int touch = 0; touch < 100000; ++touch) {
        if (stage.director.runningScene() != menuScene.get() && !stage.director.isFading()) freshMenu();
        mainAd* panel = menu->promoPanel;
        std::vector<engine::Node*> targets = {menu->moreButton,      panel->newAppsPicture, panel->adPicture,
                                              panel->privacyButton,  panel->privacyLink,    panel->rateButton,
                                              panel->appTile1,       panel->appTile2,       panel->noButton};
        if (ParentalGate* gate = ParentalGate::showing()) {
            ++gatesSeen;
            // Now and then a grown-up answers: the one way a link may open.
            if (pick(60) == 0 && !stage.director.isFading()) {
                EXPECT_TRUE(test::passGate(stage));
                ++grownUps;
                continue;
            }
            for (int d = 0; d < 10; ++d) targets.push_back(gate->childByName("gateKey" + std::to_string(d)));
            targets.push_back(gate->childByName("gateClose"));
        }
        float x, y;
        if (pick(3) == 0) {
            engine::Vec2 c = centre(targets[size_t(pick(int(targets.size())))]);
            x = c.x, y = c.y;
        } else {
            x = float(pick(960)), y = float(pick(640));
        }
        stage.tap(x, y);
        if (pick(4) == 0) stage.frames(1);
        if (pick(150) == 0) back(stage);
    }

    // Each url comes right after a right answer, and each right answer opens one.
    int passes = 0, opened = 0;
    bool armed = false;
    for (const auto& e : stage.events) {
        if (e["ev"] == "gate") {
            armed = e["passed"].get<bool>();
            passes += armed;
        } else if (e["ev"] == "url") {
            ++opened;
            EXPECT_TRUE(armed) << "a link opened without the gate's right answer: " << e.dump();
            armed = false;
        }
    }
    EXPECT_EQ(opened, passes);
    EXPECT_GE(passes, grownUps);  // now and then a child finds the three digits by chance
    EXPECT_GT(grownUps, 10);
    EXPECT_GT(gatesSeen, 1000) << "the child reached the gate often";
    EXPECT_GT(stage.eventsOf("gate").size(), 100u);
}
