// Node paths ("@a/#3/../b"), parsed and looked up in a small tree.
#include "host/node_path.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and shared by the later ones, which only look nodes up in it.
    static engine::NodePtr scene = [] {
        auto s = engine::Node::create();
        auto a = engine::Node::create();
        a->setName("a");
        a->setTag(3);
        auto b = engine::Node::create();
        b->setName("b");
        b->setVisible(false);
        a->addChild(b, 0);
        s->addChild(a, 0);
        return s;
    }();
    std::string error;
    // Only text that parses is looked up; the result is ignored, as a run fails by crashing.
    if (auto path = host::parseNodePath(fuzz::text(data, size), error)) host::findNode(scene.get(), *path);
    return 0;
}
