/*
 * Plays music and effects through SDL_mixer, or only decodes them so that broken files get
 * reported. When the device did not open, the start calls go to the base class and the other mixer
 * calls are skipped. An effect goes from its path to a cached chunk and then to a free channel,
 * and channelIds_ records which id went to which channel so that a later halt can find it. Music
 * bypasses the cache: one loaded track is held and reused for as long as the path stays the same.
 */
#include "engine/audio/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/alsa_quiet.h"
#include "engine/trace.h"

namespace engine {

namespace {

constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 64;

// Scales so that 1.0 becomes MIX_MAX_VOLUME (128) and 0.5 becomes 64.
int mixerVolume(float v) { return int(std::lround(v * MIX_MAX_VOLUME)); }

} // namespace

MixerAudio::MixerAudio(Mode mode, size_t budgetBytes) : play_(mode == Mode::Play), chunks_(budgetBytes) {
    if (play_) quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logNoSoundDevice(std::string("the audio system does not start (") + SDL_GetError() + ")");
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Needed in DecodeOnly mode too: Mix_LoadWAV converts samples to the opened device's format
    // and fails without one.
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logNoSoundDevice(std::string("none opens (") + Mix_GetError() + ")");
        // Undone here because the destructor does nothing while open_ is false.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    // Sized by the number of channels the mixer really gave, so a channel number it returns is a
    // valid index.
    channelIds_.assign(size_t(Mix_AllocateChannels(kFirstChannels)), 0);
    Mix_VolumeMusic(mixerVolume(musicVolume()));
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    // Playback stops before the chunks and the music are freed, and both are freed while the mixer
    // is still open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    chunks_.clear(Mix_FreeChunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::startMusic(const std::string& path, bool loop) {
    if (!open_) return Audio::startMusic(path, loop);
    if (!play_) {
        // Streamed music decodes as it plays; decoding it whole here finds a broken file.
        // It is not kept: nothing plays it.
        if (!path.empty() && checkedMusic_.insert(path).second)
            if (Mix_Chunk* c = decode(path)) Mix_FreeChunk(c);
        return;
    }
    Mix_HaltMusic();
    if (path.empty()) return;
    // A repeated path restarts the loaded track without reading the file again. After a failed
    // load music_ is null, so the same path is tried afresh.
    if (!music_ || path != musicPath_) {
        if (music_) Mix_FreeMusic(music_);
        music_ = Mix_LoadMUS(path.c_str());
        musicPath_ = path;
        if (!music_) {
            log("music \"%s\" does not decode: %s", path.c_str(), Mix_GetError());
            reportUndecodable(path);
            return;
        }
    }
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) log("music \"%s\" does not play: %s", path.c_str(), Mix_GetError());
}

void MixerAudio::haltMusic() {
    if (open_ && play_) Mix_HaltMusic();
}

void MixerAudio::applyMusicVolume(float volume) {
    if (open_ && play_) Mix_VolumeMusic(muted() ? 0 : mixerVolume(volume));
}

void MixerAudio::setMuted(bool muted) {
    Audio::setMuted(muted);
    if (!open_ || !play_) return;
    // The master volume covers the effect channels only, hence the separate call for music.
    // Channel volumes stay as they were, so unmuting brings each effect back at its own gain.
    Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
    Mix_VolumeMusic(muted ? 0 : mixerVolume(musicVolume()));
}

bool MixerAudio::musicPlaying() const {
    return open_ && play_ ? Mix_PlayingMusic() != 0 : Audio::musicPlaying();
}

Mix_Chunk* MixerAudio::chunk(const std::string& path) {
    return chunks_.get(
        path,
        [&] {
            Mix_Chunk* c = decode(path);
            // The budget counts alen, the bytes after conversion to the device's format, not the
            // file's size. A failed decode counts 0.
            return std::pair{c, c ? size_t(c->alen) : 0};
        },
        [this](const Mix_Chunk* c) { return playing(c); }, Mix_FreeChunk);
}

Mix_Chunk* MixerAudio::decode(const std::string& path) {
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    // A file cut short before its first frame decodes to nothing at all.
    if (c && c->alen == 0) {
        Mix_FreeChunk(c);
        c = nullptr;
        // Mix_GetError reads SDL's error text, so this becomes the reason logged below.
        SDL_SetError("no sound in it");
    }
    if (!c) {
        log("sound \"%s\" does not decode: %s", path.c_str(), Mix_GetError());
        reportUndecodable(path);
    }
    return c;
}

bool MixerAudio::playing(const Mix_Chunk* c) const {
    if (!play_) return false;
    // Mix_GetChunk still returns the last chunk of a channel that has finished, so the channel
    // must also be playing.
    for (int ch = 0; ch < int(channelIds_.size()); ++ch)
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == c) return true;
    return false;
}

int MixerAudio::playOnFreeChannel(Mix_Chunk* c, bool loop) {
    // For Mix_PlayChannel the last argument counts repeats: 0 plays once, -1 repeats without end.
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    int count = int(channelIds_.size());
    // Channels double from 16 to 32 to 64; at 64 the sound is refused and the result stays
    // negative.
    if (channel < 0 && count < kMostChannels) {
        // Every channel busy: a scene that loops a few sounds and fires many short ones.
        channelIds_.resize(size_t(Mix_AllocateChannels(std::min(count * 2, kMostChannels))), 0);
        channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    }
    return channel;
}

void MixerAudio::startEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (!open_) return Audio::startEffect(id, path, loop, pitch, pan, gain);
    if (path.empty()) return;
    Mix_Chunk* c = chunk(path);
    // The mode is tested after chunk(), so DecodeOnly still decodes the effect and reports a
    // broken one.
    if (!c || !play_) return;
    int channel = playOnFreeChannel(c, loop);
    if (channel < 0) {
        log("sound \"%s\" dropped: %s", path.c_str(), Mix_GetError());
        return;
    }
    channelIds_[size_t(channel)] = id;
    Mix_Volume(channel, mixerVolume(gain));
    // Pan runs from -1 (left) to 1 (right), and only the far side is turned down: 0.5 gives left
    // 128 and right 255, -1 gives left 255 and right 0. Values outside that range would not fit
    // uint8_t.
    auto left = uint8_t(std::lround(255 * (1 - std::max(pan, 0.0f))));
    auto right = uint8_t(std::lround(255 * (1 + std::min(pan, 0.0f))));
    Mix_SetPanning(channel, left, right);
}

void MixerAudio::haltEffect(unsigned id) {
    if (!open_ || !play_) return;
    for (size_t ch = 0; ch < channelIds_.size(); ++ch) {
        // An id stays on its channel after the sound ends, until another effect takes the channel;
        // halting a finished channel does no harm.
        if (channelIds_[ch] != id) continue;
        Mix_HaltChannel(int(ch));
        channelIds_[ch] = 0;
    }
}

void MixerAudio::haltAllEffects() {
    if (!open_ || !play_) return;
    Mix_HaltChannel(-1);
    std::fill(channelIds_.begin(), channelIds_.end(), 0);
}

} // namespace engine
