/*
 * Keeps the registered listeners and routes input to them. A touch start, a key or an
 * accelerometer reading goes through a sorted snapshot from ordered(), so handlers may add or
 * remove listeners meanwhile. Removal marks a listener, and purge() drops the marked ones once
 * dispatching_ is back to 0. A listener that accepts a touch in touchBegan() is recorded in
 * claims_, and deliver() sends the later phases to those claimants alone.
 */
#include "engine/events.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/visit.h"

namespace engine {

// Nodes list their listeners by raw pointer, so a node that lives longer would be left with
// dangling ones.
EventDispatcher::~EventDispatcher() {
    for (auto& l : listeners_) detach(*l);
}

void EventDispatcher::addListener(ListenerPtr l, Node* node) {
    if (!l || !node) return;
    detach(*l);
    l->node_ = node;
    l->priority_ = 0;
    l->order_ = ++nextOrder_;
    l->removed_ = false;
    if (node->listeners_.empty()) rankedOrder_ = UINT64_MAX;  // a node to rank
    node->listeners_.push_back(l.get());
    listeners_.push_back(std::move(l));
}

void EventDispatcher::addListener(ListenerPtr l, int fixedPriority) {
    if (!l) return;
    detach(*l);
    // Priority 0 counts as 1 and so falls after the node listeners.
    l->priority_ = fixedPriority == 0 ? 1 : fixedPriority;
    l->order_ = ++nextOrder_;
    l->removed_ = false;
    listeners_.push_back(std::move(l));
}

// Each node lists its own listeners, so ending them touches nothing else.
void EventDispatcher::detach(Listener& l) {
    if (l.node_) std::erase(l.node_->listeners_, &l);
    l.node_ = nullptr;
    rankedOrder_ = UINT64_MAX;
}

void EventDispatcher::removeListener(Listener* l) {
    for (auto& p : listeners_)
        if (p.get() == l) {
            p->removed_ = true;
            detach(*p);
            removedAny_ = true;
        }
    purge();
}

void EventDispatcher::removeListenersFor(Node* node, bool recursive) {
    if (!node) return;
    if (!node->listeners_.empty()) {
        // detach() would erase from the very list being walked, so the links are cut here and the
        // list is cleared in one go.
        for (Listener* l : node->listeners_) {
            l->removed_ = true;
            l->node_ = nullptr;
        }
        node->listeners_.clear();
        removedAny_ = true;
        rankedOrder_ = UINT64_MAX;
    }
    if (recursive)
        for (auto& c : node->children_) removeListenersFor(c.get(), true);
    purge();
}

void EventDispatcher::removeAllListeners() {
    for (auto& p : listeners_) {
        p->removed_ = true;
        detach(*p);
    }
    removedAny_ = true;
    claims_.clear();
    purge();
}

size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(
        std::count_if(listeners_.begin(), listeners_.end(), [](const ListenerPtr& l) { return !l->removed_; }));
}

void EventDispatcher::purge() {
    if (dispatching_ > 0 || !removedAny_) return;  // removed listeners are skipped until dispatch ends
    std::erase_if(listeners_, [](const ListenerPtr& l) { return l->removed_; });
    removedAny_ = false;
}

// Walks the leaving scene before the running one, so during a fade the running scene's nodes rank
// higher and come first. The result is sorted by pointer for the binary search in ordered().
void EventDispatcher::rankNodes() {
    auto& d = director();
    const Node* scenes[2] = {d.leavingScene(), d.runningScene()};
    if (rankedOrder_ == Node::drawingOrderVersion() && rankedScenes_[0] == scenes[0] && rankedScenes_[1] == scenes[1])
        return;
    rankedOrder_ = Node::drawingOrderVersion();
    rankedScenes_[0] = scenes[0];
    rankedScenes_[1] = scenes[1];
    ranks_.clear();
    std::vector<Node*> order;
    for (const Node* s : scenes) {
        if (!s) continue;
        collectDrawingOrder(const_cast<Node*>(s), order);
        for (Node* n : order)
            if (!n->listeners_.empty()) ranks_.push_back({n, ranks_.size()});
    }
    std::sort(ranks_.begin(), ranks_.end());
}

std::vector<ListenerPtr> EventDispatcher::ordered(Listener::Type type) {
    std::vector<ListenerPtr> out;
    bool anyNode = false;
    for (auto& l : listeners_) {
        if (l->removed_ || l->type() != type) continue;
        if (l->node_ && !l->node_->isRunning()) continue;
        anyNode = anyNode || l->node_;
        out.push_back(l);
    }
    // Later drawn, earlier offered.
    if (anyNode) rankNodes();
    auto rank = [&](const Node* n) -> long long {
        // Ranks start at 0, so this search lands on the node's first entry. A node without a rank
        // gets -1 and comes after the ranked ones.
        auto it = std::lower_bound(ranks_.begin(), ranks_.end(), std::pair<const Node*, size_t>{n, 0});
        return it != ranks_.end() && it->first == n ? static_cast<long long>(it->second) : -1;
    };
    // Priority -5 gives {0, -5}, a node of rank 3 {1, -3}, a node of rank 1 {1, -1} and priority 2
    // {2, 2}, offered in that order; equal keys go by registration.
    auto key = [&](const ListenerPtr& l) -> std::pair<int, long long> {
        if (!l->node_) return {l->priority_ < 0 ? 0 : 2, l->priority_};
        return {1, -rank(l->node_)};
    };
    std::stable_sort(out.begin(), out.end(), [&](const ListenerPtr& a, const ListenerPtr& b) {
        auto ka = key(a), kb = key(b);
        if (ka != kb) return ka < kb;
        return a->order_ < b->order_;
    });
    return out;
}

// Records stay in touches_ after a touch ends and are reused by id. A start sets all three design
// locations alike, so its movement is zero; a later event first saves the old location as the
// previous one.
Touch& EventDispatcher::touchFor(int id, Vec2 view, bool begin) {
    Vec2 design = director().viewToDesign(view);
    for (auto& t : touches_)
        if (t.id == id) {
            t.previousLocation = begin ? design : t.location;
            t.location = design;
            t.viewLocation = view;
            if (begin) t.startLocation = design;
            return t;
        }
    touches_.push_back({id, view, design, design, design});
    return touches_.back();
}

void EventDispatcher::touchBegan(int id, Vec2 view) {
    if (!inputEnabled_) return;
    std::erase_if(claims_, [id](const Claim& c) { return c.touchId == id; });
    // Copied out of touches_, since a handler that feeds in another touch could grow the vector
    // and invalidate the reference. Each listener then gets its own copy, so its changes do not
    // reach the others.
    Touch touch = touchFor(id, view, true);
    ++dispatching_;
    for (auto& l : ordered(Listener::Type::Touch)) {
        if (l->removed_ || !l->enabled) continue;
        auto tl = std::static_pointer_cast<TouchListener>(l);
        if (!tl->onBegan) continue;
        Touch copy = touch;
        if (tl->onBegan(copy)) {
            claims_.push_back({id, tl});
            if (tl->swallows) break;
        }
        if (!inputEnabled_) break;
    }
    --dispatching_;
    purge();
}

void EventDispatcher::deliver(int id, Vec2 view, Phase phase) {
    if (!inputEnabled_) {
        // An end or a cancel drops the claims without a callback; a dropped move keeps them for
        // when input returns.
        if (phase != Phase::Moved) std::erase_if(claims_, [id](const Claim& c) { return c.touchId == id; });
        return;
    }
    Touch touch = touchFor(id, view, false);
    // Gathered as shared pointers before any handler runs, which keeps the targets alive and lets
    // handlers change claims_. The enabled flag is not asked here, so a listener switched off
    // during a touch still hears its end.
    std::vector<std::shared_ptr<TouchListener>> targets;
    for (auto& c : claims_)
        if (c.touchId == id)
            if (auto l = c.listener.lock(); l && !l->removed_) targets.push_back(l);
    if (phase != Phase::Moved) std::erase_if(claims_, [id](const Claim& c) { return c.touchId == id; });
    ++dispatching_;
    for (auto& l : targets) {
        if (l->removed_) continue;
        Touch copy = touch;
        auto& fn = phase == Phase::Moved ? l->onMoved : phase == Phase::Ended ? l->onEnded : l->onCancelled;
        if (fn)
            fn(copy);
        else if (phase == Phase::Cancelled && l->onEnded)
            l->onEnded(copy);
    }
    --dispatching_;
    purge();
}

void EventDispatcher::touchMoved(int id, Vec2 view) { deliver(id, view, Phase::Moved); }
void EventDispatcher::touchEnded(int id, Vec2 view) { deliver(id, view, Phase::Ended); }
void EventDispatcher::touchCancelled(int id, Vec2 view) { deliver(id, view, Phase::Cancelled); }

void EventDispatcher::keyPressed(KeyCode key) {
    if (!inputEnabled_) return;
    ++dispatching_;
    for (auto& l : ordered(Listener::Type::Key)) {
        auto kl = std::static_pointer_cast<KeyListener>(l);
        // Checked at call time, because an earlier handler of this press may have removed or
        // disabled a later listener. Nothing swallows a key.
        if (!kl->removed_ && kl->enabled && kl->onPressed) kl->onPressed(key);
    }
    --dispatching_;
    purge();
}

void EventDispatcher::keyReleased(KeyCode key) {
    if (!inputEnabled_) return;
    ++dispatching_;
    for (auto& l : ordered(Listener::Type::Key)) {
        auto kl = std::static_pointer_cast<KeyListener>(l);
        if (!kl->removed_ && kl->enabled && kl->onReleased) kl->onReleased(key);
    }
    --dispatching_;
    purge();
}

void EventDispatcher::acceleration(const Acceleration& a) {
    if (!inputEnabled_) return;
    ++dispatching_;
    for (auto& l : ordered(Listener::Type::Acceleration)) {
        auto al = std::static_pointer_cast<AccelerationListener>(l);
        if (!al->removed_ && al->enabled && al->onAcceleration) al->onAcceleration(a);
    }
    --dispatching_;
    purge();
}

std::shared_ptr<TouchListener> listenToTouches(Node* node, std::function<bool(Touch&)> began,
                                               std::function<void(Touch&)> moved, std::function<void(Touch&)> ended) {
    auto listener = TouchListener::create();
    listener->swallows = true;
    listener->onBegan = std::move(began);
    listener->onMoved = std::move(moved);
    // Copied here and moved on the next line; moving first would leave onCancelled empty.
    listener->onEnded = ended;
    listener->onCancelled = std::move(ended);
    director().events().addListener(listener, node);
    return listener;
}

} // namespace engine
