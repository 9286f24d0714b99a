#pragma once
// A stage for engine tests: its own director, a recorded trace and a running scene.
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/sprite.h"
#include "engine/trace.h"

namespace test {

class Stage {
public:
    Stage() {
        engine::setDirector(&director);
        engine::trace().setClock([this] { return director.time(); });
        engine::trace().setSink([this](const engine::Json& e) { events.push_back(e); });
        scene = engine::Scene::create();
        director.runWithScene(scene);
    }
    ~Stage() {
        director.end();
        engine::trace().setSink(nullptr);
        engine::trace().setClock(nullptr);
        engine::setDirector(nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) director.tick();
    }
    // Design coordinates in, as a finger on the screen would give them.
    void down(float x, float y, int id = 0) { director.events().touchBegan(id, director.designToView({x, y})); }
    void move(float x, float y, int id = 0) { director.events().touchMoved(id, director.designToView({x, y})); }
    void up(float x, float y, int id = 0) { director.events().touchEnded(id, director.designToView({x, y})); }
    void tap(float x, float y) {
        down(x, y);
        up(x, y);
    }
    // A sprite of the picture at a design position, on the scene or on `parent`.
    engine::SpritePtr addSprite(engine::TexturePtr texture, engine::Vec2 position, engine::Node* parent = nullptr) {
        auto s = engine::Sprite::create(std::move(texture));
        s->setPosition(position);
        (parent ? parent : static_cast<engine::Node*>(scene.get()))->addChild(s);
        return s;
    }
    std::vector<engine::Json> eventsOf(const std::string& ev) const {
        std::vector<engine::Json> out;
        for (auto& e : events)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }

    engine::Director director;
    std::vector<engine::Json> events;
    engine::ScenePtr scene;
};

} // namespace test
