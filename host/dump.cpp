/*
 * Walks a node tree depth first and returns it as nested JSON objects, one per node, reading the
 * nodes without changing them. Numbers from floats pass through r3 before they are stored.
 */
#include "host/dump.h"

#include <cmath>

#include "engine/sprite.h"

namespace host {

namespace {
// Floats rounded to thousandths, so dumps read well and compare equal across runs.
double r3(float v) { return std::round(double(v) * 1000) / 1000; }
} // namespace

engine::Json dumpTree(engine::Node& node) {
    engine::Json j = engine::Json::object();
    j["name"] = node.name();
    j["kind"] = node.kind();
    // Left out when unset, so a reader must not expect the key on every node.
    if (node.tag() != engine::kNoTag) j["tag"] = node.tag();
    j["visible"] = node.isVisible();
    j["opacity"] = node.opacity();
    // A braced list of plain numbers becomes a JSON array, here [x, y].
    j["pos"] = {r3(node.position().x), r3(node.position().y)};
    j["scale"] = {r3(node.scaleX()), r3(node.scaleY())};
    j["rotation"] = r3(node.rotation());
    engine::Rect box = node.worldBoundingBox();
    j["box"] = {r3(box.origin.x), r3(box.origin.y), r3(box.size.width), r3(box.size.height)};
    // The cast also matches classes derived from Sprite; other nodes get no "picture" key.
    if (auto* sprite = dynamic_cast<engine::Sprite*>(&node)) j["picture"] = sprite->picture();
    engine::Json kids = engine::Json::array();
    // Keeps the order of children(), which is not the full drawing order. A leaf gets an empty
    // array, so "children" is always present.
    for (const auto& child : node.children()) kids.push_back(dumpTree(*child));
    j["children"] = std::move(kids);
    return j;
}

} // namespace host
