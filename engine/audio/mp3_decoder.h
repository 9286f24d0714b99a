#pragma once
// MP3 decoding with libmpg123, into 16-bit samples at the file's own rate and channels:
// whole (effects) or a piece at a time (music, which is streamed).
#include <cstdint>
#include <string>
#include <vector>

typedef struct mpg123_handle_struct mpg123_handle;

namespace engine {

struct Pcm {
    int rate = 0;
    int channels = 0;              // 1 or 2
    std::vector<int16_t> samples;  // interleaved
};

class Mp3Stream {
public:
    Mp3Stream() = default;
    ~Mp3Stream();
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // False with a reason when the file does not open or holds no MPEG audio.
    bool open(const std::string& path, std::string& error);
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Appends up to `frames` sample frames; returns how many came (0 at the end or on a
    // broken frame past the first: what decoded so far stays good).
    size_t read(std::vector<int16_t>& out, size_t frames);
    bool rewind();

private:
    mpg123_handle* handle_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
};

// The whole file; false with a reason when it does not decode or holds no sound at all.
bool decodeMp3(const std::string& path, Pcm& out, std::string& error);

} // namespace engine
