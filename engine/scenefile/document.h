#pragma once
// Scene files read once per process: the node descs and the timeline of each file, kept
// by the file's full path.
#include <memory>
#include <string>
#include <string_view>

#include "engine/scenefile/node_desc.h"
#include "engine/scenefile/timeline_data.h"

namespace engine {

struct SceneDocument {
    std::string name;  // as the game asked for it ("Spa.csb")
    std::string path;  // where it was found
    bool hasRoot = false;
    NodeDesc root;
    std::shared_ptr<const TimelineData> timeline;
};

// The document of a scene file, read and cached on first use. Null (and reported as a
// missing file in `where`) when there is no such file; a file that does not read gives a
// document with what could be read of it, its problems logged once.
std::shared_ptr<const SceneDocument> sceneDocument(std::string_view name, std::string_view where);
void clearSceneDocuments();

} // namespace engine
