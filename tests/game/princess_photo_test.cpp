// The party's photo shows the princess the child made: story/level10.script played by the
// built glimmerbrook from stores that hold different choices (as two stories would leave
// them), and from a damaged one. The photo is the last the script takes, after "replay"
// from the photo scene, so it also shows that the replayed party keeps her as she was.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "game/playthrough.h"

namespace {

struct Stored {
    const char* key;
    int value;
};

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The party played from a store that holds `stored` (and `damaged` as text); its last photo.
Surface partyPhoto(const std::vector<Stored>& stored, const char* damaged = nullptr) {
    test::TempFolder dir;
    {
        engine::Settings settings((dir / "data").string());
        for (const Stored& s : stored) settings.setInt(s.key, s.value);
        if (damaged) settings.setString(damaged, "unknown");
    }
    const test::HostRun run = test::runHost({"--headless", "--script", GB_SOURCE_ASSETS "/../story/level10.script",
                                             "--trace", "-", "--seed", "1", "--start", "10"},
                                            dir);
    EXPECT_EQ(run.status, 0) << run.err;
    SDL_Surface* png = IMG_Load((dir / "data" / "GalleryImageName.png").c_str());
    if (!png) return {nullptr, SDL_FreeSurface};
    Surface rgba(SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    SDL_FreeSurface(png);
    return rgba;
}

// Where the two photos differ, in design coordinates (origin lower left), and how much.
struct Difference {
    int pixels = 0;
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
};

Difference compare(SDL_Surface* a, SDL_Surface* b) {
    Difference d;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            auto* pa = static_cast<const uint32_t*>(a->pixels) + y * a->pitch / 4 + x;
            auto* pb = static_cast<const uint32_t*>(b->pixels) + y * b->pitch / 4 + x;
            if (*pa == *pb) continue;
            ++d.pixels;
            const int designY = a->h - 1 - y;
            d.left = std::min(d.left, x), d.right = std::max(d.right, x);
            d.bottom = std::min(d.bottom, designY), d.top = std::max(d.top, designY);
        }
    return d;
}

const std::vector<Stored> kFirstStory = {{"princessHairStyle", 2},  {"princessHairColour", 6}, {"princessCrown3", 1},
                                         {"princessMakeUp1", 4},    {"princessDressUp1", 3},   {"princessNecklace1", 2}};
const std::vector<Stored> kSecondStory = {{"princessHairStyle", 3}, {"princessHairColour", 2}, {"princessCrown3", 5},
                                          {"princessCrown1", 3},    {"princessDressUp1", 8}};

} // namespace

TEST(PrincessPhoto, TwoStoriesDifferWhereSheStandsAndNowhereElseAndADamagedStoreShowsHerAsSheStarts) {
    const Surface fresh = partyPhoto({});
    const Surface first = partyPhoto(kFirstStory);
    const Surface second = partyPhoto(kSecondStory);
    const Surface damaged = partyPhoto({{"princessHairStyle", 7}, {"princessHairColour", 0}, {"princessCrown3", -2},
                                        {"princessCrown1", 99}, {"princessNecklace1", 12}},
                                       "princessCrown2");
    ASSERT_TRUE(fresh && first && second && damaged);
    ASSERT_EQ(fresh->w, 960);
    ASSERT_EQ(fresh->h, 640);

    // The princess stands at (130, 100), her feet on the rug: her hair and crown lie within
    // this box, and the rest of the party is the same whatever she wears.
    struct Box {
        int left, right, bottom, top;
    };
    const Box herPlace{20, 240, 60, 380};
    struct Pair {
        const char* what;
        SDL_Surface* a;
        SDL_Surface* b;
    };
    for (const Pair& p : {Pair{"first story / as she starts", first.get(), fresh.get()},
                          Pair{"second story / first story", second.get(), first.get()}}) {
        SCOPED_TRACE(p.what);
        const Difference d = compare(p.a, p.b);
        EXPECT_GT(d.pixels, 2000);
        EXPECT_GE(d.left, herPlace.left);
        EXPECT_LE(d.right, herPlace.right);
        EXPECT_GE(d.bottom, herPlace.bottom);
        EXPECT_LE(d.top, herPlace.top);
    }
    EXPECT_EQ(compare(damaged.get(), fresh.get()).pixels, 0) << "a damaged store dresses her in nothing";
}
