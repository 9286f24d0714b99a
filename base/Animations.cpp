#include "base/Animations.h"

#include "app/keys.h"
#include "engine/action.h"
#include "engine/animation.h"
#include "engine/director.h"
#include "engine/settings.h"

Animations::Animations() { engine::settings().setBool(keys::touchState, true); }

void Animations::enableSceneTouch() { engine::settings().setBool(keys::touchState, true); }
void Animations::disableSceneTouch() { engine::settings().setBool(keys::touchState, false); }
bool Animations::isSceneTouchEnable() { return engine::settings().getBool(keys::touchState, true); }

void Animations::runScene(engine::ScenePtr scene) { engine::director().replaceScene(std::move(scene), 0.5f); }
void Animations::runWithInterScene(engine::ScenePtr scene) { runScene(std::move(scene)); }

engine::Rect Animations::getChildRect(engine::Node* parent, engine::Node* child) {
    if (!parent || !child) return {};
    engine::Rect box = child->boundingBox();
    engine::Vec2 origin = parent->nodeToParent().apply(box.origin);
    return {origin.x, origin.y, box.size.width, box.size.height};
}

int Animations::getQuardent(engine::Vec2 p, engine::Vec2 q) {
    if (p.x < q.x && p.y < q.y) return 1;
    if (p.x > q.x && p.y < q.y) return 2;
    if (p.x > q.x && p.y > q.y) return 3;
    if (p.x < q.x && p.y > q.y) return 4;
    return 0;
}

void Animations::iMover(float range, engine::Node* eye, engine::Vec2 base, engine::Vec2 target) {
    if (!eye) return;
    eye->stopAllActions();
    engine::Vec2 w = eye->convertToWorldSpace(eye->position());
    engine::log("eye position  = %f,%f", double(w.x), double(w.y));
    int q = getQuardent(w, target);
    // w is a world point and the eye is placed in its parent's space, so putting the eye
    // at w when the finger is level with it (quadrant 0) throws it off the face. The
    // formula itself is continuous there (the level axis adds nothing), so it applies to
    // every quadrant. An eye on the right or top edge would divide by zero; it rests at
    // its base point.
    engine::Vec2 next = base;
    if (w.x != engine::kDesignWidth && w.y != engine::kDesignHeight) {
        next.x = base.x + (range / (engine::kDesignWidth - w.x)) * (target.x - w.x);
        next.y = base.y + (range / (engine::kDesignHeight - w.y)) * (target.y - w.y);
    }
    eye->setPosition(next);
    engine::log("%d", q);
}

void Animations::scaleUpDown(engine::Node* node, float d, float first, float second) {
    if (!node) return;
    node->runAction(engine::repeatForever(engine::easeBounceInOut(engine::sequence(
        {engine::delay(d), engine::scaleTo(d, first), engine::delay(d), engine::scaleTo(d, second)}))));
}

void Animations::playAnimation(engine::Node* node, int count, const std::string& prefix, float seconds, int repeats,
                               bool reverse) {
    if (!node) return;
    std::vector<std::string> frames;
    char name[512];
    if (!reverse) {
        for (int i = 1; i < count; ++i) {
            std::snprintf(name, sizeof name, "%s%d.png", prefix.c_str(), i);
            frames.push_back(name);
        }
    } else {
        for (int i = count - 1; i >= 0; --i) {
            std::snprintf(name, sizeof name, "%s%d.png", prefix.c_str(), i);
            frames.push_back(name);
        }
    }
    auto animation = engine::Animation::create(frames, seconds);
    // The repeat count is taken as unsigned, so -1 runs practically for ever.
    node->runAction(engine::repeat(engine::animate(animation), static_cast<unsigned>(repeats)));
}
