// The main menu on a game stage: what it stores and plays when it comes on, its play and
// more buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/keys.h"
#include "app/scenes.h"
#include "engine/launch.h"
#include "game/game_stage.h"
#include "game/gate_stage.h"
#include "shell/MainMenu.h"

namespace {

// Looks only at the scene's direct children, in order, and returns the first whose dynamic type is
// T, or null when none matches. The pointer is borrowed: the scene goes on owning the layer.
template <class T>
T* layerOf(engine::Scene* scene) {
    for (auto& child : scene->children())
        if (auto* layer = dynamic_cast<T*>(child.get())) return layer;
    return nullptr;
}

// Takes the box in world space, so the point stays right for a button nested under moved or scaled
// parents and can be handed to the stage's tap. It holds only for the moment of the call.
engine::Vec2 centre(engine::Node* n) {
    engine::Rect r = n->worldBoundingBox();
    return {r.midX(), r.midY()};
}

// Puts the menu on a stage of its own for each test. `menu` is a borrowed pointer into the scene,
// so read nodes through it only while that scene is alive.
struct MenuStage {
    test::GameStage stage;
    MainMenu* menu = nullptr;

    // The menu comes on as the splash brings it: through the half-second fade.
    explicit MenuStage(bool musicOn = true) {
        engine::launchOptions() = {};
        stage.settings.setBool(keys::soundState, musicOn);
        // A value other than the 0 the menu is expected to store, so that the write can be seen.
        stage.settings.setInt(keys::HandPointerPosition, 6);
        // Drops the entries made by this setup, so the counts and the first "scene" entry belong
        // to the menu.
        stage.events.clear();
        auto scene = scenes::mainMenu();
        menu = layerOf<MainMenu>(scene.get());
        stage.director.replaceScene(scene, 0.5f);
    }
    // Adds 1 for each entry of kind `ev` whose field equals `value`; an entry lacking the field is
    // read as an empty string.
    int count(const std::string& ev, const std::string& field, const std::string& value) const {
        int n = 0;
        for (auto& e : stage.eventsOf(ev)) n += e.value(field, std::string()) == value;
        return n;
    }
    int scenesNamed(const std::string& name) const { return count("scene", "name", name); }
};

constexpr double kFrame = 1.0 / 30;

} // namespace

TEST(ShellMenu, ComingOnStoresItsValuesStartsTheMusicAndWelcomesOnceTheFadeIsOver) {
    MenuStage m;
    ASSERT_NE(m.menu, nullptr);
    // Read before any frame is run, so the reset from 6 to 0 must come with building or replacing
    // the scene.
    EXPECT_EQ(m.stage.settings.getInt(keys::HandPointerPosition, -1), 0);
    m.stage.seconds(2);
    // Each fallback is the opposite of the expected value, so a key that was never written fails
    // too.
    EXPECT_TRUE(m.stage.settings.getBool(keys::bannerAllowed, false));
    EXPECT_TRUE(m.stage.settings.getBool(keys::isOnMain, false));
    EXPECT_FALSE(m.stage.settings.getBool(keys::isAdShowing, true));

    std::vector<engine::Json> music;
    for (auto& e : m.stage.eventsOf("music"))
        if (e["op"] == "play") music.push_back(e);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0]["file"], "sounds/bg.mp3");
    // The zero point for the times below: a scene change at 0 puts the welcome at 0.5 and the
    // loops at 1.5.
    const double changed = m.stage.eventsOf("scene").at(0)["t"].get<double>();
    EXPECT_NEAR(music[0]["t"].get<double>(), changed, kFrame);  // on entering, before the fade ends

    auto effects = m.stage.eventsOf("effect");
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects[0]["file"], "sounds/welcome.mp3");
    EXPECT_NEAR(effects[0]["t"].get<double>(), changed + 0.5, kFrame);
    EXPECT_EQ(m.count("effect", "file", "sounds/welcome.mp3"), 1);

    auto sent = m.stage.sentNames();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "hideAd"), sent.end());

    // A second later the buttons and the title start their loops.
    std::set<std::string> loops;
    for (auto& e : m.stage.eventsOf("timeline")) {
        std::string anim = e.value("anim", "");
        if (anim != "playAni" && anim != "moreAni" && anim != "TitleAni") continue;
        loops.insert(anim);
        EXPECT_TRUE(e["loop"].get<bool>());
        EXPECT_NEAR(e["t"].get<double>(), changed + 1.5, kFrame) << e.dump();
    }
    // The set folds repeats together, so this asks that each of the three names was seen at least
    // once.
    EXPECT_EQ(loops.size(), 3u);
}

TEST(ShellMenu, WithTheMusicSwitchedOffNoMusicStartsButTheWelcomeIsHeard) {
    MenuStage m(false);
    m.stage.seconds(2);
    EXPECT_EQ(m.count("music", "op", "play"), 0);
    EXPECT_EQ(m.count("effect", "file", "sounds/welcome.mp3"), 1);
}

TEST(ShellMenu, PlayOpensTheMapOnceASecondTapIsIgnored) {
    MenuStage m;
    m.stage.seconds(2);
    // Measured once while the menu is up; all three taps reuse the point, so `menu` need not be
    // read after the scene starts to leave.
    engine::Vec2 play = centre(m.menu->playButton);
    m.stage.tap(play.x, play.y);
    EXPECT_FALSE(m.stage.settings.getBool(keys::touchState, true));
    // The second tap comes before the menu has left, while the fade has not begun.
    m.stage.tap(play.x, play.y);
    m.stage.frames(1);
    EXPECT_FALSE(m.stage.settings.getBool(keys::isOnMain, true));
    m.stage.tap(play.x, play.y);
    m.stage.seconds(1);
    EXPECT_EQ(m.scenesNamed("GamePlaySceneSelection"), 1);
    // One sound for three taps: the ignored ones must be silent as well.
    EXPECT_EQ(m.count("effect", "file", "sounds/selection.mp3"), 1);
}

TEST(ShellMenu, MoreOpensThePublishersStorePageAndTheMenuStays) {
    MenuStage m;
    m.stage.seconds(2);
    engine::Vec2 more = centre(m.menu->moreButton);
    m.stage.tap(more.x, more.y);
    // The tap is heard at once, while the page waits for the gate.
    EXPECT_EQ(m.count("effect", "file", "sounds/selection.mp3"), 1);
    EXPECT_TRUE(m.stage.eventsOf("url").empty()) << "not before a grown-up has answered";
    EXPECT_TRUE(test::passGate(m.stage));
    auto urls = m.stage.eventsOf("url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], "market://search?q=pub:Orvel+Works");
    m.stage.seconds(2);
    EXPECT_EQ(m.stage.director.runningScene()->traceName(), "MainMenu");
    // The play test sees this flag go false on leaving; here it must be true for the tap on play
    // below to count.
    EXPECT_TRUE(m.stage.settings.getBool(keys::touchState, false));
    // Back from the store, play still works.
    engine::Vec2 play = centre(m.menu->playButton);
    m.stage.tap(play.x, play.y);
    m.stage.seconds(1);
    EXPECT_EQ(m.scenesNamed("GamePlaySceneSelection"), 1);
}
