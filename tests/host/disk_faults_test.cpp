// When a disk is full, read-only or in the way, nothing half-written stays behind and the
// player is told why: the photo copy, the data folder, the screenshots folder, and what a
// killed run left in the data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "host/notice.h"
#include "host/run_host.h"
#include "host/shell_auto.h"
#include "support/small_disk.h"

namespace {

namespace fs = std::filesystem;
using test::TempFolder;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A photo larger than the small disk, so a copy onto it runs out of room partway.
void writePhoto(const fs::path& data) {
    fs::create_directories(data);
    std::string bytes(256 * 1024, '\0');
    std::mt19937 random(7);
    for (char& c : bytes) c = char(random());
    test::writeFile(data / "GalleryImageName.png", bytes);
}

// What the player is told, and what the pictures folder holds afterwards.
struct Saved {
    std::string path, notice;
    std::vector<std::string> left;
};

Saved savePhoto(const fs::path& data, const fs::path& pictures) {
    Saved saved;
    host::setNoticeSink([&](const std::string& text) { saved.notice = text; });
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    saved.path = host::savePhotoToPictures(data.string());
    ::unsetenv("XDG_PICTURES_DIR");
    host::setNoticeSink(nullptr);
    saved.left = namesIn(pictures);
    return saved;
}

TEST(PhotoCopy, IsWholeOrNotThereAndTheReasonIsTold) {
    TempFolder dir;
    writePhoto(dir / "data");
    const std::string photo = test::readFile(dir / "data" / "GalleryImageName.png");

    Saved fine = savePhoto(dir / "data", dir / "Pictures");
    ASSERT_FALSE(fine.path.empty()) << fine.notice;
    EXPECT_EQ(fine.left, std::vector<std::string>{fs::path(fine.path).filename().string()}) << "no temporary left";
    EXPECT_EQ(test::readFile(fine.path), photo);
    EXPECT_EQ(fs::status(fine.path).permissions() & fs::perms::others_read, fs::perms::others_read);
    EXPECT_TRUE(fine.notice.empty());

    test::writeFile(dir / "afile", "x");
    Saved inTheWay = savePhoto(dir / "data", dir / "afile");
    EXPECT_TRUE(inTheWay.path.empty());
    EXPECT_NE(inTheWay.notice.find("The photo could not be saved"), std::string::npos) << inTheWay.notice;
    EXPECT_NE(inTheWay.notice.find("it is not a folder"), std::string::npos) << inTheWay.notice;

    // On a disk of our own: full partway through the copy, then read-only.
    const fs::path disk = dir / "disk";
    auto result = test::onSmallDisk(disk, "size=64k", [&] {
        Saved full = savePhoto(dir / "data", disk);
        if (!full.path.empty() || !full.left.empty()) return 10;
        if (full.notice.find("the disk is full") == std::string::npos) return 11;
        if (!test::makeReadOnly(disk)) return 12;
        Saved readOnly = savePhoto(dir / "data", disk);
        if (!readOnly.path.empty() || !readOnly.left.empty()) return 13;
        return readOnly.notice.find("there is no right to write there") == std::string::npos ? 14 : 0;
    });
    if (!result) GTEST_SKIP() << "this machine lets no test mount a small disk";
    EXPECT_EQ(*result, 0) << "10 full: a file left, 11 full: not told, 12 remount, 13 read-only: a file left, "
                             "14 read-only: not told";
}

// The settings cannot be kept: the run goes on, and standard error says so in one line.
TEST(DataFolder, ProgressNotSavedIsSaidAtStart) {
    const std::string said = "glimmerbrook: Progress will not be saved: ";
    struct Case {
        const char* label;
        std::vector<std::string> args;  // "DIR/…": in the test's folder
        std::vector<std::string> env;
    };
    const Case cases[] = {
        {"--data below a file", {"--data", "DIR/afile/sub"}, {}},
        {"the default folder below a file", {}, {"XDG_DATA_HOME=DIR/afile"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder dir;
        test::writeFile(dir / "afile", "x");
        test::writeFile(dir / "t.script", "wait 0.1\n");
        auto place = [&](std::string s) {
            size_t at = s.find("DIR/");
            return at == std::string::npos ? s : s.replace(at, 3, dir.path().string());
        };
        std::vector<std::string> args = {GB_HOST_EXE, "--headless", "--script", (dir / "t.script").string()};
        for (const auto& a : c.args) args.push_back(place(a));
        std::vector<std::string> env;
        for (const auto& e : c.env) env.push_back(place(e));
        test::HostRun run = test::runProgram(args, "", dir, env);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.rfind(said, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }

    // A data folder that is fine says nothing.
    TempFolder dir;
    test::HostRun quiet = test::playScript("wait 0.1\n", dir);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

// On a read-only disk: the stored settings are read (nothing written), the player is told,
// and screenshots cannot go there: status 2, with the reason.
TEST(DataFolder, AReadOnlyDiskIsReadAndSaidSo) {
    TempFolder dir;
    const fs::path disk = dir / "disk";
    test::writeFile(dir / "t.script", "wait 0.1\n");
    auto result = test::onSmallDisk(disk, "size=1m", [&] {
        const std::vector<std::string> run = {GB_HOST_EXE, "--headless", "--script", (dir / "t.script").string(),
                                              "--data", disk.string()};
        if (test::runProgram(run, "", dir).status != 0) return 10;
        if (!test::makeReadOnly(disk)) return 11;
        test::HostRun again = test::runProgram(run, "", dir);
        if (again.status != 0) return 12;
        if (again.err.find("Progress will not be saved: the folder is read-only") == std::string::npos) return 13;
        std::vector<std::string> shots = run;
        shots.insert(shots.end(), {"--shots", (disk / "shots").string()});
        test::HostRun refused = test::runProgram(shots, "", dir);
        if (refused.status != 2) return 14;
        return refused.err.find("--shots: cannot write in") == std::string::npos ? 15 : 0;
    });
    if (!result) GTEST_SKIP() << "this machine lets no test mount a small disk";
    EXPECT_EQ(*result, 0) << "10 first run, 11 remount, 12 second run, 13 not said, 14-15 --shots not refused";
}

// A kill in the middle of writing the photo or a download leaves a partial file; the next
// start removes those, and only those.
TEST(DataFolder, HalfWrittenFilesOfAKilledRunGoAtStart) {
    TempFolder dir;
    const fs::path data = dir / "data";
    fs::create_directories(data);
    const std::vector<std::string> stale = {"GalleryImageName.png.part", "exitImage.png.part-a1B2c3"};
    const std::vector<std::string> kept = {"GalleryImageName.png", "notes.part", "report.part-1.txt"};
    for (const auto& name : stale) test::writeFile(data / name, "half");
    for (const auto& name : kept) test::writeFile(data / name, "whole");
    auto run = test::playScript("wait 0.1\n", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(data / name)) << name;
    for (const auto& name : kept) EXPECT_EQ(test::readFile(data / name), "whole") << name;
}

} // namespace
