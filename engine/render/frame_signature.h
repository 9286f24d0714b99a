#pragma once
// What a frame draws, as a fingerprint of each drawing call and the pixels it may touch,
// so that a host can leave what did not change as it is: nothing at all for a still
// screen (a paused game, a scene waiting for a touch), only the changed areas for one
// where a few things move.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/director.h"
#include "engine/render.h"
#include "engine/visit.h"

namespace engine {

class FrameSignature final : public Renderer {
public:
    // The calls that SdlRenderer::drawFrame makes for the scene on screen and the fade
    // over it, on an output of width x height pixels.
    void record(const Director& director, int width, int height);
    // One value for the whole frame.
    uint64_t value() const { return value_; }
    // The areas (pixels, origin top left, within the output) where this frame may differ
    // from `before`: none when the two draw the same, the whole output when they cannot
    // be compared (another scene, the fade moved, another size). At most kMaxAreas.
    static constexpr size_t kMaxAreas = 4;
    std::vector<SDL_Rect> changedAreas(const FrameSignature& before) const;

    void drawTexture(Texture& texture, Rect region, Size size, const DrawState& state, bool flipX,
                     bool flipY) override;
    void fillRect(Rect rect, const DrawState& state) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t count, const DrawState& state,
                       BlendMode blend) override;

private:
    struct Call {
        uint64_t hash;
        SDL_Rect box;  // the pixels it may touch, a little widened
        bool operator==(const Call& o) const { return hash == o.hash; }
    };
    template <typename T> void mix(const T& value);
    void mixState(const DrawState& state);
    void mixTexture(const Texture* texture);
    void begin();
    void widen(const Affine& world, Vec2 p);
    void end();

    int width_ = 0, height_ = 0;
    const void* scene_ = nullptr;
    float darkness_ = 0;
    uint64_t value_ = 0;
    std::vector<Call> calls_;
    std::vector<DrawItem> items_;
    // The call being recorded.
    uint64_t hash_ = 0;
    float minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
};

} // namespace engine
