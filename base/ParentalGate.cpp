#include "base/ParentalGate.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/trace.h"
#include "engine/url.h"

namespace {

using engine::Vec2;

// Above every page of the game: the popup (10), the dialogs and panels (20).
constexpr float kGateOrder = 50.0f;
// Before the listeners of every node and of the back key.
constexpr int kGatePriority = -100;

std::weak_ptr<engine::Node> gOnShow;

// Keys 1 to 5 on the upper row, 6 to 9 and 0 on the lower one, as on a phone's keypad.
Vec2 keyPlace(int digit) {
    int slot = digit == 0 ? 9 : digit - 1;
    return {480.0f + float(slot % 5 - 2) * 104.0f, slot < 5 ? 320.0f : 212.0f};
}

void putOnTop(engine::Node* node) {
    node->setGlobalZ(kGateOrder);
    for (auto& child : node->children()) putOnTop(child.get());
}

} // namespace

ParentalGate* ParentalGate::showing() { return static_cast<ParentalGate*>(gOnShow.lock().get()); }

bool ParentalGate::ask(std::function<void()> passed) {
    engine::Scene* scene = engine::hasDirector() ? engine::director().runningScene() : nullptr;
    // During a scene change the child is already on her way elsewhere: nothing opens.
    if (!scene || showing() || engine::director().isFading()) return false;
    auto gate = std::make_shared<ParentalGate>();
    if (!gate->init(std::move(passed))) return false;
    scene->addChild(gate, 1000);
    putOnTop(gate.get());
    gOnShow = gate;
    return true;
}

void ParentalGate::openUrl(const std::string& url) {
    if (!ask([url] { engine::openUrl(url); })) engine::log("no parental gate could be shown; %s not opened", url.c_str());
}

bool ParentalGate::init(std::function<void()> passed) {
    setName("parentalGate");
    onPassed = std::move(passed);
    for (int& d : digits) d = engine::randomInt(0, 9);
    // For scripts and test drivers that cannot read the words on the screen.
    engine::trace().emit("gate_open", {{"asked", {digits[0], digits[1], digits[2]}}});

    auto sprite = [this](engine::Node* parent, const std::string& picture, Vec2 at, const char* name = "") {
        auto s = engine::Sprite::create(picture);
        s->setPosition(at);
        if (*name) s->setName(name);
        parent->addChild(s);
        return s.get();
    };
    sprite(this, "promotion/exitShade.png", {480, 320});
    panel = sprite(this, "gate/panel.png", {480, 320});
    engine::Node* area = this;

    sprite(area, "gate/ask.png", {458, 520});
    auto question = engine::Node::create();
    question->setName("gateQuestion");
    question->setPosition(480, 452);
    area->addChild(question);
    for (int i = 0; i < 3; ++i)
        sprite(question.get(), "gate/word-" + std::to_string(digits[size_t(i)]) + ".png", {float(i - 1) * 170.0f, 0});
    for (int i = 0; i < 3; ++i) dots[size_t(i)] = sprite(area, "gate/dot.png", {420.0f + float(i) * 60.0f, 392});
    for (int d = 0; d < 10; ++d)
        keys[size_t(d)] = sprite(area, "gate/key-" + std::to_string(d) + ".png", keyPlace(d),
                                 ("gateKey" + std::to_string(d)).c_str());
    closeButton = sprite(area, "gate/close.png", {768, 548}, "gateClose");

    // Every touch is the gate's while it shows, wherever it falls.
    touchListener = engine::TouchListener::create();
    touchListener->swallows = true;
    touchListener->onBegan = [this](engine::Touch& t) { return onTouchBegan(t); };
    touchListener->onMoved = [](engine::Touch&) {};
    touchListener->onEnded = [](engine::Touch&) {};
    touchListener->onCancelled = [](engine::Touch&) {};
    engine::director().events().addListener(touchListener, kGatePriority);

    silenceKeys();
    keyListener = engine::KeyListener::create();
    keyListener->onReleased = [this](engine::KeyCode key) {
        if (key == engine::KeyCode::Back) close();
    };
    engine::director().events().addListener(keyListener, kGatePriority);
    return true;
}

ParentalGate::~ParentalGate() {
    if (!engine::hasDirector()) return;
    auto& events = engine::director().events();
    if (touchListener) events.removeListener(touchListener.get());
    if (keyListener) events.removeListener(keyListener.get());
}

void ParentalGate::onExit() {
    close();
    restoreKeys();
    engine::Layer::onExit();
}

// The back key of the scene beneath (its exit dialog, the menu's panel) would open a page
// under the gate; it is its own again once the gate goes.
void ParentalGate::silenceKeys() {
    for (auto& l : engine::director().events().ordered(engine::Listener::Type::Key)) {
        if (!l->enabled) continue;
        l->enabled = false;
        silenced.push_back(std::static_pointer_cast<engine::KeyListener>(l));
    }
}

void ParentalGate::restoreKeys() {
    for (auto& weak : silenced)
        if (auto l = weak.lock()) l->enabled = true;
    silenced.clear();
}

bool ParentalGate::onTouchBegan(engine::Touch& touch) {
    if (closed) return false;
    auto hit = [&](engine::Node* n) {
        return n && n->parent() && n->boundingBox().contains(n->parent()->convertToNodeSpace(touch.location));
    };
    if (hit(closeButton)) {
        sound.playEffect("sounds/selection.mp3", false);
        close();
        return true;
    }
    for (int d = 0; d < 10; ++d)
        if (hit(keys[size_t(d)])) {
            pressKey(d);
            break;
        }
    return true;
}

void ParentalGate::pressKey(int digit) {
    auto* key = keys[size_t(digit)];
    key->stopAllActions();
    key->setScale(1.0f);
    key->runAction(engine::sequence({engine::scaleTo(0.08f, 0.9f), engine::scaleTo(0.08f, 1.0f)}));
    if (digit != digits[size_t(entered)]) {
        sound.playEffect("sounds/selection.mp3", false);
        engine::trace().emit("gate", {{"passed", false}});
        engine::log("parental gate: wrong answer; no link opened");
        close();
        return;
    }
    sound.playEffect("sounds/selection.mp3", false);
    dots[size_t(entered)]->setPicture("gate/dotOn.png");
    if (++entered < 3) return;
    engine::trace().emit("gate", {{"passed", true}});
    auto passed = std::move(onPassed);
    close();
    if (passed) passed();
}

void ParentalGate::close() {
    if (closed) return;
    closed = true;
    auto& events = engine::director().events();
    if (touchListener) events.removeListener(touchListener.get());
    if (keyListener) events.removeListener(keyListener.get());
    touchListener.reset();
    keyListener.reset();
    onPassed = nullptr;
    setVisible(false);
    if (gOnShow.lock().get() == this) gOnShow.reset();
    // Gone on the next frame: this may run inside the gate's own touch handler, or inside
    // the back key's dispatch, which must not reach the scene's listeners now.
    runAction(engine::sequence({engine::call([this] { restoreKeys(); }), engine::removeSelf()}));
}
