// Pictures are decoded in full or refused, and a header's claimed size is checked before
// any pixel is decoded.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/texture.h"

namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string withClaimedSize(std::string png, uint32_t w, uint32_t h) {
    for (int i = 0; i < 4; ++i) {
        png[size_t(16 + i)] = char(w >> (24 - 8 * i));
        png[size_t(20 + i)] = char(h >> (24 - 8 * i));
    }
    return png;
}

TEST(DecodePicture, RefusesWhatWouldNotDecodeInFullOrClaimsTooManyPixels) {
    fs::path dir = fs::temp_directory_path() / ("gb-texture-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0xff336699);
    ASSERT_EQ(IMG_SavePNG(s, (dir / "good.png").c_str()), 0);
    SDL_FreeSurface(s);
    const std::string good = bytesOf(dir / "good.png");

    struct Case {
        const char* label;
        std::string bytes;
        bool decodes;
        const char* why;
    };
    const Case cases[] = {
        {"a whole picture", good, true, ""},
        {"cut short", good.substr(0, good.size() - 20), false, ""},
        {"40000 x 40000 claimed", withClaimedSize(good, 40000, 40000), false, "40000 x 40000"},
        {"4097 wide claimed", withClaimedSize(good, 4097, 48), false, "at most 4096 x 4096"},
        {"0 x 0 claimed", withClaimedSize(good, 0, 0), false, "0 x 0"},
        {"not a PNG", "GIF89a plus some bytes of nothing much", false, "not a PNG"},
        {"empty", "", false, "not a PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write(dir / "p.png", c.bytes);
        std::string why;
        SDL_Surface* pixels = engine::decodePicture((dir / "p.png").string(), why);
        EXPECT_EQ(pixels != nullptr, c.decodes) << why;
        if (pixels) {
            EXPECT_EQ(pixels->w, 64);
            EXPECT_EQ(pixels->format->format, SDL_PIXELFORMAT_RGBA32);
            SDL_FreeSurface(pixels);
        } else {
            EXPECT_FALSE(why.empty());
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
    fs::remove_all(dir);
}

} // namespace
