#pragma once
// The invitation, story level 1: the princess has a juice, sends a message from her phone,
// chooses a card design, colours a picture on the card, mails it and puts her pens away.
// Four stage buttons light up in turn; the phone and the mailing follow by themselves.
// GamePlaySceneInvitation.cpp builds the scene, routes the touches and holds the juice,
// phone and card-design stages; InvitationColouring.cpp holds colouring, mailing and pens.
#include <array>
#include <memory>

#include "activities/ActivityScene.h"

class GamePlaySceneInvitation : public ActivityScene {
public:
    static engine::ScenePtr createScene() { return createSceneOf<GamePlaySceneInvitation>(); }
    static std::shared_ptr<GamePlaySceneInvitation> create(engine::PhysicsWorld* world) {
        return createLayer<GamePlaySceneInvitation>(world);
    }

    GamePlaySceneInvitation();

    // Where the juice glass flies back to when it is let go away from its shadow.
    static constexpr engine::Vec2 kGlassHome{54.27f, 497.27f};
    // The colouring rub: a colour layer below this opacity is still being coloured.
    static constexpr int kColoured = 240;

    // --- step flags and counters -------------------------------------------------------
    std::array<bool, 4> stageButtonEnabled{};
    bool glassDragging = false;
    bool glassTappable = false;
    std::array<bool, 3> phoneItemEnabled{};
    std::array<bool, 9> gridCellEnabled{};
    int chosenDesign = 0;  // 1..6; 0: none chosen yet
    bool cardTappable = false;
    std::array<bool, 3> pencilPickable{};
    bool tickEnabled = false;
    std::array<bool, 3> pencilSelected{};
    std::array<bool, 3> pencilDragging{};
    std::array<int, 3> rubCount{};
    std::array<engine::Vec2, 3> pencilHome{};
    std::array<int, 3> pencilFrame{};
    int releasedPencil = 0;
    bool mailItemTappable = false;
    std::array<bool, 3> penPickable{};
    std::array<bool, 3> penDragging{};
    std::array<engine::Vec2, 3> penHome{};
    std::array<int, 3> penFrame{};
    int releasedPen = 0;

    // --- nodes and timelines (the scene graph owns the nodes) --------------------------
    engine::Node* squirrel = nullptr;  // "Sqral"
    std::shared_ptr<engine::Timeline> squirrelTimeline;
    engine::Node* butterfly = nullptr;
    engine::Node* girl = nullptr;
    std::shared_ptr<engine::Timeline> girlTimeline;
    engine::Sprite* postEnvelope = nullptr;  // "envelope" of "letterBox"
    engine::Node* shadow = nullptr;
    std::array<engine::Node*, 4> stageButtons{};  // "btn1".."btn4"; button 0 is the juice glass

    engine::Node* mobileBg = nullptr;
    std::shared_ptr<engine::Timeline> phoneTimeline;
    std::array<engine::Node*, 3> phoneItems{};

    engine::Node* envelopeBg = nullptr;
    std::shared_ptr<engine::Timeline> envelopeTimeline;
    engine::Sprite* moveCard = nullptr;
    engine::Node* cardGrid = nullptr;  // "grid"
    std::array<engine::Node*, 9> gridCells{};
    engine::Node* colourTarget = nullptr;  // "dummy"
    engine::Sprite* card = nullptr;        // "item0"
    std::array<engine::Node*, 3> outlines{};
    std::array<engine::Node*, 3> colourLayers{};
    std::array<engine::Node*, 3> pencils{};
    engine::Node* designGrid = nullptr;
    std::array<engine::Node*, 3> pictures{};
    engine::Node* tickButton = nullptr;

    engine::Node* envelopeMoveBg = nullptr;  // "EnMoveBg"
    std::shared_ptr<engine::Timeline> envelopeMoveTimeline;
    engine::Node* mailItem = nullptr;

    engine::Node* penDropBg = nullptr;
    std::shared_ptr<engine::Timeline> penDropTimeline;
    engine::Node* penTarget = nullptr;  // "Dummy"
    std::array<engine::Node*, 3> boxPictures{};
    std::array<engine::Node*, 3> pens{};

protected:
    void buildScene() override;
    void startScene() override;
    bool touchBegan(engine::Touch& touch, engine::Vec2 point) override;
    std::vector<StageControl> stageControls() override;
    void touchMoved(engine::Touch& touch, engine::Vec2 point) override;
    void touchEnded(engine::Touch& touch, engine::Vec2 point) override;

private:
    // Stage 1, juice.
    bool pickUpGlass();
    void moveGlass(engine::Vec2 point);
    void releaseGlass();
    void drinkJuice();
    // Stage 2, phone.
    void tapPhoneItem(int i);
    // Stage 3, card design.
    void openDesigns();
    void tapGridCell(int k);
    void showDesignPage(int first, bool shown);
    // Stage 4, colouring.
    void openColouring();
    void pickPicture(int i);
    bool pickUpPencil(int i);
    void movePencil(int i, engine::Vec2 point);
    void releasePencil(int i);
    void finishColouring();
    // Stage 5, mailing.
    void tapMailItem();
    void tapCard();
    // Stage 6, pens.
    void openPens();
    bool pickUpPen(int i);
    void movePen(int i, engine::Vec2 point);
    void releasePen(int i);
    void penLanded(int i);
};
