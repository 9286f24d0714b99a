/*
 * Turns the JSON of one scene node, and of its children by recursion, into a NodeDesc.
 * readNodeDesc settles the kind first, because the kind decides which fields apply; it then
 * reports unknown or misplaced keys, reads the fields through Reader, and last descends into
 * "children". Faults go to the shared Problems under the node's path and do not stop the reading:
 * a bad field stays unset and the rest is still read.
 */
#include "engine/scenefile/node_desc.h"

#include <string_view>

#include "engine/scenefile/json_values.h"
#include "engine/scenefile/problems.h"

namespace engine {

using namespace json_values;

namespace {

// Deeper trees than this are certainly a generator gone wrong; refusing them keeps a
// hostile file from exhausting the stack.
constexpr int kMaxDepth = 64;

// Names must be string literals: nodeKindName hands out name.data() as a C string, which needs the
// terminating zero.
struct KindName {
    std::string_view name;
    NodeKind kind;
};
constexpr KindName kKinds[] = {{"node", NodeKind::Node},
                               {"sprite", NodeKind::Sprite},
                               {"particle", NodeKind::Particle},
                               {"widget", NodeKind::Widget},
                               {"progress", NodeKind::Progress}};

// Which node kinds a field belongs to; common fields belong to all.
enum Owner : unsigned {
    kCommon = 0,
    kSprite = 1u << 0,
    kParticle = 1u << 1,
    kWidget = 1u << 2,
    kProgress = 1u << 3,
};

// Plain nodes own no fields beyond the common ones, hence no bit. Include also gives 0 here, so
// readNodeDesc tests for it separately before calling this.
unsigned ownerBit(NodeKind kind) {
    switch (kind) {
    case NodeKind::Sprite: return kSprite;
    case NodeKind::Particle: return kParticle;
    case NodeKind::Widget: return kWidget;
    case NodeKind::Progress: return kProgress;
    case NodeKind::Node:
    case NodeKind::Include: return 0;
    }
    return 0;
}

std::string nodeLabel(const std::string& path) { return path.empty() ? "root node" : "node \"" + path + "\""; }

// Reads the fields of one node. It holds the path and the problems by reference, so both must
// outlive it.
class Reader {
public:
    Reader(JsonRef json, const std::string& path, Problems& problems)
        : json_(json), path_(path), problems_(problems) {}

    void problem(std::string_view key, std::string_view what) {
        problems_.add(nodeLabel(path_) + ": \"" + std::string(key) + "\" " + std::string(what));
    }

    // Calls read(value) when the key is present; a value of the wrong shape is reported.
    template <typename T, typename F>
    void field(std::optional<T>& out, std::string_view key, F read, std::string_view shape) {
        JsonRef v = json_.find(key);
        if (!v) return;
        // Read into a temporary, since asPercentage and asUnitPoint can write a number before
        // refusing its range: 150 for "percentage" lands in value, yet out stays empty. A key set
        // to null counts as present and is reported.
        T value{};
        if (read(v, value))
            out = value;
        else
            problem(key, std::string("must be ") + std::string(shape) + ", not " + v.describe());
    }

private:
    JsonRef json_;
    const std::string& path_;
    Problems& problems_;
};

struct FieldInfo {
    std::string_view key;
    unsigned owners; // kCommon: every kind
};
// A field needs an entry here as well as a read in readNodeDesc; without the entry its key would
// be reported as unknown even though it is read. The owners must agree with the bit tests there.
// "note" is listed so that it passes the check, but readNodeDesc does not read it.
constexpr FieldInfo kFields[] = {
    {"type", kCommon},    {"include", kCommon},  {"note", kCommon},      {"children", kCommon},
    {"name", kCommon},    {"tag", kCommon},      {"position", kCommon},  {"anchor", kCommon},
    {"size", kCommon},    {"scale", kCommon},    {"rotation", kCommon},  {"opacity", kCommon},
    {"color", kCommon},   {"visible", kCommon},  {"z", kCommon},         {"globalZ", kCommon},
    {"picture", kSprite | kProgress},            {"region", kSprite},    {"flipX", kSprite},
    {"flipY", kSprite},   {"file", kParticle},   {"active", kParticle},  {"normal", kWidget},
    {"pressed", kWidget}, {"touchEnabled", kWidget},                     {"percentage", kProgress},
    {"midpoint", kProgress},                     {"barChangeRate", kProgress},
};

const FieldInfo* fieldInfo(std::string_view key) {
    for (auto& f : kFields)
        if (f.key == key) return &f;
    return nullptr;
}

bool asPercentage(JsonRef v, float& out) { return asFloat(v, out) && out >= 0 && out <= 100; }
bool asUnitPoint(JsonRef v, Vec2& out) {
    return asVec2(v, out) && out.x >= 0 && out.x <= 1 && out.y >= 0 && out.y <= 1;
}

} // namespace

const char* nodeKindName(NodeKind kind) {
    for (auto& k : kKinds)
        if (k.kind == kind) return k.name.data();
    // Include has no entry in kKinds, as it comes from the "include" key and not from a "type"
    // name.
    return "include";
}

NodeDesc readNodeDesc(JsonRef json, const std::string& path, Problems& problems, int depth) {
    NodeDesc desc;
    if (!json.isObject()) {
        problems.add(nodeLabel(path) + " must be an object, not " + json.describe());
        return desc;
    }
    Reader r(json, path, problems);

    // A valid "include" wins over "type". With a faulty one the kind stays Node, so the block
    // below still looks at "type".
    if (JsonRef inc = json.find("include")) {
        if (inc.isString() && !inc.string().empty()) {
            desc.kind = NodeKind::Include;
            desc.include = std::string(inc.string());
            if (json.contains("type")) r.problem("type", "is ignored on an include: the included root keeps its own");
        } else {
            r.problem("include", "must be the name of a scene file, not " + inc.describe());
        }
    }
    if (desc.kind != NodeKind::Include) {
        if (JsonRef type = json.find("type")) {
            // With an unknown type the kind stays Node, and fields of other kinds are then
            // reported too: a node with type "sprit" and a "picture" gives two problems, one for
            // each key.
            bool known = false;
            for (auto& k : kKinds)
                if (type.isString() && k.name == type.string()) {
                    desc.kind = k.kind;
                    known = true;
                }
            if (!known)
                r.problem("type", "is not a node type (node, sprite, particle, widget, progress): made a plain node");
        }
    }

    // Unknown fields are usually misspelt ones, which would otherwise fail silently.
    for (size_t i = 0; i < json.size(); ++i) {
        const std::string_view key = json.key(i);
        const FieldInfo* info = fieldInfo(key);
        if (!info)
            r.problem(key, "is not a node field; ignored");
        else if (info->owners != kCommon && desc.kind != NodeKind::Include && !(info->owners & ownerBit(desc.kind)))
            r.problem(key, std::string("does not apply to a node of type ") + nodeKindName(desc.kind) + "; ignored");
    }

    r.field(desc.name, "name", asString, "a string");
    r.field(desc.tag, "tag", asInt, "a whole number");
    r.field(desc.position, "position", asVec2, "[x, y]");
    r.field(desc.anchor, "anchor", asVec2, "[x, y]");
    r.field(desc.size, "size", asSize, "[width, height]");
    r.field(desc.scale, "scale", asScale, "a number or [x, y]");
    r.field(desc.rotation, "rotation", asFloat, "a number of degrees");
    r.field(desc.opacity, "opacity", asOpacity, "a number from 0 to 255");
    r.field(desc.color, "color", asColor, "[r, g, b] or \"#rrggbb\"");
    r.field(desc.visible, "visible", asBool, "true or false");
    r.field(desc.z, "z", asInt, "a whole number");
    r.field(desc.globalZ, "globalZ", asFloat, "a number");

    // An include gets all bits, since the type of the included root is not known here; its sprite,
    // particle, widget and progress fields are all read. For a progress bar the bit is 8, so
    // "picture" is read but "region" is not.
    const unsigned bit = desc.kind == NodeKind::Include ? ~0u : ownerBit(desc.kind);
    if (bit & (kSprite | kProgress)) r.field(desc.picture, "picture", asString, "a picture name");
    if (bit & kSprite) {
        r.field(desc.region, "region", asRect, "[x, y, width, height]");
        r.field(desc.flipX, "flipX", asBool, "true or false");
        r.field(desc.flipY, "flipY", asBool, "true or false");
    }
    if (bit & kParticle) {
        r.field(desc.particleFile, "file", asString, "a particle file name");
        r.field(desc.active, "active", asBool, "true or false");
        // An include passes the bit test too, but need not name a particle file.
        if (desc.kind == NodeKind::Particle && !desc.particleFile)
            r.problem("file", "is missing: the particle node stays empty");
    }
    if (bit & kWidget) {
        r.field(desc.normal, "normal", asString, "a picture name");
        r.field(desc.pressed, "pressed", asString, "a picture name");
        r.field(desc.touchEnabled, "touchEnabled", asBool, "true or false");
    }
    if (bit & kProgress) {
        r.field(desc.percentage, "percentage", asPercentage, "a number from 0 to 100");
        r.field(desc.midpoint, "midpoint", asUnitPoint, "[x, y] within 0..1");
        r.field(desc.barChangeRate, "barChangeRate", asUnitPoint, "[x, y] within 0..1");
    }

    // The root is at depth 0, so nodes down to depth 64 are read and only the children of those at
    // 64 are dropped.
    if (JsonRef kids = json.find("children")) {
        if (!kids.isArray()) {
            r.problem("children", "must be a list of nodes, not " + kids.describe());
        } else if (depth >= kMaxDepth) {
            r.problem("children", "nest deeper than " + std::to_string(kMaxDepth) + " levels; left out");
        } else {
            desc.children.reserve(kids.size());
            for (size_t i = 0; i < kids.size(); ++i) {
                JsonRef child = kids[i];
                // The name only labels messages here: the third child of "girl", when it has no
                // name, becomes "girl/#2".
                std::string name(child.find("name").string());
                if (name.empty()) name = "#" + std::to_string(i);
                std::string childPath = path.empty() ? name : path + "/" + name;
                desc.children.push_back(readNodeDesc(child, childPath, problems, depth + 1));
            }
        }
    }
    return desc;
}

} // namespace engine
