#pragma once
// The exit dialog of the back key in every scene but the main menu: quit or not, and,
// once the publisher's exit list and picture are in, rate-us and two app tiles.
// Creating it also starts the promotion requests, shows or hides the banner and keeps
// scene touch off for the first 3 s.
#include <memory>

#include "promotion/ExitDialogLayer.h"

class exitMenu : public ExitDialogLayer {
public:
    static std::shared_ptr<exitMenu> createExitMenu(engine::Menu* menu, engine::Node* layer);
    bool init(engine::Menu* menu, engine::Node* layer);

    bool onTouchBegan(engine::Touch& touch);
    void openDialog();
    void closeDialog();

    bool dialogBusy = false;
    bool dialogShown = false;

protected:
    void backKeyReleased() override;
    void exitListAnswered(const engine::HttpResponse& answer);

private:
    void defaultDialog();
};
