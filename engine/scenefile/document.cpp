/*
 * Turns scene files into documents and keeps them for later calls. A name is resolved to a full
 * path and looked up in one process-wide map; on a miss the text is parsed into a JSON tree, from
 * which the node and timeline readers fill the document. Once a path is found, even a file that
 * cannot be read yields a cached document, so callers get null only for names that do not resolve.
 */
#include "engine/scenefile/document.h"

#include <unordered_map>

#include "engine/files.h"
#include "engine/scenefile/json_values.h"
#include "engine/scenefile/problems.h"

namespace engine {

namespace {

constexpr int kFormatVersion = 1;

std::unordered_map<std::string, std::shared_ptr<const SceneDocument>>& cache() {
    static std::unordered_map<std::string, std::shared_ptr<const SceneDocument>> documents;
    return documents;
}

std::shared_ptr<SceneDocument> readDocument(const std::string& name, const std::string& text) {
    auto doc = std::make_shared<SceneDocument>();
    doc->name = name;
    Problems problems(name);
    JsonTree tree;
    std::string error;
    JsonRef json;
    // On a parse failure the reference stays empty, which the next test catches.
    if (tree.parse(text, error)) json = tree.root();
    if (!json) {
        problems.add("is not JSON text (" + error + "); nothing of it is used");
    } else if (!json.isObject()) {
        problems.add("must hold a JSON object with \"root\" and \"timeline\", not " + json.describe());
    } else {
        for (size_t i = 0; i < json.size(); ++i) {
            std::string_view key = json.key(i);
            if (key != "version" && key != "root" && key != "timeline" && key != "note")
                problems.add("\"" + std::string(key) + "\" is not a field of a scene file; ignored");
        }
        if (JsonRef v = json.find("version")) {
            int version = 0;
            // A wrong version is reported but does not stop the reading.
            if (!json_values::asInt(v, version) || version != kFormatVersion)
                problems.add("version " + v.describe() + " is not known (1 is); read as version 1");
        }
        if (JsonRef root = json.find("root")) {
            doc->root = readNodeDesc(root, "", problems);
            doc->hasRoot = true;
        } else {
            problems.add("has no \"root\" node; its tree is an empty node");
        }
        if (JsonRef tl = json.find("timeline")) doc->timeline = readTimelineData(tl, name, problems);
    }
    // Covers each way of ending up without a timeline, so users of the document need not test for
    // null.
    if (!doc->timeline) doc->timeline = emptyTimelineData(name);
    problems.flush();
    return doc;
}

} // namespace

std::shared_ptr<const SceneDocument> sceneDocument(std::string_view name, std::string_view where) {
    std::string path = files().resolveOrReport(name, "file", where);
    if (path.empty()) return nullptr;
    auto& documents = cache();
    // Keyed by path, so two names for one file share a document, which carries the name it was
    // first asked by.
    if (auto it = documents.find(path); it != documents.end()) return it->second;
    std::string fileName(name);
    std::shared_ptr<const SceneDocument> doc;
    if (auto text = files().readText(path)) {
        auto read = readDocument(fileName, *text);
        read->path = path;
        doc = read;
    } else {
        logOnce(fileName + ": cannot be read");
        // Caching an empty document means the unreadable file is not tried again until the cache
        // is cleared.
        auto empty = std::make_shared<SceneDocument>();
        empty->name = fileName;
        empty->path = path;
        empty->timeline = emptyTimelineData(fileName);
        doc = empty;
    }
    documents.emplace(path, doc);
    return doc;
}

void clearSceneDocuments() { cache().clear(); }

} // namespace engine
