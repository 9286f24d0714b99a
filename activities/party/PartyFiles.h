#pragma once
// What the two halves of the party share: its scene files, its fixed timings and sounds,
// and the small node helpers of its hit tests.
#include "engine/node.h"

namespace party {

inline constexpr const char* kMainFile = "PartyScene.csb";
inline constexpr const char* kPopupFile = "PartyPop.csb";
inline constexpr const char* kCurtainFiles[2] = {"PartyCurtin1.csb", "PartyCurtin2.csb"};
inline constexpr const char* kFriendsFile = "PartyGirlBg.csb";
// By GamePlaySceneParty::Girl.
inline constexpr const char* kGirlFiles[4] = {"PartyGir1.csb", "PartyGir2.csb", "PartyJgirl1.csb",
                                              "PartyJgirl2.csb"};
inline constexpr const char* kEatingFile = "PartyEating.csb";
inline constexpr const char* kGiftFiles[2] = {"PartyGiftBox1.csb", "PartyGiftBox2.csb"};
inline constexpr const char* kSecondHandFile = "HandAni1.csb";
inline constexpr const char* kEndPopupFile = "levelUpMenuEnd.csb";
inline constexpr const char* kPhotoFile = "GalleryImageName.png";

inline constexpr const char* kSelectionSound = "sounds/selection.mp3";
inline constexpr const char* kCameraSound = "sounds/camera.mp3";
inline constexpr const char* kApplySound = "sounds/decoration-apply.mp3";
inline constexpr const char* kPartyMusic = "sounds/bg.mp3";

inline constexpr float kGlideSeconds = 0.3f;
// The party hands over to its photo through a longer fade than other scene changes.
inline constexpr float kPhotoFade = 0.8f;

// A control reacts only where it can be seen: shown, and its box (in its parent's space)
// holding the point.
inline bool hits(engine::Node* node, engine::Vec2 p) {
    return node && node->isShown() && node->boundingBox().contains(p);
}

// Two siblings' boxes touch.
inline bool overlaps(engine::Node* a, engine::Node* b) { return a->boundingBox().intersects(b->boundingBox()); }

} // namespace party
