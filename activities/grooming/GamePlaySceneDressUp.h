#pragma once
// Level 6, the dressing room: four category buttons open a grid of twelve dresses, sashes,
// earrings and tiaras, three to a page; a chosen item flies onto the princess and re-skins
// that part of her outfit, and a dress brings the lower part of the gown of the same number
// with it. Her eyes follow the finger. Free play: photos at any time, left by home or next.
#include <deque>
#include <memory>

#include "activities/ActivityFreePlay.h"

class GamePlaySceneDressUp : public FreePlayScene {
public:
    static engine::ScenePtr createScene() { return createSceneOf<GamePlaySceneDressUp>(); }
    static std::shared_ptr<GamePlaySceneDressUp> create(engine::PhysicsWorld* world) {
        return createLayer<GamePlaySceneDressUp>(world);
    }

    GamePlaySceneDressUp();

    static constexpr int kDressCategory = 0;
    // Where every dress and its lower part are put, in their bones.
    static constexpr engine::Vec2 kDressPosition{236.91f, 3.1f};
    static constexpr engine::Vec2 kLowerDressPosition{567.73f, 20.29f};

    // "Dress2": the lower part of the gown.
    engine::Sprite* lowerDressNode = nullptr;
    // The item index of the last pick (0 to 11).
    int chosenItem = 0;

protected:
    // "Dress1", "item2" (the sash), "item3" (the earring), "item4" (the tiara) and the lens.
    void findTargets() override;
    void itemPicked(int category, int item, const std::string& picture) override;
    void itemLanded(int category) override;

private:
    // The numbers of the dresses still flying, in the order they land: a dress lands with
    // the lower part of its own number even when another item was picked meanwhile.
    std::deque<int> dressesInFlight_;
};
