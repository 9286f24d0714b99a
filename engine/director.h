#pragma once
// The director: the frame loop's clock, the running scene and scene fades, the actions and
// per-frame updates of all nodes, and the event dispatcher.
//
// One frame (tick) does, in this order: advance the clock; run the per-frame services
// (network polls); step every action that was given before this frame; call update() of
// nodes that asked for it; advance a scene fade; finish a scene change asked for during
// the frame; release nodes removed during the frame. Input arrives between frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/events.h"
#include "engine/geometry.h"
#include "engine/node.h"

namespace engine {

inline constexpr float kDesignWidth = 960;
inline constexpr float kDesignHeight = 640;

class Director {
public:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- clock -------------------------------------------------------------------------
    double frameInterval() const { return interval_; }
    void setFrameInterval(double seconds) { interval_ = seconds; }
    double time() const { return time_; }
    uint64_t frame() const { return tick_; }
    void tick();
    void run(double seconds);  // ticks until that much game time has passed
    // The app in the background: frames still pass on the clock but nothing runs.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // Called at the start of every frame (network polls).
    void addFrameService(std::function<void()> fn) { services_.push_back(std::move(fn)); }

    // --- screen ------------------------------------------------------------------------
    // The screen in pixels; the design space is stretched onto it in both directions.
    void setScreenSize(Size pixels) { screen_ = pixels; }
    Size screenSize() const { return screen_; }
    Size designSize() const { return {kDesignWidth, kDesignHeight}; }
    float viewScaleX() const { return screen_.width / kDesignWidth; }
    float viewScaleY() const { return screen_.height / kDesignHeight; }
    Vec2 viewToDesign(Vec2 view) const;
    Vec2 designToView(Vec2 design) const;

    // --- scenes ------------------------------------------------------------------------
    // The first scene: no transition, its entering steps run at once.
    void runWithScene(ScenePtr scene);
    // Replaces the running scene through a fade through black of `fadeSeconds` (0: at
    // once). Takes effect at the end of the current frame.
    void replaceScene(ScenePtr scene, float fadeSeconds);
    // The scene that entered last.
    Scene* runningScene() const { return running_.get(); }
    // During a fade, the scene that is leaving; null otherwise.
    Scene* leavingScene() const { return leaving_.get(); }
    bool isFading() const { return leaving_ != nullptr; }
    // Darkness of the fade overlay, 0..1, and which scene shows under it.
    float fadeDarkness() const;
    Scene* sceneOnScreen() const;
    void setSceneChangeHook(std::function<void(Scene&)> fn) { onSceneChange_ = std::move(fn); }
    // Ends the run: the running scene exits and everything is released.
    void end();

    // --- nodes: actions, updates, lifetimes --------------------------------------------
    Action* addAction(Node* target, ActionPtr action);
    void removeActions(Node* target);
    void removeAction(Action* action);
    void removeActionsByTag(Node* target, int tag);
    // The actions of `root` and of all its descendants.
    void removeActionsInTree(Node* root);
    size_t actionCount(const Node* target) const;
    size_t actionCount() const;
    // Nodes that running actions keep changing in a loop (see Action::loopedNodes), once
    // each; read only.
    std::vector<Node*> loopedNodes() const;
    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    // Keeps a removed node alive until the end of the frame.
    void keepUntilEndOfFrame(NodePtr node);

    EventDispatcher& events() { return events_; }

private:
    struct ActionEntry {
        Node* target;
        ActionPtr action;
        uint64_t addedAt;
    };
    void stepActions(float dt);
    void stepUpdates(float dt);
    void startFade(ScenePtr scene, float seconds);
    void finishFade();
    void releaseGraveyard();
    void traceScene(Scene& scene);

    double interval_ = 1.0 / 30;
    double time_ = 0;
    uint64_t tick_ = 0;
    bool paused_ = false;
    bool inTick_ = false;
    Size screen_{kDesignWidth, kDesignHeight};
    std::vector<std::function<void()>> services_;

    ScenePtr running_;
    ScenePtr leaving_;
    float fadeLength_ = 0, fadeElapsed_ = 0;
    ScenePtr pending_;
    float pendingFade_ = 0;
    bool hasPending_ = false;
    std::function<void(Scene&)> onSceneChange_;

    std::vector<ActionEntry> actions_;
    bool actionsDirty_ = false;
    std::vector<Node*> updates_;
    std::vector<NodePtr> graveyard_;
    EventDispatcher events_;
};

// The director of the running game (installed by the host or a test fixture).
Director& director();
void setDirector(Director* d);
bool hasDirector();

} // namespace engine
