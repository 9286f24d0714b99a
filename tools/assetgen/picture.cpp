/*
 * Paints a picture's layers one after another onto a transparent canvas, so a later layer covers
 * an earlier one. SVG art is rendered at the full canvas size and laid at the origin, while glyphs
 * are trimmed to their visible pixels, then scaled and centred in the layer's box. An emoji
 * without visible pixels becomes a coloured disc, but a label that yields no image is an error.
 * The first failing layer ends the work and the half-painted canvas is dropped.
 */
#include "tools/assetgen/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace assetgen {
namespace {

constexpr float kPi = 3.14159265358979f;

// Measured in canvas pixels, where Box holds fractions. The values stay fractional so that
// rounding happens once, in placeGlyph.
struct Rect {
    float x, y, w, h;
};

Rect boxInPixels(const Box& box, int width, int height) {
    return {box.x * width, box.y * height, box.w * width, box.h * height};
}

// Cuts away fully transparent rows and columns, so glyphs are centred on their ink.
Image trim(const Image& image) {
    // The bounds start inside out, so the first visible pixel sets all four, and x1 still at -1
    // means that none was found.
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y)[3] > 0.004f) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // Callers test for this empty image, because placeGlyph divides by the glyph's size.
    if (x1 < 0) return {};
    Image out(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < out.height; ++y)
        std::copy_n(image.at(x0, y0 + y), static_cast<std::size_t>(out.width) * 4, out.at(0, y));
    return out;
}

// Scales a glyph to fit the layer's box (keeping its proportions, then narrowing it by
// `squash`) and draws it centred there.
void placeGlyph(Image& canvas, const Image& glyph, const Box& box, float squash) {
    Rect r = boxInPixels(box, canvas.width, canvas.height);
    // The tighter side decides: a 40x40 glyph in a 100x50 pixel box gets min(2.5, 1.25) = 1.25 and
    // becomes 50x50 at offset (25, 0). A squash of 0.5 makes it 25 wide and still centred.
    float scale = std::min(r.w / static_cast<float>(glyph.width), r.h / static_cast<float>(glyph.height));
    // At least one pixel remains, however small the box or squash.
    int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(glyph.width) * scale * squash)));
    int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(glyph.height) * scale)));
    int x = static_cast<int>(std::lround(r.x + (r.w - static_cast<float>(w)) / 2));
    int y = static_cast<int>(std::lround(r.y + (r.h - static_cast<float>(h)) / 2));
    drawOver(canvas, resize(glyph, w, h), x, y);
}

// A soft colour of its own for each emoji, for the shape drawn when emoji cannot be.
Color fallbackColour(const std::string& emoji) {
    // FNV-1a over the UTF-8 bytes, so an emoji keeps its colour from run to run.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : emoji) h = (h ^ c) * 16777619u;
    float hue = static_cast<float>(h % 360);
    auto channel = [&](float offset) {
        float v = std::cos((hue + offset) * kPi / 180.0f);
        // Channels stay within 0.35 to 0.95. Hue 0 gives red 0.95 and green and blue 0.5 each.
        return 0.65f + 0.3f * v;
    };
    return {channel(0), channel(120), channel(240), 1.0f};
}

// An emoji the font cannot draw becomes a disc of its own colour, 0.8 of its box.
bool drawDisc(Image& canvas, const Layer& layer, std::string& error) {
    const Color c = fallbackColour(layer.emoji);
    const float cw = static_cast<float>(canvas.width), ch = static_cast<float>(canvas.height);
    // The smaller side sets the size, keeping the disc round until squash narrows it: a full box
    // on a 200x100 canvas gives a side of 80, centred at (100, 50).
    const float side = std::min(layer.box.w * cw, layer.box.h * ch) * 0.8f;
    const float cx = (layer.box.x + layer.box.w / 2) * cw, cy = (layer.box.y + layer.box.h / 2) * ch;
    char svg[320];
    std::snprintf(svg, sizeof svg,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %d %d\"><ellipse cx=\"%.3f\" "
                  "cy=\"%.3f\" rx=\"%.3f\" ry=\"%.3f\" fill=\"rgb(%d,%d,%d)\"/></svg>",
                  canvas.width, canvas.height, cx, cy, side * layer.squash / 2, side / 2,
                  static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255));
    Image disc = drawSvgText(svg, canvas.width, canvas.height, error);
    // Success is judged by `error` alone and drawSvgText doesn't clear it, so it must be empty on
    // entry.
    if (!error.empty()) return false;
    drawOver(canvas, disc, 0, 0);
    return true;
}

bool drawLayer(Image& canvas, const Layer& layer, const Fonts& fonts, SvgLibrary& art, std::string& error) {
    switch (layer.kind) {
    case LayerKind::Art: {
        Image drawing = art.draw(layer.art, canvas.width, canvas.height, error);
        if (!error.empty()) return false;
        drawOver(canvas, drawing, 0, 0);
        return true;
    }
    case LayerKind::Emoji: {
        Image glyph = trim(fonts.emoji(layer.emoji));
        if (glyph.width == 0) return drawDisc(canvas, layer, error);
        if (layer.hue != 0) rotateHue(glyph, layer.hue);
        placeGlyph(canvas, glyph, layer.box, layer.squash);
        return true;
    }
    case LayerKind::Text: {
        Image fill = fonts.text(layer.text, 0);
        if (fill.width == 0) {
            error = "cannot draw the label \"" + layer.text + "\"";
            return false;
        }
        tint(fill, layer.color.r, layer.color.g, layer.color.b, layer.color.a);
        Image label = fill;
        if (layer.outline) {
            // The outlined rendering is taken to be larger by `thickness` on each side, hence the
            // same shift when the fill is laid over it. Trimming has to wait until both are
            // joined, or that offset would no longer match.
            const int thickness = Fonts::kTextSize / 12;
            label = fonts.text(layer.text, thickness);
            tint(label, layer.outline->r, layer.outline->g, layer.outline->b, layer.outline->a);
            drawOver(label, fill, thickness, thickness);
        }
        Image ink = trim(label);
        // A label without visible pixels, such as one with zero alpha, is skipped and still counts
        // as success.
        if (ink.width > 0) placeGlyph(canvas, ink, layer.box, 1.0f);
        return true;
    }
    }
    return false;
}

}  // namespace

Image drawPicture(const PictureDesc& desc, const Fonts& fonts, SvgLibrary& art, std::string& error) {
    Image canvas(desc.width, desc.height);
    for (const Layer& layer : desc.layers)
        if (!drawLayer(canvas, layer, fonts, art, error)) return {};
    return canvas;
}

}  // namespace assetgen
