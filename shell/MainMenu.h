#pragma once
// The title screen: title, two animated girls, play (to the level map), more games (the
// publisher's store page), the sound toggle, the music and the cross-promotion panel.
#include <array>
#include <memory>

#include "base/loadAd.h"
#include "engine/events.h"

namespace engine {
class ParticleSystem;
class PhysicsBody;
class PhysicsWorld;
class Timeline;
} // namespace engine

class mainAd;

class MainMenu : public loadAd {
public:
    static engine::ScenePtr createScene();
    static std::shared_ptr<MainMenu> create(engine::PhysicsWorld* world);
    bool init(engine::PhysicsWorld* world);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    bool onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);

    std::shared_ptr<engine::PhysicsBody> menuEdgeBody;
    engine::Node* menuRoot = nullptr;
    std::shared_ptr<engine::Timeline> menuTimeline;
    engine::Node* moreButton = nullptr;
    engine::Node* titleNode = nullptr;
    engine::Node* playButton = nullptr;
    std::shared_ptr<engine::Timeline> moreTimeline, titleTimeline, playTimeline;
    std::array<engine::Node*, 2> girlNodes{};
    std::array<std::shared_ptr<engine::Timeline>, 2> girlTimelines;
    engine::ParticleSystem* trailEffect = nullptr;
    engine::ParticleSystem* starBurst = nullptr;
    engine::Sprite* blackBand = nullptr;
    mainAd* promoPanel = nullptr;

private:
    void loopGirl1();
    void loopGirl2();
};
