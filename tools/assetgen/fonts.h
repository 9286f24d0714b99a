// The two fonts of the placeholder art: colour emoji and a bold label face.
#pragma once

#include <string>

#include "tools/assetgen/image.h"

typedef struct _TTF_Font TTF_Font;

namespace assetgen {

class Fonts {
public:
    // The colour emoji font is a bitmap-strike font with one strike, 109 pixels.
    static constexpr int kEmojiStrike = 109;
    static constexpr int kTextSize = 64;

    Fonts() = default;
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Opens both fonts; returns an empty string or the error. With `useEmoji` false (or
    // when the font does not draw in colour) emojiInColour() is false and callers draw
    // a shape instead.
    std::string open(const std::string& emojiPath, const std::string& textPath, bool useEmoji);

    bool emojiInColour() const { return emojiInColour_; }

    // Whether the font has every character of `utf8` (joiners and variation selectors
    // aside). Emoji are checked only while they are drawn in colour.
    bool hasEmoji(const std::string& utf8) const;
    bool hasText(const std::string& utf8) const;

    // The glyphs at the font's own size; empty images when they cannot be drawn.
    Image emoji(const std::string& utf8) const;
    Image text(const std::string& utf8, int outlinePixels) const;

private:
    TTF_Font* emoji_ = nullptr;
    TTF_Font* text_ = nullptr;
    bool emojiInColour_ = false;
    bool ttfStarted_ = false;
};

}  // namespace assetgen
