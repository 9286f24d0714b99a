/*
 * Builds the audio backend the options select and applies the mute setting to it. When the OpenAL
 * backend mixes into memory for a windowed run, a listener on that mix queues the samples to an
 * SDL device. The listener shares ownership of the device, which therefore stays open as long as
 * the listener exists.
 */
#include "host/audio_choice.h"

#include <SDL.h>

#include "engine/audio/alsa_quiet.h"
#include "engine/audio/openal_audio.h"
#include "engine/trace.h"
#ifdef GB_MIXER
#include "engine/audio/mixer_audio.h"
#endif

namespace host {

namespace {

// The window's sound device, fed the loopback mix a frame at a time.
struct QueuedDevice {
    SDL_AudioDeviceID id = 0;
    ~QueuedDevice() {
        // An id of 0 means the open failed; that path has shut the audio subsystem down itself, so
        // it must not happen again here.
        if (!id) return;
        SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

// More queued than this and the window has fallen behind the game: a frame's sound is
// left out rather than heard ever later.
constexpr Uint32 kMostQueuedBytes = engine::OpenAlAudio::kLoopbackRate * 2 * sizeof(int16_t) / 4;  // 1/4 s

void playThroughSdl(engine::OpenAlAudio& audio) {
    engine::quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::logNoSoundDevice(std::string("the audio system does not start (") + SDL_GetError() + ")");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = engine::OpenAlAudio::kLoopbackRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    auto device = std::make_shared<QueuedDevice>();
    // No callback is given, which is what permits SDL_QueueAudio. With no format changes allowed,
    // SDL converts for the hardware and samples can be queued as mixed.
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device->id) {
        engine::logNoSoundDevice(std::string("none opens (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens a device paused; without this call the queue would never drain.
    SDL_PauseAudioDevice(device->id, 0);
    audio.setMixListener([device](const int16_t* samples, size_t frames) {
        if (SDL_GetQueuedAudioSize(device->id) > kMostQueuedBytes) return;
        // A frame is two 16-bit samples, so 1000 frames are 4000 bytes.
        SDL_QueueAudio(device->id, samples, Uint32(frames * 2 * sizeof(int16_t)));
    });
}

} // namespace

std::unique_ptr<engine::Audio> makeAudio(const Options& o) {
    std::unique_ptr<engine::Audio> audio;
#ifdef GB_MIXER
    if (o.audioBackend == AudioBackend::Mixer) {
        // Has to be set before the mixer is constructed; the last argument overwrites a value
        // already in the environment.
        if (o.headless) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        using Mode = engine::MixerAudio::Mode;
        audio = std::make_unique<engine::MixerAudio>(o.headless ? Mode::DecodeOnly : Mode::Play);
    }
#endif
    if (!audio) {
        using Output = engine::OpenAlAudio::Output;
        bool loopback = o.headless || !o.audioFile.empty();
        auto phone = std::make_unique<engine::OpenAlAudio>(loopback ? Output::Loopback : Output::Device, o.audioFile);
        // If no device opens, the backend is still returned, just without a listener.
        if (!o.headless && loopback) playThroughSdl(*phone);
        audio = std::move(phone);
    }
    audio->setMuted(o.mute);
    return audio;
}

} // namespace host
