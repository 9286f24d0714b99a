// Scene files: trees with every node type, includes, the one reading per file, and the
// faulty files that must load as far as they can without crashing.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "engine/files.h"
#include "engine/particles.h"
#include "engine/progress.h"
#include "engine/scenefile/scenefile.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/timeline.h"
#include "engine/widget.h"
#include "support/stage.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Two steps up from this source file's folder entry lead to tests/, so the fixtures are found
// beside the sources; the path depends on how the compiler was given this file's name.
const fs::path kFixtures = fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "content";

// Writes a one-colour, fully opaque picture, making its folder first because IMG_SavePNG does not
// create folders.
void writePng(const fs::path& path, int w, int h, Color3 c) {
    fs::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// The fixture scene files, plus a second root of generated pictures and files the test
// writes itself.
class SceneFileTest : public testing::Test {
protected:
    // Builds a fresh scratch folder for each test, installs the two roots, then empties the
    // caches, which outlive a single test and would otherwise carry trees, reports and textures
    // from one test into the next.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "gb_scenefile_XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, so it needs the string's
        // own writable buffer.
        scratch_ = mkdtemp(pattern.data());
        // The sizes all differ, so a node's content size tells which picture it got: 30 x 20 is
        // red, 10 x 10 blue, 12 x 12 green and 16 x 16 quad.
        writePng(scratch_ / "pics/red.png", 30, 20, {255, 0, 0});
        writePng(scratch_ / "pics/blue.png", 10, 10, {0, 0, 255});
        writePng(scratch_ / "pics/green.png", 12, 12, {0, 255, 0});
        writePng(scratch_ / "pics/quad.png", 16, 16, {200, 200, 200});
        files_.setRoot(kFixtures.string());
        files_.addRoot(scratch_.string());
        setFiles(&files_);
        clearSceneFileCache();
        resetMissingReports();
        textures().removeAll();
    }
    // The global pointer is cleared first because files_ is a member and goes away with the
    // fixture.
    void TearDown() override {
        setFiles(nullptr);
        clearSceneFileCache();
        textures().removeAll();
        // With an error code remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // cache is cleared. Clearing it makes files_ look at the disk again for a file that is new or
    // rewritten; the scene file cache is left alone, which the test of single reading relies on.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(scratch_ / name, std::ios::binary) << text;
        files_.clearCache();
    }
    // Log lines that name the file and contain the text.
    int logsWith(const std::string& file, const std::string& text) const {
        // An empty text is found in every string, so logsWith(file, "") counts all log lines that
        // name the file.
        int n = 0;
        for (auto& e : stage_.eventsOf("log")) {
            const std::string& line = e["text"].get_ref<const std::string&>();
            if (line.find(file) != std::string::npos && line.find(text) != std::string::npos) ++n;
        }
        return n;
    }
    // Both fields must match whole, unlike the log search, which looks for pieces.
    int missing(const std::string& kind, const std::string& name) const {
        int n = 0;
        for (auto& e : stage_.eventsOf("missing"))
            if (e["kind"] == kind && e["name"] == name) ++n;
        return n;
    }
    // Goes down one name at a time and gives null as soon as a step is not found, so a broken path
    // fails an assertion instead of crashing.
    static Node* at(Node* from, std::initializer_list<std::string_view> path) {
        for (auto name : path) {
            if (!from) return nullptr;
            from = from->childByName(name);
        }
        return from;
    }

    test::Stage stage_;
    fs::path scratch_;
    Files files_;
};

} // namespace

TEST_F(SceneFileTest, EveryNodeTypeAndFieldIsMadeAsTheFileSays) {
    NodePtr root = loadSceneTree("Room.csb");
    EXPECT_EQ(root->name(), "Room");
    EXPECT_EQ(root->contentSize(), (Size{960, 640}));

    // The cast gives null both for a missing child and for one of another type, so the single
    // assertion after it covers both. The pointer is borrowed: root keeps the node alive.
    auto* item1 = dynamic_cast<Sprite*>(root->childByName("item1"));
    ASSERT_NE(item1, nullptr);
    EXPECT_EQ(item1->picture(), "pics/red.png");
    EXPECT_EQ(item1->contentSize(), (Size{30, 20}));
    EXPECT_EQ(item1->tag(), 7);
    EXPECT_EQ(item1->localZ(), 2);
    EXPECT_EQ(item1->position(), (Vec2{800, 200}));
    EXPECT_EQ(item1->anchor(), (Vec2{0.5f, 0.5f})); // a sprite's own default

    auto* item2 = dynamic_cast<Sprite*>(root->childByName("item2"));
    ASSERT_NE(item2, nullptr);
    // A picture region decides the content size, so the sprite is 8 x 8.
    EXPECT_EQ(item2->region(), (Rect{0, 0, 8, 8}));
    EXPECT_EQ(item2->contentSize(), (Size{8, 8}));

    auto* sparkle = dynamic_cast<ParticleSystem*>(root->childByName("sparkle"));
    ASSERT_NE(sparkle, nullptr);
    EXPECT_EQ(sparkle->file(), "sparkle.plist");
    // The particle system is made but must not be running straight after the load.
    EXPECT_FALSE(sparkle->isActive());

    auto* button = dynamic_cast<Widget*>(root->childByName("button"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->normalImage(), "pics/red.png");
    EXPECT_EQ(button->contentSize(), (Size{30, 20}));

    auto* bar = dynamic_cast<ProgressBar*>(root->childByName("bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->percentage(), 25);
    EXPECT_EQ(bar->midpoint(), (Vec2{0, 0.5f}));
    EXPECT_EQ(bar->barChangeRate(), (Vec2{1, 0}));
    EXPECT_EQ(bar->contentSize(), (Size{16, 16}));

    Node* panel = root->childByName("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_STREQ(panel->kind(), "Node");
    EXPECT_EQ(panel->anchor(), (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(panel->rotation(), 30);
    EXPECT_EQ(panel->scaleX(), 2);
    EXPECT_EQ(panel->scaleY(), 3);
    EXPECT_EQ(panel->opacity(), 128);
    EXPECT_EQ(panel->color(), (Color3{255, 128, 0}));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->globalZ(), 4.5f);
    // A size in the file wins over the picture's.
    Node* dust = panel->childByName("dust");
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->contentSize(), (Size{40, 20}));
    EXPECT_EQ(dust->opacity(), 200);

    // The one thing missing is the particle picture, which the fixture leaves out on purpose.
    for (auto& e : stage_.eventsOf("missing")) EXPECT_EQ(e["name"], "spark.png");
    // The empty text matches any line that names Room.csb, so this demands that a correct file
    // logs nothing.
    EXPECT_EQ(logsWith("Room.csb", ""), 0);
}

TEST_F(SceneFileTest, AnIncludedRootTakesTheIncludingNodesFieldsAndKeepsItsOwnNamesInside) {
    NodePtr root = loadSceneTree("Room.csb");
    Node* girl = root->childByName("girl");
    Node* sister = root->childByName("sister");
    ASSERT_NE(girl, nullptr);
    ASSERT_NE(sister, nullptr);
    EXPECT_EQ(girl->position(), (Vec2{480, 300}));
    EXPECT_EQ(girl->scaleX(), 0.5f);
    EXPECT_EQ(girl->anchor(), (Vec2{0.5f, 0.5f})); // from the included file
    EXPECT_EQ(girl->contentSize(), (Size{200, 400}));
    EXPECT_TRUE(girl->isVisible());
    EXPECT_FALSE(sister->isVisible());
    // The included root answers to the including node's name, so its own name is not found under
    // the room.
    EXPECT_EQ(root->childByName("PrincessRoot"), nullptr);

    Node* mask = at(girl, {"MainBone", "BodyBone", "FaceBone", "Maskitem1"});
    Node* sisterMask = at(sister, {"MainBone", "BodyBone", "FaceBone", "Maskitem1"});
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(sisterMask, nullptr);
    // Both nodes have the same path inside their includes but must be separate objects, so
    // changing one girl's mask leaves her sister's alone.
    EXPECT_NE(mask, sisterMask);
    EXPECT_EQ(mask->opacity(), 100);

    auto* lamp = dynamic_cast<Sprite*>(root->childByName("lampBg"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->picture(), "pics/red.png");
    EXPECT_EQ(lamp->position(), (Vec2{100, 500}));
    EXPECT_EQ(lamp->localZ(), 1);
}

TEST_F(SceneFileTest, AFileIsReadOnceAndEveryLoadMakesAFreshTree) {
    write("Once.csb", R"({"root": {"name": "first", "children": [{"name": "child"}]}})");
    NodePtr a = loadSceneTree("Once.csb");
    // Moves a node of the first tree, so that a second load handing out the same nodes would show
    // up below.
    a->childByName("child")->setPosition(9, 9);
    // This also clears the cache in files_, so the name "first" below can only come from the
    // parsed scene file being kept.
    write("Once.csb", R"({"root": {"name": "second"}})");
    NodePtr b = loadSceneTree("Once.csb");
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(b->name(), "first");
    EXPECT_EQ(b->childByName("child")->position(), (Vec2{0, 0}));

    // Dropping the kept reading is what lets the new text through.
    clearSceneFileCache();
    EXPECT_EQ(loadSceneTree("Once.csb")->name(), "second");
}

TEST_F(SceneFileTest, AMissingFileGivesAnEmptyNodeAndATimelineWithoutAnimationsReportedOnce) {
    NodePtr a = loadSceneTree("Nope.csb");
    NodePtr b = loadSceneTree("Nope.csb");
    // The tree and the timeline share one report: three loads of the same absent file must add up
    // to a single missing event.
    TimelinePtr t = loadTimeline("Nope.csb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(a->childCount(), 0u);
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(t->animationNames().empty());
    EXPECT_EQ(missing("file", "Nope.csb"), 1);

    a->runAction(t);
    // Asking for an animation that does not exist is reported and leaves the timeline stopped,
    // even with looping asked for.
    t->play("Anything", true);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(missing("animation", "Anything"), 1);
}

// Each faulty file loads as far as it can; its faults are logged once, however often it
// is loaded.
TEST_F(SceneFileTest, FaultyFilesLoadWhatTheyCanAndSayWhatIsWrongOnce) {
    // The check runs on two trees from the same file, so it must not depend on the tree being the
    // first one made.
    struct Case {
        const char* file;
        std::vector<const char*> logged; // pieces of log lines that name the file
        std::function<void(Node&)> check;
    };
    const std::vector<Case> cases = {
        {"BadJson.csb", {"is not JSON"}, [](Node& root) { EXPECT_EQ(root.childCount(), 0u); }},
        {"NotObject.csb", {"must hold a JSON object"}, [](Node& root) { EXPECT_EQ(root.childCount(), 0u); }},
        {"MissingInclude.csb", {"missing file \"Nowhere.csb\" in MissingInclude.csb"},
         [](Node& root) {
             // The including node stays, with its own fields, so lookups of it still work.
             Node* ghost = root.childByName("ghost");
             // Inside a lambda a failed assertion returns from the lambda alone, so the remaining
             // cases still run.
             ASSERT_NE(ghost, nullptr);
             EXPECT_EQ(ghost->position(), (Vec2{5, 6}));
             EXPECT_EQ(ghost->childCount(), 0u);
             EXPECT_NE(root.childByName("kept"), nullptr);
         }},
        {"CycleA.csb", {"include cycle CycleA.csb -> CycleB.csb -> CycleA.csb"},
         [](Node& root) {
             // CycleA includes CycleB as "b", which includes CycleA again as "a". That inner node
             // stays but is left empty, while the siblings after each include are still built.
             Node* b = root.childByName("b");
             ASSERT_NE(b, nullptr);
             EXPECT_NE(b->childByName("afterA"), nullptr);
             Node* a = b->childByName("a");
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->childCount(), 0u);
             EXPECT_NE(root.childByName("afterB"), nullptr);
         }},
        {"Faulty.csb",
         {"\"extra\" is not a field of a scene file", "node \"strange\": \"type\" is not a node type",
          "node \"typo\": \"positon\" is not a node field", "node \"wrongTypes\": \"position\" must be [x, y]",
          "\"opacity\" must be a number from 0 to 255, not 300", "\"visible\" must be true or false",
          "\"scale\" must be a number or [x, y]", "\"tag\" must be a whole number, not 2.5",
          "node \"misplaced\": \"file\" does not apply to a node of type sprite",
          "node \"misplaced\": \"picture\" must be a picture name", "node \"#4\" must be an object",
          "node \"badChildren\": \"children\" must be a list", "\"fps\" must be a number above 0",
          "animation \"backwards\" needs frame numbers", "animation 2 has no name",
          "animation \"good\" is there twice", "\"property\" must be one of", "\"ease\" \"wobbly\" is not one of",
          "key 1: \"value\" must be a number of degrees", "key 2: \"frame\" must be a frame number",
          "\"keys\" must be a list"},
         [](Node& root) {
             // An unknown type falls back to a plain node that keeps its fields and its children.
             Node* strange = root.childByName("strange");
             ASSERT_NE(strange, nullptr);
             EXPECT_STREQ(strange->kind(), "Node");
             EXPECT_EQ(strange->position(), (Vec2{1, 2}));
             EXPECT_NE(strange->childByName("insideStrange"), nullptr);
             EXPECT_EQ(root.childByName("typo")->position(), (Vec2{7, 8}));
             Node* wrong = root.childByName("wrongTypes");
             // A field with a bad value leaves the default in place: position (0, 0), opacity 255,
             // visible. The valid rotation beside them is still applied.
             EXPECT_EQ(wrong->position(), (Vec2{0, 0}));
             EXPECT_EQ(wrong->opacity(), 255);
             EXPECT_TRUE(wrong->isVisible());
             EXPECT_EQ(wrong->rotation(), 45);
             auto* misplaced = dynamic_cast<Sprite*>(root.childByName("misplaced"));
             ASSERT_NE(misplaced, nullptr);
             // The sprite is still made, with no picture, when its picture field is faulty.
             EXPECT_EQ(misplaced->picture(), "");
             EXPECT_EQ(root.childByName("badChildren")->childCount(), 0u);
             EXPECT_EQ(root.childCount(), 6u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NodePtr first = loadSceneTree(c.file);
        NodePtr again = loadSceneTree(c.file);
        // The third reading of the same file takes in the timeline part, whose faults are in the
        // expected list as well.
        loadTimeline(c.file);
        ASSERT_NE(first, nullptr);
        c.check(*first);
        c.check(*again);
        // Exactly one line must match, so a piece fails the test both when its fault goes unsaid
        // and when a repeated load says it again.
        for (const char* piece : c.logged) EXPECT_EQ(logsWith(c.file, piece), 1) << piece;
    }
}

TEST_F(SceneFileTest, AFaultyTimelineKeepsItsGoodPartsAndReportsAMissingTrackNodeOnce) {
    NodePtr root = loadSceneTree("Faulty.csb");
    stage_.scene->addChild(root);
    TimelinePtr t = loadTimeline("Faulty.csb");
    // The file's own rate is rejected for not being above 0, which leaves 60 in force.
    EXPECT_EQ(t->framesPerSecond(), 60);
    // The animation without usable frame numbers, the nameless one and the repeated name are all
    // dropped, leaving a single entry.
    EXPECT_EQ(t->animationNames(), std::vector<std::string>{"good"});
    EXPECT_EQ(t->animation("good")->end, 10);
    root->runAction(t);
    // A second timeline on the same tree meets the same absent track node, and the count below
    // must stay at one.
    root->runAction(loadTimeline("Faulty.csb"));
    EXPECT_EQ(missing("node", "nobody/here"), 1);

    // The rotation track kept its two good keys; the unknown ease runs as linear.
    t->gotoFrameAndPause(5);
    EXPECT_FLOAT_EQ(root->childByName("wrongTypes")->rotation(), 45);
}

TEST_F(SceneFileTest, TreesNestedBeyondReasonAreCutOffNotFollowedIntoTheStack) {
    // Builds 200 nodes named "n", each the only child of the one above, with an unnamed empty node
    // at the bottom.
    std::string text = R"({"root": )";
    for (int i = 0; i < 200; ++i) text += R"({"name": "n", "children": [)";
    text += "{}";
    for (int i = 0; i < 200; ++i) text += "]}";
    text += "}";
    write("Deep.csb", text);
    NodePtr root = loadSceneTree("Deep.csb");
    int depth = 0;
    // Counts the nodes that have a child. With the cut at 64 the walk passes 64 such nodes and
    // stops at one whose children were left out.
    for (Node* n = root.get(); n && n->childCount() > 0; n = n->childByName("n")) ++depth;
    EXPECT_EQ(depth, 64);
    EXPECT_EQ(logsWith("Deep.csb", "nest deeper than 64 levels"), 1);
}

// Three small files that include each other's children 250 times over would make 15 million
// nodes; a load stops at its share, says which file it was, and keeps what it built.
TEST_F(SceneFileTest, IncludesThatMultiplyStopAtTheLoadsShareOfNodes) {
    // Makes a scene file whose root holds 250 copies of the given child text, with commas between
    // them but not before the first.
    auto fan = [](const std::string& child) {
        std::string text = R"({"root": {"name": "r", "children": [)";
        for (int i = 0; i < 250; ++i) text += (i ? "," : "") + child;
        return text + "]}}";
    };
    write("Leaf.csb", fan(R"({"name": "leaf"})"));
    write("Middle.csb", fan(R"({"include": "Leaf.csb"})"));
    // One Middle tree alone would be 1 + 250 x 251 = 62,751 nodes, so a load that goes depth first
    // uses up its 50,000 before the first child of Top is finished.
    write("Top.csb", fan(R"({"include": "Middle.csb"})"));
    NodePtr root = loadSceneTree("Top.csb");
    size_t count = 0;
    // A std::function, since the lambda has to call itself by name.
    std::function<void(Node*)> walk = [&](Node* n) {
        ++count;
        for (auto& c : n->children()) walk(c.get());
    };
    walk(root.get());
    // The root is counted too, so the limit covers the whole tree and is reached exactly, not
    // merely kept below.
    EXPECT_EQ(count, kMaxNodesPerLoad);
    EXPECT_EQ(logsWith("Top.csb", "more than 50000 nodes"), 1);
    ASSERT_GE(root->childCount(), 1u);
    // The first Leaf tree needs only 251 nodes and is built long before the limit, so it must have
    // all its children.
    EXPECT_EQ(root->children()[0]->children()[0]->childCount(), 250u) << "what fits is built whole";
}

// Decoding ahead reads the pictures of a file and its includes, and of names given, side by
// side; it reports nothing, so a missing picture or include is reported by the load that
// follows exactly as it would have been without it.
TEST_F(SceneFileTest, DecodingAheadFindsEveryPictureOfAFileAndItsIncludesAndReportsNothing) {
    write("Inner.csb", R"({"root": {"type": "sprite", "name": "in", "picture": "pics/blue.png"}})");
    // Mixes two pictures that exist, one of them through an include, with an absent picture, an
    // absent include and an include of the file itself, which decoding ahead must get past without
    // looping.
    write("Outer.csb", R"({"root": {"name": "out", "children": [
        {"type": "sprite", "name": "a", "picture": "pics/red.png"},
        {"type": "sprite", "name": "gone", "picture": "pics/nothere.png"},
        {"include": "Inner.csb", "name": "inner"},
        {"include": "Absent.csb", "name": "absent"},
        {"include": "Outer.csb", "name": "again"}]}})");
    decodedPictures().clear();
    // The counts below are differences from this value, so decodes done by earlier tests do not
    // matter.
    uint64_t before = decodedPictures().decodes();
    // The absent scene file, the absent picture and the name that leads out of the roots must all
    // be passed over in silence.
    decodeAhead({"Outer.csb", "Absent.csb"}, {"pics/green.png", "pics/alsonothere.png", "../outside.png"});
    EXPECT_EQ(decodedPictures().decodes() - before, 3u) << "red, blue and green, each once";
    EXPECT_TRUE(stage_.eventsOf("missing").empty());

    NodePtr root = loadSceneTree("Outer.csb");
    // Still 3, so the load took red and blue from the decoded pictures.
    EXPECT_EQ(decodedPictures().decodes() - before, 3u) << "the load decodes nothing again";
    // Had decoding ahead used up the report for this name, the count here would be 0.
    EXPECT_EQ(missing("file", "pics/nothere.png"), 1);
    EXPECT_EQ(missing("file", "Absent.csb"), 1);
    auto* inner = dynamic_cast<Sprite*>(at(root.get(), {"inner"}));
    ASSERT_NE(inner, nullptr);
    // Blue is 10 x 10, so this shows the included sprite really got its picture.
    EXPECT_EQ(inner->contentSize(), (Size{10, 10}));
    // Lets go of the decoded pictures, which the fixture's teardown does not clear.
    decodedPictures().clear();
}
