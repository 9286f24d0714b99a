#pragma once
// The skeleton every activity scene is built on: creation with the physics edge box and
// the listeners, the touch guard and button bar, the hint hand, the finale effects, the
// item grid with its fly-in, the photo, and the hand-over to the level-complete popup.
// A scene supplies its main file, its own nodes (buildScene) and its steps (the touch
// handlers); the per-level values of the button bar are a table in ActivityScene.cpp.
// The item grid, the fly-in and the photo live in ActivityGrid.cpp.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "activities/ActivityGrid.h"
#include "base/loadAd.h"
#include "engine/events.h"
#include "engine/physics.h"

namespace engine {
class ParticleSystem;
class Timeline;
} // namespace engine

class ActivityScene : public loadAd {
public:
    // Builds a scene with a physics world holding one layer of class T, created with
    // T::create(world); a layer whose initialisation fails is left out.
    template <class T>
    static engine::ScenePtr createSceneOf() {
        auto scene = engine::PhysicsScene::create();
        if (auto layer = T::create(scene->physicsWorld())) scene->addChild(layer);
        return scene;
    }
    template <class T>
    static std::shared_ptr<T> createLayer(engine::PhysicsWorld* world) {
        auto layer = std::make_shared<T>();
        if (!layer->initActivity(world)) return nullptr;
        return layer;
    }

    ActivityScene(int level, std::string className, std::string mainFile);

    // Construction steps 1 to 9; the scene's own nodes come from buildScene().
    bool initActivity(engine::PhysicsWorld* world);
    void setPhyWorld(engine::PhysicsWorld* world);
    void LoadButton();
    void ExplosionParticalPlay();

    void gridFun();
    void gridFunOut();
    // Builds the thumbnails of every category, page and slot into `grid` (the counts set
    // before) and keeps what it was given for the touches.
    void buildGrid(const ItemGridSpec& given);
    // A touch on the grid: a category button opens it, an arrow turns its page (both answer
    // true: the touch is left unclaimed); while it is open a thumbnail is picked.
    bool gridTouch(engine::Vec2 point);
    void updateTexture(int category, const std::string& picture, engine::Node* source, engine::Sprite* target);

    // The party replaces both with its own photo hand-over.
    virtual void forwardButtonTapped();
    virtual void onScreenShot(bool succeeded, const std::string& path);

    // Shows a hint hand (the hand pointer unless another is given) with its fingertip,
    // where its tap ring shows, on `target`.
    void pointHandAt(engine::Node* target, engine::Node* hand = nullptr);

    // The looped hint of a control or a choice that waits for the child, where the hand
    // does not point: the level popup's button pulse around the node's resting scale.
    // Starting it again starts it over; stopping gives the resting scale back.
    void pulseHint(engine::Node* node);
    void stopPulseHint(engine::Node* node);

    // Controls on show, at full strength, that a tap would not answer now: the camera
    // while the scene allows no photo, a grid's category button not yet enabled, a tool or
    // button of the stage (stageControls) not yet or no longer in use. A child must never
    // meet one.
    std::vector<engine::Node*> deadControls();

    // A tool or button of the scene's own and whether a tap on it answers now.
    struct StageControl {
        engine::Node* node;
        bool answers;
    };

    // Shows the level-complete popup (levels 1, 2, 3, 5, 7, 8, 9).
    void levelHandOver();

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

    int level() const { return level_; }
    // Whether the photo hides the sound toggle too (hair styling, necklace making).
    bool hidesSoundForPhoto() const;

    // --- shared members ----------------------------------------------------------------
    engine::PhysicsWorld* physicsWorld = nullptr;
    engine::Node* rootNode = nullptr;
    std::shared_ptr<engine::Timeline> rootTimeline;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* nextButton = nullptr;
    engine::Sprite* cameraButton = nullptr;
    engine::Node* handPointer = nullptr;
    std::shared_ptr<engine::Timeline> handTimeline;
    engine::ParticleSystem* endSceneEffect = nullptr;
    engine::ParticleSystem* tinyExplosion = nullptr;
    engine::ParticleSystem* dressExplosion = nullptr;
    // Extra effects of some scenes: the trail of a flying item (make-up, necklace making)
    // and the sparkle of an applied one (necklace making).
    engine::ParticleSystem* moveParticle = nullptr;
    engine::ParticleSystem* dressSparkle = nullptr;
    engine::Sprite* photoFrame = nullptr;
    engine::Node* completionEffect = nullptr;
    std::array<engine::ParticleSystem*, 5> completionStars{};
    engine::Node* exitDialog = nullptr;
    // The invitation's band over the strip that banner scaling frees at the top.
    engine::Sprite* blackBand = nullptr;
    bool busy = false;

    // --- item grid (scenes with one) -----------------------------------------------------
    int categoryCount = 0;
    int pageCount = 0;
    int itemsPerPage = 0;
    int currentPage = 0;
    int currentCategory = 0;
    std::array<engine::Sprite*, 2000> itemSprites{};
    engine::Node* grid = nullptr;
    // A thumbnail may be picked: set by a category button, cleared by the pick.
    bool gridOpen = false;

protected:
    // The scene's own nodes, built after the main file (construction step 8).
    virtual void buildScene() {}
    // After the entering transition: the start sound and the scene's hint loops.
    virtual void startScene() {}
    // The scene's steps. The base handles the guard, home, next and camera first.
    virtual bool touchBegan(engine::Touch& touch, engine::Vec2 point) {
        (void)touch, (void)point;
        return false;
    }
    virtual void touchMoved(engine::Touch& touch, engine::Vec2 point) { (void)touch, (void)point; }
    virtual void touchEnded(engine::Touch& touch, engine::Vec2 point) { (void)touch, (void)point; }
    // May the camera be used now?
    virtual bool cameraAllowed() { return true; }
    // The scene's own tools and buttons (not the bar's, not the item grid's). While the
    // child is asked to act (one of them answers), those that do not answer are dimmed.
    virtual std::vector<StageControl> stageControls() { return {}; }
    // The scene's own controls that the photo hides and gives back (besides the button
    // bar and the hand pointer).
    virtual std::vector<engine::Node*> photoControls() { return {}; }
    // What the scene does right after a pick (item 0-based within its category) ...
    virtual void itemPicked(int category, int item, const std::string& picture) {
        (void)category, (void)item, (void)picture;
    }
    // ... and once the flown-in item has landed.
    virtual void itemLanded(int category) { (void)category; }
    // Controls of the scene's own that the button bar builds last, just before the loading
    // screen covers the scene (the party's second hand and end popup).
    virtual void loadSceneControls() {}

    // What the photo hid (the controls, the hint hands), to give back as it was.
    struct Hidden {
        engine::Node* node;
        bool wasVisible;
    };
    std::vector<Hidden> photoHiddenNodes;
    // A white flash over the screen that fades out in 0.3 s: the camera has worked. Shown
    // once the picture is written, so the picture holds none of it.
    void photoFlash();

    // A tool let go short of its target glides back to its rest point in 0.3 s, and its looped
    // hint comes back 0.5 s later, unless by then `stillWaiting` says no (the tool is held
    // again, or its stage has moved on).
    void releaseToRest(engine::Node* tool, engine::Vec2 rest, std::shared_ptr<engine::Timeline> hintTimeline,
                       std::string hint, std::function<bool()> stillWaiting);

    // Extra effects of a scene, created and stopped like the shared ones.
    engine::ParticleSystem* addEffect(const std::string& file, engine::Vec2 at, int z);

private:
    bool onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    std::vector<engine::Node*> photoHidden();
    bool openCategory(engine::Vec2 point);
    bool turnPage(engine::Vec2 point);
    void pickItem(engine::Vec2 point);

    ItemGridSpec gridSpec_;
    // The controls dimWaitingControls has dimmed once: whether they are dimmed now, and
    // their own colour to give back.
    struct Dimmed {
        std::weak_ptr<engine::Node> node;
        bool dim;
        engine::Color3 own;
    };
    std::vector<Dimmed> dimmed_;
    void dimWaitingControls();
    struct Pulse {
        std::weak_ptr<engine::Node> node;
        float scaleX, scaleY;
    };
    std::vector<Pulse> pulses_;

    int level_;
    std::string className_;
    std::string mainFile_;
};
