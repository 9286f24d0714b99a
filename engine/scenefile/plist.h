#pragma once
// XML property lists of the common particle format: one top-level <dict> of keys with
// <real>, <integer>, <string>, <true/> or <false/> values.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Problems;

struct PlistValue {
    enum class Type { Number, String, Bool, Other } type = Type::Other;
    double number = 0;
    std::string text;
};

using PlistDict = std::map<std::string, PlistValue, std::less<>>;

// Nothing when the text is not a property list with a top-level dictionary (reported).
std::optional<PlistDict> parsePlist(std::string_view text, Problems& problems);

} // namespace engine
