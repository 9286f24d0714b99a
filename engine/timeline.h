#pragma once
// Timelines of scene files: named animations over numbered frames that change nodes of a
// tree (position, scale, rotation, opacity, colour, visibility, picture).
//
// A timeline is an action that never ends; run it on the node its tracks are relative to
// (`node->runAction(timeline)`), then play animations or show frames. Frames advance by
// game time (frame = seconds played x frames per second, whole frames). A play asked for
// during a frame starts moving in the next frame, wherever in the frame it was asked.
//
// Playing or showing a frame sets every track to its value at that frame. While playing,
// a track sets its node again only when it reaches another key frame or runs between two
// key frames of different values, so code may change a node that a resting track holds.
// Before its first key frame a track holds the first key's value, after its last the last.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/action.h"

namespace engine {

class Node;
class Sprite;
class Widget;
struct TimelineData;

struct TimelineAnimation {
    std::string name;
    int start = 0, end = 0; // frames, both shown
};

class Timeline : public Action {
public:
    explicit Timeline(std::shared_ptr<const TimelineData> data);
    ~Timeline() override;

    // Plays the named animation from its first frame, once or looped. A missing animation
    // is reported and changes nothing.
    void play(std::string_view animation, bool loop);
    // Stops and shows frame n.
    void gotoFrameAndPause(int frame);
    // Plays from frame n to the timeline's last frame (and, looped, from n again).
    void gotoFrameAndPlay(int frame, bool loop = true);
    void pause();
    void resume();
    // Ends the play where it is; resume() does not continue it.
    void stop();
    bool isPlaying() const { return playing_ && !paused_; }
    int currentFrame() const { return frame_; }

    bool hasAnimation(std::string_view name) const { return animation(name) != nullptr; }
    // Null when there is none.
    const TimelineAnimation* animation(std::string_view name) const;
    std::vector<std::string> animationNames() const;
    // Seconds from the animation's first frame to its last; 0 when there is none.
    float animationDuration(std::string_view name) const;
    float framesPerSecond() const;
    // The last frame of the whole timeline.
    int lastFrame() const;
    // The scene file it came from.
    const std::string& file() const;

    // Called whenever a play reaches the last frame of its range (every round when looped).
    void setLastFrameCallback(std::function<void()> fn) { lastFrameCallback_ = std::move(fn); }

    void start(Node* target) override;
    float step(float dt) override;
    void update(float) override {}
    // While a looped play runs: the nodes of its tracks whose value changes over the range.
    void loopedNodes(std::vector<Node*>& out) const override;

private:
    struct Binding {
        Node* node = nullptr;
        std::weak_ptr<Node> alive;
        Sprite* sprite = nullptr;
        Widget* widget = nullptr;
        int segment = -1; // key frame the track was last set from
        bool between = false; // and whether it was set to a value between two keys
    };
    void bind(Node* target);
    void startPlaying(int first, int last, int from, bool loop);
    void showFrame(int frame, bool force);
    void applyFrame(int frame, bool force);
    void reachedLastFrame();
    std::string targetName() const;

    std::shared_ptr<const TimelineData> data_;
    std::weak_ptr<Node> runsOn_;
    std::vector<Binding> bindings_;
    int frame_ = 0;
    bool shown_ = false; // a frame was asked for, so a node run on later shows it
    bool playing_ = false, paused_ = false, loop_ = false;
    int first_ = 0, last_ = 0;
    double seconds_ = 0; // since the first frame of the range
    uint64_t playedInTick_ = 0;
    std::function<void()> lastFrameCallback_;
};

using TimelinePtr = std::shared_ptr<Timeline>;

// The timeline of a scene file, new on every call (the file is read once). Never null: a
// missing file is reported and gives a timeline without animations.
TimelinePtr loadTimeline(const std::string& file);

// The file's timeline run on `node` and shown at frame 0, paused: how a scene sets up the
// timelines of its nodes.
TimelinePtr runHeldTimeline(Node* node, const std::string& file);

} // namespace engine
