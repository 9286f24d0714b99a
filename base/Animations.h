#pragma once
// The middle layer of every scene: the global scene-touch switch, scene changes, and the
// small node helpers (hit rectangles, eyes that follow a point, pulsing, picture loops).
#include <string>

#include "base/Music.h"
#include "base/loadBanner.h"

class Animations : public loadBanner {
public:
    Animations();

    void enableSceneTouch();
    void disableSceneTouch();
    bool isSceneTouchEnable();

    void runScene(engine::ScenePtr scene);
    void runWithInterScene(engine::ScenePtr scene);

    // The child's box with its origin carried into the space the parent is placed in.
    engine::Rect getChildRect(engine::Node* parent, engine::Node* child);
    void iMover(float range, engine::Node* eye, engine::Vec2 base, engine::Vec2 target);
    int getQuardent(engine::Vec2 p, engine::Vec2 q);
    void scaleUpDown(engine::Node* node, float duration, float first, float second);
    void playAnimation(engine::Node* node, int count, const std::string& prefix, float seconds, int repeats,
                       bool reverse);

    Music sound;
};
