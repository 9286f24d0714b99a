#include "promotion/mainAd.h"

// Not built yet: the main menu gets no panel.
std::shared_ptr<mainAd> mainAd::create(engine::Menu*, engine::Node*) { return nullptr; }
