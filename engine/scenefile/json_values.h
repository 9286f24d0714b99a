#pragma once
// Reading typed values out of a JSON tree: each reader says whether the value had the
// shape it wants and leaves `out` alone when it had not.
#include <cstdint>
#include <string>

#include "engine/geometry.h"
#include "engine/scenefile/json_tree.h"

namespace engine::json_values {

bool asFloat(JsonRef v, float& out);
// Whole numbers only (3 or 3.0, not 3.5).
bool asInt(JsonRef v, int& out);
bool asBool(JsonRef v, bool& out);
bool asString(JsonRef v, std::string& out);
// [x, y]
bool asVec2(JsonRef v, Vec2& out);
// [width, height], neither negative
bool asSize(JsonRef v, Size& out);
// [x, y, width, height]
bool asRect(JsonRef v, Rect& out);
// A number (both axes) or [x, y].
bool asScale(JsonRef v, Vec2& out);
// [r, g, b] of 0..255 or "#rrggbb".
bool asColor(JsonRef v, Color3& out);
// 0..255
bool asOpacity(JsonRef v, uint8_t& out);

} // namespace engine::json_values
