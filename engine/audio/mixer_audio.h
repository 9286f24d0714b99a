#pragma once
// Audio on SDL2_mixer: the real sound of the window host, and the decoding of every sound
// in headless runs (DecodeOnly: each file is decoded once and reported when it does not
// decode, nothing is played, so no timing of the device reaches the game).
//
// The constructor opens the audio device. When that fails (no sound card, no server) it
// logs once and the object stays silent, tracing as before. SDL_mixer is one per process:
// make at most one MixerAudio at a time.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class MixerAudio final : public Audio {
public:
    enum class Mode { Play, DecodeOnly };
    explicit MixerAudio(Mode mode = Mode::Play);
    ~MixerAudio() override;

    // Whether the device opened and sound is really played.
    bool isOpen() const { return open_; }
    void setMuted(bool muted) override;
    // Effect files decoded so far (each once, on its first play).
    size_t decodedEffects() const { return chunks_.size(); }

protected:
    void startMusic(const std::string& path, bool loop) override;
    void haltMusic() override;
    void applyMusicVolume(float volume) override;
    bool musicPlaying() const override;
    void startEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void haltEffect(unsigned id) override;
    void haltAllEffects() override;

private:
    // Decoded once per file; a file that does not decode is remembered as null.
    Mix_Chunk* chunk(const std::string& path);
    int playOnFreeChannel(Mix_Chunk* chunk, bool loop);

    bool open_ = false;
    bool play_ = true;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    // The effect id each mixer channel plays (or last played), 0 for none.
    std::vector<unsigned> channelIds_;
};

} // namespace engine
