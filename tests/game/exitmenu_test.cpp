// The exit dialog: the 3 s of deaf touch after it is made, the back key, the default and
// the downloaded dialog against a loopback promotion server, and its buttons.
#include <gtest/gtest.h>

#include "engine/menu.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "game/gate_stage.h"
#include "game/promotion_stage.h"
#include "promotion/exitMenu.h"

using testsupport::PromoServer;

namespace {

// Both pointers own what they name, so a test can still look at the dialog after its scene has
// been replaced. Assigning an empty Dialog gives up that hold.
struct Dialog {
    std::shared_ptr<engine::Layer> host;
    std::shared_ptr<exitMenu> menu;
};

// A scene layer with its exit dialog on top, as the activity scenes add it.
Dialog addDialog(test::PromoStage& stage, engine::Menu* hostMenu = nullptr) {
    auto host = engine::Layer::create();
    stage.scene->addChild(host);
    auto dialog = exitMenu::createExitMenu(hostMenu, host.get());
    host->addChild(dialog, 100);
    return {host, dialog};
}

// Press and release go out in one call with no frame between them, so tests can check the dialog's
// flags right after it.
void back(test::PromoStage& stage) {
    stage.director.events().keyPressed(engine::KeyCode::Back);
    stage.director.events().keyReleased(engine::KeyCode::Back);
}

// The tap lands on the box's centre as it is at this moment. The sheet slides, so callers step
// some frames after opening it before they tap its buttons.
void tapOn(test::PromoStage& stage, engine::Node* node) {
    engine::Rect box = node->worldBoundingBox();
    stage.tap(box.midX(), box.midY());
}

// A setting that was never written reads as true, so a false result means that something really
// switched touch off.
bool touchOn(const test::PromoStage& stage) { return stage.settings.getBool(keys::touchState, true); }

std::vector<std::string> openedUrls(const test::PromoStage& stage) { return stage.urlsOf("url"); }

// Everything downloaded as the splash would have left it, and the dialog built.
Dialog downloadedDialog(test::PromoStage& stage, PromoServer& server) {
    stage.use(server);
    // The promotion data has to be in place before the dialog is made. EXPECT is used because
    // ASSERT cannot return from a function that has a result, so a failure here does not stop the
    // caller.
    EXPECT_TRUE(stage.promotionSettles());
    Dialog d = addDialog(stage);
    // dialogNode stays null while the dialog waits for its list, so a non-null value marks the end
    // of building, whichever dialog came out.
    EXPECT_TRUE(stage.networkUntil([&] { return d.menu->dialogNode != nullptr; }));
    return d;
}

} // namespace

TEST(ExitMenu, TheDefaultDialogIsBuiltAtOnceAndSceneTouchComesBackAfterThreeSeconds) {
    test::PromoStage stage;
    Dialog d = addDialog(stage);
    ASSERT_NE(d.menu->dialogNode, nullptr);
    EXPECT_EQ(d.menu->dialogNode->name(), "exitMenu");
    // Null rate and tile pointers are what tells the default dialog from the downloaded one,
    // beside the node's name.
    EXPECT_EQ(d.menu->rateButton, nullptr);
    EXPECT_EQ(d.menu->appTile1, nullptr);
    EXPECT_EQ(engine::childOrReport(d.menu->textNode, "Sprite_1", "test")->position().y, 310 + 80);
    EXPECT_FALSE(touchOn(stage));
    // At 30 frames a second, 88 frames are 2.93 s, just short of the three seconds. The 3 frames
    // further down make it 91, or 3.03 s, just past them.
    stage.frames(88);
    EXPECT_FALSE(touchOn(stage));
    EXPECT_TRUE(d.menu->dialogBusy);
    stage.frames(3);
    EXPECT_TRUE(touchOn(stage));
    EXPECT_FALSE(d.menu->dialogBusy);
    EXPECT_EQ(stage.sentNames(), std::vector<std::string>{"showAd"});
    // Out of view, the sheet puts no button under any point of the screen.
    for (float x = 0; x <= 960; x += 40)
        for (float y = 0; y <= 640; y += 40) stage.tap(x, y);
    EXPECT_FALSE(engine::launchOptions().endRequested);
    EXPECT_TRUE(stage.eventsOf("missing").empty());
    EXPECT_TRUE(stage.eventsOf("http").empty()) << "no promotion host, no request";
}

TEST(ExitMenu, OnTheMainMenuOrUnderTheLoadingScreenTheBannerIsHidden) {
    // hostScale also picks the expected message: 1 stands for a hidden banner and a host at full
    // height, anything else for a shown one.
    struct Case {
        bool onMain, onLoading;
        float hostScale;
    };
    for (const Case& c : {Case{false, false, 0.9f}, Case{true, false, 1.0f}, Case{false, true, 1.0f}}) {
        test::PromoStage stage;
        stage.settings.setBool(keys::isOnMain, c.onMain);
        stage.settings.setBool(keys::isOnLoading, c.onLoading);
        stage.settings.setBool(keys::scaleY, true);
        // With the banner shown the host gives up that tenth: 1 - 64 / 640 = 0.9, the scale of the
        // first case.
        stage.settings.setInt(keys::adData, 64); // a tenth of the 640 pixel screen
        Dialog d = addDialog(stage);
        EXPECT_FLOAT_EQ(d.host->scaleY(), c.hostScale) << c.onMain << c.onLoading;
        EXPECT_EQ(stage.sentNames().back(), c.hostScale == 1.0f ? "hideAd" : "showAd");
    }
}

TEST(ExitMenu, BackOpensAndBackClosesWithTouchBackHalfASecondLater) {
    test::PromoStage stage;
    // The local pointer keeps the menu alive, since the dialog is handed only a raw pointer and
    // the host takes the menu in after that.
    auto hostMenu = engine::Menu::create();
    Dialog d = addDialog(stage, hostMenu.get());
    d.host->addChild(hostMenu);
    stage.frames(100);
    ASSERT_TRUE(touchOn(stage));

    // Drops the messages from building the dialog, so that the comparison below sees only what the
    // back key caused.
    stage.sent.clear();
    back(stage);
    EXPECT_TRUE(d.menu->dialogShown);
    EXPECT_FALSE(touchOn(stage));
    EXPECT_FALSE(hostMenu->isEnabled());
    EXPECT_EQ(stage.sentNames(), std::vector<std::string>{"hideAd"});
    stage.frames(20);
    EXPECT_EQ(d.menu->textNode->position(), (engine::Vec2{0, 0})) << "the sheet rests at the origin when open";

    back(stage);
    EXPECT_FALSE(d.menu->dialogShown);
    EXPECT_TRUE(hostMenu->isEnabled());
    // 13 frames are 0.43 s and touch is still off; 3 more make 0.53 s, past the half second.
    stage.frames(13);
    EXPECT_FALSE(touchOn(stage));
    stage.frames(3);
    EXPECT_TRUE(touchOn(stage));
    // Only "play" entries are kept. Comparing the whole list also proves that each animation was
    // started once and in this order.
    std::vector<std::string> anims;
    for (auto& e : stage.eventsOf("timeline"))
        if (e["op"] == "play") anims.push_back(e["anim"]);
    EXPECT_EQ(anims, (std::vector<std::string>{"exitIn", "exitOut"}));
}

TEST(ExitMenu, TheDialogIgnoresTouchesForItsFirstThreeSeconds) {
    test::PromoStage stage;
    Dialog d = addDialog(stage);
    stage.frames(15);
    back(stage); // the back key works at once
    stage.frames(20);
    ASSERT_TRUE(d.menu->dialogShown);
    // Neither button may react yet: yes would request the end of the app, and no would close the
    // dialog.
    tapOn(stage, d.menu->yesButton);
    tapOn(stage, d.menu->noButton);
    EXPECT_FALSE(engine::launchOptions().endRequested);
    EXPECT_TRUE(d.menu->dialogShown);
    // With the 15 and 20 frames before, these 60 make at least 95, or 3.17 s since the dialog was
    // made.
    stage.frames(60);
    // The three seconds are over, but the open dialog still keeps the scene below deaf.
    EXPECT_FALSE(d.menu->dialogBusy);
    EXPECT_FALSE(touchOn(stage));
    tapOn(stage, d.menu->noButton);
    EXPECT_FALSE(d.menu->dialogShown);
    stage.frames(20);
    back(stage);
    stage.frames(20);
    tapOn(stage, d.menu->yesButton);
    EXPECT_TRUE(engine::launchOptions().endRequested);
}

TEST(ExitMenu, ReopeningWithinHalfASecondKeepsSceneTouchOff) {
    test::PromoStage stage;
    Dialog d = addDialog(stage);
    stage.frames(100);
    back(stage);
    stage.frames(20);
    back(stage);
    // Only 0.17 s after closing, so the return of touch is still pending when the dialog opens
    // again. The 30 frames after that run past the moment it was due, and touch must stay off.
    stage.frames(5);
    back(stage);
    stage.frames(30);
    EXPECT_TRUE(d.menu->dialogShown);
    EXPECT_FALSE(touchOn(stage));
}

TEST(ExitMenu, TheDownloadedDialogShowsTheTilesOfARandomRowAndOpensTheirApps) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    Dialog d = downloadedDialog(stage, server);
    // callForLinks asked for nothing more; the dialog asked for the exit list itself.
    EXPECT_EQ(server.requests(PromoServer::exitListPath), 2);
    // One request in all: the dialog shows the picture already saved and does not fetch it again.
    EXPECT_EQ(server.requests(PromoServer::exitPicturePath), 1);
    ASSERT_EQ(d.menu->dialogNode->name(), "exitMenuLand");
    ASSERT_NE(d.menu->rateButton, nullptr);
    ASSERT_NE(d.menu->appTile1, nullptr);
    EXPECT_EQ(d.menu->appTile1->texture()->path(), stage.text(keys::exitImagePath));
    EXPECT_EQ(d.menu->appIds, (std::array<std::string, 4>{"com.example.unicorn", "com.example.dolphin",
                                                            "com.example.dino", "com.example.rocket"}));
    stage.frames(100);

    const std::string store = "market://details?id=";
    std::set<int> rows;
    // The row is drawn at random on opening, so seeds are tried until both rows have been seen.
    // The limit of 39 seeds ends the loop if one row never comes, and the count after it then
    // fails.
    for (uint64_t seed = 1; rows.size() < 2 && seed < 40; ++seed) {
        engine::seedRandom(seed);
        back(stage);
        stage.frames(20);
        int row = d.menu->tileRow;
        rows.insert(row);
        // The picture is cut into 200 pixel squares, two to a row. Row 1 starts at y = 200, with
        // tile 1 on the left and tile 2 on the right.
        EXPECT_EQ(d.menu->appTile1->region(), (engine::Rect{0, 200.0f * row, 200, 200}));
        EXPECT_EQ(d.menu->appTile2->region(), (engine::Rect{200, 200.0f * row, 200, 200}));
        tapOn(stage, seed % 2 ? d.menu->appTile1 : d.menu->appTile2);
        EXPECT_FALSE(d.menu->dialogShown);
        EXPECT_TRUE(test::passGate(stage));
        // Ids are stored row by row. In row 1 an even seed taps tile 2, giving 1 * 2 + 1 = 3, the
        // last id.
        std::string expected = d.menu->appIds[size_t(row * 2 + (seed % 2 ? 0 : 1))];
        EXPECT_EQ(openedUrls(stage).back(), store + expected);
        stage.frames(20);
    }
    EXPECT_EQ(rows.size(), 2u);

    back(stage);
    stage.frames(20);
    tapOn(stage, d.menu->rateButton);
    EXPECT_TRUE(test::passGate(stage));
    EXPECT_EQ(openedUrls(stage).back(), store + "com.OrvelWorks.GlimmerbrookStories");
    EXPECT_TRUE(stage.eventsOf("missing").empty());
}

TEST(ExitMenu, IdsThatAreNotPackageNamesOpenNothing) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    // The body must be replaced before the download starts. Its picture entry stays usable so that
    // the tiles are still built and can be tapped.
    server.setBody(PromoServer::exitListPath,
                   "<ids>com.x&referrer=y,javascript:alert(1),a/b,c d</ids><img>{base}/pictures/exitAtlas.png</img>");
    Dialog d = downloadedDialog(stage, server);
    ASSERT_NE(d.menu->appTile1, nullptr);
    stage.frames(100);
    for (int i = 0; i < 4; ++i) {
        back(stage);
        stage.frames(20);
        tapOn(stage, i % 2 ? d.menu->appTile1 : d.menu->appTile2);
        stage.frames(20);
        EXPECT_FALSE(d.menu->dialogShown);
    }
    EXPECT_TRUE(openedUrls(stage).empty());
}

TEST(ExitMenu, WithoutItsOwnAnswerOrPictureTheDefaultDialogStands) {
    struct Case {
        const char* what;
        int status;
        bool pathLost;
    };
    for (const Case& c : {Case{"404", 404, false}, Case{"slow", 200, false}, Case{"no path", 200, true}}) {
        SCOPED_TRACE(c.what);
        test::PromoStage stage;
        PromoServer server(test::promoPictures());
        stage.use(server);
        ASSERT_TRUE(stage.promotionSettles());
        // Changed only after the first download has settled, so the saved data is good and just
        // the dialog's own request is affected. The other two cases keep 200 and fail by delay or
        // by the lost path.
        server.setStatus(PromoServer::exitListPath, c.status);
        if (std::string(c.what) == "slow") server.setDelay(PromoServer::exitListPath, std::chrono::seconds(6));
        if (c.pathLost) stage.settings.setString(keys::exitImagePath, keys::nothingCached);
        Dialog d = addDialog(stage);
        ASSERT_TRUE(stage.networkUntil([&] { return d.menu->dialogNode != nullptr; }));
        EXPECT_EQ(d.menu->dialogNode->name(), "exitMenu");
        EXPECT_EQ(d.menu->rateButton, nullptr);
        EXPECT_EQ(d.menu->appTile1, nullptr);
        EXPECT_EQ(d.menu->childByName("exitMenuLand"), nullptr) << "the downloaded dialog is not left behind";
        stage.frames(100);
        back(stage);
        stage.frames(20);
        EXPECT_TRUE(d.menu->dialogShown);
        tapOn(stage, d.menu->noButton);
        EXPECT_FALSE(d.menu->dialogShown);
    }
}

TEST(ExitMenu, AnAnswerAfterTheSceneHasBeenLeftIsIgnored) {
    struct Case {
        const char* what;
        bool release; // the dialog is gone altogether when the answer comes
    };
    for (const Case& c : {Case{"late answer", false}, Case{"late answer, dialog released", true}}) {
        SCOPED_TRACE(c.what);
        test::PromoStage stage;
        PromoServer server(test::promoPictures());
        stage.use(server);
        ASSERT_TRUE(stage.promotionSettles());
        // Long enough for the scene to be replaced while the dialog's request is still under way.
        server.setDelay(PromoServer::exitListPath, std::chrono::milliseconds(300));
        Dialog d = addDialog(stage);
        std::weak_ptr<exitMenu> weak = d.menu;
        stage.director.replaceScene(engine::Scene::create(), 0);
        if (c.release) {
            // The host's parent owns it too, so it must be taken out of there before clearing d
            // can release the dialog.
            d.host->removeFromParent();
            d = {};
        }
        stage.frames(2);
        EXPECT_TRUE(stage.networkUntil([&] { return stage.idle(); }));
        stage.frames(2);
        // A pending request must not keep the dialog alive. In the other case d still holds it, so
        // it is there to be examined.
        EXPECT_EQ(weak.expired(), c.release);
        if (!c.release) {
            EXPECT_FALSE(d.menu->isRunning());
            // Not even the default dialog is built once the scene has been left.
            EXPECT_EQ(d.menu->dialogNode, nullptr);
        }
        // The second request is the dialog's own, which shows that there really was an answer to
        // ignore.
        EXPECT_EQ(server.requests(PromoServer::exitListPath), 2);
        EXPECT_TRUE(stage.eventsOf("missing").empty());
        back(stage); // the key listener left with the dialog's scene
    }
}
