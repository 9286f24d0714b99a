#pragma once
// Level 7, the crown workshop: the princess repairs an old crown and decorates it. A cloth
// polishes three dusty spots away, the hammer beats the dent out twice, the drill mends two
// cracks, a tap drops glue, the stone is dragged into its glowing slot, a tap sets the
// ornament, and an item grid of three categories (gems, stars, new crowns) decorates it.
// The tick ends the level with the level-complete popup. While a tool is held the hand
// pointer shows the way to its target; a tool let go short of it glides back to rest.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "activities/ActivityScene.h"

class GamePlaySceneCrownMaking : public ActivityScene {
public:
    static engine::ScenePtr createScene() { return createSceneOf<GamePlaySceneCrownMaking>(); }
    static std::shared_ptr<GamePlaySceneCrownMaking> create(engine::PhysicsWorld* world) {
        return createLayer<GamePlaySceneCrownMaking>(world);
    }

    GamePlaySceneCrownMaking();

    // Where a tool let go short of its target glides back to.
    static constexpr engine::Vec2 kClothRest{848.52f, 144.07f};
    static constexpr engine::Vec2 kHammerRest{862.0f, 122.0f};
    static constexpr engine::Vec2 kDrillRest{838.76f, 127.45f};
    static constexpr engine::Vec2 kStoneRest{119.2f, 135.67f};
    // A spot at this opacity or below is polished.
    static constexpr int kPolishedOpacity = 20;
    // The category whose pictures replace the old crown.
    static constexpr int kCrownCategory = 2;

    engine::Node* lampNode = nullptr;
    std::shared_ptr<engine::Timeline> lampTimeline;
    engine::Node* girlNode = nullptr;
    std::shared_ptr<engine::Timeline> girlTimeline;
    engine::Node* dustSparkle = nullptr;
    engine::Node* cloth = nullptr;
    engine::Node* hammer = nullptr;
    engine::Node* drill = nullptr;
    engine::Node* glueBottle = nullptr;
    engine::Node* ornament = nullptr;
    std::array<engine::Node*, 3> dustSpots{};
    std::array<bool, 3> dustClean{};
    std::array<engine::Node*, 2> cracks{};
    engine::Node* stoneSlot = nullptr;
    engine::Node* stone = nullptr;
    std::array<engine::Node*, 2> oldPieces{};

    bool clothEnabled = false;
    bool clothDragging = false;
    int polishCount = 0;
    std::array<bool, 2> hammerEnabled{};
    std::array<bool, 2> hammerDragging{};
    std::array<bool, 2> drillEnabled{};
    std::array<bool, 2> drillDragging{};
    bool glueEnabled = false;
    bool stoneEnabled = false;
    bool stoneDragging = false;
    bool ornamentEnabled = false;

    engine::Node* decoPanel = nullptr;
    std::shared_ptr<engine::Timeline> decoTimeline;
    engine::Node* tickButton = nullptr;
    engine::Node* gridNextArrow = nullptr;
    engine::Node* gridPrevArrow = nullptr;
    std::array<engine::Node*, 3> categoryButtons{};
    std::array<engine::Sprite*, 3> standItems{};
    std::array<bool, 3> categoryEnabled{};
    bool cameraEnabled = false;
    bool tickEnabled = false;
    std::array<std::string, 3> itemFolders;

protected:
    void buildScene() override;
    void startScene() override;
    bool touchBegan(engine::Touch& touch, engine::Vec2 point) override;
    std::vector<StageControl> stageControls() override;
    void touchMoved(engine::Touch& touch, engine::Vec2 point) override;
    void touchEnded(engine::Touch& touch, engine::Vec2 point) override;
    bool cameraAllowed() override { return cameraEnabled; }
    std::vector<engine::Node*> photoControls() override;
    void itemLanded(int category) override;

private:
    void tapGlue();
    void tapOrnament();
    void tapTick();

    void polish();
    void polishingDone();
    void hammerReached(int use);
    void drillReached(int use);
    void stoneReached();

    void holdTool(engine::Node* tool, int frame);
    void burst();
};
