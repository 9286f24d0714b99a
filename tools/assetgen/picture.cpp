#include "tools/assetgen/picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <SDL2/SDL.h>

namespace assetgen {
namespace {

constexpr float kPi = 3.14159265358979f;

// Shapes are drawn this many times larger and averaged down, which smooths their edges
// (the software renderer draws hard edges).
int supersampling(int width, int height) { return width * height <= 300 * 300 ? 4 : 2; }

struct Rect {
    float x, y, w, h;
};

Rect boxInPixels(const Box& box, int width, int height, float scale) {
    return {box.x * width * scale, box.y * height * scale, box.w * width * scale,
            box.h * height * scale};
}

SDL_Color toSdl(const Color& c) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

using Polygon = std::vector<SDL_FPoint>;

int segmentsFor(float rx, float ry) {
    float perimeter = 2 * kPi * std::sqrt((rx * rx + ry * ry) / 2);
    return std::clamp(static_cast<int>(perimeter / 6), 24, 720);
}

Polygon ellipse(float cx, float cy, float rx, float ry) {
    int n = segmentsFor(rx, ry);
    Polygon points;
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return points;
}

// Always the same number of points whatever the radius, so that an outline and its
// inset match point for point.
Polygon roundedRect(const Rect& r, float radius) {
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
    const int perCorner = 12;
    const float cx[4] = {r.x + r.w - radius, r.x + radius, r.x + radius, r.x + r.w - radius};
    const float cy[4] = {r.y + radius, r.y + radius, r.y + r.h - radius, r.y + r.h - radius};
    Polygon points;
    for (int corner = 0; corner < 4; ++corner) {
        float start = -kPi / 2 * static_cast<float>(corner);  // top right first, counter-clockwise
        for (int i = 0; i <= perCorner; ++i) {
            float a = start - kPi / 2 * static_cast<float>(i) / perCorner;
            points.push_back({cx[corner] + radius * std::cos(a), cy[corner] + radius * std::sin(a)});
        }
    }
    return points;
}

Polygon star(const Rect& r, int tips, float inner) {
    Polygon points;
    float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    for (int i = 0; i < tips * 2; ++i) {
        float a = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(tips);
        float k = (i % 2 == 0) ? 1.0f : inner;
        points.push_back({cx + r.w / 2 * k * std::cos(a), cy + r.h / 2 * k * std::sin(a)});
    }
    return points;
}

SDL_Vertex vertex(SDL_FPoint p, SDL_Color c) { return SDL_Vertex{p, c, SDL_FPoint{0, 0}}; }

class Painter {
public:
    explicit Painter(SDL_Renderer* renderer) : renderer_(renderer) {}

    // A polygon that every ray from `centre` crosses once (convex shapes and stars).
    void fan(SDL_FPoint centre, const Polygon& ring, SDL_Color c) {
        std::vector<SDL_Color> colours(ring.size(), c);
        fan(centre, c, ring, colours);
    }
    void fan(SDL_FPoint centre, SDL_Color centreColour, const Polygon& ring,
             const std::vector<SDL_Color>& colours) {
        std::vector<SDL_Vertex> v{vertex(centre, centreColour)};
        for (std::size_t i = 0; i < ring.size(); ++i) v.push_back(vertex(ring[i], colours[i]));
        std::vector<int> index;
        int n = static_cast<int>(ring.size());
        for (int i = 0; i < n; ++i) {
            index.push_back(0);
            index.push_back(1 + i);
            index.push_back(1 + (i + 1) % n);
        }
        draw(v, index);
    }
    // A convex polygon cut into triangles from its first point.
    void polygon(const Polygon& points, const std::vector<SDL_Color>& colours) {
        std::vector<SDL_Vertex> v;
        for (std::size_t i = 0; i < points.size(); ++i) v.push_back(vertex(points[i], colours[i]));
        std::vector<int> index;
        for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) index.insert(index.end(), {0, i, i + 1});
        draw(v, index);
    }
    // The band between two polygons of the same number of points.
    void band(const Polygon& outer, const Polygon& inner, SDL_Color c) {
        std::vector<SDL_Vertex> v;
        for (std::size_t i = 0; i < outer.size(); ++i) {
            v.push_back(vertex(outer[i], c));
            v.push_back(vertex(inner[i], c));
        }
        std::vector<int> index;
        int n = static_cast<int>(outer.size());
        for (int i = 0; i < n; ++i) {
            int a = 2 * i, b = 2 * i + 1, c2 = 2 * ((i + 1) % n), d = c2 + 1;
            index.insert(index.end(), {a, b, c2, b, d, c2});
        }
        draw(v, index);
    }
    bool ok() const { return ok_; }

private:
    void draw(const std::vector<SDL_Vertex>& v, const std::vector<int>& index) {
        if (SDL_RenderGeometry(renderer_, nullptr, v.data(), static_cast<int>(v.size()), index.data(),
                               static_cast<int>(index.size())) != 0)
            ok_ = false;
    }
    SDL_Renderer* renderer_;
    bool ok_ = true;
};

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

void paintShape(Painter& paint, const Layer& layer, const Rect& r) {
    const SDL_Color c = toSdl(layer.color);
    const float shorter = std::min(r.w, r.h);
    const SDL_FPoint centre{r.x + r.w / 2, r.y + r.h / 2};
    const float inset = layer.thickness * shorter / 2;
    switch (layer.shape) {
    case Shape::Rect:
        paint.fan(centre, roundedRect(r, layer.radius * shorter / 2), c);
        break;
    case Shape::Circle:
        paint.fan(centre, ellipse(centre.x, centre.y, r.w / 2, r.h / 2), c);
        break;
    case Shape::Star:
        paint.fan(centre, star(r, layer.points, layer.inner), c);
        break;
    case Shape::Bar:
        paint.fan(centre, roundedRect(r, shorter / 2), c);
        break;
    case Shape::Ring: {
        // Both ellipses need the same number of points: build the inner one from the outer.
        Polygon outer = ellipse(centre.x, centre.y, r.w / 2, r.h / 2), inner;
        float kx = std::max(0.0f, (r.w / 2 - inset) / (r.w / 2));
        float ky = std::max(0.0f, (r.h / 2 - inset) / (r.h / 2));
        for (const SDL_FPoint& p : outer)
            inner.push_back({centre.x + (p.x - centre.x) * kx, centre.y + (p.y - centre.y) * ky});
        paint.band(outer, inner, c);
        break;
    }
    case Shape::Frame: {
        float radius = layer.radius * shorter / 2;
        Rect in{r.x + inset, r.y + inset, std::max(0.0f, r.w - 2 * inset), std::max(0.0f, r.h - 2 * inset)};
        paint.band(roundedRect(r, radius), roundedRect(in, std::max(0.0f, radius - inset)), c);
        break;
    }
    case Shape::Gradient: {
        // Colours are interpolated linearly across each triangle, which reproduces a
        // vertical gradient exactly.
        if (layer.radius == 0) {
            // Two triangles share the whole height, which keeps the steps of the
            // 8-bit interpolation even.
            Polygon corners{{r.x + r.w, r.y}, {r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}};
            std::vector<SDL_Color> colours{toSdl(layer.color), toSdl(layer.color), toSdl(layer.color2),
                                           toSdl(layer.color2)};
            paint.polygon(corners, colours);
            break;
        }
        Polygon ring = roundedRect(r, layer.radius * shorter / 2);
        std::vector<SDL_Color> colours;
        for (const SDL_FPoint& p : ring) colours.push_back(toSdl(mix(layer.color, layer.color2, (p.y - r.y) / r.h)));
        paint.fan(centre, toSdl(mix(layer.color, layer.color2, 0.5f)), ring, colours);
        break;
    }
    case Shape::Bubbles: {
        Random random(layer.seed);
        for (int i = 0; i < layer.count; ++i) {
            float x = r.x + random.next() * r.w, y = r.y + random.next() * r.h;
            float radius = shorter * (0.04f + 0.10f * random.next());
            paint.fan({x, y}, ellipse(x, y, radius, radius), toSdl(i % 2 ? layer.color2 : layer.color));
        }
        break;
    }
    }
}

Image drawShape(const Layer& layer, int width, int height, std::string& error) {
    const int k = supersampling(width, height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width * k, height * k, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        error = SDL_GetError();
        return {};
    }
    SDL_FillRect(surface, nullptr, 0);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    Image image;
    if (!renderer) {
        error = SDL_GetError();
    } else {
        // No blending inside one layer: pixels keep the shape's own straight colour and
        // alpha; layers are combined afterwards with premultiplied arithmetic.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        Painter paint(renderer);
        paintShape(paint, layer, boxInPixels(layer.box, width, height, static_cast<float>(k)));
        SDL_RenderPresent(renderer);
        SDL_DestroyRenderer(renderer);
        if (!paint.ok()) error = std::string("cannot draw a shape: ") + SDL_GetError();
        else image = downsample(surface, k);
    }
    SDL_FreeSurface(surface);
    return image;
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
    Rect r = boxInPixels(box, canvas.width, canvas.height, 1.0f);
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
        Image shape = drawShape(layer, canvas.width, canvas.height, error);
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
    if (desc.svg) {
        canvas = art.draw(*desc.svg, desc.width, desc.height, error);
        if (!error.empty()) return {};
    }
    for (const Layer& layer : desc.layers)
        if (!drawLayer(canvas, layer, fonts, error)) return {};
    return canvas;
}

}  // namespace assetgen
