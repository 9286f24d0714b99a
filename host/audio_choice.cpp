#include "host/audio_choice.h"

#include <SDL.h>

#include "engine/audio/openal_audio.h"
#ifdef GB_MIXER
#include "engine/audio/mixer_audio.h"
#endif

namespace host {

std::unique_ptr<engine::Audio> makeAudio(const Options& o) {
    std::unique_ptr<engine::Audio> audio;
#ifdef GB_MIXER
    if (o.audioBackend == AudioBackend::Mixer) {
        if (o.headless) SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        using Mode = engine::MixerAudio::Mode;
        audio = std::make_unique<engine::MixerAudio>(o.headless ? Mode::DecodeOnly : Mode::Play);
    }
#endif
    if (!audio) {
        using Output = engine::OpenAlAudio::Output;
        audio = std::make_unique<engine::OpenAlAudio>(o.headless ? Output::Loopback : Output::Device, o.audioFile);
    }
    audio->setMuted(o.mute);
    return audio;
}

} // namespace host
