/*
 * Opens a label font and an optional emoji font through SDL_ttf and turns UTF-8 strings into
 * premultiplied images. Opening also renders one test glyph to decide whether emoji come out in
 * colour, and that flag then steers both the emoji drawing and the emoji coverage check. The fonts
 * must be opened first, since that starts SDL_ttf and loads what the other calls draw with.
 */
#include "tools/assetgen/fonts.h"

#include <algorithm>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

namespace assetgen {
namespace {

Image render(TTF_Font* font, const std::string& utf8) {
    if (!font || utf8.empty()) return {};
    // White lets a later tint set the colour by plain multiplication; colour glyphs keep their own
    // colours.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return {};
    Image image = imageFromSurface(surface);
    SDL_FreeSurface(surface);
    return image;
}

// A colour glyph has many clearly coloured pixels; a monochrome one has none.
bool looksColoured(const Image& glyph) {
    int opaque = 0, coloured = 0;
    for (std::size_t i = 0; i < glyph.rgba.size(); i += 4) {
        float a = glyph.rgba[i + 3];
        // Skipping faint edge pixels keeps the division by alpha, which recovers the straight
        // colour, well away from zero.
        if (a < 0.5f) continue;
        ++opaque;
        float r = glyph.rgba[i] / a, g = glyph.rgba[i + 1] / a, b = glyph.rgba[i + 2] / a;
        if (std::max({r, g, b}) - std::min({r, g, b}) > 0.25f) ++coloured;
    }
    // More than a quarter of the opaque pixels must be coloured: of 400, at least 101.
    return opaque > 100 && coloured * 4 > opaque;
}

// Code points of valid UTF-8 (the JSON reader has already checked the encoding).
std::vector<Uint32> codePoints(const std::string& utf8) {
    std::vector<Uint32> points;
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        // Keeps the lead byte's payload bits: 5, 4 or 3 for sequences of two, three or four bytes.
        // F0 9F 91 91 starts at 0 and grows through 0x1F and 0x7D1 to 0x1F451.
        Uint32 cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        points.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return points;
}

// Stops at the first missing code point; an empty string passes.
bool provides(TTF_Font* font, const std::string& utf8) {
    for (Uint32 cp : codePoints(utf8)) {
        bool joiner = cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F);
        if (!joiner && !TTF_GlyphIsProvided32(font, cp)) return false;
    }
    return true;
}

}  // namespace

// The flag is tested first, so a null emoji_ is not queried.
bool Fonts::hasEmoji(const std::string& utf8) const { return !emojiInColour_ || provides(emoji_, utf8); }

bool Fonts::hasText(const std::string& utf8) const { return provides(text_, utf8); }

Fonts::~Fonts() {
    // Fonts are closed while SDL_ttf is still running, so TTF_Quit comes last.
    if (emoji_) TTF_CloseFont(emoji_);
    if (text_) TTF_CloseFont(text_);
    if (ttfStarted_) TTF_Quit();
}

std::string Fonts::open(const std::string& emojiPath, const std::string& textPath, bool useEmoji) {
    if (!ttfStarted_) {
        if (TTF_Init() != 0) return std::string("cannot start SDL_ttf: ") + TTF_GetError();
        ttfStarted_ = true;
    }
    text_ = TTF_OpenFont(textPath.c_str(), kTextSize);
    if (!text_) return "cannot open the label font " + textPath + ": " + TTF_GetError();
    if (!useEmoji) return {};
    emoji_ = TTF_OpenFont(emojiPath.c_str(), kEmojiStrike);
    if (!emoji_) return {};  // the caller reports the fallback
    emojiInColour_ = looksColoured(render(emoji_, "\xF0\x9F\x91\x91"));  // crown
    return {};
}

Image Fonts::emoji(const std::string& utf8) const {
    return emojiInColour_ ? render(emoji_, utf8) : Image{};
}

Image Fonts::text(const std::string& utf8, int outlinePixels) const {
    // Outlines change the font's glyph cache, so only this call sets and clears them.
    TTF_SetFontOutline(text_, outlinePixels);
    Image image = render(text_, utf8);
    TTF_SetFontOutline(text_, 0);
    return image;
}

}  // namespace assetgen
