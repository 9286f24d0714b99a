/*
 * Shows the saved photo behind a small menu and leaves for the main menu or level 10. init()
 * builds everything, and both visible buttons end in buttonTapped(), which tells them apart by
 * comparing the sender with the stored pointers. The photo file must be written before this scene
 * is created, since it is read just once, in init().
 */
#include "shell/GamePlaySceneSnapShot.h"

#include "app/scenes.h"
#include "engine/director.h"
#include "engine/files.h"
#include "engine/menu.h"
#include "engine/texture.h"
#include "promotion/exitMenu.h"

engine::ScenePtr GamePlaySceneSnapShot::createScene() {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<GamePlaySceneSnapShot>();
    if (layer->init()) scene->addChild(layer);
    return scene;
}

bool GamePlaySceneSnapShot::init() {
    setName("GamePlaySceneSnapShot");

    // Shared by the three buttons; the pulse goes between 1.1 and 1.0 with 0.3 s as its time.
    auto button = [this](const char* picture, engine::Vec2 at) {
        auto item = engine::MenuItemImage::create(picture, picture, [this](engine::Node* sender) { buttonTapped(sender); });
        item->setPosition(at);
        scaleUpDown(item.get(), 0.3f, 1.1f, 1.0f);
        return item;
    };
    auto home = button("home.png", {84, 220});
    auto save = button("save.png", {84, 80});
    // Save stands on the same spot as replay, so it is hidden and disabled to leave the taps there
    // to replay.
    save->setVisible(false);
    save->setEnabled(false);
    auto replay = button("replay.png", {84, 80});
    photoHome = home.get();
    photoSave = save.get();
    photoReplay = replay.get();
    auto menu = engine::Menu::create({home, replay, save});
    menu->setPosition(0, 0);
    photoMenu = menu.get();
    addChild(menu, 5);

    auto photo = engine::Sprite::create(engine::files().writablePath() + "GalleryImageName.png");
    photo->setPosition(0, 0);
    // Anchored at its lower left corner, so scaling stretches it up and to the right from (0, 0).
    photo->setAnchor({0, 0});
    // The picture has the screen's pixel size; stretched over the design area it covers it
    // exactly. A photo that could not be read has no size and is left unscaled.
    engine::Size size = photo->contentSize();
    if (size.width > 0 && size.height > 0) {
        // A photo twice as wide as the design area gets an x scale of 0.5; the two axes are scaled
        // apart, so another shape is distorted to fit.
        photo->setScaleX(engine::kDesignWidth / size.width);
        photo->setScaleY(engine::kDesignHeight / size.height);
    }
    photoSprite = photo.get();
    addChild(photo, 0);

    // The photo is in use by now and so stays loaded.
    engine::textures().removeUnused();

    auto dialog = exitMenu::createExitMenu(nullptr, this);
    exitDialog = dialog.get();
    if (dialog) {
        dialog->setGlobalZ(10.0f);
        addChild(dialog, 30);
    }
    return true;
}

void GamePlaySceneSnapShot::buttonTapped(engine::Node* sender) {
    // Silences running effects first, so the tap sound itself is heard.
    stopAllEffect();
    playEffect("sounds/selection.mp3", false);
    if (sender == photoHome) {
        // Disabled at once, so a second tap cannot ask for the scene again.
        photoHome->setEnabled(false);
        engine::director().events().removeAllListeners();
        runScene(scenes::mainMenu());
    } else if (sender == photoReplay) {
        photoReplay->setEnabled(false);
        engine::director().events().removeAllListeners();
        runScene(scenes::level(10));
    }
}
