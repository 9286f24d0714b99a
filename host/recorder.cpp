/*
 * Writes input as script lines while counting the frames a replay will have used, so that lines
 * land on the frames they were recorded at. command() fills a gap with a wait, writes the line and
 * counts one frame for it. Until open() succeeds, command() and close() write nothing.
 */
#include "host/recorder.h"

#include <cstdio>
#include <sstream>

namespace host {

std::string recordingHeader(const Options& o, uint64_t seed) {
    std::string s = "Recorded in the window by glimmerbrook --record.\n"
                    "Replay: glimmerbrook --headless --script FILE --seed " + std::to_string(seed);
    if (o.screenWidth != 960 || o.screenHeight != 640)
        s += " --screen " + std::to_string(o.screenWidth) + "x" + std::to_string(o.screenHeight);
    if (o.startLevel) s += " --start " + std::to_string(o.startLevel);
    if (!o.promoHost.empty()) s += " --promo-host " + o.promoHost;
    if (!o.privacyHost.empty()) s += " --privacy-host " + o.privacyHost;
    return s + " --data \"$(mktemp -d)\"";
}

bool Recorder::open(const std::string& file, const std::string& header, std::string& error) {
    out_.open(file, std::ios::trunc);
    if (!out_) {
        error = "--record: cannot write '" + file + "'";
        return false;
    }
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) out_ << "# " << line << "\n";
    out_.flush();
    return true;
}

std::string Recorder::point(engine::Vec2 design) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f", double(design.x), double(design.y));
    return text;
}

void Recorder::waitUntil(uint64_t frame) {
    // Two inputs at frame 10 give one "wait 0.333333": the first leaves replayAt_ at 11, so the
    // second needs no wait and replays a frame later. The return also keeps the unsigned
    // subtraction from wrapping.
    if (frame <= replayAt_) return;
    char text[64];
    std::snprintf(text, sizeof text, "wait %.6f", double(frame - replayAt_) / 30.0);
    out_ << text << "\n";
    replayAt_ = frame;
}

void Recorder::command(uint64_t frame, const std::string& line) {
    if (!isOpen()) return;
    waitUntil(frame);
    out_ << line << "\n";
    // Flushed per line, so a crash of the game loses no earlier input.
    out_.flush();
    ++replayAt_;
}

void Recorder::touch(uint64_t frame, const char* phase, engine::Vec2 design) {
    command(frame, std::string(phase) + " " + point(design));
}

void Recorder::close(uint64_t frames) {
    if (!isOpen()) return;
    // A last wait lets the replay run on to the recorded end.
    waitUntil(frames);
    out_.close();
}

} // namespace host
