/*
 * Checks on a real disk how Files turns a name into a path: which root and folder win, what is
 * remembered, which names are refused and how a miss is reported. SetUp gives each fixture test a
 * new temporary tree, put() fills it, files_ is asked and the answer is compared with a full path,
 * where "" means not found. The order of steps inside a test matters, because a found name can
 * stay remembered while the disk changes under it. The last test works on the process-wide service
 * and not on the fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/files.h"
#include "engine/trace.h"

namespace fs = std::filesystem;
using engine::Files;
using engine::Json;

namespace {

// Two asset roots (hand-written and generated) with the game's search folders, a
// writable folder beside them, and a secret file outside all of them.
class FilesTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "gb_files_XXXXXX").string();
        // mkdtemp creates the folder and writes the chosen name over the X characters, so it needs
        // the string's own writable buffer.
        base_ = mkdtemp(pattern.data());
        src_ = base_ + "/src";
        gen_ = base_ + "/gen";
        // Ends with a slash, unlike the two roots, so the tests append names to it directly.
        data_ = base_ + "/data/";
        put(base_ + "/secret.txt", "secret");
        // The order of these calls is the order of the search: src_ before gen_, then misc, scenes
        // and sounds within each.
        files_.setRoot(src_);
        files_.addRoot(gen_);
        for (auto folder : {"misc", "scenes", "sounds"}) files_.addSearchPath(folder);
        files_.setWritablePath(data_);
    }
    void TearDown() override {
        // A sink set by a test captures that test's locals by reference, so it must be gone before
        // a later event is traced.
        engine::trace().setSink(nullptr);
        // With an error code remove_all does not throw on a filesystem error, so a failed clean-up
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    // An ofstream does not create folders, so they are made first. The stream is a temporary and
    // closes at the end of its statement, so the file is complete when put() returns.
    static void put(const std::string& path, const std::string& text = "x") {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string base_, src_, gen_, data_;
    Files files_;
};

} // namespace

TEST_F(FilesTest, EachRootIsSearchedDirectlyThenThroughEachSearchPathFirstMatchWins) {
    put(src_ + "/home.png");
    put(gen_ + "/home.png");
    put(src_ + "/scenes/Spa.csb");
    put(src_ + "/misc/Spa.csb");
    put(src_ + "/sounds/click.mp3");
    put(gen_ + "/click.mp3");
    put(gen_ + "/misc/star.png");
    put(gen_ + "/sounds/DressUp/3.mp3");
    put(src_ + "/sounds/DressUp/3.mp3");
    put(gen_ + "/promo.png");

    struct Case {
        const char* name;
        std::string expected;
    };
    // For click.mp3 the search passes src_ itself, src_/misc and src_/scenes, and stops at
    // src_/sounds before it gets to the copy directly in gen_.
    const std::vector<Case> cases = {
        {"home.png", src_ + "/home.png"},                  // default root first
        {"Spa.csb", src_ + "/misc/Spa.csb"},               // search paths in the order added
        {"click.mp3", src_ + "/sounds/click.mp3"},         // a root's paths before the next root
        {"star.png", gen_ + "/misc/star.png"},             // second root
        {"promo.png", gen_ + "/promo.png"},
        {"DressUp/3.mp3", src_ + "/sounds/DressUp/3.mp3"}, // names with folders
        {"sounds/DressUp/3.mp3", src_ + "/sounds/DressUp/3.mp3"},
        {"./home.png", src_ + "/home.png"},
        {"nothing.png", ""},
        {"misc", ""},                                      // folders are not files
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(files_.fullPath(c.name), c.expected) << c.name;
}

TEST_F(FilesTest, AMissingFileIsReportedOnceAndFoundOnceItExists) {
    std::vector<Json> missing;
    engine::trace().setSink([&](const Json& e) {
        if (e["ev"] == "missing") missing.push_back(e);
    });
    // Reports are remembered across the process, so a miss in an earlier test could otherwise keep
    // this one quiet.
    engine::resetMissingReports();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(files_.resolveOrReport("bowl.png", "Spa.csb"), "");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0]["kind"], "file");
    EXPECT_EQ(missing[0]["name"], "bowl.png");
    EXPECT_EQ(missing[0]["where"], "Spa.csb");

    // A miss is not remembered, so a file that appears later is found.
    put(gen_ + "/misc/bowl.png");
    EXPECT_EQ(files_.resolveOrReport("bowl.png", "Spa.csb"), gen_ + "/misc/bowl.png");
    EXPECT_EQ(missing.size(), 1u);
}

TEST_F(FilesTest, FoundNamesAreRememberedUntilTheCacheIsCleared) {
    put(src_ + "/misc/hand.png");
    EXPECT_EQ(files_.fullPath("hand.png"), src_ + "/misc/hand.png");
    put(src_ + "/hand.png"); // would win a fresh lookup
    EXPECT_EQ(files_.fullPath("hand.png"), src_ + "/misc/hand.png");
    files_.clearCache();
    EXPECT_EQ(files_.fullPath("hand.png"), src_ + "/hand.png");

    // Changing the paths drops what was remembered too.
    fs::remove(src_ + "/hand.png");
    // The remembered path points at the file just removed. Adding a folder, even one that does not
    // exist on disk, drops it, and the new lookup finds the copy in misc.
    files_.addSearchPath("starsPop");
    EXPECT_EQ(files_.fullPath("hand.png"), src_ + "/misc/hand.png");
}

TEST_F(FilesTest, NamesThatWouldLeaveTheRootsAreRefused) {
    put(src_ + "/misc/home.png");
    put(data_ + "inside.png");
    put(base_ + "/data2/near.png"); // shares a prefix with the writable folder's name
    // "misc/../home.png" shortens to home.png, which exists in misc, and is refused even so.
    for (auto name : {"../secret.txt", "misc/../../secret.txt", "misc/../home.png", "..",
                      "/etc/passwd", "/etc/../etc/hostname"}) {
        EXPECT_EQ(files_.fullPath(name), "") << name;
    }
    EXPECT_EQ(files_.fullPath(base_ + "/secret.txt"), "");
    // Starts with the writable folder's path but climbs out of it, so comparing the beginning of
    // the text would not be enough.
    EXPECT_EQ(files_.fullPath(data_ + "../secret.txt"), "");
    EXPECT_EQ(files_.fullPath(base_ + "/data2/near.png"), "");
    EXPECT_EQ(files_.readText("../secret.txt"), std::nullopt);

    // Folders that climb out or are absolute are dropped and not stored, so the list keeps its
    // three entries.
    files_.addSearchPath("../");
    files_.addSearchPath("/etc");
    EXPECT_EQ(files_.searchPaths(), (std::vector<std::string>{"misc", "scenes", "sounds"}));
    EXPECT_EQ(files_.fullPath("secret.txt"), "");
}

TEST_F(FilesTest, AbsolutePathsInTheWritableFolderOrARootAreAccepted) {
    put(data_ + "exitImage.png", "picture");
    put(gen_ + "/misc/star.png");
    EXPECT_EQ(files_.fullPath(data_ + "exitImage.png"), data_ + "exitImage.png");
    // The doubled slash and the "./" are tidied away, so both spellings give the same path.
    EXPECT_EQ(files_.fullPath(base_ + "/data//./exitImage.png"), data_ + "exitImage.png");
    EXPECT_EQ(files_.fullPath(gen_ + "/misc/star.png"), gen_ + "/misc/star.png");
    EXPECT_EQ(files_.readText(data_ + "exitImage.png"), "picture");

    // Not remembered: a downloaded picture that is replaced or removed is seen at once.
    EXPECT_EQ(files_.fullPath(data_ + "GalleryImageName.png"), "");
    put(data_ + "GalleryImageName.png");
    EXPECT_TRUE(files_.exists(data_ + "GalleryImageName.png"));
    fs::remove(data_ + "exitImage.png");
    EXPECT_FALSE(files_.exists(data_ + "exitImage.png"));
}

TEST_F(FilesTest, TheWritableFolderIsCreatedAndEndsWithASlash) {
    // Given without a slash and with two levels that do not exist: both are created and the slash
    // is added.
    files_.setWritablePath(base_ + "/new/nested");
    EXPECT_EQ(files_.writablePath(), base_ + "/new/nested/");
    EXPECT_TRUE(fs::is_directory(base_ + "/new/nested"));
}

TEST_F(FilesTest, ReadTextGivesTheWholeFileOrNothing) {
    put(src_ + "/scenes/empty.json", "");
    // The text holds a zero byte, so the length of 9 is given. Without it the string would end
    // after the first 5 characters, and the test could not tell whether reading stops there.
    put(src_ + "/scenes/level.json", std::string("{\"a\":\0 1}", 9));
    EXPECT_EQ(files_.readText("empty.json"), "");
    EXPECT_EQ(files_.readText("level.json"), std::string("{\"a\":\0 1}", 9));
    EXPECT_EQ(files_.readText("absent.json"), std::nullopt);
}

// With nothing installed, files() still returns an object that can be asked and finds nothing. An
// installed service is used by address and not copied, so it must be taken out again before the
// local one is destroyed.
TEST(Files, TheProcessWideServiceIsTheInstalledOneOrAStandIn) {
    engine::setFiles(nullptr);
    EXPECT_EQ(engine::files().fullPath("home.png"), "");
    Files installed;
    engine::setFiles(&installed);
    EXPECT_EQ(&engine::files(), &installed);
    engine::setFiles(nullptr);
    EXPECT_NE(&engine::files(), &installed);
}
