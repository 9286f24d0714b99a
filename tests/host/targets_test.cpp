// What a child is asked to touch, measured while each level's script plays it: every node
// a tap, press, drag or rub begins on is shown, lies on the screen, is at least 64 x 64
// design pixels, is what the screen shows at its centre (no other picture over it), and
// keeps at least 8 pixels from its numbered neighbours (keys, thumbnails, tools of a row),
// has the hint hand or a looped hint on it within 3 s, and, where a hint hand shows, is
// what its fingertip lands on; where a drag or rub goes is on the screen and, once the
// finger holds what it picked up, has the hand or a looped hint on it within 3 s; and no
// control on show (the bar's, the stage's tools and buttons) is dead at that moment,
// unless it is dimmed.
//
// "Within 3 s" is measured from the moment the script reaches the target: if neither the
// hand's fingertip nor a looped animation (Director::loopedNodes) is on it then, the check
// lets the game run on without input, a frame at a time, and fails once 3 s of game time
// have passed. A script that touches a target sooner than its hint would come is not a
// fault by itself.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <SDL.h>

#include "activities/ActivityScene.h"
#include "app/keys.h"
#include "engine/director.h"
#include "engine/settings.h"
#include "engine/sprite.h"
#include "engine/visit.h"
#include "host/headless.h"
#include "host/player.h"
#include "host/script.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Rect;

constexpr float kMinSide = 64;
constexpr float kMinGap = 8;

std::string prefixOf(const std::string& name) {
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
    return end < name.size() ? name.substr(0, end) : std::string();
}

// Parts placed on one spot of one parent (a gift box's bow, ribbon, lid and box) are one
// target: a tap there reaches the part whose turn it is.
bool onePlace(const Node& a, const Node& b) {
    return a.parent() == b.parent() && (a.position() - b.position()).length() < 1;
}

bool within(const Node* node, const Node* ancestor) {
    for (; node; node = node->parent())
        if (node == ancestor) return true;
    return false;
}

// The hint hand points at targets by design, and bursts are not pictures a finger meets.
bool passesTouches(const engine::Sprite& sprite) { return sprite.picture().rfind("hand/", 0) == 0; }

// Alpha of the sprite's picture at a point of the design space, 0 outside it.
int alphaAt(engine::Sprite& sprite, const engine::Affine& world, engine::Vec2 at) {
    SDL_Surface* s = sprite.texture() ? sprite.texture()->surface() : nullptr;
    if (!s || !s->format) return 255;  // drawn by other means: count its box
    const engine::Vec2 local = world.inverse().apply(at);
    const Rect r = sprite.region();
    float u = local.x, v = sprite.contentSize().height - local.y;
    if (u < 0 || v < 0 || u >= r.size.width || v >= r.size.height) return 0;
    if (sprite.flippedX()) u = r.size.width - 1 - u;
    if (sprite.flippedY()) v = r.size.height - 1 - v;
    const int x = int(r.minX() + u), y = int(r.minY() + v);
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    Uint32 pixel = 0;
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    SDL_memcpy(&pixel, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 cr, cg, cb, ca;
    SDL_GetRGBA(pixel, s->format, &cr, &cg, &cb, &ca);
    return ca;
}

// A picture drawn over `target` (after it, outside it) with something to see at `at`, or
// null. What lies under a hollow target (a ring) shows through it and covers nothing.
Node* pictureOver(Node* scene, Node& target, engine::Vec2 at) {
    std::vector<engine::DrawItem> order;
    engine::collectDrawOrder(scene, order);
    bool passed = false;
    for (auto& item : order) {
        if (within(item.node, &target)) {
            passed = true;
            continue;
        }
        auto* sprite = dynamic_cast<engine::Sprite*>(item.node);
        if (!passed || !sprite || !sprite->texture() || passesTouches(*sprite) || within(&target, item.node)) continue;
        if (onePlace(*item.node, target)) continue;
        if (item.state.opacity < 64 || !item.node->worldBoundingBox().contains(at)) continue;
        if (alphaAt(*sprite, item.state.world, at) * item.state.opacity / 255 >= 64) return item.node;
    }
    return nullptr;
}

std::string describe(const Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f x %.0f)", r.minX(), r.minY(), r.size.width, r.size.height);
    return text;
}

constexpr double kHintWithin = 3.0;

class TargetCheck {
public:
    // `frame` runs the game one frame on, without input.
    TargetCheck(int level, std::function<void()> frame) : level_(level), frame_(std::move(frame)) {}

    void look(const host::Command& cmd, Node& node, bool destination) {
        const std::string where = "level " + std::to_string(level_) + " line " + std::to_string(cmd.line) + " " +
                                  node.name();
        if (!awaitHint(node, destination ? where + " (where it goes)" : where)) return;
        const Rect box = node.worldBoundingBox();
        const Rect screen{0, 0, engine::kDesignWidth, engine::kDesignHeight};
        if (destination) {
            if (!screen.contains({box.midX(), box.midY()})) report(where, "lies off the screen " + describe(box));
            return;
        }
        lastTouched_[&node] = ++touches_;
        if (!node.isShown() || node.displayedOpacity() == 0) {
            // A page's hidden slot is touched through the shown slot on its place.
            bool shownInItsPlace = false;
            if (node.parent())
                for (auto& sibling : node.parent()->children())
                    shownInItsPlace |= sibling->isShown() && onePlace(*sibling, node);
            if (!shownInItsPlace) report(where, "is not shown");
        }
        const float slack = 0.5f;
        if (box.minX() < -slack || box.minY() < -slack || box.maxX() > screen.maxX() + slack ||
            box.maxY() > screen.maxY() + slack)
            report(where, "is not wholly on the screen " + describe(box));
        if (box.size.width < kMinSide || box.size.height < kMinSide) report(where, "is smaller than 64 x 64 " + describe(box));
        Node* scene = engine::director().runningScene();
        if (Node* top = pictureOver(scene, node, {box.midX(), box.midY()}))
            report(where, "is covered at its centre by " + top->name() + " (" +
                              static_cast<engine::Sprite*>(top)->picture() + ")");
        checkBar(*scene, node, where, box);
        checkNeighbours(node, where, box);
        checkHand(*scene, node, where);
        checkControls(*scene, where);
    }

    // A neighbour counts where the child is still to touch it: a gift's bow, done and laid
    // aside, may overlap the ribbon that comes next.
    const std::set<std::string>& faults() {
        for (auto& [sibling, when, fault] : nearby_)
            if (auto it = lastTouched_.find(sibling); it != lastTouched_.end() && it->second > when) faults_.insert(fault);
        nearby_.clear();
        return faults_;
    }

private:
    // The step's target is what the child is asked to do next: a story step of an activity,
    // not the bar's buttons, the exit dialog or what follows the level-complete popup.
    static bool isStep(Node& target) {
        Node* scene = engine::director().runningScene();
        if (!scene) return false;
        for (auto& child : scene->children()) {
            auto* activity = dynamic_cast<ActivityScene*>(child.get());
            if (!activity || !within(&target, activity)) continue;
            if (activity->childByName("LevelUp") || within(&target, activity->exitDialog)) return false;
            return &target != activity->homeButton && &target != activity->nextButton &&
                   &target != activity->cameraButton;
        }
        return false;
    }

    static bool handOn(Node& target) {
        std::vector<Node*> rings;
        collectHands(engine::director().runningScene(), rings);
        for (Node* ring : rings) {
            const Rect r = ring->worldBoundingBox();
            if (fingertipOn(target, {r.midX(), r.midY()})) return true;
        }
        return false;
    }

    // A looped animation of the target itself, of a small group that holds it, or of a
    // marker whose centre lies on it.
    static bool loopOn(Node& target) {
        const Rect box = target.worldBoundingBox();
        for (Node* n : engine::director().loopedNodes()) {
            if (!n->isShown() || n->displayedOpacity() == 0) continue;
            const Rect b = n->worldBoundingBox();
            if (within(n, &target)) return true;
            if (within(&target, n) && b.size.width * b.size.height <= 4 * box.size.width * box.size.height) return true;
            if (b.size.width > 0 && box.contains({b.midX(), b.midY()}) &&
                b.size.width * b.size.height <= 4 * box.size.width * box.size.height)
                return true;
        }
        return false;
    }

    // One of a numbered row of like targets (dusty spots) is pointed at: the child takes
    // them in any order.
    static bool loopOnRow(Node& target) {
        if (loopOn(target)) return true;
        const std::string prefix = prefixOf(target.name());
        if (prefix.empty() || !target.parent()) return false;
        for (auto& sibling : target.parent()->children())
            if (sibling.get() != &target && sibling->isShown() && prefixOf(sibling->name()) == prefix &&
                loopOn(*sibling))
                return true;
        return false;
    }

    // False when the target is gone meanwhile.
    bool awaitHint(Node& target, const std::string& where) {
        if (!isStep(target)) return true;
        auto& d = engine::director();
        const double start = d.time();
        std::weak_ptr<Node> alive = target.weak_from_this();
        while (!handOn(target) && !loopOnRow(target)) {
            if (d.time() - start >= kHintWithin - 1e-6) {
                report(where, "has neither the hint hand nor a looped hint on it within 3 s");
                return true;
            }
            frame_();
            if (alive.expired()) {
                report(where, "is gone before its hint shows");
                return false;
            }
        }
        return true;
    }

    static bool fingertipOn(Node& target, engine::Vec2 tip) {
        const float reach = 12;
        auto under = [&](const Rect& b) {
            return tip.x >= b.minX() - reach && tip.x <= b.maxX() + reach && tip.y >= b.minY() - reach &&
                   tip.y <= b.maxY() + reach;
        };
        if (under(target.worldBoundingBox())) return true;
        // One choice among the cells of a grid: the hand shows one of them.
        if (target.parent())
            for (auto& sibling : target.parent()->children())
                if (sibling->isShown() && under(sibling->worldBoundingBox())) return true;
        return false;
    }

    void checkNeighbours(Node& node, const std::string& where, const Rect& box) {
        if (!node.parent()) return;
        const bool choice = isGridChoice(node);
        const std::string prefix = prefixOf(node.name());
        if (prefix.empty() && !choice) return;
        for (auto& sibling : node.parent()->children()) {
            if (sibling.get() == &node || !sibling->isShown()) continue;
            if (choice ? !isGridChoice(*sibling) : prefixOf(sibling->name()) != prefix) continue;
            const Rect other = sibling->worldBoundingBox();
            if (other.size.width <= 0 || other.size.height <= 0 || onePlace(*sibling, node)) continue;
            const float gapX = std::max(other.minX() - box.maxX(), box.minX() - other.maxX());
            const float gapY = std::max(other.minY() - box.maxY(), box.minY() - other.maxY());
            const float gap = std::max(gapX, gapY);
            if (gap >= kMinGap) continue;
            // An unnamed thumbnail goes by its tag: `where` ends in its empty name.
            const std::string fault = choice ? where + "#" + std::to_string(node.tag()) + " is " +
                                                   std::to_string(int(std::floor(gap))) + " px from #" +
                                                   std::to_string(sibling->tag())
                                             : where + " is " + std::to_string(int(std::floor(gap))) + " px from " +
                                                   sibling->name();
            // The thumbnails on show are the choices of this very touch, not steps still to come.
            if (choice)
                faults_.insert(fault);
            else
                nearby_.emplace_back(sibling.get(), touches_, fault);
        }
    }

    // A grid's thumbnails are unnamed and numbered by their tags (the item they choose).
    static bool isGridChoice(const Node& n) { return n.name().empty() && n.tag() != engine::kNoTag; }

    // Nothing to touch lies under the button bar (home, sound, next, camera), which is
    // drawn over the scene, not even at its edge.
    void checkBar(Node& scene, Node& target, const std::string& where, const Rect& box) {
        for (auto& child : scene.children()) {
            auto* activity = dynamic_cast<ActivityScene*>(child.get());
            if (!activity) continue;
            const std::pair<const Node*, const char*> bar[] = {{activity->homeButton, "home"},
                                                                {activity->nextButton, "next"},
                                                                {activity->cameraButton, "camera"},
                                                                {activity->soundItem, "sound"}};
            for (const auto& [control, what] : bar)
                if (control && control->isShown() && !within(&target, control) &&
                    control->worldBoundingBox().intersects(box))
                    report(where, std::string("lies under the ") + what + " button " + describe(box));
        }
    }

    // A hint hand on show points at what the child touches next: its fingertip (where its
    // tap ring shows) lands on the target.
    void checkHand(Node& scene, Node& target, const std::string& where) {
        std::vector<Node*> hands;
        collectHands(&scene, hands);
        if (hands.empty()) return;
        for (Node* ring : hands) {
            const Rect r = ring->worldBoundingBox();
            if (fingertipOn(target, {r.midX(), r.midY()})) return;
        }
        const Rect r = hands.front()->worldBoundingBox();
        report(where, "is not where the hint hand points (" + std::to_string(int(r.midX())) + ", " +
                          std::to_string(int(r.midY())) + ")");
    }

    // Whenever the child may touch, every control on show answers, or is dimmed.
    void checkControls(Node& scene, const std::string& where) {
        auto& store = engine::settings();
        if (!store.getBool(keys::touchState, true) || store.getBool(keys::isOnLoading, false)) return;
        for (auto& child : scene.children()) {
            auto* activity = dynamic_cast<ActivityScene*>(child.get());
            if (!activity || activity->busy || activity->childByName("LevelUp")) continue;
            for (Node* dead : activity->deadControls())
                report(where, "while " + dead->name() + " (" + pictureOf(*dead) + ") shows but does not answer");
        }
    }

    static std::string pictureOf(const Node& n) {
        auto* sprite = dynamic_cast<const engine::Sprite*>(&n);
        return sprite ? sprite->picture() : std::string("node");
    }

    static void collectHands(Node* node, std::vector<Node*>& out) {
        if (!node->isVisible()) return;
        if (node->name() == "tapRing" && node->isShown()) {
            Node* hand = node->parent() ? node->parent()->childByName("hand") : nullptr;
            if (hand && hand->isShown() && hand->displayedOpacity() > 0) out.push_back(node);
        }
        for (auto& c : node->children()) collectHands(c.get(), out);
    }

    void report(const std::string& where, const std::string& what) { faults_.insert(where + " " + what); }

    int level_;
    std::function<void()> frame_;
    std::set<std::string> faults_;
    int touches_ = 0;
    std::map<const Node*, int> lastTouched_;
    std::vector<std::tuple<const Node*, int, std::string>> nearby_;
};

// The headless host with the script's capture lines left out: they would write into the
// folder the test runs in, which other tests share.
class NoCaptures final : public host::PlayerHost {
public:
    explicit NoCaptures(host::HeadlessHost& inner) : inner_(inner) {}
    void frame() override { inner_.frame(); }
    bool endRequested() override { return inner_.endRequested(); }
    void callShell(const std::string& text) override { inner_.callShell(text); }
    bool capture(const std::string&) override { return true; }

private:
    host::HeadlessHost& inner_;
};

class Targets : public ::testing::TestWithParam<int> {};

TEST_P(Targets, EveryTargetIsShownOnTheScreenBigEnoughAndUncovered) {
    const int level = GetParam();
    const std::string file = std::string(GB_SOURCE_ASSETS) + "/../story/level" + std::to_string(level) + ".script";
    host::ParsedScript parsed = host::loadScript(file);
    ASSERT_TRUE(parsed.ok()) << parsed.error;

    const fs::path scratch = fs::temp_directory_path() / ("gb-targets-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(level));
    fs::create_directories(scratch);
    std::function<void()> frame;
    TargetCheck check(level, [&] { frame(); });
    {
        host::Options options;
        options.headless = true;
        options.seed = 1;
        options.startLevel = level;
        options.data = (scratch / "data").string();
        host::HeadlessHost game(options);
        std::string error;
        ASSERT_TRUE(game.prepare(error)) << error;
        game.start();
        NoCaptures looking(game);
        frame = [&] { looking.frame(); };
        host::ScriptPlayer player(parsed.script, looking);
        player.onTarget = [&](const host::Command& cmd, Node& node, bool destination) {
            check.look(cmd, node, destination);
        };
        const host::PlayResult result = player.run();
        game.finish(result.status);
        EXPECT_EQ(result.status, 0) << result.error;
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);

    std::string list;
    for (const auto& f : check.faults()) list += "\n  " + f;
    EXPECT_TRUE(check.faults().empty()) << check.faults().size() << " faults:" << list;
}

INSTANTIATE_TEST_SUITE_P(Levels, Targets, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

} // namespace
