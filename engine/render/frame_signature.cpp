#include "engine/render/frame_signature.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/texture.h"

namespace engine {

namespace {

constexpr uint64_t kStart = 0xcbf29ce484222325ull;
constexpr uint64_t kPrime = 0x100000001b3ull;
// Smooth scaling and turned copies may reach a pixel past a call's exact corners.
constexpr int kMargin = 2;

uint64_t mixBytes(uint64_t hash, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; size >= 8; p += 8, size -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        hash = (hash ^ word) * kPrime;
    }
    for (; size > 0; ++p, --size) hash = (hash ^ *p) * kPrime;
    return hash;
}

long area(const SDL_Rect& r) { return long(r.w) * r.h; }

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

// Adds `r` to a short list of areas, joining it to the one that grows least, or joining
// the two closest when the list is full.
void addArea(std::vector<SDL_Rect>& areas, const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    for (SDL_Rect& a : areas)
        if (SDL_HasIntersection(&a, &r)) {
            a = unite(a, r);
            return;
        }
    areas.push_back(r);
    while (areas.size() > FrameSignature::kMaxAreas) {
        size_t bi = 0, bj = 1;
        long best = -1;
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j) {
                long growth = area(unite(areas[i], areas[j])) - area(areas[i]) - area(areas[j]);
                if (best < 0 || growth < best) best = growth, bi = i, bj = j;
            }
        areas[bi] = unite(areas[bi], areas[bj]);
        areas.erase(areas.begin() + long(bj));
    }
}

} // namespace

template <typename T> void FrameSignature::mix(const T& value) { hash_ = mixBytes(hash_, &value, sizeof value); }

void FrameSignature::mixState(const DrawState& state) {
    mix(state.world);
    mix(state.opacity);
    mix(state.color);
}

void FrameSignature::mixTexture(const Texture* texture) {
    // A texture's serial names it for the whole run (an address may come back for
    // another picture); its version changes with its pixels.
    mix(texture ? texture->serial() : uint64_t(0));
    mix(texture ? texture->version() : 0u);
}

void FrameSignature::begin() {
    hash_ = kStart;
    minX_ = minY_ = INFINITY;
    maxX_ = maxY_ = -INFINITY;
}

void FrameSignature::widen(const Affine& world, Vec2 p) {
    Vec2 design = world.apply(p);
    float x = design.x * float(width_) / kDesignWidth, y = float(height_) - design.y * float(height_) / kDesignHeight;
    minX_ = std::min(minX_, x), maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y), maxY_ = std::max(maxY_, y);
}

void FrameSignature::end() {
    SDL_Rect box{0, 0, 0, 0};
    if (std::isfinite(minX_) && std::isfinite(maxX_) && std::isfinite(minY_) && std::isfinite(maxY_)) {
        // Clamped to the output first: a node far outside it gives no huge numbers.
        auto clampX = [&](float v) { return std::clamp(v, -1.0f, float(width_) + 1); };
        auto clampY = [&](float v) { return std::clamp(v, -1.0f, float(height_) + 1); };
        int x0 = int(std::floor(clampX(minX_))) - kMargin, x1 = int(std::ceil(clampX(maxX_))) + kMargin;
        int y0 = int(std::floor(clampY(minY_))) - kMargin, y1 = int(std::ceil(clampY(maxY_))) + kMargin;
        box = {x0, y0, x1 - x0, y1 - y0};
        SDL_Rect output{0, 0, width_, height_};
        if (!SDL_IntersectRect(&box, &output, &box)) box = {0, 0, 0, 0};
    } else {
        box = {0, 0, width_, height_};  // a corner that is no number: assume anywhere
    }
    calls_.push_back({hash_, box});
    value_ = (value_ ^ hash_) * kPrime;
}

void FrameSignature::record(const Director& director, int width, int height) {
    width_ = width;
    height_ = height;
    calls_.clear();
    scene_ = director.sceneOnScreen();
    darkness_ = director.fadeDarkness();
    value_ = mixBytes(mixBytes(mixBytes(kStart, &scene_, sizeof scene_), &darkness_, sizeof darkness_), &width_,
                      sizeof width_);
    value_ = mixBytes(value_, &height_, sizeof height_);
    if (Scene* scene = director.sceneOnScreen()) {
        collectDrawOrder(scene, items_);
        for (DrawItem& item : items_) item.node->draw(*this, item.state);
    }
}

std::vector<SDL_Rect> FrameSignature::changedAreas(const FrameSignature& before) const {
    std::vector<SDL_Rect> areas;
    if (value_ == before.value_ && calls_ == before.calls_) return areas;
    if (scene_ != before.scene_ || darkness_ != before.darkness_ || width_ != before.width_ ||
        height_ != before.height_ || darkness_ > 0) {
        areas.push_back({0, 0, width_, height_});
        return areas;
    }
    // Calls are drawn in order, and every pixel of an area is drawn again with all the
    // calls that touch it. The calls of both frames are paired in order, equal with
    // equal; a pixel outside the areas of the calls left unpaired is touched by the same
    // calls in the same order in both, so it stays as it is. Pairs are found by looking
    // a few calls ahead in either frame: one call more or less (a particle born or gone)
    // is skipped over, anything else counts as changed.
    constexpr size_t kLookAhead = 16;
    const std::vector<Call>& now = calls_;
    const std::vector<Call>& was = before.calls_;
    size_t i = 0, j = 0;
    while (i < now.size() && j < was.size()) {
        if (now[i].hash == was[j].hash) {
            ++i, ++j;
            continue;
        }
        size_t skip = 1;
        for (; skip <= kLookAhead; ++skip) {
            if (i + skip < now.size() && now[i + skip].hash == was[j].hash) {
                for (size_t k = 0; k < skip; ++k) addArea(areas, now[i + k].box);
                i += skip;
                break;
            }
            if (j + skip < was.size() && was[j + skip].hash == now[i].hash) {
                for (size_t k = 0; k < skip; ++k) addArea(areas, was[j + k].box);
                j += skip;
                break;
            }
        }
        if (skip > kLookAhead) {
            addArea(areas, now[i++].box);
            addArea(areas, was[j++].box);
        }
    }
    for (; i < now.size(); ++i) addArea(areas, now[i].box);
    for (; j < was.size(); ++j) addArea(areas, was[j].box);
    return areas;
}

void FrameSignature::drawTexture(Texture& texture, Rect region, Size size, const DrawState& state, bool flipX,
                                 bool flipY) {
    if (state.opacity == 0 || size.width == 0 || size.height == 0) return;
    begin();
    mixTexture(&texture);
    mix(region);
    mix(size);
    mixState(state);
    mix(uint8_t(1 | flipX << 1 | flipY << 2));
    for (Vec2 corner : {Vec2{0, 0}, Vec2{size.width, 0}, Vec2{size.width, size.height}, Vec2{0, size.height}})
        widen(state.world, corner);
    end();
}

void FrameSignature::fillRect(Rect rect, const DrawState& state) {
    if (state.opacity == 0 || rect.size.width == 0 || rect.size.height == 0) return;
    begin();
    mix(uint8_t(8));
    mix(rect);
    mixState(state);
    for (Vec2 corner : {Vec2{rect.minX(), rect.minY()}, Vec2{rect.maxX(), rect.minY()}, Vec2{rect.maxX(), rect.maxY()},
                        Vec2{rect.minX(), rect.maxY()}})
        widen(state.world, corner);
    end();
}

void FrameSignature::drawTriangles(Texture* texture, const Vertex* vertices, size_t count, const DrawState& state,
                                   BlendMode blend) {
    count -= count % 3;
    if (state.opacity == 0 || count == 0 || !vertices) return;
    begin();
    mix(uint8_t(9));
    mixTexture(texture);
    for (size_t i = 0; i < count; ++i) {
        mix(vertices[i].position);
        mix(vertices[i].uv);
        uint8_t colour[4] = {vertices[i].r, vertices[i].g, vertices[i].b, vertices[i].a};
        mix(colour);
        widen(state.world, vertices[i].position);
    }
    mixState(state);
    mix(blend);
    end();
}

} // namespace engine
