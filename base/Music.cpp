/*
 * Plays a scene's music and effects through the shared audio engine, gated by two flags copied
 * from the stored settings. A scene should call noteMusicOnEntering before it starts its own
 * track, because endOwnMusic later relies on that answer to bring the theme back. The sound button
 * mutes by volume and stores the choice, so a running track keeps its place; effects follow their
 * own flag, which the button leaves alone.
 */
#include "base/Music.h"

#include "app/keys.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/settings.h"

namespace {
const char* togglePicture(bool on) { return on ? "soundOn.png" : "soundOff.png"; }
} // namespace

Music::Music()
    : musicOn(engine::settings().getBool(keys::soundState, false)),
      effectsOn(engine::settings().getBool(keys::effectState, false)) {
    // The volume belongs to the shared engine, so each new Music object, the parental gate's
    // included, sets it again from the stored flag.
    engine::audio().setMusicVolume(musicOn ? 1.0f : 0.0f);
}

void Music::playbackGroundMusic(const std::string& file) {
    if (!musicOn) return;
    engine::audio().playMusic(file, true);
    ownMusicPlay = engine::audio().musicPlays();
}

void Music::noteMusicOnEntering() {
    auto& audio = engine::audio();
    themeOnEntering = audio.isMusicPlaying() && audio.musicFile() == kThemeMusic;
}

// Stopped even when the toggle is off: silenced music would otherwise play on unheard and
// be heard again in the next scene once switched on.
void Music::endOwnMusic() {
    auto& audio = engine::audio();
    // The play count tells this scene's track from a later one: if it started play 7 and the
    // engine now reports 8, the music is someone else's and stays.
    if (!ownMusicPlay || audio.musicPlays() != ownMusicPlay || !audio.isMusicPlaying()) return;
    ownMusicPlay = 0;
    if (audio.musicFile() == kThemeMusic) return;
    audio.stopMusic();
    // Goes to the engine directly, past the musicOn check, so a muted theme runs on at volume 0
    // and the toggle can make it audible.
    if (themeOnEntering) audio.playMusic(kThemeMusic, true);
}

void Music::stopbackGroundMusic() {
    if (musicOn) engine::audio().stopMusic();
}

void Music::setbackGroundMusicVolume(float volume) { engine::audio().setMusicVolume(volume); }

bool Music::isBackGroundMusicPlaying() const { return engine::audio().isMusicPlaying(); }

unsigned Music::playEffect(const std::string& file, bool loop) {
    if (!effectsOn) return 0;
    return engine::audio().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void Music::stopEffect(unsigned id) { engine::audio().stopEffect(id); }

void Music::stopAllEffect() { engine::audio().stopAllEffects(); }

void Music::playEffectWithDelay(const std::string& file, float delay, engine::Node* layer) {
    if (!layer) return;
    // The action holds a bare this, so this object must outlive it; effectsOn is tested when the
    // delay ends.
    layer->runAction(engine::sequence({engine::delay(delay), engine::call([this, file] { playEffect(file, false); })}));
}

void Music::addSoundButton(engine::Vec2 position, engine::Node* layer) {
    if (!layer) return;
    const char* picture = togglePicture(musicOn);
    auto item = engine::MenuItemImage::create(picture, picture, [this](engine::Node* sender) { menuSoundCallback(sender); });
    item->setPosition(position);
    auto menu = engine::Menu::create({item});
    menu->setPosition(0, 0);
    // Plain pointers: the layer's child list keeps the menu alive, so they hold only while it
    // stays there.
    soundItem = item.get();
    soundMenu = menu.get();
    layer->addChild(menu, 2);
}

void Music::showSoundBtn() {
    if (!soundMenu) return;
    soundMenu->setVisible(true);
    soundMenu->setEnabled(true);
}

void Music::hideSoundBtn() {
    if (!soundMenu) return;
    soundMenu->setVisible(false);
    soundMenu->setEnabled(false);
}

void Music::toggleSound() {
    auto& store = engine::settings();
    if (!store.getBool(keys::touchState, true)) return;
    if (musicOn) {
        store.setBool(keys::soundState, false);
        musicOn = false;
        engine::audio().setMusicVolume(0.0f);
    } else {
        store.setBool(keys::soundState, true);
        musicOn = true;
        engine::audio().setMusicVolume(1.0f);
    }
    if (!soundItem) return;
    soundItem->setNormalImage(togglePicture(musicOn));
    soundItem->setPressedImage(togglePicture(musicOn));
}

void Music::menuSoundCallback(engine::Node* sender) {
    if (sender && sender == soundItem) toggleSound();
}
