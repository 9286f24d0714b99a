#pragma once
// A stage for game tests: the engine stage with in-memory stored settings, silent audio,
// the asset pack on the search paths and a recording stand-in for the Java shell.
#include <string>
#include <vector>

#include "base/bridge.h"
#include "engine/audio.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "support/stage.h"

namespace test {

class GameStage : public Stage {
public:
    GameStage() : settings(":memory:") {
        engine::setSettings(&settings);
        // As the start scene leaves them: music and effects on.
        settings.setBool("soundState", true);
        settings.setBool("effectState", true);
        engine::setAudio(&audio);
        files.setRoot(GB_SOURCE_ASSETS);
        files.addRoot(GB_GENERATED_ASSETS);
        for (const char* path : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"})
            files.addSearchPath(path);
        engine::setFiles(&files);
        engine::shellLink().setShell([this](const std::string& json) { sent.push_back(json); });
        bridge::install();
    }
    ~GameStage() {
        director.end();
        bridge::removeCallbacksInGroup("AdSelectors");
        bridge::removeCallbacksInGroup("bannerSel");
        engine::shellLink().setShell(nullptr);
        engine::setFiles(nullptr);
        engine::setAudio(nullptr);
        engine::setSettings(nullptr);
    }
    // Names of the messages sent to the shell, in order.
    std::vector<std::string> sentNames() const {
        std::vector<std::string> names;
        for (auto& s : sent) names.push_back(engine::Json::parse(s)["calling_method_name"].get<std::string>());
        return names;
    }
    void shell(const std::string& name, const engine::Json& params = nullptr) {
        engine::Json j = {{"calling_method_name", name}, {"calling_method_params", params}};
        engine::shellLink().callNative(j.dump());
    }
    void seconds(double s) { director.run(s); }

    engine::Settings settings;
    engine::SilentAudio audio;
    engine::Files files;
    std::vector<std::string> sent;
};

} // namespace test
