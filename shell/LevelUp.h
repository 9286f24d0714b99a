#pragma once
// The level-complete popup: the level's number, one or two stars, and home, replay and
// next; while it shows it takes every touch. It is also the registry that builds an
// activity scene from its level number.
#include <memory>

#include "base/Animations.h"
#include "base/Music.h"
#include "engine/events.h"

namespace engine {
class Menu;
class ParticleSystem;
class Timeline;
} // namespace engine

class LevelUp : public Animations, public Music {
public:
    static std::shared_ptr<LevelUp> createLevelUp(engine::Menu* menu, engine::Node* layer, int level);
    bool init(engine::Menu* menu, engine::Node* layer, int level);

    void showLevel();
    // Builds the activity of a level 1..10 and runs it; any other number does nothing.
    void runSceneNumber(int level);
    bool onTouchBegan(engine::Touch& touch);

    std::shared_ptr<engine::TouchListener> touchListener;
    engine::Node* hostLayer = nullptr;
    engine::Node* popupRefresh = nullptr;
    engine::Node* popupHome = nullptr;
    engine::Node* popupNext = nullptr;
    engine::Node* panel = nullptr;
    int level = 0;
    engine::Node* popupNode = nullptr;
    std::shared_ptr<engine::Timeline> popupTimeline;
    engine::ParticleSystem* star1Effect = nullptr;
    engine::ParticleSystem* star2Effect = nullptr;
    engine::ParticleSystem* star3Effect = nullptr;
    bool touchReady = false;
    int stars = 0;
};
