// Pictures are decoded in full or refused, and a header's claimed size is checked before
// any pixel is decoded. Decoded pixels outlive the texture cache, bounded in memory, and
// are decoded again when their file changes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/files.h"
#include "engine/sprite.h"
#include "engine/texture.h"

namespace {

namespace fs = std::filesystem;

// A w x h picture of one colour (0xRRGGBBAA), written as a PNG.
void writePicture(const fs::path& p, int w, int h, uint32_t rgba) {
    // RGBA32 means the bytes R, G, B, A in memory on either byte order. The colour is split from
    // the top: 0x12345678 gives red 0x12, green 0x34, blue 0x56 and alpha 0x78.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8),
                                         uint8_t(rgba)));
    ASSERT_EQ(IMG_SavePNG(s, p.c_str()), 0);
    SDL_FreeSurface(s);
}

// The top-left pixel as 0xRRGGBBAA, the notation writePicture takes. It goes through the surface's
// own format, so the order of channels does not matter, but it reads four bytes and therefore
// needs a 32-bit surface.
uint32_t firstPixel(const SDL_Surface* s) {
    uint8_t r, g, b, a;
    SDL_GetRGBA(*static_cast<const uint32_t*>(s->pixels), s->format, &r, &g, &b, &a);
    return uint32_t(r) << 24 | uint32_t(g) << 16 | uint32_t(b) << 8 | a;
}

// A scratch folder named after the process, so test programs running side by side do not meet.
// Within one process the name is the same each time: two alive at once would share the folder, and
// the first to end would delete it for both.
class Folder {
public:
    Folder() : dir(fs::temp_directory_path() / ("gb-pixels-" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Overwrites the size in a PNG header and leaves the pixels and the header's checksum as they
// were. Width starts at byte 16 and height at 20, after the 8-byte signature and the chunk's
// length and name, highest byte first: 40000 becomes 00 00 9c 40. The input must hold at least 24
// bytes.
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
        // A part of the reason expected on refusal. An empty string is found in any text, so such
        // a case asks just for some reason.
        const char* why;
    };
    // The closing IEND chunk takes 12 bytes, so dropping 20 also damages the chunk before it. 4097
    // is one past the largest width allowed, with a height that is fine, so one side alone is
    // enough to refuse.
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
        engine::PixelsPtr pixels = engine::decodePicture((dir / "p.png").string(), why);
        EXPECT_EQ(pixels != nullptr, c.decodes) << why;
        if (pixels) {
            EXPECT_EQ(pixels->w, 64);
            EXPECT_EQ(pixels->format->format, engine::kPictureFormat);
        } else {
            // A refusal must give a reason, whatever its wording.
            EXPECT_FALSE(why.empty());
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
    fs::remove_all(dir);
}

TEST(DecodePicture, GivesEachColourItsOwnChannelWhateverThePngHolds) {
    Folder folder;
    // The last colour has four different channel values, so any swap shows. The half-transparent
    // red must keep its full 0xff, which it would lose if colours were multiplied by alpha.
    const uint32_t colours[] = {0xff000080, 0x00ff00ff, 0x0000ffff, 0x12345678};
    for (uint32_t colour : colours) {
        SCOPED_TRACE(colour);
        writePicture(folder / "c.png", 3, 2, colour);
        std::string why;
        engine::PixelsPtr pixels = engine::decodePicture(folder / "c.png", why);
        ASSERT_TRUE(pixels) << why;
        EXPECT_EQ(pixels->format->format, engine::kPictureFormat);
        EXPECT_EQ(firstPixel(pixels.get()), colour);
    }
    // An opaque picture without an alpha channel.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(rgb, nullptr, SDL_MapRGB(rgb->format, 10, 20, 30));
    ASSERT_EQ(IMG_SavePNG(rgb, (folder / "rgb.png").c_str()), 0);
    SDL_FreeSurface(rgb);
    std::string why;
    engine::PixelsPtr pixels = engine::decodePicture(folder / "rgb.png", why);
    ASSERT_TRUE(pixels) << why;
    EXPECT_EQ(pixels->format->format, engine::kPictureFormat);
    // 10, 20, 30 in hexadecimal are 0a, 14, 1e; the missing alpha is filled in as opaque.
    EXPECT_EQ(firstPixel(pixels.get()), 0x0a141eff);
}

TEST(DecodedPictures, DecodeAFileOnceUntilItChangesOrIsDroppedForRoom) {
    Folder folder;
    const std::string a = folder / "a.png", b = folder / "b.png", c = folder / "c.png";
    writePicture(a, 16, 16, 0xff0000ff);  // 1 KiB of pixels each
    writePicture(b, 16, 16, 0x00ff00ff);
    writePicture(c, 16, 16, 0x0000ffff);
    // Room for exactly two pictures of 16 * 16 * 4 = 1024 bytes.
    engine::DecodedPictures cache(2 * 1024);
    std::string why;

    auto first = cache.get(a, why);
    EXPECT_EQ(cache.get(a, why), first) << "asked again: the same pixels";
    EXPECT_EQ(cache.decodes(), 1u);
    EXPECT_EQ(cache.hits(), 1u);

    // Rewritten with other pixels: decoded again. Two writes may fall within one tick of
    // the file clock, so a few bytes after the end (which PNG readers ignore) change its
    // size too.
    writePicture(a, 16, 16, 0x336699ff);
    std::ofstream(a, std::ios::app) << "tail";
    auto changed = cache.get(a, why);
    ASSERT_TRUE(changed) << why;
    // The old pixels are still held by first, so their address cannot have been reused and
    // different pointers do mean different pixels.
    EXPECT_NE(changed, first);
    EXPECT_EQ(firstPixel(changed.get()), 0x336699ffu);
    EXPECT_EQ(cache.decodes(), 2u);
    // The new pixels took the place of the old entry for this path and were not added beside it.
    EXPECT_EQ(cache.count(), 1u);

    // Replaced by renaming another file over it, as a new photo is, with the same size and
    // change time: still decoded again.
    const auto when = fs::last_write_time(a);
    writePicture(folder / "next.png", 16, 16, 0x00ffffff);
    std::ofstream(folder / "next.png", std::ios::app) << "tail";
    fs::last_write_time(folder / "next.png", when);
    // Makes sure the trap is set: with equal size and equal change time, a cache that compares
    // just those two would return the old pixels.
    ASSERT_EQ(fs::file_size(folder / "next.png"), fs::file_size(a));
    fs::rename(folder / "next.png", a);
    auto photo = cache.get(a, why);
    ASSERT_TRUE(photo) << why;
    EXPECT_EQ(firstPixel(photo.get()), 0x00ffffffu);
    EXPECT_EQ(cache.decodes(), 3u);
    // Keeps a reference to these pixels for the check after the cache has dropped its own.
    changed = photo;

    // Room for two: b, then c, push out the least recently used.
    cache.get(b, why);
    // Using a again makes b the oldest, so c pushes out b and not a.
    cache.get(a, why);  // a is now the most recent
    cache.get(c, why);
    EXPECT_EQ(cache.count(), 2u);
    EXPECT_LE(cache.bytes(), cache.budget());
    // Later checks count from here: a must add no decode, b must add one.
    uint64_t decodes = cache.decodes();
    cache.get(a, why);
    EXPECT_EQ(cache.decodes(), decodes) << "a was kept";
    cache.get(b, why);
    EXPECT_EQ(cache.decodes(), decodes + 1) << "b was dropped for c";

    // Held pixels outlive the cache's copy; a picture larger than the budget is not kept.
    cache.setBudget(512);
    // A smaller budget takes effect at once: each picture needs 1024 bytes and the limit is now
    // 512.
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(firstPixel(changed.get()), 0x00ffffffu);
    // A picture too large to keep is still decoded and handed out.
    EXPECT_TRUE(cache.get(a, why));
    EXPECT_EQ(cache.count(), 0u);

    // Gone or damaged: null with the reason, and nothing kept.
    fs::remove(c);
    EXPECT_FALSE(cache.get(c, why));
    EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
    std::ofstream(b, std::ios::binary | std::ios::trunc) << "not a picture";
    EXPECT_FALSE(cache.get(b, why));
    EXPECT_NE(why.find("not a PNG"), std::string::npos) << why;
}

TEST(DecodedPictures, DecodeAheadDecodesEachListedFileOnceAndLeavesFailuresToGet) {
    Folder folder;
    std::vector<std::string> paths;
    // Width and alpha both grow with the index, so pixels filed under the wrong path would be
    // noticed: picture 3 is 11 wide with alpha 0x43.
    for (int i = 0; i < 12; ++i) {
        paths.push_back(folder / ("p" + std::to_string(i) + ".png"));
        writePicture(paths.back(), 8 + i, 8, 0x10203040u + uint32_t(i));
    }
    // A correct signature with nothing useful behind it, so checking the first eight bytes is not
    // enough to refuse it.
    std::ofstream(folder / "bad.png", std::ios::binary) << "\x89PNG\r\n\x1a\n short";
    paths.push_back(folder / "bad.png");
    paths.push_back(paths.front());  // listed twice
    paths.push_back(folder / "missing.png");

    engine::DecodedPictures cache;
    cache.decodeAhead(paths);
    // Fifteen paths give twelve decodes: the repeated path counts once, and the damaged and
    // missing files do not count.
    EXPECT_EQ(cache.decodes(), 12u);
    EXPECT_EQ(cache.count(), 12u);
    std::string why;
    for (int i = 0; i < 12; ++i) {
        auto pixels = cache.get(paths[size_t(i)], why);
        ASSERT_TRUE(pixels) << why;
        EXPECT_EQ(pixels->w, 8 + i);
        EXPECT_EQ(firstPixel(pixels.get()), 0x10203040u + uint32_t(i));
    }
    // The twelve calls to get() were served from what was decoded ahead.
    EXPECT_EQ(cache.decodes(), 12u);
    // decodeAhead passes over a bad file in silence; the reason comes when the file is asked for.
    EXPECT_FALSE(cache.get(folder / "bad.png", why));
    EXPECT_FALSE(why.empty());
    cache.decodeAhead(paths);
    EXPECT_EQ(cache.decodes(), 12u) << "nothing new to decode";
}

// Pictures whose header is good and whose pixels are not fail on the worker threads; what
// SDL keeps for each thread's error must go with the thread (the leak checker of the
// sanitizer build reports it otherwise).
TEST(DecodedPictures, DecodeAheadOfDamagedPixelsLeavesNothingBehind) {
    Folder folder;
    writePicture(folder / "whole.png", 64, 48, 0x336699ffu);
    const std::string whole = bytesOf(folder / "whole.png");
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
        paths.push_back(folder / ("cut" + std::to_string(i) + ".png"));
        // Cuts 20 to 27 bytes off the end, which leaves the header whole and makes each file fail
        // while its pixels are read.
        write(paths.back(), whole.substr(0, whole.size() - 20 - size_t(i)));
    }
    engine::DecodedPictures cache;
    cache.decodeAhead(paths);
    EXPECT_EQ(cache.count(), 0u);
    std::string why;
    EXPECT_FALSE(cache.get(paths.front(), why));
    EXPECT_FALSE(why.empty());
}

// A picture of the pack that is gone or does not decode is shown as stripes of the size the
// pack's index gives it, so its sprite can still be seen and touched; one the index does not
// know gives nothing, as before.
TEST(TextureCache, ADamagedPictureOfThePackKeepsItsSizeAsAStandIn) {
    Folder folder;
    write(folder / engine::kPictureSizesFile, R"({"gone.png": [30, 20], "garbage.png": [40, 10], "cut.png": [64, 48],
                                                "empty.png": [12, 12], "odd.png": [0, 5]})");
    writePicture(folder / "whole.png", 64, 48, 0x336699ffu);
    // The signature and header chunk take 33 bytes, so 60 keep a readable size but no complete
    // picture.
    write(folder / "cut.png", bytesOf(folder / "whole.png").substr(0, 60));
    write(folder / "garbage.png", "not a picture at all");
    write(folder / "empty.png", "");
    write(folder / "odd.png", "");
    engine::Files files(folder.dir.string());
    // The process-wide pointer refers to a local object, so it is reset at the end of the test,
    // before that object is destroyed.
    engine::setFiles(&files);
    struct Case {
        const char* name;
        float w, h;  // 0: no texture
    };
    const Case cases[] = {{"gone.png", 30, 20}, {"garbage.png", 40, 10}, {"cut.png", 64, 48}, {"empty.png", 12, 12},
                          {"odd.png", 0, 0}, {"unlisted.png", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::TexturePtr texture = engine::textures().get(c.name);
        ASSERT_EQ(texture != nullptr, c.w > 0);
        if (!texture) continue;
        EXPECT_EQ(texture->size().width, c.w);
        EXPECT_EQ(texture->size().height, c.h);
        EXPECT_EQ(firstPixel(texture->surface()) & 0xff, 0xffu) << "drawn, not transparent";
        EXPECT_EQ(engine::Sprite::create(c.name)->contentSize().width, c.w);
    }
    // Both caches belong to the process, so they are emptied here to keep these pictures out of
    // the tests that follow.
    engine::textures().removeAll();
    engine::decodedPictures().clear();
    engine::setFiles(nullptr);
}

TEST(TextureCache, EmptiedTexturesComeBackWithoutDecodingAgain) {
    Folder folder;
    writePicture(folder / "pic.png", 10, 10, 0xffffffff);
    engine::Files files(folder.dir.string());
    engine::setFiles(&files);
    engine::decodedPictures().clear();
    // The counter belongs to the whole process and may already have counted for other tests, so
    // the check below compares with this value.
    uint64_t decodes = engine::decodedPictures().decodes();

    engine::TexturePtr first = engine::textures().get("pic.png");
    ASSERT_TRUE(first);
    // Empties the textures but not the decoded pixels underneath, which is the difference this
    // test is about.
    engine::textures().removeAll();
    EXPECT_EQ(engine::textures().size(), 0u);
    engine::TexturePtr again = engine::textures().get("pic.png");
    ASSERT_TRUE(again);
    // first is still held, so the new texture cannot have been given the same address by chance.
    EXPECT_NE(again, first) << "a new texture, as the game expects after emptying the cache";
    EXPECT_EQ(again->surface(), first->surface()) << "over the same pixels";
    EXPECT_EQ(engine::decodedPictures().decodes(), decodes + 1);

    engine::textures().removeAll();
    engine::decodedPictures().clear();
    engine::setFiles(nullptr);
}

} // namespace

namespace {

// A 3 x 2 PNG of one colour in the given layout, written with libpng itself.
void writePngAs(const std::string& path, int colorType, int bitDepth, bool interlaced, uint8_t r, uint8_t g,
                uint8_t b, uint8_t a) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers passed above, libpng reports an error by jumping back to this point
    // with a value other than 0, which fails the check. It has to come before the calls that
    // write.
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, file);
    png_set_IHDR(png, info, 3, 2, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    std::vector<uint8_t> pixel;
    const int bytes = bitDepth / 8;
    // A 16-bit sample gets the same byte twice, so 0x9a becomes 0x9a9a. Both dropping the low byte
    // and scaling down to 8 bits give 0x9a back, and the byte order does not matter.
    auto put = [&](uint8_t v) { for (int i = 0; i < bytes; ++i) pixel.push_back(v); };
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // The colour sits at index 1, behind an opaque black entry, so a reader that mixes up the
        // indexes shows black.
        png_color palette[2] = {{0, 0, 0}, {r, g, b}};
        png_set_PLTE(png, info, palette, 2);
        png_byte alpha[2] = {255, a};
        png_set_tRNS(png, info, alpha, 2, nullptr);
        pixel.push_back(1);
    } else if (colorType & PNG_COLOR_MASK_COLOR) {
        put(r), put(g), put(b);
        if (colorType & PNG_COLOR_MASK_ALPHA) put(a);
    } else {
        // A grey layout has one sample per pixel, taken from green; this is why the grey cases
        // below set just the green byte and alpha.
        put(g);
        if (colorType & PNG_COLOR_MASK_ALPHA) put(a);
    }
    png_write_info(png, info);
    std::vector<uint8_t> row;
    for (int x = 0; x < 3; ++x) row.insert(row.end(), pixel.begin(), pixel.end());
    // Both rows point to the same buffer, since the picture has one colour throughout.
    std::vector<png_bytep> rows = {row.data(), row.data()};
    // Writes the whole image and makes the extra passes of an interlaced one by itself, so both
    // kinds share this code.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

} // namespace

TEST(DecodePicture, EveryPngLayoutComesOutInThePictureLayout) {
    Folder folder;
    struct Case {
        const char* label;
        int colorType, bitDepth;
        bool interlaced;
        // The two differ for grey: 0x007700ff is written as the single sample 0x77 and read back
        // spread over red, green and blue as 0x777777ff.
        uint32_t written, read;  // 0xRRGGBBAA
    };
    const Case cases[] = {
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 0x12345678, 0x12345678},
        {"RGB", PNG_COLOR_TYPE_RGB, 8, false, 0x123456ff, 0x123456ff},
        {"16-bit RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 0x9abcde80, 0x9abcde80},
        {"grey", PNG_COLOR_TYPE_GRAY, 8, false, 0x007700ff, 0x777777ff},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 0x00660040, 0x66666640},
        {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, 0x20406080, 0x20406080},
        {"interlaced RGB", PNG_COLOR_TYPE_RGB, 8, true, 0xa0b0c0ff, 0xa0b0c0ff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder / "layout.png";
        writePngAs(path, c.colorType, c.bitDepth, c.interlaced, uint8_t(c.written >> 24), uint8_t(c.written >> 16),
                   uint8_t(c.written >> 8), uint8_t(c.written));
        std::string why;
        engine::PixelsPtr pixels = engine::decodePicture(path, why);
        ASSERT_TRUE(pixels) << why;
        EXPECT_EQ(pixels->format->format, engine::kPictureFormat);
        EXPECT_EQ(pixels->w, 3);
        EXPECT_EQ(pixels->h, 2);
        EXPECT_EQ(firstPixel(pixels.get()), c.read);
        // One row down and two pixels of four bytes along: the third pixel of the second row, the
        // last of a 3 x 2 picture. The pitch is used because a row may be padded.
        const auto* last = static_cast<const uint8_t*>(pixels->pixels) + pixels->pitch + 8;
        EXPECT_EQ(std::memcmp(last, pixels->pixels, 4), 0) << "the last pixel as the first";
    }
}

TEST(DecodedPictures, DecodeLaterHandsOverToGetAndForgetsWhatClearDrops) {
    Folder folder;
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(folder / ("later" + std::to_string(i) + ".png"));
        writePicture(paths.back(), 64 + i, 32, 0x20406080u + uint32_t(i));
    }
    std::ofstream(folder / "bad.png", std::ios::binary) << "\x89PNG\r\n\x1a\n short";
    paths.push_back(folder / "bad.png");

    engine::DecodedPictures cache;
    // The loop below asks at once, whether or not the background work has finished, so get() has
    // to cope with a picture that is done, under way or not yet begun.
    cache.decodeLater(paths);
    std::string why;
    for (int i = 0; i < 6; ++i) {
        auto pixels = cache.get(paths[size_t(i)], why);
        ASSERT_TRUE(pixels) << why;
        EXPECT_EQ(pixels->w, 64 + i);
        EXPECT_EQ(firstPixel(pixels.get()), 0x20406080u + uint32_t(i));
    }
    // The total is 6 whoever came first; a file decoded both in the background and by get() would
    // raise it.
    EXPECT_EQ(cache.decodes(), 6u) << "each decoded once, in the background or by get()";
    EXPECT_FALSE(cache.get(folder / "bad.png", why)) << "a bad file is still refused";
    EXPECT_FALSE(why.empty());
    // Neither way of decoding in advance repeats what the cache already holds.
    cache.decodeLater(paths);
    cache.decodeAhead(paths);
    EXPECT_EQ(cache.decodes(), 6u) << "nothing new to decode";

    // What clear() drops is not handed over afterwards, and a file changed since it was
    // listed is decoded as it is now.
    cache.clear();
    cache.decodeLater(paths);
    // Comes straight after the listing, so decodes may still be under way when their results are
    // dropped.
    cache.clear();
    writePicture(paths[0], 10, 10, 0xffffffff);
    auto changed = cache.get(paths[0], why);
    ASSERT_TRUE(changed) << why;
    // The new width of 10 and not the earlier 64, so neither the old entry nor a late background
    // result was handed out.
    EXPECT_EQ(changed->w, 10);
    // Just the picture asked for after clear(); a background result stored late would push the
    // count above one.
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_LE(cache.bytes(), cache.budget());
}
