#pragma once
// Level 4, the make-up table: four category buttons open a grid of twelve items each,
// three to a page; a chosen item flies onto the princess's face and re-skins that face
// part. Her eyes follow the finger. Free play: photos at any time, left by home or next.
#include <memory>

#include "activities/ActivityFreePlay.h"

class GamePlaySceneMakeUp : public FreePlayScene {
public:
    static engine::ScenePtr createScene() { return createSceneOf<GamePlaySceneMakeUp>(); }
    static std::shared_ptr<GamePlaySceneMakeUp> create(engine::PhysicsWorld* world) {
        return createLayer<GamePlaySceneMakeUp>(world);
    }

    GamePlaySceneMakeUp();

    // Where a chosen lens sits in the lens bone, and so where the eye rests from then on.
    static constexpr engine::Vec2 kChosenLensPosition{-34.16f, 88.4f};

protected:
    // "lip1", "item2", the lens "len", "item3": the face parts of categories 0 to 3.
    void findTargets() override;
    void itemLanded(int category) override;
};
