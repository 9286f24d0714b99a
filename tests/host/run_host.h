#pragma once
// Runs the built `glimmerbrook` for the host tests: no shell in between, standard input
// from a string, standard output and error collected, each run in a fresh temporary folder.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#ifndef GB_HOST_EXE
#error "GB_HOST_EXE names the glimmerbrook executable under test"
#endif

extern char** environ;

namespace test {

struct HostRun {
    int status = -1;
    std::string out, err;
};

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// A temporary folder removed at the end of the test.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gb-host-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// `env` entries ("NAME=value") are added to the test's own environment.
inline HostRun runProgram(const std::vector<std::string>& args, const std::string& input, const TempFolder& dir,
                          const std::vector<std::string>& env = {}) {
    const auto in = dir / "stdin.txt", out = dir / "stdout.txt", err = dir / "stderr.txt";
    writeFile(in, input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Each run works in its own folder: what a script's capture lines write there cannot
    // meet another test's files of the same name.
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    HostRun run;
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        // A wait cut short by a signal has no status to read: a 0 there is no exit status.
        int wstatus = 0;
        pid_t waited;
        while ((waited = waitpid(pid, &wstatus, 0)) < 0 && errno == EINTR) {}
        if (waited == pid) run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

// glimmerbrook with a data folder of its own in `dir` and the given arguments.
inline HostRun runHost(std::vector<std::string> args, const TempFolder& dir, const std::string& input = "") {
    args.insert(args.begin(), {GB_HOST_EXE, "--data", (dir / "data").string()});
    return runProgram(args, input, dir);
}

// Headless run of a script given as text, its trace on standard output.
inline HostRun playScript(const std::string& script, const TempFolder& dir, std::vector<std::string> extra = {}) {
    writeFile(dir / "test.script", script);
    std::vector<std::string> args = {"--headless", "--script", (dir / "test.script").string(), "--trace", "-",
                                     "--seed", "7"};
    args.insert(args.end(), extra.begin(), extra.end());
    return runHost(args, dir);
}

inline std::vector<nlohmann::json> traceEvents(const std::string& text) {
    std::vector<nlohmann::json> events;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) events.push_back(nlohmann::json::parse(line));
    return events;
}

inline std::vector<nlohmann::json> eventsOf(const std::vector<nlohmann::json>& all, const std::string& ev) {
    std::vector<nlohmann::json> out;
    for (const auto& e : all)
        if (e.value("ev", "") == ev) out.push_back(e);
    return out;
}

} // namespace test
