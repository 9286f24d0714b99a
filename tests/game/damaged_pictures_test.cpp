// One damaged picture never makes a level impossible: each level's script, played with one
// of the pictures its steps touch cut short, garbage, empty or missing, still reaches the
// level's end. The picture is reported and shown as a stand-in of the size the pack gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#define GB_HOST_EXE GB_BUILD_DIR "/host/glimmerbrook"
#include "host/run_host.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

enum class Damage { CutShort, Garbage, Empty, Missing };

struct Case {
    int level;
    const char* picture;
    Damage damage;
};

// How a level ends: its level-complete popup, or the scene it hands over to.
std::string endOf(int level) {
    switch (level) {
    case 4: return "GamePlaySceneTailorShop";   // make-up is left by its next button
    case 6: return "GamePlaySceneCrownMaking";  // so is dress-up
    case 10: return "GamePlaySceneSelection";   // the party anew after its photo, then its home
    default: return "LevelUp";
    }
}

// Pictures that the steps of each level touch or drag: a tool, a target, a button.
const Case kCases[] = {
    {1, "invitation/btnCard.png", Damage::CutShort},       {1, "invitation/pencil2.png", Damage::Garbage},
    {1, "invitation/stamp.png", Damage::Missing},          {2, "spa/maskBowl.png", Damage::Empty},
    {2, "spa/towel.png", Damage::CutShort},                {2, "spa/rubHand.png", Damage::Missing},
    {3, "hairStyling/oil.png", Damage::Garbage},           {3, "hairStyling/cutKit.png", Damage::Empty},
    {3, "HairColour/1/Small/2.png", Damage::CutShort},     {4, "MakeUp/btn2.png", Damage::Missing},
    {4, "MakeUp/pageDown.png", Damage::Garbage},           {5, "tailor/chalk.png", Damage::CutShort},
    {5, "tailor/machineButton.png", Damage::Empty},        {5, "tailor/key4.png", Damage::Missing},
    {6, "DressUp/btn3.png", Damage::CutShort},             {6, "MakeUp/pageUp.png", Damage::Empty},
    {7, "crown/hammer.png", Damage::Garbage},              {7, "crown/stone.png", Damage::CutShort},
    {7, "crown/btn2.png", Damage::Missing},                {8, "NeckleMaking/stone.png", Damage::Garbage},
    {8, "NeckleMaking/btn2.png", Damage::CutShort},        {8, "NeckleMaking/Appleditem2/1.png", Damage::Empty},
    {9, "food/deco3.png", Damage::CutShort},               {9, "food/knife.png", Damage::Missing},
    {9, "food/nuggetPlate.png", Damage::Garbage},          {10, "party/sponge.png", Damage::Empty},
    {10, "party/eating/cake.png", Damage::CutShort},       {10, "camera.png", Damage::Garbage},
};

// The build's pack (scene files and generated pictures) as one folder of links, in which
// one picture can be damaged without touching the pack itself.
fs::path linkedPack(const fs::path& into) {
    for (const fs::path& root : {fs::path(GB_SOURCE_ASSETS), fs::path(GB_GENERATED_ASSETS)}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const fs::path link = into / fs::relative(entry.path(), root);
            if (entry.is_directory()) fs::create_directories(link);
            else if (!fs::exists(link)) fs::create_symlink(fs::absolute(entry.path()), link);
        }
    }
    return into;
}

void damage(const fs::path& picture, Damage how) {
    const std::string whole = test::readFile(picture);
    fs::remove(picture);
    switch (how) {
    case Damage::CutShort: test::writeFile(picture, whole.substr(0, whole.size() / 2)); break;
    case Damage::Garbage: test::writeFile(picture, std::string(whole.size(), '\x5a')); break;
    case Damage::Empty: test::writeFile(picture, ""); break;
    case Damage::Missing: break;
    }
}

// The last scene the trace names, and whether the last dump shows the popup.
struct Ending {
    std::string scene;
    bool popup = false;
};

bool hasPopup(const json& node) {
    if (node.value("name", "") == "LevelUp" && node.value("visible", false)) return true;
    for (const json& child : node.value("children", json::array()))
        if (hasPopup(child)) return true;
    return false;
}

Ending endingOf(const std::string& trace) {
    Ending ending;
    for (const json& e : test::traceEvents(trace)) {
        if (e["ev"] == "scene") ending.scene = e["name"];
        if (e["ev"] == "dump") ending.popup = hasPopup(e["tree"]);
    }
    return ending;
}

class DamagedPicture : public testing::TestWithParam<Case> {};

TEST_P(DamagedPicture, TheLevelStillReachesItsEnd) {
    const Case& c = GetParam();
    test::TempFolder dir;
    const fs::path pack = linkedPack(dir / "pack");
    const fs::path picture = pack / c.picture;
    ASSERT_TRUE(fs::exists(picture)) << "the pack no longer has " << c.picture << ": choose another";
    damage(picture, c.damage);

    const std::string level = std::to_string(c.level);
    test::HostRun run = test::runHost({"--headless", "--script", GB_SOURCE_ASSETS "/../story/level" + level + ".script",
                                       "--start", level, "--seed", "1", "--assets", pack.string(), "--trace", "-"},
                                      dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"picture \\\"" + std::string(c.picture) + "\\\" is shown as a stand-in\""),
              std::string::npos)
        << "the damaged picture was never asked for: choose another";
    Ending ending = endingOf(run.out);
    if (endOf(c.level) == "LevelUp") EXPECT_TRUE(ending.popup) << "the level-complete popup never came";
    else EXPECT_EQ(ending.scene, endOf(c.level));
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    static const char* const damages[] = {"CutShort", "Garbage", "Empty", "Missing"};
    std::string name = "Level" + std::to_string(info.param.level) + "_";
    for (const char* p = info.param.picture; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + "_" + damages[int(info.param.damage)];
}

INSTANTIATE_TEST_SUITE_P(EachLevel, DamagedPicture, testing::ValuesIn(kCases), caseName);

} // namespace
