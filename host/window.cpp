#include "host/window.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "app/app.h"
#include "engine/audio/mixer_audio.h"
#include "engine/capture.h"
#include "engine/render/sdl_renderer.h"
#include "host/session.h"

namespace host {

namespace {

constexpr int kFinger = 0;

class WindowHost {
public:
    explicit WindowHost(const Options& options) : options_(options), session_(options) {}

    ~WindowHost() {
        engine::setAudio(nullptr);
        audio_.reset();
        renderer_.reset();  // its textures belong to sdl_
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool prepare(std::string& error) { return session_.prepare(error); }

    bool open(std::string& error) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = std::string("cannot start SDL video: ") + SDL_GetError();
            return false;
        }
        // With no display to reach, SDL may settle for a driver that shows nothing at all;
        // a window there would run on unseen, so it counts as no window.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver.empty() || driver == "offscreen" || driver == "dummy") {
            error = "no display to open a window on (SDL video driver \"" + driver + "\")";
            return false;
        }
        window_ = SDL_CreateWindow("Glimmerbrook Stories", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options_.screenWidth, options_.screenHeight,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        // A machine without a graphics driver (a virtual display) still gets a picture.
        if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdl_) {
            error = std::string("cannot make a renderer: ") + SDL_GetError();
            return false;
        }
        renderer_ = std::make_unique<engine::SdlRenderer>(sdl_);
        audio_ = std::make_unique<engine::MixerAudio>();
        engine::setAudio(audio_.get());
        return true;
    }

    void run() {
        session_.start();
        followWindowSize();
        const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
        const double frameSeconds = session_.director().frameInterval();
        Uint64 next = SDL_GetPerformanceCounter();
        while (!quit_) {
            pumpEvents();
            if (quit_) break;
            session_.frame();
            draw();
            if (session_.endRequested()) break;
            if (options_.quitAfter >= 0 && session_.director().time() >= options_.quitAfter - 1e-9) break;

            next += Uint64(frameSeconds * double(ticksPerSecond));
            Uint64 now = SDL_GetPerformanceCounter();
            if (now < next) SDL_Delay(Uint32((next - now) * 1000 / ticksPerSecond));
            // After a stall (a dragged window, a debugger) carry on from now, not in a burst.
            else if (now - next > ticksPerSecond / 4) next = now;
        }
        session_.finish(0);
    }

private:
    // Mouse positions are in window points; on a high-density screen pixels are finer.
    engine::Vec2 toPixels(int x, int y) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        engine::Size px = session_.director().screenSize();
        return {w > 0 ? x * px.width / float(w) : float(x), h > 0 ? y * px.height / float(h) : float(y)};
    }

    void followWindowSize() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(sdl_, &w, &h) == 0 && w > 0 && h > 0)
            session_.director().setScreenSize({float(w), float(h)});
    }

    void setBackground(bool on) {
        if (on == background_) return;
        background_ = on;
        if (on) game::applicationDidEnterBackground();
        else game::applicationWillEnterForeground();
    }

    void pumpEvents() {
        SDL_Event e;
        auto& events = session_.director().events();
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) followWindowSize();
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setBackground(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setBackground(false);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    fingerDown_ = true;
                    events.touchBegan(kFinger, toPixels(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (fingerDown_) events.touchMoved(kFinger, toPixels(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && fingerDown_) {
                    fingerDown_ = false;
                    events.touchEnded(kFinger, toPixels(e.button.x, e.button.y));
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE) {
                    if (e.type == SDL_KEYUP) events.keyReleased(engine::KeyCode::Back);
                    else if (!e.key.repeat) events.keyPressed(engine::KeyCode::Back);
                }
                break;
            default: break;
            }
        }
    }

    void draw() {
        renderer_->drawFrame(session_.director());
        // The game's own photo is what this frame shows, taken before it goes to the screen.
        if (engine::capture().hasPending()) engine::capture().fulfil(renderer_.get());
        SDL_RenderPresent(sdl_);
    }

    Options options_;
    Session session_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<engine::MixerAudio> audio_;
    bool quit_ = false;
    bool fingerDown_ = false;
    bool background_ = false;
};

} // namespace

int runWindow(const Options& options) {
    WindowHost host(options);
    std::string error;
    if (!host.prepare(error)) {
        std::fprintf(stderr, "glimmerbrook: %s\n", error.c_str());
        return 2;
    }
    if (!host.open(error)) {
        std::fprintf(stderr, "glimmerbrook: %s\n", error.c_str());
        return 1;
    }
    host.run();
    return 0;
}

} // namespace host
