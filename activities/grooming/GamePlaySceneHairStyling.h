#pragma once
// The hair salon, story level 3: oil dropped on the princess's hair and rubbed in with a hand,
// a hair mask dropped on and rubbed in with a second hand, a shower, a towel rubbed over the
// wet hair, a dryer; then a cutting panel with a comb and scissors; and last a styling panel
// with three styles, six colours on two pages, the camera and a tick that ends the level.
// A looped hint animation marks the tool to use next; the towel also shows the hint hand.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "activities/ActivityScene.h"

class GamePlaySceneHairStyling : public ActivityScene {
public:
    static engine::ScenePtr createScene() { return createSceneOf<GamePlaySceneHairStyling>(); }
    static std::shared_ptr<GamePlaySceneHairStyling> create(engine::PhysicsWorld* world) {
        return createLayer<GamePlaySceneHairStyling>(world);
    }

    GamePlaySceneHairStyling();

    // Where a released hand or towel glides back to.
    static constexpr engine::Vec2 kHandRest{471.17f, 450.29f};
    static constexpr engine::Vec2 kTowelRest{832.47f, 130.67f};
    // Where a chosen style or colour puts the hair, in the hair bone's space.
    static constexpr engine::Vec2 kHairPosition{102.47f, -39.96f};
    // Hair mask 1 is rubbed in up to this opacity; hair mask 2 dried down below kDried.
    static constexpr int kMaskRubbedIn = 240;
    static constexpr int kDried = 21;
    // The oil soaks in only down to a sheen that stays for her to see, until the mask
    // rubbed in over it takes its place.
    static constexpr int kOilSheen = 120;

    // Tools "item0" ... "item5" of the root, in story order.
    enum Tool { kOil, kMask, kShower, kTowel, kDryer, kCuttingPanel };
    // The rubbing hands: index 0 is "handrub1" (oil), 1 is "handrub2" (mask).
    enum Hand { kOilHand, kMaskHand };
    // The cutting panel's "item0" and "item1".
    enum CuttingTool { kComb, kScissors };
    // Entries of the colour grid: 0 to 5 are colours, these two switch the page.
    static constexpr int kFirstPage = 6;
    static constexpr int kSecondPage = 7;

    engine::Node* lampNode = nullptr;
    std::shared_ptr<engine::Timeline> lampTimeline;
    engine::Node* girlNode = nullptr;
    std::shared_ptr<engine::Timeline> girlTimeline;
    engine::Node* hairFullNode = nullptr;
    engine::Node* hairMoveNode = nullptr;
    std::array<engine::Node*, 3> hairLockNodes{};
    // Hair mask 1 the rubbed-in mask, hair mask 2 the wet hair.
    std::array<engine::Node*, 2> hairMaskNodes{};
    std::array<engine::Node*, 6> itemNodes{};
    std::array<bool, 6> itemTapEnabled{};
    std::array<bool, 6> itemDragging{};
    std::array<engine::Node*, 2> handRubNodes{};
    std::array<bool, 2> handRubTapEnabled{};
    std::array<bool, 2> handRubDragging{};
    std::array<bool, 2> handRubSoundPending{};
    float oilProgress = 0.0f;
    // Moves counted while rubbing the mask and then the towel: one count for both.
    int rubCount = 0;
    engine::Node* oilMaskNode = nullptr;
    engine::Node* hairTargetNode = nullptr;

    engine::Node* cuttingNode = nullptr;
    std::shared_ptr<engine::Timeline> cuttingTimeline;
    std::array<engine::Node*, 2> cuttingItemNodes{};
    std::array<bool, 2> cuttingTapEnabled{};

    engine::Node* styleBgNode = nullptr;
    std::shared_ptr<engine::Timeline> applyingTimeline;
    engine::Node* styleGridNode = nullptr;
    engine::Node* colourGridNode = nullptr;
    engine::Node* tickNode = nullptr;
    // "btnBack1" opens the style grid, "btnBack2" the colour grid.
    std::array<engine::Node*, 2> gridButtonNodes{};
    std::array<bool, 2> gridButtonEnabled{};
    std::array<engine::Node*, 3> styleNodes{};
    std::array<bool, 3> styleEnabled{};
    std::array<engine::Node*, 8> colourNodes{};
    std::array<bool, 8> colourEnabled{};
    bool tickEnabled = false;
    bool cameraEnabled = false;
    int styleIndex = 0;   // 0 ... 2
    int colourIndex = 0;  // 1 ... 6 once a colour is chosen

protected:
    void buildScene() override;
    void startScene() override;
    bool touchBegan(engine::Touch& touch, engine::Vec2 point) override;
    std::vector<StageControl> stageControls() override;
    void touchMoved(engine::Touch& touch, engine::Vec2 point) override;
    void touchEnded(engine::Touch& touch, engine::Vec2 point) override;
    bool cameraAllowed() override { return cameraEnabled; }
    std::vector<engine::Node*> photoControls() override;

private:
    void tapTool(int tool);
    void tapHand(int hand);
    void tapCuttingTool(int tool);
    void tapGridButton(int button);
    void chooseStyle(int style);
    void tapTick();
    void tapColourEntry(int entry);
    void showColourPage(int page);
    void pulseChoices();

    void oilSequence();
    void maskSequence();
    void showerSequence();
    void dryerSequence();
    void combSequence();
    void scissorsSequence();

    void rubOil();
    void rubMask();
    void rubTowel();
    void finishOil();
    void finishMask();
    void finishTowel();

    // The chosen style in the chosen colour on the princess, the long locks put away.
    void dressHair(const std::string& picture);
    // The colour buttons show the colours of this style.
    void showStyleColours(int style);
    void burst();
};
