#include "host/window.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "app/app.h"
#include "engine/capture.h"
#include "engine/files.h"
#include "engine/render/frame_signature.h"
#include "engine/render/sdl_renderer.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine/url.h"
#include "host/audio_choice.h"
#include "host/letterbox.h"
#include "host/notice.h"
#include "host/notice_view.h"
#include "host/player.h"
#include "host/recorder.h"
#include "host/session.h"
#include "host/window_place.h"

namespace host {

namespace {

// The mouse is a single finger, so down, move and up must share this id to belong to one touch.
constexpr int kFinger = 0;
// The bars beside or above the game's screen: the deep plum of its night skies.
constexpr SDL_Color kBarColour{42, 26, 74, 255};

// The window's own state, kept in the data folder's settings under keys the game never uses.
constexpr const char* kWindowX = "window.x";
constexpr const char* kWindowY = "window.y";
constexpr const char* kWindowWidth = "window.width";
constexpr const char* kWindowHeight = "window.height";
constexpr const char* kWindowFullscreen = "window.fullscreen";
// Until the window manager reports its frame, the title bar is taken to be this high.
constexpr int kTitleBarGuess = 40;
// Smaller than this a child cannot hit a button; a stored size outside these is ignored.
constexpr int kMinWindowW = 240, kMinWindowH = 160, kMostWindowSide = 16384;

// A portrait screen would squeeze the landscape game: the game is told the largest screen
// of its own proportions that fits, and the window shows it with bars above and below.
Options gameOptions(Options o) {
    if (o.screenHeight > o.screenWidth)
        o.screenHeight = std::max(16, int(std::lround(o.screenWidth * engine::kDesignHeight / engine::kDesignWidth)));
    return o;
}

std::vector<WindowRect> usableDisplays() {
    std::vector<WindowRect> areas;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

// A picture of the asset pack, or null.
engine::PixelsPtr packPicture(const char* name) {
    std::string path = engine::files().fullPath(name);
    if (path.empty()) return nullptr;
    std::string why;
    // The reason for a failed decode is dropped, since decorate() simply goes on without the
    // picture.
    return engine::decodePicture(path, why);
}

class WindowHost {
public:
    explicit WindowHost(const Options& options)
        : options_(gameOptions(options)), session_(options_), windowW_(options.screenWidth),
          windowH_(options.screenHeight) {}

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
        // Hidden until it is placed: the remembered place is read once the game's settings are open.
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
        window_ = SDL_CreateWindow("Glimmerbrook Stories", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowW_,
                                   windowH_, flags);
        if (!window_) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        SDL_SetWindowMinimumSize(window_, kMinWindowW, kMinWindowH);
        sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        // A machine without a graphics driver (a virtual display) still gets a picture.
        if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdl_) {
            error = std::string("cannot make a renderer: ") + SDL_GetError();
            return false;
        }
        // The game draws its screen at the size it is told; the window shows it scaled. In
        // the pictures' own layout, SDL's software path blends them without converting.
        screen_ = SDL_CreateTexture(sdl_, engine::kPictureFormat, SDL_TEXTUREACCESS_TARGET, options_.screenWidth,
                                    options_.screenHeight);
        if (!screen_) {
            error = std::string("cannot make the screen's texture: ") + SDL_GetError();
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        renderer_ = std::make_unique<engine::SdlRenderer>(sdl_);
        notices_ = std::make_unique<NoticeView>(sdl_);
        // The session has not started yet: the sound device's one line needs the echo now.
        engine::setLogEcho(options_.verbose);
        audio_ = makeAudio(options_);
        engine::setAudio(audio_.get());
        // A desktop has no store app: store links open as the store's web pages.
        engine::setUrlOpener([](const std::string& url) {
            if (SDL_OpenURL(engine::webPageOf(url).c_str()) != 0)
                engine::log("could not open URL %s: %s", url.c_str(), SDL_GetError());
        });
        return true;
    }

    void run(const Script* script) {
        if (recorder_.isOpen())
            session_.shell().setAnswerObserver([this](const std::string& text) {
                // The answer is handed over inside the frame being run.
                recorder_.command(session_.director().frame() - 1, "shell-raw " + text);
            });
        setNoticeSink([this](const std::string& text) { notices_->show(text); });
        session_.start();
        placeWindow();
        decorate();
        next_ = SDL_GetPerformanceCounter();
        int status = 0;
        if (script) {
            ScriptWatcher watcher(*this);
            ScriptPlayer player(*script, watcher);
            PlayResult result = player.run();
            if (result.status != 0) std::fprintf(stderr, "glimmerbrook: %s\n", result.error.c_str());
            status = result.status;
        } else {
            while (step()) {
            }
        }
        recorder_.close(session_.director().frame());
        session_.finish(status);
        // After the trace has ended: these writes are the host's, not the game's.
        rememberWindow();
        status_ = status;
    }

    int status() const { return status_; }

private:
    // A script played in the window, for watching: each of its frames is one frame of the
    // window, at the game's own pace. The script is the only finger: what the mouse and keys
    // do is not passed on, and neither is the focus, so the run is the headless run.
    class ScriptWatcher final : public PlayerHost {
    public:
        explicit ScriptWatcher(WindowHost& window) : window_(window) {}
        void frame() override { ended_ = !window_.step(); }
        bool endRequested() override { return ended_; }
        void callShell(const std::string& text) override { window_.session_.shell().callNative(text); }
        bool capture(const std::string& file) override { return window_.captureScreen(file); }

    private:
        WindowHost& window_;
        bool ended_ = false;
    };

    // One frame: the window's events, the game's frame and its sound, the screen shown, then
    // the wait for the next frame's time. False once the window is to close.
    bool step() {
        pumpEvents();
        if (quit_) return false;
        const double frameSeconds = session_.director().frameInterval();
        session_.frame();
        // In real time the trace is written as it happens, for whatever watches it (tail -f).
        session_.traceWriter().flush();
        audio_->advance(frameSeconds);
        draw();
        if (!framePlaced_) keepTitleBarOnScreen();
        else if (reframeBy_) reframe();
        if (session_.endRequested()) return false;
        if (options_.quitAfter >= 0 && session_.director().time() >= options_.quitAfter - 1e-9) return false;

        const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
        next_ += Uint64(frameSeconds * double(ticksPerSecond));
        Uint64 now = SDL_GetPerformanceCounter();
        if (now < next_) SDL_Delay(Uint32((next_ - now) * 1000 / ticksPerSecond));
        // After a stall (a dragged window, a debugger) carry on from now, not in a burst.
        else if (now - next_ > ticksPerSecond / 4) next_ = now;
        return true;
    }

    // The game's screen as the window shows it now, without the bars, as a PNG.
    bool captureScreen(const std::string& file) {
        draw();
        SDL_SetRenderTarget(sdl_, screen_);
        SDL_Surface* frame = renderer_->readPixels();
        SDL_SetRenderTarget(sdl_, nullptr);
        if (!frame) return false;
        const bool ok = engine::savePng(frame, file);
        SDL_FreeSurface(frame);
        return ok;
    }

    // The window's icon, and the banner's stand-in when --banner asks for one.
    void decorate() {
        if (engine::PixelsPtr icon = packPicture("icon.png")) SDL_SetWindowIcon(window_, icon.get());
        // bannerPicture_ is made only when options_.banner has a value, and draw() relies on that
        // when it reads the banner's height. If the picture cannot be loaded, the pointer stays
        // null and no strip is drawn.
        if (options_.banner && *options_.banner > 0)
            if (engine::PixelsPtr banner = packPicture("desktop/bannerPlaceholder.png"))
                bannerPicture_ = SDL_CreateTextureFromSurface(sdl_, banner.get());
    }

    // Worked out afresh on each call from the current output size, so resizing and full screen
    // need no handling of their own.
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
        // In a window 960 points and 1920 pixels wide, x = 100 becomes pixel 200. A window size of
        // zero would mean a division by zero, so the position is then taken as it is.
        double px = points > 0 ? x * double(pixels) / points : x;
        double py = pointsH > 0 ? y * double(pixelsH) / pointsH : y;
        return letterbox().toScreen(px, py);
    }

    // Goes from points to pixels exactly as toScreen() does, so a press is judged at the same
    // place that is later reported to the engine.
    bool overScreen(int x, int y) const {
        int points = 0, pointsH = 0, pixels = 0, pixelsH = 0;
        SDL_GetWindowSize(window_, &points, &pointsH);
        SDL_GetRendererOutputSize(sdl_, &pixels, &pixelsH);
        double px = points > 0 ? x * double(pixels) / points : x;
        double py = pointsH > 0 ? y * double(pixelsH) / pointsH : y;
        return letterbox().contains(px, py);
    }

    uint64_t frameNow() { return session_.director().frame(); }
    bool watching() const { return !options_.script.empty(); }

    // Engine events take view points while the recording holds design points, hence the
    // conversion. Three moves in one frame all reach the engine, but only the third is written.
    void record(const char* phase, engine::Vec2 view) {
        if (!recorder_.isOpen()) return;
        if (std::string(phase) == "move") {
            // One move a frame: in the replay each takes a frame of its own.
            pendingMove_ = view;
            hasPendingMove_ = true;
            return;
        }
        // A waiting move happened before this press or release, so it has to be written first.
        flushMove();
        recorder_.touch(frameNow(), phase, session_.director().viewToDesign(view));
    }
    // Called before each other kind of input is recorded and at the end of pumpEvents(), so a held
    // move is written with the number of the frame it belongs to.
    void flushMove() {
        if (!hasPendingMove_) return;
        hasPendingMove_ = false;
        recorder_.touch(frameNow(), "move", session_.director().viewToDesign(pendingMove_));
    }

    void setBackground(bool on) {
        // Focus events may repeat; the app is told only of real changes, and the recording gets
        // one line for each.
        if (on == background_) return;
        background_ = on;
        flushMove();
        recorder_.command(frameNow(), on ? "background" : "foreground");
        if (on) game::applicationDidEnterBackground();
        else game::applicationWillEnterForeground();
    }

    bool fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

    // Size and place as the last run left them (an explicit --screen sets the size), held
    // on a display that is there now; fullscreen as the command line or the last run says.
    void placeWindow() {
        engine::Settings& store = engine::settings();
        int w = windowW_, h = windowH_;
        if (int sw = store.getInt(kWindowWidth, 0), sh = store.getInt(kWindowHeight, 0);
            !options_.screenGiven && sw >= kMinWindowW && sh >= kMinWindowH && sw <= kMostWindowSide &&
            sh <= kMostWindowSide) {
            w = sw;
            h = sh;
        }
        std::optional<WindowPoint> at;
        constexpr int kNone = std::numeric_limits<int>::min();
        if (int x = store.getInt(kWindowX, kNone), y = store.getInt(kWindowY, kNone); x != kNone && y != kNone)
            at = WindowPoint{x, y};
        WindowRect place = host::placeWindow(w, h, at, usableDisplays(), kTitleBarGuess);
        SDL_SetWindowSize(window_, place.w, place.h);
        SDL_SetWindowPosition(window_, place.x, place.y);
        windowed_ = asked_ = place;
        SDL_ShowWindow(window_);
        if (options_.fullscreen.value_or(store.getBool(kWindowFullscreen, false)))
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // Once the window manager has framed the window: a title bar taller than guessed, or a
    // window manager that placed it itself, may have put the bar off the top of the display.
    // Most window managers (openbox, GNOME's, KDE's) put their frame, not the window, where a
    // window not yet framed asks to be, which moves it by the frame: asked again now that
    // the frame is known, it lands where it was asked to, as the last run left it.
    void keepTitleBarOnScreen() {
        int top = 0, left = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) {
            if (session_.director().frame() > 30) framePlaced_ = true;  // no frame to wait for
            return;
        }
        framePlaced_ = true;
        if (fullscreen()) return;
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        const bool shifted = movedByTheFrame(x, y, left, top);
        if (shifted) {
            x = asked_.x;
            y = asked_.y;
        }
        WindowRect place = host::placeWindow(w, h, WindowPoint{x, y}, usableDisplays(), top);
        if (place.w != w || place.h != h) SDL_SetWindowSize(window_, place.w, place.h);
        if (shifted || place.x != x || place.y != y) SDL_SetWindowPosition(window_, place.x, place.y);
    }

    bool movedByTheFrame(int x, int y, int left, int top) const {
        return (left != 0 || top != 0) && x == asked_.x + left && y == asked_.y + top;
    }

    // Back from fullscreen the window is put back before it has its frame again, so the same
    // shift happens: within a second, once the frame is back, it is undone as at the start.
    void reframe() {
        int top = 0, left = 0, x = 0, y = 0;
        const bool framed = SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0 && (top || left);
        SDL_GetWindowPosition(window_, &x, &y);
        if (framed && movedByTheFrame(x, y, left, top)) SDL_SetWindowPosition(window_, asked_.x, asked_.y);
        else if (!(framed && x == asked_.x && y == asked_.y) && session_.director().frame() < reframeBy_) return;
        reframeBy_ = 0;
    }

    // The last place and size the window had outside fullscreen and maximized.
    void noteWindowed() {
        Uint32 f = SDL_GetWindowFlags(window_);
        if (f & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }

    void rememberWindow() {
        noteWindowed();
        engine::Settings& store = engine::settings();
        store.setInt(kWindowX, windowed_.x);
        store.setInt(kWindowY, windowed_.y);
        store.setInt(kWindowWidth, windowed_.w);
        store.setInt(kWindowHeight, windowed_.h);
        store.setBool(kWindowFullscreen, fullscreen());
    }

    void toggleFullscreen() {
        const bool leaving = fullscreen();
        SDL_SetWindowFullscreen(window_, leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (!leaving) return;
        asked_ = windowed_;
        reframeBy_ = session_.director().frame() + 30;
    }

    void pumpEvents() {
        SDL_Event e;
        auto& events = session_.director().events();
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT: quit_ = true; break;
            case SDL_WINDOWEVENT:
                if (watching() && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                   e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) {
                    // the script's run goes on as it would headless
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) setBackground(true);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) setBackground(false);
                else if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    noteWindowed();
                else if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeAsked();
                // Shown, uncovered, moved, resized: show the screen again.
                if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST && e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED)
                    windowDirty_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: screenDrawn_ = false; break;
            case SDL_MOUSEBUTTONDOWN:
                // A press on a bar beside the screen is no touch.
                if (!watching() && e.button.button == SDL_BUTTON_LEFT && overScreen(e.button.x, e.button.y)) {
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
            case SDL_KEYUP:
                if (!watching()) key(e.key);
                break;
            default: break;
            }
        }
        flushMove();
    }

    // The close button and Alt+F4 ask the exit question as the back key does, so a child
    // cannot quit by accident; a close while the question is on show quits.
    void closeAsked() {
        if (watching()) {  // the script asks nothing of anyone: closing ends the run
            quit_ = true;
            return;
        }
        auto pressBack = [this] {
            flushMove();
            auto& events = session_.director().events();
            recorder_.command(frameNow(), "key back");
            events.keyPressed(engine::KeyCode::Back);
            events.keyReleased(engine::KeyCode::Back);
        };
        if (session_.closeQuits(pressBack)) quit_ = true;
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
        // F11 and M change only the window and the sound, so they are neither recorded nor passed
        // to the engine.
        if (k.type != SDL_KEYDOWN || k.repeat) return;
        if (sym == SDLK_F11) toggleFullscreen();
        else if (sym == SDLK_m) audio_->setMuted(!audio_->muted());
    }

    // Draws the game's screen only when what it shows changed, and puts it in the window
    // only then or when the window asks for it: a still screen costs next to nothing.
    void draw() {
        coming_.record(session_.director(), options_.screenWidth, options_.screenHeight);
        const bool whole = !screenDrawn_ || engine::capture().hasPending();
        const std::vector<SDL_Rect> areas = whole ? std::vector<SDL_Rect>{} : coming_.changedAreas(shown_);
        if (!whole && areas.empty() && !windowDirty_ && notices_->empty()) return;
        if (whole || !areas.empty()) {
            SDL_SetRenderTarget(sdl_, screen_);
            if (whole) renderer_->drawFrame(session_.director());
            for (const SDL_Rect& area : areas) renderer_->drawFrame(session_.director(), &area);
            // The game's own photo is what its screen shows, taken before the window shows it.
            if (engine::capture().hasPending()) engine::capture().fulfil(renderer_.get());
            SDL_SetRenderTarget(sdl_, nullptr);
            std::swap(shown_, coming_);
            screenDrawn_ = true;
        }
        windowDirty_ = false;
        SDL_SetRenderDrawColor(sdl_, kBarColour.r, kBarColour.g, kBarColour.b, kBarColour.a);
        SDL_RenderClear(sdl_);
        Letterbox box = letterbox();
        SDL_Rect place{box.x, box.y, box.w, box.h};
        SDL_SetTextureBlendMode(screen_, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(sdl_, screen_, nullptr, &place);
        int strip = 0;
        if (bannerPicture_) {
            // The strip the banner would cover, marked as a stand-in for it.
            strip = int(double(*options_.banner) * box.h / options_.screenHeight + 0.5);
            SDL_Rect banner{box.x, box.y, box.w, strip};
            SDL_RenderCopy(sdl_, bannerPicture_, nullptr, &banner);
        }
        notices_->draw(place, session_.director().sceneOnScreen(), strip);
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
    engine::FrameSignature shown_, coming_;  // what screen_ holds, what the frame draws
    bool screenDrawn_ = false;
    bool windowDirty_ = true;
    std::unique_ptr<NoticeView> notices_;
    std::unique_ptr<engine::Audio> audio_;
    int windowW_, windowH_;  // the size asked for on the command line
    WindowRect windowed_;     // see noteWindowed
    WindowRect asked_;        // where it was put (at the start, back from fullscreen) before it was framed
    bool framePlaced_ = false;
    uint64_t reframeBy_ = 0;  // back from fullscreen: the last frame reframe() waits for
    bool quit_ = false;
    Uint64 next_ = 0;  // when the next frame is due, in performance-counter ticks
    int status_ = 0;
    bool fingerDown_ = false;
    bool background_ = false;
    engine::Vec2 pendingMove_;
    bool hasPendingMove_ = false;
};

} // namespace

int runWindow(const Options& options) {
    ParsedScript parsed;
    if (!options.script.empty()) {
        parsed = loadScript(options.script);
        if (!parsed.ok()) {
            std::fprintf(stderr, "glimmerbrook: %s\n", parsed.error.c_str());
            return 2;
        }
    }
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
    host.run(options.script.empty() ? nullptr : &parsed.script);
    return host.status();
}

} // namespace host
