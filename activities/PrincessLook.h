#pragma once
// What the princess wears from level to level: the hair style and colour of the salon, the
// four make-up parts, the dress, sash, earrings and tiara of the dressing room, the crown
// as decorated in the workshop and the necklace with its pendants and stone. Each part is
// one int in the stored settings (the number of the picture chosen); a part never chosen,
// or a value that is no item of it (an old or damaged store), leaves her as she starts.
//
// `dressPrincess` puts the look on a scene's princess, found by the names of her nodes
// ("HairFull" in the hair bone, "lip1" in the face bone, "Dress1" in the dress bone ...).
#include <string>

namespace engine {
class Node;
} // namespace engine

namespace princess {

// Where a choice is made: a level number (3 hair, 4 make-up, 6 dress-up, 7 crown,
// 8 necklace) and the category of its grid (for the hair: 0 the style, 1 the colour).
// `item` is the number of the picture chosen, from 1. Stored at once.
void choose(int level, int category, int item);

// The stored choice (0: none, or not an item of that part).
int chosen(int level, int category);

// The hair as chosen: "HairColour/STYLE/COLOUR.png", or "" when no style was chosen.
std::string hairPicture();

// Dresses `girl`, the root of a scene's princess, in everything chosen so far. Parts her
// tree does not have are left out; nothing else of the scene changes.
void dressPrincess(engine::Node* girl);

} // namespace princess
