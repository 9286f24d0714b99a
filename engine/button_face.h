#pragma once
// The two pictures of a button, normal and pressed, drawn as children of the button so
// they fill its rectangle. Shared by menu items and widgets.
#include <memory>
#include <string>

#include "engine/sprite.h"

namespace engine {

class ButtonFace {
public:
    // Adds both pictures to the button at local z `z`.
    void attach(Node* button, int z);
    void setNormal(const std::string& picture) { normal_->setPicture(picture); }
    void setPressed(const std::string& picture) { pressed_->setPicture(picture); }
    const std::string& normal() const { return normal_->picture(); }
    const std::string& pressed() const { return pressed_->picture(); }
    Size normalSize() const { return normal_->contentSize(); }
    // A button without a pressed picture keeps showing its normal one.
    void showPressed(bool on);

private:
    std::shared_ptr<Sprite> normal_, pressed_;
};

} // namespace engine
