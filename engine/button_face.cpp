/*
 * Gives a button two child sprites and switches which one is visible. attach must run before the
 * other calls, because it creates the sprites they use.
 */
#include "engine/button_face.h"

namespace engine {

void ButtonFace::attach(Node* button, int z) {
    normal_ = Sprite::create();
    pressed_ = Sprite::create();
    normal_->setAnchor({0, 0});
    pressed_->setAnchor({0, 0});
    pressed_->setVisible(false);
    button->addChild(normal_, z);
    button->addChild(pressed_, z);
}

void ButtonFace::showPressed(bool on) {
    bool hasPressed = pressed_->texture() != nullptr;
    pressed_->setVisible(on && hasPressed);
    normal_->setVisible(!(on && hasPressed));
}

} // namespace engine
