#include "host/window.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "app/app.h"
#include "engine/audio/mixer_audio.h"
#include "engine/capture.h"
#include "engine/files.h"
#include "engine/render/sdl_renderer.h"
#include "engine/texture.h"
#include "engine/url.h"
#include "host/letterbox.h"
#include "host/notice.h"
#include "host/notice_view.h"
#include "host/recorder.h"
#include "host/session.h"

namespace host {

namespace {

constexpr int kFinger = 0;
// The bars beside or above the game's screen: the deep plum of its night skies.
constexpr SDL_Color kBarColour{42, 26, 74, 255};

// A picture of the asset pack, or null.
engine::PixelsPtr packPicture(const char* name) {
    std::string path = engine::files().fullPath(name);
    if (path.empty()) return nullptr;
    std::string why;
    return engine::decodePicture(path, why);
}

class WindowHost {
public:
    explicit WindowHost(const Options& options) : options_(options), session_(options) {}

    ~WindowHost() {
        engine::setUrlOpener({});
        engine::setAudio(nullptr);
        audio_.reset();
        setNoticeSink(nullptr);
        renderer_.reset();  // its textures belong to sdl_
        notices_.reset();
        if (screen_) SDL_DestroyTexture(screen_);
        if (bannerPicture_) SDL_DestroyTexture(bannerPicture_);
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool prepare(std::string& error) {
        if (!session_.prepare(error)) return false;
        if (!options_.record.empty()) {
            if (!recorder_.open(options_.record, recordingHeader(options_, session_.seed()), error)) return false;
        }
        return true;
    }

    bool open(std::string& error) {
        // Closing the window asks first, as the back key does (pumpEvents); only a signal
        // or a second close ends the game.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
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
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Glimmerbrook Stories", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options_.screenWidth, options_.screenHeight, flags);
        if (!window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        // A machine without a graphics driver (a virtual display) still gets a picture.
        if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdl_) {
            error = std::string("cannot make a renderer: ") + SDL_GetError();
            return false;
        }
        // The game draws its screen at the size it is told; the window shows it scaled.
        screen_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, options_.screenWidth,
                                    options_.screenHeight);
        if (!screen_) {
            error = std::string("cannot make the screen's texture: ") + SDL_GetError();
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        renderer_ = std::make_unique<engine::SdlRenderer>(sdl_);
        notices_ = std::make_unique<NoticeView>(sdl_);
        audio_ = std::make_unique<engine::MixerAudio>();
        audio_->setMuted(options_.mute);
        engine::setAudio(audio_.get());
        // A desktop has no store app: store links open as the store's web pages.
        engine::setUrlOpener([](const std::string& url) { return SDL_OpenURL(engine::webPageOf(url).c_str()) == 0; });
        return true;
    }

    void run() {
        if (recorder_.isOpen())
            session_.shell().setAnswerObserver([this](const std::string& text) {
                // The answer is handed over inside the frame being run.
                recorder_.command(session_.director().frame() - 1, "shell-raw " + text);
            });
        setNoticeSink([this](const std::string& text) { notices_->show(text); });
        session_.start();
        decorate();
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
        recorder_.close(session_.director().frame());
        session_.finish(0);
    }

private:
    // The window's icon, and the banner's stand-in when --banner asks for one.
    void decorate() {
        if (engine::PixelsPtr icon = packPicture("icon.png")) SDL_SetWindowIcon(window_, icon.get());
        if (options_.banner && *options_.banner > 0)
            if (engine::PixelsPtr banner = packPicture("desktop/bannerPlaceholder.png"))
                bannerPicture_ = SDL_CreateTextureFromSurface(sdl_, banner.get());
    }

    Letterbox letterbox() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        return Letterbox::fit(w, h, options_.screenWidth, options_.screenHeight);
    }

    // Mouse positions are in window points; on a high-density screen pixels are finer.
    engine::Vec2 toScreen(int x, int y) const {
        int points = 0, pointsH = 0, pixels = 0, pixelsH = 0;
        SDL_GetWindowSize(window_, &points, &pointsH);
        SDL_GetRendererOutputSize(sdl_, &pixels, &pixelsH);
        double px = points > 0 ? x * double(pixels) / points : x;
        double py = pointsH > 0 ? y * double(pixelsH) / pointsH : y;
        return letterbox().toScreen(px, py);
    }

    bool overScreen(int x, int y) const {
        int points = 0, pointsH = 0, pixels = 0, pixelsH = 0;
        SDL_GetWindowSize(window_, &points, &pointsH);
        SDL_GetRendererOutputSize(sdl_, &pixels, &pixelsH);
        double px = points > 0 ? x * double(pixels) / points : x;
        double py = pointsH > 0 ? y * double(pixelsH) / pointsH : y;
        return letterbox().contains(px, py);
    }

    uint64_t frameNow() { return session_.director().frame(); }

    void record(const char* phase, engine::Vec2 view) {
        if (!recorder_.isOpen()) return;
        if (std::string(phase) == "move") {
            // One move a frame: in the replay each takes a frame of its own.
            pendingMove_ = view;
            hasPendingMove_ = true;
            return;
        }
        flushMove();
        recorder_.touch(frameNow(), phase, session_.director().viewToDesign(view));
    }
    void flushMove() {
        if (!hasPendingMove_) return;
        hasPendingMove_ = false;
        recorder_.touch(frameNow(), "move", session_.director().viewToDesign(pendingMove_));
    }

    void setBackground(bool on) {
        if (on == background_) return;
        background_ = on;
        flushMove();
        recorder_.command(frameNow(), on ? "background" : "foreground");
        if (on) game::applicationDidEnterBackground();
        else game::applicationWillEnterForeground();
    }

    void toggleFullscreen() {
        bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void pumpEvents() {
        SDL_Event e;
        auto& events = session_.director().events();
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setBackground(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setBackground(false);
                else if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeAsked();
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A press on a bar beside the screen is no touch.
                if (e.button.button == SDL_BUTTON_LEFT && overScreen(e.button.x, e.button.y)) {
                    fingerDown_ = true;
                    engine::Vec2 at = toScreen(e.button.x, e.button.y);
                    record("down", at);
                    events.touchBegan(kFinger, at);
                }
                break;
            case SDL_MOUSEMOTION:
                if (fingerDown_) {
                    engine::Vec2 at = toScreen(e.motion.x, e.motion.y);
                    record("move", at);
                    events.touchMoved(kFinger, at);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && fingerDown_) {
                    fingerDown_ = false;
                    engine::Vec2 at = toScreen(e.button.x, e.button.y);
                    record("up", at);
                    events.touchEnded(kFinger, at);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: key(e.key); break;
            default: break;
            }
        }
        flushMove();
    }

    // The close button and Alt+F4 open the exit dialog as the back key does, so a child
    // cannot quit by accident; a second close quits.
    void closeAsked() {
        if (++closeRequests_ > 1) {
            quit_ = true;
            return;
        }
        flushMove();
        auto& events = session_.director().events();
        recorder_.command(frameNow(), "key back");
        events.keyPressed(engine::KeyCode::Back);
        events.keyReleased(engine::KeyCode::Back);
    }

    void key(const SDL_KeyboardEvent& k) {
        SDL_Keycode sym = k.keysym.sym;
        auto& events = session_.director().events();
        if (sym == SDLK_ESCAPE || sym == SDLK_BACKSPACE) {
            if (k.type == SDL_KEYUP) {
                events.keyReleased(engine::KeyCode::Back);
            } else if (!k.repeat) {
                flushMove();
                recorder_.command(frameNow(), "key back");
                events.keyPressed(engine::KeyCode::Back);
            }
            return;
        }
        if (k.type != SDL_KEYDOWN || k.repeat) return;
        if (sym == SDLK_F11) toggleFullscreen();
        else if (sym == SDLK_m) audio_->setMuted(!audio_->muted());
    }

    void draw() {
        SDL_SetRenderTarget(sdl_, screen_);
        renderer_->drawFrame(session_.director());
        // The game's own photo is what its screen shows, taken before the window shows it.
        if (engine::capture().hasPending()) engine::capture().fulfil(renderer_.get());
        SDL_SetRenderTarget(sdl_, nullptr);
        SDL_SetRenderDrawColor(sdl_, kBarColour.r, kBarColour.g, kBarColour.b, kBarColour.a);
        SDL_RenderClear(sdl_);
        Letterbox box = letterbox();
        SDL_Rect place{box.x, box.y, box.w, box.h};
        SDL_SetTextureBlendMode(screen_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(sdl_, screen_, nullptr, &place);
        if (bannerPicture_) {
            // The strip the banner would cover, marked as a stand-in for it.
            int strip = int(double(*options_.banner) * box.h / options_.screenHeight + 0.5);
            SDL_Rect banner{box.x, box.y, box.w, strip};
            SDL_RenderCopy(sdl_, bannerPicture_, nullptr, &banner);
        }
        notices_->draw(place);
        SDL_RenderPresent(sdl_);
    }

    Options options_;
    Session session_;
    Recorder recorder_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    SDL_Texture* screen_ = nullptr;
    SDL_Texture* bannerPicture_ = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer_;
    std::unique_ptr<NoticeView> notices_;
    std::unique_ptr<engine::MixerAudio> audio_;
    bool quit_ = false;
    int closeRequests_ = 0;
    bool fingerDown_ = false;
    bool background_ = false;
    engine::Vec2 pendingMove_;
    bool hasPendingMove_ = false;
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
