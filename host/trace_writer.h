#pragma once
// Writes the trace as JSON Lines into a file or standard output. Lines are buffered and
// flushed when the run ends, on error exits too, so a failing run still leaves its trace.
#include <cstdio>
#include <string>

#include "engine/trace.h"

namespace host {

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // "-" is standard output; an empty target writes nothing. False (with why) when the
    // file cannot be made.
    bool open(const std::string& target, std::string& error);
    bool isOpen() const { return out_ != nullptr; }
    void write(const engine::Json& event);
    void flush();
    void close();

private:
    std::FILE* out_ = nullptr;
    bool ownsFile_ = false;
};

// Game seconds for the "t" of each event: the director's clock, kept to microseconds so
// that a float frame length adds up to readable numbers.
double traceTime(double seconds);

} // namespace host
