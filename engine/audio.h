#pragma once
// The audio engine: one background music track and sound effects with ids.
//
// Audio does the bookkeeping that every backend shares (effect ids, volume, the music
// track, file lookup through files(), missing-file reports and the trace events `effect`,
// `effect_stop` and `music`), so a silent run traces exactly what a loud one does.
// Backends only make sound: MixerAudio (engine/audio/mixer_audio.h) on SDL2_mixer,
// OpenAlAudio (engine/audio/openal_audio.h) on OpenAL Soft, the phone's, and SilentAudio,
// which plays nothing (headless runs and tests).
#include <string>
#include <unordered_map>

namespace engine {

class Audio {
public:
    Audio() = default;
    virtual ~Audio() = default;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Replaces the music track. A missing file is reported and leaves no music playing.
    void playMusic(const std::string& file, bool loop);
    // Stops the music; the track stays loaded, so playing it again starts at once.
    void stopMusic();
    // 0..1 (clamped); kept across tracks.
    void setMusicVolume(float volume);
    float musicVolume() const { return volume_; }
    bool isMusicPlaying() const { return musicPlaying(); }
    // The file of the last playMusic, empty before the first.
    const std::string& musicFile() const { return musicFile_; }
    // How many times playMusic has been called: tells whose track is the one playing.
    unsigned musicPlays() const { return musicPlays_; }

    // Starts an effect and returns its id (1, 2, 3, ...), also when the file is missing
    // (reported). Pan is -1 (left) .. 1 (right), gain 0..1; pitch is applied where the
    // backend can (OpenAL: 0.5..2; the mixer cannot, and the game asks only for 1).
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0, float gain = 1);
    // Id 0 (the id of an effect that was never started) does nothing.
    void stopEffect(unsigned id);
    void stopAllEffects();
    // Whether an effect has been started since the last stopAllEffects (it may have ended
    // by itself since: effects have no length here, so a silent run traces as a loud one).
    bool effectsStartedSinceStop() const { return startedSinceStop_; }

    // The host's controls, not the game's. Muted: nothing is heard, while everything the
    // game asks for goes on (and is traced) as before and is heard again when unmuted.
    virtual void setMuted(bool muted) { muted_ = muted; }
    bool muted() const { return muted_; }
    // Once a frame, the game time that passed: a backend that streams or renders does it here.
    virtual void advance(double seconds) { (void)seconds; }

protected:
    // What a backend does with a call, after the bookkeeping. `path` is the resolved full
    // path, empty when the file was not found. The defaults play nothing.
    virtual void startMusic(const std::string& path, bool loop) { (void)path, (void)loop; }
    virtual void haltMusic() {}
    virtual void applyMusicVolume(float volume) { (void)volume; }
    // Default: playing from playMusic (of a file that exists) until stopMusic.
    virtual bool musicPlaying() const { return musicStarted_; }
    virtual void startEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) {
        (void)id, (void)path, (void)loop, (void)pitch, (void)pan, (void)gain;
    }
    virtual void haltEffect(unsigned id) { (void)id; }
    virtual void haltAllEffects() {}

    // A backend that cannot decode a found file reports it as the game asked for it, as
    // a missing one is reported.
    void reportUndecodable(const std::string& path);

private:
    std::unordered_map<std::string, std::string> nameOfPath_;
    unsigned nextId_ = 1;
    float volume_ = 1;
    std::string musicFile_;
    unsigned musicPlays_ = 0;
    bool musicStarted_ = false;
    bool startedSinceStop_ = false;
    bool muted_ = false;
};

// Plays nothing; every call is still counted and traced.
class SilentAudio final : public Audio {};

// The audio engine of the running game (not owned). Until a host installs one, and after
// setAudio(nullptr), a SilentAudio of the process is used.
Audio& audio();
void setAudio(Audio* audio);

} // namespace engine
