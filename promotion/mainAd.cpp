/*
 * Runs the main menu's panel: a downloaded ad, a picture that cycles through four app tiles, the
 * privacy sheet and the inherited exit dialog. init loads the tree, locks touch and asks for the
 * lists; the answers choose what is shown and which dialog is built. After that onTouchBegan and
 * backKeyReleased drive the pages, and closing one usually hands touch back through a timed
 * action. The state is spread over exitShown, privacyShown, the ad's opacity and the privacy
 * button, which is hidden while the sheet is in.
 */
#include "promotion/mainAd.h"

#include "app/keys.h"
#include "base/bridge.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/scenefile/scenefile.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/timeline.h"
#include "base/ParentalGate.h"
#include "promotion/PromoLists.h"

namespace {

constexpr const char* kFile = "mainAd.csb";

// A shown node's box in its parent's space, against a point of the scene carried into that space.
bool hitInParent(const engine::Node* node, engine::Vec2 scenePoint) {
    if (!node || !node->parent() || !node->isShown()) return false;
    return node->boundingBox().contains(node->parent()->convertToNodeSpace(scenePoint));
}

void setAdShowing(bool on) { engine::settings().setBool(keys::isAdShowing, on); }

} // namespace

std::shared_ptr<mainAd> mainAd::create(engine::Menu* menu, engine::Node* host) {
    // init has to run on an object that a shared_ptr already owns: askForList takes
    // weak_from_this, and without an owner its answers would be dropped.
    auto panel = std::make_shared<mainAd>();
    if (!panel->init(menu, host)) return nullptr;
    return panel;
}

bool mainAd::init(engine::Menu* menu, engine::Node* host) {
    setName("mainAd");
    hostMenu = menu;
    hostLayer = host;
    newAppsTileSize = 150;
    auto& store = engine::settings();
    onMain = store.getBool(keys::isOnMain, false);
    exitPictureReady = store.getBool(keys::downloadExitImageComplete, false);
    adPictureReady = store.getBool(keys::downloadAdImageComplete, false);
    newAppsReady = store.getBool(keys::downloadThumbImageComplete, false);

    touchListener = engine::listenToTouches(this, [this](engine::Touch& t) { return onTouchBegan(t); });
    setAdShowing(false);

    auto root = engine::loadSceneTree(kFile);
    panelNode = root.get();
    panelNode->setPosition(480, 320);
    panelNode->setAnchor({0.5f, 0.5f});
    panelNode->setGlobalZ(20.0f);
    addChild(root, 0);
    panelTimeline = engine::runHeldTimeline(panelNode, kFile);
    adPicture = dynamic_cast<engine::Sprite*>(engine::childOrReport(panelNode, "ad", kFile));
    adClose = engine::childOrReport(adPicture ? adPicture : panelNode, "cross", kFile);
    newAppsPicture = dynamic_cast<engine::Sprite*>(engine::childOrReport(panelNode, "newImg", kFile));
    newAppsLabel = engine::childOrReport(newAppsPicture ? newAppsPicture : panelNode, "newAppImages", kFile);
    privacyButton = engine::childOrReport(panelNode, "privacyBtn", kFile);
    engine::Node* sheet = engine::childOrReport(panelNode, "modal", kFile);
    privacyClose = engine::childOrReport(sheet, "cross", kFile);
    privacyLink = engine::childOrReport(sheet, "link", kFile);
    privacyOk = engine::childOrReport(sheet, "btnOk", kFile);
    privacyLink->setPosition(privacyLink->position() + engine::Vec2{6, 0});

    // Opacity has to go to 0 as well as visibility off: adFullyIn looks at opacity alone and would
    // take a hidden picture at 255 for a page over the menu.
    if (!adPictureReady && adPicture) {
        adPicture->setVisible(false);
        adPicture->setOpacity(0);
    }
    if (!newAppsReady && newAppsPicture) {
        newAppsPicture->setVisible(false);
        newAppsPicture->setOpacity(0);
    }

    // The timer is the upper limit of the lock, not its length: defaultExitDialog lifts both parts
    // at once, an exit-list answer lifts panelBusy, and a start-list answer may switch scene touch
    // back on earlier.
    panelBusy = true;
    disableSceneTouch();
    runAction(engine::timed({{4.0f, [this] {
                                  panelBusy = false;
                                  enableSceneTouch();
                              }}}));

    if (store.getString(keys::rulesMetaResponce, "") != keys::nothingCached)
        askForList(promo::startListPath, [this](const engine::HttpResponse& answer) { startListAnswered(answer); });

    panelBusy = true;
    privacyBackUsed = false;
    // Without an exit picture the dialog is ready before init returns; with one, the back key does
    // nothing until an answer has come, since registerBackKey is called only then.
    if (!exitPictureReady)
        defaultExitDialog();
    else
        askForList(promo::exitListPath, [this](const engine::HttpResponse& answer) { exitListAnswered(answer); });
    return true;
}

void mainAd::defaultExitDialog() {
    enableSceneTouch();
    privacyBackSpare = false;
    panelBusy = false;
    exitShown = false;
    registerBackKey();
    buildDefaultDialog();
    privacyButton->setVisible(true);
    setScaleY(1.0f);
    setAdShowing(false);
    privacyShown = false;
}

void mainAd::exitListAnswered(const engine::HttpResponse& answer) {
    if (answer.status != 200 || !exitPictureReady) {
        defaultExitDialog();
        return;
    }
    // Only the dialog is replaced here; scene touch and the sheet are left as they are, so a page
    // the start list has already brought in stays.
    buildDownloadedDialog();
    registerBackKey();
    panelBusy = false;
    exitShown = false;
}

// --- the start list ------------------------------------------------------------------------

void mainAd::startListAnswered(const engine::HttpResponse& answer) {
    auto& store = engine::settings();
    // The answer counts only as a sign that the server was reached: the values come from the list
    // kept in the settings, so a 200 with nothing stored is handled like a failure.
    std::string stored = store.getString(keys::rulesMetaResponce, "");
    if (answer.status != 200 || stored.empty() || stored == keys::nothingCached) {
        if (newAppsPicture) newAppsPicture->setOpacity(0);
        privacyButton->setVisible(true);
        enableSceneTouch();
        setScaleY(1.0f);
        setAdShowing(false);
        privacyShown = false;
        return;
    }

    promo::StartList list = promo::parseStartList(stored);
    adSwitch1 = list.switch1;
    adSwitch2 = list.switch2;
    // A value that is not a number leaves the timing the loading screen already has.
    const std::pair<const char*, int*> numbers[] = {
        {keys::useCase, &useCase}, {keys::load, &load}, {keys::show, &show}};
    // Both arrays must keep the same order, as the loop pairs them by index. With fields 2, x and
    // 5, useCase becomes 2 and show 5, both stored, while load is read from the settings, or 0 if
    // none is there.
    const std::optional<int>* parsed[] = {&list.useCase, &list.load, &list.show};
    for (size_t i = 0; i < 3; ++i) {
        auto [key, member] = numbers[i];
        if (*parsed[i]) {
            *member = **parsed[i];
            store.setInt(key, *member);
        } else {
            *member = store.getInt(key, 0);
        }
    }
    newAppIds = list.newAppIds;
    adAppId = list.adAppId;

    if (newAppsReady && newAppsPicture) {
        std::string picture = store.getString(keys::newImagePath, keys::nothingCached);
        if (picture != keys::nothingCached) {
            newAppsPicture->setPicture(picture, {0, 0, float(newAppsTileSize), float(newAppsTileSize)});
            newAppsTile = 0;
            newAppsPicture->setVisible(true);
            newAppsPicture->setOpacity(255);
            newAppsLabel->setPosition(75.9f, 85.76f);
            newAppsLabel->setVisible(true);
            newAppsLabel->setOpacity(255);
            animateNewApps();
        }
    }

    // The switches choose the page: with adSwitch2 off the ad comes in, with adSwitch2 on and
    // adSwitch1 off the sheet does, and with both on neither is played.
    if (!(adSwitch1 && adSwitch2)) {
        privacyButton->setVisible(true);
        setAdShowing(true);
    }
    if (adAppId.empty()) setAdShowing(false);

    if (adPictureReady && adPicture) {
        std::string picture = store.getString(keys::adImagePath, keys::nothingCached);
        if (picture != keys::nothingCached) {
            showDownloadedAd(picture);
            enableSceneTouch();
            // Set before the 0.1 s delay, so the new-apps tile is already deaf and the back key
            // does not bring in the exit dialog while the sheet is about to come.
            if (adSwitch2 && !adSwitch1) privacyShown = true;
            runAction(engine::timed({{0.1f, [this] {
                                          if (!adSwitch2) {
                                              panelTimeline->play("adIncoming", false);
                                          } else if (!adSwitch1) {
                                              // The sheet comes in as by the privacy button, so
                                              // that its cross and OK answer.
                                              privacyButton->setVisible(false);
                                              privacyLink->setVisible(true);
                                              panelTimeline->play("policyInComing", false);
                                          }
                                      }}}));
        }
    }
}

// A picture of another size than the file's stand-in is fitted into the same box, and
// the cross keeps its size and its corner.
void mainAd::showDownloadedAd(const std::string& picture) {
    // The size must be read before setPicture changes it. At scale 1, a box of 400 x 300 and a
    // picture of 800 x 400 give fit = min(0.5, 0.75) = 0.5. A cross at scale 1, 20 in from the
    // corner, gets scale 2 and 40 in, at (760, 360), which on screen is 1 and 20 again.
    engine::Size before = adPicture->contentSize();
    engine::Vec2 crossFromCorner{before.width - adClose->position().x, before.height - adClose->position().y};
    float crossScale = adClose->scale();
    adPicture->setPicture(picture);
    engine::Size after = adPicture->contentSize();
    if (after.width <= 0 || after.height <= 0 || before.width <= 0 || before.height <= 0) return;
    float fit = std::min(before.width / after.width, before.height / after.height) * adPicture->scale();
    adPicture->setScale(fit);
    adClose->setScale(crossScale / fit);
    adClose->setPosition(after.width - crossFromCorner.x / fit, after.height - crossFromCorner.y / fit);
}

void mainAd::animateNewApps() {
    if (!newAppsPicture) return;
    // The four tiles come round in 2.8 s. Each call adds another endless action, so a second one
    // would run the tiles at double pace.
    newAppsPicture->runAction(engine::repeatForever(engine::sequence({engine::delay(0.7f), engine::call([this] {
                                                                          newAppsTile = (newAppsTile + 1) % 4;
                                                                          showNewAppsTile();
                                                                      })})));
}

void mainAd::showNewAppsTile() {
    float size = float(newAppsTileSize);
    // Tile 3 gives x = 150 and y = 150, the second column of the second row. The same number
    // indexes newAppIds on a touch, so picture and id order must match.
    float x = float(newAppsTile % 2) * size, y = float(newAppsTile / 2) * size;
    newAppsPicture->setTexture(newAppsPicture->texture(), {x, y, size, size});
}

// The limit is just under 255, so an ad that is still fading is not treated as a page that takes
// touches.
bool mainAd::adFullyIn() const { return adPicture && adPicture->opacity() >= 251; }

// --- pages closing -------------------------------------------------------------------------

void mainAd::afterPageClosed(float seconds, bool clearExitShown) {
    // Touch, the flag and the host menu come back only after the delay. clearExitShown is for the
    // ad's closings; the other callers have set their own flags already.
    runAction(engine::timed({{seconds, [this, clearExitShown] {
                                  enableSceneTouch();
                                  if (clearExitShown) exitShown = false;
                                  setAdShowing(false);
                                  if (hostMenu) hostMenu->setEnabled(true);
                              }}}));
}

void mainAd::closeSheet() {
    // A visible privacy button is how the rest of the code knows that the sheet is out, so it
    // changes at once, not when the animation ends.
    privacyButton->setVisible(true);
    disableSceneTouch();
    privacyShown = false;
    privacyLink->setVisible(false);
    panelTimeline->play("policyOutGoing", false);
    afterPageClosed(0.5f, false);
}

void mainAd::closeExitDialog(bool fromTouch) {
    exitShown = false;
    onLoading = engine::settings().getBool(keys::isOnLoading, false);
    if (fromTouch || onMain || onLoading) hideBanner();
    playDialogOut();
    afterPageClosed(0.5f, false);
}

// --- touch ---------------------------------------------------------------------------------

bool mainAd::onTouchBegan(engine::Touch& touch) {
    if (panelBusy) return false;
    engine::Vec2 p = touch.location;
    // A page over the menu takes the touch, so the menu's buttons under it do not answer too.
    bool covering = exitShown || adFullyIn() || !privacyButton->isVisible();

    // covering was worked out before any page changes, so the press that closes a page is still
    // kept from the menu. While scene touch is off, only the exit dialog's buttons below can
    // answer.
    if (isSceneTouchEnable()) {
        // The cross lies in the ad's own space and is tested first; otherwise the ad's box would
        // take the press and open the store.
        if (adFullyIn() && adClose->boundingBox().contains(adPicture->convertToNodeSpace(p))) {
            disableSceneTouch();
            panelTimeline->play("adOutGoing", false);
            afterPageClosed(0.5f, true);
            return covering;
        }
        if (adFullyIn() && hitInParent(adPicture, p)) {
            disableSceneTouch();
            panelTimeline->play("adOutGoing", false);
            // The store opens after the ad has had 0.5 s to go out, with scene touch off meanwhile
            // so that a second press cannot open it twice.
            runAction(engine::timed({{0.5f, [this] {
                                          enableSceneTouch();
                                          exitShown = false;
                                          openStorePage(adAppId);
                                          setAdShowing(false);
                                          if (hostMenu) hostMenu->setEnabled(true);
                                      }}}));
            return covering;
        }
        if (!exitShown) {
            bool newAppsOnShow = newAppsPicture && newAppsPicture->isVisible() && newAppsPicture->opacity() > 0;
            if (newAppsOnShow && !privacyShown && hitInParent(newAppsPicture, p)) {
                disableSceneTouch();
                openStorePage(newAppIds[size_t(newAppsTile)]);
                runAction(engine::timed({{0.5f, [this] {
                                              enableSceneTouch();
                                              if (hostMenu) hostMenu->setEnabled(true);
                                          }}}));
                return covering;
            }
            if (privacyButton->isVisible() && hitInParent(privacyButton, p)) {
                disableSceneTouch();
                privacyButton->setVisible(false);
                privacyLink->setVisible(true);
                panelTimeline->play("policyInComing", false);
                setAdShowing(true);
                privacyShown = true;
                runAction(engine::timed({{0.5f, [this] {
                                              enableSceneTouch();
                                              if (hostMenu) hostMenu->setEnabled(true);
                                          }}}));
                return covering;
            }
            if (!privacyButton->isVisible() && (hitInParent(privacyClose, p) || hitInParent(privacyOk, p))) {
                closeSheet();
                return covering;
            }
            if (!privacyButton->isVisible() && privacyLink->isVisible() && hitInParent(privacyLink, p)) {
                privacyLink->setVisible(false);
                disableSceneTouch();
                std::string url = promo::privacyPageUrl();
                if (url.empty())
                    engine::log("no privacy host is set; the privacy page is not opened");
                else
                    ParentalGate::openUrl(url);
                privacyShown = false;
                panelTimeline->play("policyOutGoing", false);
                privacyButton->setVisible(true);
                afterPageClosed(0.2f, false);
                return covering;
            }
        }
    }

    // With the exit dialog out, or still sliding in, this gives None, so no extra test of
    // exitShown is needed.
    DialogButton button = dialogButtonAt(p);
    if (button == DialogButton::None) return covering;
    // Yes ends the run, so its dialog is not closed; the others start the closing first and then
    // open their page.
    if (button != DialogButton::Yes) closeExitDialog(true);
    answerButton(button);
    return covering;
}

// --- back key ------------------------------------------------------------------------------

void mainAd::backKeyReleased() {
    // Read now because the button is made visible further down, and the last test there still
    // needs to know whether the sheet was in.
    bool sheetIn = !privacyButton->isVisible();
    bool picturesReady = adPictureReady || newAppsReady;
    if (adFullyIn() && picturesReady) {
        disableSceneTouch();
        panelTimeline->play("adOutGoing", false);
        afterPageClosed(0.5f, true);
        return;
    }
    if (sheetIn && !picturesReady && !privacyBackUsed) {
        privacyBackUsed = true;
        closeSheet();
        return;
    }
    if (sheetIn && !picturesReady && privacyBackSpare) {
        privacyBackSpare = false;
        closeSheet();
        return;
    }
    // One press does one thing: with the privacy sheet in, it goes out and the exit dialog waits
    // for the next press; otherwise the dialog comes in, its tile row drawn beforehand.
    if (!exitShown) {
        drawTiles();
        if (!privacyShown) {
            playDialogIn();
            exitShown = true;
            setAdShowing(true);
            hideBanner();
        }
        // With the sheet in, only the sheet goes; no page shows then.
        if (privacyShown && !exitShown) setAdShowing(false);
        privacyButton->setVisible(true);
        privacyShown = false;
        // Played only over a sheet that is in: from out of view it would flash in first.
        if (sheetIn) panelTimeline->play("policyOutGoing", false);
        if (hostMenu) hostMenu->setEnabled(false);
        return;
    }
    // The dialog is up, so a second back key takes it out, the same as answering no except for
    // when the banner is hidden.
    closeExitDialog(false);
}
