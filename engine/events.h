#pragma once
// Input listeners and their dispatch: one-by-one touch listeners that swallow what they
// claim, key listeners (the back key), accelerometer listeners and physics-contact
// listeners. A listener either belongs to a node (ordered by the node's drawing order,
// topmost first, and active only while the node runs) or has a fixed priority.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 viewLocation;      // screen pixels, origin at the top left
    Vec2 location;          // design coordinates, origin at the lower left
    Vec2 previousLocation;  // design coordinates of the previous event of this touch
    Vec2 startLocation;     // design coordinates where the finger went down
};

enum class KeyCode { Back, Menu, Other };

struct Acceleration {
    double x = 0, y = 0, z = 0, timestamp = 0;
};

class Listener {
public:
    enum class Type { Touch, Key, Acceleration, Contact };
    virtual ~Listener() = default;
    Type type() const { return type_; }
    bool enabled = true;

protected:
    explicit Listener(Type t) : type_(t) {}

private:
    Type type_;
    friend class EventDispatcher;
    Node* node_ = nullptr;
    int priority_ = 0;
    uint64_t order_ = 0;
    bool removed_ = false;
};

class TouchListener : public Listener {
public:
    TouchListener() : Listener(Type::Touch) {}
    static std::shared_ptr<TouchListener> create() { return std::make_shared<TouchListener>(); }
    // Answer true to claim the touch: its moves and its end then come to this listener.
    std::function<bool(Touch&)> onBegan;
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    // A claimed touch is not offered to the listeners below this one.
    bool swallows = false;
};

class KeyListener : public Listener {
public:
    KeyListener() : Listener(Type::Key) {}
    static std::shared_ptr<KeyListener> create() { return std::make_shared<KeyListener>(); }
    std::function<void(KeyCode)> onPressed;
    std::function<void(KeyCode)> onReleased;
};

class AccelerationListener : public Listener {
public:
    AccelerationListener() : Listener(Type::Acceleration) {}
    static std::shared_ptr<AccelerationListener> create() { return std::make_shared<AccelerationListener>(); }
    std::function<void(const Acceleration&)> onAcceleration;
};

// No body moves in this game, so no contact ever happens; the listener only exists so
// that scenes can register their handlers as they do on the phone.
class ContactListener : public Listener {
public:
    ContactListener() : Listener(Type::Contact) {}
    static std::shared_ptr<ContactListener> create() { return std::make_shared<ContactListener>(); }
    std::function<bool()> onContactBegin;
    std::function<bool()> onContactPreSolve;
    std::function<void()> onContactPostSolve;
};

using ListenerPtr = std::shared_ptr<Listener>;

// A swallowing one-by-one touch listener of `node`, registered with the director's
// dispatcher: a touch is claimed when `began` answers true, and a cancelled touch ends
// as an ended one does.
std::shared_ptr<TouchListener> listenToTouches(Node* node, std::function<bool(Touch&)> began,
                                               std::function<void(Touch&)> moved = {},
                                               std::function<void(Touch&)> ended = {});

class EventDispatcher {
public:
    EventDispatcher() = default;
    // Nodes that outlive the dispatcher forget its listeners.
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Active while `node` runs; ordered by the node's place in the drawing order.
    void addListener(ListenerPtr listener, Node* node);
    // Negative priorities come before the node listeners, positive ones after them.
    void addListener(ListenerPtr listener, int fixedPriority);
    void removeListener(Listener* listener);
    void removeListenersFor(Node* node, bool recursive = false);
    // Every listener of every kind, of all scenes and layers.
    void removeAllListeners();
    size_t listenerCount() const;

    // Input off: every event is dropped (scene fades).
    void setInputEnabled(bool on) { inputEnabled_ = on; }
    bool inputEnabled() const { return inputEnabled_; }

    // Touch phases in view coordinates; the dispatcher fills in the design coordinates.
    void touchBegan(int id, Vec2 view);
    void touchMoved(int id, Vec2 view);
    void touchEnded(int id, Vec2 view);
    void touchCancelled(int id, Vec2 view);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);
    void acceleration(const Acceleration& a);

    // Listeners in the order they are offered events.
    std::vector<ListenerPtr> ordered(Listener::Type type);

    // While one lives, removed listeners are swept once at its end instead of at every
    // removal (the teardown of a whole tree).
    class SweepLater {
    public:
        explicit SweepLater(EventDispatcher& d) : d_(d) { ++d_.dispatching_; }
        ~SweepLater() {
            --d_.dispatching_;
            d_.purge();
        }
        SweepLater(const SweepLater&) = delete;
        SweepLater& operator=(const SweepLater&) = delete;

    private:
        EventDispatcher& d_;
    };

private:
    struct Claim {
        int touchId;
        std::weak_ptr<TouchListener> listener;
    };
    enum class Phase { Moved, Ended, Cancelled };
    void deliver(int id, Vec2 view, Phase phase);
    Touch& touchFor(int id, Vec2 view, bool begin);
    void purge();
    void detach(Listener& l);
    // Where each node that has listeners stands in the drawing order of the stage.
    void rankNodes();

    std::vector<ListenerPtr> listeners_;
    bool removedAny_ = false;
    // The ranks are kept until the drawing order or the scenes on the stage change.
    std::vector<std::pair<const Node*, size_t>> ranks_;  // sorted by node
    uint64_t rankedOrder_ = UINT64_MAX;
    const Node* rankedScenes_[2] = {nullptr, nullptr};
    std::vector<Claim> claims_;
    std::vector<Touch> touches_;
    uint64_t nextOrder_ = 0;
    int dispatching_ = 0;
    bool inputEnabled_ = true;
};

} // namespace engine
