#include "engine/scenefile/problems.h"

#include <unordered_set>

#include "engine/trace.h"

namespace engine {

namespace {
// A broken generated file could hold thousands of faults; a few tell the author enough.
constexpr size_t kShown = 50;

std::unordered_set<std::string>& loggedLines() {
    static std::unordered_set<std::string> lines;
    return lines;
}
} // namespace

void Problems::flush() {
    for (size_t i = 0; i < list_.size() && i < kShown; ++i) log("%s: %s", file_.c_str(), list_[i].c_str());
    if (list_.size() > kShown) log("%s: %zu more problems", file_.c_str(), list_.size() - kShown);
    list_.clear();
}

void logOnce(const std::string& text) {
    if (loggedLines().insert(text).second) log("%s", text.c_str());
}

void forgetLoggedLines() { loggedLines().clear(); }

} // namespace engine
