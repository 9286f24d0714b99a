#pragma once
// The scene graph: nodes with a transform, opacity and colour, ordered children, and the
// lifecycle steps that the director runs when a scene enters and leaves the stage.
#include <climits>
#include <initializer_list>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Action;
class Listener;
class Renderer;
using ActionPtr = std::shared_ptr<Action>;

class Node;
using NodePtr = std::shared_ptr<Node>;

inline constexpr int kNoTag = INT_MIN;

// What a node draws with: its node-to-world transform and the opacity and colour it shows
// after its ancestors' have cascaded into it.
struct DrawState {
    Affine world;
    uint8_t opacity = 255;
    Color3 color;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    static NodePtr create();
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // --- tree --------------------------------------------------------------------------
    void addChild(NodePtr child, int localZ = 0);
    void addChild(NodePtr child, int localZ, int tag);
    void addChild(NodePtr child, int localZ, std::string_view name);
    // Removing runs the child's exit steps; with cleanup its actions, updates and event
    // listeners (and those of its descendants) end. The child itself stays valid until
    // the end of the current frame, so a callback may remove the node it runs on.
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* parent() const { return parent_; }
    // Children in drawing order: local z, then order of arrival.
    const std::vector<NodePtr>& children();
    size_t childCount() const { return children_.size(); }
    // Direct children only. Null when there is none (not reported: callers may probe).
    Node* childByName(std::string_view name) const;
    Node* childByTag(int tag) const;
    // Breadth-first search below this node, nearest the root first.
    Node* findDescendant(std::string_view name);

    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_ = std::string(name); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // --- ordering ----------------------------------------------------------------------
    int localZ() const { return localZ_; }
    void setLocalZ(int z);
    float globalZ() const { return globalZ_; }
    void setGlobalZ(float z);
    uint64_t arrival() const { return arrival_; }
    // Moves on whenever any tree of the process changes its drawing order: a child added or
    // removed, a local or global z changed. What is derived from the drawing order (the
    // order in which listeners hear a touch) is kept until it moves.
    static uint64_t drawingOrderVersion();

    // --- geometry ----------------------------------------------------------------------
    Vec2 position() const { return position_; }
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 anchor() const { return anchor_; }
    void setAnchor(Vec2 a) { anchor_ = a; }
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    // Layers and scenes are placed by their lower left corner whatever their anchor; the
    // anchor is then only the pivot of scale and rotation.
    bool ignoresAnchorForPosition() const { return ignoreAnchor_; }
    void setIgnoresAnchorForPosition(bool on) { ignoreAnchor_ = on; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    float scale() const { return scaleX_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // Degrees, clockwise.
    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }

    Affine nodeToParent() const;
    Affine nodeToWorld() const;
    Affine worldToNode() const { return nodeToWorld().inverse(); }
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNode().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorld().apply(local); }
    // The content rectangle in the parent's space (axis-aligned around rotation).
    Rect boundingBox() const;
    // The same in world (design) coordinates.
    Rect worldBoundingBox() const;

    // --- appearance --------------------------------------------------------------------
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // On the screen as far as the tree can tell: neither this node nor an ancestor is
    // hidden or scaled to 0 in either direction. What a finger can reach is what is shown.
    bool isShown() const;
    uint8_t opacity() const { return opacity_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    Color3 color() const { return color_; }
    void setColor(Color3 c) { color_ = c; }
    // The opacity and colour that reach the screen: every ancestor's multiplies in.
    uint8_t displayedOpacity() const;
    Color3 displayedColor() const;

    // --- lifecycle ---------------------------------------------------------------------
    bool isRunning() const { return running_; }
    bool isTransitionFinished() const { return transitionFinished_; }
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Ends the actions, updates and listeners of this node and its descendants.
    virtual void cleanup();

    // --- actions and updates -----------------------------------------------------------
    // An action given to a node that is not running waits until the node enters.
    Action* runAction(ActionPtr action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionsByTag(int tag);
    size_t runningActionCount() const;
    // update(dt) is then called every frame while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float) {}

    // --- drawing -----------------------------------------------------------------------
    virtual void draw(Renderer&, const DrawState&) {}
    // Class name used by traces and dumps ("Node", "Sprite", ...).
    virtual const char* kind() const { return "Node"; }

private:
    friend class Director;
    friend class EventDispatcher;
    static constexpr size_t kNoSlot = SIZE_MAX;

    void sortChildren();
    void detachChild(size_t index, bool cleanup);

    Node* parent_ = nullptr;
    std::vector<NodePtr> children_;
    bool childrenDirty_ = false;
    std::string name_;
    int tag_ = kNoTag;
    int localZ_ = 0;
    float globalZ_ = 0;
    uint64_t arrival_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    bool ignoreAnchor_ = false;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3 color_;

    bool running_ = false;
    bool transitionFinished_ = false;

    // What the director and the event dispatcher hold for this node, so that ending a
    // node's actions, listeners and update touches those alone.
    std::vector<ActionPtr> actions_;
    std::vector<Listener*> listeners_;
    size_t updateSlot_ = kNoSlot;  // in the director's update list
};

// A layer fills the design space and is placed by its lower left corner.
class Layer : public Node {
public:
    static std::shared_ptr<Layer> create();
    Layer();
    const char* kind() const override { return "Layer"; }
};

// The root of what the director shows. A scene may hold a physics world (see physics.h).
class Scene : public Node {
public:
    static std::shared_ptr<Scene> create();
    Scene();
    const char* kind() const override { return "Scene"; }
    // The name traces give this scene: its own name, else its first child's (the layer
    // class of a game scene), else "Scene".
    std::string traceName();
};

// The direct child of that name. A missing child is reported once and replaced by a hidden
// empty node of that name added to the parent, so the game carries on; it never gives null.
Node* childOrReport(Node* parent, std::string_view name, std::string_view where);
// The same along a chain of names ("girl", "MainBone", "BodyBone", "FaceBone").
Node* pathOrReport(Node* parent, std::initializer_list<std::string_view> names, std::string_view where);

using LayerPtr = std::shared_ptr<Layer>;
using ScenePtr = std::shared_ptr<Scene>;

} // namespace engine
