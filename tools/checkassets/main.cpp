// checkassets: plays every story script in the headless host and lists, scene by scene,
// every file, node and animation that the game looked up and the asset pack lacks.
//
//   checkassets [--host EXE] [--story DIR] [--assets DIR] [SCRIPT...]
//
// Exit status: 0 when nothing is missing, 1 when something is, 2 when a script does not
// play through (or there is none to play).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#ifndef GB_HOST_EXE
#define GB_HOST_EXE "glimmerbrook"
#endif
#ifndef GB_STORY_DIR
#define GB_STORY_DIR "story"
#endif

extern char** environ;

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

struct Config {
    std::string host = GB_HOST_EXE;
    std::string story = GB_STORY_DIR;
    std::string assets;
    std::vector<std::string> scripts;
};

struct Missing {
    std::string kind, name, where;
};

struct Played {
    int status = -1;
    // In the order the scenes came on; a scene that comes back is listed once.
    std::vector<std::pair<std::string, std::vector<Missing>>> scenes;
    size_t count = 0;
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "gb-checkassets-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    bool ok() const { return !path_.empty(); }
    fs::path operator/(const char* name) const { return path_ / name; }

private:
    fs::path path_;
};

// Runs the host without a shell in between; its standard output is dropped, its errors
// pass through, so a script that fails says why.
int runHost(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "checkassets: cannot run %s\n", args[0].c_str());
        return 127;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A level's own script, story/levelN.script, is played from that level (--start N), as
// the map and menu that lead there need not be built yet.
std::string startLevelOf(const std::string& script) {
    const std::string stem = fs::path(script).stem().string();
    if (stem.rfind("level", 0) != 0 || stem.size() < 6 || stem.size() > 7) return "";
    const std::string digits = stem.substr(5);
    if (!std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return "";
    const int n = std::stoi(digits);
    return n >= 1 && n <= 10 && digits[0] != '0' ? digits : "";
}

Played play(const Config& config, const std::string& script) {
    Played result;
    TempFolder temp;
    if (!temp.ok()) {
        std::fprintf(stderr, "checkassets: cannot make a temporary folder\n");
        return result;
    }
    const std::string trace = (temp / "trace.jsonl").string();
    std::vector<std::string> args = {config.host, "--headless", "--script", script, "--trace", trace,
                                     "--seed", "1", "--data", (temp / "data").string()};
    if (!config.assets.empty()) args.insert(args.end(), {"--assets", config.assets});
    if (std::string level = startLevelOf(script); !level.empty()) args.insert(args.end(), {"--start", level});
    result.status = runHost(args);

    std::ifstream in(trace);
    std::string line, scene = "(start-up)";
    auto bucket = [&](const std::string& name) -> std::vector<Missing>& {
        for (auto& [n, list] : result.scenes)
            if (n == name) return list;
        result.scenes.emplace_back(name, std::vector<Missing>{});
        return result.scenes.back().second;
    };
    // A scene is built in the frame in which its change starts, before its `scene` event:
    // what goes missing in that frame belongs to the scene that comes on.
    std::vector<Missing> thisFrame;
    double frameTime = -1;
    auto settle = [&](const std::string& owner) {
        for (auto& m : thisFrame) bucket(owner).push_back(std::move(m));
        thisFrame.clear();
    };
    while (std::getline(in, line)) {
        Json e = Json::parse(line, nullptr, false);
        if (!e.is_object()) continue;
        const double t = e.value("t", 0.0);
        if (t != frameTime) {
            settle(scene);
            frameTime = t;
        }
        const std::string ev = e.value("ev", "");
        if (ev == "scene") {
            scene = e.value("name", "?");
            settle(scene);
        } else if (ev == "missing") {
            thisFrame.push_back({e.value("kind", "?"), e.value("name", "?"), e.value("where", "?")});
            ++result.count;
        }
    }
    settle(scene);
    return result;
}

bool parseArgs(int argc, char** argv, Config& c) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (a == "--host") {
            if (!value(c.host)) return false;
        } else if (a == "--story") {
            if (!value(c.story)) return false;
        } else if (a == "--assets") {
            if (!value(c.assets)) return false;
        } else if (!a.empty() && a[0] == '-') {
            return false;
        } else {
            c.scripts.push_back(a);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Config config;
    if (!parseArgs(argc, argv, config)) {
        std::fprintf(stderr, "usage: checkassets [--host EXE] [--story DIR] [--assets DIR] [SCRIPT...]\n");
        return 2;
    }
    if (config.scripts.empty()) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(config.story, ec))
            if (e.path().extension() == ".script") config.scripts.push_back(e.path().string());
        std::sort(config.scripts.begin(), config.scripts.end());
    }
    if (config.scripts.empty()) {
        std::fprintf(stderr, "checkassets: no *.script in %s\n", config.story.c_str());
        return 2;
    }

    size_t missing = 0;
    bool failed = false;
    for (const auto& script : config.scripts) {
        Played p = play(config, script);
        missing += p.count;
        if (p.status != 0) {
            failed = true;
            std::printf("%s: did not play through (exit status %d)\n", script.c_str(), p.status);
        } else if (p.count == 0) {
            std::printf("%s: nothing missing\n", script.c_str());
        } else {
            std::printf("%s: %zu missing\n", script.c_str(), p.count);
        }
        for (const auto& [scene, list] : p.scenes) {
            std::printf("  %s\n", scene.c_str());
            for (const auto& m : list)
                std::printf("    missing %s \"%s\" in %s\n", m.kind.c_str(), m.name.c_str(), m.where.c_str());
        }
    }
    std::printf("%zu script(s), %zu missing\n", config.scripts.size(), missing);
    if (failed) return 2;
    return missing ? 1 : 0;
}
