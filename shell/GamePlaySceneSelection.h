#pragma once
// The level map: ten level buttons, a hint hand on the level that comes next in the
// story, a home button back to the main menu, and the exit dialog.
#include <array>
#include <memory>

#include "base/loadAd.h"
#include "engine/events.h"
#include "engine/widget.h"

namespace engine {
class Menu;
class MenuItemImage;
class Timeline;
} // namespace engine

class GamePlaySceneSelection : public loadAd {
public:
    static engine::ScenePtr createScene();
    bool init();
    void onEnterTransitionDidFinish() override;

    // Level button i (0..9) starts level i + 1; only the first press counts.
    void levelButtonTouched(int index, engine::Widget* button);
    void homeTapped(engine::Node* sender);

    engine::Node* mapRoot = nullptr;
    std::shared_ptr<engine::Timeline> mapTimeline;
    std::shared_ptr<engine::Timeline> catTimeline, ratTimeline, numbersTimeline;
    engine::Node* mapHand = nullptr;
    std::shared_ptr<engine::Timeline> mapHandTimeline;
    std::array<engine::Vec2, 10> handPositions{};
    int selectedIndex = 0;
    bool starting = false;
    engine::MenuItemImage* homeItem = nullptr;
    engine::Menu* mapMenu = nullptr;
    engine::Node* exitDialog = nullptr;
};
