/*
 * Turns one parsed JSON value into an engine type, or refuses it. The number, bool and string
 * readers check the value's type; the vector, size, rectangle and color-list readers go through
 * floats(), which takes an array of exactly the right length and reads each item with asFloat.
 * Checks come before the conversion and the result is written last, so a false return leaves the
 * caller's value as it was.
 */
#include "engine/scenefile/json_values.h"

#include <cmath>

namespace engine::json_values {

bool asFloat(JsonRef v, float& out) {
    if (!v.isNumber()) return false;
    double d = v.number();
    // 3.0e38 lies just under the largest float (about 3.4e38), so the narrowing below cannot
    // overflow.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
    out = float(d);
    return true;
}

bool asInt(JsonRef v, int& out) {
    if (!v.isNumber()) return false;
    double d = v.number();
    if (!std::isfinite(d) || d != std::floor(d) || d < INT32_MIN || d > INT32_MAX) return false;
    out = int(d);
    return true;
}

bool asBool(JsonRef v, bool& out) {
    if (!v.isBool()) return false;
    out = v.boolean();
    return true;
}

bool asString(JsonRef v, std::string& out) {
    if (!v.isString()) return false;
    out = std::string(v.string());
    return true;
}

namespace {
// n may be at most 4, the size of tmp.
bool floats(JsonRef v, float* out, size_t n) {
    if (!v.isArray() || v.size() != n) return false;
    float tmp[4];
    for (size_t i = 0; i < n; ++i)
        if (!asFloat(v[i], tmp[i])) return false;
    for (size_t i = 0; i < n; ++i) out[i] = tmp[i];
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

bool asVec2(JsonRef v, Vec2& out) {
    float f[2];
    if (!floats(v, f, 2)) return false;
    out = {f[0], f[1]};
    return true;
}

bool asSize(JsonRef v, Size& out) {
    float f[2];
    if (!floats(v, f, 2) || f[0] < 0 || f[1] < 0) return false;
    out = {f[0], f[1]};
    return true;
}

bool asRect(JsonRef v, Rect& out) {
    float f[4];
    if (!floats(v, f, 4) || f[2] < 0 || f[3] < 0) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool asScale(JsonRef v, Vec2& out) {
    float s;
    if (asFloat(v, s)) {
        out = {s, s};
        return true;
    }
    return asVec2(v, out);
}

bool asColor(JsonRef v, Color3& out) {
    if (v.isString()) {
        std::string_view s = v.string();
        if (s.size() != 7 || s[0] != '#') return false;
        int d[6];
        // "#ff8000" gives the digits 15 15, 8 0, 0 0 and so 255, 128, 0.
        for (size_t i = 0; i < 6; ++i)
            if ((d[i] = hexDigit(s[i + 1])) < 0) return false;
        out = {uint8_t(d[0] * 16 + d[1]), uint8_t(d[2] * 16 + d[3]), uint8_t(d[4] * 16 + d[5])};
        return true;
    }
    float f[3];
    if (!floats(v, f, 3)) return false;
    // Tested before rounding: 254.6 becomes 255 but 255.2 is refused, so the casts to uint8_t
    // cannot wrap.
    for (float c : f)
        if (c < 0 || c > 255) return false;
    out = {uint8_t(std::lround(f[0])), uint8_t(std::lround(f[1])), uint8_t(std::lround(f[2]))};
    return true;
}

bool asOpacity(JsonRef v, uint8_t& out) {
    float f;
    if (!asFloat(v, f) || f < 0 || f > 255) return false;
    out = uint8_t(std::lround(f));
    return true;
}

} // namespace engine::json_values
