#pragma once
// The audio engine a desktop host plays with, as --audio-backend, --audio-file and --mute
// say. Headless, no sound device is opened: the mixer only decodes, the phone's backend
// mixes into memory on the game's clock. In the window, the phone's backend with
// --audio-file mixes into memory too, and the window plays that mix through SDL's sound
// device as it writes it. A build without SDL2_mixer (the phone's configuration) plays the
// phone's backend in the mixer's place: the trace is the same.
#include <memory>

#include "engine/audio.h"
#include "host/options.h"

namespace host {

std::unique_ptr<engine::Audio> makeAudio(const Options& options);

} // namespace host
