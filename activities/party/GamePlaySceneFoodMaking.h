#pragma once
// Food making, story level 9: the princess cooks chicken nuggets and a salad for the party.
// One chain of steps on the kitchen's scene file and its three panels: oil into the pan,
// the chicken washed (the tap's button "Nulbtn"), three cuts of the chicken, three nuggets
// dragged into the pan, the plate turned and the nuggets fried with the spoon, seven cuts of
// the salad vegetables, and four decorations dropped on their own shadows on the dish.
// Every step waits for one tap or one drag and answers with a timed list that enables the
// next step.
#include <array>
#include <memory>

#include "activities/ActivityScene.h"

class GamePlaySceneFoodMaking : public ActivityScene {
public:
    static engine::ScenePtr createScene() { return createSceneOf<GamePlaySceneFoodMaking>(); }
    static std::shared_ptr<GamePlaySceneFoodMaking> create(engine::PhysicsWorld* world) {
        return createLayer<GamePlaySceneFoodMaking>(world);
    }

    GamePlaySceneFoodMaking();

    // Tools "item0".."item2" of the kitchen.
    enum Tool { kOilBottle, kNuggetPlate, kSpoon };
    static constexpr int kMeatCuts = 3;
    static constexpr int kVegetableCuts = 7;
    static constexpr int kNuggets = 3;
    static constexpr int kDecorations = 4;
    // Where the hand waits from the washing on, and where (turned) it shows the plate.
    static constexpr engine::Vec2 kHandAside{26, 293};
    static constexpr engine::Vec2 kHandAtPlate{63, 280};
    static constexpr float kHandAtPlateRotation = 117.53f;
    static constexpr float kPlateTurn = 61;
    static constexpr float kPlateBack = 1.0f;  // seconds the poured plate takes to lie flat again

    // --- step flags, counters and fixed values ------------------------------------------
    std::array<bool, 3> toolEnabled{};
    bool tapButtonEnabled = false;
    std::array<bool, kMeatCuts> meatCutEnabled{};
    std::array<bool, kNuggets> nuggetPickable{};
    std::array<bool, kNuggets> nuggetDragging{};
    int nuggetsInPan = 0;  // the first ones, in their order
    std::array<int, kNuggets> nuggetFrame{};
    std::array<engine::Vec2, kNuggets> nuggetHome{};
    int releasedNugget = 0;
    std::array<bool, kVegetableCuts> vegCutEnabled{};
    std::array<bool, kDecorations> decoPickable{};
    std::array<bool, kDecorations> decoDragging{};
    std::array<int, kDecorations> decoFrame{};
    std::array<engine::Vec2, kDecorations> decoHome{};
    int releasedDeco = 0;

    // --- nodes and timelines (the scene graph owns the nodes) ---------------------------
    engine::Node* girl = nullptr;
    std::shared_ptr<engine::Timeline> girlTimeline;
    std::array<engine::Node*, 3> tools{};
    engine::Node* washingBg = nullptr;
    std::shared_ptr<engine::Timeline> washingTimeline;
    engine::Node* tapButton = nullptr;  // "Nulbtn"
    engine::Node* meatKnife = nullptr;  // "Knief" of the kitchen
    engine::Node* pan = nullptr;
    std::array<engine::Node*, kNuggets> nuggets{};
    engine::Node* cuttingVegBg = nullptr;
    std::shared_ptr<engine::Timeline> cuttingTimeline;
    engine::Node* vegKnife = nullptr;  // "Knief" of the cutting panel
    engine::Node* decoBg = nullptr;
    std::shared_ptr<engine::Timeline> decoTimeline;
    std::array<engine::Node*, kDecorations> decoItems{};
    std::array<engine::Node*, kDecorations> shadows{};

protected:
    void buildScene() override;
    void startScene() override;
    bool touchBegan(engine::Touch& touch, engine::Vec2 point) override;
    std::vector<StageControl> stageControls() override;
    void touchMoved(engine::Touch& touch, engine::Vec2 point) override;
    void touchEnded(engine::Touch& touch, engine::Vec2 point) override;

private:
    // Stage 1, oil, and stage 5, frying.
    void tapTool(int tool);
    void pourOil();
    void turnPlate();
    void fry();
    // Stage 2, washing.
    void washMeat();
    // Stage 3 and stage 6: one family of cuts.
    void cutMeat(int i);
    void cutVegetable(int i);
    // Stage 4, nuggets.
    bool pickUpNugget(int i);
    void moveNugget(int i, engine::Vec2 point);
    void releaseNugget(int i);
    // Stage 7, decorating.
    bool pickUpDeco(int i);
    void moveDeco(int i, engine::Vec2 point);
    void releaseDeco(int i);

    bool touched(engine::Node* node, engine::Vec2 point) const;
    engine::Vec2 inParentOf(engine::Node* node, engine::Vec2 point) const;
};
