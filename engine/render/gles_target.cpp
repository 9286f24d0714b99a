/*
 * Sets up EGL step by step (display, configuration, pbuffer, context) and puts a GlesRenderer on
 * top once all of it has worked. The renderer pointer doubles as the success flag: the draw calls
 * and remakeContext() do nothing without it. Each draw first makes the context current, then
 * draws, then replaces frame_ with the pixels read back, which surface() and savePng() use later
 * without touching GL. The display is shared by the targets of the process, while pbuffer, context
 * and renderer belong to one target.
 */
#include "engine/render/gles_target.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <cstdio>

#include "engine/capture.h"
#include "engine/trace.h"

namespace engine {

namespace {

// One display for every target of the process, initialised once and kept: terminating it
// unloads Mesa's driver, whose allocations then show as leaks from an unknown module, and
// a target made after that would load it all again.
EGLDisplay openDisplay() {
    static EGLDisplay opened = EGL_NO_DISPLAY;
    if (opened != EGL_NO_DISPLAY) return opened;
    EGLDisplay display = EGL_NO_DISPLAY;
    // Without a display server: Mesa's surfaceless platform.
    auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (platformDisplay) display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return EGL_NO_DISPLAY;
    // Only a display that initialised is remembered, so after a failure the next target tries
    // again from the start.
    return opened = display;
}

// Reading the EGL error also resets it, so call this right after the failed call and once only. A
// failed allocation gives, for example, "eglCreateContext failed (EGL error 0x3003)".
std::string eglError(const char* what) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what, unsigned(eglGetError()));
    return text;
}

} // namespace

GlesTarget::GlesTarget(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) {
        error_ = "a GL target of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is refused";
    } else if (EGLDisplay display = openDisplay(); display == EGL_NO_DISPLAY) {
        error_ = "no EGL display: " + eglError("eglInitialize");
    } else {
        display_ = display;
        const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                     EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        // The call can succeed and still match nothing, hence the test of count as well.
        if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
            error_ = "no EGL configuration for OpenGL ES 2 with a pbuffer";
        } else if (!eglBindAPI(EGL_OPENGL_ES_API)) {
            error_ = eglError("eglBindAPI");
        } else if (config_ = config, surface_ = eglCreatePbufferSurface(display, config, size); !surface_) {
            error_ = eglError("eglCreatePbufferSurface");
        } else if (makeContext()) {
            renderer_ = std::make_unique<GlesRenderer>();
            renderer_->setScreen(width, height, 0, 0, width, height);
        }
    }
    if (!error_.empty()) log("OpenGL ES 2 off-screen target not made: %s", error_.c_str());
}

GlesTarget::~GlesTarget() {
    if (frame_) SDL_FreeSurface(frame_);
    if (!display_) return;
    // The order matters: the renderer goes while its context is current, then the context is
    // released from the thread, because EGL puts off destroying one that is still current.
    if (context_) makeCurrent();
    renderer_.reset();  // deletes its GL objects while the context is current
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_) eglDestroyContext(display_, context_);
    if (surface_) eglDestroySurface(display_, surface_);
}

// Shared by the constructor and remakeContext(); needs display_, config_ and surface_ set. On
// failure the reason is left in error_ for the caller to log.
bool GlesTarget::makeContext() {
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, version);
    if (!context_) {
        error_ = eglError("eglCreateContext");
        return false;
    }
    if (!makeCurrent()) {
        error_ = eglError("eglMakeCurrent");
        return false;
    }
    return true;
}

bool GlesTarget::makeCurrent() {
    if (!context_) return false;
    // Several targets can live on one thread, so each draw checks whose context is current and
    // switches only when it is another's.
    if (eglGetCurrentContext() == context_) return true;
    return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

bool GlesTarget::remakeContext() {
    if (!renderer_) return false;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    context_ = nullptr;
    // The renderer hears of the loss after the old context is gone and before the new one exists.
    // The pbuffer and the renderer object themselves are kept.
    renderer_->contextLost();
    if (makeContext()) return true;
    log("OpenGL ES 2 context not made again: %s", error_.c_str());
    return false;
}

void GlesTarget::readBack() {
    // The previous frame is freed here, so a pointer taken from surface() is good only until the
    // next draw. If reading fails, frame_ becomes null and savePng() reports it.
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = renderer_->readPixels();
}

void GlesTarget::drawFrame(const Director& director) {
    if (!renderer_ || !makeCurrent()) return;
    renderer_->drawFrame(director);
    readBack();
}

void GlesTarget::drawTree(Node* root) {
    if (!renderer_ || !makeCurrent()) return;
    renderer_->drawTree(root);
    readBack();
}

bool GlesTarget::savePng(const std::string& path) const {
    if (!frame_) {
        log("screenshot \"%s\" not written: no GL frame", path.c_str());
        return false;
    }
    return engine::savePng(frame_, path);
}

} // namespace engine
