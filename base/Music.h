#pragma once
// The sound service every scene carries: background music and effects, each switched by
// a stored flag read once at construction, and the music toggle button.
#include <string>

#include "engine/menu.h"

class Music {
public:
    Music();

    void playbackGroundMusic(const std::string& file);
    void stopbackGroundMusic();
    void setbackGroundMusicVolume(float volume);
    bool isBackGroundMusicPlaying() const;

    unsigned playEffect(const std::string& file, bool loop = false);
    void stopEffect(unsigned id);
    void stopAllEffect();
    // The path is copied, so it need not outlive the call.
    void playEffectWithDelay(const std::string& file, float delay, engine::Node* layer);

    void addSoundButton(engine::Vec2 position, engine::Node* layer);
    void addSoundButton(float x, float y, engine::Node* layer) { addSoundButton(engine::Vec2{x, y}, layer); }
    void showSoundBtn();
    void hideSoundBtn();
    void toggleSound();
    void menuSoundCallback(engine::Node* sender);

    bool musicOn;
    bool effectsOn;
    engine::MenuItemImage* soundItem = nullptr;
    engine::Menu* soundMenu = nullptr;
};
