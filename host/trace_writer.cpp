/*
 * Puts JSON events out one per line through a C stream, either standard output or a file that the
 * writer owns. With no stream open, write() and flush() do nothing.
 */
#include "host/trace_writer.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace host {

TraceWriter::~TraceWriter() { close(); }

bool TraceWriter::open(const std::string& target, std::string& error) {
    close();
    if (target.empty()) return true;
    if (target == "-") {
        out_ = stdout;
        return true;
    }
    out_ = std::fopen(target.c_str(), "w");
    if (!out_) {
        error = "cannot write the trace to '" + target + "': " + std::strerror(errno);
        return false;
    }
    ownsFile_ = true;
    return true;
}

void TraceWriter::write(const engine::Json& event) {
    if (!out_) return;
    // Text from the game may hold bytes that are not UTF-8; replace them rather than lose the event.
    std::string line = event.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
}

void TraceWriter::flush() {
    if (out_) std::fflush(out_);
}

void TraceWriter::close() {
    if (!out_) return;
    std::fflush(out_);
    // Standard output belongs to the whole process, so it is flushed but left open.
    if (ownsFile_) std::fclose(out_);
    out_ = nullptr;
    ownsFile_ = false;
}

// Keeps six decimals: 0.0333333351 becomes 0.033333.
double traceTime(double seconds) { return std::round(seconds * 1e6) / 1e6; }

} // namespace host
