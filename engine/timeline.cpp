/*
 * Advances keyframed animations by game time and writes their values to the nodes of a tree.
 * start() looks up the node of each track in the shared, read-only data; step() adds up seconds,
 * turns them into a frame and passes it to showFrame(), which remembers it and has applyFrame()
 * set the nodes. bindings_ runs parallel to data_->tracks and keeps the node and the key last
 * used, so resting tracks can be skipped. A frame asked for before there is a node is shown by
 * start().
 */
#include "engine/timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scenefile/problems.h"
#include "engine/scenefile/timeline_data.h"
#include "engine/sprite.h"
#include "engine/trace.h"
#include "engine/widget.h"

namespace engine {

namespace {

// Seconds add up in floating point; frame n must be reached at exactly n / fps.
constexpr double kFrameEpsilon = 1e-4;

// Goes down one child per part: "a/b" is child b of child a. An empty path gives `from` itself.
Node* findPath(Node* from, std::string_view path) {
    Node* n = from;
    size_t start = 0;
    while (n && start <= path.size() && !path.empty()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        n = n->childByName(path.substr(start, end - start));
        start = end + 1;
    }
    return n;
}

// Index of the last key at or before the frame (0 before the first one), starting the
// search at the key used last time: frames mostly move on by one or two.
int locate(const std::vector<KeyFrame>& keys, int frame, int hint) {
    // Needs the keys in ascending frame order. With keys at 0, 10 and 20, frame 12 and hint 0 the
    // first loop moves on to 1; the second goes back when a new round starts before the hinted
    // key.
    int n = int(keys.size());
    int i = (hint >= 0 && hint < n) ? hint : 0;
    while (i + 1 < n && keys[size_t(i) + 1].frame <= frame) ++i;
    while (i > 0 && keys[size_t(i)].frame > frame) --i;
    return i;
}

uint8_t toByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))); }

uint64_t currentTick() { return director().frame(); }

} // namespace

Timeline::Timeline(std::shared_ptr<const TimelineData> data) : Action(kForever), data_(std::move(data)) {
    // Replaced here so that the other methods can use data_ without a null check.
    if (!data_) data_ = emptyTimelineData("");
    playedInTick_ = ~uint64_t(0);
}

Timeline::~Timeline() = default;

const TimelineAnimation* Timeline::animation(std::string_view name) const {
    for (auto& a : data_->animations)
        if (a.name == name) return &a;
    return nullptr;
}

std::vector<std::string> Timeline::animationNames() const {
    std::vector<std::string> names;
    names.reserve(data_->animations.size());
    for (auto& a : data_->animations) names.push_back(a.name);
    return names;
}

float Timeline::animationDuration(std::string_view name) const {
    const TimelineAnimation* a = animation(name);
    // Counts the steps between frames, not the frames shown: 10 to 40 at 30 fps lasts 1 second.
    return a ? float(a->end - a->start) / data_->fps : 0.0f;
}

float Timeline::framesPerSecond() const { return data_->fps; }
int Timeline::lastFrame() const { return data_->duration; }
const std::string& Timeline::file() const { return data_->file; }

std::string Timeline::targetName() const {
    auto node = runsOn_.lock();
    return node ? node->name() : std::string();
}

// --- control ---------------------------------------------------------------------------

void Timeline::play(std::string_view name, bool loop) {
    const TimelineAnimation* a = animation(name);
    if (!a) {
        reportMissing("animation", name, data_->file);
        return;
    }
    trace().emit("timeline", {{"node", targetName()}, {"op", "play"}, {"anim", name}, {"loop", loop}});
    startPlaying(a->start, a->end, a->start, loop);
}

void Timeline::gotoFrameAndPause(int frame) {
    frame = std::max(0, frame);
    trace().emit("timeline", {{"node", targetName()}, {"op", "frame"}, {"frame", frame}});
    // Clears playing_ too, so a later resume() has no play to continue.
    playing_ = paused_ = false;
    showFrame(frame, true);
}

void Timeline::gotoFrameAndPlay(int frame, bool loop) {
    frame = std::max(0, frame);
    trace().emit("timeline",
                 {{"node", targetName()}, {"op", "play"}, {"anim", ""}, {"frame", frame}, {"loop", loop}});
    // A start beyond the timeline's end gives a range of one frame, such as 80 to 80 for a
    // duration of 60; step() ends that play even when looped.
    startPlaying(frame, std::max(frame, data_->duration), frame, loop);
}

void Timeline::startPlaying(int first, int last, int from, bool loop) {
    first_ = first;
    last_ = last;
    loop_ = loop;
    playing_ = true;
    paused_ = false;
    seconds_ = double(from - first) / data_->fps;
    // step() sits out the rest of this tick, so the first frame stays until the next one.
    playedInTick_ = currentTick();
    showFrame(from, true);
}

void Timeline::pause() {
    if (playing_) paused_ = true;
}

void Timeline::resume() { paused_ = false; }

void Timeline::stop() { playing_ = paused_ = false; }

// --- running ---------------------------------------------------------------------------

void Timeline::start(Node* target) {
    Action::start(target);
    // A timeline stopped with its node's actions may be run again.
    cancelled_ = false;
    bind(target);
    if (shown_) applyFrame(frame_, true);
}

// Looks up each path once and shares the result among its tracks. Fresh bindings have segment -1,
// so the next applyFrame() sets every track whose node was found; tracks with a null node are
// skipped.
void Timeline::bind(Node* target) {
    runsOn_ = target ? target->weak_from_this() : std::weak_ptr<Node>();
    std::vector<Node*> byPath(data_->paths.size(), nullptr);
    for (size_t i = 0; i < data_->paths.size(); ++i) {
        byPath[i] = target ? findPath(target, data_->paths[i]) : nullptr;
        if (target && !byPath[i]) reportMissing("node", data_->paths[i], data_->file);
    }
    bindings_.assign(data_->tracks.size(), Binding{});
    for (size_t i = 0; i < data_->tracks.size(); ++i) {
        const Track& track = data_->tracks[i];
        Binding& b = bindings_[i];
        b.node = byPath[size_t(track.path)];
        if (!b.node) continue;
        b.alive = b.node->weak_from_this();
        if (track.property == TrackProperty::Picture) {
            b.sprite = dynamic_cast<Sprite*>(b.node);
            b.widget = b.sprite ? nullptr : dynamic_cast<Widget*>(b.node);
            if (!b.sprite && !b.widget) {
                logOnce(data_->file + ": picture track on node \"" + data_->paths[size_t(track.path)] +
                        "\", which shows no picture; ignored");
                b.node = nullptr;
            }
        }
    }
}

float Timeline::step(float dt) {
    if (cancelled_ || !playing_ || paused_) return -1;
    if (playedInTick_ == currentTick()) return -1;
    seconds_ += dt;
    // Taken from the total seconds, so a long dt skips frames instead of showing each. At 2.99999
    // frames the epsilon gives frame 3.
    int frame = first_ + int(std::floor(seconds_ * data_->fps + kFrameEpsilon));
    if (frame < last_) {
        if (frame != frame_) showFrame(frame, false);
        return -1;
    }
    const int length = last_ - first_;
    // A range of one frame ends even when looped: its period would be 0, and fmod by 0 gives NaN.
    if (!loop_ || length == 0) {
        playing_ = false;
        showFrame(last_, false);
    } else {
        const double period = double(length) / data_->fps;
        // Keeps what ran past the end: a range of 0 to 30 at 30 fps, 1.1 seconds in, goes on at
        // 0.1 seconds, frame 3.
        seconds_ = std::fmod(seconds_, period);
        // At 29.99995 frames of 30 the epsilon has already ended the round, but fmod leaves the
        // seconds as they are; the next round then starts at 0.
        if (seconds_ * data_->fps + kFrameEpsilon >= length) seconds_ = 0;
        showFrame(first_ + int(std::floor(seconds_ * data_->fps + kFrameEpsilon)), false);
    }
    // Comes last, when the state of this step is settled, so a play started by the callback is not
    // overwritten.
    reachedLastFrame();
    return -1;
}

void Timeline::loopedNodes(std::vector<Node*>& out) const {
    if (cancelled_ || !playing_ || paused_ || !loop_ || last_ <= first_) return;
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const Binding& b = bindings_[i];
        const std::vector<KeyFrame>& keys = data_->tracks[i].keys;
        if (!b.node || b.alive.expired() || keys.empty()) continue;
        // A track counts when a key after first_ and up to last_ differs from the one held at
        // first_. A node with two such tracks is added twice.
        const KeyFrame& held = keys[size_t(locate(keys, first_, 0))];
        const bool changes = std::any_of(keys.begin(), keys.end(), [&](const KeyFrame& k) {
            return k.frame > first_ && k.frame <= last_ &&
                   (k.picture != held.picture || k.v[0] != held.v[0] || k.v[1] != held.v[1] || k.v[2] != held.v[2]);
        });
        if (changes) out.push_back(b.node);
    }
}

void Timeline::reachedLastFrame() {
    if (!lastFrameCallback_) return;
    auto fn = lastFrameCallback_; // the callback may replace itself
    fn();
}

void Timeline::showFrame(int frame, bool force) {
    frame_ = frame;
    shown_ = true;
    if (!runsOn_.expired()) applyFrame(frame, force);
}

void Timeline::applyFrame(int frame, bool force) {
    for (size_t i = 0; i < bindings_.size(); ++i) {
        Binding& b = bindings_[i];
        if (!b.node || b.alive.expired()) continue;
        const Track& track = data_->tracks[i];
        const int seg = locate(track.keys, frame, b.segment);
        const KeyFrame& k = track.keys[size_t(seg)];
        const bool tween = k.tweens && frame > k.frame;
        // A track at rest on the same key is left alone. b.between covers a loop back onto the key
        // itself: with tweening keys at 0 and 40 and a range of 0 to 30, frame 0 uses the same key
        // as frame 29 but must replace its in-between value.
        if (!force && !tween && !b.between && seg == b.segment) continue;
        b.segment = seg;
        b.between = tween;

        float v[3] = {k.v[0], k.v[1], k.v[2]};
        if (tween) {
            const KeyFrame& next = track.keys[size_t(seg) + 1];
            // locate() stops before the next key, so the divisor is above 0. Between keys at 10
            // and 20, frame 15 passes 0.5 to the ease.
            float t = applyEase(k.ease, float(frame - k.frame) / float(next.frame - k.frame));
            for (int c = 0; c < 3; ++c) v[c] = k.v[c] + (next.v[c] - k.v[c]) * t;
        }
        Node* n = b.node;
        switch (track.property) {
        case TrackProperty::Position: n->setPosition(v[0], v[1]); break;
        case TrackProperty::Scale:
            n->setScaleX(v[0]);
            n->setScaleY(v[1]);
            break;
        case TrackProperty::Rotation: n->setRotation(v[0]); break;
        case TrackProperty::Opacity: n->setOpacity(toByte(v[0])); break;
        case TrackProperty::Color: n->setColor({toByte(v[0]), toByte(v[1]), toByte(v[2])}); break;
        case TrackProperty::Visible: n->setVisible(v[0] > 0.5f); break;
        case TrackProperty::Picture: {
            const std::string& picture = data_->pictures[size_t(k.picture)];
            if (b.sprite && b.sprite->picture() != picture) b.sprite->setPicture(picture);
            if (b.widget && b.widget->normalImage() != picture) b.widget->setNormalImage(picture);
            break;
        }
        }
    }
}

TimelinePtr runHeldTimeline(Node* node, const std::string& file) {
    TimelinePtr timeline = loadTimeline(file);
    if (node) node->runAction(timeline);
    // Works whether or not the node has started the action by now: showFrame() applies the frame
    // at once, or start() does so later.
    timeline->gotoFrameAndPause(0);
    return timeline;
}

} // namespace engine
