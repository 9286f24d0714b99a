#pragma once
// Drawing with OpenGL ES 2 without a display: an EGL pbuffer of a fixed size (Mesa's
// surfaceless platform where there is one), its own context made current on the calling
// thread, and a GlesRenderer drawing into it. Every frame drawn is read back at once, so
// screenshots and captures see exactly that frame:
//     engine::GlesTarget target(960, 640);
//     target.drawFrame(engine::director());
//     engine::capture().fulfil(target.surface());
#include <memory>
#include <string>

#include "engine/render/frame_target.h"
#include "engine/render/gles_renderer.h"

namespace engine {

class GlesTarget : public FrameTarget {
public:
    GlesTarget(int width, int height);
    ~GlesTarget() override;
    GlesTarget(const GlesTarget&) = delete;
    GlesTarget& operator=(const GlesTarget&) = delete;

    bool ok() const override { return renderer_ != nullptr; }
    // Why it could not be made; empty when ok().
    const std::string& error() const { return error_; }
    GlesRenderer* renderer() { return renderer_.get(); }

    void drawFrame(const Director& director) override;
    void drawTree(Node* root);
    SDL_Surface* surface() const override { return frame_; }
    bool savePng(const std::string& path) const override;

    // Makes this target's context current on the calling thread (it is after construction).
    bool makeCurrent();
    // Drops the context and makes a new one, as a phone does when its surface is lost.
    bool remakeContext();

private:
    bool makeContext();
    void readBack();

    int width_, height_;
    std::string error_;
    void* display_ = nullptr;
    void* config_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlesRenderer> renderer_;
    SDL_Surface* frame_ = nullptr;
};

} // namespace engine
