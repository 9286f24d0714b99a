#pragma once
// Easing curves, shared by the eased actions and the key frames of scene-file timelines
// (a key frame's ease shapes the way from that key to the next one).
#include <optional>
#include <string_view>

namespace engine {

enum class Ease {
    Linear,
    Constant, // holds the key's value until the next key
    SineIn,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
};

// "linear", "cubicInOut", ...; nothing for a name we do not know.
std::optional<Ease> easeByName(std::string_view name);
// The names, comma separated, for error messages and documentation.
const char* easeNames();
// The eased fraction for t in 0..1 (back eases leave 0..1 on the way).
float applyEase(Ease ease, float t);

} // namespace engine
