/*
 * Builds the level map, starts its animations and leaves it for a level or the main menu.
 * createScene() runs init(), which loads the map, puts the hand on the stored index and ties each
 * button it finds to levelButtonTouched(). The looping animations wait for
 * onEnterTransitionDidFinish(). Both ways out set the flag starting, and once it is set further
 * level presses do nothing.
 */
#include "shell/GamePlaySceneSelection.h"

#include "app/keys.h"
#include "app/scenes.h"
#include "engine/action.h"
#include "engine/director.h"
#include "engine/menu.h"
#include "engine/scenefile/scenefile.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine/timeline.h"
#include "promotion/exitMenu.h"

namespace {
constexpr const char* kMapFile = "selection.csb";

// Where the hand stands for each button index (level - 1), in the map's space.
constexpr std::array<engine::Vec2, 10> kHandPositions = {{
    {232.14f, 292.26f}, {87.11f, 357.23f}, {74.31f, 549.18f}, {207.32f, 589.66f}, {407.32f, 606.52f},
    {720.38f, 639.65f}, {776.70f, 566.77f}, {652.53f, 453.24f}, {863.62f, 337.94f}, {661.40f, 215.54f},
}};

// The node runs the timeline as an action; the caller keeps the returned pointer to start a named
// animation on it later.
std::shared_ptr<engine::Timeline> runTimeline(engine::Node* node, const std::string& file) {
    auto timeline = engine::loadTimeline(file);
    node->runAction(timeline);
    return timeline;
}
} // namespace

// If init() fails, the layer is dropped and the scene comes back empty, not null.
engine::ScenePtr GamePlaySceneSelection::createScene() {
    auto scene = engine::Scene::create();
    auto layer = std::make_shared<GamePlaySceneSelection>();
    if (layer->init()) scene->addChild(layer);
    return scene;
}

bool GamePlaySceneSelection::init() {
    setName("GamePlaySceneSelection");
    // Stands before anything is loaded here, so the map's own pictures are not dropped from the
    // cache.
    engine::textures().removeAll();

    auto& events = engine::director().events();
    auto accelerometer = engine::AccelerationListener::create();
    accelerometer->onAcceleration = [](const engine::Acceleration&) {};
    events.addListener(accelerometer, this);
    // Claims a touch while the map takes input and no level is starting.
    engine::listenToTouches(this, [this](engine::Touch&) { return isSceneTouchEnable() && !starting; });

    handPositions = kHandPositions;
    selectedIndex = 0;
    starting = false;

    auto home = engine::MenuItemImage::create("home.png", "home.png", [this](engine::Node* sender) { homeTapped(sender); });
    home->setPosition(820, 60);
    // The plain pointers kept here and below own nothing; the nodes live as long as the menu and
    // the scene tree hold them.
    homeItem = home.get();
    auto menu = engine::Menu::create({home});
    menu->setPosition(0, 0);
    mapMenu = menu.get();
    addSoundButton(920, 60, this);
    addChild(menu, 100);

    auto root = engine::loadSceneTree(kMapFile);
    mapRoot = root.get();
    addChild(root, 1);
    mapTimeline = engine::runHeldTimeline(mapRoot, kMapFile);
    engine::Node* background = engine::childOrReport(mapRoot, "background", kMapFile);
    catTimeline = runTimeline(engine::childOrReport(background, "cat", kMapFile), "selectioncat.csb");
    ratTimeline = runTimeline(engine::childOrReport(background, "rat", kMapFile), "selectionrat.csb");
    numbersTimeline = runTimeline(engine::childOrReport(background, "Numbers", kMapFile), "selectionLevels.csb");

    mapHand = engine::childOrReport(mapRoot, "HandPointer", kMapFile);
    mapHandTimeline = engine::runHeldTimeline(mapHand, "HandAni2.csb");
    mapHandTimeline->play("HandAni", true);
    // Only 0..9 are ever stored; anything else (a store from another version) points at
    // the first level rather than past the table.
    int next = engine::settings().getInt(keys::HandPointerPosition, 0);
    if (next < 0 || next >= int(handPositions.size())) next = 0;
    // A stored 3, left by the popup after level 3, puts the hand at (207.32, 589.66), beside the
    // button of level 4.
    mapHand->setPosition(handPositions[size_t(next)]);
    mapHand->setVisible(true);

    for (int i = 0; i < 10; ++i) {
        const std::string name = "btn" + std::to_string(i);
        auto* button = dynamic_cast<engine::Widget*>(background->childByName(name));
        if (!button) {
            engine::log("level map: no button %s; level %d cannot be started from the map", name.c_str(), i + 1);
            continue;
        }
        // The event type is ignored, so the first event of a press already starts the level.
        button->addTouchEventListener(
            [this, i](engine::Widget* sender, engine::TouchEventType) { levelButtonTouched(i, sender); });
    }

    auto dialog = exitMenu::createExitMenu(mapMenu, this);
    exitDialog = dialog.get();
    // Without a dialog the map still opens.
    if (dialog) addChild(dialog, 100);
    return true;
}

void GamePlaySceneSelection::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    // Each time counts from the step before: the zoom starts at once, the loops at 3.0 s, and the
    // empty last step ends the action at about 6.33 s.
    runAction(engine::timed({{0.0f, [this] { mapTimeline->play("zoom_in", false); }},
                             {3.0f,
                              [this] {
                                  mapHand->setVisible(true);
                                  catTimeline->play("cat_cartoon", true);
                                  ratTimeline->play("movement", true);
                                  numbersTimeline->play("numbers", true);
                              }},
                             {3.3333f, nullptr}}));
}

void GamePlaySceneSelection::levelButtonTouched(int index, engine::Widget* button) {
    selectedIndex = index;
    // The first press that gets through sets starting, so the later events of the same press stop
    // here.
    if (starting || !isSceneTouchEnable()) return;
    engine::log("touch is working");
    starting = true;
    // Locks the home button too, so homeTapped() cannot ask for a second scene change.
    mapMenu->setEnabled(false);
    playEffect("sounds/selection.mp3", false);
    engine::log("position x = %f, y = %f", double(button->position().x), double(button->position().y));
    engine::director().events().removeAllListeners();
    mapHand->setVisible(false);
    // Indices count from 0 and levels from 1: button 2 starts level 3.
    runScene(scenes::level(index + 1));
}

void GamePlaySceneSelection::homeTapped(engine::Node*) {
    // Turns away level presses from here on.
    starting = true;
    // Ends the intro's pending steps, so the loops do not start while the map is being left.
    stopAllActions();
    // Comes before the tap sound, which it would otherwise cut off.
    stopAllEffect();
    homeItem->setEnabled(false);
    playEffect("sounds/selection.mp3", false);
    engine::director().events().removeAllListeners();
    runScene(scenes::mainMenu());
}
