// Particle effects: starting and stopping, the same run twice, emitters that move, the
// two emitter kinds, drawing with and without the picture, and faulty particle files.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/files.h"
#include "engine/particles.h"
#include "engine/render.h"
#include "engine/scenefile/scenefile.h"
#include "engine/texture.h"
#include "engine/visit.h"
#include "support/stage.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// Found from the path of this source file as the compiler saw it, two folders up, so the sources
// must still be there when the test runs.
const fs::path kFixtures = fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "content";

// What was drawn, as the centre of each square in design space with its size and colour.
struct Drawn {
    bool textured;
    Vec2 centre;
    float size;
    uint8_t opacity;
    Color3 color;
};

// A renderer that paints nothing. It applies the world transform to the middle of each rectangle,
// so tests can compare places without caring about the corner or the anchor.
class Recorder : public Renderer {
public:
    void drawTexture(Texture&, Rect, Size size, const DrawState& s, bool, bool) override {
        out.push_back({true, s.world.apply(Vec2{size.width / 2, size.height / 2}), size.width, s.opacity, s.color});
    }
    void fillRect(Rect rect, const DrawState& s) override {
        ++fills;
        // A particle without a picture is drawn as two rectangles. Only the one starting at its
        // local origin is kept, so out has one entry per particle while fills counts both.
        if (rect.origin == Vec2{0, 0})
            out.push_back({false, s.world.apply(Vec2{rect.size.width / 2, rect.size.height / 2}), rect.size.width,
                           s.opacity, s.color});
    }
    std::vector<Drawn> out;
    int fills = 0;
};

// Draws the tree as it stands without running a frame, so two calls around a change show that
// change alone.
std::vector<Drawn> drawn(Node* root) {
    Recorder r;
    std::vector<DrawItem> items;
    collectDrawOrder(root, items);
    for (auto& item : items) item.node->draw(r, item.state);
    return r.out;
}

class ParticlesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "gb_particles_XXXXXX").string();
        scratch_ = mkdtemp(pattern.data());
        fs::create_directories(scratch_ / "pics");
        // The picture is made at run time, 4 by 4 pixels of opaque white, and saved under a second
        // root that is searched after the fixtures.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        IMG_SavePNG(s, (scratch_ / "pics/red.png").c_str());
        SDL_FreeSurface(s);
        files_.setRoot(kFixtures.string());
        files_.addRoot(scratch_.string());
        setFiles(&files_);
        // Scene files, missing reports and textures are kept for the whole process. They are
        // emptied so that a test neither gets an earlier test's data nor loses a report that was
        // already made.
        clearSceneFileCache();
        resetMissingReports();
        textures().removeAll();
    }
    void TearDown() override {
        // files_ dies with the fixture, so the process-wide pointer to it has to go first.
        setFiles(nullptr);
        clearSceneFileCache();
        textures().removeAll();
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }
    // The default place is the middle of the 960 by 640 design space. The effect goes into the
    // stage's scene, so stage_.frames() advances it.
    ParticleSystemPtr add(const std::string& file, Vec2 at = {480, 320}) {
        auto ps = ParticleSystem::create(file);
        ps->setPosition(at);
        stage_.scene->addChild(ps);
        return ps;
    }
    // Both texts must be in the same log line, so a message about another file does not count.
    int logsWith(const std::string& file, const std::string& text) const {
        int n = 0;
        for (auto& e : stage_.eventsOf("log")) {
            const std::string& line = e["text"].get_ref<const std::string&>();
            if (line.find(file) != std::string::npos && line.find(text) != std::string::npos) ++n;
        }
        return n;
    }

    test::Stage stage_;
    fs::path scratch_;
    Files files_;
};

} // namespace

TEST_F(ParticlesTest, AStartedEffectFillsUpAndAStoppedOneEmptiesAfterItsParticlesLives) {
    auto ps = add("sparkle.plist");
    // Stopped before the first frame, so nothing is ever emitted and the count stays 0.
    ps->stopSystem();
    stage_.frames(5);
    EXPECT_EQ(ps->particleCount(), 0u);

    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    stage_.frames(3);
    size_t early = ps->particleCount();
    EXPECT_GT(early, 0u);
    stage_.frames(27);
    EXPECT_GT(ps->particleCount(), early);
    EXPECT_LE(ps->particleCount(), ps->maxParticles());

    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    size_t atStop = ps->particleCount();
    stage_.frames(3);
    EXPECT_GT(ps->particleCount(), 0u);
    // Counts are whole numbers, so this means no more than at the stop: particles may die but none
    // may be added.
    EXPECT_LT(ps->particleCount(), atStop + 1);
    stage_.frames(36); // longest life: 1.2 s
    EXPECT_EQ(ps->particleCount(), 0u);

    // One event for each call above: stop, reset, which is traced as a start, and stop. The frames
    // between them add none.
    auto events = stage_.eventsOf("particle");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["op"], "stop");
    EXPECT_EQ(events[1]["op"], "start");
    EXPECT_EQ(events[1]["file"], "sparkle.plist");
    EXPECT_EQ(events[2]["op"], "stop");
}

TEST_F(ParticlesTest, AResetStartsOverFromNothing) {
    auto ps = add("sparkle.plist");
    stage_.frames(20);
    ASSERT_GT(ps->particleCount(), 5u);
    ps->resetSystem();
    EXPECT_EQ(ps->particleCount(), 0u);
    stage_.frames(1);
    // The cleared particles do not come back. A single frame can only bring the first few new
    // ones, against more than 5 before the reset.
    EXPECT_LE(ps->particleCount(), 2u);
}

// Each run makes a new effect and takes it away again, and the values are compared exactly. This
// holds only if the random numbers start from the same point for every effect.
TEST_F(ParticlesTest, TheSameEffectRunsTheSameWayEveryTime) {
    auto run = [this] {
        auto ps = add("sparkle.plist");
        ps->resetSystem();
        std::vector<std::vector<Drawn>> frames;
        for (int i = 0; i < 20; ++i) {
            stage_.frames(1);
            frames.push_back(drawn(ps.get()));
        }
        ps->removeFromParent();
        return frames;
    };
    auto first = run();
    auto second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t f = 0; f < first.size(); ++f) {
        ASSERT_EQ(first[f].size(), second[f].size()) << "frame " << f;
        for (size_t i = 0; i < first[f].size(); ++i) {
            EXPECT_EQ(first[f][i].centre, second[f][i].centre);
            EXPECT_EQ(first[f][i].size, second[f][i].size);
            EXPECT_EQ(first[f][i].opacity, second[f][i].opacity);
        }
    }
    // Without this, two runs that drew nothing would also count as equal.
    EXPECT_FALSE(first.back().empty());
}

TEST_F(ParticlesTest, FreeParticlesStayInTheWorldWhileGroupedOnesMoveWithTheEmitter) {
    struct Case {
        const char* file;
        ParticlePositionType type;
        float followed; // how much of the emitter's move the particles make
    };
    const Case cases[] = {{"sparkle.plist", ParticlePositionType::Free, 0},
                          {"burst.plist", ParticlePositionType::Grouped, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto ps = add(c.file);
        EXPECT_EQ(ps->positionType(), c.type);
        stage_.frames(5);
        auto before = drawn(ps.get());
        ASSERT_FALSE(before.empty());
        // The emitter goes from (480, 320) to (580, 300), a move of 100 and -20. No frame runs
        // between the two drawings, so free particles must differ by 0 and grouped ones by the
        // whole move.
        ps->setPosition(580, 300);
        auto after = drawn(ps.get());
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_NEAR(after[i].centre.x - before[i].centre.x, 100 * c.followed, 1e-2);
            EXPECT_NEAR(after[i].centre.y - before[i].centre.y, -20 * c.followed, 1e-2);
        }
        ps->removeFromParent();
    }
}

// After 3 frames it still emits; after 7 it has stopped by itself while its last particles live
// on. Particle events are traced for stopSystem and resetSystem calls, so running out leaves none.
TEST_F(ParticlesTest, AnEffectWithADurationStopsEmittingByItself) {
    auto ps = add("burst.plist");
    stage_.frames(3);
    EXPECT_TRUE(ps->isActive());
    stage_.frames(4); // past 0.2 s
    EXPECT_FALSE(ps->isActive());
    EXPECT_GT(ps->particleCount(), 0u);
    stage_.frames(20);
    EXPECT_EQ(ps->particleCount(), 0u);
    EXPECT_TRUE(stage_.eventsOf("particle").empty()); // the game asked for nothing
}

TEST_F(ParticlesTest, RadiusEmittersCircleTheEmitterAndDrawTheirPicture) {
    auto ps = add("ring.plist", {300, 300});
    stage_.frames(30);
    auto shown = drawn(ps.get());
    ASSERT_FALSE(shown.empty());
    // The limits belong to ring.plist: distances from 20 to 100 and sizes up to 10, with a little
    // room for rounding. Changing that fixture means changing these numbers.
    for (const Drawn& d : shown) {
        EXPECT_TRUE(d.textured);
        float r = (d.centre - Vec2{300, 300}).length();
        EXPECT_GE(r, 20 - 1e-2);
        EXPECT_LE(r, 100 + 1e-2);
        EXPECT_LE(d.size, 10 + 1e-3);
    }
}

TEST_F(ParticlesTest, WithoutItsPictureAParticleIsDrawnAsASoftSquareInItsColour) {
    auto ps = add("sparkle.plist");
    stage_.frames(10);
    Recorder r;
    std::vector<DrawItem> items;
    collectDrawOrder(ps.get(), items);
    for (auto& item : items) item.node->draw(r, item.state);
    ASSERT_FALSE(r.out.empty());
    // Two rectangles for each particle make the square soft.
    EXPECT_EQ(r.fills, int(r.out.size()) * 2);
    for (const Drawn& d : r.out) {
        EXPECT_FALSE(d.textured);
        EXPECT_EQ(d.color.r, 255); // start red 1, finish red 1
    }
    int reports = 0;
    for (auto& e : stage_.eventsOf("missing"))
        if (e["name"] == "spark.png") ++reports;
    // Many particles need the same picture over 10 frames, yet its absence is reported once.
    EXPECT_EQ(reports, 1);
}

TEST_F(ParticlesTest, AMissingFileGivesAnInertEffect) {
    auto ps = add("particles/nothing.plist");
    // Starting an effect that has no data must be harmless: it stays inactive and emits nothing.
    ps->resetSystem();
    stage_.frames(10);
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->particleCount(), 0u);
    auto missing = stage_.eventsOf("missing");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]["name"], "particles/nothing.plist");
    EXPECT_EQ(stage_.eventsOf("particle").size(), 1u); // the game's ask is still traced
}

TEST_F(ParticlesTest, FaultyParticleFilesAreReportedOnceAndNeverCrash) {
    struct Case {
        const char* file;
        std::vector<const char*> logged;
        bool emits;
    };
    const Case cases[] = {
        {"broken.plist", {"is not an XML property list"}, false},
        {"notaplist.plist", {"has no <plist><dict> at its top"}, false},
        {"wrongtypes.plist",
         {"\"maxParticles\" must be a number; 0 is used", "\"emitterType\" must be 0 (gravity) or 1 (radius)",
          "\"speed\" must be a number", "key \"duration\" has no value"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto a = add(c.file);
        // The second effect from the same file is there to show that its faults are not logged
        // again: each piece must be found exactly once.
        auto b = add(c.file);
        stage_.frames(5);
        EXPECT_EQ(a->particleCount() > 0, c.emits);
        for (const char* piece : c.logged) EXPECT_EQ(logsWith(c.file, piece), 1) << piece;
    }
    EXPECT_EQ(logsWith("wrongtypes.plist", "particleLifespan"), 0); // "0.5" as text is read as a number
}

TEST_F(ParticlesTest, AnEffectInASceneFileCanBeHeldStopped) {
    NodePtr root = loadSceneTree("Room.csb");
    stage_.scene->addChild(root);
    // The lookup gives a plain Node. The cast gives null both when the child is missing and when
    // it is of another type, so the one check below covers both.
    auto* sparkle = dynamic_cast<ParticleSystem*>(root->childByName("sparkle"));
    ASSERT_NE(sparkle, nullptr);
    stage_.frames(10);
    EXPECT_EQ(sparkle->particleCount(), 0u);
    // Being held stopped comes from the scene file and not from a stopSystem call, so nothing is
    // traced. A later resetSystem still starts the effect.
    EXPECT_TRUE(stage_.eventsOf("particle").empty());
    sparkle->resetSystem();
    stage_.frames(10);
    EXPECT_GT(sparkle->particleCount(), 0u);
}
