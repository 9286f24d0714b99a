#pragma once
// The message bridge to the app's Java shell. Messages go out as JSON text; the shell's
// calls come back by name and reach the callbacks registered for that name, delivered
// as an action on their target on the next frame, and only while the target lives.
#include <functional>
#include <map>
#include <string>

#include "engine/node.h"
#include "engine/trace.h"

namespace bridge {

using Params = std::map<std::string, std::string>;
using Handler = std::function<void(engine::Node* target, const engine::Json& data)>;

// {"calling_method_name": name, "calling_method_params": params or null}
std::string messageText(const std::string& name, const Params* params);
void sendMessage(const std::string& name);
void sendMessage(const std::string& name, const Params& params);

// Registering does not remove earlier registrations of the group.
void addCallback(const std::string& group, const std::string& name, engine::Node* target, Handler handler);
void removeCallbacksInGroup(const std::string& group);
size_t callbackCount();

// What the shell's native entry point runs with the text it was given.
void nativeCallHandler(const std::string& text);
// Connects nativeCallHandler to the engine's shell link.
void install();

} // namespace bridge
