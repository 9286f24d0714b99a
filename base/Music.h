#pragma once
// The sound service every scene carries: background music and effects, each switched by
// a stored flag read once at construction, and the music toggle button.
#include <string>

#include "engine/menu.h"

class Music {
public:
    Music();

    // The game's theme, which the main menu starts and which plays on under the map and
    // every activity.
    static constexpr const char* kThemeMusic = "sounds/bg.mp3";

    void playbackGroundMusic(const std::string& file);
    // A scene is left: music of its own that it started and that still plays ends with
    // it, and the theme comes back if it was playing when the scene came in.
    void endOwnMusic();
    // A scene comes in: remembers whether the theme plays.
    void noteMusicOnEntering();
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
    unsigned ownMusicPlay = 0;  // the audio engine's play count when this scene last played
    bool themeOnEntering = false;
    engine::MenuItemImage* soundItem = nullptr;
    engine::Menu* soundMenu = nullptr;
};
