#include "engine/render/sdl_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/software_triangles.h"
#include "engine/texture.h"
#include "engine/trace.h"

namespace engine {

// The SDL copy of one picture, kept in the picture's renderer-data slot. The renderer
// keeps a list of them too: whichever of the two goes first releases the SDL texture.
struct SdlRenderer::Upload {
    SdlRenderer* owner;
    SDL_Texture* sdl;
    unsigned version;
    int width, height;
    bool opaque;  // every pixel fully opaque
};

namespace {

// Two triangles that share the diagonal from corner 0 to corner 2, for corners listed in order
// around the rectangle.
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Multiplies channels as fractions of 255, so 255 leaves the other factor unchanged and 128 with
// 128 gives 64.
SDL_Color modulate(const DrawState& s, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255, uint8_t a = 255) {
    return {uint8_t(unsigned(s.color.r) * r / 255), uint8_t(unsigned(s.color.g) * g / 255),
            uint8_t(unsigned(s.color.b) * b / 255), uint8_t(unsigned(s.opacity) * a / 255)};
}

// Copies the picture's pixels into the texture, converting when the picture has another
// layout than the texture.
bool fill(SDL_Texture* texture, SDL_Surface* surface) {
    // The null rectangle writes the whole texture, so texture and surface must have the same size.
    if (surface->format->format == kPictureFormat) return SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) == 0;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, kPictureFormat, 0);
    if (!converted) return false;
    bool ok = SDL_UpdateTexture(texture, nullptr, converted->pixels, converted->pitch) == 0;
    SDL_FreeSurface(converted);
    return ok;
}

// Whether every pixel of the picture is fully opaque.
bool opaque(const SDL_Surface* surface) {
    if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format)) return true;
    if (surface->format->format != kPictureFormat) return false;
    const Uint32 alpha = surface->format->Amask;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] & alpha) != alpha) return false;
    }
    return true;
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    smooth_ = !software_;
    // Sets the scales, so that toPixels() works even before the first frame; it also clears the
    // target.
    beginFrame();
}

SdlRenderer::~SdlRenderer() { dropUploads(); }

void SdlRenderer::dropUploads() {
    // The pictures keep their Upload (they delete it) with no owner: the next draw of one
    // makes a new copy.
    for (Upload* u : uploads_) {
        if (u->sdl) SDL_DestroyTexture(u->sdl);
        u->sdl = nullptr;
        u->owner = nullptr;
    }
    uploads_.clear();
}

void SdlRenderer::releaseUpload(void* data) {
    auto* u = static_cast<Upload*>(data);
    // Must come before the delete, as forget() still reads the record and takes it out of the
    // list.
    if (u->owner) u->owner->forget(u);
    delete u;
}

void SdlRenderer::forget(Upload* u) {
    if (u->sdl) SDL_DestroyTexture(u->sdl);
    uploads_.erase(u);
}

namespace {

// What drawing lands on: the texture set as render target, else the whole output.
bool drawingSize(SDL_Renderer* renderer, int& w, int& h) {
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer))
        return SDL_QueryTexture(target, nullptr, nullptr, &w, &h) == 0;
    return SDL_GetRendererOutputSize(renderer, &w, &h) == 0;
}

} // namespace

void SdlRenderer::beginFrame(const SDL_Rect* area) {
    if (!renderer_) return;
    if (!drawingSize(renderer_, width_, height_)) width_ = height_ = 0;
    scaleX_ = float(width_) / kDesignWidth;
    scaleY_ = float(height_) / kDesignHeight;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderSetClipRect(renderer_, area);
    hasArea_ = area != nullptr;
    if (area) area_ = *area;
    // Clearing ignores the clip rectangle: the area is filled, unless its first draw
    // covers it whole with opaque pixels anyway (fillArea).
    areaFill_ = area != nullptr;
    if (!area) SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::fillArea() {
    if (!areaFill_) return;
    areaFill_ = false;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, &area_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::drawFrame(const Director& director, const SDL_Rect* area) {
    beginFrame(area);
    drawItems(director.sceneOnScreen());
    drawFade(*this, director.fadeDarkness());
    fillArea();
    if (area) SDL_RenderSetClipRect(renderer_, nullptr);
    hasArea_ = false;
}

bool SdlRenderer::reachesArea(const SDL_FPoint* corners, size_t count) const {
    if (!hasArea_ || count == 0) return true;
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (size_t i = 1; i < count; ++i) {
        minX = std::min(minX, corners[i].x), maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y), maxY = std::max(maxY, corners[i].y);
    }
    // A pixel of slack for smooth scaling and the rounding of turned copies.
    return maxX >= float(area_.x) - 1 && minX <= float(area_.x + area_.w) + 1 && maxY >= float(area_.y) - 1 &&
           minY <= float(area_.y + area_.h) + 1;
}

void SdlRenderer::drawTree(Node* root) {
    beginFrame();
    drawItems(root);
}

void SdlRenderer::drawItems(Node* root) {
    if (!renderer_ || !root) return;
    drawInOrder(root, *this, items_);
}

SDL_FPoint SdlRenderer::toPixels(const Affine& world, Vec2 p) const {
    Vec2 design = world.apply(p);
    // Design space has y up and pixels have y down: with height 600 and scale 2, design y 100
    // lands on row 400.
    return {design.x * scaleX_, float(height_) - design.y * scaleY_};
}

SDL_Texture* SdlRenderer::textureFor(Texture& texture) {
    SDL_Surface* surface = texture.surface();
    if (!surface || surface->w <= 0 || surface->h <= 0) return nullptr;
    auto* u = static_cast<Upload*>(texture.rendererData());
    if (u && u->owner == this) {
        if (u->version == texture.version()) return u->sdl;
        if (u->width == surface->w && u->height == surface->h && fill(u->sdl, surface)) {
            u->version = texture.version();
            u->opaque = opaque(surface);
            return u->sdl;
        }
    }
    SDL_Texture* sdl = SDL_CreateTexture(renderer_, kPictureFormat, SDL_TEXTUREACCESS_STATIC, surface->w, surface->h);
    if (sdl && fill(sdl, surface)) {
        SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(sdl, smooth_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    } else {
        log("picture \"%s\" cannot be uploaded: %s", texture.path().c_str(), SDL_GetError());
        if (sdl) SDL_DestroyTexture(sdl);
        // An empty upload of this version: nothing is drawn, and nothing is tried again
        // until the pixels change.
        sdl = nullptr;
    }
    auto* fresh = new Upload{this, sdl, texture.version(), sdl ? surface->w : 0, sdl ? surface->h : 0,
                             sdl && opaque(surface)};
    uploads_.insert(fresh);
    // Releases the previous upload (an older copy, or another renderer's).
    texture.setRendererData(fresh, &SdlRenderer::releaseUpload);
    return sdl;
}

void SdlRenderer::drawTexture(Texture& texture, Rect region, Size size, const DrawState& state, bool flipX,
                              bool flipY) {
    if (state.opacity == 0 || size.width == 0 || size.height == 0) return;
    if (region.size.width <= 0 || region.size.height <= 0) return;
    SDL_Texture* sdl = textureFor(texture);
    if (!sdl) return;
    Size full = texture.size();
    float u0 = region.origin.x / full.width, u1 = (region.origin.x + region.size.width) / full.width;
    float v0 = region.origin.y / full.height, v1 = (region.origin.y + region.size.height) / full.height;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    SDL_Color c = modulate(state);
    // Node space has y up and pictures have their first row on top: the node's lower
    // corners take the picture's bottom row.
    SDL_Vertex bl{toPixels(state.world, {0, 0}), c, {u0, v1}};
    SDL_Vertex br{toPixels(state.world, {size.width, 0}), c, {u1, v1}};
    SDL_Vertex tr{toPixels(state.world, {size.width, size.height}), c, {u1, v0}};
    SDL_Vertex tl{toPixels(state.world, {0, size.height}), c, {u0, v0}};
    const SDL_FPoint corners[4] = {bl.position, br.position, tr.position, tl.position};
    if (!reachesArea(corners, 4)) return;
    if (software_) {
        fillArea();
        if (copyRect(texture, sdl, region, bl, br, tl, c)) return;
    } else {
        if (smooth_) setScaleMode(sdl, texelOnPixel(region, bl, br, tl) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        // Opaque pixels at full opacity replace what is under them: blending them is the
        // same, for more. Such a draw that covers the whole area leaves nothing to fill.
        const bool replaces = c.a == 255 && static_cast<Upload*>(texture.rendererData())->opaque;
        if (!(replaces && upright(bl, br, tl) && covers(bl, tl))) fillArea();
        areaFill_ = false;
        SDL_SetTextureBlendMode(sdl, replaces ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    vertices_.assign({bl, br, tr, bl, tr, tl});
    submit(sdl);
    if (log_) log_->push_back({.picture = &texture, .how = PictureDraw::How::Triangles, .triangles = vertices_});
}

bool SdlRenderer::upright(const SDL_Vertex& bl, const SDL_Vertex& br, const SDL_Vertex& tl) {
    return std::fabs(br.position.y - bl.position.y) < 1e-3f && std::fabs(tl.position.x - bl.position.x) < 1e-3f;
}

bool SdlRenderer::covers(const SDL_Vertex& a, const SDL_Vertex& b) const {
    // The pixels whose centres the rectangle between the two corners takes in.
    auto edge = [](float v) { return std::ceil(v - 0.5f); };
    float x0 = edge(std::min(a.position.x, b.position.x)), x1 = edge(std::max(a.position.x, b.position.x));
    float y0 = edge(std::min(a.position.y, b.position.y)), y1 = edge(std::max(a.position.y, b.position.y));
    return hasArea_ && x0 <= float(area_.x) && y0 <= float(area_.y) && x1 >= float(area_.x + area_.w) &&
           y1 >= float(area_.y + area_.h);
}

bool SdlRenderer::texelOnPixel(Rect region, const SDL_Vertex& bl, const SDL_Vertex& br, const SDL_Vertex& tl) {
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    // Upright (the node's x axis along the screen's, its y axis up it), one texel to a
    // pixel, the corners on pixel edges; mirrored or not, every pixel centre is a texel's.
    return whole(region.origin.x) && whole(region.origin.y) && whole(bl.position.x) && whole(bl.position.y) &&
           same(std::fabs(br.position.x - bl.position.x), region.size.width) && same(br.position.y, bl.position.y) &&
           same(tl.position.x, bl.position.x) && same(std::fabs(bl.position.y - tl.position.y), region.size.height);
}

void SdlRenderer::setScaleMode(SDL_Texture* texture, SDL_ScaleMode mode) {
    SDL_ScaleMode now;
    if (SDL_GetTextureScaleMode(texture, &now) != 0 || now == mode) return;
    // SDL changes a texture's filter at once, not in turn with the draws it has queued:
    // those are made first.
    SDL_RenderFlush(renderer_);
    SDL_SetTextureScaleMode(texture, mode);
}

bool SdlRenderer::copyRect(const Texture& picture, SDL_Texture* texture, Rect region, const SDL_Vertex& bl,
                           const SDL_Vertex& br, const SDL_Vertex& tl, SDL_Color color) {
    auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
    // The copy takes its source in whole pixels, so a region with fractions goes to the triangles.
    // The tolerance absorbs float rounding.
    if (!whole(region.origin.x) || !whole(region.origin.y) || !whole(region.size.width) || !whole(region.size.height))
        return false;
    // The node's x and y axes on screen (y down). A rectangle copy can only turn and
    // stretch along the picture's own axes: they must stay at right angles.
    float exX = br.position.x - bl.position.x, exY = br.position.y - bl.position.y;
    float eyX = tl.position.x - bl.position.x, eyY = tl.position.y - bl.position.y;
    float width = std::hypot(exX, exY), height = std::hypot(eyX, eyY);
    // Reported as done: there is nothing visible to draw, and an axis without length has no
    // direction for the tests below.
    if (width < 1e-3f || height < 1e-3f) return true;
    // The dot product equals width * height * the cosine between the axes, so a cosine beyond
    // 0.001 counts as skewed.
    if (std::fabs(exX * eyX + exY * eyY) > 1e-3f * width * height) return false;

    // With y down a positive angle turns clockwise, which is how SDL reads the angle of a copy.
    double angle = std::atan2(double(exY), double(exX)) * 180 / M_PI;
    // After the turn the copy's rows run down along (-sin, cos); the node's y axis points
    // the other way unless the chain of nodes mirrors it.
    double radians = angle * M_PI / 180;
    // Measures how far the node's y axis points along the copy's downward direction. With no turn
    // this is just eyY, which is negative for an ordinary node, as its top lies at a smaller pixel
    // y.
    bool mirrored = -std::sin(radians) * eyX + std::cos(radians) * eyY > 0;
    bool flipX = bl.tex_coord.x > br.tex_coord.x;
    // A flip asked for by the caller and a mirroring by the nodes cancel each other out.
    bool flipY = (tl.tex_coord.y > bl.tex_coord.y) != mirrored;
    // Treating this as no turn lets upside-down pictures take the whole-pixel copy below.
    if (std::fabs(std::fabs(angle) - 180) < 1e-3) {
        angle = 0; // half a turn is a flip both ways
        flipX = !flipX;
        flipY = !flipY;
    }
    int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    SDL_Rect src{int(std::lround(region.origin.x)), int(std::lround(region.origin.y)),
                 int(std::lround(region.size.width)), int(std::lround(region.size.height))};
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    if (std::fabs(angle) < 1e-3) {
        // The pixels whose centres the rectangle covers, as the triangle path fills them.
        auto edge = [](float v) { return int(std::ceil(v - 0.5f)); };
        // A pixel counts when its centre is inside: edges at 10.4 and 20.6 give 10 and 21, so
        // pixels 10 to 20. Two pictures that share an edge round it alike and leave neither a gap
        // nor an overlap.
        int x0 = edge(std::min(bl.position.x, br.position.x)), x1 = edge(std::max(bl.position.x, br.position.x));
        int y0 = edge(std::min(bl.position.y, tl.position.y)), y1 = edge(std::max(bl.position.y, tl.position.y));
        SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
        if (dst.w > 0 && dst.h > 0) {
            SDL_RenderCopyEx(renderer_, texture, &src, &dst, 0, nullptr, SDL_RendererFlip(flip));
            if (log_)
                log_->push_back({.picture = &picture, .how = PictureDraw::How::Copy, .src = src, .dst = dst,
                                 .flip = SDL_RendererFlip(flip), .color = color, .triangles = {}});
        }
    } else {
        // The midpoint of two opposite corners is the centre, and SDL turns the copy around its
        // centre when given no other point. The rectangle is therefore laid out unturned around
        // it.
        float cx = (br.position.x + tl.position.x) / 2, cy = (br.position.y + tl.position.y) / 2;
        SDL_FRect dst{cx - width / 2, cy - height / 2, width, height};
        SDL_RenderCopyExF(renderer_, texture, &src, &dst, angle, nullptr, SDL_RendererFlip(flip));
        if (log_)
            log_->push_back({.picture = &picture, .how = PictureDraw::How::TurnedCopy, .src = src, .turnedDst = dst,
                             .angle = angle, .flip = SDL_RendererFlip(flip), .color = color, .triangles = {}});
    }
    // The tint belongs to the texture, which later draws of this picture share, so it is put back
    // to neutral.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    return true;
}

void SdlRenderer::submit(SDL_Texture* texture) {
    if (software_ && texture) {
        int w = 0, h = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        prepareSoftwareTriangles(vertices_, w, h);
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), int(vertices_.size()), nullptr, 0);
}

void SdlRenderer::fillRect(Rect rect, const DrawState& state) {
    if (state.opacity == 0 || rect.size.width == 0 || rect.size.height == 0) return;
    SDL_Color c = modulate(state);
    SDL_Vertex quad[4] = {
        {toPixels(state.world, {rect.minX(), rect.minY()}), c, {0, 0}},
        {toPixels(state.world, {rect.maxX(), rect.minY()}), c, {0, 0}},
        {toPixels(state.world, {rect.maxX(), rect.maxY()}), c, {0, 0}},
        {toPixels(state.world, {rect.minX(), rect.maxY()}), c, {0, 0}},
    };
    const SDL_FPoint corners[4] = {quad[0].position, quad[1].position, quad[2].position, quad[3].position};
    if (!reachesArea(corners, 4)) return;
    fillArea();
    SDL_RenderGeometry(renderer_, nullptr, quad, 4, kQuadIndices, 6);
}

void SdlRenderer::drawTriangles(Texture* texture, const Vertex* vertices, size_t count, const DrawState& state,
                                BlendMode blend) {
    count -= count % 3;
    if (state.opacity == 0 || count == 0 || !vertices) return;
    SDL_Texture* sdl = nullptr;
    if (texture) {
        sdl = textureFor(*texture);
        if (!sdl) return;
    }
    vertices_.clear();
    vertices_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        vertices_.push_back({toPixels(state.world, v.position), modulate(state, v.r, v.g, v.b, v.a), {v.uv.x, v.uv.y}});
    }
    fillArea();
    SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // The mode is taken when the draw is queued, so it can be put back at once.
    if (sdl) SDL_SetTextureBlendMode(sdl, mode);
    else SDL_SetRenderDrawBlendMode(renderer_, mode);
    submit(sdl);
    if (sdl) SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
    else SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// Reads the current render target, or the whole output when none is set. The caller owns the
// returned surface and must free it; null means that it could not be read.
SDL_Surface* SdlRenderer::readPixels() const {
    if (!renderer_) return nullptr;
    int w = 0, h = 0;
    if (!drawingSize(renderer_, w, h) || w <= 0 || h <= 0) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!out) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, out->pixels, out->pitch) != 0) {
        log("the screen cannot be read: %s", SDL_GetError());
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

} // namespace engine
