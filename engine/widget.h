#pragma once
// Touchable widgets of scene files (the level map's buttons): a picture with an optional
// pressed picture and a touch-event handler told of every phase of a press on it.
#include <functional>
#include <string>

#include "engine/events.h"
#include "engine/button_face.h"
#include "engine/sprite.h"

namespace engine {

enum class TouchEventType { Began, Moved, Ended, Canceled };

class Widget : public Node {
public:
    using Handler = std::function<void(Widget* sender, TouchEventType type)>;
    static std::shared_ptr<Widget> create(const std::string& normal = "", const std::string& pressed = "");
    Widget();

    void setNormalImage(const std::string& picture);
    void setPressedImage(const std::string& picture);
    const std::string& normalImage() const { return face_.normal(); }

    // Touch is on by default for widgets made from scene files' buttons.
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void addTouchEventListener(Handler handler) { handler_ = std::move(handler); }
    bool isHighlighted() const { return highlighted_; }

    void onEnter() override;
    const char* kind() const override { return "Widget"; }

private:
    bool hit(Vec2 design) const;
    void setHighlighted(bool on);
    ButtonFace face_;
    Handler handler_;
    bool touchEnabled_ = true;
    bool highlighted_ = false;
    std::shared_ptr<TouchListener> listener_;
};

} // namespace engine
