// The phone's sound backend heard on the desktop: level 2 played headless through OpenAL
// Soft's loopback device into a WAV file sounds from its first seconds, is silence with
// --mute, and traces exactly as with SDL_mixer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "run_host.h"

namespace {

namespace fs = std::filesystem;
using test::runHost;
using test::TempFolder;

// The zeros also mark a refused file: readWav returns them when the header does not fit, and the
// check of the rate then fails.
struct Wav {
    int rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Reads a little-endian number of up to 4 bytes, from its highest byte down: 44 AC 00 00 gives
// 0xAC44, or 44100. The uint8_t cast keeps a negative char from spreading its sign bits over v.
uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

// The 44-byte header that the backend writes, then 16-bit samples.
Wav readWav(const fs::path& file) {
    // The size is tested first, so the reads at fixed offsets stay inside the string. Both stored
    // lengths must agree with the file: its size less 8, and its size less 44.
    std::string b = test::readFile(file);
    Wav w;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0 ||
        b.compare(36, 4, "data") != 0 || le(b, 4, 4) != b.size() - 8 || le(b, 40, 4) != b.size() - 44)
        return w;
    w.channels = int(le(b, 22, 2));
    w.rate = int(le(b, 24, 4));
    w.bits = int(le(b, 34, 2));
    w.samples.resize((b.size() - 44) / 2);
    std::memcpy(w.samples.data(), b.data() + 44, w.samples.size() * 2);
    return w;
}

double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

TEST(PhoneSound, LevelTwoIsHeardFromItsStartSilentWhenMutedAndTracedAsWithTheMixer) {
    TempFolder dir;
    const std::string script = GB_SOURCE_ASSETS "/../story/level2.script";
    auto play = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args = {"--headless", "--start", "2", "--script", script, "--seed", "7",
                                         "--trace", (dir / (name + ".jsonl")).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        test::HostRun run = runHost(args, dir);
        // The next run must not start from what this one stored, or the traces, compared whole,
        // could differ for that reason alone.
        fs::remove_all(dir / "data");
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        return test::readFile(dir / (name + ".jsonl"));
    };
    std::string mixer = play("mixer", {});
    std::string phone = play("phone", {"--audio-backend", "phone", "--audio-file", (dir / "phone.wav").string()});
    std::string muted =
        play("muted", {"--audio-backend", "phone", "--audio-file", (dir / "muted.wav").string(), "--mute"});

    // Three empty traces would also be equal.
    ASSERT_FALSE(mixer.empty());
    EXPECT_EQ(phone, mixer);
    EXPECT_EQ(muted, mixer);

    Wav heard = readWav(dir / "phone.wav");
    Wav silent = readWav(dir / "muted.wav");
    ASSERT_EQ(heard.rate, 44100);
    ASSERT_EQ(heard.channels, 2);
    ASSERT_EQ(heard.bits, 16);
    // One frame's sound (1470 sample frames) for each 1/30 s of the run's game time.
    double seconds = test::traceEvents(mixer).back()["t"].get<double>();
    // Halved for the two channels; the length may be off by two frames of 1/30 s.
    EXPECT_NEAR(double(heard.samples.size()) / 2 / 44100, seconds, 2.0 / 30);
    // The samples of the two channels alternate, so one second is 88200 of them.
    const size_t second = 2 * 44100;
    EXPECT_GT(rms(heard.samples, 0, 2 * second), 300) << "the first two seconds are silent";

    // rms of no samples is 0 too, so the equal length is what shows that the muted run really
    // wrote its silence.
    EXPECT_EQ(silent.samples.size(), heard.samples.size());
    EXPECT_EQ(rms(silent.samples, 0, silent.samples.size()), 0) << "--mute is heard";
}

} // namespace
