#pragma once
// What nodes draw onto. The window and off-screen renderers implement it on SDL.
#include "engine/geometry.h"
#include "engine/node.h"

namespace engine {

class Texture;

class Renderer {
public:
    virtual ~Renderer() = default;
    // Draws `region` of the texture (picture pixels, origin top left) stretched over the
    // node rectangle (0, 0, size) under the node's transform, opacity and colour.
    virtual void drawTexture(Texture& texture, Rect region, Size size, const DrawState& state, bool flipX,
                             bool flipY) = 0;
    // A filled rectangle in node space (fade overlay, debug boxes).
    virtual void fillRect(Rect rect, const DrawState& state) = 0;
};

} // namespace engine
