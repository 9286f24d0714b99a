// The two renderers draw the same game: every level script played headless once with SDL's
// software renderer and once with OpenGL ES 2 (Mesa, no display), and the screenshots of
// every stage (each scene change and each capture line) compared, and the game's own photo
// where the level takes one.
//
// The two differ by design along the edges of scaled and turned pictures (GL samples them
// smoothly at pixel centres, the software renderer takes the nearest pixel of its own
// stepping), so shots are compared as a child would see them, not pixel for pixel: in
// blocks of 8 x 8 pixels, whose mean colours may differ by at most kBlockTolerance levels
// (of 255) in any channel, and over the whole picture, whose mean difference may be at most
// kMeanTolerance levels. Measured on Mesa 22.3 (llvmpipe): blocks differ by up to 67, where
// small particle stars sit close together, pictures by up to 1.2 on average. A picture left out, moved, mirrored,
// coloured or blended wrongly, or a fade that is not drawn, breaks one or the other (the
// first test shows it on a real shot).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/texture.h"
#include "host/run_host.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBlock = 8;
constexpr double kBlockTolerance = 80;
constexpr double kMeanTolerance = 2.0;

struct Difference {
    double worstBlock = 0;  // the largest difference of a block's mean colour, in any channel
    double mean = 0;        // the mean difference of all channels of all pixels
};

// RGB of the pixel at (x, y) of an ARGB8888 picture.
void rgbAt(const SDL_Surface* s, int x, int y, int rgb[3]) {
    auto value = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch)[x];
    rgb[0] = int(value >> 16 & 0xff), rgb[1] = int(value >> 8 & 0xff), rgb[2] = int(value & 0xff);
}

Difference compare(const SDL_Surface* a, const SDL_Surface* b) {
    Difference d;
    double total = 0;
    for (int by = 0; by < a->h; by += kBlock) {
        for (int bx = 0; bx < a->w; bx += kBlock) {
            double sum[3] = {0, 0, 0};
            int n = 0;
            for (int y = by; y < std::min(by + kBlock, a->h); ++y) {
                for (int x = bx; x < std::min(bx + kBlock, a->w); ++x, ++n) {
                    int pa[3], pb[3];
                    rgbAt(a, x, y, pa);
                    rgbAt(b, x, y, pb);
                    for (int c = 0; c < 3; ++c) {
                        sum[c] += pa[c] - pb[c];
                        total += std::abs(pa[c] - pb[c]);
                    }
                }
            }
            for (double s : sum) d.worstBlock = std::max(d.worstBlock, std::fabs(s) / n);
        }
    }
    d.mean = total / (double(a->w) * a->h * 3);
    return d;
}

bool matches(const Difference& d) { return d.worstBlock <= kBlockTolerance && d.mean <= kMeanTolerance; }

engine::PixelsPtr load(const fs::path& file) {
    std::string why;
    engine::PixelsPtr pixels = engine::decodePicture(file.string(), why);
    EXPECT_TRUE(pixels) << file << ": " << why;
    return pixels;
}

// The same picture from the two renderers.
void expectMatch(const fs::path& software, const fs::path& gles) {
    engine::PixelsPtr a = load(software), b = load(gles);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    Difference d = compare(a.get(), b.get());
    EXPECT_TRUE(matches(d)) << "worst block " << d.worstBlock << ", mean " << d.mean;
}

// The screenshots of one level script with one renderer, in the order they were taken.
struct Shots {
    test::HostRun run;
    std::vector<fs::path> files;
};

Shots play(int level, const std::string& renderer, const test::TempFolder& dir) {
    // The script's own capture files go into the run's folder.
    std::string script = test::readFile(fs::path(GB_SOURCE_ASSETS) / ".." / "story" / ("level" + std::to_string(level) + ".script"));
    std::string rewritten;
    for (size_t at = 0; at < script.size();) {
        size_t end = script.find('\n', at);
        if (end == std::string::npos) end = script.size();
        std::string line = script.substr(at, end - at);
        if (line.rfind("capture ", 0) == 0) line = "capture " + (dir / line.substr(8)).string();
        rewritten += line + "\n";
        at = end + 1;
    }
    test::writeFile(dir / "level.script", rewritten);
    Shots shots;
    shots.run = test::runProgram({GB_HOST_EXE, "--headless", "--script", (dir / "level.script").string(), "--start",
                                  std::to_string(level), "--seed", "7", "--data", (dir / "data").string(), "--shots",
                                  (dir / "shots").string(), "--renderer", renderer},
                                 "", dir);
    if (fs::exists(dir / "shots"))
        for (const auto& entry : fs::directory_iterator(dir / "shots")) shots.files.push_back(entry.path());
    std::sort(shots.files.begin(), shots.files.end());
    return shots;
}

uint32_t& pixel(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch)[x];
}

// The tolerance is tight enough to see the faults it is there for: on a real shot of level 1,
// each of these changes makes the two pictures differ.
TEST(RendererMatch, TheToleranceSeesWhatAChildWouldSee) {
    test::TempFolder dir;
    Shots shots = play(1, "software", dir);
    ASSERT_EQ(shots.run.status, 0) << shots.run.err;
    ASSERT_GE(shots.files.size(), 4u);
    engine::PixelsPtr original = load(shots.files[3]);
    ASSERT_TRUE(original);

    struct Fault {
        const char* what;
        void (*apply)(SDL_Surface* s);
    };
    const Fault faults[] = {
        {"a picture of 24 x 24 pixels left out",
         [](SDL_Surface* s) {
             for (int y = 300; y < 324; ++y)
                 for (int x = 460; x < 484; ++x) pixel(s, x, y) ^= 0x00808080;
         }},
        {"the screen a little darker, as a fade left over",
         [](SDL_Surface* s) {
             for (int y = 0; y < s->h; ++y)
                 for (int x = 0; x < s->w; ++x) {
                     uint32_t& p = pixel(s, x, y);
                     uint32_t r = (p >> 16 & 0xff) * 9 / 10, g = (p >> 8 & 0xff) * 9 / 10, b = (p & 0xff) * 9 / 10;
                     p = 0xff000000u | r << 16 | g << 8 | b;
                 }
         }},
        {"the screen mirrored",
         [](SDL_Surface* s) {
             for (int y = 0; y < s->h; ++y)
                 for (int x = 0; x < s->w / 2; ++x) std::swap(pixel(s, x, y), pixel(s, s->w - 1 - x, y));
         }},
    };
    for (const Fault& fault : faults) {
        SDL_Surface* copy = SDL_ConvertSurfaceFormat(original.get(), SDL_PIXELFORMAT_ARGB8888, 0);
        ASSERT_NE(copy, nullptr);
        fault.apply(copy);
        Difference d = compare(original.get(), copy);
        EXPECT_FALSE(matches(d)) << fault.what << ": worst block " << d.worstBlock << ", mean " << d.mean;
        SDL_FreeSurface(copy);
    }
}

class RenderersMatch : public testing::TestWithParam<int> {};

TEST_P(RenderersMatch, AtEveryStageOfTheLevel) {
    test::TempFolder softwareDir, glesDir;
    Shots software = play(GetParam(), "software", softwareDir);
    Shots gles = play(GetParam(), "gles", glesDir);
    ASSERT_EQ(software.run.status, 0) << software.run.err;
    ASSERT_EQ(gles.run.status, 0) << gles.run.err;
    ASSERT_GE(software.files.size(), 3u);
    ASSERT_EQ(gles.files.size(), software.files.size());
    for (size_t i = 0; i < software.files.size(); ++i) {
        SCOPED_TRACE(software.files[i].filename().string());
        ASSERT_EQ(gles.files[i].filename(), software.files[i].filename());
        expectMatch(software.files[i], gles.files[i]);
    }
    // The game's own photo, read back from the frame it was taken in.
    const fs::path photo = "data/GalleryImageName.png";
    ASSERT_EQ(fs::exists(glesDir / photo.string()), fs::exists(softwareDir / photo.string()));
    if (!fs::exists(softwareDir / photo.string())) return;
    SCOPED_TRACE("the game's photo");
    expectMatch(softwareDir / photo.string(), glesDir / photo.string());
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderersMatch, testing::Range(1, 11),
                         [](const testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

} // namespace
