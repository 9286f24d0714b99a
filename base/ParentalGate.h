#pragma once
// The grown-up check in front of every way out of the game (store pages, the privacy
// page). It asks, in words a pre-reader cannot read, for three digits on a keypad of
// 0 to 9; only the right three in a row let the link open. A wrong digit closes it, and
// so do its close button and the back key, leaving the child where she was. While it
// shows it takes every touch and every key, so nothing beneath it answers.
//
// Nodes for scripts and tests: "parentalGate"; its "gateQuestion" with three children
// showing "gate/word-N.png"; "gateKey0" to "gateKey9"; "gateClose". Each answer is the
// trace event "gate" with "passed".
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Music.h"
#include "engine/events.h"
#include "engine/node.h"

namespace engine {
class Sprite;
}

class ParentalGate : public engine::Layer {
public:
    // Shows a gate over the running scene; `passed` runs once the right digits are in.
    // While one gate shows, another ask is refused. False when nothing was shown.
    static bool ask(std::function<void()> passed);
    // Every link out of the game goes through here: the gate first, then the link.
    static void openUrl(const std::string& url);
    // The gate on show, if any.
    static ParentalGate* showing();

    bool init(std::function<void()> passed);
    ~ParentalGate() override;
    void onExit() override;

    // The digits asked, in order.
    const std::array<int, 3>& question() const { return digits; }
    // How many of them are in so far.
    int answered() const { return entered; }

private:
    bool onTouchBegan(engine::Touch& touch);
    void pressKey(int digit);
    void close();
    void silenceKeys();
    void restoreKeys();

    std::array<int, 3> digits{};
    int entered = 0;
    std::function<void()> onPassed;
    engine::Node* panel = nullptr;
    std::array<engine::Node*, 10> keys{};
    std::array<engine::Sprite*, 3> dots{};
    engine::Node* closeButton = nullptr;
    Music sound;
    std::shared_ptr<engine::TouchListener> touchListener;
    std::shared_ptr<engine::KeyListener> keyListener;
    std::vector<std::weak_ptr<engine::KeyListener>> silenced;
    bool closed = false;
};
