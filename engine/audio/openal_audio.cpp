/*
 * Mixes effects and streamed music with OpenAL, either to a device or into memory, from where the
 * mix can go to a WAV file and a listener. Effects are decoded whole into cached buffers and
 * played on a pool of voices that grows on demand. Music cycles a few buffers through one source
 * of its own. advance() has to be called regularly: it refills the music queue and, in loopback,
 * is what makes sound time pass. The constructor makes the context current, and a null context_
 * marks the silent state that the methods test first.
 */
#include "engine/audio/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/audio/alsa_quiet.h"
#include "engine/trace.h"

namespace engine {

namespace {

constexpr size_t kFirstVoices = 16;
constexpr size_t kMostVoices = 64;
// Music is streamed in four pieces of about a third of a second each: a frame may be
// late by a second before it runs dry (and then it starts again by itself).
constexpr size_t kMusicPieces = 4;
// At 44100 Hz a piece lasts 16384 / 44100, about 0.37 seconds.
constexpr size_t kMusicPieceFrames = 16384;

ALenum formatOf(int channels) { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

template <typename F>
F extension(ALCdevice* device, const char* name) {
    return reinterpret_cast<F>(alcGetProcAddress(device, name));
}

// Writes the lowest byte first whatever the machine's own order, as WAV requires.
void putLe(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(int((v >> (8 * i)) & 0xff), f);
}

// Writes the 44 bytes before the samples. It runs twice: with 0 frames when the file is created,
// to reserve the space, and with the real count when it is closed.
void writeWavHeader(std::FILE* f, uint64_t frames) {
    constexpr uint32_t channels = 2, bytesPerSample = 2, rate = OpenAlAudio::kLoopbackRate;
    uint64_t data = frames * channels * bytesPerSample;
    // The limit leaves room for the 36 added below, so the 32-bit RIFF size cannot wrap. One
    // second is 44100 * 4 = 176400 bytes, which puts the limit at about 6.8 hours.
    auto size = uint32_t(std::min<uint64_t>(data, std::numeric_limits<uint32_t>::max() - 36));
    std::fputs("RIFF", f);
    putLe(f, 36 + size, 4);
    std::fputs("WAVEfmt ", f);
    putLe(f, 16, 4);
    putLe(f, 1, 2);  // PCM
    putLe(f, channels, 2);
    putLe(f, rate, 4);
    putLe(f, rate * channels * bytesPerSample, 4);
    putLe(f, channels * bytesPerSample, 2);
    putLe(f, bytesPerSample * 8, 2);
    std::fputs("data", f);
    putLe(f, size, 4);
}

} // namespace

OpenAlAudio::OpenAlAudio(Output output, const std::string& wavFile, size_t budgetBytes)
    : output_(output), buffers_(budgetBytes) {
    // OpenAL Soft prints its own errors on stderr (a machine without a sound card);
    // what matters reaches the log below. ALSOFT_LOGLEVEL set outside still counts.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (output == Output::Loopback) {
        // Looked up with a null device because these functions are needed before any device
        // exists.
        auto openLoopback = extension<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
        renderSamples_ = extension<LPALCRENDERSAMPLESSOFT>(nullptr, "alcRenderSamplesSOFT");
        device_ = openLoopback && renderSamples_ ? openLoopback(nullptr) : nullptr;
    } else {
        quietAlsa();  // OpenAL Soft's ALSA backend looks for a card too
        device_ = alcOpenDevice(nullptr);
    }
    if (!device_) {
        if (output == Output::Loopback) log("no sound: OpenAL does not open a loopback device");
        else logNoSoundDevice("none opens (OpenAL finds no output)");
        return;
    }
    // advance() relies on this format: two floats per frame at kLoopbackRate.
    const ALCint loopbackAttributes[] = {ALC_FREQUENCY,       kLoopbackRate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                         ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_HRTF_SOFT,           ALC_FALSE,
                                         0};
    context_ = alcCreateContext(device_, output == Output::Loopback ? loopbackAttributes : nullptr);
    if (!context_ || !alcMakeContextCurrent(context_)) {
        char why[64];
        std::snprintf(why, sizeof why, "OpenAL makes no context on it (error 0x%x)", unsigned(alcGetError(device_)));
        if (output == Output::Loopback) log("no sound: %s", why);
        else logNoSoundDevice(why);
        // Everything is taken down and nulled here, so the destructor finds no context and does
        // not release it twice.
        if (context_) alcDestroyContext(context_);
        context_ = nullptr;
        alcCloseDevice(device_);
        device_ = nullptr;
        return;
    }
    voices_.resize(kFirstVoices);
    for (Voice& v : voices_) alGenSources(1, &v.source);
    alGenSources(1, &musicSource_);
    // Relative to the listener and left at the origin, so music is not placed to a side.
    alSourcei(musicSource_, AL_SOURCE_RELATIVE, AL_TRUE);
    musicBuffers_.resize(kMusicPieces);
    alGenBuffers(ALsizei(kMusicPieces), musicBuffers_.data());
    applyMusicVolume(musicVolume());

    if (output == Output::Loopback && !wavFile.empty()) {
        wavPath_ = wavFile;
        wav_ = std::fopen(wavFile.c_str(), "wb");
        if (!wav_) {
            wavOk_ = false;
            log("sound file \"%s\" cannot be written", wavFile.c_str());
        } else {
            writeWavHeader(wav_, 0);
        }
    }
}

OpenAlAudio::~OpenAlAudio() {
    // The WAV header can only be completed while the frame count is known, so the file is finished
    // before anything else goes.
    closeWav();
    listener_ = nullptr;
    if (!context_) return;
    // Sources go before buffers, since OpenAL refuses to delete a buffer that is still attached to
    // a source. The context stays current until both are gone.
    for (Voice& v : voices_) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    alSourceStop(musicSource_);
    alSourcei(musicSource_, AL_BUFFER, 0);
    alDeleteSources(1, &musicSource_);
    alDeleteBuffers(ALsizei(musicBuffers_.size()), musicBuffers_.data());
    buffers_.clear([](ALuint buffer) { alDeleteBuffers(1, &buffer); });
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

void OpenAlAudio::closeWav() {
    if (!wav_) return;
    bool ok = std::fseek(wav_, 0, SEEK_SET) == 0;
    if (ok) writeWavHeader(wav_, wavFrames_);
    // fclose flushes what is still buffered, so its result counts as well. An earlier write
    // failure also makes the result false, but it was logged then and is not logged again.
    ok = std::fclose(wav_) == 0 && ok && wavOk_;
    wav_ = nullptr;
    if (!ok && wavOk_) log("sound file \"%s\" is incomplete: writing failed", wavPath_.c_str());
    wavOk_ = ok;
}

void OpenAlAudio::pauseDevice(bool paused) {
    // Does nothing in loopback, where no time passes unless advance() renders it.
    if (!context_ || output_ != Output::Device || !alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) return;
    auto call = extension<void(ALC_APIENTRY*)(ALCdevice*)>(device_, paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT");
    if (call) call(device_);
}

void OpenAlAudio::setMuted(bool muted) {
    Audio::setMuted(muted);
    // The listener's gain scales music and effects together, so the gains of the sources stay
    // untouched and applyMusicVolume need not look at the muted state.
    if (context_) alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
}

void OpenAlAudio::advance(double seconds) {
    if (!context_) return;
    // Comes before rendering, so the mix below finds the music queue refilled.
    feedMusic();
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (output_ != Output::Loopback || !(seconds > 0)) return;
    // Sources move on only as the mix is rendered, so it is rendered also when it is not
    // written: an effect ends when it has been heard, as on a device.
    owedFrames_ += seconds * kLoopbackRate;
    // Only whole frames can be rendered, and the fraction is carried over. Steps of 0.016 s are
    // 705.6 frames each: the first renders 705 and keeps 0.6, the second has 706.2 and renders
    // 706. Without the carry the sound would fall behind the game clock.
    auto frames = size_t(owedFrames_);
    owedFrames_ -= double(frames);
    if (frames == 0) return;
    mix_.resize(frames * 2);
    renderSamples_(device_, mix_.data(), ALCsizei(frames));
    if (!wav_ && !listener_) return;
    // Mixed as floats and rounded here, as OpenAL's own 16-bit output would be dithered:
    // silence stays all zeros.
    rendered_.resize(mix_.size());
    for (size_t i = 0; i < mix_.size(); ++i)
        rendered_[i] = int16_t(std::lround(std::clamp(mix_[i], -1.0f, 1.0f) * 32767.0f));
    // The listener is served before the byte swap below, so it gets samples in the machine's own
    // order.
    if (listener_) listener_(rendered_.data(), frames);
    if (!wav_) return;
    if constexpr (std::endian::native == std::endian::big)
        for (int16_t& s : rendered_) s = int16_t(uint16_t(s) << 8 | uint16_t(s) >> 8);
    if (std::fwrite(rendered_.data(), sizeof(int16_t), rendered_.size(), wav_) != rendered_.size()) {
        if (wavOk_) log("sound file \"%s\" cannot be written", wavPath_.c_str());
        wavOk_ = false;
    }
    wavFrames_ += frames;
}

// --- music -----------------------------------------------------------------------------

void OpenAlAudio::startMusic(const std::string& path, bool loop) {
    if (!context_) return Audio::startMusic(path, loop);
    // Also empties the source's queue. OpenAL does not let a buffer be refilled while it is
    // attached to a source.
    haltMusic();
    if (path.empty()) return;
    std::string error;
    if (!musicStream_.open(path, error)) {
        log("music \"%s\" does not decode: %s", path.c_str(), error.c_str());
        reportUndecodable(path);
        return;
    }
    musicLoop_ = loop;
    size_t queued = 0;
    for (unsigned buffer : musicBuffers_) {
        musicPiece_.clear();
        // A track shorter than four pieces queues fewer buffers, and only the queued ones
        // circulate later.
        if (musicStream_.read(musicPiece_, kMusicPieceFrames) == 0) break;
        alBufferData(buffer, formatOf(musicStream_.channels()), musicPiece_.data(),
                     ALsizei(musicPiece_.size() * sizeof(int16_t)), musicStream_.rate());
        alSourceQueueBuffers(musicSource_, 1, &buffer);
        ++queued;
    }
    if (queued == 0) {
        log("music \"%s\" does not decode: no sound in it", path.c_str());
        reportUndecodable(path);
        musicStream_.close();
        return;
    }
    musicOn_ = true;
    alSourcePlay(musicSource_);
}

// Takes back the buffers that have been heard, fills them with the next pieces and queues them
// again. Once an unlooped track has no more to read, its buffers are not queued again, so the
// queue shrinks to nothing and that marks the end.
void OpenAlAudio::feedMusic() {
    if (!musicOn_) return;
    ALint processed = 0;
    alGetSourcei(musicSource_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(musicSource_, 1, &buffer);
        musicPiece_.clear();
        size_t got = musicStream_.read(musicPiece_, kMusicPieceFrames);
        // Rewinds only when a read brings nothing, so the last short piece is played in full
        // before the track starts over.
        if (got == 0 && musicLoop_ && musicStream_.rewind()) got = musicStream_.read(musicPiece_, kMusicPieceFrames);
        if (got == 0) continue;
        alBufferData(buffer, formatOf(musicStream_.channels()), musicPiece_.data(),
                     ALsizei(musicPiece_.size() * sizeof(int16_t)), musicStream_.rate());
        alSourceQueueBuffers(musicSource_, 1, &buffer);
    }
    ALint queued = 0, state = 0;
    alGetSourcei(musicSource_, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(musicSource_, AL_SOURCE_STATE, &state);
    if (queued == 0) {
        // A track that is not looped has ended.
        musicOn_ = false;
        musicStream_.close();
    } else if (state != AL_PLAYING) {
        // Ran dry while the game was held up: go on from where it stopped.
        alSourcePlay(musicSource_);
    }
}

void OpenAlAudio::haltMusic() {
    if (!context_) return;
    alSourceStop(musicSource_);
    // Setting buffer 0 on a stopped source detaches its whole queue, played or not.
    alSourcei(musicSource_, AL_BUFFER, 0);
    musicOn_ = false;
}

void OpenAlAudio::applyMusicVolume(float volume) {
    if (context_) alSourcef(musicSource_, AL_GAIN, volume);
}

bool OpenAlAudio::musicPlaying() const { return context_ ? musicOn_ : Audio::musicPlaying(); }

// --- effects ---------------------------------------------------------------------------

unsigned OpenAlAudio::effectBuffer(const std::string& path) {
    // Runs only when the cache needs the file decoded. Buffer 0 is never a real OpenAL buffer, so
    // it stands for failure.
    auto decode = [&] {
        Pcm pcm;
        std::string error;
        if (!decodeMp3(path, pcm, error)) {
            log("sound \"%s\" does not decode: %s", path.c_str(), error.c_str());
            reportUndecodable(path);
            return std::pair<ALuint, size_t>{0, 0};
        }
        ALuint buffer = 0;
        size_t bytes = pcm.samples.size() * sizeof(int16_t);
        alGenBuffers(1, &buffer);
        alBufferData(buffer, formatOf(pcm.channels), pcm.samples.data(), ALsizei(bytes), pcm.rate);
        return std::pair{buffer, bytes};
    };
    return buffers_.get(
        path, decode, [this](ALuint buffer) { return playing(buffer); }, [this](ALuint buffer) { release(buffer); });
}

bool OpenAlAudio::playing(unsigned buffer) const {
    for (const Voice& v : voices_) {
        ALint state = 0, attached = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // A stopped source keeps its buffer attached, so the state has to be checked as well; a
        // paused one may still go on and counts as in use.
        if (state != AL_PLAYING && state != AL_PAUSED) continue;
        alGetSourcei(v.source, AL_BUFFER, &attached);
        if (ALuint(attached) == buffer) return true;
    }
    return false;
}

void OpenAlAudio::release(unsigned buffer) {
    // A buffer still set on a source (one that has stopped) cannot be deleted.
    for (const Voice& v : voices_) {
        ALint attached = 0;
        alGetSourcei(v.source, AL_BUFFER, &attached);
        if (ALuint(attached) == buffer) alSourcei(v.source, AL_BUFFER, 0);
    }
    alDeleteBuffers(1, &buffer);
}

// Takes a voice that is not playing, else adds one up to kMostVoices, else stops one that is
// playing. It does not return null, as the pool holds kFirstVoices from the start. The pointer
// holds only until the pool grows again, because push_back may move the voices.
OpenAlAudio::Voice* OpenAlAudio::freeVoice() {
    for (Voice& v : voices_) {
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) return &v;
    }
    if (voices_.size() < kMostVoices) {
        Voice v;
        alGenSources(1, &v.source);
        // When no further source can be had, the pool stays as it is and a busy voice is taken
        // instead.
        if (alGetError() == AL_NO_ERROR) {
            voices_.push_back(v);
            return &voices_.back();
        }
    }
    // Every voice busy: the sound started longest ago (a short one before a loop) makes
    // room, so the newest sound is always heard.
    Voice* oldest = nullptr;
    for (Voice& v : voices_) {
        ALint looping = 0;
        alGetSourcei(v.source, AL_LOOPING, &looping);
        if (!oldest || (looping == AL_FALSE && v.id < oldest->id)) oldest = &v;
    }
    alSourceStop(oldest->source);
    return oldest;
}

void OpenAlAudio::startEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan, float gain) {
    if (!context_) return Audio::startEffect(id, path, loop, pitch, pan, gain);
    if (path.empty()) return;
    // Decoding comes before the voice is chosen, so a broken file never cuts off a sound that is
    // playing.
    ALuint buffer = effectBuffer(path);
    if (!buffer) return;
    Voice* v = freeVoice();
    v->id = id;
    // The voice has stopped or never played, which OpenAL requires before the buffer of a source
    // may change.
    alSourcei(v->source, AL_BUFFER, ALint(buffer));
    alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(v->source, AL_GAIN, gain);
    // Keeps the pitch between half and double speed: 3.0 becomes 2.0, while NaN or infinity
    // becomes the normal 1.0.
    alSourcef(v->source, AL_PITCH, std::isfinite(pitch) ? std::clamp(pitch, 0.5f, 2.0f) : 1.0f);
    // Pan as a place on a half circle in front of the listener (mono sounds only).
    alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
    // The place is always at distance 1, so pan does not change the loudness through distance: 0.6
    // gives x 0.6 and z -0.8. Pan must lie within -1 to 1, or the root is NaN.
    alSource3f(v->source, AL_POSITION, pan, 0.0f, -std::sqrt(1.0f - pan * pan));
    alSourcePlay(v->source);
}

void OpenAlAudio::haltEffect(unsigned id) {
    if (!context_) return;
    for (Voice& v : voices_) {
        // Looks through all voices without stopping at the first match. The buffer stays attached
        // to the halted source until the voice is reused or release() detaches it.
        if (v.id != id) continue;
        alSourceStop(v.source);
        v.id = 0;
    }
}

void OpenAlAudio::haltAllEffects() {
    if (!context_) return;
    // Music has its own source outside voices_, so it plays on.
    for (Voice& v : voices_) {
        alSourceStop(v.source);
        v.id = 0;
    }
}

} // namespace engine
