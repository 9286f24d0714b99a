#pragma once
// The headless host: no window and no sound device, a fixed clock (one frame = 1/30 s of
// game time, run as fast as the machine allows), input from a script, drawing off-screen
// at the --screen size whenever something reads the screen.
#include <cstdint>
#include <memory>
#include <string>

#include "host/options.h"
#include "host/player.h"
#include "host/session.h"
#include "host/shots.h"

namespace engine {
class Audio;
class FrameTarget;
} // namespace engine

namespace host {

// Exit status: 0 when the script ends or quits (or the game ends itself), 2 for a bad
// script or option (nothing run), 3 when a node path finds nothing, 130 when interrupted
// (SIGINT, SIGTERM) between two frames.
int runHeadless(const Options& options);

// What runHeadless plays a script against; a program that plays scripts in its own process
// (bench_story) uses it the same way: prepare, start, a ScriptPlayer, finish.
class HeadlessHost final : public PlayerHost {
public:
    explicit HeadlessHost(const Options& options);
    ~HeadlessHost() override;

    bool prepare(std::string& error);
    bool start();
    void finish(int status);
    Session& session() { return session_; }

    void frame() override;
    bool endRequested() override;
    void callShell(const std::string& text) override;
    bool capture(const std::string& file) override;

private:
    void drawIfStale();
    bool writeScreen(const std::string& path);

    Session session_;
    std::unique_ptr<engine::Audio> audio_;
    std::unique_ptr<engine::FrameTarget> target_;
    ShotRecorder shots_;
    bool drawn_ = false;
    uint64_t drawnFrame_ = 0;
};

} // namespace host
