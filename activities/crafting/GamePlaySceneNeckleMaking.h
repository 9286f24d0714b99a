#pragma once
// Level 8, the necklace workshop. The princess decorates a necklace from an item grid of
// seven categories in two phases: the chain and three pendants, a tick, then a zoom onto
// the necklace's stone, the stone and two of its parts, a tick. The necklace then goes
// into a jewellery box, four pieces are dragged onto their outlines in the box, the box
// closes and the level-complete popup of level 8 is shown.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "activities/ActivityScene.h"

class GamePlaySceneNeckleMaking : public ActivityScene {
public:
    static engine::ScenePtr createScene() { return createSceneOf<GamePlaySceneNeckleMaking>(); }
    static std::shared_ptr<GamePlaySceneNeckleMaking> create(engine::PhysicsWorld* world) {
        return createLayer<GamePlaySceneNeckleMaking>(world);
    }

    GamePlaySceneNeckleMaking();

    // The photo gives back only the category buttons that were shown when it was taken:
    // the timeline keeps the other phase's buttons off.
    void forwardButtonTapped() override;

    static constexpr int kCategories = 7;
    static constexpr int kPieces = 4;
    // Where a piece let go away from its outline glides back to.
    static constexpr std::array<engine::Vec2, kPieces> kBoxItemRest{
        {{516.52f, 170.65f}, {516.81f, 175.51f}, {508.57f, 174.89f}, {506.7f, 179.91f}}};

    engine::Node* girlNode = nullptr;
    std::shared_ptr<engine::Timeline> girlTimeline;
    engine::Sprite* necklace = nullptr;
    // The small stone on the necklace ("stoneitem0") and its two parts, mirroring the
    // zoomed stone.
    std::array<engine::Sprite*, 3> stoneItems{};
    engine::Sprite* zoomStone = nullptr;

    std::array<engine::Node*, kPieces> boxItems{};
    std::array<engine::Node*, kPieces> shadows{};
    std::array<bool, kPieces> boxItemEnabled{};
    std::array<bool, kPieces> boxItemDragging{};
    int piecesPacked = 0;  // the first ones, in their order
    std::array<engine::Vec2, kPieces> boxItemRest = kBoxItemRest;
    // The frame the scene timeline holds while a piece is carried: the stage as it stands
    // with that piece still at its rest point, so nothing already done vanishes under the
    // finger.
    std::array<int, kPieces> boxItemGrabFrame{940, 1110, 1280, 1450};
    int lastReleased = 0;

    bool stoneZoomEnabled = false;
    bool necklaceEnabled = false;
    engine::Node* tickButton = nullptr;
    bool tickEnabled = false;
    // 0 while the chain and the pendants are offered, 1 for the stone and its parts.
    int decoPhase = -1;

    std::array<engine::Node*, kCategories> categoryButtons{};
    std::array<bool, kCategories> categoryEnabled{};
    bool cameraEnabled = false;
    engine::Node* gridNextArrow = nullptr;
    engine::Node* gridPrevArrow = nullptr;
    // Where the chosen picture of each category is shown: the necklace, its three
    // pendants, the zoomed stone and its two parts.
    std::array<engine::Sprite*, kCategories> standItems{};
    std::array<std::string, kCategories> itemFolders;

    // The trail of a flying item and the sparkle where it lands (the skeleton's
    // moveParticle and dressSparkle of this level).
    engine::ParticleSystem* moveTrailEffect = nullptr;
    engine::ParticleSystem* applySparkleEffect = nullptr;

protected:
    void buildScene() override;
    void loadSceneControls() override;
    void startScene() override;
    bool touchBegan(engine::Touch& touch, engine::Vec2 point) override;
    std::vector<StageControl> stageControls() override;
    void touchMoved(engine::Touch& touch, engine::Vec2 point) override;
    void touchEnded(engine::Touch& touch, engine::Vec2 point) override;
    bool cameraAllowed() override { return cameraEnabled && cameraButton->isShown(); }
    std::vector<engine::Node*> photoControls() override;
    void itemPicked(int category, int item, const std::string& picture) override;
    void itemLanded(int category) override;

private:
    std::vector<engine::Node*> photoButtons;

    void tapStone();
    void tapTick();
    void tapNecklace();
    void grabPiece(int piece);
    void dropPiece(int piece);
    void releasePiece(int piece);
};
