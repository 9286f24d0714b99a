#pragma once
// The top layer of every scene: the interstitial loading screen that covers an activity
// scene while the shell is asked for an interstitial, and its sound service.
#include "base/Animations.h"
#include "base/Music.h"
#include "engine/sprite.h"

namespace engine {
class Menu;
class ParticleSystem;
class ProgressBar;
} // namespace engine

class loadAd : public Animations, public Music {
public:
    void loadInterAd(engine::Node* layer, engine::Menu* menu);
    void showImage();
    void returnFromAD(engine::Node* node, const engine::Json& data);
    void onCloseReturn(engine::Node* node, const engine::Json& data);

    // A scene that leaves leaves nothing running behind it. When its fade out starts,
    // every action of its layer's tree ends (a timed step would otherwise start its sounds
    // and animations during the fade, over the scene that follows), music of its own ends
    // (Music::endOwnMusic), and a loading screen
    // of its own that is still up no longer counts for "isOnLoading"; when the fade has
    // ended, every sound still playing stops. The scene that follows plays its first sound only once its own
    // fade in has ended.
    void onEnter() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    engine::Node* adLayer = nullptr;
    engine::Menu* adMenu = nullptr;
    engine::Sprite* loadingScreen = nullptr;
    engine::Sprite* loadingStrip = nullptr;
    engine::Sprite* loadingTextPanel = nullptr;
    engine::Sprite* loadingPublisher = nullptr;
    engine::Sprite* loadingTitle = nullptr;
    engine::Vec2 barPosition, textPanelPosition, publisherPosition, titlePosition;
    engine::ParticleSystem* titleSparkle = nullptr;
    engine::ProgressBar* loadingBar = nullptr;

private:
    void showStep();
    void endStepsAB(const char* logLine);
    void endStepC();
    void removeLoadingScreen();
};
