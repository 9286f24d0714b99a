#pragma once
// The exit dialog of the back key.
#include <memory>

#include "base/loadAd.h"

class exitMenu : public loadAd {
public:
    static std::shared_ptr<exitMenu> createExitMenu(engine::Menu* menu, engine::Node* layer);
};
