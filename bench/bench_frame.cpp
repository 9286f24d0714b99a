// One frame of the loop over a tree of 500 nodes with 200 running actions and a touch
// dispatched to a layer listener.
#include <benchmark/benchmark.h>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/events.h"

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

// Growth with the size of the tree, 250 to 16 000 nodes: a tree of groups of ten, a moving
// action on every other node, a touch listener on every hundredth and a per-frame update
// on every fiftieth, as a busy scene has them.
namespace {

struct Forest {
    NodePtr root = Node::create();
    std::vector<std::shared_ptr<TouchListener>> listeners;

    explicit Forest(int count) {
        std::vector<Node*> parents{root.get()};
        for (int i = 0; i < count; ++i) {
            auto n = Node::create();
            n->setContentSize({20, 20});
            n->setPosition(float(i % 960), float(i % 640));
            parents[size_t(i / 10) % parents.size()]->addChild(n, i % 3);
            if (i % 10 == 0) parents.push_back(n.get());
            if (i % 2 == 0) n->runAction(repeatForever(sequence({moveBy(1, {10, 0}), moveBy(1, {-10, 0})})));
            if (i % 100 == 0) {
                auto l = TouchListener::create();
                l->onBegan = [](Touch&) { return false; };
                director().events().addListener(l, n.get());
                listeners.push_back(l);
            }
            if (i % 50 == 0) n->scheduleUpdate();
        }
    }
};

// Tearing the whole tree down: its actions, listeners and updates end with it.
void BM_TeardownTree(benchmark::State& state) {
    Director d;
    setDirector(&d);
    auto scene = Scene::create();
    d.runWithScene(scene);
    for (auto _ : state) {
        state.PauseTiming();
        auto forest = std::make_unique<Forest>(int(state.range(0)));
        scene->addChild(forest->root);
        d.tick();
        state.ResumeTiming();
        forest->root->removeFromParent();
        forest.reset();
        d.tick();  // the removed tree is released at the end of the frame
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_node"] = benchmark::Counter(double(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    d.end();
    setDirector(nullptr);
}
BENCHMARK(BM_TeardownTree)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

// A finger down and up on a tree that does not change in between.
void BM_TouchOnTree(benchmark::State& state) {
    Director d;
    setDirector(&d);
    auto scene = Scene::create();
    d.runWithScene(scene);
    Forest forest(int(state.range(0)));
    scene->addChild(forest.root);
    d.tick();
    for (auto _ : state) {
        d.events().touchBegan(0, {100, 100});
        d.events().touchEnded(0, {100, 100});
    }
    state.SetComplexityN(state.range(0));
    state.counters["per_node"] = benchmark::Counter(double(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    d.end();
    setDirector(nullptr);
}
BENCHMARK(BM_TouchOnTree)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace
