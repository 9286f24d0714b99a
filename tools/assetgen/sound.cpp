/*
 * Turns a sound description into 16-bit samples. Melodies go through tune and the other kinds
 * through bursts, and both fill a buffer of doubles without caring about its level. A last pass
 * finds the loudest sample and scales the whole buffer from it. Pitch is kept as running phases in
 * cycles, advanced by frequency times dt per sample, so a changing frequency never makes the
 * waveform jump.
 */
#include "tools/assetgen/sound.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Just the fraction of the phase counts, so callers let it grow. Triangle starts at -1 and peaks
// at p = 0.5; dividing by tanh(4) brings the softened square back to a peak of 1.
double oscillator(Wave wave, double phase) {  // phase in cycles
    double p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * p);
    case Wave::Triangle: return 1.0 - 4.0 * std::abs(p - 0.5);
    case Wave::Square: return std::tanh(4.0 * std::sin(kTwoPi * p)) / std::tanh(4.0);
    }
    return 0;
}

// Loudness of a burst at time t (seconds) of its length: held bursts ramp in and out
// quickly (so they loop without clicks), hits strike and fade.
double envelope(Envelope kind, double t, double length) {
    if (t < 0 || t >= length) return 0;
    if (kind == Envelope::Held) {
        // Capping the ramps at a quarter of the length lets short bursts reach full level: 0.02 s
        // gives two ramps of 0.005 s.
        double ramp = std::min(0.03, length / 4);
        double in = std::min(1.0, t / std::min(0.01, length / 4));
        double out = std::min(1.0, (length - t) / ramp);
        return std::min(in, out);
    }
    double attack = std::min(0.003, length / 10);
    double rise = std::min(1.0, t / attack);
    // The decay alone ends near exp(-5), about 0.007, so this brings the end down to zero.
    double tail = std::min(1.0, (length - t) / std::min(0.01, length / 10));
    return rise * std::exp(-5.0 * t / length) * tail;
}

// Fixed-seed white noise with a two-pole low-pass filter.
class Noise {
public:
    // A zero state would stay zero through the shifts and xors, hence the replacement seed.
    Noise(std::uint32_t seed, double cutoff, int rate)
        : state_(seed ? seed : 0x2545f491u), k_(1.0 - std::exp(-kTwoPi * cutoff / rate)) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        double white = static_cast<double>(state_) / 2147483648.0 - 1.0;
        low1_ += k_ * (white - low1_);
        low2_ += k_ * (low1_ - low2_);
        return low2_;
    }

private:
    std::uint32_t state_;
    double k_, low1_ = 0, low2_ = 0;
};

double semitones(double base, double steps) { return base * std::pow(2.0, steps / 12.0); }

std::vector<double> bursts(const SoundDesc& s, std::size_t count) {
    std::vector<double> out(count, 0.0);
    const double segment = s.duration / s.repeat;
    // Repeated bursts leave a gap after each one, so they are heard as separate.
    const double length = s.repeat > 1 ? segment * 0.7 : segment;
    const double dt = 1.0 / s.rate;
    Noise noise(s.seed, s.cutoff, s.rate);
    std::vector<double> phases(std::max<std::size_t>(1, s.notes.size()), 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) * dt;
        // Rounding in the division could reach s.repeat, so the index is capped. With 1 s and 2
        // repeats, t = 0.6 gives index 1 and local 0.1.
        int index = std::min(s.repeat - 1, static_cast<int>(t / segment));
        double local = t - index * segment;
        if (local >= length) continue;
        double value = 0;
        switch (s.kind) {
        case SoundKind::Tone:
            phases[0] += s.freq * dt;
            value = oscillator(s.wave, phases[0]);
            break;
        case SoundKind::Chirp:
            // The pitch moves by equal ratios: from 200 to 800 it passes 400 halfway. Both
            // frequencies must be nonzero and of the same sign.
            phases[0] += s.freq * std::pow(s.to / s.freq, local / length) * dt;
            value = oscillator(s.wave, phases[0]);
            break;
        case SoundKind::Chord:
            for (std::size_t n = 0; n < s.notes.size(); ++n) {
                if (!s.notes[n]) continue;
                phases[n] += semitones(s.freq, *s.notes[n]) * dt;
                value += oscillator(s.wave, phases[n]) / static_cast<double>(s.notes.size());
            }
            break;
        case SoundKind::Noise:
            value = noise.next();
            break;
        case SoundKind::Tune:
            break;
        }
        out[i] = value * envelope(s.envelope, local, length);
    }
    return out;
}

// The notes one after another, each plucked, over a soft bass on the base note.
std::vector<double> tune(const SoundDesc& s, std::size_t count) {
    std::vector<double> out(count, 0.0);
    // The notes must not be empty, here and for the modulo below. A given beat may make them start
    // over before the duration ends.
    const double beat = s.beat > 0 ? s.beat : s.duration / static_cast<double>(s.notes.size());
    const double dt = 1.0 / s.rate;
    double melody = 0, bass = 0;
    for (std::size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) * dt;
        auto step = static_cast<std::size_t>(t / beat);
        double local = t - static_cast<double>(step) * beat;
        const std::optional<double>& note = s.notes[step % s.notes.size()];
        double value = 0;
        // A rest holds the melody's phase while the bass plays on.
        if (note) {
            melody += semitones(s.freq, *note) * dt;
            value += oscillator(s.wave, melody) * envelope(Envelope::Hit, local, beat);
        }
        // Rounds step down to an even number, so the bass is struck every second beat: step 3
        // counts from beat 2.
        double bar = t - static_cast<double>(step / 2 * 2) * beat;
        bass += s.freq / 2 * dt;
        value += 0.35 * oscillator(Wave::Triangle, bass) * envelope(Envelope::Hit, bar, 2 * beat);
        out[i] = value * envelope(Envelope::Held, t, s.duration);
    }
    return out;
}

}  // namespace

std::vector<std::int16_t> synthesize(const SoundDesc& desc) {
    auto count = static_cast<std::size_t>(std::lround(desc.duration * desc.rate));
    std::vector<double> wave = desc.kind == SoundKind::Tune ? tune(desc, count) : bursts(desc, count);
    double peak = 0;
    for (double v : wave) peak = std::max(peak, std::abs(v));
    // Silence has no peak to divide by and stays silent.
    double gain = peak > 0 ? desc.volume / peak : 0;
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(wave[i] * gain, -1.0, 1.0) * 32767.0));
    return samples;
}

}  // namespace assetgen
