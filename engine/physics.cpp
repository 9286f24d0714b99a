/*
 * Builds edge-box bodies and registers them with a world, which shares ownership of each body but
 * only points at its node.
 */
#include "engine/physics.h"

namespace engine {

std::shared_ptr<PhysicsBody> PhysicsBody::createEdgeBox(Size size, PhysicsMaterial material, float edgeWidth,
                                                        Vec2 offset) {
    auto body = std::make_shared<PhysicsBody>();
    body->size_ = size;
    body->material_ = material;
    body->edgeWidth_ = edgeWidth;
    body->offset_ = offset;
    return body;
}

void PhysicsWorld::addBody(std::shared_ptr<PhysicsBody> body, Node* node) {
    // A null body is dropped, so bodies() holds no null entries.
    if (!body) return;
    body->node_ = node;
    bodies_.push_back(std::move(body));
}

} // namespace engine
