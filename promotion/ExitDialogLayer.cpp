/*
 * Builds, shows, hit-tests and answers the quit question for the two layers that derive from it,
 * which decide when it opens. A layer builds one of the two dialogs, registers the back key, then
 * calls playDialogIn and playDialogOut; dialogButtonAt maps a touch to a button and answerButton
 * acts on it. Two file-level variables tell other code whether a question is on show or a layer
 * with one is running. Late events, such as a list answer or the end of the slide-in, are checked
 * against the layer's present state before they count.
 */
#include "promotion/ExitDialogLayer.h"

#include "app/keys.h"
#include "base/ParentalGate.h"
#include "base/bridge.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/launch.h"
#include "engine/random.h"
#include "engine/scenefile/scenefile.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/timeline.h"
#include "engine/url.h"
#include "promotion/PromoLists.h"
#include "promotion/Promotion.h"

namespace {
constexpr float kTile = 200; // the exit picture is 2 x 2 tiles of this many pixels
// Weak, so a layer destroyed with its question still up stops counting by itself.
std::weak_ptr<engine::Node> gQuestion;
int gOnStage = 0;
} // namespace

bool ExitDialogLayer::questionOnShow() { return !gQuestion.expired(); }
bool ExitDialogLayer::anyOnStage() { return gOnStage > 0; }

// Only the layer whose question is recorded may clear it, so a layer that leaves late cannot wipe
// the question of a newer one.
void ExitDialogLayer::setQuestionShown(bool shown) {
    if (shown) gQuestion = shared_from_this();
    else if (gQuestion.lock().get() == this) gQuestion.reset();
}

ExitDialogLayer::~ExitDialogLayer() {
    // Still set here only if no onExit followed the last onEnter; the count then has to drop here
    // instead.
    if (counted) --gOnStage;
    if (engine::hasDirector() && backKeyListener) engine::director().events().removeListener(backKeyListener.get());
}

void ExitDialogLayer::onEnter() {
    if (!counted) ++gOnStage;
    counted = true;
    loadAd::onEnter();
}

void ExitDialogLayer::onExitTransitionDidStart() {
    // From the start of the transition onStage() is false, so the back key and late list answers
    // are ignored even while the layer still runs.
    leaving = true;
    loadAd::onExitTransitionDidStart();
}

// The back-key listener has a fixed priority and no node, so it is taken off here.
void ExitDialogLayer::onExit() {
    leaving = true;
    setQuestionShown(false);
    if (counted) --gOnStage;
    counted = false;
    if (backKeyListener) engine::director().events().removeListener(backKeyListener.get());
    backKeyListener.reset();
    loadAd::onExit();
}

void ExitDialogLayer::clearDialog() {
    setQuestionShown(false);
    if (dialogNode) dialogNode->removeFromParent();
    dialogNode = nullptr;
    dialogTimeline.reset();
    // These are bare pointers into the tree just removed, so all go to null together;
    // dialogButtonAt and drawTiles treat null as a part the dialog does not have.
    textNode = yesButton = noButton = nullptr;
    rateButton = appTile1 = appTile2 = nullptr;
}

void ExitDialogLayer::loadDialog(const char* file) {
    clearDialog();
    auto root = engine::loadSceneTree(file);
    dialogNode = root.get();
    dialogNode->setPosition(480, 320);
    dialogNode->setAnchor({0.5f, 0.5f});
    dialogNode->setGlobalZ(20.0f);
    addChild(root, 0);
    dialogTimeline = engine::runHeldTimeline(dialogNode, file);
    textNode = engine::childOrReport(dialogNode, "text", file);
}

void ExitDialogLayer::buildDefaultDialog() {
    const char* file = "exitMenu.csb";
    loadDialog(file);
    engine::Node* question = engine::childOrReport(textNode, "Sprite_1", file);
    question->setPosition(question->position() + engine::Vec2{0, 80});
    yesButton = engine::childOrReport(textNode, "yes", file);
    noButton = engine::childOrReport(textNode, "no", file);
}

void ExitDialogLayer::buildDownloadedDialog() {
    const char* file = "exitMenuLand.csb";
    loadDialog(file);
    auto sprite = [&](const char* name) { return dynamic_cast<engine::Sprite*>(engine::childOrReport(textNode, name, file)); };
    rateButton = sprite("rateus");
    yesButton = engine::childOrReport(textNode, "yes", file);
    noButton = engine::childOrReport(textNode, "no", file);
    appTile1 = sprite("exitAd_0");
    appTile2 = sprite("exitAd_1");

    auto& store = engine::settings();
    appIds = promo::parseExitList(store.getString(keys::rulesExitMetaResponce, keys::nothingCached)).appIds;
    std::string picture = store.getString(keys::exitImagePath, keys::nothingCached);
    if (picture == keys::nothingCached) {
        // loadDialog clears the tree built above, so the fallback leaves no tiles and drawTiles
        // returns at once.
        buildDefaultDialog();
        return;
    }
    tileRow = 0;
    if (appTile1) appTile1->setPicture(picture, {0, 0, kTile, kTile});
    if (appTile2) appTile2->setPicture(picture, {kTile, 0, kTile, kTile});
}

void ExitDialogLayer::drawTiles() {
    if (!appTile1) return;
    // The row chosen here also picks the store ids in answerButton: row 1 shows the tiles at y =
    // 200, which stand for appIds[2] and appIds[3].
    tileRow = engine::randomInt(0, 1);
    float y = float(tileRow) * kTile;
    appTile1->setTexture(appTile1->texture(), {0, y, kTile, kTile});
    if (appTile2) appTile2->setTexture(appTile2->texture(), {kTile, y, kTile, kTile});
}

void ExitDialogLayer::playDialogIn() {
    dialogArrived = false;
    if (!dialogTimeline) return;
    setQuestionShown(true);
    dialogTimeline->play("exitIn", false);
    // The number ties the timer to this coming-in. Opened, closed and opened again, the counter
    // goes 1, 2, 3; the first timer still holds 1 and cannot make the buttons live during the
    // second slide.
    const unsigned coming = ++dialogComings;
    runAction(engine::timed({{dialogTimeline->animationDuration("exitIn"), [this, coming] {
                                  if (coming == dialogComings) dialogArrived = true;
                              }}}));
}

void ExitDialogLayer::playDialogOut() {
    dialogArrived = false;
    setQuestionShown(false);
    ++dialogComings;
    if (dialogTimeline) dialogTimeline->play("exitOut", false);
}

ExitDialogLayer::DialogButton ExitDialogLayer::dialogButtonAt(engine::Vec2 scenePoint) const {
    if (!textNode || !dialogArrived) return DialogButton::None;
    // The buttons are children of textNode, so their boxes are in its space.
    engine::Vec2 p = textNode->convertToNodeSpace(scenePoint);
    auto hit = [&](const engine::Node* n) { return n && n->isShown() && n->boundingBox().contains(p); };
    if (hit(noButton)) return DialogButton::No;
    if (hit(rateButton)) return DialogButton::Rate;
    if (hit(appTile1)) return DialogButton::Tile1;
    if (hit(appTile2)) return DialogButton::Tile2;
    if (hit(yesButton)) return DialogButton::Yes;
    return DialogButton::None;
}

void ExitDialogLayer::answerButton(DialogButton button) {
    switch (button) {
    case DialogButton::Rate: openStorePage(promo::ownAppId); break;
    case DialogButton::Tile1: openStorePage(appIds[tileRow == 0 ? 0 : 2]); break;
    case DialogButton::Tile2: openStorePage(appIds[tileRow == 0 ? 1 : 3]); break;
    case DialogButton::Yes: engine::requestEnd(); break;
    // No needs no action here, since the callers close the dialog before they make this call.
    case DialogButton::No:
    case DialogButton::None: break;
    }
}

void ExitDialogLayer::openStorePage(const std::string& appId) {
    std::string url = promo::storePageUrl(appId);
    if (url.empty()) {
        engine::log("app id \"%s\" is not a package name; no store page opened", appId.c_str());
        return;
    }
    ParentalGate::openUrl(url);
}

void ExitDialogLayer::registerBackKey() {
    if (backKeyListener) return;
    backKeyListener = engine::KeyListener::create();
    // The listener holds a bare this, so onExit or the destructor must remove it before the layer
    // is gone.
    backKeyListener->onReleased = [this](engine::KeyCode key) {
        if (key == engine::KeyCode::Back && onStage()) backKeyReleased();
    };
    engine::director().events().addListener(backKeyListener, 3);
}

void ExitDialogLayer::askForList(const char* path, std::function<void(const engine::HttpResponse&)> answered) {
    // The callbacks passed in capture the layer's bare this, so they may run only while the lock
    // below keeps the layer alive.
    std::weak_ptr<engine::Node> self = weak_from_this();
    auto deliver = [self, answered = std::move(answered)](const engine::HttpResponse& answer) {
        auto alive = self.lock();
        auto* layer = static_cast<ExitDialogLayer*>(alive.get());
        if (!layer || !layer->onStage()) {
            engine::log("promotion answer for a scene that has been left; ignored");
            return;
        }
        answered(answer);
    };
    // The empty answer goes through an action rather than a direct call, so the layer's init
    // finishes before its callback builds a dialog.
    if (!Promotion::requestList(path, deliver)) runAction(engine::call([deliver] { deliver({}); }));
}

void ExitDialogLayer::hideBanner() {
    bridge::sendMessage("hideAd");
    stretchBack(hostLayer);
}

void ExitDialogLayer::sendShowAd() { bridge::sendMessage("showAd"); }
