#include "promotion/exitMenu.h"

// Not built yet: scenes get no dialog.
std::shared_ptr<exitMenu> exitMenu::createExitMenu(engine::Menu*, engine::Node*) { return nullptr; }
