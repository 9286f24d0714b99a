#pragma once
// Scene files (".csb", JSON text of our own format; see docs/scene-files.md): a node tree
// with named children, and a timeline (engine/timeline.h).
//
//   auto root = engine::loadSceneTree("Spa.csb");      // a new tree on every call
//   auto timeline = engine::loadTimeline("Spa.csb");
//   root->runAction(timeline);
//   timeline->gotoFrameAndPause(0);
//
// Each file is read once per process and kept; trees are made afresh from it.
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/node.h"
#include "engine/timeline.h"

namespace engine {

// Never null: a missing file is reported (missing "file") and gives an empty node; a file
// with faults gives what could be read of it, the faults logged once.
NodePtr loadSceneTree(const std::string& file);

// A load builds at most this many nodes (far above the biggest scene of the game), so that
// files that include each other many times over cannot build millions; the file is
// reported and what fits is built.
constexpr size_t kMaxNodesPerLoad = 50000;

// Decodes side by side, before the first of them is asked for, the pictures of these
// scene files (their includes too) and these pictures, so that a scene that knows what it
// will show waits for the longest of them, not for each in turn. Reports nothing: what is
// not found is left to the loads that follow. loadSceneTree does this for its own file.
void decodeAhead(std::initializer_list<std::string_view> sceneFiles,
                 std::initializer_list<std::string_view> pictures = {});
// The same in the background, for what a scene may show later (a popup, a panel, the next
// scene): returns at once, having read the scene files. Decoded pixels are kept until the
// budget needs their room; a later load takes them, or waits for the one in hand.
void decodeLater(std::initializer_list<std::string_view> sceneFiles,
                 std::initializer_list<std::string_view> pictures = {});

// Forgets every scene and particle file read so far (assets changed on disk).
void clearSceneFileCache();

} // namespace engine
