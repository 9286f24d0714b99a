#pragma once
// Node paths of scripts: "@a/#3/../b". Each segment is a node name, "#N" for the node of
// tag N, or ".." for the parent of the node found so far. The first segment is searched
// among all nodes of the scene, each further one among the descendants of the node found
// before it; among several matches a shown one (the node and all its ancestors visible)
// wins over a hidden one, then the one nearest the root, then the first in child order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"

namespace host {

struct PathSegment {
    enum class Kind { Name, Tag, Parent };
    Kind kind = Kind::Name;
    std::string name;
    int tag = 0;
    bool operator==(const PathSegment&) const = default;
};

struct NodePath {
    std::string text;  // as written, with the '@'
    std::vector<PathSegment> segments;
};

// Parses "@..." into segments; on failure says why in `error`.
std::optional<NodePath> parseNodePath(std::string_view text, std::string& error);

// The node the path names in the tree of `scene`, or null.
engine::Node* findNode(engine::Node* scene, const NodePath& path);

// Centre of the node's bounding box in design coordinates.
engine::Vec2 nodeCentre(const engine::Node& node);

} // namespace host
