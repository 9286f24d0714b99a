// Audio: the bookkeeping and trace that both backends share, and the SDL_mixer backend
// playing real sound on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/audio.h"
#include "engine/audio/mixer_audio.h"
#include "engine/files.h"
#include "support/stage.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A mono 16-bit PCM WAV of a sine tone.
void writeWav(const fs::path& path, double seconds) {
    const uint32_t rate = 22050;
    // 0.05 s gives 1102 samples, the half being cut off, and 0.5 s gives 11025; each is two bytes.
    const auto samples = uint32_t(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    // The numbers go out as they lie in memory, which is the little-endian order WAV wants only on
    // a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size of all that follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for
    // the head of the data chunk, which makes 36, and then the samples.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Bytes per second, then bytes per sample frame, then bits per sample.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) u16(uint16_t(int16_t(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
}

// Sets SDL's audio driver for the life of the object.
class AudioDriver {
public:
    // SDL reads the variable when audio is opened, so this object must be made before the mixer.
    // Declared first in a test, it also outlives the mixer.
    explicit AudioDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
    ~AudioDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

bool eventually(const std::function<bool()>& condition) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A last look, for a condition that came true during the final sleep.
    return condition();
}

// Gives each test two real sounds in a folder named after the process, so that test processes
// running side by side do not delete each other's files. The recorded events are emptied at the
// end of SetUp(), so a test sees just its own.
struct AudioTest : testing::Test {
    test::Stage stage;
    Files files;
    fs::path folder;

    void SetUp() override {
        folder = fs::temp_directory_path() / ("gb-audio-" + std::to_string(::getpid()));
        fs::create_directories(folder / "sounds");
        writeWav(folder / "sounds/beep.wav", 0.05);
        writeWav(folder / "sounds/tune.wav", 0.5);
        files.setRoot(folder.string());
        setFiles(&files);
        // A name is reported missing once until this is called; without it a test's trace would
        // depend on the tests before it.
        resetMissingReports();
        stage.events.clear();
    }
    void TearDown() override {
        // Taken out first, as the files object goes away with the fixture.
        setFiles(nullptr);
        fs::remove_all(folder);
    }
    // The trace without its clock, for comparing runs.
    std::vector<Json> untimed() const {
        std::vector<Json> out;
        // A copy, so that stage.events keeps its times.
        for (Json e : stage.events) {
            e.erase("t");
            out.push_back(e);
        }
        return out;
    }
    // The same calls the game makes, on any backend.
    static void playScript(Audio& a) {
        a.setMusicVolume(0.3f);
        a.playMusic("sounds/tune.wav", true);
        a.playEffect("sounds/beep.wav", false, 1, 0, 1);
        a.playEffect("sounds/none.mp3", false, 1, 0, 1);
        unsigned looped = a.playEffect("sounds/beep.wav", true, 1, -0.5f, 0.5f);
        a.stopEffect(looped);
        a.stopMusic();
        a.setMusicVolume(0);
        a.stopAllEffects();
    }
};

TEST_F(AudioTest, EveryCallIsTracedWithGrowingIds) {
    SilentAudio a;
    EXPECT_EQ(a.playEffect("sounds/beep.wav", false), 1u);
    EXPECT_EQ(a.playEffect("sounds/beep.wav", true), 2u);
    EXPECT_EQ(a.playEffect("sounds/none.mp3"), 3u) << "a missing file still gets its id";
    a.stopEffect(2);
    a.stopEffect(0); // the id of an effect that never started: nothing to stop
    a.stopAllEffects();
    a.playMusic("sounds/tune.wav", true);
    a.stopMusic();
    a.setMusicVolume(0.3f);
    a.setMusicVolume(1.5f);
    a.setMusicVolume(-1);

    // Eleven calls give twelve events: stopping id 0 leaves none, and the missing file adds a log
    // line and a report ahead of its effect. The volumes 1.5 and -1 are traced as brought into the
    // range 0 to 1.
    const std::vector<Json> expected = {
        {{"ev", "effect"}, {"file", "sounds/beep.wav"}, {"loop", false}, {"id", 1}},
        {{"ev", "effect"}, {"file", "sounds/beep.wav"}, {"loop", true}, {"id", 2}},
        {{"ev", "log"}, {"text", "missing file \"sounds/none.mp3\" in sound"}},
        {{"ev", "missing"}, {"kind", "file"}, {"name", "sounds/none.mp3"}, {"where", "sound"}},
        {{"ev", "effect"}, {"file", "sounds/none.mp3"}, {"loop", false}, {"id", 3}},
        {{"ev", "effect_stop"}, {"id", 2}},
        {{"ev", "effect_stop"}, {"all", true}},
        {{"ev", "music"}, {"op", "play"}, {"file", "sounds/tune.wav"}},
        {{"ev", "music"}, {"op", "stop"}},
        {{"ev", "music"}, {"op", "volume"}, {"volume", 0.3}},
        {{"ev", "music"}, {"op", "volume"}, {"volume", 1.0}},
        {{"ev", "music"}, {"op", "volume"}, {"volume", 0.0}},
    };
    auto got = untimed();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "event " << i;
    EXPECT_EQ(a.musicVolume(), 0.0f);
}

TEST_F(AudioTest, SilentMusicPlaysFromPlayUntilStop) {
    SilentAudio a;
    // Nothing is timed by this backend as tested here: playing means that a track which was found
    // has been started and not yet stopped.
    EXPECT_FALSE(a.isMusicPlaying());
    a.playMusic("sounds/tune.wav", true);
    EXPECT_TRUE(a.isMusicPlaying());
    EXPECT_EQ(a.musicFile(), "sounds/tune.wav");
    a.stopMusic();
    EXPECT_FALSE(a.isMusicPlaying());
    a.playMusic("sounds/none.mp3", true);
    EXPECT_FALSE(a.isMusicPlaying()) << "a missing track plays nothing";
}

TEST_F(AudioTest, TheProcessAlwaysHasAnAudioEngine) {
    audio().playEffect("sounds/beep.wav"); // before any host installs one: silent, no crash
    SilentAudio mine;
    setAudio(&mine);
    EXPECT_EQ(&audio(), &mine);
    audio().playMusic("sounds/tune.wav", true);
    EXPECT_TRUE(mine.isMusicPlaying());
    // The local engine is about to go out of scope, so it is taken out first; audio() must then
    // fall back to another one.
    setAudio(nullptr);
    EXPECT_NE(&audio(), &mine);
}

TEST_F(AudioTest, MixerPlaysRealSoundOnTheDummyDriver) {
    AudioDriver driver("dummy");
    MixerAudio a;
    ASSERT_TRUE(a.isOpen());

    // Mix_Playing(-1) counts the busy channels. A looped sound holds its channel until stopped, so
    // the counts below do not change by themselves; only the single 50 ms play ends on real time
    // and has to be waited for.
    unsigned looped = a.playEffect("sounds/beep.wav", true);
    EXPECT_GE(Mix_Playing(-1), 1);
    unsigned once = a.playEffect("sounds/beep.wav", false);
    EXPECT_EQ(Mix_Playing(-1), 2);
    EXPECT_TRUE(eventually([] { return Mix_Playing(-1) == 1; })) << "the 50 ms effect ends, the looped one goes on";
    unsigned next = a.playEffect("sounds/beep.wav", true); // takes the channel that fell free
    a.stopEffect(once); // already over: stops nothing, not the effect now on its channel
    EXPECT_EQ(Mix_Playing(-1), 2);
    a.stopEffect(looped);
    a.stopEffect(next);
    EXPECT_EQ(Mix_Playing(-1), 0);

    a.playMusic("sounds/tune.wav", false);
    EXPECT_TRUE(a.isMusicPlaying());
    a.setMusicVolume(0.5f);
    // Passing -1 asks for the volume without setting it; half of SDL_mixer's 128 is 64.
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    a.stopMusic();
    EXPECT_FALSE(a.isMusicPlaying());
    a.playMusic("sounds/tune.wav", true); // still loaded: plays again at once
    EXPECT_TRUE(a.isMusicPlaying());
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2) << "the volume outlives the track";
    a.playMusic("sounds/none.mp3", true);
    EXPECT_FALSE(a.isMusicPlaying()) << "a missing track replaces the old one with silence";

    // Looped, so that none can end before the count is taken.
    for (int i = 0; i < 40; ++i) a.playEffect("sounds/beep.wav", true);
    EXPECT_EQ(Mix_Playing(-1), 40) << "more effects at once than the first channels";
    a.stopAllEffects();
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioTest, MixerDecodesTheMp3sOfTheAssetPack) {
#ifdef GB_GENERATED_ASSETS
    const char* pack = GB_GENERATED_ASSETS;
#else
    const char* pack = std::getenv("GB_GENERATED_ASSETS");
#endif
    fs::path mp3;
    // With an error code, a missing folder gives the end iterator and not an exception, and the
    // test is then skipped.
    std::error_code ec;
    if (pack)
        for (auto it = fs::recursive_directory_iterator(pack, ec); it != fs::recursive_directory_iterator(); ++it)
            if (it->path().extension() == ".mp3") {
                mp3 = it->path();
                break;
            }
    if (mp3.empty()) GTEST_SKIP() << "the asset pack is not generated in this build";
    // Sounds are looked up from the root, so with the file's own folder as root its bare name is
    // enough.
    files.setRoot(mp3.parent_path().string());
    AudioDriver driver("dummy");
    MixerAudio a;
    ASSERT_TRUE(a.isOpen());
    a.playEffect(mp3.filename().string(), true);
    EXPECT_EQ(Mix_Playing(-1), 1);
    a.playMusic(mp3.filename().string(), true);
    EXPECT_TRUE(a.isMusicPlaying());
    EXPECT_TRUE(stage.eventsOf("missing").empty());
}

// Decoded effects are kept within the budget, the least recently played dropped first but
// never one that is playing; a dropped one is decoded again when it plays again. Music
// that nothing plays is decoded once to check it, and not kept.
TEST_F(AudioTest, MixerKeepsItsDecodedSoundsWithinItsBudget) {
    for (const char* name : {"a", "b", "c"}) writeWav(folder / "sounds" / (std::string(name) + ".wav"), 0.5);
    AudioDriver driver("dummy");
    // Each half second is about 88 200 bytes once the mixer has it as 44.1 kHz stereo: two fit.
    {
        MixerAudio mixer(MixerAudio::Mode::Play, 200000);
        ASSERT_TRUE(mixer.isOpen());
        unsigned looped = mixer.playEffect("sounds/a.wav", true);
        const size_t one = mixer.decodedBytes();
        // The counts below hold only within these bounds, where two sounds fit in 200000 bytes and
        // three do not. At 88200 each, two take 176400 and three 264600.
        ASSERT_TRUE(one > 200000 / 3 && one <= 100000) << one;
        // Stopped at once, so that this sound may be dropped. decodedEffects() counts decodings so
        // far, not sounds kept: a, b and c make 3, though two remain.
        mixer.stopEffect(mixer.playEffect("sounds/b.wav"));
        mixer.stopEffect(mixer.playEffect("sounds/c.wav"));
        EXPECT_EQ(mixer.decodedEffects(), 3u);
        EXPECT_EQ(mixer.decodedBytes(), 2 * one) << "b dropped: a, the oldest, is playing";
        EXPECT_EQ(Mix_Playing(-1), 1) << "the looped sound plays on";

        mixer.stopEffect(mixer.playEffect("sounds/c.wav"));
        EXPECT_EQ(mixer.decodedEffects(), 3u) << "c is kept";
        // Kept so far are a and c. The older a still loops, so c has to make room.
        mixer.stopEffect(mixer.playEffect("sounds/b.wav"));
        EXPECT_EQ(mixer.decodedEffects(), 4u) << "b decoded again, and c dropped for it";
        EXPECT_EQ(mixer.decodedBytes(), 2 * one);
        mixer.stopEffect(looped);
        // With a stopped, nothing protects it any more; it was played longest ago and goes, which
        // leaves b and c. The last play of b therefore needs no decoding.
        mixer.stopEffect(mixer.playEffect("sounds/c.wav"));
        EXPECT_EQ(mixer.decodedEffects(), 5u) << "c decoded again, and a, over now, dropped for it";
        EXPECT_EQ(mixer.decodedBytes(), 2 * one);
        mixer.stopEffect(mixer.playEffect("sounds/b.wav"));
        EXPECT_EQ(mixer.decodedEffects(), 5u);
    }

    MixerAudio checking(MixerAudio::Mode::DecodeOnly);
    checking.playMusic("sounds/tune.wav", true);
    // The second play must not decode again: that the track was checked is remembered, though none
    // of its bytes are held.
    checking.playMusic("sounds/tune.wav", true);
    EXPECT_EQ(checking.decodedEffects(), 1u);
    EXPECT_EQ(checking.decodedBytes(), 0u);
    EXPECT_TRUE(stage.eventsOf("missing").empty());
}

TEST_F(AudioTest, LoudAndSilentBackendsTraceAlike) {
    SilentAudio silent;
    playScript(silent);
    auto silentTrace = untimed();
    ASSERT_FALSE(silentTrace.empty());

    for (const char* driverName : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driverName);
        // The run before has already reported none.mp3; without this reset the next trace would
        // lack its log line and report.
        resetMissingReports();
        AudioDriver driver(driverName);
        std::unique_ptr<MixerAudio> loud;
        // Emptied before the mixer is made, so that the opening trace holds just what its
        // constructor wrote.
        stage.events.clear();
        loud = std::make_unique<MixerAudio>();
        EXPECT_EQ(loud->isOpen(), std::string(driverName) == "dummy");
        // A device that does not open is said once, then the mixer acts as the silent one.
        auto opening = untimed();
        EXPECT_EQ(opening.size(), loud->isOpen() ? 0u : 1u);
        stage.events.clear();
        playScript(*loud);
        EXPECT_EQ(untimed(), silentTrace);
    }
}

TEST_F(AudioTest, MixerWithoutADeviceKeepsTheSilentBookkeeping) {
    AudioDriver driver("no-such-driver");
    MixerAudio a;
    ASSERT_FALSE(a.isOpen());
    EXPECT_EQ(a.playEffect("sounds/beep.wav"), 1u);
    a.playMusic("sounds/tune.wav", true);
    // No sound comes out, yet the state follows the calls, as it does with SilentAudio.
    EXPECT_TRUE(a.isMusicPlaying());
    a.stopMusic();
    EXPECT_FALSE(a.isMusicPlaying());
}

// A sound that is found but does not decode (garbled, or cut short before its first frame)
// is reported as the game asked for it, as a missing one is, by both modes of the mixer;
// decoding only plays nothing and traces as the silent backend does.
TEST_F(AudioTest, ASoundThatDoesNotDecodeIsReportedInBothModes) {
    // Both streams are temporaries, closed at the end of their statements, so the files are fully
    // written before a mixer reads them.
    std::ofstream(folder / "sounds/garbled.mp3", std::ios::binary) << std::string(3000, '\x5a');
    std::ofstream(folder / "sounds/cut.wav", std::ios::binary) << "RIFF";
    for (auto mode : {MixerAudio::Mode::Play, MixerAudio::Mode::DecodeOnly}) {
        SCOPED_TRACE(mode == MixerAudio::Mode::Play ? "play" : "decode only");
        resetMissingReports();
        stage.events.clear();
        AudioDriver driver("dummy");
        MixerAudio a(mode);
        ASSERT_TRUE(a.isOpen());
        a.playEffect("sounds/garbled.mp3");
        // Playing the same bad file again must add no second report. The good sound played last
        // shows that failed ones do not keep it from starting.
        a.playEffect("sounds/garbled.mp3");
        a.playMusic("sounds/cut.wav", true);
        a.playEffect("sounds/beep.wav", true);
        std::vector<std::string> missing;
        for (auto& e : stage.eventsOf("missing")) missing.push_back(e["name"].get<std::string>());
        EXPECT_EQ(missing, (std::vector<std::string>{"sounds/garbled.mp3", "sounds/cut.wav"}));
        // The looped beep is the one sound that can be heard here, and only in Play mode does it
        // take a channel.
        EXPECT_EQ(Mix_Playing(-1), mode == MixerAudio::Mode::Play ? 1 : 0);
    }
}

TEST_F(AudioTest, DecodingOnlyTracesAsTheSilentBackend) {
    SilentAudio silent;
    playScript(silent);
    auto silentTrace = untimed();
    stage.events.clear();
    resetMissingReports();
    AudioDriver driver("dummy");
    MixerAudio decoding(MixerAudio::Mode::DecodeOnly);
    playScript(decoding);
    EXPECT_EQ(untimed(), silentTrace);
}

} // namespace
