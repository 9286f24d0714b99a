// The party's photo scene on a game stage: the photo stretched over the design area, and
// its two buttons, with a photo and without one.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/scenes.h"
#include "engine/capture.h"
#include "engine/launch.h"
#include "engine/menu.h"
#include "game/game_stage.h"
#include "shell/GamePlaySceneSnapShot.h"

namespace {

namespace fs = std::filesystem;

// Prepares a stage with a private folder, where a test may put a photo, and opens the photo scene
// on it. The order matters: writePhoto comes before open, because the scene is built in open, and
// taps come after it. open clears the event list at its end, so nextScene sees only the scene
// changes that a tap caused. The folder goes away with the object.
struct PhotoStage {
    test::GameStage stage;
    fs::path data;
    GamePlaySceneSnapShot* photo = nullptr;

    PhotoStage() {
        engine::launchOptions() = {};
        // A folder of its own for every stage: pictures are cached by their path.
        static int counter = 0;
        // The process number keeps test processes running side by side apart, and the counter does
        // so for stages within one process: process 4711 gets gb-photo-4711-1, then
        // gb-photo-4711-2.
        data = fs::temp_directory_path() / ("gb-photo-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // Process numbers come round again, so an earlier run may have left a folder of this name.
        fs::remove_all(data);
        stage.files.setWritablePath(data.string());
    }
    ~PhotoStage() {
        std::error_code ec;
        // The form with an error code does not throw on a failed removal; an exception leaving a
        // destructor would end the whole test program.
        fs::remove_all(data, ec);
    }
    // A photo as the capture leaves it: a PNG of the screen's pixel size.
    void writePhoto(int width, int height) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        // ASSERT macros need a function returning void and leave only that function, so the
        // calling test goes on after a failure here.
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 120, 220));
        // The name is joined on directly, so the writable path has to end in a separator.
        ASSERT_TRUE(engine::savePng(s, stage.files.writablePath() + "GalleryImageName.png"));
        SDL_FreeSurface(s);
    }
    // The party hands over with a fade of 0.8 s.
    void open() {
        auto scene = scenes::snapShot();
        for (auto& child : scene->children())
            if (auto* l = dynamic_cast<GamePlaySceneSnapShot*>(child.get())) photo = l;
        stage.director.replaceScene(scene, 0.8f);
        // The fade of 0.8 s and the 3 s add up to 3.8 s, just under the 4 s waited.
        stage.seconds(4);  // past the fade and the exit dialog's first 3 s
        stage.events.clear();
    }
    void tap(engine::Node* n) {
        engine::Rect r = n->worldBoundingBox();
        stage.tap(r.midX(), r.midY());
        // Gives the scene change time to happen before nextScene is asked.
        stage.seconds(1);
    }
    std::string nextScene() const {
        auto scenes = stage.eventsOf("scene");
        // With no change or several, the result is a text such as "(0 scenes)", which matches no
        // scene name and shows the count in the failure message.
        return scenes.size() == 1 ? scenes[0]["name"].get<std::string>() : "(" + std::to_string(scenes.size()) + " scenes)";
    }
};

} // namespace

TEST(ShellPhoto, APhotoOfAnyScreenSizeCoversTheDesignAreaExactly) {
    struct Case {
        int width, height;
        float scaleX, scaleY;
    };
    // The expected scales are 960 / width and 640 / height, each axis on its own: 1280x720 gives
    // 0.75 and 0.8889, so the picture is stretched rather than cropped. 2048x1536 has to shrink,
    // and 960x640 stays as it is.
    for (const Case& c : {Case{1280, 720, 0.75f, 0.8889f}, Case{960, 640, 1.0f, 1.0f}, Case{2048, 1536, 0.46875f, 0.41667f}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        PhotoStage p;
        p.writePhoto(c.width, c.height);
        p.open();
        ASSERT_NE(p.photo, nullptr);
        engine::Sprite* s = p.photo->photoSprite;
        // The expected values are rounded to a few decimals, which the tolerance allows for.
        EXPECT_NEAR(s->scaleX(), c.scaleX, 1e-4);
        EXPECT_NEAR(s->scaleY(), c.scaleY, 1e-4);
        engine::Rect box = s->worldBoundingBox();
        // Right scales are not enough: a sprite placed off centre would leave a strip of the
        // screen bare.
        EXPECT_NEAR(box.minX(), 0, 0.01);
        EXPECT_NEAR(box.minY(), 0, 0.01);
        EXPECT_NEAR(box.maxX(), 960, 0.01);
        EXPECT_NEAR(box.maxY(), 640, 0.01);
    }
}

TEST(ShellPhoto, HomeLeadsToTheMainMenuAndReplayIntoTheParty) {
    {
        // The braces end the first stage before the second begins, so each button is tried on a
        // fresh scene.
        PhotoStage p;
        p.writePhoto(1280, 720);
        p.open();
        p.tap(p.photo->photoHome);
        EXPECT_EQ(p.nextScene(), "MainMenu");
        EXPECT_EQ(p.stage.eventsOf("effect").at(0)["file"], "sounds/selection.mp3");
    }
    {
        PhotoStage p;
        p.writePhoto(1280, 720);
        p.open();
        p.tap(p.photo->photoReplay);
        // Replay goes back to level 10, the party.
        EXPECT_NE(p.nextScene().find(scenes::levelClassName(10)), std::string::npos) << p.nextScene();
    }
}

TEST(ShellPhoto, WithoutAPhotoFileTheButtonsStillWork) {
    for (bool replay : {false, true}) {
        SCOPED_TRACE(replay ? "replay" : "home");
        PhotoStage p;
        p.open();
        ASSERT_NE(p.photo, nullptr);
        // Without a picture there is no size to work a scale from, so the sprite has to keep 1.
        EXPECT_EQ(p.photo->photoSprite->scaleX(), 1.0f);
        EXPECT_EQ(p.photo->photoSprite->scaleY(), 1.0f);
        EXPECT_TRUE(p.photo->photoHome->isEnabled());
        EXPECT_TRUE(p.photo->photoReplay->isEnabled());
        // There is nothing to save, so this button is hidden while the other two stay usable.
        EXPECT_FALSE(p.photo->photoSave->isVisible());
        p.tap(replay ? p.photo->photoReplay : p.photo->photoHome);
        std::string next = p.nextScene();
        if (replay)
            EXPECT_NE(next.find(scenes::levelClassName(10)), std::string::npos) << next;
        else
            EXPECT_EQ(next, "MainMenu");
    }
}
