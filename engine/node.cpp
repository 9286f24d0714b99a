/*
 * Keeps the scene tree and carries transforms, visibility, opacity and colour down it. Parents own
 * children through shared pointers, while the link back to the parent is a raw pointer that must
 * be cleared whenever the two separate. Changes to order only mark the parent dirty; the sort
 * happens when children() is next asked for. Enter and exit steps walk the tree from the top, and
 * actions, updates and listeners are held by the director, which must be told when a node ends.
 */
#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/action.h"
#include "engine/director.h"
#include "engine/trace.h"

namespace engine {

namespace {
// Both counters are shared by every tree and only grow, so a later arrival always has the larger
// number.
uint64_t nextArrival = 0;
uint64_t orderVersion = 0;
} // namespace

uint64_t Node::drawingOrderVersion() { return orderVersion; }

NodePtr Node::create() { return std::make_shared<Node>(); }

Node::Node() = default;

Node::~Node() {
    auto& d = director();
    d.removeActions(this);
    d.unscheduleUpdate(this);
    d.events().removeListenersFor(this);
    // A child may outlive this node through another shared pointer, and its raw parent link would
    // then dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

// --- tree ------------------------------------------------------------------------------

void Node::addChild(NodePtr child, int z) {
    if (!child || child.get() == this) return;
    // Moving a child between parents skips cleanup, so its actions, updates and listeners survive
    // the move.
    if (child->parent_) child->removeFromParent(false);
    child->parent_ = this;
    child->localZ_ = z;
    // Every add takes a fresh number, so a child added again is drawn after siblings of equal z.
    child->arrival_ = ++nextArrival;
    children_.push_back(child);
    childrenDirty_ = true;
    ++orderVersion;
    // Brings the child up to the stage its parent has reached. When the parent is not running, its
    // own onEnter() does this later.
    if (running_) {
        child->onEnter();
        if (transitionFinished_) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(NodePtr child, int z, int tag) {
    if (child) child->tag_ = tag;
    addChild(std::move(child), z);
}

void Node::addChild(NodePtr child, int z, std::string_view name) {
    if (child) child->setName(name);
    addChild(std::move(child), z);
}

void Node::detachChild(size_t index, bool doCleanup) {
    // This copy keeps the child alive through its exit steps and the erase. The steps run before
    // parent_ is cleared, so they can still reach the parent.
    NodePtr child = children_[index];
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    ++orderVersion;
    if (hasDirector()) director().keepUntilEndOfFrame(std::move(child));
}

void Node::removeChild(Node* child, bool doCleanup) {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return detachChild(i, doCleanup);
}

void Node::removeFromParent(bool doCleanup) {
    if (parent_) parent_->removeChild(this, doCleanup);
}

void Node::removeAllChildren(bool doCleanup) {
    while (!children_.empty()) detachChild(children_.size() - 1, doCleanup);
}

void Node::sortChildren() {
    if (!childrenDirty_) return;
    // Children with (z, arrival) of (0, 1), (-1, 2) and (0, 3) end up as arrivals 2, 1, 3.
    std::stable_sort(children_.begin(), children_.end(), [](const NodePtr& a, const NodePtr& b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

const std::vector<NodePtr>& Node::children() {
    sortChildren();
    return children_;
}

void Node::setLocalZ(int z) {
    if (z == localZ_) return;
    // The arrival number stays, so a node that returns to an earlier z also returns to its earlier
    // place among equals.
    localZ_ = z;
    ++orderVersion;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::setGlobalZ(float z) {
    if (z == globalZ_) return;
    globalZ_ = z;
    ++orderVersion;
}

Node* Node::childByName(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

Node* Node::childByTag(int tag) const {
    // Untagged children all carry kNoTag, so searching for it would match one of them by chance.
    if (tag == kNoTag) return nullptr;
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::findDescendant(std::string_view name) {
    // The node itself is never tested. Names are compared as children are queued, so a match among
    // a node's children wins before any grandchild is looked at.
    std::deque<Node*> queue{this};
    while (!queue.empty()) {
        Node* n = queue.front();
        queue.pop_front();
        for (auto& c : n->children()) {
            if (c->name_ == name) return c.get();
            queue.push_back(c.get());
        }
    }
    return nullptr;
}

// --- geometry --------------------------------------------------------------------------

Affine Node::nodeToParent() const {
    Vec2 anchorPoints{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
    Vec2 p = position_;
    if (ignoreAnchor_) p = p + anchorPoints;
    float radians = rotation_ * float(M_PI) / 180.0f;
    float cs = std::cos(radians), sn = std::sin(radians);
    Affine m;
    // Clockwise rotation in a y-up space.
    m.a = cs * scaleX_;
    m.b = -sn * scaleX_;
    m.c = sn * scaleY_;
    m.d = cs * scaleY_;
    // Picks the translation that puts the anchor point at p. For size 100 x 50, anchor 0.5, scale
    // 2, no rotation and position (300, 200), the anchor point is (50, 25), so tx = 300 - 100 =
    // 200 and ty = 200 - 50 = 150. With the anchor ignored and scale 1, p becomes (350, 225) and
    // the lower left corner lands on (300, 200).
    m.tx = p.x - (m.a * anchorPoints.x + m.c * anchorPoints.y);
    m.ty = p.y - (m.b * anchorPoints.x + m.d * anchorPoints.y);
    return m;
}

Affine Node::nodeToWorld() const {
    Affine m = nodeToParent();
    // Each ancestor multiplies from the left, so a point passes through the nearest transform
    // first and the root's last.
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParent() * m;
    return m;
}

Rect Node::boundingBox() const {
    return nodeToParent().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

Rect Node::worldBoundingBox() const {
    return nodeToWorld().apply(Rect{0, 0, contentSize_.width, contentSize_.height});
}

// --- appearance ------------------------------------------------------------------------

bool Node::isShown() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_ || n->scaleX_ == 0 || n->scaleY_ == 0) return false;
    return true;
}

uint8_t Node::displayedOpacity() const {
    unsigned o = opacity_;
    // Integer division rounds down at each level: 128 under a parent of 128 gives 16384 / 255 =
    // 64.
    for (const Node* p = parent_; p; p = p->parent_) o = o * p->opacity_ / 255;
    return static_cast<uint8_t>(o);
}

Color3 Node::displayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p; p = p->parent_) {
        r = r * p->color_.r / 255;
        g = g * p->color_.g / 255;
        b = b * p->color_.b / 255;
    }
    return {uint8_t(r), uint8_t(g), uint8_t(b)};
}

// --- lifecycle -------------------------------------------------------------------------

// Children are walked over a copy: an entering step may add or remove children.
void Node::onEnter() {
    // Set before the walk, so a child added during it is entered by addChild(). The checks below
    // then skip children that have already entered or have left this parent.
    running_ = true;
    transitionFinished_ = false;
    auto kids = children();
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    auto kids = children();
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    auto kids = children();
    for (auto& c : kids)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    // Cleared first, so a child added by an exit step is not entered.
    running_ = false;
    transitionFinished_ = false;
    auto kids = children();
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    auto& d = director();
    // The dispatcher sweeps the listeners of the whole subtree once, at the end.
    EventDispatcher::SweepLater sweep(d.events());
    d.removeActions(this);
    d.unscheduleUpdate(this);
    d.events().removeListenersFor(this);
    auto kids = children_;
    for (auto& c : kids) c->cleanup();
}

// --- actions ---------------------------------------------------------------------------

Action* Node::runAction(ActionPtr action) { return director().addAction(this, std::move(action)); }
void Node::stopAllActions() { director().removeActions(this); }
void Node::stopAction(Action* action) { director().removeAction(action); }
void Node::stopActionsByTag(int tag) { director().removeActionsByTag(this, tag); }
size_t Node::runningActionCount() const { return director().actionCount(this); }

void Node::scheduleUpdate() { director().scheduleUpdate(this); }
void Node::unscheduleUpdate() { director().unscheduleUpdate(this); }

// --- lookups that never fail --------------------------------------------------------

Node* childOrReport(Node* parent, std::string_view name, std::string_view where) {
    // Stand-ins asked of no parent live as long as the process: the caller keeps a pointer.
    static auto* orphans = new std::vector<NodePtr>;
    if (parent)
        if (Node* found = parent->childByName(name)) return found;
    reportMissing("node", name, where);
    auto standIn = Node::create();
    standIn->setName(name);
    standIn->setVisible(false);
    if (parent) {
        parent->addChild(standIn);
    } else {
        orphans->push_back(standIn);
    }
    return standIn.get();
}

Node* pathOrReport(Node* parent, std::initializer_list<std::string_view> names, std::string_view where) {
    Node* n = parent;
    for (auto name : names) n = childOrReport(n, name, where);
    return n;
}

// --- layers and scenes -----------------------------------------------------------------

Layer::Layer() {
    // setContentSize() is virtual, but during construction a subclass's override is not reached.
    setContentSize({kDesignWidth, kDesignHeight});
    setAnchor({0.5f, 0.5f});
    setIgnoresAnchorForPosition(true);
}

std::shared_ptr<Layer> Layer::create() { return std::make_shared<Layer>(); }

Scene::Scene() {
    setContentSize({kDesignWidth, kDesignHeight});
    setAnchor({0.5f, 0.5f});
    setIgnoresAnchorForPosition(true);
}

std::shared_ptr<Scene> Scene::create() { return std::make_shared<Scene>(); }

std::string Scene::traceName() {
    if (!name().empty()) return name();
    // Goes in drawing order and passes over unnamed children, so the name may come from a later
    // child than the first.
    for (auto& c : children())
        if (!c->name().empty()) return c->name();
    return "Scene";
}

} // namespace engine
