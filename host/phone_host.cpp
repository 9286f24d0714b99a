#include "host/phone_host.h"

#include <EGL/egl.h>
#include <SDL.h>

#include <cstdio>
#include <tuple>

#include "app/app.h"
#include "engine/audio/openal_audio.h"
#include "engine/capture.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/offscreen_target.h"
#include "host/letterbox.h"
#include "host/session.h"

namespace host {

struct PhoneHost::State {
    explicit State(const Options& options) : session(options) {}
    Session session;
    engine::OpenAlAudio audio{engine::OpenAlAudio::Output::Device};
    engine::GlesRenderer gles;
    // Where the game's screen sits on the GL surface, as of the last frame drawn.
    Letterbox box;
    // Only without a GL context (a JVM with no GL view): the photo is drawn here.
    std::unique_ptr<engine::OffscreenTarget> target;
    bool paused = false;
};

namespace {

Options optionsOf(const PhoneStart& start) {
    Options o;
    o.data = start.dataFolder;
    o.assets = start.assetFolder;
    o.trace = start.traceFile;
    o.screenWidth = start.width > 0 ? start.width : 960;
    o.screenHeight = start.height > 0 ? start.height : 640;
    if (start.seed) o.seed = start.seed;
    // Checked as the command line checks them; one that is not a plain host is left out.
    for (auto [given, kept, what] : {std::tuple{&start.promoHost, &o.promoHost, "promotion"},
                                     std::tuple{&start.privacyHost, &o.privacyHost, "privacy"}}) {
        if (given->empty()) continue;
        if (isHostAndPort(*given)) *kept = *given;
        else std::fprintf(stderr, "glimmerbrook: the %s host \"%s\" is not HOST or HOST:PORT; none is used\n", what,
                          given->c_str());
    }
    o.shell = ShellMode::External;
    // The trace, when asked for, is where the log lines go; stderr keeps the errors.
    o.headless = true;
    return o;
}

} // namespace

std::unique_ptr<PhoneHost> PhoneHost::start(const PhoneStart& start, std::string& error) {
    if (start.dataFolder.empty()) {
        error = "no writable folder given";
        return nullptr;
    }
    auto state = std::make_unique<State>(optionsOf(start));
    if (!state->session.prepare(error)) return nullptr;
    engine::setAudio(&state->audio);
    if (!state->session.start()) {
        error = "the game did not start";
        engine::setAudio(nullptr);
        return nullptr;
    }
    return std::unique_ptr<PhoneHost>(new PhoneHost(std::move(state)));
}

PhoneHost::PhoneHost(std::unique_ptr<State> state) : state_(std::move(state)) {}

// The session finishes while the audio is still installed; state_ itself is freed only after this
// body has run.
PhoneHost::~PhoneHost() {
    state_->session.finish(0);
    engine::setAudio(nullptr);
}

void PhoneHost::frame() {
    // A paused game stands still, but the GL view still shows it whenever it asks.
    if (!state_->paused) {
        state_->session.frame();
        // A trace (only written for tests) is read while the game runs: each frame is in it.
        state_->session.traceWriter().flush();
        state_->audio.advance(state_->session.director().frameInterval());
    }
    draw();
}

void PhoneHost::draw() {
    const Options& o = state_->session.options();
    const engine::Director& director = state_->session.director();
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) {
        if (!engine::capture().hasPending()) return;
        if (!state_->target) state_->target = std::make_unique<engine::OffscreenTarget>(o.screenWidth, o.screenHeight);
        state_->target->drawFrame(director);
        engine::capture().fulfil(state_->target->surface());
        return;
    }
    // The surface the Java side made current; its size may differ from the game's screen.
    EGLint width = 0, height = 0;
    EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    if (surface != EGL_NO_SURFACE) {
        eglQuerySurface(eglGetCurrentDisplay(), surface, EGL_WIDTH, &width);
        eglQuerySurface(eglGetCurrentDisplay(), surface, EGL_HEIGHT, &height);
    }
    if (width <= 0 || height <= 0) width = o.screenWidth, height = o.screenHeight;
    Letterbox& box = state_->box;
    box = Letterbox::fit(width, height, o.screenWidth, o.screenHeight);
    state_->gles.setScreen(width, height, box.x, box.y, box.w, box.h);
    state_->gles.drawFrame(director);
    if (engine::capture().hasPending()) {
        // The photo is this very frame, read before the Java side swaps it out.
        SDL_Surface* frame = state_->gles.readPixels();
        engine::capture().fulfil(frame);
        if (frame) SDL_FreeSurface(frame);
    }
}

void PhoneHost::surfaceCreated() { state_->gles.contextLost(); }

engine::Vec2 PhoneHost::toScreen(float x, float y) const {
    const Letterbox& box = state_->box;
    return box.w > 0 && box.h > 0 ? box.toScreen(x, y) : engine::Vec2{x, y};
}

void PhoneHost::touchDown(int id, float x, float y) { state_->session.director().events().touchBegan(id, toScreen(x, y)); }
void PhoneHost::touchMove(int id, float x, float y) { state_->session.director().events().touchMoved(id, toScreen(x, y)); }
void PhoneHost::touchUp(int id, float x, float y) { state_->session.director().events().touchEnded(id, toScreen(x, y)); }

void PhoneHost::backKey() {
    auto& events = state_->session.director().events();
    events.keyPressed(engine::KeyCode::Back);
    events.keyReleased(engine::KeyCode::Back);
}

void PhoneHost::pause() {
    if (state_->paused) return;
    state_->paused = true;
    game::applicationDidEnterBackground();
    state_->audio.pauseDevice(true);
}

void PhoneHost::resume() {
    if (!state_->paused) return;
    state_->paused = false;
    state_->audio.pauseDevice(false);
    game::applicationWillEnterForeground();
}

bool PhoneHost::endRequested() const { return state_->session.endRequested(); }

std::string PhoneHost::runningScene() const {
    engine::Scene* scene = state_->session.director().runningScene();
    return scene ? scene->traceName() : std::string();
}

double PhoneHost::time() const { return state_->session.director().time(); }

} // namespace host
