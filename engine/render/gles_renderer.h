#pragma once
// Draws the scene graph with OpenGL ES 2 into the default framebuffer of the GL context
// current on the calling thread: the phone's GL view, or the EGL pbuffer of a headless run
// (gles_target.h).
//
// It draws what SdlRenderer draws, the same way: the 960 x 640 design space fills the
// game's screen exactly (a design point (x, y) lands on screen pixel (x * W / 960,
// H - y * H / 640)), every picture is two triangles whose corners went through the node's
// full transform, particles and pie-shaped bars are the triangles they hand over. The
// game's screen may sit inside a larger framebuffer (setScreen); around it stays black.
//
// A picture is uploaded once, into a GL texture kept in its Texture's renderer-data slot,
// so it lives exactly as long as the texture cache keeps the picture; it is uploaded again
// only when its pixels change or the GL context is a new one. Draws that follow each other
// with the same picture and blend go out as one draw call.
//
// Each frame, on the GL thread:
//     renderer.setScreen(surfaceW, surfaceH, box.x, box.y, box.w, box.h);
//     renderer.drawFrame(engine::director());
//     if (engine::capture().hasPending()) { SDL_Surface* s = renderer.readPixels(); ... }
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/director.h"
#include "engine/render.h"
#include "engine/visit.h"

struct SDL_Surface;

namespace engine {

class GlesRenderer : public Renderer {
public:
    // Makes no GL call: the context may come later.
    GlesRenderer();
    // Deletes its GL objects when its context is still current; pictures keep no dangling
    // upload either way.
    ~GlesRenderer() override;
    GlesRenderer(const GlesRenderer&) = delete;
    GlesRenderer& operator=(const GlesRenderer&) = delete;

    // The framebuffer's size and the game's screen inside it (pixels, origin top left).
    // Until it is called: a 960 x 640 framebuffer that is all screen.
    void setScreen(int framebufferWidth, int framebufferHeight, int x, int y, int width, int height);

    // Clears the framebuffer to black, draws the scene on screen, then the fade's overlay,
    // and hands every draw to GL. Draws nothing when no GL context is current.
    void drawFrame(const Director& director);
    // Clears and draws one tree without the fade (tests, tools).
    void drawTree(Node* root);

    // The game's screen as drawn by the last frame (RGB24, top row first); null when there
    // is none. The caller frees it.
    SDL_Surface* readPixels();

    // The context the GL objects were made in is gone and another is current (a phone's
    // surface was lost and made again): everything is made again, every picture uploaded
    // again when next drawn. A change of the current context is also noticed by itself.
    void contextLost();

    // Linear scaling of pictures (on by default); nearest when off, as the software renderer.
    void setSmoothScaling(bool on) { smooth_ = on; }

    // For tests and statistics: pictures uploaded in the current context now; uploads since
    // the start; draw calls and vertices of the last frame.
    size_t uploadedCount() const { return uploads_.size(); }
    uint64_t uploads() const { return uploadCount_; }
    size_t drawCalls() const { return drawCalls_; }
    size_t vertices() const { return vertices_; }

    void drawTexture(Texture& texture, Rect region, Size size, const DrawState& state, bool flipX,
                     bool flipY) override;
    void fillRect(Rect rect, const DrawState& state) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t count, const DrawState& state,
                       BlendMode blend) override;

    struct Upload;

private:
    struct GlVertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };

    bool beginFrame();
    void drawItems(Node* root);
    bool prepare();
    unsigned textureFor(Texture& texture);
    // Starts a new batch unless the last one has the same picture and blend.
    void use(unsigned texture, BlendMode blend);
    void flush();
    void forget(Upload* upload);
    void deleteDoomed();
    static void releaseUpload(void* data);

    const void* context_ = nullptr;  // the EGL context the GL objects live in
    uint64_t generation_ = 1;        // bumped on every new context
    bool ready_ = false;             // a context is current and the objects are made
    bool smooth_ = true;
    int fbWidth_ = 960, fbHeight_ = 640;
    int screenX_ = 0, screenY_ = 0, screenW_ = 960, screenH_ = 640;

    unsigned program_ = 0, buffer_ = 0, white_ = 0;
    int scaleUniform_ = -1, pictureUniform_ = -1;
    int maxSide_ = 0;  // the largest picture side GL takes

    unsigned batchTexture_ = 0;
    BlendMode batchBlend_ = BlendMode::Alpha;
    std::vector<GlVertex> batch_;
    std::vector<DrawItem> items_;
    std::unordered_set<Upload*> uploads_;
    std::vector<unsigned> doomed_;  // textures of released pictures, deleted with a context current
    uint64_t uploadCount_ = 0;
    size_t drawCalls_ = 0;
    size_t vertices_ = 0;
    bool drawnFrame_ = false;
};

} // namespace engine
