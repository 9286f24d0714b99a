#include "activities/PrincessLook.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/node.h"
#include "engine/settings.h"
#include "engine/sprite.h"

namespace princess {

namespace {

using engine::Node;
using engine::Sprite;
using engine::Vec2;

// One part of the look: where it is chosen, how many items it has, where it is kept and
// the folder of its pictures ("" for the hair, whose picture is built from two parts).
struct Part {
    int level;
    int category;
    int count;
    const char* key;
    const char* folder;
};

constexpr Part kParts[] = {
    {3, 0, 3, "princessHairStyle", ""},
    {3, 1, 6, "princessHairColour", ""},
    {4, 0, 12, "princessMakeUp1", "MakeUp/AppledItem1/"},
    {4, 1, 12, "princessMakeUp2", "MakeUp/AppledItem2/"},
    {4, 2, 12, "princessMakeUp3", "MakeUp/AppledItem3/"},
    {4, 3, 12, "princessMakeUp4", "MakeUp/AppledItem4/"},
    {6, 0, 12, "princessDressUp1", "DressUp/AppledItem1/"},
    {6, 1, 12, "princessDressUp2", "DressUp/AppledItem2/"},
    {6, 2, 12, "princessDressUp3", "DressUp/AppledItem3/"},
    {6, 3, 12, "princessDressUp4", "DressUp/AppledItem4/"},
    {7, 0, 6, "princessCrown1", "CrownDeco/Appleditem1/"},
    {7, 1, 6, "princessCrown2", "CrownDeco/Appleditem2/"},
    {7, 2, 6, "princessCrown3", "CrownDeco/Appleditem3/"},
    {8, 0, 6, "princessNecklace1", "NeckleMaking/Appleditem1/"},
    {8, 1, 6, "princessNecklace2", "NeckleMaking/Appleditem2/"},
    {8, 2, 6, "princessNecklace3", "NeckleMaking/Appleditem3/"},
    {8, 3, 6, "princessNecklace4", "NeckleMaking/Appleditem4/"},
    {8, 4, 6, "princessNecklace5", "NeckleMaking/Appleditem5/"},
    {8, 5, 6, "princessNecklace6", "NeckleMaking/Appleditem6/"},
    {8, 6, 6, "princessNecklace7", "NeckleMaking/Appleditem7/"},
};

const Part* partOf(int level, int category) {
    for (const Part& p : kParts)
        if (p.level == level && p.category == category) return &p;
    return nullptr;
}

// The picture of a chosen item, or "" when nothing (known) was chosen.
std::string pictureOf(int level, int category) {
    const int n = chosen(level, category);
    if (n == 0) return "";
    return partOf(level, category)->folder + std::to_string(n) + ".png";
}

// The first node named `first` below the princess, then each further name a child of the
// one before; null when her tree has no such part.
Sprite* find(Node* girl, std::initializer_list<std::string_view> path) {
    Node* node = nullptr;
    for (std::string_view name : path) {
        node = node ? node->childByName(name) : girl->findDescendant(name);
        if (!node) return nullptr;
    }
    return dynamic_cast<Sprite*>(node);
}

void wear(Sprite* part, const std::string& picture) {
    if (!part || picture.empty()) return;
    part->setPicture(picture);
    part->setVisible(true);
}

// Where the salon, the make-up table and the dressing room put what they give her.
constexpr Vec2 kHairPosition{102.47f, -39.96f};
constexpr Vec2 kLensPosition{-34.16f, 88.4f};
constexpr Vec2 kDressPosition{236.91f, 3.1f};
constexpr Vec2 kLowerDressPosition{567.73f, 20.29f};

// Every princess wears the salon's hair in a hair bone in her face bone: the chosen style
// takes the place of her hair, and the long locks a style replaces go.
void dressHair(Node* girl) {
    const std::string picture = hairPicture();
    Sprite* hair = find(girl, {"HairBone", "HairFull"});
    if (picture.empty() || !hair) return;
    wear(hair, picture);
    hair->setPosition(kHairPosition);
    for (int k = 1; k <= 3; ++k)
        if (Node* lock = hair->parent()->childByName("HairLutBone" + std::to_string(k))) lock->setVisible(false);
}

// A part is found by its name in the scene where it is chosen, or by the picture it shows
// where another drawing of her names it otherwise (the dressing room's "lips", the
// salon's "mouth").
Sprite* findShowing(Node* girl, std::initializer_list<std::string_view> path,
                    std::initializer_list<std::string_view> pictures) {
    if (Sprite* part = find(girl, path)) return part;
    std::vector<Node*> queue{girl};
    for (size_t i = 0; i < queue.size(); ++i) {
        auto* s = dynamic_cast<Sprite*>(queue[i]);
        if (s && std::find(pictures.begin(), pictures.end(), s->picture()) != pictures.end()) return s;
        for (const auto& child : queue[i]->children()) queue.push_back(child.get());
    }
    return nullptr;
}

void dressFace(Node* girl) {
    wear(findShowing(girl, {"FaceBone", "lip1"}, {"princess/close/mouth.png"}), pictureOf(4, 0));
    wear(find(girl, {"FaceBone", "item2"}), pictureOf(4, 1));
    if (Sprite* lens = find(girl, {"lenBone", "len"}); lens && !pictureOf(4, 2).empty()) {
        wear(lens, pictureOf(4, 2));
        lens->setPosition(kLensPosition);
    }
    wear(find(girl, {"FaceBone", "item3"}), pictureOf(4, 3));
}

// The make-up table shows her bodice close up (at first "princess/close/dressTop.png"), and
// a gown goes on there from its close-up pictures; everywhere else from the dressing room's.
constexpr std::string_view kCloseBodice = "princess/close/dressTop.png";
constexpr std::string_view kCloseGowns = "DressUp/AppledItem1/Close/";

void dressOutfit(Node* girl) {
    if (Sprite* dress = find(girl, {"DressBone1", "Dress1"}); dress && chosen(6, 0)) {
        const bool close = dress->picture() == kCloseBodice || dress->picture().starts_with(kCloseGowns);
        wear(dress, close ? std::string(kCloseGowns) + std::to_string(chosen(6, 0)) + ".png" : pictureOf(6, 0));
        dress->setPosition(kDressPosition);
        if (Sprite* lower = find(girl, {"DressBone2", "Dress2"})) {
            wear(lower, "DressUp/DressDown/" + std::to_string(chosen(6, 0)) + ".png");
            lower->setPosition(kLowerDressPosition);
        }
    }
    wear(find(girl, {"DressBone1", "item2"}), pictureOf(6, 1));
    wear(find(girl, {"EarBone", "item3"}), pictureOf(6, 2));
    wear(find(girl, {"HairBone", "item4"}), pictureOf(6, 3));
}

// A picture laid on a part of her, `width` (a share of the part's width) wide, its centre
// at `at` (shares of the part's size). Kept under the workshop's own name, so that a
// scene dressed twice reuses it.
void lay(Node* on, const std::string& name, const std::string& picture, float width, Vec2 at, int z) {
    if (!on || picture.empty()) return;
    auto* laid = dynamic_cast<Sprite*>(on->childByName(name));
    if (!laid) {
        auto made = Sprite::create(picture);
        laid = made.get();
        on->addChild(made, z, name);
    }
    laid->setPicture(picture);
    const engine::Size part = on->contentSize(), own = laid->contentSize();
    if (own.width > 0) laid->setScale(part.width * width / own.width);
    laid->setPosition(part.width * at.x, part.height * at.y);
    laid->setVisible(true);
}

// The new crown takes the place of hers, as wide as hers was; the gem and the star sit on it.
void dressCrown(Sprite* crown) {
    if (!crown) return;
    if (const std::string picture = pictureOf(7, 2); !picture.empty()) {
        const float width = crown->contentSize().width * crown->scaleX();
        wear(crown, picture);
        if (crown->contentSize().width > 0) crown->setScale(width / crown->contentSize().width);
    }
    lay(crown, "Decoitem1", pictureOf(7, 0), 0.3f, {0.5f, 0.4f}, 1);
    lay(crown, "Decoitem2", pictureOf(7, 1), 0.25f, {0.5f, 0.8f}, 1);
}

// The chain as she wears it ("princess/close/necklace/N.png", the chosen chain's number),
// round the foot of her neck and over her collarbones: laid on the neck, whose picture is
// the same part of her in every scene. The stone hangs at its lowest point, the pendants
// where they hang on the workshop's chain (one left of the stone, one on either side), and
// the stone's parts on the stone. Shares of the neck's and of the chain's pictures.
constexpr float kChainWidth = 1.3333f;
constexpr Vec2 kChainAt{0.5f, 0.07f};
constexpr float kPendantWidth = 0.16f;
constexpr Vec2 kPendantAt[3] = {{0.32f, 0.3f}, {0.21f, 0.5f}, {0.79f, 0.5f}};
constexpr float kStoneWidth = 0.2f, kStonePartWidth = 0.09f;
constexpr Vec2 kStoneAt{0.5f, 0.16f}, kStoneTopAt{0.57f, 0.27f};

void dressNecklace(Node* neck) {
    if (!neck || !chosen(8, 0)) return;
    lay(neck, "Neckle", "princess/close/necklace/" + std::to_string(chosen(8, 0)) + ".png", kChainWidth, kChainAt, 1);
    Node* chain = neck->childByName("Neckle");
    for (int c = 1; c <= 3; ++c)
        lay(chain, "item" + std::to_string(c + 1), pictureOf(8, c), kPendantWidth, kPendantAt[c - 1], 1);
    lay(chain, "stoneitem0", pictureOf(8, 4), kStoneWidth, kStoneAt, 2);
    lay(chain, "stoneitem1", pictureOf(8, 5), kStonePartWidth, kStoneTopAt, 3);
    lay(chain, "stoneitem2", pictureOf(8, 6), kStonePartWidth, kStoneAt, 3);
}

} // namespace

void choose(int level, int category, int item) {
    const Part* part = partOf(level, category);
    if (!part || item < 1 || item > part->count) return;
    engine::settings().setInt(part->key, item);
}

int chosen(int level, int category) {
    const Part* part = partOf(level, category);
    if (!part) return 0;
    const int n = engine::settings().getInt(part->key, 0);
    return n >= 1 && n <= part->count ? n : 0;
}

std::string hairPicture() {
    const int style = chosen(3, 0);
    if (style == 0) return "";
    return "HairColour/" + std::to_string(style - 1) + "/" + std::to_string(std::max(1, chosen(3, 1))) + ".png";
}

void dressPrincess(Node* girl) {
    if (!girl) return;
    dressHair(girl);
    dressFace(girl);
    dressOutfit(girl);
    dressCrown(dynamic_cast<Sprite*>(girl->findDescendant("crown")));
    dressNecklace(girl->findDescendant("neck"));
}

} // namespace princess
