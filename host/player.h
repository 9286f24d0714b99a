#pragma once
// Plays a parsed script against the running game. Every input event takes one frame: the
// event is sent, then one frame runs. `capture` and `dump` only look, so they take none.
#include <functional>
#include <string>

#include "engine/geometry.h"
#include "engine/node.h"
#include "host/script.h"

namespace host {

// What the player needs of a host.
class PlayerHost {
public:
    virtual ~PlayerHost() = default;
    // One frame of the game and whatever the host does after it (shots, captures).
    virtual void frame() = 0;
    // An input event is about to reach the game; its frame follows (for timing).
    virtual void inputComing() {}
    // The game asked to end the process: the run stops as at `quit`.
    virtual bool endRequested() = 0;
    virtual void callShell(const std::string& text) = 0;
    // Writes a screenshot of what the screen shows now; false when it cannot.
    virtual bool capture(const std::string& file) = 0;
};

struct PlayResult {
    int status = 0;     // 0, or 3 when a node path found nothing
    std::string error;  // "FILE:LINE: why"
};

class ScriptPlayer {
public:
    ScriptPlayer(const Script& script, PlayerHost& host) : script_(script), host_(host) {}
    PlayResult run();

    // Told of the node a touch is aimed at, just before the finger goes down on it (the
    // start of a tap, down, drag or rub), and of where a drag or rub goes (`destination`)
    // once the finger is down and holds what it picked up. For tests that check what a
    // child is asked to touch.
    std::function<void(const Command&, engine::Node& node, bool destination)> onTarget;

    // Offset of the i-th move of `rub` around its target: a few design units, alternating.
    static engine::Vec2 rubOffset(int i);

private:
    // False (and sets failed_) when a path finds no node.
    bool resolve(const ScriptPoint& point, engine::Vec2& out);
    // Sends one input event and runs its frame; false when the run must stop.
    template <typename Send>
    bool event(Send send);
    bool touch(int phase, const ScriptPoint& point);
    void announce(const ScriptPoint& point, bool destination);
    bool touchAt(int phase, engine::Vec2 design);
    bool play(const Command& cmd);
    bool stopped();

    const Script& script_;
    PlayerHost& host_;
    const Command* current_ = nullptr;
    PlayResult result_;
    bool ended_ = false;
};

} // namespace host
