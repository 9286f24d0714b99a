#pragma once
// Audio on SDL2_mixer: the real sound of the window host, and the decoding of every sound
// in headless runs (DecodeOnly: each file is decoded and reported when it does not decode,
// nothing is played, so no timing of the device reaches the game).
//
// Decoded effects stay in memory up to a budget, least recently played first out (never
// one that is playing), so the sounds of the scenes gone by do not pile up over a story.
//
// The constructor opens the audio device. When that fails (no sound card, no server) it
// logs once and the object stays silent, tracing as before. SDL_mixer is one per process:
// make at most one MixerAudio at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

class MixerAudio final : public Audio {
public:
    enum class Mode { Play, DecodeOnly };
    // About 48 s of the mixer's 44.1 kHz stereo: the sounds of a scene and those every scene
    // plays (the whole story decodes 2 of its 123 files a second time).
    static constexpr size_t kDefaultBudget = size_t(8) << 20;
    explicit MixerAudio(Mode mode = Mode::Play, size_t budgetBytes = kDefaultBudget);
    ~MixerAudio() override;

    // Whether the device opened and sound is really played.
    bool isOpen() const { return open_; }
    void setMuted(bool muted) override;
    // Sound files decoded so far: once on a file's first play, again when it is played
    // after it was dropped to keep within the budget.
    size_t decodedEffects() const { return decodes_; }
    // The samples kept decoded now.
    size_t decodedBytes() const { return bytes_; }

protected:
    void startMusic(const std::string& path, bool loop) override;
    void haltMusic() override;
    void applyMusicVolume(float volume) override;
    bool musicPlaying() const override;
    void startEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) override;
    void haltEffect(unsigned id) override;
    void haltAllEffects() override;

private:
    // The decoded file, decoded now if it is not kept; a file that does not decode is
    // remembered as null (reported once, not decoded again).
    Mix_Chunk* chunk(const std::string& path);
    Mix_Chunk* decode(const std::string& path);
    // Drops the least recently played effects, other than `keep` and those playing, until
    // the rest fit in the budget.
    void trim(const Mix_Chunk* keep);
    bool playing(const Mix_Chunk* chunk) const;
    int playOnFreeChannel(Mix_Chunk* chunk, bool loop);

    bool open_ = false;
    bool play_ = true;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    struct Decoded {
        Mix_Chunk* chunk = nullptr;
        uint64_t lastPlayed = 0;
    };
    std::unordered_map<std::string, Decoded> chunks_;
    size_t budget_;
    size_t bytes_ = 0;
    uint64_t plays_ = 0;
    size_t decodes_ = 0;
    // Music checked by decoding it whole when nothing plays: each file once.
    std::unordered_set<std::string> checkedMusic_;
    // The effect id each mixer channel plays (or last played), 0 for none.
    std::vector<unsigned> channelIds_;
};

} // namespace engine
