#include "engine/render/gles_renderer.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/texture.h"
#include "engine/trace.h"

namespace engine {

// The GL copy of one picture, kept in the picture's renderer-data slot. The renderer keeps
// a set of them too: whichever of the two goes first lets go of the other.
struct GlesRenderer::Upload {
    GlesRenderer* owner;
    GLuint name;
    unsigned version;
    uint64_t generation;
    int width, height;
};

namespace {

// Pictures are bytes B, G, R, A (kPictureFormat on a little-endian machine, SDL's BGRA32).
// They go up as they are, as GL_RGBA, and the shader reads them back in order: no copy,
// and no need of the BGRA extension, which not every phone has.
const char* kVertexShader = R"(
attribute vec2 aPosition;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec2 uScale;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_Position = vec4(aPosition * uScale - 1.0, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// Picture coordinates need more than half floats to address single pixels of a large picture.
const char* kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D uPicture;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uPicture, vUv).bgra * vColor;
}
)";

enum Attribute : GLuint { kPosition = 0, kUv = 1, kColor = 2 };

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char why[512] = "";
    glGetShaderInfoLog(shader, sizeof why, nullptr, why);
    log("GL shader does not compile: %s", why);
    glDeleteShader(shader);
    return 0;
}

GLuint link() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader), fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    GLuint program = vs && fs ? glCreateProgram() : 0;
    if (program) {
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindAttribLocation(program, kPosition, "aPosition");
        glBindAttribLocation(program, kUv, "aUv");
        glBindAttribLocation(program, kColor, "aColor");
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char why[512] = "";
            glGetProgramInfoLog(program, sizeof why, nullptr, why);
            log("GL program does not link: %s", why);
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return program;
}

uint8_t times(uint8_t a, uint8_t b) { return uint8_t(unsigned(a) * b / 255); }

// GL keeps an error until it is asked for: what an earlier call left is taken out of the way
// before a call whose own outcome is wanted. A few at most are pending (one per kind).
void clearErrors() {
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Puts the pixels into the bound texture, converting when they are not B, G, R, A bytes
// in rows without gaps.
bool fill(SDL_Surface* surface, bool fresh) {
    SDL_Surface* converted = nullptr;
    if (surface->format->format != SDL_PIXELFORMAT_BGRA32) {
        converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_BGRA32, 0);
        if (!converted) return false;
        surface = converted;
    }
    clearErrors();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    if (fresh) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surface->w, surface->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            surface->pitch == surface->w * 4 ? pixels : nullptr);
    if (surface->pitch == surface->w * 4) {
        if (!fresh)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface->w, surface->h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    } else {
        for (int y = 0; y < surface->h; ++y)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, surface->w, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                            pixels + size_t(y) * size_t(surface->pitch));
    }
    if (converted) SDL_FreeSurface(converted);
    return glGetError() == GL_NO_ERROR;
}

} // namespace

GlesRenderer::GlesRenderer() = default;

GlesRenderer::~GlesRenderer() {
    bool mine = ready_ && eglGetCurrentContext() == context_;
    for (Upload* u : uploads_) {
        if (mine && u->name) glDeleteTextures(1, &u->name);
        u->owner = nullptr;
    }
    if (!mine) return;
    deleteDoomed();
    if (white_) glDeleteTextures(1, &white_);
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (program_) glDeleteProgram(program_);
}

void GlesRenderer::releaseUpload(void* data) {
    auto* u = static_cast<Upload*>(data);
    if (u->owner) u->owner->forget(u);
    delete u;
}

void GlesRenderer::forget(Upload* u) {
    // Pictures are let go of as the game changes scenes, on the GL thread but possibly
    // between frames: their textures go when a context is known to be current.
    if (u->name && u->generation == generation_) doomed_.push_back(u->name);
    uploads_.erase(u);
}

void GlesRenderer::deleteDoomed() {
    if (!doomed_.empty()) glDeleteTextures(GLsizei(doomed_.size()), doomed_.data());
    doomed_.clear();
}

void GlesRenderer::contextLost() {
    ++generation_;
    // The old names died with their context; the pictures' slots are replaced when drawn.
    for (Upload* u : uploads_) u->owner = nullptr;
    uploads_.clear();
    doomed_.clear();
    program_ = buffer_ = white_ = 0;
    ready_ = false;
    context_ = nullptr;
}

void GlesRenderer::setScreen(int framebufferWidth, int framebufferHeight, int x, int y, int width, int height) {
    fbWidth_ = std::max(0, framebufferWidth);
    fbHeight_ = std::max(0, framebufferHeight);
    screenX_ = x;
    screenY_ = y;
    screenW_ = std::max(0, width);
    screenH_ = std::max(0, height);
}

bool GlesRenderer::prepare() {
    clearErrors();
    program_ = link();
    if (!program_) return false;
    scaleUniform_ = glGetUniformLocation(program_, "uScale");
    pictureUniform_ = glGetUniformLocation(program_, "uPicture");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide_);
    glGenBuffers(1, &buffer_);
    // Plain colour is drawn as a picture of one white pixel, so it batches like the rest.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    return glGetError() == GL_NO_ERROR;
}

bool GlesRenderer::beginFrame() {
    drawCalls_ = vertices_ = 0;
    batch_.clear();
    batchTexture_ = 0;
    EGLContext current = eglGetCurrentContext();
    if (current == EGL_NO_CONTEXT) {
        ready_ = false;
        return false;
    }
    if (context_ && current != context_) contextLost();
    if (!context_) {
        context_ = current;
        if (!prepare()) {
            log("OpenGL ES 2 drawing cannot be set up: nothing is drawn");
            return ready_ = false;
        }
    } else if (!program_) {
        return ready_ = false;  // set-up failed in this context before; it was logged
    }
    ready_ = true;
    deleteDoomed();

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glViewport(0, 0, fbWidth_, fbHeight_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL counts rows from the bottom.
    glViewport(screenX_, fbHeight_ - screenY_ - screenH_, screenW_, screenH_);
    glUseProgram(program_);
    glUniform1i(pictureUniform_, 0);
    glUniform2f(scaleUniform_, 2.0f / kDesignWidth, 2.0f / kDesignHeight);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kUv);
    glEnableVertexAttribArray(kColor);
    batchBlend_ = BlendMode::Alpha;
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    return true;
}

void GlesRenderer::drawFrame(const Director& director) {
    drawnFrame_ = beginFrame();
    if (!drawnFrame_) return;
    drawItems(director.sceneOnScreen());
    drawFade(*this, director.fadeDarkness());
    flush();
}

void GlesRenderer::drawTree(Node* root) {
    drawnFrame_ = beginFrame();
    if (!drawnFrame_) return;
    drawItems(root);
    flush();
}

void GlesRenderer::drawItems(Node* root) {
    if (!root) return;
    drawInOrder(root, *this, items_);
}

unsigned GlesRenderer::textureFor(Texture& texture) {
    SDL_Surface* surface = texture.surface();
    if (!surface || surface->w <= 0 || surface->h <= 0) return 0;
    auto* u = static_cast<Upload*>(texture.rendererData());
    bool same = u && u->owner == this && u->generation == generation_;
    if (same && u->version == texture.version()) return u->name;

    const int limit = maxSide_;
    GLuint name = same ? u->name : 0;
    bool fresh = !same || u->width != surface->w || u->height != surface->h;
    if (surface->w > limit || surface->h > limit) {
        log("picture \"%s\" (%d x %d) is larger than GL allows (%d): not drawn", texture.path().c_str(), surface->w,
            surface->h, limit);
        name = 0;
    } else {
        flush();  // the batch may show the texture's old pixels
        if (!name) glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        GLint filter = smooth_ ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // Pictures of any size: no repeat, no mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        ++uploadCount_;
        if (!fill(surface, fresh)) {
            log("picture \"%s\" cannot be uploaded to GL", texture.path().c_str());
            glDeleteTextures(1, &name);
            name = 0;
        }
        batchTexture_ = 0;  // another texture is bound now
    }
    if (same) {
        // The same upload, with new pixels (or none, until they change again).
        if (!name && u->name) glDeleteTextures(1, &u->name);
        u->name = name;
        u->version = texture.version();
        u->width = surface->w;
        u->height = surface->h;
        return name;
    }
    // An empty upload of this version is kept too: nothing is tried again until the pixels change.
    auto* made = new Upload{this, name, texture.version(), generation_, surface->w, surface->h};
    uploads_.insert(made);
    // Releases the previous upload (of a lost context, or of another renderer).
    texture.setRendererData(made, &GlesRenderer::releaseUpload);
    return name;
}

void GlesRenderer::use(unsigned texture, BlendMode blend) {
    if (texture == batchTexture_ && blend == batchBlend_) return;
    flush();
    if (texture != batchTexture_) glBindTexture(GL_TEXTURE_2D, texture);
    if (blend != batchBlend_) {
        // Additive light adds to the colour and leaves the screen's alpha, as SDL's ADD mode.
        if (blend == BlendMode::Additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    batchTexture_ = texture;
    batchBlend_ = blend;
}

void GlesRenderer::flush() {
    if (batch_.empty() || !ready_) {
        batch_.clear();
        return;
    }
    // A fresh store each time: the driver need not wait for the draw that read the last one.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch_.size() * sizeof(GlVertex)), batch_.data(), GL_STREAM_DRAW);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex),
                          reinterpret_cast<const void*>(offsetof(GlVertex, x)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(GlVertex),
                          reinterpret_cast<const void*>(offsetof(GlVertex, u)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GlVertex),
                          reinterpret_cast<const void*>(offsetof(GlVertex, r)));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(batch_.size()));
    ++drawCalls_;
    vertices_ += batch_.size();
    batch_.clear();
}

void GlesRenderer::drawTexture(Texture& texture, Rect region, Size size, const DrawState& state, bool flipX,
                               bool flipY) {
    if (!ready_ || state.opacity == 0 || size.width == 0 || size.height == 0) return;
    if (region.size.width <= 0 || region.size.height <= 0) return;
    GLuint name = textureFor(texture);
    if (!name) return;
    use(name, BlendMode::Alpha);
    Size full = texture.size();
    float u0 = region.origin.x / full.width, u1 = (region.origin.x + region.size.width) / full.width;
    float v0 = region.origin.y / full.height, v1 = (region.origin.y + region.size.height) / full.height;
    if (flipX) std::swap(u0, u1);
    if (flipY) std::swap(v0, v1);
    uint8_t r = state.color.r, g = state.color.g, b = state.color.b, a = state.opacity;
    auto corner = [&](Vec2 p, float u, float v) {
        Vec2 d = state.world.apply(p);
        return GlVertex{d.x, d.y, u, v, r, g, b, a};
    };
    // Node space has y up and pictures have their first row on top: the node's lower
    // corners take the picture's bottom row.
    GlVertex bl = corner({0, 0}, u0, v1), br = corner({size.width, 0}, u1, v1);
    GlVertex tr = corner({size.width, size.height}, u1, v0), tl = corner({0, size.height}, u0, v0);
    batch_.insert(batch_.end(), {bl, br, tr, bl, tr, tl});
}

void GlesRenderer::fillRect(Rect rect, const DrawState& state) {
    if (!ready_ || state.opacity == 0 || rect.size.width == 0 || rect.size.height == 0) return;
    use(white_, BlendMode::Alpha);
    auto corner = [&](float x, float y) {
        Vec2 d = state.world.apply({x, y});
        return GlVertex{d.x, d.y, 0.5f, 0.5f, state.color.r, state.color.g, state.color.b, state.opacity};
    };
    GlVertex bl = corner(rect.minX(), rect.minY()), br = corner(rect.maxX(), rect.minY());
    GlVertex tr = corner(rect.maxX(), rect.maxY()), tl = corner(rect.minX(), rect.maxY());
    batch_.insert(batch_.end(), {bl, br, tr, bl, tr, tl});
}

void GlesRenderer::drawTriangles(Texture* texture, const Vertex* vertices, size_t count, const DrawState& state,
                                 BlendMode blend) {
    count -= count % 3;
    if (!ready_ || state.opacity == 0 || count == 0 || !vertices) return;
    GLuint name = white_;
    if (texture) {
        name = textureFor(*texture);
        if (!name) return;
    }
    use(name, blend);
    batch_.reserve(batch_.size() + count);
    for (size_t i = 0; i < count; ++i) {
        const Vertex& v = vertices[i];
        Vec2 d = state.world.apply(v.position);
        batch_.push_back({d.x, d.y, texture ? v.uv.x : 0.5f, texture ? v.uv.y : 0.5f, times(state.color.r, v.r),
                          times(state.color.g, v.g), times(state.color.b, v.b), times(state.opacity, v.a)});
    }
}

SDL_Surface* GlesRenderer::readPixels() {
    if (!drawnFrame_ || !ready_ || eglGetCurrentContext() != context_ || screenW_ <= 0 || screenH_ <= 0)
        return nullptr;
    flush();
    std::vector<uint8_t> rgba(size_t(screenW_) * size_t(screenH_) * 4);
    clearErrors();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(screenX_, fbHeight_ - screenY_ - screenH_, screenW_, screenH_, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    if (glGetError() != GL_NO_ERROR) {
        log("the GL screen cannot be read");
        return nullptr;
    }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, screenW_, screenH_, 24, SDL_PIXELFORMAT_RGB24);
    if (!out) return nullptr;
    // GL's rows run from the bottom up.
    for (int y = 0; y < screenH_; ++y) {
        const uint8_t* from = rgba.data() + size_t(screenH_ - 1 - y) * size_t(screenW_) * 4;
        auto* to = static_cast<uint8_t*>(out->pixels) + size_t(y) * size_t(out->pitch);
        for (int x = 0; x < screenW_; ++x, from += 4, to += 3) std::memcpy(to, from, 3);
    }
    return out;
}

} // namespace engine
