#pragma once
// The game as the phone's native library runs it: the app's own render loop calls in once
// a frame, hands over the touches, the back key and pause/resume, and the real Java shell
// sits at the far end of the bridge. It draws off-screen, which is what the game's photo
// reads; on a phone the engine's GL view takes that place.
#include <memory>
#include <string>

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

    void frame();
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
    std::unique_ptr<State> state_;
};

} // namespace host
