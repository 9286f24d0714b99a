#pragma once
// The free-play rooms (make-up, dress-up): a curtain, the princess, four category buttons
// that open an item grid of twelve items each, three to a page on four pages (the page
// shared by all categories and kept when the grid closes), a chosen item flying onto the
// princess, her eyes following the finger, and photos at any time. There is no fixed
// sequence and no level-complete popup; home and next leave. A room supplies its files,
// sounds and slot column (FreePlayRoom), finds the four parts its categories re-skin and
// the eye lens (findTargets), and says what follows a landing (itemLanded).
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "activities/ActivityScene.h"

// The values that tell one free-play room from another.
struct FreePlayRoom {
    const char* mainFile;
    const char* girlFile;
    const char* startSound;
    const char* categorySound;  // a category button opens the grid
    const char* itemSounds;     // folder of the item sounds, numbered from 0
    float slotX;                // the slots' column in the grid's own space
    std::array<const char*, 4> folders;
    // The princess's idle loop: each animation after its wait, then a rest, for ever.
    std::vector<std::pair<float, const char*>> idle;
    float idleRest;
};

class FreePlayScene : public ActivityScene {
public:
    FreePlayScene(int level, std::string className, const FreePlayRoom& room);

    // How far the eye may look towards the finger.
    static constexpr float kEyeRange = 3.0f;
    // Centres of the three slots of a page, from the top, in the grid's own space.
    static constexpr float kSlotY[3] = {355, 227, 97};

    engine::Node* curtainNode = nullptr;
    std::shared_ptr<engine::Timeline> curtainTimeline;
    engine::Node* girlNode = nullptr;
    std::shared_ptr<engine::Timeline> girlTimeline;
    // The parts that categories 0 to 3 re-skin.
    std::array<engine::Sprite*, 4> targetNodes{};
    engine::Node* lensNode = nullptr;
    engine::Vec2 lensRestPosition;
    // "gridbtn1" turns to the next page, "gridbtn2" to the previous one.
    std::array<engine::Node*, 2> pageButtonNodes{};
    std::array<engine::Node*, 4> categoryButtonNodes{};
    std::array<bool, 4> categoryEnabled{};
    bool cameraEnabled = false;
    std::array<std::string, 20> categoryFolders;
    // Items chosen so far; after the fourth the next button pulses and a sparkle bursts
    // there, so she knows she may move on.
    int chosenCount = 0;
    static constexpr int kChoicesToFinish = 4;
    engine::ParticleSystem* finishedSparkle = nullptr;

protected:
    // Fills targetNodes and lensNode from the princess.
    virtual void findTargets() = 0;
    void buildScene() override;
    void startScene() override;
    bool touchBegan(engine::Touch& touch, engine::Vec2 point) override;
    void touchMoved(engine::Touch& touch, engine::Vec2 point) override;
    void touchEnded(engine::Touch& touch, engine::Vec2 point) override;
    bool cameraAllowed() override { return cameraEnabled; }
    std::vector<engine::Node*> photoControls() override;
    // Counts the choice; a room that adds its own answer calls this first.
    void itemPicked(int category, int item, const std::string& picture) override;

private:
    void showFinished();

    FreePlayRoom room_;
    std::array<engine::Vec2, 3> slots_{};
};
