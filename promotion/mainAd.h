#pragma once
// The main menu's overlay: the promotion picture of another app, the new-apps tiles,
// the privacy sheet with its link, and the main menu's exit dialog on the back key.
// It never claims a touch, so the main menu below hears every touch as well.
#include <array>
#include <memory>
#include <string>

#include "promotion/ExitDialogLayer.h"

namespace engine {
class Menu;
class Timeline;
} // namespace engine

class mainAd : public ExitDialogLayer {
public:
    // Creates and initialises the panel; the caller adds it (the main menu at z 30).
    static std::shared_ptr<mainAd> create(engine::Menu* menu, engine::Node* host);
    static std::shared_ptr<mainAd> createmainAd(engine::Menu* menu, engine::Node* host) { return create(menu, host); }
    bool init(engine::Menu* menu, engine::Node* host);

    void animateNewApps();
    bool onTouchBegan(engine::Touch& touch);

    engine::Node* panelNode = nullptr;
    std::shared_ptr<engine::Timeline> panelTimeline;
    engine::Sprite* adPicture = nullptr;
    engine::Node* adClose = nullptr;
    engine::Sprite* newAppsPicture = nullptr;
    engine::Node* newAppsLabel = nullptr;
    engine::Node* privacyButton = nullptr;
    engine::Node* privacyClose = nullptr;
    engine::Node* privacyLink = nullptr;
    engine::Node* privacyOk = nullptr;
    bool adPictureReady = false;
    bool newAppsReady = false;
    bool panelBusy = false;
    bool exitShown = false;
    // The sheet is in. False at creation, where frame 0 holds the sheet out of view: a
    // stale true would swallow the first back key and keep the new-apps tiles deaf.
    bool privacyShown = false;
    bool adSwitch1 = false;
    bool adSwitch2 = true;
    bool privacyBackUsed = false;
    bool privacyBackSpare = true;
    int newAppsTile = 0;
    int newAppsTileSize = 0;
    int useCase = 0;
    int load = 0;
    int show = 0;
    std::array<std::string, 4> newAppIds;
    std::string adAppId;

protected:
    void backKeyReleased() override;
    void exitListAnswered(const engine::HttpResponse& answer);

private:
    void defaultExitDialog();
    void startListAnswered(const engine::HttpResponse& answer);
    void showNewAppsTile();
    void showDownloadedAd(const std::string& picture);
    bool adFullyIn() const;
    // The timed end of a page closing: touch back after `seconds`, then the rest.
    void afterPageClosed(float seconds, bool clearExitShown);
    void closeSheet();
    void closeExitDialog(bool fromTouch);
};
