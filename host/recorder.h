#pragma once
// `--record FILE`: what is played in the window, written as a script of the headless
// language, so that `glimmerbrook --headless --script FILE --seed N` plays it again. Every
// line is placed at the frame it happened in: in the replay each input takes a frame, so
// the waits between them are counted from where the replay will be, not from the clock.
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/geometry.h"
#include "host/options.h"

namespace host {

// The header of a recording of a run with these options and seed: how to replay it, with
// a data folder of its own each time, so a replay neither reads nor changes the player's
// stored settings and two replays play the same.
std::string recordingHeader(const Options& options, uint64_t seed);

class Recorder {
public:
    // `header` goes in as comment lines. False, with the reason, when the file cannot be made.
    bool open(const std::string& file, const std::string& header, std::string& error);
    bool isOpen() const { return out_.is_open(); }

    // Before frame `frame` is run (frames counted from the start): one command of the script.
    void command(uint64_t frame, const std::string& line);
    void touch(uint64_t frame, const char* phase, engine::Vec2 design);
    // The run ended after `frames` frames.
    void close(uint64_t frames);

    // The text of a script line for a point, "X Y" with two decimals.
    static std::string point(engine::Vec2 design);

private:
    void waitUntil(uint64_t frame);

    std::ofstream out_;
    uint64_t replayAt_ = 0;  // frames the replay has run once it has played the lines so far
};

} // namespace host
