#pragma once
// Image buttons (menu items) and the menu that holds them. A press is claimed by the menu
// when it lands on an enabled, shown item; the item's callback runs when the finger is
// lifted while still on it.
#include <functional>
#include <string>

#include "engine/events.h"
#include "engine/button_face.h"
#include "engine/sprite.h"

namespace engine {

class MenuItemImage : public Node {
public:
    using Callback = std::function<void(Node* sender)>;
    static std::shared_ptr<MenuItemImage> create(const std::string& normal, const std::string& pressed,
                                                 Callback callback);
    MenuItemImage();

    void setNormalImage(const std::string& picture);
    void setPressedImage(const std::string& picture);
    const std::string& normalImage() const { return face_.normal(); }
    const std::string& pressedImage() const { return face_.pressed(); }
    void setCallback(Callback cb) { callback_ = std::move(cb); }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    bool isPressed() const { return pressedState_; }
    void setPressedState(bool on);
    void activate();

    const char* kind() const override { return "MenuItemImage"; }

private:
    void fitSize();
    ButtonFace face_;
    Callback callback_;
    bool enabled_ = true;
    bool pressedState_ = false;
};

class Menu : public Layer {
public:
    static std::shared_ptr<Menu> create(std::vector<std::shared_ptr<MenuItemImage>> items = {});
    Menu();
    void addItem(std::shared_ptr<MenuItemImage> item, int z = 0);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    void onEnter() override;
    const char* kind() const override { return "Menu"; }

private:
    MenuItemImage* itemAt(Vec2 design);
    bool enabled_ = true;
    MenuItemImage* selected_ = nullptr;
    std::shared_ptr<TouchListener> listener_;
};

} // namespace engine
