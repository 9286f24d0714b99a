// One frame of the loop over a tree of 500 nodes with 200 running actions and a touch
// dispatched to a layer listener.
#include <benchmark/benchmark.h>

#include "engine/action.h"
#include "engine/director.h"

using namespace engine;

static void BM_Frame500Nodes200Actions(benchmark::State& state) {
    Director d;
    setDirector(&d);
    auto scene = Scene::create();
    d.runWithScene(scene);
    auto layer = Layer::create();
    scene->addChild(layer);
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 500; ++i) {
        auto n = Node::create();
        n->setContentSize({40, 40});
        n->setPosition(float(i % 960), float(i % 640));
        (i < 100 ? static_cast<Node*>(layer.get()) : nodes[size_t(i % 100)].get())->addChild(n, i % 7);
        nodes.push_back(n);
    }
    for (int i = 0; i < 200; ++i) {
        Node* n = nodes[size_t(i * 2)].get();
        switch (i % 4) {
        case 0: n->runAction(repeatForever(sequence({moveBy(1, {10, 0}), moveBy(1, {-10, 0})}))); break;
        case 1: n->runAction(repeatForever(easeBounceInOut(sequence({scaleTo(0.3f, 1.1f), scaleTo(0.3f, 1.0f)})))); break;
        case 2: n->runAction(repeatForever(rotateBy(2, 360))); break;
        default: n->runAction(repeatForever(sequence({fadeOut(0.5f), fadeIn(0.5f), delay(0.2f)}))); break;
        }
    }
    int hits = 0;
    auto l = TouchListener::create();
    l->onBegan = [&](Touch&) { return ++hits > 0; };
    d.events().addListener(l, layer.get());
    for (auto _ : state) {
        d.tick();
        d.events().touchBegan(0, {100, 100});
        d.events().touchEnded(0, {100, 100});
    }
    benchmark::DoNotOptimize(hits);
    d.end();
    setDirector(nullptr);
}
BENCHMARK(BM_Frame500Nodes200Actions)->Unit(benchmark::kMicrosecond);
