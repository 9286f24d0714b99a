// What the princess wears from level to level: each choice kept in the stored settings as it
// is made, a value that is no item ignored, and the later scenes that show her dressed in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/PrincessLook.h"
#include "activities/crafting/GamePlaySceneCrownMaking.h"
#include "activities/grooming/GamePlaySceneDressUp.h"
#include "activities/grooming/GamePlaySceneHairStyling.h"
#include "activities/grooming/GamePlaySceneMakeUp.h"
#include "activities/grooming/GamePlaySceneSpa.h"
#include "activities/party/GamePlaySceneFoodMaking.h"
#include "activities/party/GamePlaySceneInvitation.h"
#include "activities/party/GamePlaySceneParty.h"
#include "engine/sprite.h"
#include "game/game_stage.h"

namespace {

using engine::Node;
using engine::Sprite;

template <class T>
T* buildLayer(test::GameStage& stage) {
    auto scene = T::createScene();
    T* layer = nullptr;
    for (auto& child : scene->children())
        if (auto* l = dynamic_cast<T*>(child.get())) layer = l;
    stage.director.replaceScene(scene, 0);
    stage.frames(1);
    return layer;
}

Sprite* at(Node* from, std::initializer_list<std::string_view> path) {
    Node* node = from;
    for (auto name : path) {
        node = node ? node->findDescendant(name) : nullptr;
    }
    return dynamic_cast<Sprite*>(node);
}

// The pictures and visibility of a tree, for comparing two builds of one scene.
void describeTree(Node* n, std::string& out) {
    out += n->name() + (n->isVisible() ? "+" : "-");
    if (auto* s = dynamic_cast<Sprite*>(n)) out += s->picture();
    out += "(";
    for (auto& c : n->children()) describeTree(c.get(), out);
    out += ")";
}

// One set of choices, as the levels make them: level, category, item.
struct Choice {
    int level, category, item;
};
const std::vector<Choice> kChoices = {
    {3, 0, 3},  {3, 1, 4},                                        // style 2, colour 4
    {4, 0, 5},  {4, 1, 11}, {4, 2, 2}, {4, 3, 3},                 // lips, shadow, lens, blush
    {6, 0, 7},  {6, 1, 2},  {6, 2, 9}, {6, 3, 12},                // dress, sash, earrings, tiara
    {7, 0, 2},  {7, 1, 5},  {7, 2, 6},                            // gem, star, new crown
    {8, 0, 3},  {8, 1, 1},  {8, 4, 4},                            // chain, a pendant, the stone
};

void chooseAll() {
    for (const Choice& c : kChoices) princess::choose(c.level, c.category, c.item);
}

// A scene that shows her, built on a stage: what of it to look at.
struct SceneCase {
    const char* scene;
    Node* (*build)(test::GameStage&);
};

// The picture a part of her shows, or "-" when she has no such part or it is hidden.
std::string shown(Node* girl, std::initializer_list<std::string_view> path) {
    Sprite* part = at(girl, path);
    return part && part->isVisible() ? part->picture() : "-";
}

} // namespace

TEST(PrincessLook, AChoiceIsKeptOnlyWhenItIsAnItemOfItsPart) {
    struct Case {
        int level, category, item;
        int kept;  // what chosen() gives afterwards
    };
    const Case cases[] = {
        {3, 0, 1, 1},  {3, 0, 3, 3},  {3, 0, 4, 0},   // three styles
        {3, 1, 6, 6},  {3, 1, 7, 0},                  // six colours
        {4, 3, 12, 12}, {4, 3, 13, 0}, {4, 4, 1, 0},  // four make-up parts of twelve
        {6, 0, 0, 0},  {6, 0, -1, 0},                 // nothing below 1
        {7, 2, 6, 6},  {8, 6, 6, 6},  {8, 7, 1, 0},   // crown 3 parts, necklace 7
        {5, 0, 1, 0},  {9, 0, 1, 0},                  // the tailor shop and the kitchen dress her in nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << "/" << c.category << "/" << c.item);
        test::GameStage fresh;
        princess::choose(c.level, c.category, c.item);
        EXPECT_EQ(princess::chosen(c.level, c.category), c.kept);
    }
}

TEST(PrincessLook, ADamagedOrOldStoreShowsHerAsSheStarts) {
    std::string asShipped, damaged;
    {
        test::GameStage stage;
        describeTree(buildLayer<GamePlaySceneFoodMaking>(stage)->girl, asShipped);
    }
    test::GameStage stage;
    for (const char* key : {"princessHairStyle", "princessHairColour", "princessCrown3", "princessNecklace1"})
        stage.settings.setInt(key, 99);
    stage.settings.setInt("princessMakeUp1", -4);
    stage.settings.setString("princessDressUp1", "red");
    EXPECT_EQ(princess::hairPicture(), "");
    describeTree(buildLayer<GamePlaySceneFoodMaking>(stage)->girl, damaged);
    EXPECT_EQ(damaged, asShipped);
}

TEST(PrincessLook, LaterScenesShowHerInWhatWasChosen) {
    test::GameStage stage;
    chooseAll();
    {
        // The kitchen's princess: hair, crown with its gem and star, necklace.
        Node* girl = buildLayer<GamePlaySceneFoodMaking>(stage)->girl;
        EXPECT_EQ(at(girl, {"HairBone", "HairFull"})->picture(), "HairColour/2/4.png");
        for (const char* lock : {"HairLutBone1", "HairLutBone2", "HairLutBone3"})
            EXPECT_FALSE(at(girl, {lock})->isVisible()) << lock;
        Sprite* crown = at(girl, {"crown"});
        EXPECT_EQ(crown->picture(), "CrownDeco/Appleditem3/6.png");
        EXPECT_EQ(at(crown, {"Decoitem1"})->picture(), "CrownDeco/Appleditem1/2.png");
        EXPECT_EQ(at(crown, {"Decoitem2"})->picture(), "CrownDeco/Appleditem2/5.png");
        Sprite* chain = at(girl, {"neck", "Neckle"});
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->picture(), "princess/close/necklace/3.png");
        EXPECT_EQ(at(chain, {"item2"})->picture(), "NeckleMaking/Appleditem2/1.png");
        EXPECT_EQ(at(chain, {"stoneitem0"})->picture(), "NeckleMaking/Appleditem5/4.png");
        EXPECT_EQ(at(chain, {"item3"}), nullptr) << "a pendant never chosen is not laid on";
    }
    {
        // The make-up table starts from her make-up; the lens rests where a chosen lens sits.
        auto* makeUp = buildLayer<GamePlaySceneMakeUp>(stage);
        const char* pictures[4] = {"MakeUp/AppledItem1/5.png", "MakeUp/AppledItem2/11.png", "MakeUp/AppledItem3/2.png",
                                   "MakeUp/AppledItem4/3.png"};
        for (int c = 0; c < 4; ++c) EXPECT_EQ(makeUp->targetNodes[size_t(c)]->picture(), pictures[c]) << c;
        EXPECT_FLOAT_EQ(makeUp->lensRestPosition.x, GamePlaySceneMakeUp::kChosenLensPosition.x);
        EXPECT_FLOAT_EQ(makeUp->lensRestPosition.y, GamePlaySceneMakeUp::kChosenLensPosition.y);
        // She wears her gown, close up as the table shows her; dressed again, still close up.
        Node* girl = makeUp->findDescendant("girl");
        EXPECT_EQ(shown(girl, {"DressBone1", "Dress1"}), "DressUp/AppledItem1/Close/7.png");
        princess::dressPrincess(girl);
        EXPECT_EQ(shown(girl, {"DressBone1", "Dress1"}), "DressUp/AppledItem1/Close/7.png");
    }
    {
        // The dressing room: the gown with its lower part of the same number, sash, earrings, tiara.
        auto* dressUp = buildLayer<GamePlaySceneDressUp>(stage);
        const char* pictures[4] = {"DressUp/AppledItem1/7.png", "DressUp/AppledItem2/2.png", "DressUp/AppledItem3/9.png",
                                   "DressUp/AppledItem4/12.png"};
        for (int c = 0; c < 4; ++c) EXPECT_EQ(dressUp->targetNodes[size_t(c)]->picture(), pictures[c]) << c;
        EXPECT_EQ(dressUp->lowerDressNode->picture(), "DressUp/DressDown/7.png");
        EXPECT_EQ(dynamic_cast<Sprite*>(dressUp->lensNode)->picture(), "MakeUp/AppledItem3/2.png");
    }
    {
        // The party's guest of honour: her hair and her crown.
        auto* party = buildLayer<GamePlaySceneParty>(stage);
        Node* body = at(party->girls[GamePlaySceneParty::kG1], {"body"});
        EXPECT_EQ(at(body, {"HairFull"})->picture(), "HairColour/2/4.png");
        EXPECT_LT(at(body, {"HairFull"})->localZ(), 0);
        EXPECT_EQ(at(body, {"crown"})->picture(), "CrownDeco/Appleditem3/6.png");
        EXPECT_EQ(at(party->girls[GamePlaySceneParty::kG2], {"HairFull"}), nullptr) << "only the princess";
    }
}

// The scenes that show her whole wear everything of kChoices that comes before them.
TEST(PrincessLook, SeenWholeSheWearsWhatWasChosen) {
    const SceneCase cases[] = {
        {"the invitation, played again", [](test::GameStage& s) { return buildLayer<GamePlaySceneInvitation>(s)->girl; }},
        {"the crown workshop", [](test::GameStage& s) { return buildLayer<GamePlaySceneCrownMaking>(s)->girlNode; }},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.scene);
        test::GameStage stage;
        chooseAll();
        Node* girl = c.build(stage);
        EXPECT_EQ(shown(girl, {"HairBone", "HairFull"}), "HairColour/2/4.png");
        for (const char* lock : {"HairLutBone1", "HairLutBone2", "HairLutBone3"}) EXPECT_EQ(shown(girl, {lock}), "-");
        EXPECT_EQ(shown(girl, {"FaceBone", "lip1"}), "MakeUp/AppledItem1/5.png");
        EXPECT_EQ(shown(girl, {"lenBone", "len"}), "MakeUp/AppledItem3/2.png");
        EXPECT_EQ(shown(girl, {"DressBone1", "Dress1"}), "DressUp/AppledItem1/7.png");
        EXPECT_EQ(shown(girl, {"DressBone2", "Dress2"}), "DressUp/DressDown/7.png");
        EXPECT_EQ(shown(girl, {"DressBone1", "item2"}), "DressUp/AppledItem2/2.png");
        EXPECT_EQ(shown(girl, {"EarBone", "item3"}), "DressUp/AppledItem3/9.png");
        EXPECT_EQ(shown(girl, {"HairBone", "item4"}), "DressUp/AppledItem4/12.png");
        EXPECT_EQ(shown(girl, {"crown"}), "CrownDeco/Appleditem3/6.png");
    }
}

// Every later scene that shows her neck puts the chosen chain round it: wider than her
// neck, from beside it down over her collarbones, not a loop stuck on her throat.
TEST(PrincessLook, TheNecklaceLiesRoundHerNeck) {
    const SceneCase cases[] = {
        {"spa", [](test::GameStage& s) -> Node* { return buildLayer<GamePlaySceneSpa>(s); }},
        {"salon", [](test::GameStage& s) -> Node* { return buildLayer<GamePlaySceneHairStyling>(s); }},
        {"make-up", [](test::GameStage& s) -> Node* { return buildLayer<GamePlaySceneMakeUp>(s); }},
        {"dressing room", [](test::GameStage& s) -> Node* { return buildLayer<GamePlaySceneDressUp>(s); }},
        {"invitation", [](test::GameStage& s) -> Node* { return buildLayer<GamePlaySceneInvitation>(s); }},
        {"crown workshop", [](test::GameStage& s) -> Node* { return buildLayer<GamePlaySceneCrownMaking>(s); }},
        {"kitchen", [](test::GameStage& s) -> Node* { return buildLayer<GamePlaySceneFoodMaking>(s); }},
        {"party", [](test::GameStage& s) -> Node* { return buildLayer<GamePlaySceneParty>(s); }},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.scene);
        test::GameStage stage;
        chooseAll();
        Node* chain = c.build(stage)->findDescendant("Neckle");
        ASSERT_NE(chain, nullptr);
        EXPECT_TRUE(chain->isShown());
        EXPECT_EQ(dynamic_cast<Sprite*>(chain)->picture(), "princess/close/necklace/3.png");
        Node* neck = chain->parent();
        ASSERT_EQ(neck->name(), "neck");
        const engine::Rect worn = chain->worldBoundingBox(), under = neck->worldBoundingBox();
        EXPECT_GT(worn.size.width, under.size.width * 1.2f);
        EXPECT_LT(worn.minY(), under.minY()) << "it hangs below the foot of her neck";
        EXPECT_GT(worn.maxY(), under.minY()) << "and rests against it";
        EXPECT_LT(worn.maxY(), under.midY()) << "not on her throat";
    }
}

TEST(PrincessLook, TheSalonPlayedAgainStartsFromHerStyle) {
    test::GameStage stage;
    princess::choose(3, 0, 2);
    princess::choose(3, 1, 5);
    auto* salon = buildLayer<GamePlaySceneHairStyling>(stage);
    EXPECT_EQ(dynamic_cast<Sprite*>(salon->hairFullNode)->picture(), "HairColour/1/5.png");
    EXPECT_EQ(salon->styleIndex, 1);
    EXPECT_EQ(dynamic_cast<Sprite*>(salon->colourNodes[0])->picture(), "HairColour/1/Small/1.png");
    // She looks as she is through the washing and the cutting: her curls, never the long
    // uncut locks under them, while the salon's own timeline plays its steps.
    auto expectHerStyle = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(salon->hairFullNode->isShown());
        for (Node* lock : salon->hairLockNodes) EXPECT_FALSE(lock->isShown()) << lock->name();
    };
    expectHerStyle("built");
    stage.seconds(4);  // the oil bounces on the shelf
    expectHerStyle("the oil waits");
    const engine::Rect oil = salon->itemNodes[GamePlaySceneHairStyling::kOil]->worldBoundingBox();
    stage.down(oil.midX(), oil.midY());
    stage.up(oil.midX(), oil.midY());
    stage.seconds(1);
    expectHerStyle("the oil pours");
}

TEST(PrincessLook, AGridPickReplacesWhatWasStored) {
    test::GameStage stage;
    princess::choose(4, 0, 5);
    auto* makeUp = buildLayer<GamePlaySceneMakeUp>(stage);
    stage.seconds(8);  // the loading screen, then the buttons wake
    auto tap = [&](Node* n) {
        const engine::Rect r = n->worldBoundingBox();
        stage.down(r.midX(), r.midY());
        stage.up(r.midX(), r.midY());
        stage.frames(1);
    };
    tap(makeUp->categoryButtonNodes[0]);
    tap(makeUp->itemSprites[1]);  // page 0, slot 1: lips number 2
    EXPECT_EQ(princess::chosen(4, 0), 2);
    stage.seconds(1);
    EXPECT_EQ(makeUp->targetNodes[0]->picture(), "MakeUp/AppledItem1/2.png");
}
