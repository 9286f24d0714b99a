#pragma once
// The second scene of every run: the publisher's animated logo with its sound and sparkle.
// It starts the promotion downloads and, about six seconds later, hands over to the main
// menu. It takes no touches.
#include "base/loadAd.h"

namespace engine {
class ParticleSystem;
class Timeline;
} // namespace engine

class Splash : public loadAd {
public:
    static engine::ScenePtr createScene();
    bool init();
    void onEnterTransitionDidFinish() override;

    // The hand-over to the main menu; only the first call does anything.
    void loadNextScene();

    engine::Node* splashRoot = nullptr;
    std::shared_ptr<engine::Timeline> splashTimeline;
    engine::ParticleSystem* podiumSparkle = nullptr;
    bool leaving = false;
};
