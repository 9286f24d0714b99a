#include "tools/assetgen/picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <cstdio>
#include <string>

namespace assetgen {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Rect {
    float x, y, w, h;
};

Rect boxInPixels(const Box& box, int width, int height) {
    return {box.x * width, box.y * height, box.w * width, box.h * height};
}

// fill="#rrggbb" fill-opacity="a": SVG keeps a straight colour and its alpha apart.
std::string paint(const Color& c, const char* colour = "fill", const char* opacity = "fill-opacity") {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char text[96];
    std::snprintf(text, sizeof text, "%s=\"#%02x%02x%02x\" %s=\"%.4g\"", colour, byte(c.r), byte(c.g), byte(c.b),
                  opacity, std::clamp(c.a, 0.0f, 1.0f));
    return text;
}

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// A closed rounded rectangle as path data, so that outlines can be cut out of it.
std::string roundedRectPath(const Rect& r, float radius) {
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
    const std::string rr = number(radius) + "," + number(radius) + " 0 0 1 ";
    return "M" + number(r.x + radius) + "," + number(r.y) + " H" + number(r.x + r.w - radius) + " A" + rr +
           number(r.x + r.w) + "," + number(r.y + radius) + " V" + number(r.y + r.h - radius) + " A" + rr +
           number(r.x + r.w - radius) + "," + number(r.y + r.h) + " H" + number(r.x + radius) + " A" + rr +
           number(r.x) + "," + number(r.y + r.h - radius) + " V" + number(r.y + radius) + " A" + rr +
           number(r.x + radius) + "," + number(r.y) + " Z";
}

std::string ellipsePath(float cx, float cy, float rx, float ry) {
    const std::string arc = " A" + number(rx) + "," + number(ry) + " 0 1 0 ";
    return "M" + number(cx - rx) + "," + number(cy) + arc + number(cx + rx) + "," + number(cy) + arc +
           number(cx - rx) + "," + number(cy) + " Z";
}

// A small fixed-seed generator, so bubbles land in the same places on every run.
class Random {
public:
    explicit Random(std::uint32_t seed) {
        // Scramble the seed first: similar seeds would otherwise start alike.
        seed = (seed ^ (seed >> 16)) * 0x7feb352du;
        seed = (seed ^ (seed >> 15)) * 0x846ca68bu;
        state_ = (seed ^ (seed >> 16)) | 1u;
    }
    float next() {  // 0..1
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
    }

private:
    std::uint32_t state_;
};

// One shape layer as an SVG drawing of the picture's size, in pixels.
std::string shapeSvg(const Layer& layer, int width, int height) {
    const Rect r = boxInPixels(layer.box, width, height);
    const float shorter = std::min(r.w, r.h);
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    const float inset = layer.thickness * shorter / 2;
    const std::string fill = paint(layer.color);
    std::string body;
    switch (layer.shape) {
    case Shape::Rect:
        body = "<path " + fill + " d=\"" + roundedRectPath(r, layer.radius * shorter / 2) + "\"/>";
        break;
    case Shape::Bar:
        body = "<path " + fill + " d=\"" + roundedRectPath(r, shorter / 2) + "\"/>";
        break;
    case Shape::Circle:
        body = "<path " + fill + " d=\"" + ellipsePath(cx, cy, r.w / 2, r.h / 2) + "\"/>";
        break;
    case Shape::Star: {
        body = "<polygon " + fill + " points=\"";
        for (int i = 0; i < layer.points * 2; ++i) {
            float a = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(layer.points);
            float k = (i % 2 == 0) ? 1.0f : layer.inner;
            body += number(cx + r.w / 2 * k * std::cos(a)) + "," + number(cy + r.h / 2 * k * std::sin(a)) + " ";
        }
        body += "\"/>";
        break;
    }
    case Shape::Ring:
        body = "<path fill-rule=\"evenodd\" " + fill + " d=\"" + ellipsePath(cx, cy, r.w / 2, r.h / 2) + " " +
               ellipsePath(cx, cy, std::max(0.0f, r.w / 2 - inset), std::max(0.0f, r.h / 2 - inset)) + "\"/>";
        break;
    case Shape::Frame: {
        const float radius = layer.radius * shorter / 2;
        Rect in{r.x + inset, r.y + inset, std::max(0.0f, r.w - 2 * inset), std::max(0.0f, r.h - 2 * inset)};
        body = "<path fill-rule=\"evenodd\" " + fill + " d=\"" + roundedRectPath(r, radius) + " " +
               roundedRectPath(in, std::max(0.0f, radius - inset)) + "\"/>";
        break;
    }
    case Shape::Gradient:
        body = "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" " +
               paint(layer.color, "stop-color", "stop-opacity") + "/><stop offset=\"1\" " +
               paint(layer.color2, "stop-color", "stop-opacity") +
               "/></linearGradient></defs><path fill=\"url(#g)\" d=\"" +
               roundedRectPath(r, layer.radius * shorter / 2) + "\"/>";
        break;
    case Shape::Bubbles: {
        Random random(layer.seed);
        for (int i = 0; i < layer.count; ++i) {
            float x = r.x + random.next() * r.w, y = r.y + random.next() * r.h;
            float radius = shorter * (0.04f + 0.10f * random.next());
            body += "<circle " + paint(i % 2 ? layer.color2 : layer.color) + " cx=\"" + number(x) +
                    "\" cy=\"" + number(y) + "\" r=\"" + number(radius) + "\"/>";
        }
        break;
    }
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(width) + " " +
           std::to_string(height) + "\">" + body + "</svg>";
}

// Cuts away fully transparent rows and columns, so glyphs are centred on their ink.
Image trim(const Image& image) {
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y)[3] > 0.004f) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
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
    float scale = std::min(r.w / static_cast<float>(glyph.width), r.h / static_cast<float>(glyph.height));
    int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(glyph.width) * scale * squash)));
    int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(glyph.height) * scale)));
    int x = static_cast<int>(std::lround(r.x + (r.w - static_cast<float>(w)) / 2));
    int y = static_cast<int>(std::lround(r.y + (r.h - static_cast<float>(h)) / 2));
    drawOver(canvas, resize(glyph, w, h), x, y);
}

// A soft colour of its own for each emoji, for the shape drawn when emoji cannot be.
Color fallbackColour(const std::string& emoji) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : emoji) h = (h ^ c) * 16777619u;
    float hue = static_cast<float>(h % 360);
    auto channel = [&](float offset) {
        float v = std::cos((hue + offset) * kPi / 180.0f);
        return 0.65f + 0.3f * v;
    };
    return {channel(0), channel(120), channel(240), 1.0f};
}

bool drawLayer(Image& canvas, const Layer& layer, const Fonts& fonts, std::string& error) {
    switch (layer.kind) {
    case LayerKind::Shape: {
        Image shape = drawSvgText(shapeSvg(layer, canvas.width, canvas.height), canvas.width, canvas.height, error);
        if (!error.empty()) return false;
        drawOver(canvas, shape, 0, 0);
        return true;
    }
    case LayerKind::Emoji: {
        Image glyph = trim(fonts.emoji(layer.emoji));
        if (glyph.width == 0) {
            Layer disc = layer;
            disc.kind = LayerKind::Shape;
            disc.shape = Shape::Circle;
            disc.color = fallbackColour(layer.emoji);
            const float cw = static_cast<float>(canvas.width), ch = static_cast<float>(canvas.height);
            float side = std::min(layer.box.w * cw, layer.box.h * ch) * 0.8f;
            float w = side * layer.squash / cw, h = side / ch;
            disc.box = {layer.box.x + (layer.box.w - w) / 2, layer.box.y + (layer.box.h - h) / 2, w, h};
            return drawLayer(canvas, disc, fonts, error);
        }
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
            const int thickness = Fonts::kTextSize / 12;
            label = fonts.text(layer.text, thickness);
            tint(label, layer.outline->r, layer.outline->g, layer.outline->b, layer.outline->a);
            drawOver(label, fill, thickness, thickness);
        }
        Image ink = trim(label);
        if (ink.width > 0) placeGlyph(canvas, ink, layer.box, 1.0f);
        return true;
    }
    }
    return false;
}

}  // namespace

Image drawPicture(const PictureDesc& desc, const Fonts& fonts, SvgLibrary& art, std::string& error) {
    Image canvas(desc.width, desc.height);
    for (const Layer& layer : desc.under)
        if (!drawLayer(canvas, layer, fonts, error)) return {};
    if (desc.svg) {
        Image drawing = art.draw(*desc.svg, desc.width, desc.height, error);
        if (!error.empty()) return {};
        drawOver(canvas, drawing, 0, 0);
    }
    for (const Layer& layer : desc.layers)
        if (!drawLayer(canvas, layer, fonts, error)) return {};
    return canvas;
}

}  // namespace assetgen
