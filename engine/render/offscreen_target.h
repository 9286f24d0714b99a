#pragma once
// Drawing without a window: a surface of a fixed size with SDL's software renderer on it.
// The headless host draws every frame here; screenshots and captures read its surface:
//     target.drawFrame(engine::director());
//     engine::capture().fulfil(target.surface());
//     if (shot wanted) target.savePng(dir + "/scene-3.png");
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/render/frame_target.h"
#include "engine/render/sdl_renderer.h"

namespace engine {

class OffscreenTarget : public FrameTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget() override;
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // False when the surface or the renderer could not be made (logged); drawing then
    // does nothing and surface() is null.
    bool ok() const override { return renderer_ != nullptr; }
    SdlRenderer* renderer() { return renderer_.get(); }
    SDL_Surface* surface() const override { return surface_; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }

    void drawFrame(const Director& director) override;
    // The pixel at (x, y) from the top left, as 0xRRGGBB.
    uint32_t pixel(int x, int y) const;
    // Writes what was drawn last; false (logged) when it cannot.
    bool savePng(const std::string& path) const override;
    void dropCopies() override;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

} // namespace engine
