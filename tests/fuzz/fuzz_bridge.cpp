// Text the Java shell hands the native message handler, as it stands.
#include "base/bridge.h"
#include "engine/node.h"
#include "engine/shell.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    static bool installed = [] {
        bridge::install();
        return true;
    }();
    (void)installed;
    // Something registered under every name the game answers to, so handlers run too.
    auto target = engine::Node::create();
    for (const char* name : {"returnFromBanner", "onCloseReturn", "returnFromAD"})
        bridge::addCallback("fuzz", name, target.get(), [](engine::Node*, const engine::Json&) {});
    engine::shellLink().callNative(std::string(fuzz::text(data, size)));
    engine::director().tick();
    bridge::removeCallbacksInGroup("fuzz");
    return 0;
}
