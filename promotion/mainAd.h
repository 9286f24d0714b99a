#pragma once
// The main menu's overlay: the promotion picture of another app, the new-apps tiles,
// the privacy sheet with its link, and the main menu's exit dialog on the back key.
#include <memory>

#include "base/loadAd.h"

namespace engine {
class Menu;
} // namespace engine

class mainAd : public loadAd {
public:
    // Creates and initialises the panel; the caller adds it (the main menu at z 30).
    static std::shared_ptr<mainAd> create(engine::Menu* menu, engine::Node* host);
    static std::shared_ptr<mainAd> createmainAd(engine::Menu* menu, engine::Node* host) { return create(menu, host); }
};
