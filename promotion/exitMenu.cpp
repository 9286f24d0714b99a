#include "promotion/exitMenu.h"

#include "app/keys.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/settings.h"
#include "engine/timeline.h"
#include "promotion/PromoLists.h"
#include "promotion/Promotion.h"

std::shared_ptr<exitMenu> exitMenu::createExitMenu(engine::Menu* menu, engine::Node* layer) {
    auto dialog = std::make_shared<exitMenu>();
    if (!dialog->init(menu, layer)) return nullptr;
    return dialog;
}

bool exitMenu::init(engine::Menu* menu, engine::Node* layer) {
    setName("exitMenu");
    hostMenu = menu;
    hostLayer = layer;
    auto& store = engine::settings();
    onMain = store.getBool(keys::isOnMain, false);
    onLoading = store.getBool(keys::isOnLoading, false);
    exitPictureReady = store.getBool(keys::downloadExitImageComplete, false);

    touchListener = engine::listenToTouches(this, [this](engine::Touch& t) { return onTouchBegan(t); });

    Promotion::instance().callForLinks();

    sendShowAd();
    setSceneScale(hostLayer);
    if (onMain || onLoading) hideBanner();

    // The dialog stays deaf for these 3 s even when the back key opens it early, and
    // touch comes back only to a scene that the dialog does not cover.
    dialogBusy = true;
    disableSceneTouch();
    runAction(engine::timed({{3.0f, [this] {
                                  dialogBusy = false;
                                  if (!dialogShown) enableSceneTouch();
                              }}}));

    if (!exitPictureReady)
        defaultDialog();
    else
        askForList(promo::exitListPath, [this](const engine::HttpResponse& answer) { exitListAnswered(answer); });
    return true;
}

void exitMenu::defaultDialog() {
    dialogShown = false;
    registerBackKey();
    buildDefaultDialog();
}

void exitMenu::exitListAnswered(const engine::HttpResponse& answer) {
    if (answer.status != 200 || !exitPictureReady) {
        defaultDialog();
        return;
    }
    buildDownloadedDialog();
    dialogShown = false;
    registerBackKey();
}

void exitMenu::backKeyReleased() {
    if (dialogShown)
        closeDialog();
    else
        openDialog();
}

void exitMenu::openDialog() {
    drawTiles();
    dialogShown = true;
    hideBanner();
    disableSceneTouch();
    playDialogIn();
    if (hostMenu) hostMenu->setEnabled(false);
}

void exitMenu::closeDialog() {
    dialogShown = false;
    onLoading = engine::settings().getBool(keys::isOnLoading, false);
    sendShowAd();
    setSceneScale(hostLayer);
    if (onMain || onLoading) hideBanner();
    // A dialog opened again within the half second keeps the scene below deaf.
    runAction(engine::timed({{0.5f, [this] {
                                  if (!dialogShown) enableSceneTouch();
                              }}}));
    playDialogOut();
    if (hostMenu) hostMenu->setEnabled(true);
}

// An open dialog keeps every touch that begins on it or beside it: what lies beneath (the
// level-complete popup, the sound toggle) must not answer a press meant for the dialog.
bool exitMenu::onTouchBegan(engine::Touch& touch) {
    const bool open = dialogShown;
    if (dialogBusy) return open;
    DialogButton button = dialogButtonAt(touch.location);
    if (button == DialogButton::None) return open;
    if (button != DialogButton::Yes) closeDialog();
    answerButton(button);
    return open;
}
