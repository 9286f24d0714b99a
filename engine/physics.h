#pragma once
// The physics world of a scene. Nothing moves in this game: the world only holds static
// edge boxes and lets scenes register contact handlers, so no simulation is run.
#include <memory>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"

namespace engine {

struct PhysicsMaterial {
    float density = 0.1f, restitution = 0.5f, friction = 0.5f;
};

class PhysicsBody {
public:
    // A rectangle of four static edges around the node's position.
    static std::shared_ptr<PhysicsBody> createEdgeBox(Size size, PhysicsMaterial material = {},
                                                      float edgeWidth = 1, Vec2 offset = {});
    bool isDynamic() const { return false; }
    Size size() const { return size_; }
    PhysicsMaterial material() const { return material_; }
    float edgeWidth() const { return edgeWidth_; }
    Vec2 offset() const { return offset_; }
    Node* node() const { return node_; }

private:
    friend class PhysicsWorld;
    Size size_;
    PhysicsMaterial material_;
    float edgeWidth_ = 1;
    Vec2 offset_;
    Node* node_ = nullptr;
};

class PhysicsWorld {
public:
    void addBody(std::shared_ptr<PhysicsBody> body, Node* node);
    const std::vector<std::shared_ptr<PhysicsBody>>& bodies() const { return bodies_; }

private:
    std::vector<std::shared_ptr<PhysicsBody>> bodies_;
};

// A scene that holds a physics world.
class PhysicsScene : public Scene {
public:
    static std::shared_ptr<PhysicsScene> create() { return std::make_shared<PhysicsScene>(); }
    PhysicsWorld* physicsWorld() { return &world_; }
    const char* kind() const override { return "PhysicsScene"; }

private:
    PhysicsWorld world_;
};

} // namespace engine
