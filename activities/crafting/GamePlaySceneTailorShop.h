#pragma once
// Level 5, the tailor shop: six stages, strictly one after another. The princess picks a
// dress design (the three are shown in turn), the cloth is marked with chalk (a rub along
// the line) and cut with scissors (two taps), the dress is sewn on the machine (two taps),
// decorated on the stand with pictures from a three-category item grid, and paid for by
// card with four keys on the card machine; then the level-complete popup of level 5.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "activities/ActivityScene.h"

class GamePlaySceneTailorShop : public ActivityScene {
public:
    static engine::ScenePtr createScene() { return createSceneOf<GamePlaySceneTailorShop>(); }
    static std::shared_ptr<GamePlaySceneTailorShop> create(engine::PhysicsWorld* world) {
        return createLayer<GamePlaySceneTailorShop>(world);
    }

    GamePlaySceneTailorShop();

    // Where the chalk glides back to, in the cutting panel (which rests on the scene).
    static constexpr engine::Vec2 kChalkRest{872.0f, 141.09f};
    // The line is drawn once its opacity reaches this; a chalk sound every so many moves.
    static constexpr int kChalkLineDone = 240;
    static constexpr int kChalkSoundEvery = 40;

    // --- designs, chalk, scissors, sewing machine ---------------------------------------
    engine::Node* girl1 = nullptr;
    std::shared_ptr<engine::Timeline> girl1Timeline;
    engine::Node* girl2 = nullptr;
    std::shared_ptr<engine::Timeline> girl2Timeline;
    engine::Node* popUp = nullptr;
    std::shared_ptr<engine::Timeline> popUpTimeline;
    engine::Node* dressPanel = nullptr;
    std::shared_ptr<engine::Timeline> dressPanelTimeline;
    std::array<engine::Node*, 3> dresses{};
    std::array<bool, 3> dressEnabled{};
    engine::Node* cuttingPanel = nullptr;
    std::shared_ptr<engine::Timeline> cuttingTimeline;
    engine::Node* chalk = nullptr;
    engine::Node* scissors = nullptr;
    bool chalkEnabled = false;
    bool scissorsEnabled = false;
    bool chalkDragging = false;
    int chalkMoveCount = 0;
    engine::Node* chalkStar = nullptr;
    engine::Node* chalkLine = nullptr;
    bool secondCutEnabled = false;
    engine::Node* sewingPanel = nullptr;
    std::shared_ptr<engine::Timeline> sewingTimeline;
    engine::Node* machineButton = nullptr;
    std::array<bool, 2> stitchEnabled{};

    // --- decorating and payment ----------------------------------------------------------
    engine::Node* decoPanel = nullptr;
    std::shared_ptr<engine::Timeline> decoTimeline;
    engine::Node* tickButton = nullptr;
    engine::Node* gridNextArrow = nullptr;
    engine::Node* gridPrevArrow = nullptr;
    std::array<engine::Node*, 3> categoryButtons{};
    std::array<engine::Sprite*, 3> standItems{};
    std::array<std::string, 3> itemFolders;
    engine::Node* paymentPanel = nullptr;
    std::shared_ptr<engine::Timeline> paymentTimeline;
    engine::Node* card = nullptr;
    std::array<engine::Node*, 4> pinButtons{};

    std::array<bool, 3> categoryEnabled{};
    bool cameraEnabled = false;
    bool tickEnabled = false;
    bool cardEnabled = false;
    std::array<bool, 4> pinEnabled{};

protected:
    void buildScene() override;
    void startScene() override;
    bool touchBegan(engine::Touch& touch, engine::Vec2 point) override;
    std::vector<StageControl> stageControls() override;
    void touchMoved(engine::Touch& touch, engine::Vec2 point) override;
    void touchEnded(engine::Touch& touch, engine::Vec2 point) override;
    // A hidden camera (the photo under way) takes no second photo.
    bool cameraAllowed() override { return cameraEnabled && cameraButton && cameraButton->isShown(); }
    std::vector<engine::Node*> photoControls() override;

private:
    void buildDecorating();
    void buildPayment();

    void chooseDesign(int design);
    void grabChalk();
    void moveChalk(engine::Vec2 point);
    void finishChalk();
    void firstCut();
    void secondCut();
    void stitch(int k);
    void openDecorating();

    void tapTick();
    void tapCard();
    void tapPin(int m);
    void burst();
};
