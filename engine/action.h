#pragma once
// Actions: timed changes of a node (move, scale, rotate, fade), waits and calls, and the
// ways to combine them (sequence, spawn, repeat, eases).
//
// Time model: an action is stepped once a frame with the frame's interval. A finished
// action hands the time it did not use to whatever follows it in a sequence, so a
// zero-length wait or call runs in the same frame as the step before it, and a 1 s wait
// started by a touch ends exactly 30 frames later.
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "engine/easing.h"
#include "engine/geometry.h"

namespace engine {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

class Action {
public:
    virtual ~Action() = default;
    // Seconds; infinity for endless actions.
    float duration() const { return duration_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    Node* target() const { return target_; }

    // (Re)starts the action from its beginning on the target.
    virtual void start(Node* target);
    // Advances by dt seconds. Returns the unused part of dt once the action is done,
    // or a negative number while it still runs.
    virtual float step(float dt);
    // Sets the state at fraction t (0..1) of the action; eases call it with eased t.
    virtual void update(float t) = 0;
    bool isDone() const { return done_; }
    // Whether running it changes its node at all (waits and calls do not).
    virtual bool changesNode() const { return true; }
    // The nodes this action keeps changing over and over (a repeat without end of a move,
    // scale, fade..., a looped timeline's moving tracks), added to `out`. Read only: what
    // a layout check asks to tell a looped hint on show.
    virtual void loopedNodes(std::vector<Node*>& out) const { (void)out; }

    // A stopped action does nothing more, even if it is in the middle of a step.
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

protected:
    explicit Action(float duration) : duration_(duration) {}
    Node* target_ = nullptr;
    float duration_;
    float elapsed_ = 0;
    bool done_ = false;
    bool cancelled_ = false;
    int tag_ = -1;
};

inline constexpr float kForever = std::numeric_limits<float>::infinity();

// --- building blocks ---------------------------------------------------------------
ActionPtr delay(float seconds);
ActionPtr call(std::function<void()> fn);
ActionPtr show();
ActionPtr hide();
ActionPtr removeSelf();
ActionPtr place(Vec2 p);

ActionPtr moveTo(float seconds, Vec2 p);
// Relative moves add up when several run on one node at once.
ActionPtr moveBy(float seconds, Vec2 delta);
ActionPtr scaleTo(float seconds, float s);
ActionPtr scaleTo(float seconds, float sx, float sy);
ActionPtr scaleBy(float seconds, float s);
ActionPtr rotateTo(float seconds, float degrees);
ActionPtr rotateBy(float seconds, float degrees);
ActionPtr fadeIn(float seconds);
ActionPtr fadeOut(float seconds);
ActionPtr fadeTo(float seconds, uint8_t opacity);
ActionPtr tintTo(float seconds, Color3 color);
// Calls fn(t) with t from 0 to 1 over the duration (for custom tweens such as a
// progress bar filling).
ActionPtr tween(float seconds, std::function<void(Node*, float)> fn);

ActionPtr sequence(std::vector<ActionPtr> actions);
ActionPtr spawn(std::vector<ActionPtr> actions);
ActionPtr repeat(ActionPtr action, unsigned times);
ActionPtr repeatForever(ActionPtr action);

ActionPtr ease(Ease curve, ActionPtr action);
ActionPtr easeCubicInOut(ActionPtr action);
ActionPtr easeBounceInOut(ActionPtr action);
ActionPtr easeBackInOut(ActionPtr action);
ActionPtr easeSineInOut(ActionPtr action);

// A timed list of (wait, do) steps: the scenes' way of writing a step's answer.
//   runAction(timed({{0.5, [this] { ... }}, {1.0, [this] { ... }}}))
struct TimedStep {
    float wait;
    std::function<void()> fn;
};
ActionPtr timed(std::initializer_list<TimedStep> steps);

} // namespace engine
