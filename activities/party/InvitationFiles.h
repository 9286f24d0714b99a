#pragma once
// What the two halves of the invitation share: its scene files, its fixed timings and the
// small node helpers of its hit tests.
#include <memory>

#include "engine/node.h"
#include "engine/scenefile/scenefile.h"
#include "engine/sprite.h"
#include "engine/timeline.h"

namespace invitation {

inline constexpr const char* kMainFile = "InvitationScene.csb";
inline constexpr const char* kSquirrelFile = "InvitationAni.csb";
inline constexpr const char* kGirlFile = "InvitationGirl.csb";
inline constexpr const char* kPhoneFile = "invitationMobile.csb";
inline constexpr const char* kEnvelopeFile = "InvitationEnvelope.csb";
inline constexpr const char* kEnvelopeMoveFile = "InvitaionEnvelopeMove.csb";
inline constexpr const char* kPenDropFile = "InvitaionPenDrop.csb";

inline constexpr const char* kSelectionSound = "sounds/selection.mp3";
inline constexpr const char* kPostBoxDrop = "sounds/drag-in-post-box.mp3";

// A finished pencil glides home in this time.
inline constexpr float kGlideSeconds = 0.3f;
inline constexpr int kRubSoundEvery = 40;

// A child that must show a picture; a stand-in for a missing one gives null.
inline engine::Sprite* asSprite(engine::Node* node) { return dynamic_cast<engine::Sprite*>(node); }

// The node is shown and its box, in its parent's space, holds the point.
inline bool hits(engine::Node* node, engine::Vec2 p) { return node && node->isShown() && node->boundingBox().contains(p); }

// Two siblings' boxes touch.
inline bool overlaps(engine::Node* a, engine::Node* b) { return a->boundingBox().intersects(b->boundingBox()); }

} // namespace invitation
