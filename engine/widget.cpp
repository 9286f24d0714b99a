/*
 * Turns raw touches into button presses. onEnter registers a listener whose callbacks test the
 * touch against the widget's rectangle, update the highlight through the button face and then call
 * the handler. A press is reported as Began, any number of Moved, then Ended or Canceled.
 */
#include "engine/widget.h"

#include "engine/director.h"

namespace engine {

std::shared_ptr<Widget> Widget::create(const std::string& normal, const std::string& pressed) {
    auto w = std::make_shared<Widget>();
    if (!normal.empty()) w->setNormalImage(normal);
    if (!pressed.empty()) w->setPressedImage(pressed);
    return w;
}

Widget::Widget() {
    setAnchor({0.5f, 0.5f});
    face_.attach(this, -1);
}

void Widget::setNormalImage(const std::string& picture) {
    face_.setNormal(picture);
    // The first picture sets the size only while it is still zero, so a size set earlier survives
    // a change of picture.
    if (contentSize() == Size{}) setContentSize(face_.normalSize());
}

void Widget::setPressedImage(const std::string& picture) { face_.setPressed(picture); }

void Widget::setTouchEnabled(bool on) { touchEnabled_ = on; }

bool Widget::hit(Vec2 design) const {
    // Testing in the node's own space lets the plain rectangle check hold for a moved, scaled or
    // rotated widget.
    Vec2 p = convertToNodeSpace(design);
    Size s = contentSize();
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

void Widget::setHighlighted(bool on) {
    highlighted_ = on;
    face_.showPressed(on);
}

void Widget::onEnter() {
    Node::onEnter();
    // A widget that enters again keeps its first listener, so one touch is not reported twice.
    if (listener_) return;
    listener_ = TouchListener::create();
    listener_->swallows = true;
    listener_->onBegan = [this](Touch& t) {
        // Returning false turns the touch down. These conditions are checked only here: disabling
        // the widget during a press does not stop its later events.
        if (!touchEnabled_ || !isShown() || !hit(t.location)) return false;
        setHighlighted(true);
        if (handler_) handler_(this, TouchEventType::Began);
        return true;
    };
    listener_->onMoved = [this](Touch& t) {
        // The highlight goes out when the finger slides off and returns when it slides back; Moved
        // is sent either way.
        setHighlighted(hit(t.location));
        if (handler_) handler_(this, TouchEventType::Moved);
    };
    listener_->onEnded = [this](Touch& t) {
        // Worked out before the handler runs, since the handler may move the widget. A release
        // outside counts as Canceled.
        bool inside = hit(t.location);
        setHighlighted(false);
        if (handler_) handler_(this, inside ? TouchEventType::Ended : TouchEventType::Canceled);
    };
    listener_->onCancelled = [this](Touch&) {
        setHighlighted(false);
        if (handler_) handler_(this, TouchEventType::Canceled);
    };
    director().events().addListener(listener_, this);
}

} // namespace engine
