/*
 * Draws frames in memory through an SDL software renderer that writes straight into surface_, so
 * no read-back is needed. Surface, SDL renderer and SdlRenderer are made in that order and
 * released in reverse, each relying on the one before.
 */
#include "engine/render/offscreen_target.h"

#include "engine/capture.h"
#include "engine/trace.h"

namespace engine {

OffscreenTarget::OffscreenTarget(int width, int height) {
    if (width <= 0 || height <= 0) {
        log("off-screen target of %d x %d pixels refused", width, height);
        return;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) sdl_ = SDL_CreateSoftwareRenderer(surface_);
    // Catches both failures, since sdl_ also stays null when the surface was not made.
    if (!sdl_) {
        log("off-screen target of %d x %d pixels cannot be made: %s", width, height, SDL_GetError());
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdl_);
}

OffscreenTarget::~OffscreenTarget() {
    renderer_.reset();  // its textures belong to sdl_
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenTarget::drawFrame(const Director& director) {
    if (!renderer_) return;
    renderer_->drawFrame(director);
    // The software renderer queues its draws; this carries them out onto the surface.
    SDL_RenderFlush(sdl_);
}

uint32_t OffscreenTarget::pixel(int x, int y) const {
    // Outside the surface the answer is 0, the same as for a black pixel.
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    // Draws made directly through renderer() may still be queued, so they are carried out before
    // the memory is read.
    SDL_RenderFlush(sdl_);
    auto* row = static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * size_t(surface_->pitch);
    uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
    uint8_t r, g, b;
    SDL_GetRGB(value, surface_->format, &r, &g, &b);
    // Alpha is dropped: a stored 0xFFFF8000 comes back as 0xFF8000.
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

bool OffscreenTarget::savePng(const std::string& path) const {
    if (!surface_) {
        log("screenshot \"%s\" not written: no off-screen target", path.c_str());
        return false;
    }
    SDL_RenderFlush(sdl_);
    return engine::savePng(surface_, path);
}

void OffscreenTarget::dropCopies() {
    if (renderer_) renderer_->dropUploads();
}

} // namespace engine
