#pragma once
// The spa, story level 2: eleven steps, one tool at a time. Drops, mask, shower, towel and
// cucumber on the face; soap, faucet and dryer on the hands; the ear stick; perfume; and a
// hand that rubs the cream in. A tap step answers with a timed sequence; a drag step is
// rubbed over its target until a threshold, and a tool let go too early glides back and
// keeps what was rubbed so far.
#include <array>
#include <memory>

#include "activities/ActivityScene.h"

class GamePlaySceneSpa : public ActivityScene {
public:
    static engine::ScenePtr createScene() { return createSceneOf<GamePlaySceneSpa>(); }
    static std::shared_ptr<GamePlaySceneSpa> create(engine::PhysicsWorld* world) {
        return createLayer<GamePlaySceneSpa>(world);
    }

    GamePlaySceneSpa();

    // Where a dragged tool glides back to.
    static constexpr engine::Vec2 kMaskBowlRest{833.13f, 237.23f};
    static constexpr float kMaskBowlRestRotation = 46;
    static constexpr engine::Vec2 kTowelRest{847.17f, 256.3f};
    static constexpr engine::Vec2 kSoapRest{575.0f, 107.14f};
    static constexpr engine::Vec2 kStickRest{820.0f, 100.0f};
    static constexpr engine::Vec2 kRunHandRest{358.34f, 465.84f};

    // Index k - 1 of the face-tool arrays holds tool "item" + k.
    enum FaceTool { kDrops, kMaskBowl, kShower, kTowel, kCucumber, kPerfume };
    // Index k - 1 of the washing arrays holds washing tool "item" + k.
    enum WashTool { kSoap, kFaucet, kDryer };

    engine::Node* lampNode = nullptr;
    std::shared_ptr<engine::Timeline> lampTimeline;
    engine::Node* girlNode = nullptr;
    std::shared_ptr<engine::Timeline> girlTimeline;
    std::array<engine::Node*, 6> itemNodes{};
    // Mask 1 the face mask, masks 2 and 3 the cucumber slices, mask 4 the cream.
    std::array<engine::Node*, 4> maskNodes{};
    engine::Node* dropNode = nullptr;
    engine::Node* runHandNode = nullptr;

    engine::Node* washingHandNode = nullptr;
    std::shared_ptr<engine::Timeline> washingTimeline;
    std::array<engine::Node*, 3> washItemNodes{};
    engine::Node* dummyBubbleNode = nullptr;
    // Bubbles 1 and 3 are the lather on each hand, 2 and 4 the rinsing water.
    std::array<engine::Node*, 4> bubbleNodes{};

    engine::Node* earCleaningNode = nullptr;
    std::shared_ptr<engine::Timeline> earTimeline;
    engine::Node* stickNode = nullptr;
    engine::Node* dustNode = nullptr;

    std::array<bool, 6> itemTapEnabled{};
    std::array<bool, 6> itemDragging{};
    std::array<int, 6> itemRubCount{};
    std::array<bool, 3> washTapEnabled{};
    std::array<bool, 3> washDragging{};
    std::array<int, 3> washRubCount{};
    bool stickTapEnabled = false;
    bool stickDragging = false;
    int stickRubCount = 0;
    bool runHandTapEnabled = false;
    bool runHandDragging = false;
    bool runHandSoundPending = false;
    float runHandProgress = 0.0f;

protected:
    void buildScene() override;
    void startScene() override;
    bool touchBegan(engine::Touch& touch, engine::Vec2 point) override;
    std::vector<StageControl> stageControls() override;
    void touchMoved(engine::Touch& touch, engine::Vec2 point) override;
    void touchEnded(engine::Touch& touch, engine::Vec2 point) override;

private:
    // Tap actions; each answers whether it started a drag.
    bool tapFaceTool(int tool);
    bool tapWashTool(int tool);
    void tapStick();
    void tapRunHand();

    void dropsSequence();
    void showerSequence();
    void cucumberSequence();
    void faucetSequence();
    void dryerSequence();
    void perfumeSequence();

    // One move of each drag over its target.
    void moveMask();
    void moveTowel();
    void moveSoap();
    void moveStick();
    void moveCream();

    void finishMask();
    void finishTowel();
    void finishSoap();
    void finishStick();
    void finishCream();

    // A released tool glides back; its hint loop comes back while its step still waits
    // for it (`enabled`) and it has not been taken again (`dragging`).
    void letGo(engine::Node* tool, engine::Vec2 rest, std::shared_ptr<engine::Timeline> hintTimeline,
               const char* hint, const bool& enabled, const bool& dragging);
    void glideToRest(engine::Node* tool, engine::Vec2 rest);
    void burst();
    void playLoop(const char* file) { playEffect(file, true); }
    void playOnce(const char* file) { playEffect(file, false); }
};
