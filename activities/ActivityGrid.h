#pragma once
// What a scene tells the item grid: where its category buttons, page arrows, picture
// folders and targets are, where a page's slots sit, and which sounds answer. The grid
// itself (ActivityGrid.cpp, part of ActivityScene) owns the rest: the thumbnails, the
// page kept across categories and wrapping at both ends, the hit tests and the pick.
#include <span>
#include <string>

#include "engine/geometry.h"

namespace engine {
class Node;
class Sprite;
} // namespace engine

struct ItemGridSpec {
    // Category j opens on a tap of categoryButtons[j] while categoryEnabled[j] is set.
    std::span<engine::Node* const> categoryButtons;
    std::span<const bool> categoryEnabled;
    // Children of the grid: to the next page and to the previous one.
    engine::Node* nextArrow = nullptr;
    engine::Node* prevArrow = nullptr;
    // Per category: the folder of the pictures, with their thumbnails under "Small/".
    std::span<const std::string> folders;
    // Per category: the sprite that takes a picked picture.
    std::span<engine::Sprite* const> targets;
    // Centres of a page's slots, top to bottom, in the grid's own space.
    std::span<const engine::Vec2> slots;
    std::string categorySound;
    // Item n (0-based within its category) answers with itemSounds + n + ".mp3".
    std::string itemSounds;
};
