// The replay command a recording prints runs as printed, in a shell, without reading or
// changing the player's own stored settings, and two replays of it play the same.
#include <gtest/gtest.h>

#include "host/recorder.h"
#include "host/run_host.h"

namespace {

namespace fs = std::filesystem;

TEST(Recording, ItsReplayCommandUsesAFreshDataFolderEachTime) {
    test::TempFolder dir;
    host::Options options;
    options.startLevel = 2;
    const std::string header = host::recordingHeader(options, 11);
    const std::string prefix = "Replay: glimmerbrook ";
    const size_t at = header.find(prefix);
    ASSERT_NE(at, std::string::npos) << header;
    std::string command = header.substr(at + prefix.size());
    command = command.substr(0, command.find('\n'));
    EXPECT_NE(command.find("--seed 11 --start 2"), std::string::npos) << command;
    // FILE stands in the printed command for the script's path. If it were absent, find would give
    // npos and replace would throw.
    command.replace(command.find("FILE"), 4, (dir / "rec.script").string());

    test::writeFile(dir / "rec.script", "wait 2\n");
    fs::create_directories(dir / "tmp");
    const fs::path player = dir / "player";
    // The test never creates the player folder, so finding none at the end shows that the replays
    // did not make one. Temporary folders go under tmp, where they can be counted.
    const std::vector<std::string> env = {"XDG_DATA_HOME=" + player.string(), "TMPDIR=" + (dir / "tmp").string()};
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        // The trace goes to standard output, so run.out holds it for the comparison of the two
        // replays.
        const std::string line = std::string(GB_HOST_EXE) + " " + command + " --trace -";
        test::HostRun run = test::runProgram({"/bin/sh", "-c", line}, "", dir, env);
        ASSERT_EQ(run.status, 0) << line << "\n" << run.err;
        traces[i] = run.out;
    }
    // If nothing were stored, the check on the player's folder would pass without proving
    // anything.
    EXPECT_NE(traces[0].find("\"ev\":\"setting\""), std::string::npos) << "the replay stores settings";
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_FALSE(fs::exists(player)) << "the player's own data folder is not touched";
    // Two replays must leave two entries; a shared folder would leave one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "tmp"), fs::directory_iterator()), 2)
        << "each replay had a folder of its own";
}

} // namespace
