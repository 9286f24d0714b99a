#pragma once
// Audio on SDL2_mixer: the real sound of the window host, and the decoding of every sound
// in headless runs (DecodeOnly: each file is decoded and reported when it does not decode,
// nothing is played, so no timing of the device reaches the game).
//
// Decoded effects stay in memory up to a budget (DecodedSounds).
//
// The constructor opens the audio device. When that fails (no sound card, no server) it
// logs once and the object stays silent, tracing as before. SDL_mixer is one per process:
// make at most one MixerAudio at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/audio.h"
#include "engine/audio/decoded_sounds.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class MixerAudio final : public Audio {
public:
    enum class Mode { Play, DecodeOnly };
    static constexpr size_t kDefaultBudget = DecodedSounds<Mix_Chunk*>::kDefaultBudget;
    explicit MixerAudio(Mode mode = Mode::Play, size_t budgetBytes = kDefaultBudget);
    ~MixerAudio() override;

    // Whether the device opened and sound is really played.
    bool isOpen() const { return open_; }
    void setMuted(bool muted) override;
    // Sound files decoded so far: once on a file's first play, again when it is played
    // after it was dropped to keep within the budget.
    // Music that is only checked counts too, once a file.
    size_t decodedEffects() const { return chunks_.decodes() + checkedMusic_.size(); }
    // The samples kept decoded now.
    size_t decodedBytes() const { return chunks_.bytes(); }

protected:
    void startMusic(const std::string& path, bool loop) override;
    void haltMusic() override;
    void applyMusicVolume(float volume) override;
    bool musicPlaying() const override;
    void startEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void haltEffect(unsigned id) override;
    void haltAllEffects() override;

private:
    // The decoded file, decoded now if it is not kept; null for a file that does not decode.
    Mix_Chunk* chunk(const std::string& path);
    Mix_Chunk* decode(const std::string& path);
    bool playing(const Mix_Chunk* chunk) const;
    int playOnFreeChannel(Mix_Chunk* chunk, bool loop);

    bool open_ = false;
    bool play_ = true;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    DecodedSounds<Mix_Chunk*> chunks_;
    // Music checked by decoding it whole when nothing plays: each file once.
    std::unordered_set<std::string> checkedMusic_;
    // The effect id each mixer channel plays (or last played), 0 for none.
    std::vector<unsigned> channelIds_;
};

} // namespace engine
