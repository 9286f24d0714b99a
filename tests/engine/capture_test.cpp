// Screen capture: the PNG of the frame just drawn lands in the writable folder, and every
// request ends in one callback, failed ones included.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>

#include "engine/capture.h"
#include "engine/files.h"
#include "engine/render/offscreen_target.h"
#include "support/stage.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Fills its content rectangle with its colour.
class Fill : public Node {
public:
    static std::shared_ptr<Fill> create(Rect area, Color3 color) {
        auto f = std::make_shared<Fill>();
        f->setPosition(area.origin);
        f->setContentSize(area.size);
        f->setColor(color);
        return f;
    }
    // Fills from the node's own origin; the position and colour set in create() arrive through the
    // draw state.
    void draw(Renderer& r, const DrawState& s) override { r.fillRect({0, 0, contentSize().width, contentSize().height}, s); }
};

struct Outcome {
    // A count and not a flag, so that a callback run twice for one request shows up.
    int calls = 0;
    bool ok = false;
    std::string path;
};

struct CaptureTest : testing::Test {
    test::Stage stage;
    Files files;
    fs::path folder;

    void SetUp() override {
        folder = fs::temp_directory_path() / ("gb-capture-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same process id and test name may have left,
        // since one test counts the files in the folder.
        fs::remove_all(folder);
        files.setWritablePath(folder.string());
        setFiles(&files);
        // Requests are held by the process-wide capture() and outlive a test. Failing them runs
        // their callbacks, so the events are cleared afterwards to drop whatever that traces.
        capture().failPending(); // nothing left over from another test
        stage.events.clear();
    }
    void TearDown() override {
        // Comes before the Files object is withdrawn, so pending requests finish while it is still
        // installed.
        capture().failPending();
        setFiles(nullptr);
        fs::remove_all(folder);
    }
    // The callback keeps a reference to o, so the Outcome has to live until the request has been
    // answered.
    CaptureCallback record(Outcome& o) {
        return [&o](bool ok, const std::string& path) {
            ++o.calls;
            o.ok = ok;
            o.path = path;
        };
    }
    // 0xRRGGBB of a pixel of a PNG file.
    static uint32_t pixelOf(SDL_Surface* s, int x, int y) {
        // RGB24 stores red, green and blue as successive bytes on any machine, whatever layout the
        // PNG was loaded in. The conversion is a new surface, freed below; s stays with the
        // caller.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
        // Steps down by pitch and not by width * 3, because rows may be padded.
        auto* p = static_cast<uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
        uint32_t c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        SDL_FreeSurface(rgb);
        return c;
    }
};

TEST_F(CaptureTest, WritesThePngOfTheFrameJustDrawnAfterIt) {
    // The 960 x 640 design is squeezed onto 320 x 200, so each 480-wide half covers 160 pixels.
    // The samples at x = 10 and x = 310 lie well inside the left and right halves.
    OffscreenTarget target(320, 200);
    auto left = Fill::create({0, 0, 480, 640}, {255, 0, 0});
    auto right = Fill::create({480, 0, 480, 640}, {0, 0, 255});
    stage.scene->addChild(left);
    stage.scene->addChild(right);
    const std::string expected = files.writablePath() + "GalleryImageName.png";

    // The headless host hands over its surface; the window host its renderer, read back.
    for (bool fromRenderer : {false, true}) {
        SCOPED_TRACE(fromRenderer ? "from the renderer" : "from the surface");
        Outcome o;
        captureScreen(record(o), "GalleryImageName.png");
        EXPECT_EQ(o.calls, 0) << "the capture waits for the frame";
        EXPECT_TRUE(capture().hasPending());
        // The order a host must keep: the request is made, the frame is drawn, and then fulfil()
        // saves it and runs the callback.
        target.drawFrame(stage.director);
        if (fromRenderer) capture().fulfil(target.renderer());
        else capture().fulfil(target.surface());

        ASSERT_EQ(o.calls, 1);
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.path, expected);
        EXPECT_FALSE(capture().hasPending());
        SDL_Surface* png = IMG_Load(expected.c_str());
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(png->w, 320);
        EXPECT_EQ(png->h, 200);
        // The second photo replaces the first: the colours swap sides.
        EXPECT_EQ(pixelOf(png, 10, 100), fromRenderer ? 0x0000FFu : 0xFF0000u);
        EXPECT_EQ(pixelOf(png, 310, 100), fromRenderer ? 0xFF0000u : 0x0000FFu);
        SDL_FreeSurface(png);
        // Swaps the colours for the second pass, so a PNG left over from the first would fail the
        // pixel checks.
        left->setColor({0, 0, 255});
        right->setColor({255, 0, 0});
    }
    auto traced = stage.eventsOf("capture");
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0]["file"], expected);
    EXPECT_EQ(traced[0]["ok"], true);
    // Nothing half-written is left beside the photo.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(CaptureTest, EveryFailureReachesTheCallback) {
    OffscreenTarget target(64, 48);
    // One frame serves every case, since fulfil() saves the surface it is handed and does not ask
    // when it was drawn.
    target.drawFrame(stage.director);
    const std::string w = files.writablePath();
    struct Case {
        const char* what;
        std::string fileName;
        std::string reportedPath;
        bool removeFolder = false;
    };
    // A name that stays inside the writable folder is reported with its full path even though
    // writing fails; a refused name comes back just as it was given. In the midway case photos/..
    // cancels out and the second .. leaves the folder. The case that removes the folder stays
    // last, because it would break the cases after it.
    const Case cases[] = {
        {"folder inside the writable folder missing", "missing/shot.png", w + "missing/shot.png"},
        {"name that climbs out", "../escape.png", "../escape.png"},
        {"name that climbs out midway", "photos/../../escape.png", "photos/../../escape.png"},
        {"absolute name", "/tmp/gb-absolute.png", "/tmp/gb-absolute.png"},
        {"empty name", "", ""},
        {"writable folder gone", "shot.png", w + "shot.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.removeFolder) fs::remove_all(folder);
        stage.events.clear();
        Outcome o;
        captureScreen(record(o), c.fileName);
        capture().fulfil(target.surface());
        EXPECT_EQ(o.calls, 1);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.path, c.reportedPath);
        auto traced = stage.eventsOf("capture");
        ASSERT_EQ(traced.size(), 1u);
        EXPECT_EQ(traced[0]["ok"], false);
    }
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.png"));
    EXPECT_FALSE(fs::exists("/tmp/gb-absolute.png"));
}

TEST_F(CaptureTest, RequestsWithoutAFrameFail) {
    // No renderer attached, or a host that will never draw again.
    Outcome noFrame, noRenderer, never;
    captureScreen(record(noFrame), "a.png");
    // The cast picks the overload: fulfil() takes a surface or a renderer, and a bare nullptr
    // would fit both.
    capture().fulfil(static_cast<const SDL_Surface*>(nullptr));
    captureScreen(record(noRenderer), "b.png");
    capture().fulfil(static_cast<const SdlRenderer*>(nullptr));
    captureScreen(record(never), "c.png");
    capture().failPending();
    for (const Outcome* o : {&noFrame, &noRenderer, &never}) {
        EXPECT_EQ(o->calls, 1);
        EXPECT_FALSE(o->ok);
    }
    EXPECT_EQ(never.path, files.writablePath() + "c.png");
    EXPECT_FALSE(fs::exists(folder / "a.png"));
}

// The first callback asks for another capture while fulfil() is still running. That request must
// neither be answered with the same frame nor be lost when the served ones are cleared.
TEST_F(CaptureTest, ARequestMadeByACallbackWaitsForTheNextFrame) {
    OffscreenTarget target(64, 48);
    Outcome second;
    int firstCalls = 0;
    captureScreen([&](bool, const std::string&) {
        ++firstCalls;
        captureScreen(record(second), "second.png");
    }, "first.png");
    target.drawFrame(stage.director);
    capture().fulfil(target.surface());
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_TRUE(capture().hasPending());
    // No redraw is needed: each call to fulfil() counts as a frame, and this one answers the
    // request left waiting.
    capture().fulfil(target.surface());
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(second.ok);
}

} // namespace

// Whatever layout the screen has, the PNG holds its colours pixel for pixel (rows of odd
// widths too, whose memory is padded).
TEST_F(CaptureTest, ThePngHoldsEveryPixelOfEveryScreenLayout) {
    struct Case {
        const char* name;
        Uint32 format;
    };
    const Case cases[] = {
        {"ARGB8888 (off-screen)", SDL_PIXELFORMAT_ARGB8888},
        {"RGB24 (read from a renderer)", SDL_PIXELFORMAT_RGB24},
        {"RGB888", SDL_PIXELFORMAT_RGB888},
        {"RGBA32 (written through a conversion)", SDL_PIXELFORMAT_RGBA32},
    };
    // Seven RGB24 pixels take 21 bytes, which SDL pads to 24. A writer that assumed packed rows
    // would shift every row after the first.
    const int w = 7, h = 3;
    // savePng() is given a full path here and not a name in the writable folder, so the test makes
    // the folder itself.
    fs::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, c.format);
        ASSERT_NE(screen, nullptr);
        // Gives every pixel a colour of its own, so swapped channels or shifted rows show. Pixel
        // (2, 1) has red 74, green 95 and blue 88, or 0x4A5F58. The largest values are 222, 185
        // and 233, so nothing wraps at 256.
        auto colour = [](int x, int y) {
            return uint32_t(uint8_t(x * 37)) << 16 | uint32_t(uint8_t(y * 90 + 5)) << 8 | uint8_t((x + y) * 29 + 1);
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                SDL_Rect r{x, y, 1, 1};
                uint32_t rgb = colour(x, y);
                SDL_FillRect(screen, &r, SDL_MapRGB(screen->format, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)));
            }
        const std::string path = (folder / "screen.png").string();
        ASSERT_TRUE(savePng(screen, path));
        // The screen can go before the PNG is read, because the expected colours are computed
        // again and not taken from it.
        SDL_FreeSurface(screen);
        SDL_Surface* png = IMG_Load(path.c_str());
        ASSERT_NE(png, nullptr);
        ASSERT_EQ(png->w, w);
        ASSERT_EQ(png->h, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) EXPECT_EQ(pixelOf(png, x, y), colour(x, y)) << x << "," << y;
        SDL_FreeSurface(png);
    }
    // A null surface is refused with false, and no .part file stays behind.
    EXPECT_FALSE(savePng(nullptr, (folder / "none.png").string()));
    EXPECT_FALSE(fs::exists(folder / "none.png.part"));
}
