#pragma once
// The stand-in for the app's Java shell at the far end of engine::shellLink(). In manual
// mode it only does what script lines tell it (`shell`, `shell-raw`); in auto mode it also
// answers by itself (shell_auto.h).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/options.h"
#include "host/shell_auto.h"

namespace host {

class StandInShell {
public:
    // The banner of auto mode: see AutoShell.
    explicit StandInShell(ShellMode mode, std::optional<int> bannerHeight = AutoShell::kComputedBanner,
                          bool answersBanner = true);
    ~StandInShell();
    StandInShell(const StandInShell&) = delete;
    StandInShell& operator=(const StandInShell&) = delete;

    // Becomes the receiver of the game's messages.
    void install();
    // The shell calls the native handler with this text as it stands.
    void callNative(const std::string& text);
    // Once a frame: hands over the answers that are due.
    void frame(double now);

    ShellMode mode() const { return mode_; }
    // Told of every answer the auto shell gives, as the text it hands over (--record).
    void setAnswerObserver(std::function<void(const std::string&)> observer) { observer_ = std::move(observer); }

private:
    void onMessage(const std::string& json);

    ShellMode mode_;
    std::unique_ptr<AutoShell> auto_;
    bool installed_ = false;
    std::function<void(const std::string&)> observer_;
};

} // namespace host
