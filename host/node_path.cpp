/*
 * Turns the text of a node path into segments and then walks a scene tree along them. Parsing
 * rejects malformed text up front, so the walk only has to deal with nodes that are not there.
 * Each segment starts from the single node the one before it settled on, and there is no going
 * back to try another candidate.
 */
#include "host/node_path.h"

#include <charconv>
#include <deque>

namespace host {

namespace {

// The visible flag of the node and of every ancestor, as the script format defines a
// visible node (a node scaled to 0 still counts as visible there).
bool visibleInTree(const engine::Node* node) {
    for (; node; node = node->parent())
        if (!node->isVisible()) return false;
    return true;
}

// An untagged node carries kNoTag, so without the first test a path that spelled out that number
// would match every untagged node.
bool matches(const engine::Node& node, const PathSegment& seg) {
    if (seg.kind == PathSegment::Kind::Tag) return node.tag() != engine::kNoTag && node.tag() == seg.tag;
    return node.name() == seg.name;
}

// Breadth-first from `from` (itself included or not): the first shown match, else the first
// match of all. Breadth-first order already puts nearer nodes first and, at one depth,
// keeps the child order of each parent.
engine::Node* search(engine::Node* from, const PathSegment& seg, bool includeSelf) {
    // Holds the hidden fallback, which is returned only once the whole queue has been searched
    // without a shown match.
    engine::Node* firstHidden = nullptr;
    std::deque<engine::Node*> queue;
    if (includeSelf) queue.push_back(from);
    else
        for (const auto& child : from->children()) queue.push_back(child.get());
    while (!queue.empty()) {
        engine::Node* node = queue.front();
        queue.pop_front();
        if (matches(*node, seg)) {
            if (visibleInTree(node)) return node;
            if (!firstHidden) firstHidden = node;
        }
        // Children are queued even below a hidden node or a hidden match, so hidden nodes deeper
        // down can still be found.
        for (const auto& child : node->children()) queue.push_back(child.get());
    }
    return firstHidden;
}

} // namespace

std::optional<NodePath> parseNodePath(std::string_view text, std::string& error) {
    if (text.empty() || text.front() != '@') {
        error = "a node path starts with '@'";
        return std::nullopt;
    }
    NodePath path;
    path.text = std::string(text);
    std::string_view rest = text.substr(1);
    if (rest.empty()) {
        error = "empty node path '@'";
        return std::nullopt;
    }
    while (true) {
        size_t slash = rest.find('/');
        // Without a further slash, find gives npos and substr takes all that is left. A trailing
        // slash, as in "@a/", leaves an empty rest that the next round rejects as an empty
        // segment.
        std::string_view part = rest.substr(0, slash);
        PathSegment seg;
        if (part.empty()) {
            error = "empty segment in node path '" + path.text + "'";
            return std::nullopt;
        }
        if (part == "..") {
            if (path.segments.empty()) {
                error = "node path '" + path.text + "' starts with '..': there is no node yet to go up from";
                return std::nullopt;
            }
            seg.kind = PathSegment::Kind::Parent;
        } else if (part.front() == '#') {
            std::string_view digits = part.substr(1);
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seg.tag);
            // The number must use up the whole segment: "#3x" stops at the x and is refused, as is
            // a bare "#".
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
                error = "bad tag '" + std::string(part) + "' in node path '" + path.text + "' (expected #N)";
                return std::nullopt;
            }
            seg.kind = PathSegment::Kind::Tag;
        } else {
            seg.name = std::string(part);
        }
        path.segments.push_back(std::move(seg));
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    return path;
}

engine::Node* findNode(engine::Node* scene, const NodePath& path) {
    if (!scene) return nullptr;
    engine::Node* found = nullptr;
    for (const auto& seg : path.segments) {
        // Only the first segment may match the scene itself, so "@a/a" needs a second node below
        // the first. Going up from the root gives null, which ends the walk as a failed lookup.
        if (seg.kind == PathSegment::Kind::Parent) found = found ? found->parent() : nullptr;
        else found = found ? search(found, seg, false) : search(scene, seg, true);
        if (!found) return nullptr;
    }
    return found;
}

engine::Vec2 nodeCentre(const engine::Node& node) {
    engine::Rect box = node.worldBoundingBox();
    return {box.midX(), box.midY()};
}

} // namespace host
