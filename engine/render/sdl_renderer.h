#pragma once
// Draws the scene graph with an SDL_Renderer: the accelerated one of a window, or the
// software one of an off-screen surface (offscreen_target.h).
//
// The 960 x 640 design space is stretched onto the whole output (exact fit): a design
// point (x, y) lands on pixel (x * W / 960, H - y * H / 640). Every picture is drawn as
// two textured triangles whose corners go through the node's full transform, so rotation,
// skew and uneven scale of any chain of nodes come out exact. On the software renderer,
// pictures whose axes stay at right angles on screen are drawn as rectangle copies
// instead, which is the same picture and several times faster there.
//
// A window host, each frame:
//     renderer.drawFrame(engine::director());
//     engine::capture().fulfil(&renderer);   // only reads pixels when a capture waits
//     SDL_RenderPresent(sdlRenderer);
#include <SDL.h>

#include <unordered_set>
#include <vector>

#include "engine/director.h"
#include "engine/render.h"
#include "engine/visit.h"

namespace engine {

class SdlRenderer : public Renderer {
public:
    // Not owned. The SdlRenderer must be destroyed before the SDL_Renderer, since it
    // releases the SDL textures it made.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears to black, draws the scene that is on screen in drawing order, then the fade's
    // black overlay. Does not present: the window host captures first, then presents.
    // With `area` (pixels, origin top left), only that part of the output is drawn again
    // and the rest is left as it was.
    void drawFrame(const Director& director, const SDL_Rect* area = nullptr);
    // Clears and draws one tree without the fade (tests, tools).
    void drawTree(Node* root);

    // A copy of what is drawn now (RGB24, the output's size); null on failure. The caller
    // frees it.
    SDL_Surface* readPixels() const;

    SDL_Renderer* sdl() const { return renderer_; }
    // Output size in pixels, as of the last frame begun.
    int width() const { return width_; }
    int height() const { return height_; }
    // Smooth (linear) scaling of pictures; on by default except on the software renderer,
    // where it costs too much for what it shows. A draw that puts every texel on a pixel
    // takes the nearest texel even so: the same pixels, for less.
    void setSmoothScaling(bool on) { smooth_ = on; }
    // SDL textures alive now (one per picture drawn); for tests and statistics.
    size_t uploadedCount() const { return uploads_.size(); }
    // Lets go of every SDL copy; a picture drawn again is uploaded again.
    void dropUploads();

    // One picture's draw as the SDL calls that made it: a rectangle copy (upright, or
    // turned by `angle` about its centre), or textured triangles.
    struct PictureDraw {
        enum class How { Copy, TurnedCopy, Triangles };
        const Texture* picture = nullptr;
        How how = How::Copy;
        SDL_Rect src{};
        SDL_Rect dst{};         // Copy
        SDL_FRect turnedDst{};  // TurnedCopy
        double angle = 0;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        SDL_Color color{};
        std::vector<SDL_Vertex> triangles;  // Triangles, as handed to SDL
    };
    // Keeps every picture draw of the frames that follow in `log` (null: stop), so that the
    // very same SDL calls can be made without the scene graph (bench_render compares them).
    void recordPictureDraws(std::vector<PictureDraw>* log) { log_ = log; }

    void drawTexture(Texture& texture, Rect region, Size size, const DrawState& state, bool flipX,
                     bool flipY) override;
    void fillRect(Rect rect, const DrawState& state) override;
    void drawTriangles(Texture* texture, const Vertex* vertices, size_t count, const DrawState& state,
                       BlendMode blend) override;

    struct Upload;

private:
    void beginFrame(const SDL_Rect* area = nullptr);
    void drawItems(Node* root);
    SDL_FPoint toPixels(const Affine& world, Vec2 p) const;
    // False for a draw whose corners all lie beyond one side of the area being drawn
    // again: it would touch none of its pixels, and a draw costs even so.
    bool reachesArea(const SDL_FPoint* corners, size_t count) const;
    // Draws vertices_ (whole triangles).
    void submit(SDL_Texture* texture);
    // The software renderer's fast path: one rectangle copy, turned if need be, for a
    // picture whose axes stay at right angles on screen. False when the transform skews
    // it (a turned node under uneven scale), which only triangles draw exactly.
    bool copyRect(const Texture& picture, SDL_Texture* texture, Rect region, const SDL_Vertex& bl,
                  const SDL_Vertex& br, const SDL_Vertex& tl, SDL_Color color);
    // True when smooth scaling of this draw is the nearest texel's copy: the picture stays
    // upright, one texel to a pixel, its corners on pixel edges, so every pixel centre
    // falls on a texel centre. Nearest shows the same there and costs a rasteriser on
    // the processor (Mesa's llvmpipe) far less.
    // The node's axes along the screen's (x right, y up), as a rectangle copy draws.
    static bool upright(const SDL_Vertex& bl, const SDL_Vertex& br, const SDL_Vertex& tl);
    // The rectangle between two opposite corners takes in every pixel of the area.
    bool covers(const SDL_Vertex& a, const SDL_Vertex& b) const;
    // Fills the area being drawn again with black, the first time it is needed.
    void fillArea();
    static bool texelOnPixel(Rect region, const SDL_Vertex& bl, const SDL_Vertex& br, const SDL_Vertex& tl);
    void setScaleMode(SDL_Texture* texture, SDL_ScaleMode mode);
    SDL_Texture* textureFor(Texture& texture);
    void forget(Upload* upload);
    static void releaseUpload(void* data);

    SDL_Renderer* renderer_;
    bool software_ = false;
    bool smooth_ = true;
    int width_ = 0, height_ = 0;
    float scaleX_ = 1, scaleY_ = 1;
    bool hasArea_ = false;
    bool areaFill_ = false;  // the area is still to be filled
    SDL_Rect area_{};
    std::vector<DrawItem> items_;
    std::vector<SDL_Vertex> vertices_;
    std::unordered_set<Upload*> uploads_;
    std::vector<PictureDraw>* log_ = nullptr;
};

} // namespace engine
