/*
 * Plays the script's commands in order against the live game, turning each into touches, keys,
 * shell messages, app state changes or plain frames. Input goes through event(), which sends it
 * and then runs one frame, so the game has reacted before the next command looks at the scene.
 * Node paths are looked up when a point is used, not in advance. A path without a match or a
 * request to end stops the run; stopped() combines the two, and false travels back through the
 * helpers to run().
 */
#include "host/player.h"

#include <cmath>

#include "app/app.h"
#include "engine/director.h"
#include "engine/trace.h"
#include "host/dump.h"

namespace host {

namespace {
enum Phase { Down, Move, Up };
constexpr int kFinger = 0;
} // namespace

engine::Vec2 ScriptPlayer::rubOffset(int i) { return i % 2 == 0 ? engine::Vec2{4, 2} : engine::Vec2{-4, -2}; }

// An ended run keeps status 0, so the caller sees it as a success; a failed lookup sets status 3.
bool ScriptPlayer::stopped() { return ended_ || result_.status != 0; }

bool ScriptPlayer::resolve(const ScriptPoint& point, engine::Vec2& out) {
    if (!point.path) {
        out = point.xy;
        return true;
    }
    // Needs current_ to be set, because the error below names that command's file and line.
    engine::Scene* scene = engine::director().runningScene();
    if (engine::Node* node = findNode(scene, *point.path)) {
        out = nodeCentre(*node);
        return true;
    }
    result_.status = 3;
    result_.error = current_->file + ":" + std::to_string(current_->line) + ": no node matches " + point.path->text +
                    " in the running scene (" + (scene ? scene->traceName() : std::string("none")) + ")";
    return false;
}

template <typename Send>
bool ScriptPlayer::event(Send send) {
    host_.inputComing();
    send();
    host_.frame();
    // Read after the frame, since the game may ask to end while that frame handles the input.
    if (host_.endRequested()) ended_ = true;
    return !stopped();
}

bool ScriptPlayer::touchAt(int phase, engine::Vec2 design) {
    return event([&] {
        auto& d = engine::director();
        engine::Vec2 view = d.designToView(design);
        if (phase == Down) d.events().touchBegan(kFinger, view);
        else if (phase == Move) d.events().touchMoved(kFinger, view);
        else d.events().touchEnded(kFinger, view);
    });
}

void ScriptPlayer::announce(const ScriptPoint& point, bool destination) {
    if (!onTarget || !point.path) return;
    // A missing node is passed over silently here; the resolve() that follows reports it.
    if (engine::Node* node = findNode(engine::director().runningScene(), *point.path))
        onTarget(*current_, *node, destination);
}

bool ScriptPlayer::touch(int phase, const ScriptPoint& point) {
    if (phase == Down) announce(point, false);
    engine::Vec2 at;
    return resolve(point, at) && touchAt(phase, at);
}

bool ScriptPlayer::play(const Command& cmd) {
    using K = Command::Kind;
    switch (cmd.kind) {
    case K::Wait: {
        // The frame length is a float; frames a second, rounded, keep round(S * 30) exact.
        const double interval = engine::director().frameInterval();
        // A float 1/30 inverts to just under 30 and is rounded to 30, so a wait of 0.5 runs 15
        // frames.
        const double perSecond = interval > 0 ? std::round(1.0 / interval) : 30;
        const long frames = std::lround(cmd.seconds * perSecond);
        for (long i = 0; i < frames && !stopped(); ++i) {
            host_.frame();
            if (host_.endRequested()) ended_ = true;
        }
        return !stopped();
    }
    case K::Tap: {
        // The finger lifts where it went down, even if the press changed the scene.
        engine::Vec2 at;
        announce(cmd.p, false);
        // Down and Up each run a frame, so a tap takes two.
        return resolve(cmd.p, at) && touchAt(Down, at) && touchAt(Up, at);
    }
    case K::Down: return touch(Down, cmd.p);
    case K::Move: return touch(Move, cmd.p);
    case K::Up: return touch(Up, cmd.p);
    case K::Drag: {
        if (!touch(Down, cmd.p)) return false;
        announce(cmd.q, true);
        // With 10 steps the first move covers a tenth of the way and the last lands on the
        // destination, 12 frames in all with Down and Up. A count of 0 skips the loop, and with it
        // the division.
        for (int i = 1; i <= cmd.count; ++i) {
            // Both ends are looked up again at every move, so a moving node is followed.
            engine::Vec2 from, to;
            if (!resolve(cmd.p, from) || !resolve(cmd.q, to)) return false;
            if (!touchAt(Move, from + (to - from) * (float(i) / float(cmd.count)))) return false;
        }
        return touch(Up, cmd.q);
    }
    case K::Rub: {
        if (!touch(Down, cmd.p)) return false;
        announce(cmd.q, true);
        if (!touch(Move, cmd.q)) return false;
        // The target is looked up for each move, so the rub follows a node that shifts. 100 moves
        // take 103 frames, counting Down, the approach and Up.
        for (int i = 0; i < cmd.count; ++i) {
            engine::Vec2 at;
            if (!resolve(cmd.q, at) || !touchAt(Move, at + rubOffset(i))) return false;
        }
        return touch(Up, cmd.q);
    }
    case K::KeyBack:
        return event([] {
            engine::director().events().keyPressed(engine::KeyCode::Back);
            engine::director().events().keyReleased(engine::KeyCode::Back);
        });
    case K::Shell:
    case K::ShellRaw: return event([&] { host_.callShell(cmd.text); });
    case K::Background: return event([] { game::applicationDidEnterBackground(); });
    case K::Foreground: return event([] { game::applicationWillEnterForeground(); });
    case K::Capture:
        // A failed capture is logged and the script goes on.
        if (!host_.capture(cmd.text))
            engine::log("%s:%d: capture %s not written", cmd.file.c_str(), cmd.line, cmd.text.c_str());
        return true;
    case K::Dump: {
        engine::Json tree = nullptr;
        if (engine::Scene* scene = engine::director().runningScene()) tree = dumpTree(*scene);
        engine::trace().emit("dump", {{"tree", tree}});
        return true;
    }
    case K::Quit: ended_ = true; return false;
    case K::Include: return true;  // loadScript has put the file's own lines in its place
    }
    return true;
}

PlayResult ScriptPlayer::run() {
    result_ = {};
    // If the host is already ending, no command is played.
    ended_ = host_.endRequested();
    for (const auto& cmd : script_.commands) {
        if (stopped()) break;
        current_ = &cmd;
        if (!play(cmd)) break;
    }
    if (result_.status != 0) engine::log("%s", result_.error.c_str());
    return result_;
}

} // namespace host
