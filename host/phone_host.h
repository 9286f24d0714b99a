#pragma once
// The game as the phone's native library runs it: the app's own render loop calls in once
// a frame, hands over the touches, the back key and pause/resume, and the real Java shell
// sits at the far end of the bridge. Every frame is drawn with OpenGL ES 2 into the GL
// surface that the Java side made current on the calling thread, the game's screen
// letterboxed onto it; the game's photo is read back from that frame. Without a current GL
// context (a JVM with no GL view) only the photo is drawn, off-screen.
#include <memory>
#include <string>

#include "engine/geometry.h"

namespace host {

struct PhoneStart {
    std::string dataFolder;   // the app's writable folder
    std::string assetFolder;  // root of the asset folders; empty: the build's pack
    int width = 960;
    int height = 640;
    std::string traceFile;    // empty: no trace
    std::string promoHost;    // HOST[:PORT] of the promotion server; empty: none
    std::string privacyHost;  // HOST[:PORT] of the privacy page; empty: none
    uint64_t seed = 0;        // 0: from the clock
};

class PhoneHost {
public:
    // Null with a one-line reason when the folders cannot be used.
    static std::unique_ptr<PhoneHost> start(const PhoneStart& start, std::string& error);
    ~PhoneHost();

    // One frame of the game, drawn into the current GL surface.
    void frame();
    // The GL surface (and its context) was made anew: every picture is uploaded again.
    void surfaceCreated();
    void touchDown(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchUp(int id, float x, float y);
    void backKey();
    void pause();
    void resume();
    // True once the game asked to end the app (the exit dialog's "yes").
    bool endRequested() const;
    // The layer class of the running scene ("" before the first).
    std::string runningScene() const;
    // Game seconds since start.
    double time() const;

private:
    struct State;
    explicit PhoneHost(std::unique_ptr<State> state);
    void draw();
    // A touch in the surface's pixels, as a pixel of the game's screen.
    engine::Vec2 toScreen(float x, float y) const;
    std::unique_ptr<State> state_;
};

} // namespace host
