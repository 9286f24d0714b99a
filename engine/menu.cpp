/*
 * Implements image buttons and the menu that tracks one press across them. The menu's touch
 * listener finds the item under the finger through itemAt() and keeps it in selected_, which is
 * null while the finger is on no item. Moving shifts the pressed look from item to item, and
 * lifting the finger activates the item still under it.
 */
#include "engine/menu.h"

#include "engine/director.h"

namespace engine {

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& pressed,
                                                     Callback callback) {
    auto item = std::make_shared<MenuItemImage>();
    item->setNormalImage(normal);
    item->setPressedImage(pressed);
    item->callback_ = std::move(callback);
    return item;
}

MenuItemImage::MenuItemImage() {
    setAnchor({0.5f, 0.5f});
    face_.attach(this, 0);
}

void MenuItemImage::fitSize() {
    setContentSize(face_.normalSize());
}

// The item takes its size from the normal picture alone; changing the pressed one does not refit
// it.
void MenuItemImage::setNormalImage(const std::string& picture) {
    face_.setNormal(picture);
    fitSize();
}

void MenuItemImage::setPressedImage(const std::string& picture) { face_.setPressed(picture); }

void MenuItemImage::setPressedState(bool on) {
    pressedState_ = on;
    face_.showPressed(on);
}

void MenuItemImage::activate() {
    if (enabled_ && callback_) callback_(this);
}

std::shared_ptr<Menu> Menu::create(std::vector<std::shared_ptr<MenuItemImage>> items) {
    auto menu = std::make_shared<Menu>();
    for (auto& i : items) menu->addItem(i);
    return menu;
}

Menu::Menu() = default;

void Menu::addItem(std::shared_ptr<MenuItemImage> item, int z) { addChild(std::move(item), z); }

// The point is converted to the menu's space to match the items' bounding boxes. Walking from last
// to first lets the later child win where items overlap.
MenuItemImage* Menu::itemAt(Vec2 design) {
    Vec2 p = convertToNodeSpace(design);
    auto kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(it->get());
        if (item && item->isShown() && item->isEnabled() && item->boundingBox().contains(p)) return item;
    }
    return nullptr;
}

void Menu::onEnter() {
    Layer::onEnter();
    // Entering again keeps the existing listener, so one touch is not handled twice.
    if (listener_) return;
    listener_ = TouchListener::create();
    listener_->swallows = true;
    listener_->onBegan = [this](Touch& t) {
        if (!enabled_ || !isShown()) return false;
        selected_ = itemAt(t.location);
        if (!selected_) return false;
        selected_->setPressedState(true);
        return true;
    };
    listener_->onMoved = [this](Touch& t) {
        MenuItemImage* now = itemAt(t.location);
        // Sliding off every item leaves selected_ null but the touch continues, so sliding back
        // onto an item presses it again.
        if (now == selected_) return;
        if (selected_) selected_->setPressedState(false);
        selected_ = now;
        if (selected_) selected_->setPressedState(true);
    };
    listener_->onEnded = [this](Touch& t) {
        MenuItemImage* item = selected_;
        // Cleared before the callback runs, so the callback finds no press pending in the menu.
        selected_ = nullptr;
        if (!item) return;
        item->setPressedState(false);
        // Looking again at lift time means an item disabled or hidden during the press does not
        // fire.
        if (itemAt(t.location) == item) item->activate();
    };
    listener_->onCancelled = [this](Touch&) {
        if (selected_) selected_->setPressedState(false);
        selected_ = nullptr;
    };
    director().events().addListener(listener_, this);
}

} // namespace engine
