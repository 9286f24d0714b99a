#pragma once
// Audio on OpenAL Soft with MP3s decoded by libmpg123: the phone's sound (OpenAL Soft's
// OpenSL ES and AAudio backends there), and `--audio-backend phone` on the desktop.
//
// Device: the system's sound output. Loopback: nothing reaches a device; the host renders
// the mix a frame at a time (ALC_SOFT_loopback), into a WAV file when one is given, so a
// run on the fixed clock sounds the same every time. Effects are decoded whole on their
// first play and kept up to a budget (DecodedSounds); music is streamed from its file.
//
// When OpenAL does not open it logs once and the object stays silent, tracing as before.
#include <AL/alc.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/audio/decoded_sounds.h"
#include "engine/audio/mp3_decoder.h"

namespace engine {

class OpenAlAudio final : public Audio {
public:
    enum class Output { Device, Loopback };
    static constexpr int kLoopbackRate = 44100;

    static constexpr size_t kDefaultBudget = DecodedSounds<unsigned>::kDefaultBudget;

    // `wavFile` (loopback only): where the rendered mix goes; empty for nowhere.
    explicit OpenAlAudio(Output output, const std::string& wavFile = {}, size_t budgetBytes = kDefaultBudget);
    ~OpenAlAudio() override;

    bool isOpen() const { return context_ != nullptr; }
    // Effect files decoded so far, and the samples kept decoded now.
    size_t decodedEffects() const { return buffers_.decodes(); }
    size_t decodedBytes() const { return buffers_.bytes(); }
    // False when the WAV file could not be opened or written (the reason is logged).
    bool wavOk() const { return wavOk_; }
    // Stops all sound where the system lets an app do so (the app in the background).
    void pauseDevice(bool paused);
    // Loopback: each frame's mix, 16-bit stereo at kLoopbackRate, also goes here (a window
    // plays it through its own sound device).
    using MixListener = std::function<void(const int16_t* samples, size_t frames)>;
    void setMixListener(MixListener listener) { listener_ = std::move(listener); }

    void setMuted(bool muted) override;
    void advance(double seconds) override;

protected:
    void startMusic(const std::string& path, bool loop) override;
    void haltMusic() override;
    void applyMusicVolume(float volume) override;
    bool musicPlaying() const override;
    void startEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void haltEffect(unsigned id) override;
    void haltAllEffects() override;

private:
    struct Voice {
        unsigned source = 0;
        unsigned id = 0;  // the effect it plays or last played; 0 for none
    };

    // The OpenAL buffer of an effect file, decoded now if it is not kept; 0 for a file that
    // does not decode.
    unsigned effectBuffer(const std::string& path);
    bool playing(unsigned buffer) const;
    void release(unsigned buffer);
    Voice* freeVoice();
    void feedMusic();
    void closeWav();

    Output output_;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    void(ALC_APIENTRY* renderSamples_)(ALCdevice*, ALCvoid*, ALCsizei) = nullptr;
    DecodedSounds<unsigned> buffers_;
    std::vector<Voice> voices_;

    unsigned musicSource_ = 0;
    std::vector<unsigned> musicBuffers_;
    Mp3Stream musicStream_;
    std::vector<int16_t> musicPiece_;
    bool musicLoop_ = false;
    bool musicOn_ = false;

    std::FILE* wav_ = nullptr;
    std::string wavPath_;
    bool wavOk_ = true;
    uint64_t wavFrames_ = 0;
    double owedFrames_ = 0;
    MixListener listener_;
    std::vector<float> mix_;
    std::vector<int16_t> rendered_;
};

} // namespace engine
