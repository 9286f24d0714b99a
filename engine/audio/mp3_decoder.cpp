/*
 * Turns MP3 files into interleaved 16-bit samples through an mpg123 handle. open() fixes the rate
 * and channel count from the start of the file, read() then appends pieces to the caller's vector,
 * and rewind() goes back for another pass. decodeMp3 runs the same stream to its end for callers
 * that want the whole file.
 */
#include "engine/audio/mp3_decoder.h"

#include <mpg123.h>

#include <cstdio>
#include <mutex>

namespace engine {

namespace {

void initOnce() {
    // Streams may be opened from several places; call_once makes the library's global setup run a
    // single time.
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

Mp3Stream::~Mp3Stream() { close(); }

bool Mp3Stream::open(const std::string& path, std::string& error) {
    close();
    initOnce();
    int code = MPG123_OK;
    handle_ = mpg123_new(nullptr, &code);
    if (!handle_) {
        error = mpg123_plain_strerror(code);
        return false;
    }
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Every rate the file may have, always as 16-bit samples: OpenAL takes them as they are.
    mpg123_format_none(handle_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open(handle_, path.c_str()) != MPG123_OK ||
        mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) {
        // The text belongs to the handle, so it is copied before close() deletes it.
        error = mpg123_strerror(handle_);
        close();
        return false;
    }
    rate_ = int(rate);
    channels_ = channels;
    // The format stays as it starts: a file that changes it midway ends there.
    mpg123_format_none(handle_);
    mpg123_format(handle_, rate, channels, encoding);
    return true;
}

void Mp3Stream::close() {
    if (!handle_) return;
    mpg123_close(handle_);
    mpg123_delete(handle_);
    handle_ = nullptr;
}

size_t Mp3Stream::read(std::vector<int16_t>& out, size_t frames) {
    if (!handle_ || frames == 0) return 0;
    size_t start = out.size();
    // Room for the full request is made first and cut back below to what arrived. 16384 stereo
    // frames take 32768 samples, or 65536 bytes.
    out.resize(start + frames * size_t(channels_));
    unsigned char* at = reinterpret_cast<unsigned char*>(out.data() + start);
    size_t wanted = frames * size_t(channels_) * sizeof(int16_t), got = 0;
    while (got < wanted) {
        size_t done = 0;
        int code = mpg123_read(handle_, at + got, wanted - got, &done);
        // Counted before the code is checked, as the call that reports the end of the file can
        // still deliver bytes.
        got += done;
        if (code != MPG123_OK || done == 0) break;
    }
    // Rounds down to whole frames, so the two channels of a stereo file never get out of step.
    size_t framesGot = got / (size_t(channels_) * sizeof(int16_t));
    out.resize(start + framesGot * size_t(channels_));
    return framesGot;
}

bool Mp3Stream::rewind() { return handle_ && mpg123_seek(handle_, 0, SEEK_SET) >= 0; }

bool decodeMp3(const std::string& path, Pcm& out, std::string& error) {
    Mp3Stream stream;
    if (!stream.open(path, error)) return false;
    out.rate = stream.rate();
    out.channels = stream.channels();
    out.samples.clear();
    // Each read appends to the samples, and 0 ends the loop. A file that breaks midway therefore
    // still succeeds with what came before the break.
    while (stream.read(out.samples, 16384) > 0) {
    }
    if (out.samples.empty()) {
        error = "no sound in it";
        return false;
    }
    return true;
}

} // namespace engine
