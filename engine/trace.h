#pragma once
// The trace: one JSON event per thing that happens (sound, setting, scene change, ...).
// Engine services emit their own events, so a game scene is traced without code of its own.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::json;

class Trace {
public:
    using Sink = std::function<void(const Json&)>;

    // Null sink turns tracing off; the clock gives the "t" of each event.
    void setSink(Sink sink) { sink_ = std::move(sink); }
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    bool enabled() const { return static_cast<bool>(sink_); }

    // Emits {"t": now, "ev": ev, ...fields}. Fields must be a JSON object (or null).
    void emit(std::string_view ev, const Json& fields = Json::object());

private:
    Sink sink_;
    std::function<double()> clock_;
};

Trace& trace();

// Arrays and objects nested deeper than this are refused before they are parsed: copying
// or writing out such a value recurses once per level.
constexpr int kMaxJsonNesting = 64;
// Whether JSON text nests arrays and objects deeper than `limit` (strings are skipped).
bool jsonNestsDeeper(std::string_view text, int limit = kMaxJsonNesting);

// printf-style diagnostic line: a `log` trace event, echoed to stderr when echo is on.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void setLogEcho(bool on);

// A looked-up asset, child or animation that does not exist. Each distinct
// (kind, name, where) is logged and traced once per process, so a frame loop that keeps
// asking does not flood the log.
void reportMissing(std::string_view kind, std::string_view name, std::string_view where);
void resetMissingReports();

} // namespace engine
