/*
 * Runs timed changes of a node frame by frame and combines them. The factory functions at the end
 * build the classes above; start() must come before step(), as it sets the target and lets a tween
 * read where the node stands. Action::step turns frame time into a fraction for update(), which
 * sets the node. Sequence, Spawn and Repeat override step() to share out frame time and its unused
 * rest. Under an ease, control runs through update() instead, so those three need both paths.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace engine {

namespace {
// Frame times add up in floating point; a wait of 1 s must end after exactly 30 frames.
constexpr float kEpsilon = 1e-5f;
} // namespace

// Clears progress but not cancelled_, so a cancelled action stays stopped even when started again.
// target_ is a plain pointer and does not keep the node alive.
void Action::start(Node* target) {
    target_ = target;
    elapsed_ = 0;
    done_ = false;
}

float Action::step(float dt) {
    if (done_ || cancelled_) return dt;
    // A negative duration counts as zero; the general case below would give back more time than
    // the frame had.
    if (duration_ <= 0) {
        update(1);
        done_ = true;
        return dt;
    }
    elapsed_ += dt;
    if (elapsed_ + kEpsilon >= duration_) {
        update(1);
        done_ = true;
        // The tolerance can end an action slightly early, with elapsed_ below duration_; a
        // negative result would be taken for still running.
        return std::max(0.0f, elapsed_ - duration_);
    }
    update(elapsed_ / duration_);
    return -1;
}

namespace {

// --- instants -------------------------------------------------------------------------

class Instant : public Action {
public:
    Instant() : Action(0) {}
    // An eased sequence can update a step again after it has ended, so fired_ lets the effect
    // through once per start().
    void update(float) override {
        if (!fired_) {
            fired_ = true;
            fire();
        }
    }
    void start(Node* target) override {
        Action::start(target);
        fired_ = false;
    }

protected:
    virtual void fire() = 0;
    bool fired_ = false;
};

class CallFn : public Instant {
public:
    explicit CallFn(std::function<void()> fn) : fn_(std::move(fn)) {}
    bool changesNode() const override { return false; }
    void fire() override {
        if (fn_) fn_();
    }

private:
    std::function<void()> fn_;
};

class SetVisible : public Instant {
public:
    explicit SetVisible(bool v) : visible_(v) {}
    void fire() override { target_->setVisible(visible_); }

private:
    bool visible_;
};

class RemoveSelf : public Instant {
public:
    void fire() override { target_->removeFromParent(); }
};

class Place : public Instant {
public:
    explicit Place(Vec2 p) : p_(p) {}
    void fire() override { target_->setPosition(p_); }

private:
    Vec2 p_;
};

class Wait : public Action {
public:
    explicit Wait(float d) : Action(d) {}
    bool changesNode() const override { return false; }
    void update(float) override {}
};

// --- tweens ---------------------------------------------------------------------------

class MoveTo : public Action {
public:
    MoveTo(float d, Vec2 p) : Action(d), end_(p) {}
    void start(Node* t) override {
        Action::start(t);
        from_ = t->position();
    }
    // t is not clamped, so a curve that leaves 0..1 carries the node past an end.
    void update(float t) override { target_->setPosition(from_ + (end_ - from_) * t); }

private:
    Vec2 from_, end_;
};

class MoveBy : public Action {
public:
    MoveBy(float d, Vec2 delta) : Action(d), delta_(delta) {}
    void start(Node* t) override {
        Action::start(t);
        from_ = previous_ = t->position();
    }
    // previous_ is where this action last put the node, so a difference is someone else's move.
    // With delta_ 10 from 0, t = 0.5 sets 5; if the node is then pushed to 8, from_ becomes 3 and
    // t = 1 ends at 13.
    void update(float t) override {
        // Whatever else moved the node since the last update moves our start with it.
        from_ = from_ + (target_->position() - previous_);
        previous_ = from_ + delta_ * t;
        target_->setPosition(previous_);
    }

private:
    Vec2 delta_, from_, previous_;
};

class ScaleTo : public Action {
public:
    ScaleTo(float d, float sx, float sy, bool relative) : Action(d), sx_(sx), sy_(sy), relative_(relative) {}
    void start(Node* t) override {
        Action::start(t);
        fromX_ = t->scaleX();
        fromY_ = t->scaleY();
        // The factor applies to the scale found at start(), so a repeated scaleBy compounds: a
        // factor of 2 goes from 1 to 2, then to 4.
        toX_ = relative_ ? fromX_ * sx_ : sx_;
        toY_ = relative_ ? fromY_ * sy_ : sy_;
    }
    void update(float t) override {
        target_->setScaleX(fromX_ + (toX_ - fromX_) * t);
        target_->setScaleY(fromY_ + (toY_ - fromY_) * t);
    }

private:
    float sx_, sy_;
    bool relative_;
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

class RotateTo : public Action {
public:
    RotateTo(float d, float degrees, bool relative) : Action(d), degrees_(degrees), relative_(relative) {}
    void start(Node* t) override {
        Action::start(t);
        from_ = t->rotation();
        if (relative_) {
            delta_ = degrees_;
        } else {
            // Turn the short way round.
            delta_ = std::fmod(degrees_ - from_, 360.0f);
            // fmod keeps the sign and stays within 360 of zero, so one correction is enough. From
            // 350 to 10 the difference is -340, which becomes 20, and the rotation ends at 370.
            if (delta_ > 180) delta_ -= 360;
            if (delta_ < -180) delta_ += 360;
        }
    }
    void update(float t) override { target_->setRotation(from_ + delta_ * t); }

private:
    float degrees_;
    bool relative_;
    float from_ = 0, delta_ = 0;
};

class FadeTo : public Action {
public:
    FadeTo(float d, uint8_t to) : Action(d), to_(to) {}
    void start(Node* t) override {
        Action::start(t);
        from_ = t->opacity();
    }
    void update(float t) override {
        // Rounds, since a bare cast would drop the fraction: 255 to 0 at t = 0.5 gives 127.5,
        // which becomes 128.
        target_->setOpacity(static_cast<uint8_t>(std::lround(from_ + (float(to_) - from_) * t)));
    }

private:
    uint8_t to_;
    float from_ = 255;
};

class TintTo : public Action {
public:
    TintTo(float d, Color3 to) : Action(d), to_(to) {}
    void start(Node* t) override {
        Action::start(t);
        from_ = t->color();
    }
    void update(float t) override {
        auto mix = [t](uint8_t a, uint8_t b) {
            return static_cast<uint8_t>(std::lround(a + (float(b) - a) * t));
        };
        target_->setColor({mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)});
    }

private:
    Color3 to_, from_;
};

class Tween : public Action {
public:
    Tween(float d, std::function<void(Node*, float)> fn) : Action(d), fn_(std::move(fn)) {}
    void update(float t) override {
        if (fn_) fn_(target_, t);
    }

private:
    std::function<void(Node*, float)> fn_;
};

// --- composites -----------------------------------------------------------------------

float totalDuration(const std::vector<ActionPtr>& actions) {
    float total = 0;
    for (auto& a : actions) total += a->duration();
    return total;
}

class Sequence : public Action {
public:
    // The base class is initialised before actions_, so totalDuration reads the list before it is
    // moved away.
    explicit Sequence(std::vector<ActionPtr> actions)
        : Action(totalDuration(actions)), actions_(std::move(actions)) {}

    void start(Node* t) override {
        Action::start(t);
        index_ = 0;
        lastStarted_ = -1;
        if (!actions_.empty()) actions_[0]->start(t);
    }

    // One frame can pass through several actions. With 0.1 s left of a wait and a dt of 0.25, the
    // wait returns 0.15, a call after it runs and returns 0.15, and the next action gets that. An
    // empty list returns all of dt.
    float step(float dt) override {
        if (done_ || cancelled_) return dt;
        while (index_ < actions_.size()) {
            float left = actions_[index_]->step(dt);
            // A callback may have stopped this very sequence.
            if (cancelled_) return -1;
            if (left < 0) return -1;
            dt = left;
            if (++index_ < actions_.size()) actions_[index_]->start(target_);
        }
        done_ = true;
        return dt;
    }

    // Used when the sequence runs under an ease, where t may also move back: every step
    // up to the eased time shows its state at that time, later steps are not touched.
    void update(float t) override {
        // With steps of 1 s and 3 s, t = 0.5 gives now = 2: the first step is set to 1, the second
        // to (2 - 1) / 3.
        float now = t * duration_;
        float begin = 0;
        for (size_t i = 0; i < actions_.size(); ++i) {
            auto& a = actions_[i];
            float d = a->duration();
            if (now < begin && i > 0) break;
            // Compared as size_t, the initial -1 would be the largest value and no step would be
            // started.
            if (static_cast<int>(i) > lastStarted_) {
                a->start(target_);
                lastStarted_ = static_cast<int>(i);
            }
            a->update(d > 0 ? std::clamp((now - begin) / d, 0.0f, 1.0f) : 1.0f);
            if (cancelled_) return;
            begin += d;
        }
    }

    bool changesNode() const override {
        return std::any_of(actions_.begin(), actions_.end(), [](const ActionPtr& a) { return a->changesNode(); });
    }

    void loopedNodes(std::vector<Node*>& out) const override {
        if (!done_ && !cancelled_ && index_ < actions_.size()) actions_[index_]->loopedNodes(out);
    }

private:
    std::vector<ActionPtr> actions_;
    size_t index_ = 0;
    int lastStarted_ = -1;
};

class Spawn : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> actions) : Action(0), actions_(std::move(actions)) {
        for (auto& a : actions_) duration_ = std::max(duration_, a->duration());
    }
    void start(Node* t) override {
        Action::start(t);
        for (auto& a : actions_) a->start(t);
    }
    // Each unfinished action gets the same dt, and the smallest rest is returned, that of the one
    // ending last. With 0.1 s and 0.3 s left and a dt of 0.5, the rests are 0.4 and 0.2, so 0.2 is
    // passed on.
    float step(float dt) override {
        if (done_ || cancelled_) return dt;
        float leftover = dt;
        bool all = true;
        for (auto& a : actions_) {
            if (a->isDone()) continue;
            float left = a->step(dt);
            if (cancelled_) return -1;
            if (left < 0)
                all = false;
            else
                leftover = std::min(leftover, left);
        }
        if (!all) return -1;
        done_ = true;
        return leftover;
    }
    void update(float t) override {
        for (auto& a : actions_) {
            float d = a->duration();
            // t spans the longest action, so a shorter one ends early and stays at 1: in a 2 s
            // spawn, a 0.5 s action is at 0.5 when t = 0.125.
            a->update(d > 0 ? std::min(1.0f, t * duration_ / d) : 1.0f);
            if (cancelled_) return;
        }
    }
    bool changesNode() const override {
        return std::any_of(actions_.begin(), actions_.end(), [](const ActionPtr& a) { return a->changesNode(); });
    }
    void loopedNodes(std::vector<Node*>& out) const override {
        if (done_ || cancelled_) return;
        for (auto& a : actions_)
            if (!a->isDone()) a->loopedNodes(out);
    }

private:
    std::vector<ActionPtr> actions_;
};

class Repeat : public Action {
public:
    Repeat(ActionPtr inner, unsigned times, bool forever)
        : Action(forever ? kForever : inner->duration() * float(times)), inner_(std::move(inner)),
          times_(times), forever_(forever) {}
    void start(Node* t) override {
        Action::start(t);
        count_ = 0;
        if (times_ > 0 || forever_) inner_->start(t);
    }
    float step(float dt) override {
        if (done_ || cancelled_) return dt;
        if (!forever_ && times_ == 0) {
            done_ = true;
            return dt;
        }
        // An inner action that takes no time runs once a frame, not endlessly.
        for (int guard = 0; guard < 1000; ++guard) {
            // The rest of one round feeds the next: a 0.1 s inner action and a dt of 0.25 give two
            // full rounds and 0.05 s of a third.
            float left = inner_->step(dt);
            if (cancelled_ || left < 0) return -1;
            ++count_;
            if (!forever_ && count_ >= times_) {
                done_ = true;
                return left;
            }
            inner_->start(target_);
            // The unused time is dropped here, so three rounds of a call take three frames
            // although duration() is 0.
            if (inner_->duration() <= 0) return -1;
            dt = left;
        }
        return -1;
    }
    void update(float t) override {
        // An endless repeat has no whole to take a fraction of, and with no rounds times_ - 1
        // would wrap to the largest unsigned.
        if (forever_ || times_ == 0) return;
        float pos = t * float(times_);
        unsigned n = std::min(times_ - 1, static_cast<unsigned>(pos));
        // Rounds the eased time jumped over are completed one by one, so relative moves add up.
        // With 3 rounds and t = 0.5, pos is 1.5: round 0 is set to 1, then the restarted action to
        // 0.5.
        while (count_ < n) {
            inner_->update(1);
            inner_->start(target_);
            ++count_;
        }
        inner_->update(t >= 1 ? 1.0f : pos - float(n));
    }
    bool changesNode() const override { return inner_->changesNode(); }
    void loopedNodes(std::vector<Node*>& out) const override {
        // The inner action is asked as well, so nested endless repeats can add the same node more
        // than once.
        if (forever_ && target_ && !done_ && !cancelled_ && inner_->changesNode()) out.push_back(target_);
        inner_->loopedNodes(out);
    }

private:
    ActionPtr inner_;
    unsigned times_;
    bool forever_;
    unsigned count_ = 0;
};

class Eased : public Action {
public:
    Eased(ActionPtr inner, Ease curve) : Action(inner->duration()), inner_(std::move(inner)), curve_(curve) {}
    void start(Node* t) override {
        Action::start(t);
        inner_->start(t);
    }
    // Action::step does the timing, and the inner action's step() is not called: its elapsed_ and
    // done_ stay as start() left them.
    void update(float t) override { inner_->update(applyEase(curve_, t)); }
    bool changesNode() const override { return inner_->changesNode(); }
    void loopedNodes(std::vector<Node*>& out) const override { inner_->loopedNodes(out); }

private:
    ActionPtr inner_;
    Ease curve_;
};

} // namespace

ActionPtr delay(float seconds) { return std::make_shared<Wait>(seconds); }
ActionPtr call(std::function<void()> fn) { return std::make_shared<CallFn>(std::move(fn)); }
ActionPtr show() { return std::make_shared<SetVisible>(true); }
ActionPtr hide() { return std::make_shared<SetVisible>(false); }
ActionPtr removeSelf() { return std::make_shared<RemoveSelf>(); }
ActionPtr place(Vec2 p) { return std::make_shared<Place>(p); }
ActionPtr moveTo(float s, Vec2 p) { return std::make_shared<MoveTo>(s, p); }
ActionPtr moveBy(float s, Vec2 d) { return std::make_shared<MoveBy>(s, d); }
ActionPtr scaleTo(float s, float k) { return std::make_shared<ScaleTo>(s, k, k, false); }
ActionPtr scaleTo(float s, float sx, float sy) { return std::make_shared<ScaleTo>(s, sx, sy, false); }
ActionPtr scaleBy(float s, float k) { return std::make_shared<ScaleTo>(s, k, k, true); }
ActionPtr rotateTo(float s, float deg) { return std::make_shared<RotateTo>(s, deg, false); }
ActionPtr rotateBy(float s, float deg) { return std::make_shared<RotateTo>(s, deg, true); }
// Fades from the opacity the node has at start(), which need not be 0.
ActionPtr fadeIn(float s) { return std::make_shared<FadeTo>(s, 255); }
ActionPtr fadeOut(float s) { return std::make_shared<FadeTo>(s, 0); }
ActionPtr fadeTo(float s, uint8_t o) { return std::make_shared<FadeTo>(s, o); }
ActionPtr tintTo(float s, Color3 c) { return std::make_shared<TintTo>(s, c); }
ActionPtr tween(float s, std::function<void(Node*, float)> fn) { return std::make_shared<Tween>(s, std::move(fn)); }
ActionPtr sequence(std::vector<ActionPtr> a) { return std::make_shared<Sequence>(std::move(a)); }
ActionPtr spawn(std::vector<ActionPtr> a) { return std::make_shared<Spawn>(std::move(a)); }
ActionPtr repeat(ActionPtr a, unsigned n) { return std::make_shared<Repeat>(std::move(a), n, false); }
ActionPtr repeatForever(ActionPtr a) { return std::make_shared<Repeat>(std::move(a), 0, true); }
ActionPtr ease(Ease curve, ActionPtr a) { return std::make_shared<Eased>(std::move(a), curve); }
ActionPtr easeCubicInOut(ActionPtr a) { return ease(Ease::CubicInOut, std::move(a)); }
ActionPtr easeBounceInOut(ActionPtr a) { return ease(Ease::BounceInOut, std::move(a)); }
ActionPtr easeBackInOut(ActionPtr a) { return ease(Ease::BackInOut, std::move(a)); }
ActionPtr easeSineInOut(ActionPtr a) { return ease(Ease::SineInOut, std::move(a)); }

// Waits add up from entry to entry: {0.5, a}, {1.0, b} runs a at 0.5 s and b at 1.5 s. A wait of
// zero or less, or an empty function, adds no action.
ActionPtr timed(std::initializer_list<TimedStep> steps) {
    std::vector<ActionPtr> list;
    for (auto& s : steps) {
        if (s.wait > 0) list.push_back(delay(s.wait));
        if (s.fn) list.push_back(call(s.fn));
    }
    return sequence(std::move(list));
}

} // namespace engine
