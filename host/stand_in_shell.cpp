/*
 * Joins the engine's shell link to an optional automatic answerer. Messages from the game go
 * through onMessage() to auto_, and frame() polls it and sends each answer back by callNative().
 * Without auto_ incoming messages are dropped, and only direct callNative() calls reach the game.
 */
#include "host/stand_in_shell.h"

#include "engine/director.h"
#include "engine/shell.h"

namespace host {

StandInShell::StandInShell(ShellMode mode, std::optional<int> bannerHeight, bool answersBanner) : mode_(mode) {
    if (mode_ == ShellMode::Auto) auto_ = std::make_unique<AutoShell>(bannerHeight, answersBanner);
}

StandInShell::~StandInShell() {
    // The installed callback captures this, so it has to leave the link before the object does.
    if (installed_) engine::shellLink().setShell(nullptr);
}

void StandInShell::install() {
    if (mode_ == ShellMode::External) return;
    engine::shellLink().setShell([this](const std::string& json) { onMessage(json); });
    installed_ = true;
}

void StandInShell::callNative(const std::string& text) { engine::shellLink().callNative(text); }

void StandInShell::frame(double now) {
    if (auto_)
        auto_->poll(now, [this](const std::string& text) {
            if (observer_) observer_(text);
            callNative(text);
        });
}

void StandInShell::onMessage(const std::string& json) {
    if (!auto_) return;
    engine::Json message = engine::Json::parse(json, nullptr, false);
    // Text that is not JSON parses to a discarded value, which is no object either, so it ends
    // here.
    if (!message.is_object() || !message.contains("calling_method_name") || !message["calling_method_name"].is_string())
        return;
    engine::Json params = message.value("calling_method_params", engine::Json(nullptr));
    auto_->onMessage(message["calling_method_name"].get<std::string>(), params, engine::director().time());
}

} // namespace host
