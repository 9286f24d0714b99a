/*
 * Turns a curve name into an Ease value and computes the curve. The arithmetic is pure: nothing is
 * stored between calls, and t is used as given, without clamping. The back and bounce curves each
 * build on one helper, with Out as the In curve turned round or the reverse.
 */
#include "engine/easing.h"

#include <cmath>
#include <utility>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;

// Four parabolas of equal steepness, each moved to its own centre; neighbours meet at 1. For t =
// 0.5 the second applies: t becomes about -0.045 and the result about 0.766.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float backIn(float t, float s) { return t * t * ((s + 1) * t - s); }

constexpr std::pair<std::string_view, Ease> kNames[] = {
    {"linear", Ease::Linear},       {"constant", Ease::Constant},   {"sineIn", Ease::SineIn},
    {"sineOut", Ease::SineOut},     {"sineInOut", Ease::SineInOut}, {"quadIn", Ease::QuadIn},
    {"quadOut", Ease::QuadOut},     {"quadInOut", Ease::QuadInOut}, {"cubicIn", Ease::CubicIn},
    {"cubicOut", Ease::CubicOut},   {"cubicInOut", Ease::CubicInOut}, {"backIn", Ease::BackIn},
    {"backOut", Ease::BackOut},     {"backInOut", Ease::BackInOut}, {"bounceIn", Ease::BounceIn},
    {"bounceOut", Ease::BounceOut}, {"bounceInOut", Ease::BounceInOut},
};

} // namespace

std::optional<Ease> easeByName(std::string_view name) {
    for (auto& [n, e] : kNames)
        if (n == name) return e;
    return std::nullopt;
}

// Written by hand beside kNames: a curve added there must be added here too, or this list leaves
// it out.
const char* easeNames() {
    return "linear, constant, sineIn, sineOut, sineInOut, quadIn, quadOut, quadInOut, cubicIn, cubicOut, "
           "cubicInOut, backIn, backOut, backInOut, bounceIn, bounceOut, bounceInOut";
}

float applyEase(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear: return t;
    // The fraction stays 0 even at t = 1, so reaching the next value is up to the caller.
    case Ease::Constant: return 0;
    case Ease::SineIn: return 1 - std::cos(t * kPi / 2);
    case Ease::SineOut: return std::sin(t * kPi / 2);
    case Ease::SineInOut: return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::QuadIn: return t * t;
    case Ease::QuadOut: return -t * (t - 2);
    case Ease::QuadInOut:
        t *= 2;
        if (t < 1) return 0.5f * t * t;
        t -= 1;
        return -0.5f * (t * (t - 2) - 1);
    case Ease::CubicIn: return t * t * t;
    case Ease::CubicOut: t -= 1; return t * t * t + 1;
    case Ease::CubicInOut:
        t *= 2;
        if (t < 1) return 0.5f * t * t * t;
        t -= 2;
        return 0.5f * (t * t * t + 2);
    case Ease::BackIn: return backIn(t, kBack);
    case Ease::BackOut: return 1 - backIn(1 - t, kBack);
    case Ease::BackInOut: {
        const float s = kBack * 1.525f;
        t *= 2;
        if (t < 1) return 0.5f * backIn(t, s);
        // Now t runs from -1 to 0, mirroring the first half; both halves give 0.5 where they meet.
        t -= 2;
        return 0.5f * (t * t * ((s + 1) * t + s) + 2);
    }
    case Ease::BounceIn: return 1 - bounceOut(1 - t);
    case Ease::BounceOut: return bounceOut(t);
    case Ease::BounceInOut:
        if (t < 0.5f) return (1 - bounceOut(1 - 2 * t)) * 0.5f;
        return bounceOut(2 * t - 1) * 0.5f + 0.5f;
    }
    return t;
}

} // namespace engine
