/*
 * Builds JSON events and hands them to the sink of the single Trace that trace() gives. log() and
 * reportMissing() both end there: a log line can also go to stderr or the phone's log, and a
 * missing item is reported once until resetMissingReports(). jsonNestsDeeper() stands apart and
 * only scans text.
 */
#include "engine/trace.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <tuple>

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {

namespace {
bool logEcho = false;
std::set<std::tuple<std::string, std::string, std::string>>& missingSeen() {
    static std::set<std::tuple<std::string, std::string, std::string>> seen;
    return seen;
}
} // namespace

// Without a sink no event is built. A field named "t" or "ev" replaces the standard one, as the
// fields are copied last.
void Trace::emit(std::string_view ev, const Json& fields) {
    if (!sink_) return;
    Json event = Json::object();
    event["t"] = clock_ ? clock_() : 0.0;
    event["ev"] = ev;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) event[it.key()] = it.value();
    sink_(event);
}

Trace& trace() {
    static Trace instance;
    return instance;
}

void setLogEcho(bool on) { logEcho = on; }

void log(const char* fmt, ...) {
    // Longer messages are cut to 1023 characters.
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (n < 0) return;
    std::string text(buffer);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (logEcho) std::fprintf(stderr, "%s\n", text.c_str());
#ifdef __ANDROID__
    // A phone's standard error goes nowhere: its developer reads logcat.
    __android_log_write(ANDROID_LOG_INFO, "glimmerbrook", text.c_str());
#endif
    trace().emit("log", {{"text", text}});
}

void reportMissing(std::string_view kind, std::string_view name, std::string_view where) {
    auto key = std::make_tuple(std::string(kind), std::string(name), std::string(where));
    if (!missingSeen().insert(key).second) return;
    // A string_view need not end in a zero byte, so each is printed by its length.
    log("missing %.*s \"%.*s\" in %.*s", int(kind.size()), kind.data(), int(name.size()),
        name.data(), int(where.size()), where.data());
    trace().emit("missing", {{"kind", kind}, {"name", name}, {"where", where}});
}

void resetMissingReports() { missingSeen().clear(); }

// With limit 2, "[[1],[2]]" passes and "[[[" returns true at its third bracket; brackets inside
// strings do not count.
bool jsonNestsDeeper(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace engine
