#pragma once
// What the exit dialog and the main menu's panel share: the quit dialog itself (the
// default one with yes and no, or the downloaded one with rate-us and two app tiles),
// its back-key listener, its own exit-list request, and the store pages it opens.
// Each of the two layers decides by its own rules when the dialog opens and closes.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "base/loadAd.h"
#include "engine/events.h"
#include "engine/net/http_client.h"

namespace engine {
class Menu;
class Timeline;
} // namespace engine

class ExitDialogLayer : public loadAd {
public:
    ~ExitDialogLayer() override;

    // True while an exit question is on show, from the moment it starts to come in until
    // it starts to go out or its scene ends.
    static bool questionOnShow();
    // True while a scene with an exit question runs (not the start scene or the splash).
    static bool anyOnStage();

    engine::Menu* hostMenu = nullptr;
    engine::Node* hostLayer = nullptr;
    bool onMain = false;
    bool onLoading = false;
    bool exitPictureReady = false;
    engine::Node* dialogNode = nullptr;
    std::shared_ptr<engine::Timeline> dialogTimeline;
    engine::Node* textNode = nullptr;
    engine::Node* yesButton = nullptr;
    engine::Node* noButton = nullptr;
    engine::Sprite* rateButton = nullptr;
    engine::Sprite* appTile1 = nullptr;
    engine::Sprite* appTile2 = nullptr;
    int tileRow = 0;
    std::array<std::string, 4> appIds;

    void onEnter() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

protected:
    enum class DialogButton { None, No, Rate, Tile1, Tile2, Yes };

    // "exitMenu.csb": yes and no. Replaces a dialog built before.
    void buildDefaultDialog();
    // "exitMenuLand.csb" with the app ids of the stored exit list and the downloaded
    // picture in both tiles; the default dialog instead when there is no picture.
    void buildDownloadedDialog();
    void clearDialog();
    // Replaces the dialog by the tree and held timeline of `file`, centred, above all.
    void loadDialog(const char* file);
    // Draws the row of the exit picture that the two tiles show this time.
    void drawTiles();
    // The dialog's button under a point of the scene (tested in the order no, rate-us,
    // tile 1, tile 2, yes). Out of view, no point lies on a button.
    DialogButton dialogButtonAt(engine::Vec2 scenePoint) const;
    // What a button does once the dialog is closed: a store page, or the end of the game.
    void answerButton(DialogButton button);
    void openStorePage(const std::string& appId);
    // Brings the dialog in ("exitIn"). Its buttons answer only once it is fully in, so a
    // finger hammering the spot where "yes" will stop cannot quit while it slides; since
    // a button answers as a touch begins, "yes" then needs a touch begun after that.
    void playDialogIn();
    // Takes it out ("exitOut"); its buttons are deaf again at once.
    void playDialogOut();
    bool dialogArrived = false;
    // This layer's question is the one on show (or no longer).
    void setQuestionShown(bool shown);

    // The back key (Back, Escape, Backspace), fixed priority 3; registered once.
    void registerBackKey();
    virtual void backKeyReleased() = 0;

    // Asks the promotion server for one of its lists. The answer is handed on only while
    // this layer is still on the stage: one that comes after its scene has been left is
    // dropped. With no promotion host it is answered on the next frame as by no network.
    void askForList(const char* path, std::function<void(const engine::HttpResponse&)> answered);
    bool onStage() const { return isRunning() && !leaving; }

    void hideBanner();
    void sendShowAd();

    std::shared_ptr<engine::KeyListener> backKeyListener;
    std::shared_ptr<engine::TouchListener> touchListener;
    bool leaving = false;
    unsigned dialogComings = 0;
    bool counted = false;
};
