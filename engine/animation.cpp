/*
 * Turns a list of pictures into an action that swaps the picture of a Sprite or Widget as time
 * passes. The action takes its length from the animation when it is built, and each update maps a
 * fraction of that length to a picture index. The animation is shared, not copied, so its picture
 * list is read anew at each update.
 */
#include "engine/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/scenefile/problems.h"
#include "engine/sprite.h"
#include "engine/widget.h"

namespace engine {

namespace {

// Frame times add up in floating point; picture n must show from exactly n frame times.
constexpr float kEpsilon = 1e-4f;

class Animate : public Action {
public:
    // The base is initialised before animation_, so the duration is read before the pointer is
    // moved from.
    explicit Animate(AnimationPtr animation)
        : Action(animation ? animation->duration() : 0), animation_(std::move(animation)) {}

    void start(Node* target) override {
        Action::start(target);
        sprite_ = dynamic_cast<Sprite*>(target);
        widget_ = sprite_ ? nullptr : dynamic_cast<Widget*>(target);
        if (!sprite_ && !widget_)
            logOnce(std::string("a picture animation runs on a ") + (target ? target->kind() : "null") +
                    " node, which shows no picture; it does nothing");
        // -1 matches no index, so each start sets the first picture again, even after a run that
        // ended on index 0.
        shown_ = -1;
        show(0);
    }

    void update(float t) override {
        if (!animation_ || animation_->frameCount() == 0) return;
        // Zero loops count as one; with a total of 0, total - 1 would wrap.
        const size_t total = animation_->frameCount() * std::max(1u, animation_->loops());
        // With 2 pictures and 2 loops the total is 4: t = 0.5 gives index 2, the first picture of
        // the second loop, and t = 1 gives 4, which is cut to 3.
        size_t index = size_t(std::floor(t * float(total) + kEpsilon));
        show(std::min(index, total - 1));
    }

private:
    void show(size_t index) {
        if (!animation_ || animation_->frameCount() == 0 || long(index) == shown_) return;
        shown_ = long(index);
        const std::string& picture = animation_->pictures()[index % animation_->frameCount()];
        if (sprite_)
            sprite_->setPicture(picture);
        else if (widget_)
            widget_->setNormalImage(picture);
    }

    AnimationPtr animation_;
    Sprite* sprite_ = nullptr;
    Widget* widget_ = nullptr;
    long shown_ = -1;
};

} // namespace

Animation::Animation(std::vector<std::string> pictures, float secondsPerFrame, unsigned loops)
    : pictures_(std::move(pictures)), secondsPerFrame_(std::max(0.0f, secondsPerFrame)), loops_(loops) {}

std::shared_ptr<Animation> Animation::create(std::vector<std::string> pictures, float secondsPerFrame,
                                             unsigned loops) {
    return std::make_shared<Animation>(std::move(pictures), secondsPerFrame, loops);
}

float Animation::duration() const { return float(pictures_.size()) * secondsPerFrame_ * float(loops_); }

ActionPtr animate(AnimationPtr animation) { return std::make_shared<Animate>(std::move(animation)); }

} // namespace engine
