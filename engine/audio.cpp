/*
 * Keeps the state that audio backends share and passes requests on to them. A play, stop or volume
 * call updates that state, emits its trace event and then calls a virtual hook such as startMusic
 * or startEffect. The trace comes before the hook, so it does not depend on what the backend does.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/files.h"
#include "engine/trace.h"

namespace engine {

namespace {

Audio* installed = nullptr;

// Volumes arrive as floats; three decimals keep 0.3 from reading 0.30000001192 in traces.
double traceVolume(float v) { return std::round(double(v) * 1000) / 1000; }

} // namespace

void Audio::playMusic(const std::string& file, bool loop) {
    std::string path = files().resolveOrReport(file, "file", "sound");
    // Keeps the first name that led to this path, for reportUndecodable to look up.
    if (!path.empty()) nameOfPath_.try_emplace(path, file);
    musicFile_ = file;
    ++musicPlays_;
    musicStarted_ = !path.empty();
    trace().emit("music", {{"op", "play"}, {"file", file}});
    startMusic(path, loop);
}

void Audio::stopMusic() {
    musicStarted_ = false;
    trace().emit("music", {{"op", "stop"}});
    haltMusic();
}

void Audio::setMusicVolume(float volume) {
    // std::clamp would let NaN through, because comparisons with NaN are false.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    trace().emit("music", {{"op", "volume"}, {"volume", traceVolume(volume_)}});
    applyMusicVolume(volume_);
}

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    unsigned id = nextId_++;
    // Skips 0 when the counter wraps round, because stopEffect takes 0 as no effect.
    if (nextId_ == 0) nextId_ = 1;
    startedSinceStop_ = true;
    std::string path = files().resolveOrReport(file, "file", "sound");
    if (!path.empty()) nameOfPath_.try_emplace(path, file);
    trace().emit("effect", {{"file", file}, {"loop", loop}, {"id", id}});
    pan = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    gain = std::isnan(gain) ? 1.0f : std::clamp(gain, 0.0f, 1.0f);
    startEffect(id, path, loop, pitch, pan, gain);
    return id;
}

void Audio::stopEffect(unsigned id) {
    if (id == 0) return;
    trace().emit("effect_stop", {{"id", id}});
    haltEffect(id);
}

void Audio::stopAllEffects() {
    startedSinceStop_ = false;
    trace().emit("effect_stop", {{"all", true}});
    haltAllEffects();
}

void Audio::reportUndecodable(const std::string& path) {
    auto it = nameOfPath_.find(path);
    // A path with no recorded name is reported as it is.
    reportMissing("file", it != nameOfPath_.end() ? it->second : path, "sound");
}

Audio& audio() {
    static SilentAudio fallback;
    return installed ? *installed : fallback;
}

void setAudio(Audio* audio) { installed = audio; }

} // namespace engine
