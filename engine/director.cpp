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
    // Nodes that outlive the run (detached and kept) let go of their actions too.
    for (auto& e : actions_)
        if (e.target && !e.action->isCancelled()) removeActions(e.target);
    actions_.clear();
    updates_.clear();
}

// --- actions ---------------------------------------------------------------------------

// Each node lists its own actions, so that ending them touches nothing else. An entry of
// the frame's list whose action was cancelled is dead: its target may be gone already.
Action* Director::addAction(Node* target, ActionPtr action) {
    if (!target || !action) return nullptr;
    action->start(target);
    target->actions_.push_back(action);
    actions_.push_back({target, action, tick_});
    return action.get();
}

void Director::removeActions(Node* target) {
    if (!target || target->actions_.empty()) return;
    for (auto& a : target->actions_) a->cancel();
    target->actions_.clear();
    actionsDirty_ = true;
}

void Director::removeAction(Action* action) {
    // A cancelled action's entries may point at nodes that are gone.
    if (!action || action->isCancelled()) return;
    for (auto& e : actions_)
        if (e.action.get() == action && e.target) std::erase(e.target->actions_, e.action);
    action->cancel();
    actionsDirty_ = true;
}

void Director::removeActionsByTag(Node* target, int tag) {
    std::erase_if(target->actions_, [&](const ActionPtr& a) {
        if (a->tag() != tag) return false;
        a->cancel();
        actionsDirty_ = true;
        return true;
    });
}

void Director::removeActionsInTree(Node* root) {
    if (!root) return;
    removeActions(root);
    for (auto& c : root->children_) removeActionsInTree(c.get());
}

size_t Director::actionCount(const Node* target) const {
    return static_cast<size_t>(std::count_if(target->actions_.begin(), target->actions_.end(), [](const ActionPtr& a) {
        return !a->isDone() && !a->isCancelled();
    }));
}

size_t Director::actionCount() const {
    return static_cast<size_t>(std::count_if(actions_.begin(), actions_.end(), [](const ActionEntry& e) {
        return e.target && !e.action->isCancelled();
    }));
}

std::vector<Node*> Director::loopedNodes() const {
    std::vector<Node*> out;
    for (auto& e : actions_)
        if (e.target && !e.action->isCancelled() && e.target->isRunning()) e.action->loopedNodes(out);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Director::stepActions(float dt) {
    // Entries added while stepping are appended and wait for the next frame; entries
    // removed while stepping are cancelled and swept afterwards.
    const size_t count = actions_.size();
    for (size_t i = 0; i < count; ++i) {
        ActionEntry& e = actions_[i];
        if (!e.target) continue;
        if (e.action->isCancelled()) {
            e.target = nullptr;
            actionsDirty_ = true;
            continue;
        }
        if (e.addedAt >= tick_ || !e.target->isRunning()) continue;
        ActionPtr action = e.action;  // survives its own removal
        Node* target = e.target;
        action->step(dt);
        // The step may have added entries: e is not to be trusted after it.
        if (action->isCancelled()) {
            actions_[i].target = nullptr;
            actionsDirty_ = true;
        } else if (action->isDone()) {
            std::erase(target->actions_, action);
            actions_[i].target = nullptr;
            actionsDirty_ = true;
        }
    }
    if (actionsDirty_) {
        std::erase_if(actions_, [](const ActionEntry& e) { return !e.target || e.action->isCancelled(); });
        actionsDirty_ = false;
    }
}

// --- updates and lifetimes -------------------------------------------------------------

// Each node knows its place in the update list, so leaving it is one step.
void Director::scheduleUpdate(Node* node) {
    if (node->updateSlot_ < updates_.size() && updates_[node->updateSlot_] == node) return;
    node->updateSlot_ = updates_.size();
    updates_.push_back(node);
}

void Director::unscheduleUpdate(Node* node) {
    if (node->updateSlot_ < updates_.size() && updates_[node->updateSlot_] == node) updates_[node->updateSlot_] = nullptr;
    node->updateSlot_ = Node::kNoSlot;
}

void Director::stepUpdates(float dt) {
    const size_t count = updates_.size();
    for (size_t i = 0; i < count; ++i) {
        Node* n = updates_[i];
        if (n && n->isRunning()) n->update(dt);
    }
    if (std::erase(updates_, nullptr) > 0)
        for (size_t i = 0; i < updates_.size(); ++i) updates_[i]->updateSlot_ = i;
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
