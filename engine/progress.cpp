/*
 * Shows part of a picture according to a percentage and animates that percentage through actions.
 * shownRect() turns percentage, midpoint and change rate into a rectangle of the node, and draw()
 * maps it onto the matching part of the sprite's picture. The actions change the bar only through
 * setPercentage(), so their values are clamped like any other.
 */
#include "engine/progress.h"

#include <algorithm>

#include "engine/render.h"
#include "engine/scenefile/problems.h"

namespace engine {

namespace {

float unit(float v) { return std::clamp(v, 0.0f, 1.0f); }

class ProgressFromTo : public Action {
public:
    ProgressFromTo(float seconds, float from, float to, bool fromCurrent)
        : Action(seconds), from_(from), to_(to), fromCurrent_(fromCurrent) {}
    void start(Node* target) override {
        Action::start(target);
        bar_ = dynamic_cast<ProgressBar*>(target);
        if (!bar_) logOnce(std::string("a progress action runs on a ") + (target ? target->kind() : "null") +
                           " node, which is no progress bar; it does nothing");
        // Read at the start rather than at construction, so an action that waits behind others
        // begins where the bar stands by then.
        if (bar_ && fromCurrent_) from_ = bar_->percentage();
    }
    void update(float t) override {
        // From 20 to 80, t = 0.5 gives 50; a `from_` above `to_` empties the bar instead.
        if (bar_) bar_->setPercentage(from_ + (to_ - from_) * t);
    }

private:
    float from_, to_;
    bool fromCurrent_;
    ProgressBar* bar_ = nullptr;
};

} // namespace

ProgressBar::ProgressBar() { setAnchor({0.5f, 0.5f}); }

std::shared_ptr<ProgressBar> ProgressBar::create(const std::string& picture) {
    return create(Sprite::create(picture));
}

std::shared_ptr<ProgressBar> ProgressBar::create(SpritePtr sprite) {
    auto bar = std::make_shared<ProgressBar>();
    bar->setSprite(std::move(sprite));
    return bar;
}

void ProgressBar::setSprite(SpritePtr sprite) {
    sprite_ = std::move(sprite);
    // The size is taken once, here; without a sprite it becomes zero.
    setContentSize(sprite_ ? sprite_->contentSize() : Size{});
}

void ProgressBar::setMidpoint(Vec2 p) { midpoint_ = {unit(p.x), unit(p.y)}; }
void ProgressBar::setBarChangeRate(Vec2 rate) { changeRate_ = {unit(rate.x), unit(rate.y)}; }
void ProgressBar::setPercentage(float percent) { percentage_ = std::clamp(percent, 0.0f, 100.0f); }

Rect ProgressBar::shownRect() const {
    const float alpha = percentage_ / 100;
    // An axis that does not change shows whole; one that changes shows `alpha` of itself,
    // split around the midpoint in the midpoint's proportion.
    Vec2 shown{1 - changeRate_.x + alpha * changeRate_.x, 1 - changeRate_.y + alpha * changeRate_.y};
    // With midpoint x 0.25, change rate 1 and 40 percent, the hidden 0.6 is split into 0.15 on the
    // left and 0.45 on the right.
    Vec2 lo{midpoint_.x * (1 - shown.x), midpoint_.y * (1 - shown.y)};
    Size s = contentSize();
    return {lo.x * s.width, lo.y * s.height, shown.x * s.width, shown.y * s.height};
}

void ProgressBar::draw(Renderer& r, const DrawState& s) {
    if (!sprite_ || !sprite_->texture()) return;
    Size size = contentSize();
    Rect shown = shownRect();
    // Also keeps the divisions by the node's size below from dividing by zero.
    if (size.width <= 0 || size.height <= 0 || shown.size.width <= 0 || shown.size.height <= 0) return;
    // The same part of the picture; pictures count rows from the top, nodes from the bottom.
    Rect region = sprite_->region();
    float sx = region.size.width / size.width, sy = region.size.height / size.height;
    // For a node 100 high on a region 200 high, sy is 2: showing the bottom quarter (y 0 to 25)
    // starts (100 - 25) * 2 = 150 rows down and takes 50 rows.
    Rect part{region.minX() + shown.minX() * sx, region.minY() + (size.height - shown.maxY()) * sy,
              shown.size.width * sx, shown.size.height * sy};
    DrawState st = s;
    // drawTexture() fills from (0, 0), so the shown part's corner goes into the transform.
    st.world = s.world * Affine{1, 0, 0, 1, shown.minX(), shown.minY()};
    r.drawTexture(*sprite_->texture(), part, shown.size, st, false, false);
}

ActionPtr progressFromTo(float seconds, float from, float to) {
    return std::make_shared<ProgressFromTo>(seconds, from, to, false);
}

// The 0 is a filler that start() replaces with the bar's percentage.
ActionPtr progressTo(float seconds, float to) { return std::make_shared<ProgressFromTo>(seconds, 0.0f, to, true); }

} // namespace engine
