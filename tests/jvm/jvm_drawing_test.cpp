// The phone's native library draws every frame into the GL surface that the Java side made
// current (DrawCheck, in a real JVM, with an EGL context of its own making): the game's
// screen letterboxed onto a wider surface, and, after the surface was lost and made again,
// every picture again in the new context. What it drew equals the headless host's
// screenshots of the same frames drawn with OpenGL ES.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/texture.h"
#include "host/run_host.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSurfaceWidth = 1200, kSurfaceHeight = 640;  // bars of 120 pixels left and right
constexpr int kBar = (kSurfaceWidth - 960) / 2;

struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
    const unsigned char* at(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(y) * width + x) * 3;
    }
};

Ppm readPpm(const fs::path& file) {
    std::istringstream in(test::readFile(file));
    Ppm p;
    std::string magic;
    int depth = 0;
    in >> magic >> p.width >> p.height >> depth;
    in.get();
    if (magic != "P6" || depth != 255) return {};
    p.rgb.assign(std::istreambuf_iterator<char>(in), {});
    if (p.rgb.size() != size_t(p.width) * p.height * 3) return {};
    return p;
}

// The largest difference of any channel between the surface's middle and the screenshot, and
// the brightest channel in the bars.
struct Comparison {
    int worst = 0;
    int brightestBar = 0;
    double lit = 0;  // the share of the screen's pixels that are not black
};

Comparison compare(const Ppm& drawn, const SDL_Surface* shot) {
    Comparison c;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            const unsigned char* p = drawn.at(x, y);
            if (x < kBar || x >= kBar + shot->w) {
                c.brightestBar = std::max({c.brightestBar, int(p[0]), int(p[1]), int(p[2])});
                continue;
            }
            uint32_t v = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shot->pixels) +
                                                           size_t(y) * shot->pitch)[x - kBar];
            int rgb[3] = {int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)};
            for (int k = 0; k < 3; ++k) c.worst = std::max(c.worst, std::abs(int(p[k]) - rgb[k]));
            if (std::max({p[0], p[1], p[2]}) > 16) c.lit += 1;
        }
    }
    c.lit /= double(shot->w) * shot->h;
    return c;
}

TEST(JvmDrawing, ThePhoneDrawsEveryFrameAsTheHeadlessHostAlsoAfterItsSurfaceWasLost) {
    test::TempFolder dir;
    test::HostRun jvm = test::runProgram({GB_JAVA_EXE, "-Djava.library.path=" GB_JNI_DIR, "-Xcheck:jni", "-cp",
                                          GB_JAVA_CLASSPATH, "DrawCheck", (dir / "phone").string(), dir.path().string(),
                                          std::to_string(kSurfaceWidth), std::to_string(kSurfaceHeight)},
                                         "", dir);
    ASSERT_EQ(jvm.status, 0) << jvm.out << jvm.err;
    EXPECT_NE(jvm.out.find("running scene: MainMenu"), std::string::npos) << jvm.out;
    EXPECT_EQ(jvm.err.find("WARNING in native method"), std::string::npos) << jvm.err;

    // The same frames headless: 60 frames (the splash), then 300 more (the main menu).
    test::writeFile(dir / "frames.script", "wait 2\ncapture " + (dir / "first.png").string() + "\nwait 10\ncapture " +
                                               (dir / "second.png").string() + "\n");
    test::HostRun headless =
        test::runProgram({GB_HOST_EXE, "--headless", "--script", (dir / "frames.script").string(), "--data",
                          (dir / "headless").string(), "--seed", "7", "--renderer", "gles"},
                         "", dir);
    ASSERT_EQ(headless.status, 0) << headless.err;

    for (const char* frame : {"first", "second"}) {
        SCOPED_TRACE(frame);
        Ppm drawn = readPpm(dir / (std::string(frame) + ".ppm"));
        ASSERT_EQ(drawn.width, kSurfaceWidth);
        ASSERT_EQ(drawn.height, kSurfaceHeight);
        std::string why;
        engine::PixelsPtr shot = engine::decodePicture((dir / (std::string(frame) + ".png")).string(), why);
        ASSERT_TRUE(shot) << why;
        ASSERT_EQ(shot->w + 2 * kBar, kSurfaceWidth);
        ASSERT_EQ(shot->h, kSurfaceHeight);
        Comparison c = compare(drawn, shot.get());
        // Both are Mesa's GL drawing the same triangles: equal but for rounding.
        EXPECT_LE(c.worst, 2);
        EXPECT_EQ(c.brightestBar, 0);
        EXPECT_GT(c.lit, 0.9) << "the frame is not the game's screen";
    }
}

} // namespace
