#include "engine/shell.h"

#include "engine/trace.h"

namespace engine {

namespace {
// name and params of a message text, for the trace; null when it does not parse.
Json describe(const std::string& text) {
    if (jsonNestsDeeper(text)) return nullptr;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return nullptr;
    Json out = Json::object();
    out["name"] = j.value("calling_method_name", Json(nullptr));
    out["params"] = j.contains("calling_method_params") ? j["calling_method_params"] : Json(nullptr);
    return out;
}
} // namespace

void ShellLink::send(const std::string& json) {
    Json d = describe(json);
    trace().emit("send", d.is_null() ? Json{{"name", nullptr}, {"params", nullptr}} : d);
    if (shell_) shell_(json);
}

void ShellLink::callNative(const std::string& text) {
    Json d = describe(text);
    if (!d.is_null()) trace().emit("receive", d);
    if (native_) native_(text);
}

ShellLink& shellLink() {
    static ShellLink link;
    return link;
}

} // namespace engine
