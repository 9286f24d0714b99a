#pragma once
// What nodes draw onto. The window and off-screen renderers implement it on SDL
// (engine/render/sdl_renderer.h).
#include <cstddef>
#include <cstdint>

#include "engine/geometry.h"
#include "engine/node.h"

namespace engine {

class Texture;

// How a drawing mixes with what is already on the screen.
enum class BlendMode {
    Alpha,    // ordinary transparency
    Additive, // light adds up (glows, sparkles)
};

// One corner of a triangle: a point in node space, where it samples the texture (0..1 of
// the whole picture, origin top left) and its own colour, which the state's colour and
// opacity then multiply.
struct Vertex {
    Vec2 position;
    Vec2 uv;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws `region` of the texture (picture pixels, origin top left) stretched over the
    // node rectangle (0, 0, size) under the node's transform, opacity and colour.
    virtual void drawTexture(Texture& texture, Rect region, Size size, const DrawState& state, bool flipX,
                             bool flipY) = 0;
    // A filled rectangle in node space (fade overlay, debug boxes).
    virtual void fillRect(Rect rect, const DrawState& state) = 0;
    // `count` vertices, three per triangle, under the node's transform; a null texture
    // fills plain colour. For meshes that are not one rectangle: particles, pie-shaped
    // progress bars. Renderers that only record draw nothing for it.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, size_t count, const DrawState& state,
                               BlendMode blend) {
        (void)texture, (void)vertices, (void)count, (void)state, (void)blend;
    }
};

} // namespace engine
