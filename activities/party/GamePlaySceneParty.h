#pragma once
// The party, story level 10 and the end of the story: the princess cleans the room with a
// brush and a sponge, hangs the curtain ring by ring, opens the door to her friends, has
// three bouts of a pillow fight from the radio, eats and drinks with them and opens two
// gift boxes; a closing popup and the scene's own end popup follow (home, replay, photo).
// The photo leads to the photo scene. GamePlaySceneParty.cpp builds the scene, routes the
// touches and holds cleaning, curtain, door and the photo; PartyCelebration.cpp holds the
// pillow fight, eating, gifts and the end.
#include <array>
#include <memory>
#include <vector>

#include "activities/ActivityScene.h"

class GamePlaySceneParty : public ActivityScene {
public:
    static engine::ScenePtr createScene() { return createSceneOf<GamePlaySceneParty>(); }
    static std::shared_ptr<GamePlaySceneParty> create(engine::PhysicsWorld* world) {
        return createLayer<GamePlaySceneParty>(world);
    }

    GamePlaySceneParty();

    // Tools 0 and 1 scrub; tool 2 is the door.
    enum Tool { kBrush, kSponge, kDoor };
    // The four girls: "g1" (the princess) and "g2" of the room, the friends "girl1" and
    // "girl2" who come in through the door.
    enum Girl { kG1, kG2, kGirl1, kGirl2 };
    // The pillow-fight beat; every swing takes two.
    static constexpr float kBeat = 0.3333f;
    // A spot below this opacity is clean.
    static constexpr int kClean = 21;
    static constexpr int kScrubSoundEvery = 40;
    // Where the second hand points at the radio, and later at the gift boxes.
    static constexpr engine::Vec2 kRadioHandAt{54, 525};
    static constexpr float kRadioHandTurn = 122.35f;
    static constexpr engine::Vec2 kGiftHandAt{744, 443};
    // The closing popup in view and back out of it.
    static constexpr engine::Vec2 kPopUpShown{261, 119};
    static constexpr engine::Vec2 kPopUpGone{261, -311};

    // --- step flags, counters and rest points ---------------------------------------
    std::array<bool, 3> toolEnabled{};
    std::array<bool, 2> toolDragging{};
    std::array<int, 2> scrubCount{};
    std::array<bool, 4> dustCleaned{};
    std::array<engine::Vec2, 2> toolHome{engine::Vec2{883.85f, 277.41f}, engine::Vec2{866.67f, 314.05f}};
    std::array<bool, 5> ringEnabled{};  // entry 4: curtain item 4 may be tapped
    std::array<bool, 4> ringDragging{};
    int ringsHung = 0;  // the first ones, in their order
    std::array<int, 5> ringFrame{30, 120, 200, 280, 410};
    std::array<engine::Vec2, 4> ringHome{engine::Vec2{600, 74.46f}, engine::Vec2{684, 74.46f},
                                         engine::Vec2{768, 74.46f}, engine::Vec2{852, 74.46f}};
    int releasedRing = 0;
    std::array<bool, 3> radioBoutEnabled{};
    std::array<bool, 4> eatEnabled{};
    std::array<std::array<bool, 4>, 2> giftEnabled{};

    // --- nodes and timelines (the scene graph owns the nodes) --------------------------
    engine::Node* popUp = nullptr;  // the closing popup, "PopUp"
    std::shared_ptr<engine::Timeline> popupTimeline;
    std::array<engine::Node*, 2> curtainPanels{};  // "CurtingBg1", "CurtingBg2"
    std::array<std::shared_ptr<engine::Timeline>, 2> curtainTimelines;
    engine::Node* friendsNode = nullptr;  // "PartyGirlBg"
    std::shared_ptr<engine::Timeline> friendsTimeline;
    std::array<engine::Node*, 4> girls{};  // by Girl
    std::array<std::shared_ptr<engine::Timeline>, 4> girlTimelines;
    std::array<engine::Node*, 3> tools{};
    engine::Node* radio = nullptr;
    std::array<engine::Node*, 4> dustSpots{};
    std::array<engine::Node*, 5> rings{};  // rings 0-3 and curtain item 4, on curtain panel 2
    std::array<engine::Node*, 4> ringShadows{};
    engine::Node* eatingNode = nullptr;  // "EatingBg"
    std::shared_ptr<engine::Timeline> eatingTimeline;
    std::array<engine::Node*, 4> eatItems{};
    std::array<engine::Node*, 2> giftBoxes{};  // "girfbg1", "girfbg2"
    std::array<std::shared_ptr<engine::Timeline>, 2> giftTimelines;
    std::array<std::array<engine::Node*, 4>, 2> gifts{};
    engine::Node* secondHand = nullptr;  // "HandPointer1"
    std::shared_ptr<engine::Timeline> secondHandTimeline;
    engine::Node* endPopup = nullptr;
    std::shared_ptr<engine::Timeline> endPopupTimeline;
    std::array<engine::ParticleSystem*, 2> endHearts{};  // "heart0" inside "popup", "heart1"
    engine::Node* endHome = nullptr;
    engine::Node* endCapture = nullptr;
    engine::Node* endReplay = nullptr;

    // The finale effect, kept where the other scenes keep their dress burst.
    engine::ParticleSystem* finaleEffect() const { return dressExplosion; }

    // The photo of the party: the controls and the end popup are hidden and the screen is
    // captured. It plays the camera sound.
    void forwardButtonTapped() override;
    // A photo that was taken leads to the photo scene; one that failed gives the child back
    // what the photo hid.
    void onScreenShot(bool succeeded, const std::string& path) override;
    void completionendShow();

protected:
    void buildScene() override;
    void startScene() override;
    void loadSceneControls() override;
    bool touchBegan(engine::Touch& touch, engine::Vec2 point) override;
    std::vector<StageControl> stageControls() override;
    void touchMoved(engine::Touch& touch, engine::Vec2 point) override;
    void touchEnded(engine::Touch& touch, engine::Vec2 point) override;
    std::vector<engine::Node*> photoControls() override { return {secondHand}; }

private:
    // Stage 1, cleaning.
    bool pickUpTool(int t);
    void scrub(int t, engine::Vec2 point);
    void releaseTool(int t);
    void brushDone();
    void spongeDone();
    // Stage 2, curtain.
    void startCurtain();
    bool pickUpRing(int i);
    void dragRing(int i, engine::Vec2 point);
    void releaseRing(int i);
    void tapCurtainItem();
    // Stage 3, door.
    void openDoor();
    // Stage 4, pillow fight (PartyCelebration.cpp).
    void startBout(int r);
    void pickUpPillow(int girl);
    void swingPillowBack(int girl);
    void allBreathe();
    void backgroundMusic(const char* file);
    // Stage 5, eating.
    void eat(int i);
    // Stage 6, gifts.
    void openGift(int box, int i);
    // The end popup's buttons; true when one of them acted.
    bool tapEndPopup(engine::Vec2 point);

    // The end popup's photo, which hands over to the photo scene; before it the camera
    // takes its photo as every level does and the party goes on.
    bool endPhoto = false;
    bool photoHidSound = false;
    float scaleYBeforePhoto = 1.0f;
};
