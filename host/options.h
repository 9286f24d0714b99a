#pragma once
// The command line of `glimmerbrook` (docs/script-and-trace.md lists every option).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// External: the real Java shell sits at the far end (the phone's native library).
enum class ShellMode { Auto, Manual, External };
// Mixer: SDL2_mixer. Phone: OpenAL Soft and libmpg123, as the phone's native library plays.
enum class AudioBackend { Mixer, Phone };

// What draws the frames: SDL's software renderer, or OpenGL ES 2 through EGL (the phone's).
enum class RendererKind { Software, Gles };

struct Options {
    bool headless = false;
    std::string script;       // a file, or "-" for standard input; headless only
    std::string assets;       // empty: the asset pack of the build
    std::string data;         // empty: the user's data folder
    std::string trace;        // empty: no trace; "-": standard output
    std::optional<uint64_t> seed;  // none: from the clock
    int screenWidth = 960;
    int screenHeight = 640;
    bool screenGiven = false; // --screen was on the command line (the window takes its size)
    std::string promoHost;
    std::string privacyHost;
    std::optional<ShellMode> shell;  // none: auto in the window, manual headless
    std::string shots;        // headless: folder of screenshots
    RendererKind renderer = RendererKind::Software;  // headless: what draws the frames
    int startLevel = 0;       // 0: the normal start
    double quitAfter = -1;    // window: end after that many seconds (negative: never)
    std::string contactSheet; // a sheet of every screenshot in the shots folder
    std::optional<int> banner; // window: the banner height the stand-in shell reports (none: no banner)
    std::optional<bool> fullscreen; // window: --fullscreen or --windowed (none: as the last run left it)
    bool mute = false;        // no sound at all; stored settings untouched
    AudioBackend audioBackend = AudioBackend::Mixer;
    std::string audioFile;    // phone backend: write what is played as a WAV file
    std::string record;       // window: write what is played as a headless script
    bool verbose = false;     // the game's log lines on standard error too
    bool help = false;
    bool version = false;

    // A script drives the shell as well as the finger, in the window too.
    ShellMode shellMode() const {
        return shell.value_or(headless || !script.empty() ? ShellMode::Manual : ShellMode::Auto);
    }
};

struct ParsedOptions {
    Options options;
    std::string error;  // one line; empty when the command line is good
    bool ok() const { return error.empty(); }
};

ParsedOptions parseOptions(const std::vector<std::string>& args);
ParsedOptions parseOptions(int argc, char** argv);

// HOST or HOST:PORT with a host name, an IPv4 address or a bracketed IPv6 address.
bool isHostAndPort(const std::string& text);

const char* usageText();
// "glimmerbrook VERSION", the line --version prints.
const char* versionText();

} // namespace host
