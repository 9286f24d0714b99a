// The fixture of the playthrough tests: plays the script named by $GB_PLAYTHROUGH into
// $GB_PLAYTHROUGHS, once per test run, for every case that reads it (playthrough.h).
#include <cstdlib>

#include "game/playthrough.h"

TEST(PlaythroughRecord, PlaysTheScriptOnce) {
    const char* key = std::getenv("GB_PLAYTHROUGH");
    const char* folder = std::getenv("GB_PLAYTHROUGHS");
    if (!key || !folder)
        GTEST_SKIP() << "ctest runs this as the fixture of a playthrough";
    ASSERT_TRUE(playthrough::record(key, std::filesystem::path(folder) / key)) << "no script is called " << key;
}
