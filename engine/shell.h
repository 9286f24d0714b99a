#pragma once
// The link to the app's Java shell: the game sends it JSON messages and the shell calls
// the game's native handler with JSON text. On a phone both ends cross the Java native
// interface; on the desktop the host's stand-in shell sits at the other end.
#include <functional>
#include <string>

namespace engine {

class ShellLink {
public:
    using Receiver = std::function<void(const std::string& json)>;

    // Game side: a message for the shell, as the JSON text
    // {"calling_method_name": ..., "calling_method_params": ...}. Traced as `send`.
    void send(const std::string& json);
    // Game side: the native handler that the shell's calls reach.
    void setNativeHandler(Receiver handler) { native_ = std::move(handler); }

    // Shell side: who receives the game's messages.
    void setShell(Receiver shell) { shell_ = std::move(shell); }
    // Shell side: hands text to the native handler as it stands. Traced as `receive`
    // when the text parses as a message.
    void callNative(const std::string& text);

private:
    Receiver native_;
    Receiver shell_;
};

ShellLink& shellLink();

} // namespace engine
