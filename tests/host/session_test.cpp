#include "host/session.h"

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "app/app.h"
#include "engine/launch.h"
#include "host/node_path.h"

namespace {

TEST(Session, HandsTheLaunchOptionsScreenAndDataFolderToTheGame) {
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("gb-session-" + std::to_string(::getpid()));
    host::Options o;
    o.headless = true;
    o.data = data.string();
    o.startLevel = 4;
    o.promoHost = "promo.test:8080";
    o.privacyHost = "privacy.test";
    o.seed = 99;
    o.screenWidth = 1280;
    o.screenHeight = 720;

    {
        host::Session session(o);
        std::string error;
        ASSERT_TRUE(session.prepare(error)) << error;
        ASSERT_TRUE(session.start());
        const auto& launch = engine::launchOptions();
        EXPECT_EQ(launch.startLevel, 4);
        EXPECT_EQ(launch.promoHost, "promo.test:8080");
        EXPECT_EQ(launch.privacyHost, "privacy.test");
        EXPECT_FALSE(launch.endRequested);
        EXPECT_EQ(engine::director().screenSize(), (engine::Size{1280, 720}));
        // The folder goes in without a closing slash and comes back with one.
        EXPECT_EQ(engine::files().writablePath(), data.string() + "/");
        session.finish(0);
    }
    // Checked after the inner block has destroyed the session, so the settings file must outlast
    // it.
    EXPECT_TRUE(fs::exists(data / "settings.db"));
    fs::remove_all(data);
}

// A window's close asks the exit question wherever it is not on show, whatever came before
// (a "no", the parental gate), and ends the game only while it is, or where there is none.
TEST(Session, AWindowsCloseAsksTheExitQuestionAndQuitsOnlyWhileItIsOnShow) {
    namespace fs = std::filesystem;
    using game::ExitQuestion;
    struct Play {
        host::Session& session;
        void seconds(double s) {
            for (int i = 0; i < int(s * 30 + 0.5); ++i) session.frame();
        }
        void tap(const char* path) {
            std::string error;
            auto parsed = host::parseNodePath(path, error);
            engine::Node* node = parsed ? host::findNode(engine::director().runningScene(), *parsed) : nullptr;
            ASSERT_NE(node, nullptr) << path;
            engine::Vec2 at = engine::director().designToView(host::nodeCentre(*node));
            engine::director().events().touchBegan(0, at);
            engine::director().events().touchEnded(0, at);
            seconds(1);
        }
        bool close() {
            return session.closeQuits([] {
                engine::director().events().keyPressed(engine::KeyCode::Back);
                engine::director().events().keyReleased(engine::KeyCode::Back);
            });
        }
    };
    struct Case {
        const char* name;
        double at;                        // seconds after the start
        std::function<void(Play&)> before;
        bool asks;                        // false: the scene has no question, the close ends the game
    };
    const Case cases[] = {
        {"the main menu", 10, [](Play&) {}, true},
        {"after a no", 10,
         [](Play& p) {
             EXPECT_FALSE(p.close());
             p.seconds(1);
             p.tap("@no");
             EXPECT_EQ(game::exitQuestion(), ExitQuestion::Hidden);
         },
         true},
        {"over the parental gate", 10,
         [](Play& p) {
             p.tap("@moreFun");
             EXPECT_EQ(game::exitQuestion(), ExitQuestion::BehindGate);
         },
         true},
        {"the splash", 1, [](Play&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path data = fs::temp_directory_path() / ("gb-close-" + std::to_string(::getpid()));
        host::Options o;
        o.headless = true;
        o.data = data.string();
        {
            host::Session session(o);
            std::string error;
            ASSERT_TRUE(session.prepare(error)) << error;
            ASSERT_TRUE(session.start());
            Play p{session};
            p.seconds(c.at);
            c.before(p);
            if (c.asks) {
                EXPECT_FALSE(p.close()) << "the first close asks";
                p.seconds(0.2);
                EXPECT_EQ(game::exitQuestion(), ExitQuestion::OnShow);
            }
            EXPECT_TRUE(p.close()) << "a close while the question shows, or with none to ask, quits";
            session.finish(0);
        }
        fs::remove_all(data);
    }
}

} // namespace
