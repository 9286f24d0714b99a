#pragma once
// A node of a scene file as read from the file: what to make and which fields the file
// sets. Trees are made from it afresh on every load.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/scenefile/json_tree.h"

namespace engine {

class Problems;

enum class NodeKind { Node, Sprite, Particle, Widget, Progress, Include };

const char* nodeKindName(NodeKind kind);

struct NodeDesc {
    NodeKind kind = NodeKind::Node;
    std::string include; // the file whose tree this node is (Include)

    std::optional<std::string> name;
    std::optional<int> tag;
    std::optional<Vec2> position, anchor, scale;
    std::optional<Size> size;
    std::optional<float> rotation, globalZ;
    std::optional<uint8_t> opacity;
    std::optional<Color3> color;
    std::optional<bool> visible;
    std::optional<int> z;

    // sprite (picture also for progress bars)
    std::optional<std::string> picture;
    std::optional<Rect> region;
    std::optional<bool> flipX, flipY;
    // particle
    std::optional<std::string> particleFile;
    std::optional<bool> active;
    // widget
    std::optional<std::string> normal, pressed;
    std::optional<bool> touchEnabled;
    // progress bar
    std::optional<float> percentage;
    std::optional<Vec2> midpoint, barChangeRate;

    std::vector<NodeDesc> children;
};

// Reads one node and its children. `path` names the node in messages ("girl/MainBone").
NodeDesc readNodeDesc(JsonRef json, const std::string& path, Problems& problems, int depth = 0);

} // namespace engine
