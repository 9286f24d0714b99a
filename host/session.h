#pragma once
// What both hosts set up around the game: the director, files and stored settings of the
// `--data` folder, the trace, the random seed, the launch options, the stand-in shell and
// the network poll; then the game's start-up. The host brings the audio engine and the
// renderer, and calls frame() from its loop.
#include <functional>
#include <memory>
#include <string>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "host/options.h"
#include "host/stand_in_shell.h"
#include "host/trace_writer.h"

namespace host {

class Session {
public:
    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Checks what can still be refused before anything runs (the assets folder, the trace
    // file). False with a one-line reason: the host exits with status 2.
    bool prepare(std::string& error);
    // Installs the services and runs the game's start-up, which runs the first scene.
    // Call setSceneChangeHook on director() first to see that scene too.
    bool start();
    // One frame of the game.
    void frame();
    // The window's close (its close button, Alt+F4): true when the host is to end now, the
    // exit question being on show, or the scene having none to ask. Otherwise the close asks
    // it as the back key does, pressed by `pressBack`; over the parental gate, which takes
    // that press for itself, the back key is pressed once more before the next frame, when
    // the scene hears keys again.
    bool closeQuits(std::function<void()> pressBack);
    // True once the game asked to end the process.
    bool endRequested() const;
    // The `quit` event, the running scene's exit, and the trace flushed.
    void finish(int status);

    engine::Director& director() { return director_; }
    StandInShell& shell() { return shell_; }
    TraceWriter& traceWriter() { return trace_; }
    const Options& options() const { return options_; }
    uint64_t seed() const { return seed_; }

private:
    Options options_;
    uint64_t seed_ = 0;
    engine::Files files_;
    std::unique_ptr<engine::Settings> settings_;
    TraceWriter trace_;
    StandInShell shell_;
    bool finished_ = false;
    std::function<void()> backAgain_;
    uint64_t backAgainAfter_ = 0;
    // Last, so it goes first: the scenes' exit steps still reach settings and trace.
    engine::Director director_;
};

} // namespace host
