/*
 * Parses a property list with tinyxml2 and copies its top-level dictionary into a PlistDict.
 * parsePlist walks the elements in pairs, a key element with the one after it, and valueOf
 * converts the second. Text that is not XML or has no dictionary fails as a whole; a stray element
 * or a key without a value is reported and skipped.
 */
#include "engine/scenefile/plist.h"

#include <cstring>

#include <tinyxml2.h>

#include "engine/scenefile/problems.h"

namespace engine {

namespace {

PlistValue valueOf(const tinyxml2::XMLElement& e) {
    PlistValue v;
    const char* tag = e.Name();
    if (std::strcmp(tag, "real") == 0 || std::strcmp(tag, "integer") == 0) {
        double d = 0;
        if (e.QueryDoubleText(&d) == tinyxml2::XML_SUCCESS) {
            v.type = PlistValue::Type::Number;
            v.number = d;
        } else {
            // The type stays Other, so a real or integer that does not parse is not taken for a
            // number.
            v.text = e.GetText() ? e.GetText() : "";
        }
    } else if (std::strcmp(tag, "string") == 0) {
        v.type = PlistValue::Type::String;
        v.text = e.GetText() ? e.GetText() : "";
    } else if (std::strcmp(tag, "true") == 0 || std::strcmp(tag, "false") == 0) {
        v.type = PlistValue::Type::Bool;
        v.number = tag[0] == 't' ? 1 : 0;
    }
    return v;
}

} // namespace

std::optional<PlistDict> parsePlist(std::string_view text, Problems& problems) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        problems.add(std::string("is not an XML property list: ") + doc.ErrorStr());
        return std::nullopt;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    // A bare dict is accepted when there is no plist element around it.
    const tinyxml2::XMLElement* dict = root ? root->FirstChildElement("dict") : doc.FirstChildElement("dict");
    if (!dict) {
        problems.add("has no <plist><dict> at its top");
        return std::nullopt;
    }
    PlistDict out;
    for (const auto* e = dict->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Name(), "key") != 0) {
            problems.add(std::string("<") + e->Name() + "> where a <key> belongs; skipped");
            continue;
        }
        std::string key = e->GetText() ? e->GetText() : "";
        const auto* value = e->NextSiblingElement();
        if (!value || std::strcmp(value->Name(), "key") == 0) {
            problems.add("key \"" + key + "\" has no value");
            continue;
        }
        // A repeated key keeps its last value.
        out[key] = valueOf(*value);
        // Steps over the value, so that the loop goes on with the next key; otherwise the value
        // would be reported as standing where a key belongs.
        e = value;
    }
    return out;
}

} // namespace engine
