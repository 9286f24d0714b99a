#pragma once
// Level 4, the make-up table: four category buttons open a grid of twelve items each,
// three to a page; a chosen item flies onto the princess's face and re-skins that face
// part. Her eyes follow the finger. Free play: photos at any time, left by home or next.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "activities/ActivityScene.h"

class GamePlaySceneMakeUp : public ActivityScene {
public:
    static engine::ScenePtr createScene() { return createSceneOf<GamePlaySceneMakeUp>(); }
    static std::shared_ptr<GamePlaySceneMakeUp> create(engine::PhysicsWorld* world) {
        return createLayer<GamePlaySceneMakeUp>(world);
    }

    GamePlaySceneMakeUp();

    // Where a chosen lens sits in the lens bone, and so where the eye rests from then on.
    static constexpr engine::Vec2 kChosenLensPosition{-34.16f, 88.4f};
    // How far the eye may look towards the finger.
    static constexpr float kEyeRange = 3.0f;

    engine::Node* curtainNode = nullptr;
    std::shared_ptr<engine::Timeline> curtainTimeline;
    engine::Node* girlNode = nullptr;
    std::shared_ptr<engine::Timeline> girlTimeline;
    // "lip1", "item2", the lens "len", "item3": the face parts of categories 0 to 3.
    std::array<engine::Sprite*, 4> targetNodes{};
    engine::Vec2 lensRestPosition;
    // "gridbtn1" turns to the next page, "gridbtn2" to the previous one.
    std::array<engine::Node*, 2> pageButtonNodes{};
    std::array<engine::Node*, 4> categoryButtonNodes{};
    std::array<bool, 4> categoryEnabled{};
    bool cameraEnabled = false;
    bool gridOpen = false;
    std::array<std::string, 20> categoryFolders;

protected:
    void buildScene() override;
    void startScene() override;
    bool touchBegan(engine::Touch& touch, engine::Vec2 point) override;
    void touchMoved(engine::Touch& touch, engine::Vec2 point) override;
    void touchEnded(engine::Touch& touch, engine::Vec2 point) override;
    bool cameraAllowed() override { return cameraEnabled; }
    std::vector<engine::Node*> photoControls() override;
    void itemLanded(int category) override;

private:
    void buildGrid();
    bool tapCategoryButton(engine::Vec2 point);
    bool tapPageButton(engine::Vec2 point);
    bool pickItem(engine::Vec2 point);
    engine::Node* lens() const;
};
