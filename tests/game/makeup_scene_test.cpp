// The make-up scene on a game stage: the item grid, what cannot be hit, the photo, the
// flights onto the face and the eye that follows the finger.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

#include "activities/grooming/GamePlaySceneMakeUp.h"
#include "engine/capture.h"
#include "engine/particles.h"
#include "engine/render/offscreen_target.h"
#include "engine/sprite.h"
#include "game/game_stage.h"

namespace {

namespace fs = std::filesystem;
using engine::Node;
using engine::Vec2;

struct MakeUpStage {
    test::GameStage stage;
    GamePlaySceneMakeUp* layer = nullptr;
    fs::path data;

    MakeUpStage() {
        data = fs::temp_directory_path() / ("gb-makeup-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        stage.files.setWritablePath(data.string());
        engine::capture().failPending();
        auto scene = GamePlaySceneMakeUp::createScene();
        for (auto& child : scene->children())
            if (auto* l = dynamic_cast<GamePlaySceneMakeUp*>(child.get())) layer = l;
        stage.director.replaceScene(scene, 0);
        // Past the loading screen and the 3 s after which the buttons wake.
        stage.seconds(8);
    }
    ~MakeUpStage() {
        engine::capture().failPending();
        std::error_code ec;
        fs::remove_all(data, ec);
    }

    static Vec2 centre(Node* n) {
        engine::Rect r = n->worldBoundingBox();
        return {r.midX(), r.midY()};
    }
    void tapAt(Vec2 p) {
        stage.down(p.x, p.y);
        stage.up(p.x, p.y);
        stage.frames(1);
    }
    void tap(Node* n) { tapAt(centre(n)); }
    void tapCategory(int c) { tap(layer->categoryButtonNodes[size_t(c)]); }
    void nextPage() { tap(layer->pageButtonNodes[0]); }
    void previousPage() { tap(layer->pageButtonNodes[1]); }
    engine::Sprite* item(int category, int page, int slot) const {
        return layer->itemSprites[size_t(category * 100 + page * 10 + slot)];
    }
    // Indices (category x 100 + page x 10 + slot) of the thumbnails whose own flag is on.
    std::set<int> shownItems() const {
        std::set<int> shown;
        for (int c = 0; c < 4; ++c)
            for (int p = 0; p < 4; ++p)
                for (int s = 0; s < 3; ++s)
                    if (item(c, p, s)->isVisible()) shown.insert(c * 100 + p * 10 + s);
        return shown;
    }
    static std::set<int> page(int category, int p) {
        return {category * 100 + p * 10, category * 100 + p * 10 + 1, category * 100 + p * 10 + 2};
    }
    std::vector<std::string> effects() const {
        std::vector<std::string> files;
        for (auto& e : stage.eventsOf("effect")) files.push_back(e["file"]);
        return files;
    }
    size_t countEffect(const std::string& file) const {
        auto all = effects();
        return size_t(std::count(all.begin(), all.end(), file));
    }
    std::vector<Node*> photoHidden() const {
        std::vector<Node*> nodes{layer->homeButton, layer->nextButton, layer->cameraButton};
        for (auto* b : layer->categoryButtonNodes) nodes.push_back(b);
        return nodes;
    }
    // The flying copies of chosen items: sprites on the scene layer showing that picture.
    size_t flyers(const std::string& picture) const {
        size_t n = 0;
        for (auto& child : layer->children())
            if (auto* s = dynamic_cast<engine::Sprite*>(child.get()); s && s->picture() == picture) ++n;
        return n;
    }
};

} // namespace

// --- the grid ------------------------------------------------------------------------

TEST(MakeUpGrid, PagesWrapAreSharedByTheCategoriesAndSurviveTheGridClosing) {
    MakeUpStage m;
    auto* layer = m.layer;
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->grid->isVisible());

    m.tapCategory(0);
    EXPECT_TRUE(layer->grid->isVisible());
    EXPECT_TRUE(layer->gridOpen);
    EXPECT_EQ(m.shownItems(), MakeUpStage::page(0, 0));
    EXPECT_EQ(m.effects().back(), "sounds/Makeselection.mp3");

    struct Turn {
        bool forward;
        int page;
    };
    for (Turn t : {Turn{true, 1}, {true, 2}, {true, 3}, {true, 0}, {false, 3}, {false, 2}}) {
        SCOPED_TRACE(std::string(t.forward ? "next" : "previous") + " to page " + std::to_string(t.page));
        t.forward ? m.nextPage() : m.previousPage();
        EXPECT_EQ(layer->currentPage, t.page);
        EXPECT_EQ(m.shownItems(), MakeUpStage::page(0, t.page));
    }

    // Picking closes the grid; the item under the finger is the one of the page shown.
    Vec2 slot0 = MakeUpStage::centre(m.item(0, 2, 0));
    m.tapAt(slot0);
    EXPECT_EQ(m.effects().back(), "sounds/MakeUp/6.mp3");
    EXPECT_FALSE(layer->grid->isVisible());
    EXPECT_FALSE(layer->gridOpen);
    EXPECT_TRUE(m.shownItems().empty());

    // A second pick needs a category button again.
    const size_t before = m.effects().size();
    m.tapAt(slot0);
    EXPECT_EQ(m.effects().size(), before);

    // Another category opens on the page shown last.
    m.tapCategory(1);
    EXPECT_EQ(layer->currentCategory, 1);
    EXPECT_EQ(layer->currentPage, 2);
    EXPECT_EQ(m.shownItems(), MakeUpStage::page(1, 2));
}

TEST(MakeUpGrid, NothingHiddenCanBeHit) {
    // The closed grid: its page buttons and thumbnails are not there for the finger.
    {
        MakeUpStage m;
        ASSERT_NE(m.layer, nullptr);
        m.layer->gridOpen = true;  // even if the scene believed the grid open
        const size_t before = m.effects().size();
        m.tap(m.layer->pageButtonNodes[0]);
        m.tap(m.layer->pageButtonNodes[1]);
        m.tapAt(MakeUpStage::centre(m.item(0, 0, 1)));
        EXPECT_EQ(m.layer->currentPage, 0);
        EXPECT_EQ(m.effects().size(), before);
        EXPECT_EQ(m.flyers("MakeUp/AppledItem1/2.png"), 0u);
    }
    // The grid and the category buttons hidden by a photo still in progress.
    {
        MakeUpStage m;
        m.tapCategory(0);
        m.tap(m.layer->cameraButton);
        ASSERT_FALSE(m.layer->grid->isVisible());
        ASSERT_TRUE(m.layer->gridOpen);
        const size_t before = m.effects().size();
        for (int c = 0; c < 4; ++c) m.tapCategory(c);
        m.tap(m.layer->pageButtonNodes[0]);
        for (int s = 0; s < 3; ++s) m.tapAt(MakeUpStage::centre(m.item(0, 0, s)));
        EXPECT_EQ(m.effects().size(), before);
        EXPECT_FALSE(m.layer->grid->isVisible());
        EXPECT_EQ(m.layer->currentPage, 0);
    }
    // Thumbnails of the other pages lie under the ones shown and are skipped.
    {
        MakeUpStage m;
        m.tapCategory(3);
        m.nextPage();
        m.tapAt(MakeUpStage::centre(m.item(3, 0, 2)));
        EXPECT_EQ(m.effects().back(), "sounds/MakeUp/5.mp3");
    }
}

// --- the photo -------------------------------------------------------------------------

TEST(MakeUpPhoto, HidesTheControlsAndBringsThemBackButOnlyASuccessfulCaptureSaves) {
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "capture succeeds" : "capture fails");
        MakeUpStage m;
        ASSERT_NE(m.layer, nullptr);
        m.tapCategory(2);
        m.tap(m.layer->cameraButton);
        EXPECT_EQ(m.countEffect("sounds/camera.mp3"), 1u);
        for (Node* n : m.photoHidden()) EXPECT_FALSE(n->isVisible());
        EXPECT_FALSE(m.layer->grid->isVisible());
        EXPECT_TRUE(m.layer->photoFrame->isVisible());
        EXPECT_TRUE(m.layer->soundMenu->isVisible());
        ASSERT_TRUE(engine::capture().hasPending());

        if (succeeds) {
            engine::OffscreenTarget target(480, 320);
            target.drawFrame(m.stage.director);
            engine::capture().fulfil(target.surface());
        } else {
            engine::capture().failPending();
        }
        m.stage.frames(1);

        for (Node* n : m.photoHidden()) EXPECT_TRUE(n->isVisible());
        EXPECT_FALSE(m.layer->photoFrame->isVisible());
        EXPECT_FALSE(m.layer->grid->isVisible());
        EXPECT_TRUE(m.layer->soundMenu->isVisible());
        const auto sent = m.stage.sentNames();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "savePhoto"), succeeds ? 1 : 0);
        EXPECT_EQ(fs::exists(m.data / "GalleryImageName.png"), succeeds);
    }
}

// --- flights onto the face -------------------------------------------------------------

TEST(MakeUpFlight, TwoQuickFlightsEachLandOnTheirOwnPartInTheOrderTheyArrive) {
    MakeUpStage m;
    auto* layer = m.layer;
    ASSERT_NE(layer, nullptr);
    engine::Sprite* lips = layer->targetNodes[0];
    engine::Sprite* lens = layer->targetNodes[2];
    const std::string lipsBefore = lips->picture(), lensBefore = lens->picture();
    const std::string lipstick = "MakeUp/AppledItem1/2.png", lenses = "MakeUp/AppledItem3/3.png";

    m.tapCategory(0);
    Vec2 pick = MakeUpStage::centre(m.item(0, 0, 1));
    m.stage.down(pick.x, pick.y);
    // The copy starts where the grid's position falls when read in the grid's own space,
    // which the scene file puts on the panel.
    ASSERT_EQ(m.flyers(lipstick), 1u);
    for (auto& child : layer->children())
        if (auto* s = dynamic_cast<engine::Sprite*>(child.get()); s && s->picture() == lipstick) {
            EXPECT_EQ(s->position(), layer->grid->convertToWorldSpace(layer->grid->position()));
            EXPECT_TRUE(layer->grid->worldBoundingBox().contains(s->position()));
        }
    m.stage.up(pick.x, pick.y);
    m.stage.frames(1);
    m.tapCategory(2);
    m.tapAt(MakeUpStage::centre(m.item(2, 0, 2)));
    EXPECT_EQ(m.flyers(lenses), 1u);
    EXPECT_TRUE(layer->moveParticle->isActive());

    int lipsLanded = -1, lensLanded = -1;
    bool trailCutShort = false;
    for (int frame = 0; frame < 40; ++frame) {
        m.stage.frames(1);
        if (lipsLanded < 0 && lips->picture() != lipsBefore) lipsLanded = frame;
        if (lensLanded < 0 && lens->picture() != lensBefore) lensLanded = frame;
        // The trail follows the later flight until it too has arrived.
        if (lipsLanded >= 0 && lensLanded < 0 && !layer->moveParticle->isActive()) trailCutShort = true;
        EXPECT_NE(lips->picture(), lenses);
        EXPECT_NE(lens->picture(), lipstick);
    }
    ASSERT_GE(lipsLanded, 0);
    ASSERT_GE(lensLanded, 0);
    EXPECT_LT(lipsLanded, lensLanded);
    EXPECT_FALSE(trailCutShort);
    EXPECT_FALSE(layer->moveParticle->isActive());
    EXPECT_EQ(lips->picture(), lipstick);
    EXPECT_EQ(lens->picture(), lenses);
    EXPECT_TRUE(lips->isVisible() && lens->isVisible());
    EXPECT_EQ(m.flyers(lipstick) + m.flyers(lenses), 0u);

    // A chosen lens has a new rest point, kept from then on.
    EXPECT_EQ(lens->position(), GamePlaySceneMakeUp::kChosenLensPosition);
    EXPECT_EQ(layer->lensRestPosition, GamePlaySceneMakeUp::kChosenLensPosition);
    m.stage.down(700, 600);
    m.stage.move(300, 60);
    EXPECT_NE(lens->position(), GamePlaySceneMakeUp::kChosenLensPosition);
    m.stage.up(300, 60);
    EXPECT_EQ(lens->position(), GamePlaySceneMakeUp::kChosenLensPosition);
}

TEST(MakeUpFlight, ShadowAndBlushAppearOnTheFaceWhereTheyWereBare) {
    MakeUpStage m;
    ASSERT_NE(m.layer, nullptr);
    struct Case {
        int category, page, slot;
        const char* picture;
    };
    for (Case c : {Case{1, 0, 0, "MakeUp/AppledItem2/1.png"}, Case{3, 1, 2, "MakeUp/AppledItem4/6.png"}}) {
        SCOPED_TRACE(c.picture);
        engine::Sprite* part = m.layer->targetNodes[size_t(c.category)];
        EXPECT_FALSE(part->isVisible());
        m.tapCategory(c.category);
        while (m.layer->currentPage != c.page) m.nextPage();
        m.tapAt(MakeUpStage::centre(m.item(c.category, c.page, c.slot)));
        m.stage.seconds(0.8);
        EXPECT_TRUE(part->isVisible());
        EXPECT_EQ(part->picture(), c.picture);
    }
}

// --- the eye ---------------------------------------------------------------------------

namespace {

// What the eye follow puts the lens at: the formula of the eye helper, from the lens's
// world point as the helper reads it.
Vec2 expectedLens(Node* lens, Vec2 rest, Vec2 finger) {
    Vec2 w = lens->convertToWorldSpace(lens->position());
    return {rest.x + GamePlaySceneMakeUp::kEyeRange / (960 - w.x) * (finger.x - w.x),
            rest.y + GamePlaySceneMakeUp::kEyeRange / (640 - w.y) * (finger.y - w.y)};
}

void expectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
}

} // namespace

TEST(MakeUpEye, FollowsTheFingerAndRestsWhenItLifts) {
    MakeUpStage m;
    ASSERT_NE(m.layer, nullptr);
    Node* lens = m.layer->targetNodes[2];
    const Vec2 rest = m.layer->lensRestPosition;
    EXPECT_EQ(rest, lens->position());

    // Above and below, left and right of the eye, and far off in a corner.
    const Vec2 path[] = {{700, 600}, {300, 560}, {320, 60}, {760, 80}, {955, 635}};
    Vec2 want = expectedLens(lens, rest, path[0]);
    m.stage.down(path[0].x, path[0].y);
    expectNear(lens->position(), want);
    for (Vec2 p : path) {
        want = expectedLens(lens, rest, p);
        m.stage.move(p.x, p.y);
        expectNear(lens->position(), want);
        EXPECT_NE(lens->position(), rest);
    }
    m.stage.up(955, 635);
    EXPECT_EQ(lens->position(), rest);

    // A tap on a category button is not claimed, so no end comes to put the eye back.
    Vec2 button = MakeUpStage::centre(m.layer->categoryButtonNodes[1]);
    want = expectedLens(lens, rest, button);
    m.tapAt(button);
    expectNear(lens->position(), want);
    EXPECT_TRUE(m.layer->grid->isVisible());
}
