#pragma once
// The party's photo shown full screen, with two pulsing buttons: home to the main menu
// and replay into the party.
#include "base/loadAd.h"

namespace engine {
class Menu;
class MenuItemImage;
} // namespace engine

class GamePlaySceneSnapShot : public loadAd {
public:
    static engine::ScenePtr createScene();
    bool init();

    void buttonTapped(engine::Node* sender);

    engine::Sprite* photoSprite = nullptr;
    engine::MenuItemImage* photoHome = nullptr;
    engine::MenuItemImage* photoReplay = nullptr;
    engine::MenuItemImage* photoSave = nullptr;
    engine::Menu* photoMenu = nullptr;
    engine::Node* exitDialog = nullptr;
};
