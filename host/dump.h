#pragma once
// The `dump` line: a node tree as JSON, hidden nodes included.
#include "engine/node.h"
#include "engine/trace.h"

namespace host {

// {name, kind, tag (when set), visible, opacity, pos, scale, rotation, box, picture
// (sprites), children}. pos is in the parent's space, box in design coordinates.
engine::Json dumpTree(engine::Node& node);

} // namespace host
