// Scene files with their includes and timelines. The input is up to three files,
// "F0.csb", "F1.csb" and "F2.csb", split at lines of "---"; they may include each other
// and the game's own files.
#include "engine/scenefile/scenefile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    std::string_view in = fuzz::text(data, size);
    for (int i = 0; i < 3; ++i) {
        size_t cut = in.find("\n---\n");
        fuzz::write("F" + std::to_string(i) + ".csb", in.substr(0, cut));
        in = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 5);
    }
    engine::files().clearCache();
    engine::clearSceneFileCache();
    engine::NodePtr root = engine::loadSceneTree("F0.csb");
    engine::TimelinePtr timeline = engine::loadTimeline("F0.csb");
    root->runAction(timeline);
    timeline->gotoFrameAndPause(0);
    for (const std::string& name : timeline->animationNames()) timeline->play(name, false);
    for (int i = 0; i < 3; ++i) engine::director().tick();
    return 0;
}
