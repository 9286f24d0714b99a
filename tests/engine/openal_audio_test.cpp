// The phone's audio backend as it is heard: OpenAL Soft's loopback mix, a frame at a time.
// What is stopped falls silent, what loops goes on past its end, music at volume 0 is
// silent but goes on playing, and muting silences everything until it is lifted.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/mp3_decoder.h"
#include "engine/audio/openal_audio.h"
#include "engine/files.h"
#include "support/stage.h"

using namespace engine;

namespace {

// Two sounds of the generated pack: a short one and a longer one.
constexpr const char* kShort = "sounds/DressUpselection.mp3";
constexpr const char* kLong = "sounds/DressUpstart.mp3";

class PhoneAudio : public testing::Test {
protected:
    void SetUp() override {
        files_.setRoot(GB_GENERATED_ASSETS);
        setFiles(&files_);
        audio_.setMixListener([this](const int16_t* s, size_t frames) { mix_.insert(mix_.end(), s, s + frames * 2); });
        ASSERT_TRUE(audio_.isOpen());
    }
    void TearDown() override { setFiles(nullptr); }

    double length(const char* file) {
        Pcm pcm;
        std::string error;
        EXPECT_TRUE(decodeMp3(files_.fullPath(file), pcm, error)) << error;
        return double(pcm.samples.size()) / pcm.channels / pcm.rate;
    }
    // The loudness (RMS) of the next `seconds` of the mix, played a frame at a time.
    double listen(double seconds) {
        mix_.clear();
        for (int i = 0; i < int(std::lround(seconds * 30)); ++i) audio_.advance(1.0 / 30);
        double sum = 0;
        for (int16_t s : mix_) sum += double(s) * s;
        return mix_.empty() ? 0 : std::sqrt(sum / double(mix_.size()));
    }

    test::Stage stage_;
    Files files_;
    OpenAlAudio audio_{OpenAlAudio::Output::Loopback};
    std::vector<int16_t> mix_;
};

constexpr double kHeard = 50, kSilent = 0.5;

TEST_F(PhoneAudio, EffectsEndStopAndLoop) {
    double shortLength = length(kShort);
    ASSERT_GT(shortLength, 0.02);

    audio_.playEffect(kShort);
    EXPECT_GT(listen(shortLength), kHeard);
    listen(1.0 / 30);
    EXPECT_LT(listen(0.5), kSilent) << "a sound that is not looped goes on after its end";

    unsigned looped = audio_.playEffect(kShort, true);
    listen(shortLength * 3);
    EXPECT_GT(listen(0.3), kHeard) << "a looped sound ended";
    audio_.playEffect(kLong);
    audio_.stopEffect(looped);
    listen(1.0 / 30);
    EXPECT_GT(listen(0.1), kHeard) << "stopping one effect stopped another";
    audio_.stopAllEffects();
    listen(1.0 / 30);
    EXPECT_LT(listen(0.5), kSilent) << "stop-all left a sound playing";
}

TEST_F(PhoneAudio, MusicLoopsAndIsSilentAtVolumeZeroWhilePlayingOn) {
    double longLength = length(kLong);
    audio_.playMusic(kLong, true);
    listen(longLength * 2.5);
    EXPECT_GT(listen(0.3), kHeard) << "looped music ended";
    EXPECT_TRUE(audio_.isMusicPlaying());

    audio_.setMusicVolume(0);
    listen(1.0 / 30);
    EXPECT_LT(listen(0.5), kSilent);
    EXPECT_TRUE(audio_.isMusicPlaying());
    audio_.setMusicVolume(1);
    EXPECT_GT(listen(0.3), kHeard) << "music at volume 1 again is not heard at once";

    // A change of gain is smoothed over a few milliseconds: the frame it falls in is left out.
    audio_.setMuted(true);
    audio_.playEffect(kShort);
    listen(1.0 / 30);
    EXPECT_LT(listen(0.5), kSilent) << "muted, something is heard";
    audio_.setMuted(false);
    EXPECT_GT(listen(0.3), kHeard);

    audio_.stopMusic();
    listen(1.0 / 30);
    EXPECT_LT(listen(0.5), kSilent);
    EXPECT_FALSE(audio_.isMusicPlaying());

    audio_.playMusic(kShort, false);
    listen(length(kShort) + 0.5);
    EXPECT_FALSE(audio_.isMusicPlaying()) << "music that is not looped plays on after its end";
}

// Decoded effects are kept within the budget, the least recently played dropped first but
// never one that is playing; a dropped one is decoded again when it plays again.
TEST(PhoneAudioBudget, KeepsItsDecodedSoundsWithinItsBudget) {
    test::Stage stage;
    Files files;
    files.setRoot(GB_GENERATED_ASSETS);
    setFiles(&files);
    const char* names[] = {"sounds/oilend.mp3", "sounds/showerend.mp3", "sounds/pick-stones.mp3"};
    const char *a = names[0], *b = names[1], *c = names[2];
    size_t bytes[3] = {};
    for (int i = 0; i < 3; ++i) {
        Pcm pcm;
        std::string error;
        ASSERT_TRUE(decodeMp3(files.fullPath(names[i]), pcm, error)) << error;
        bytes[i] = pcm.samples.size() * sizeof(int16_t);
    }
    {
        // Any two fit, not the three.
        OpenAlAudio phone(OpenAlAudio::Output::Loopback, {}, bytes[0] + bytes[1] + bytes[2] - 1);
        ASSERT_TRUE(phone.isOpen());
        unsigned looped = phone.playEffect(a, true);
        phone.stopEffect(phone.playEffect(b));
        phone.stopEffect(phone.playEffect(c));
        EXPECT_EQ(phone.decodedEffects(), 3u);
        EXPECT_EQ(phone.decodedBytes(), bytes[0] + bytes[2]) << "b dropped: a, the oldest, is playing";

        phone.stopEffect(phone.playEffect(c));
        EXPECT_EQ(phone.decodedEffects(), 3u) << "c is kept";
        phone.stopEffect(phone.playEffect(b));
        EXPECT_EQ(phone.decodedEffects(), 4u) << "b decoded again, and c dropped for it";
        EXPECT_EQ(phone.decodedBytes(), bytes[0] + bytes[1]);
        phone.stopEffect(looped);
        phone.stopEffect(phone.playEffect(c));
        EXPECT_EQ(phone.decodedEffects(), 5u) << "c decoded again, and a, over now, dropped for it";
        EXPECT_EQ(phone.decodedBytes(), bytes[1] + bytes[2]);
        phone.stopEffect(phone.playEffect(b));
        EXPECT_EQ(phone.decodedEffects(), 5u);
        EXPECT_EQ(alGetError(), AL_NO_ERROR) << "a buffer dropped while a stopped voice still held it";

        // What is kept still sounds after the drops.
        std::vector<int16_t> mix;
        phone.setMixListener([&](const int16_t* s, size_t frames) { mix.insert(mix.end(), s, s + frames * 2); });
        phone.playEffect(c, true);
        for (int i = 0; i < 6; ++i) phone.advance(1.0 / 30);
        double sum = 0;
        for (int16_t s : mix) sum += double(s) * s;
        EXPECT_GT(std::sqrt(sum / double(std::max<size_t>(mix.size(), 1))), kHeard);
    }
    EXPECT_TRUE(stage.eventsOf("missing").empty());
    setFiles(nullptr);
}

} // namespace
