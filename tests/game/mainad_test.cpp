// The main menu's cross-promotion panel against a loopback promotion server: what the
// start list brings in, the touch rules, the back-key rules in order, and the main
// menu's exit dialog.
#include <gtest/gtest.h>

#include "engine/menu.h"
#include "engine/sprite.h"
#include "game/gate_stage.h"
#include "game/promotion_stage.h"
#include "promotion/mainAd.h"

using testsupport::PromoServer;

namespace {

// Tests append an app id to this prefix to get the exact store address they expect to be opened.
const std::string kStore = "market://details?id=";

// A layer standing for the main menu: it hears (and claims) every touch that reaches it.
struct Menu {
    std::shared_ptr<engine::Layer> layer;
    std::shared_ptr<mainAd> panel;
    // Tests compare this count before and after a tap to tell whether the panel swallowed the
    // touch or let it through to the menu.
    int heard = 0;
};

// The Menu lives on the heap because the touch listener keeps a raw pointer to it. Its address
// must stay the same when the unique_ptr is returned, and callers must hold the result for as long
// as they send touches.
std::unique_ptr<Menu> addPanel(test::PromoStage& stage) {
    auto menu = std::make_unique<Menu>();
    menu->layer = engine::Layer::create();
    menu->layer->setName("MainMenu");
    stage.scene->addChild(menu->layer);
    auto listener = engine::TouchListener::create();
    // Swallowing makes the layer behave like a real menu, ending the touch here, so a touch
    // counted in heard was not claimed by the panel above it.
    listener->swallows = true;
    listener->onBegan = [m = menu.get()](engine::Touch&) {
        ++m->heard;
        return true;
    };
    stage.director.events().addListener(listener, menu->layer.get());
    stage.settings.setBool(keys::isOnMain, true);
    menu->panel = mainAd::create(nullptr, menu->layer.get());
    menu->layer->addChild(menu->panel, 30);
    return menu;
}

// The splash has fetched everything; the panel is built and has had both answers.
std::unique_ptr<Menu> downloadedPanel(test::PromoStage& stage, PromoServer& server) {
    // The downloads must settle before addPanel, since a panel built with nothing cached does not
    // ask for the start list. The checks are EXPECT because gtest's ASSERT macros cannot be used
    // in a function that returns a value.
    stage.use(server);
    EXPECT_TRUE(stage.promotionSettles());
    auto menu = addPanel(stage);
    // Idle alone is not enough: the network can be quiet while dialogNode is still null, as the
    // last test shows, so both are waited for.
    EXPECT_TRUE(stage.networkUntil([&] { return stage.idle() && menu->panel->dialogNode; }));
    return menu;
}

void back(test::PromoStage& stage) {
    stage.director.events().keyPressed(engine::KeyCode::Back);
    stage.director.events().keyReleased(engine::KeyCode::Back);
}

// The tap goes to the middle of the node's world box without asking whether the node is visible,
// so whatever claims touches at that point gets it. The failed start list test relies on this to
// tap a picture nobody can see.
void tapOn(test::PromoStage& stage, engine::Node* node) {
    engine::Rect box = node->worldBoundingBox();
    stage.tap(box.midX(), box.midY());
}

// Animations played since the last call, as "node:anim".
std::vector<std::string> playedSince(test::PromoStage& stage, size_t& seen) {
    std::vector<std::string> played;
    // The whole log is fetched each time and seen is an index into it. It counts timeline events
    // of every op, not just plays, so a later call starts right after the last event read. Calling
    // this and dropping the result skips what has been played so far.
    auto all = stage.eventsOf("timeline");
    for (size_t i = seen; i < all.size(); ++i)
        if (all[i]["op"] == "play") played.push_back(all[i]["node"].get<std::string>() + ":" + all[i]["anim"].get<std::string>());
    seen = all.size();
    return played;
}

// A key that was never written counts as touch being on.
bool touchOn(const test::PromoStage& stage) { return stage.settings.getBool(keys::touchState, true); }

} // namespace

TEST(MainAd, WithoutDownloadsTheDefaultDialogIsReadyAndTheMenuTakesTouchesAtOnce) {
    test::PromoStage stage;
    auto menu = addPanel(stage);
    mainAd& p = *menu->panel;
    // No frame has run yet, so this also checks that the default dialog is built along with the
    // panel and not after a wait.
    ASSERT_NE(p.dialogNode, nullptr);
    EXPECT_EQ(p.dialogNode->name(), "exitMenu");
    EXPECT_TRUE(touchOn(stage));
    EXPECT_FALSE(p.panelBusy);
    EXPECT_TRUE(p.privacyButton->isVisible());
    EXPECT_FALSE(p.adPicture->isVisible());
    EXPECT_FALSE(p.newAppsPicture->isVisible());
    EXPECT_EQ(p.privacyLink->position().x, 474 + 6);
    EXPECT_EQ(p.newAppsTileSize, 150);
    EXPECT_FALSE(stage.flag(keys::isAdShowing));
    stage.tap(480, 320);
    EXPECT_EQ(menu->heard, 1) << "the panel never claims a touch that no page of it covers";
    // A few frames give a late request the chance to show up in the log before its absence is
    // checked.
    stage.frames(5);
    EXPECT_TRUE(stage.eventsOf("http").empty()) << "nothing cached, so the start list is not asked for";
    EXPECT_TRUE(stage.eventsOf("missing").empty());
}

TEST(MainAd, WithAnExitPictureTouchesWaitForFourSeconds) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    // With i empty there is no promotion picture whose answer could let touch in early, as happens
    // in the next test, so the full four seconds have to pass.
    server.setBody(PromoServer::startListPath, "a=off|b=off|c=2|d=5|e=1|f=|g=|h=|i=");
    auto menu = downloadedPanel(stage, server);
    mainAd& p = *menu->panel;
    EXPECT_EQ(p.dialogNode->name(), "exitMenuLand");
    EXPECT_FALSE(p.panelBusy);
    // The stage runs 30 frames a second, so four seconds are 120 frames. The checks after 118 and
    // 122 frames sit just either side of that.
    stage.frames(118);
    EXPECT_FALSE(touchOn(stage));
    stage.frames(4);
    EXPECT_TRUE(touchOn(stage));
}

TEST(MainAd, TheDownloadedPictureSlidesInAndTheNewAppsCycle) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    auto menu = downloadedPanel(stage, server);
    mainAd& p = *menu->panel;
    EXPECT_TRUE(p.adPictureReady);
    EXPECT_TRUE(p.newAppsReady);
    EXPECT_EQ(p.useCase, 3);
    EXPECT_EQ(p.load, 4);
    EXPECT_EQ(p.show, 2);
    EXPECT_EQ(p.adAppId, "com.example.castle");
    EXPECT_TRUE(stage.flag(keys::isAdShowing));
    EXPECT_TRUE(touchOn(stage)) << "the promotion picture's answer lets touch in early";
    EXPECT_EQ(p.newAppsTile, 0);
    EXPECT_EQ(p.newAppsPicture->region(), (engine::Rect{0, 0, 150, 150}));
    // Starting from zero takes in everything played since the stage was made, so the picture's
    // entrance must be the only animation so far.
    size_t seen = 0;
    stage.frames(30);
    EXPECT_EQ(playedSince(stage, seen), std::vector<std::string>{"mainAd:adIncoming"});
    EXPECT_GE(p.adPicture->opacity(), 251);
    EXPECT_EQ(p.adPicture->texture()->path(), stage.text(keys::adImagePath));
    // The 720 x 480 picture fills the stand-in's box; the cross keeps its corner.
    EXPECT_FLOAT_EQ(p.adPicture->scale(), 1.0f);

    EXPECT_EQ(p.newAppsPicture->texture()->path(), stage.text(keys::newImagePath));
    EXPECT_EQ(p.newAppsLabel->position(), (engine::Vec2{75.9f, 85.76f}));
    // 30 frames have passed: the first change came after 0.7 s.
    std::vector<int> tiles;
    // A tile lasts 21 frames (0.7 s), so the first change came at frame 21. These two frames bring
    // the count to 32, about halfway through tile 1, and each further step of 21 lands halfway
    // through the next tile, clear of the moment of change.
    stage.frames(2);
    for (int i = 0; i < 5; ++i) {
        tiles.push_back(p.newAppsTile);
        engine::Rect r = p.newAppsPicture->region();
        // The texture holds four tiles in two columns, numbered row by row: tile 2 starts at (0,
        // 150) and tile 3 at (150, 150).
        EXPECT_EQ(r, (engine::Rect{150.0f * float(p.newAppsTile % 2), 150.0f * float(p.newAppsTile / 2), 150, 150}));
        stage.frames(21);
    }
    EXPECT_EQ(tiles, (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_TRUE(stage.eventsOf("missing").empty());
}

TEST(MainAd, TouchesOnThePagesOpenTheirStorePagesAndCloseThem) {
    test::PromoStage stage;
    engine::launchOptions();
    PromoServer server(test::promoPictures());
    auto menu = downloadedPanel(stage, server);
    mainAd& p = *menu->panel;
    // 130 frames go past the four-second touch wait and give the picture time to come in fully,
    // which the tap below needs.
    stage.frames(130);
    ASSERT_GE(p.adPicture->opacity(), 251);

    // The picture itself: out it goes, and its app's page opens when it has gone.
    tapOn(stage, p.adPicture);
    EXPECT_EQ(menu->heard, 0) << "the menu under the picture does not hear it";
    EXPECT_TRUE(stage.urlsOf("url").empty());
    stage.frames(16);
    EXPECT_TRUE(stage.urlsOf("url").empty()) << "not before a grown-up has answered";
    EXPECT_TRUE(test::passGate(stage));
    EXPECT_EQ(stage.urlsOf("url"), std::vector<std::string>{kStore + "com.example.castle"});
    EXPECT_FALSE(stage.flag(keys::isAdShowing));
    stage.frames(20);
    EXPECT_LT(p.adPicture->opacity(), 251);

    // The new-apps picture opens the app of the tile on show.
    int tile = p.newAppsTile;
    // The tile was noted before the tap because the cycle moves on as frames run, while the page
    // opened must belong to the tile that was touched.
    tapOn(stage, p.newAppsPicture);
    EXPECT_TRUE(test::passGate(stage));
    EXPECT_EQ(stage.urlsOf("url").back(), kStore + p.newAppIds[size_t(tile)]);
    // Unlike the promotion picture, the new-apps picture lets its touch through: the count was 0
    // after the first tap and is 1 now.
    EXPECT_EQ(menu->heard, 1);
    stage.frames(16);

    // The privacy sheet: in by its button, out by OK, by the cross, by the link.
    engine::launchOptions().privacyHost = "privacy.example.org";
    // Each pass starts with the sheet closed and its button visible, so a way out that failed to
    // restore either would break the next pass as well.
    for (const char* way : {"btnOk", "cross", "link"}) {
        SCOPED_TRACE(way);
        tapOn(stage, p.privacyButton);
        EXPECT_TRUE(p.privacyShown);
        EXPECT_FALSE(p.privacyButton->isVisible());
        EXPECT_TRUE(stage.flag(keys::isAdShowing));
        stage.frames(30);
        engine::Node* target = std::string(way) == "btnOk" ? p.privacyOk
                               : std::string(way) == "cross" ? p.privacyClose
                                                             : p.privacyLink;
        // Earlier taps have already raised the count, so only the change made by this one tap is
        // checked.
        int heardBefore = menu->heard;
        tapOn(stage, target);
        EXPECT_EQ(menu->heard, heardBefore) << "the sheet covers the menu";
        // The gate is tried for all three ways out, but only the link may have raised one. OK and
        // the cross must give false here.
        EXPECT_EQ(test::passGate(stage), target == p.privacyLink);
        EXPECT_FALSE(p.privacyShown);
        EXPECT_TRUE(p.privacyButton->isVisible());
        stage.frames(30);
        // The flag is read only after a second has been left for the sheet to go, whereas
        // privacyShown is already checked before these frames.
        EXPECT_FALSE(stage.flag(keys::isAdShowing));
    }
    EXPECT_EQ(stage.urlsOf("url").back(), "http://privacy.example.org/privacy/");
}

TEST(MainAd, TheCrossTakesThePictureOutWithoutOpeningAnything) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    auto menu = downloadedPanel(stage, server);
    mainAd& p = *menu->panel;
    stage.frames(130);
    size_t seen = 0;
    // Drops the picture's entrance from the list, leaving only what the tap on the cross plays.
    playedSince(stage, seen);
    tapOn(stage, p.adClose);
    EXPECT_EQ(playedSince(stage, seen), std::vector<std::string>{"mainAd:adOutGoing"});
    stage.frames(20);
    EXPECT_TRUE(stage.urlsOf("url").empty());
    EXPECT_FALSE(stage.flag(keys::isAdShowing));
}

TEST(MainAd, TheSwitchesOfTheStartListChooseWhatComesIn) {
    struct Case {
        const char* switches;
        std::vector<std::string> played;
        bool sheetIn;
    };
    // With b off the picture comes in whatever a says. With b on, a decides: off brings the
    // privacy sheet, on brings nothing.
    const Case cases[] = {{"a=off|b=off", {"mainAd:adIncoming"}, false},
                          {"a=on|b=off", {"mainAd:adIncoming"}, false},
                          {"a=off|b=on", {"mainAd:policyInComing"}, true},
                          {"a=on|b=on", {}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        // A new stage and server for each case keep settings and cached answers from leaking into
        // the next one.
        test::PromoStage stage;
        PromoServer server(test::promoPictures());
        server.setBody(PromoServer::startListPath,
                       std::string(c.switches) + "|c=2|d=5|e=1|f=a.b|g={base}/pictures/newApps.png|h=com.x"
                                                 "|i={base}/pictures/promoAd.png");
        auto menu = downloadedPanel(stage, server);
        mainAd& p = *menu->panel;
        size_t seen = 0;
        // Only plays from here on are compared, so the entrance has to start as frames run after
        // the answers have arrived, not during the download.
        playedSince(stage, seen);
        stage.frames(40);
        EXPECT_EQ(playedSince(stage, seen), c.played);
        EXPECT_EQ(p.privacyShown, c.sheetIn);
        // The button must be hidden exactly when the sheet is in, even though here the start list
        // opened it and not a tap.
        EXPECT_TRUE(p.privacyButton->isVisible() != c.sheetIn);
        if (c.sheetIn) { // its cross answers, as for a sheet brought in by its button
            tapOn(stage, p.privacyClose);
            EXPECT_EQ(playedSince(stage, seen), std::vector<std::string>{"mainAd:policyOutGoing"});
        }
    }
}

TEST(MainAd, AnEmptyPromotedAppLeavesIsAdShowingFalse) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    server.setBody(PromoServer::startListPath, "a=off|b=off|c=2|d=5|e=1|f=a.b|g=|h=|i=");
    auto menu = downloadedPanel(stage, server);
    EXPECT_FALSE(stage.flag(keys::isAdShowing));
    EXPECT_TRUE(menu->panel->privacyButton->isVisible());
}

TEST(MainAd, AFailedStartListShowsOnlyThePrivacyButton) {
    // Zero is not a real status: it stands for an answer held back for six seconds, which the test
    // expects the client to give up on sooner.
    for (int status : {404, 0}) {
        SCOPED_TRACE(status);
        test::PromoStage stage;
        PromoServer server(test::promoPictures());
        stage.use(server);
        // The fault is set only after the first downloads have succeeded. The panel then finds
        // cached files and does ask for the start list, and that request is the one that fails.
        // For the same reason downloadedPanel cannot be used here.
        ASSERT_TRUE(stage.promotionSettles());
        if (status)
            server.setStatus(PromoServer::startListPath, status);
        else
            server.setDelay(PromoServer::startListPath, std::chrono::seconds(6));
        auto menu = addPanel(stage);
        ASSERT_TRUE(stage.networkUntil([&] { return stage.idle(); }));
        mainAd& p = *menu->panel;
        stage.frames(40);
        EXPECT_EQ(p.newAppsPicture->opacity(), 0);
        EXPECT_LT(p.adPicture->opacity(), 251);
        EXPECT_TRUE(p.privacyButton->isVisible());
        EXPECT_FALSE(stage.flag(keys::isAdShowing));
        // The invisible new-apps picture opens nothing.
        tapOn(stage, p.newAppsPicture);
        EXPECT_TRUE(stage.urlsOf("url").empty());
    }
}

TEST(MainAd, BackKeyRulesInOrder) {
    struct Step {
        const char* before; // "" or "privacy": tap the privacy button and let the sheet come in
        std::vector<std::string> played;
        // Expected state of the dialog straight after the key. Once the animations have run,
        // isAdShowing must have the same value.
        bool exitShown;
    };
    struct Case {
        const char* what;
        bool server;
        const char* startList; // with the server: "" keeps the well-formed one
        std::vector<Step> steps;
        // Expected privacyBackUsed at the end of the case. Two rules can play the same sheet
        // animation, so the played list alone would not show that the first one was used.
        bool firstRuleUsed;
    };
    const std::string sheetOut = "mainAd:policyOutGoing";
    // The steps of a case share one panel and their order matters, because a rule once used up
    // leaves the next back key to a later rule. In the first case no sheet is ever opened, so the
    // first privacy rule stays unused.
    const Case cases[] = {
        {"picture in", true, "",
         {{"", {"mainAd:adOutGoing"}, false},        // 1: the picture goes, the dialog stays shut
          {"", {"exitMenuLand:exitIn"}, true},       // 4: the dialog opens
          {"", {"exitMenuLand:exitOut"}, false}},    // 5: and closes
         false},
        {"nothing downloaded", false, "",
         {{"privacy", {sheetOut}, false},            // 2: the sheet goes by the first rule
          {"privacy", {sheetOut}, false},            // 4: no spare (the default dialog was built): sheet out, no dialog
          {"", {"exitMenu:exitIn"}, true},
          {"", {"exitMenu:exitOut"}, false}},
         true},
        {"exit picture only", true, "a=off|b=off|c=2|d=5|e=1|f=|g=|h=|i=",
         {{"privacy", {sheetOut}, false},            // 2
          {"privacy", {sheetOut}, false},            // 3: the spare rule, once
          {"privacy", {sheetOut}, false},            // 4
          {"", {"exitMenuLand:exitIn"}, true},
          {"", {"exitMenuLand:exitOut"}, false}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::PromoStage stage;
        PromoServer server(test::promoPictures());
        if (*c.startList) server.setBody(PromoServer::startListPath, c.startList);
        // The server object exists in every case, but only downloadedPanel connects the stage to
        // it, so a case with server false runs with nothing downloaded.
        std::unique_ptr<Menu> menu = c.server ? downloadedPanel(stage, server) : addPanel(stage);
        mainAd& p = *menu->panel;
        // Touch must be on again before the privacy button can be tapped, and with only an exit
        // picture that takes 120 frames.
        stage.frames(130);
        size_t seen = 0;
        playedSince(stage, seen);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("back key " + std::to_string(i + 1));
            const Step& s = c.steps[i];
            if (*s.before) {
                tapOn(stage, p.privacyButton);
                ASSERT_TRUE(p.privacyShown);
                stage.frames(30);
                // Drops the sheet's own entrance, so the next comparison holds only what the back
                // key plays.
                playedSince(stage, seen);
            }
            back(stage);
            // These checks come before more frames are run: the state has to change when the
            // animation starts, not when it ends.
            EXPECT_EQ(playedSince(stage, seen), s.played);
            EXPECT_EQ(p.exitShown, s.exitShown);
            EXPECT_FALSE(p.privacyShown);
            EXPECT_TRUE(p.privacyButton->isVisible());
            stage.frames(30);
            EXPECT_EQ(stage.flag(keys::isAdShowing), s.exitShown);
            EXPECT_TRUE(touchOn(stage)) << "the main menu's dialog leaves scene touch on";
        }
        EXPECT_EQ(p.privacyBackUsed, c.firstRuleUsed);
    }
}

TEST(MainAd, TheMainMenusExitDialogAnswersItsButtonsAndCoversTheMenu) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    auto menu = downloadedPanel(stage, server);
    mainAd& p = *menu->panel;
    stage.frames(130);
    // Two back keys are needed because a picture that is in takes the first one. Later in this
    // test one is enough, since the picture is gone by then.
    back(stage); // the picture goes
    stage.frames(30);
    back(stage); // the dialog opens
    stage.frames(30);
    ASSERT_TRUE(p.exitShown);
    // Clears earlier messages so that the list checked below holds only what the rate button
    // sends.
    stage.sent.clear();
    tapOn(stage, p.rateButton);
    EXPECT_EQ(menu->heard, 0) << "a touch on the open dialog does not reach the menu's buttons below";
    EXPECT_FALSE(p.exitShown);
    EXPECT_EQ(stage.sentNames(), std::vector<std::string>{"hideAd"});
    EXPECT_TRUE(test::passGate(stage));
    EXPECT_EQ(stage.urlsOf("url").back(), kStore + "com.OrvelWorks.GlimmerbrookStories");
    stage.frames(30);
    back(stage);
    stage.frames(30);
    tapOn(stage, p.appTile2);
    EXPECT_TRUE(test::passGate(stage));
    // The test does not fix which row of apps is on show, so the expected id follows tileRow: the
    // second tile is id 1 in row 0 and id 3 in the other row.
    EXPECT_EQ(stage.urlsOf("url").back(), kStore + p.appIds[p.tileRow == 0 ? 1 : 3]);
    stage.frames(30);
    back(stage);
    stage.frames(30);
    tapOn(stage, p.yesButton);
    EXPECT_TRUE(engine::launchOptions().endRequested);
}

TEST(MainAd, IdsThatAreNotPackageNamesOpenNothing) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    // The first list gives each of the four tiles an id with a different character that has a
    // meaning in an address: ?, &, / and a colon. The promoted app's id is itself a whole address.
    server.setBody(PromoServer::startListPath,
                   "a=off|b=off|c=2|d=5|e=1|f=x?y,x&y,x/y,x:y|g={base}/pictures/newApps.png|h=evil://x"
                   "|i={base}/pictures/promoAd.png");
    auto menu = downloadedPanel(stage, server);
    mainAd& p = *menu->panel;
    stage.frames(130);
    tapOn(stage, p.adPicture);
    stage.frames(20);
    // Four rounds of 21 frames, one tile's time each, bring every one of the four ids under the
    // finger once.
    for (int i = 0; i < 4; ++i) {
        tapOn(stage, p.newAppsPicture);
        stage.frames(21);
    }
    EXPECT_TRUE(stage.urlsOf("url").empty());
}

TEST(MainAd, AnswersAfterTheMainMenuWasLeftAreIgnored) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    stage.use(server);
    ASSERT_TRUE(stage.promotionSettles());
    // The delays are set after the first downloads, so they hold back only the panel's own two
    // requests, which are then still open when the scene is replaced.
    server.setDelay(PromoServer::startListPath, std::chrono::milliseconds(300));
    server.setDelay(PromoServer::exitListPath, std::chrono::milliseconds(300));
    // The returned Menu shares ownership of the layer and panel, so both outlive the replaced
    // scene and the panel's fields can still be read at the end. downloadedPanel would wait for a
    // dialog that must not appear here.
    auto menu = addPanel(stage);
    stage.director.replaceScene(engine::Scene::create(), 0);
    // Lets the scene change take effect before the delayed answers come in.
    stage.frames(2);
    ASSERT_TRUE(stage.networkUntil([&] { return stage.idle(); }));
    size_t seen = 0;
    playedSince(stage, seen);
    // Gives anything started by the late answers time to show before the checks that nothing was.
    stage.frames(10);
    EXPECT_TRUE(playedSince(stage, seen).empty());
    EXPECT_EQ(menu->panel->dialogNode, nullptr);
    EXPECT_EQ(menu->panel->adAppId, "");
    EXPECT_TRUE(stage.eventsOf("missing").empty());
}
