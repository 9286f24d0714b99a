#include "engine/director.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/trace.h"

namespace engine {

namespace {
Director* current = nullptr;
} // namespace

Director& director() {
    // A director always exists, so engine code called outside a host never crashes.
    static Director fallback;
    return current ? *current : fallback;
}
void setDirector(Director* d) { current = d; }
bool hasDirector() { return true; }

Director::Director() = default;

Director::~Director() {
    end();
    if (current == this) current = nullptr;
}

// --- clock -----------------------------------------------------------------------------

void Director::tick() {
    ++tick_;
    time_ += interval_;
    if (paused_) return;
    inTick_ = true;
    const float dt = static_cast<float>(interval_);
    for (size_t i = 0; i < services_.size(); ++i) services_[i]();
    stepActions(dt);
    stepUpdates(dt);
    if (leaving_) {
        fadeElapsed_ += dt;
        if (fadeElapsed_ + 1e-5f >= fadeLength_) finishFade();
    }
    if (hasPending_) {
        hasPending_ = false;
        startFade(std::move(pending_), pendingFade_);
    }
    inTick_ = false;
    releaseGraveyard();
}

void Director::run(double seconds) {
    double until = time_ + seconds - 1e-9;
    while (time_ < until) tick();
}

// --- screen ----------------------------------------------------------------------------

Vec2 Director::viewToDesign(Vec2 v) const {
    return {v.x * kDesignWidth / screen_.width, (screen_.height - v.y) * kDesignHeight / screen_.height};
}

Vec2 Director::designToView(Vec2 d) const {
    return {d.x * screen_.width / kDesignWidth, screen_.height - d.y * screen_.height / kDesignHeight};
}

// --- scenes ----------------------------------------------------------------------------

void Director::traceScene(Scene& scene) {
    trace().emit("scene", {{"name", scene.traceName()}});
    if (onSceneChange_) onSceneChange_(scene);
}

void Director::runWithScene(ScenePtr scene) {
    if (!scene) return;
    if (running_) return replaceScene(std::move(scene), 0);
    running_ = std::move(scene);
    traceScene(*running_);
    running_->onEnter();
    running_->onEnterTransitionDidFinish();
}

void Director::replaceScene(ScenePtr scene, float fadeSeconds) {
    if (!scene) return;
    pending_ = std::move(scene);
    pendingFade_ = fadeSeconds;
    hasPending_ = true;
}

void Director::startFade(ScenePtr scene, float seconds) {
    // A change asked for during a fade cuts the running fade short.
    if (leaving_) finishFade();
    if (!running_) {
        running_ = std::move(scene);
        traceScene(*running_);
        running_->onEnter();
        running_->onEnterTransitionDidFinish();
        return;
    }
    leaving_ = std::move(running_);
    running_ = std::move(scene);
    fadeLength_ = seconds;
    fadeElapsed_ = 0;
    events_.setInputEnabled(false);
    leaving_->onExitTransitionDidStart();
    traceScene(*running_);
    running_->onEnter();
    if (seconds <= 0) finishFade();
}

void Director::finishFade() {
    ScenePtr old = std::move(leaving_);
    leaving_.reset();
    if (old) {
        old->onExit();
        old->cleanup();
        old.reset();  // released before the new scene hears that it has fully entered
    }
    events_.setInputEnabled(true);
    if (running_) running_->onEnterTransitionDidFinish();
}

float Director::fadeDarkness() const {
    if (!leaving_ || fadeLength_ <= 0) return 0;
    float t = std::clamp(fadeElapsed_ / fadeLength_, 0.0f, 1.0f);
    return t < 0.5f ? t * 2 : (1 - t) * 2;
}

Scene* Director::sceneOnScreen() const {
    if (leaving_ && fadeLength_ > 0 && fadeElapsed_ < fadeLength_ * 0.5f) return leaving_.get();
    return running_.get();
}

void Director::end() {
    hasPending_ = false;
    pending_.reset();
    for (ScenePtr* s : {&leaving_, &running_}) {
        if (!*s) continue;
        ScenePtr scene = std::move(*s);
        s->reset();
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
    }
    releaseGraveyard();
    actions_.clear();
    updates_.clear();
}

// --- actions ---------------------------------------------------------------------------

Action* Director::addAction(Node* target, ActionPtr action) {
    if (!target || !action) return nullptr;
    action->start(target);
    actions_.push_back({target, action, tick_});
    return action.get();
}

void Director::removeActions(Node* target) {
    for (auto& e : actions_)
        if (e.target == target && e.action) {
            e.action->cancel();
            e.target = nullptr;
            actionsDirty_ = true;
        }
}

void Director::removeAction(Action* action) {
    for (auto& e : actions_)
        if (e.action.get() == action && e.target) {
            e.action->cancel();
            e.target = nullptr;
            actionsDirty_ = true;
        }
}

void Director::removeActionsByTag(Node* target, int tag) {
    for (auto& e : actions_)
        if (e.target == target && e.action->tag() == tag) {
            e.action->cancel();
            e.target = nullptr;
            actionsDirty_ = true;
        }
}

void Director::removeActionsInTree(const Node* root) {
    auto inTree = [root](const Node* n) {
        for (; n; n = n->parent())
            if (n == root) return true;
        return false;
    };
    for (auto& e : actions_)
        if (e.target && inTree(e.target)) {
            e.action->cancel();
            e.target = nullptr;
            actionsDirty_ = true;
        }
}

size_t Director::actionCount(const Node* target) const {
    return static_cast<size_t>(std::count_if(actions_.begin(), actions_.end(), [&](const ActionEntry& e) {
        return e.target == target && !e.action->isDone();
    }));
}

size_t Director::actionCount() const {
    return static_cast<size_t>(std::count_if(actions_.begin(), actions_.end(),
                                             [](const ActionEntry& e) { return e.target != nullptr; }));
}

void Director::stepActions(float dt) {
    // Entries added while stepping are appended and wait for the next frame; entries
    // removed while stepping lose their target and are swept afterwards.
    const size_t count = actions_.size();
    for (size_t i = 0; i < count; ++i) {
        Node* target = actions_[i].target;
        if (!target || actions_[i].addedAt >= tick_ || !target->isRunning()) continue;
        ActionPtr action = actions_[i].action;  // survives its own removal
        action->step(dt);
        if (action->isDone() && actions_[i].target) {
            actions_[i].target = nullptr;
            actionsDirty_ = true;
        }
    }
    if (actionsDirty_) {
        std::erase_if(actions_, [](const ActionEntry& e) { return e.target == nullptr; });
        actionsDirty_ = false;
    }
}

// --- updates and lifetimes -------------------------------------------------------------

void Director::scheduleUpdate(Node* node) {
    if (std::find(updates_.begin(), updates_.end(), node) == updates_.end()) updates_.push_back(node);
}

void Director::unscheduleUpdate(Node* node) {
    auto it = std::find(updates_.begin(), updates_.end(), node);
    if (it != updates_.end()) *it = nullptr;
}

void Director::stepUpdates(float dt) {
    const size_t count = updates_.size();
    for (size_t i = 0; i < count; ++i) {
        Node* n = updates_[i];
        if (n && n->isRunning()) n->update(dt);
    }
    std::erase(updates_, nullptr);
}

void Director::keepUntilEndOfFrame(NodePtr node) {
    graveyard_.push_back(std::move(node));
    if (!inTick_ && graveyard_.size() > 256) releaseGraveyard();
}

void Director::releaseGraveyard() {
    // Releasing a node may release others, which land here again.
    while (!graveyard_.empty()) {
        auto dead = std::move(graveyard_);
        graveyard_.clear();
        dead.clear();
    }
}

} // namespace engine
