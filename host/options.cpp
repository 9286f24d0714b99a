/*
 * Turns the command line into Options, or into one line saying what is wrong. parseOptions() walks
 * the arguments, finds each name in the table of rules(), settles whether its value is after an
 * '=' or in the next argument, and lets the rule's handler check and store it. The first error
 * ends the walk. checkCombination() runs after the last argument, because options may come in any
 * order and one may need or exclude another.
 */
#include "host/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <string_view>

namespace host {

namespace {

// The whole text has to be the number: from_chars stops at the first character that doesn't fit,
// so "12px" fails the end test. Blanks and a plus sign in front are refused as well, and the
// locale plays no part. out may already hold 12 when the answer is false, so it is only good after
// true.
template <typename T>
bool parseNumber(std::string_view text, T& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "800x600" splits at the x into 800 and 600. A second x stays in the height, as in "800x600x2",
// and fails there. w and h may have been written even when this returns false.
bool parseScreen(std::string_view text, int& w, int& h) {
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    if (!parseNumber(text.substr(0, x), w) || !parseNumber(text.substr(x + 1), h)) return false;
    // Screenshots are drawn at this size, so keep it to something a machine can hold.
    return w >= 16 && h >= 16 && w <= 8192 && h <= 8192;
}

// isalnum needs a value an unsigned char can hold; a byte above 127 may be negative as a plain
// char.
bool isHostNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_'; }

using Handler = std::function<std::string(Options&, const std::string&)>;

// One row of the command line. apply gets the options and the value (empty for a flag) and returns
// the complaint, or an empty string for success; parseOptions() puts the option's name in front.
struct OptionRule {
    const char* name;
    bool takesValue;
    Handler apply;
};

const std::vector<OptionRule>& rules() {
    static const std::vector<OptionRule> table = {
        {"--headless", false, [](Options& o, const std::string&) { o.headless = true; return std::string(); }},
        {"--help", false, [](Options& o, const std::string&) { o.help = true; return std::string(); }},
        {"-h", false, [](Options& o, const std::string&) { o.help = true; return std::string(); }},
        {"--version", false, [](Options& o, const std::string&) { o.version = true; return std::string(); }},
        {"--script", true, [](Options& o, const std::string& v) { o.script = v; return std::string(); }},
        {"--assets", true, [](Options& o, const std::string& v) { o.assets = v; return std::string(); }},
        {"--data", true, [](Options& o, const std::string& v) { o.data = v; return std::string(); }},
        {"--trace", true, [](Options& o, const std::string& v) { o.trace = v; return std::string(); }},
        {"--shots", true, [](Options& o, const std::string& v) { o.shots = v; return std::string(); }},
        {"--contact-sheet", true, [](Options& o, const std::string& v) { o.contactSheet = v; return std::string(); }},
        {"--seed", true,
         [](Options& o, const std::string& v) {
             uint64_t n = 0;
             // Read as unsigned, so a minus sign doesn't parse and "-1" is refused, not wrapped
             // round to a huge seed.
             if (!parseNumber(std::string_view(v), n)) return "expected a whole number 0 or more, got '" + v + "'";
             o.seed = n;
             return std::string();
         }},
        {"--screen", true,
         [](Options& o, const std::string& v) {
             if (!parseScreen(v, o.screenWidth, o.screenHeight))
                 return "expected WxH (16 to 8192 pixels each), got '" + v + "'";
             // Needed because --screen 960x640 leaves the same numbers as the default.
             o.screenGiven = true;
             return std::string();
         }},
        {"--promo-host", true,
         [](Options& o, const std::string& v) {
             if (!isHostAndPort(v)) return "expected HOST or HOST:PORT, got '" + v + "'";
             o.promoHost = v;
             return std::string();
         }},
        {"--privacy-host", true,
         [](Options& o, const std::string& v) {
             if (!isHostAndPort(v)) return "expected HOST or HOST:PORT, got '" + v + "'";
             o.privacyHost = v;
             return std::string();
         }},
        {"--shell", true,
         [](Options& o, const std::string& v) {
             // ShellMode::External has no word here; the phone host sets it in its own options.
             if (v == "auto") o.shell = ShellMode::Auto;
             else if (v == "manual") o.shell = ShellMode::Manual;
             else return "expected auto or manual, got '" + v + "'";
             return std::string();
         }},
        {"--renderer", true,
         [](Options& o, const std::string& v) {
             if (v == "software") o.renderer = RendererKind::Software;
             else if (v == "gles") o.renderer = RendererKind::Gles;
             else return "expected software or gles, got '" + v + "'";
             return std::string();
         }},
        {"--start", true,
         [](Options& o, const std::string& v) {
             int n = 0;
             if (!parseNumber(std::string_view(v), n) || n < 1 || n > 10)
                 return "expected a level from 1 to 10, got '" + v + "'";
             o.startLevel = n;
             return std::string();
         }},
        {"--banner", true,
         [](Options& o, const std::string& v) {
             int n = 0;
             if (!parseNumber(std::string_view(v), n) || n < 0 || n > 1000)
                 return "expected a height in pixels from 0 to 1000, got '" + v + "'";
             // A height of 0 is still stored, and checkCombination() tells it from no --banner at
             // all.
             o.banner = n;
             return std::string();
         }},
        {"--fullscreen", false, [](Options& o, const std::string&) { o.fullscreen = true; return std::string(); }},
        {"--windowed", false, [](Options& o, const std::string&) { o.fullscreen = false; return std::string(); }},
        {"--mute", false, [](Options& o, const std::string&) { o.mute = true; return std::string(); }},
        {"--audio-backend", true,
         [](Options& o, const std::string& v) {
             if (v == "mixer") o.audioBackend = AudioBackend::Mixer;
             else if (v == "phone") o.audioBackend = AudioBackend::Phone;
             else return "expected mixer or phone, got '" + v + "'";
             return std::string();
         }},
        {"--audio-file", true,
         [](Options& o, const std::string& v) {
             // An empty name would read as "not asked for" later on, so --audio-file= is refused
             // here.
             if (v.empty()) return std::string("expected a file name");
             o.audioFile = v;
             return std::string();
         }},
        {"--verbose", false, [](Options& o, const std::string&) { o.verbose = true; return std::string(); }},
        {"--record", true,
         [](Options& o, const std::string& v) {
             if (v.empty()) return std::string("expected a file name");
             o.record = v;
             return std::string();
         }},
        {"--quit-after", true,
         [](Options& o, const std::string& v) {
             double s = 0;
             // from_chars reads "inf" and "nan" as numbers, hence isfinite. Negative is refused
             // because it means never; 0 counts as given.
             if (!parseNumber(std::string_view(v), s) || !std::isfinite(s) || s < 0)
                 return "expected seconds (0 or more), got '" + v + "'";
             o.quitAfter = s;
             return std::string();
         }},
    };
    return table;
}

// What only makes sense in one of the two modes.
std::string checkCombination(const Options& o) {
    // Help and version win over a bad combination, but not over an unknown option or a bad value,
    // which have ended parsing before this.
    if (o.help || o.version) return {};
    if (o.headless && o.script.empty()) return "--headless needs --script FILE (or --script - for standard input)";
    if (!o.script.empty() && !o.record.empty()) return "--record writes what is played by hand, not a --script";
    if (!o.contactSheet.empty() && o.shots.empty()) return "--contact-sheet needs --shots DIR";
    // Without --headless, --shots only names the folder that --contact-sheet reads.
    if (!o.headless && !o.shots.empty() && o.contactSheet.empty()) return "--shots works only with --headless";
    if (!o.headless && o.renderer == RendererKind::Gles) return "--renderer gles draws only with --headless";
    if (o.headless && o.quitAfter >= 0) return "--quit-after works only in the window";
    if (o.headless && o.banner) return "--banner works only in the window (headless, the shell answers as the script says)";
    // The first test asks whether either option was given, the second which one, so --windowed is
    // refused headless too although it holds false.
    if (o.headless && o.fullscreen) return *o.fullscreen ? "--fullscreen works only in the window" : "--windowed works only in the window";
    if (!o.audioFile.empty() && o.audioBackend != AudioBackend::Phone)
        return "--audio-file needs --audio-backend phone (it writes what that backend plays)";
    if (o.headless && !o.record.empty()) return "--record works only in the window (headless runs play a script)";
    return {};
}

} // namespace

// Checks the form of the text only, without looking the host up. "[::1]:8080" takes the bracket
// branch, with "::1" inside and 8080 as the port; "localhost:80" takes the other and splits at the
// colon.
bool isHostAndPort(const std::string& text) {
    std::string_view s(text);
    std::string_view host = s, port;
    if (!s.empty() && s.front() == '[') {
        size_t close = s.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        for (char c : s.substr(1, close - 1))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        std::string_view rest = s.substr(close + 1);
        if (!rest.empty()) {
            // Behind the bracket comes a colon with a port, or nothing at all: "[::1]80" and
            // "[::1]:" fail.
            if (rest.front() != ':') return false;
            port = rest.substr(1);
            if (port.empty()) return false;
        }
        host = {};
    } else {
        // The first colon splits, so an IPv6 address without brackets fails: "::1" leaves the host
        // empty, and "fe80::1" leaves ":1" as the port, which is no number.
        size_t colon = s.find(':');
        if (colon != std::string_view::npos) {
            host = s.substr(0, colon);
            port = s.substr(colon + 1);
            if (port.empty()) return false;
        }
        if (host.empty() || host.size() > 253) return false;
        for (char c : host)
            if (!isHostNameChar(c)) return false;
    }
    // An empty port means that no colon was given, since both branches have refused a colon with
    // nothing behind it. When there is one, 0 and 65536 are refused.
    if (!port.empty()) {
        int p = 0;
        if (!parseNumber(port, p) || p < 1 || p > 65535) return false;
    }
    return true;
}

// On an error the options read so far are still in the result, so callers have to ask ok() before
// they use them.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions result;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        // Only names with two dashes split, and at the first '=': "--data=a=b" gives --data the
        // value "a=b", while "-h=1" stays whole and is unknown.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        const OptionRule* rule = nullptr;
        // Names must match in full; no shortened form is accepted. The names in the table differ,
        // so at most one row matches.
        for (const auto& r : rules())
            if (arg == r.name) rule = &r;
        if (!rule) {
            result.error = arg.rfind("-", 0) == 0 ? "unknown option '" + arg + "' (see --help)"
                                                  : "unexpected argument '" + arg + "' (see --help)";
            return result;
        }
        if (rule->takesValue && !inlineValue) {
            if (i + 1 >= args.size()) {
                result.error = arg + " needs a value";
                return result;
            }
            // The next argument is taken as it is, dashes and all: "--script -" needs that, and
            // "--data --mute" names a folder "--mute". The step past it keeps it from being read
            // as an option.
            value = args[++i];
        } else if (!rule->takesValue && inlineValue) {
            // A flag with a value, such as --mute=1, is refused rather than having the value
            // dropped.
            result.error = arg + " takes no value";
            return result;
        }
        // A repeated option runs its handler again, so the last value stays: --fullscreen
        // --windowed ends windowed.
        if (std::string why = rule->apply(result.options, value); !why.empty()) {
            result.error = arg + ": " + why;
            return result;
        }
    }
    result.error = checkCombination(result.options);
    return result;
}

ParsedOptions parseOptions(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseOptions(args);
}

// Written by hand apart from rules(), so a change to an option or a limit there has to be made
// here as well.
const char* usageText() {
    return "usage: glimmerbrook [options]                   play in a window\n"
           "       glimmerbrook --headless --script FILE   play a script without a window (- = stdin)\n"
           "       glimmerbrook --script FILE              watch a script play in the window, in real time\n"
           "       glimmerbrook --contact-sheet FILE --shots DIR   a sheet of the screenshots in DIR\n"
           "options:\n"
           "  --assets DIR          root of the asset folders (default: the asset pack of the build)\n"
           "  --data DIR            the app's writable folder (default: $XDG_DATA_HOME/glimmerbrook)\n"
           "  --trace FILE          write the trace as JSON Lines to FILE (- = standard output)\n"
           "  --seed N              seed of every random draw (default: from the clock)\n"
           "  --screen WxH          screen size the game is told (default 960x640)\n"
           "  --promo-host H[:P]    host of the promotion server (default: none)\n"
           "  --privacy-host H[:P]  host of the privacy page (default: none)\n"
           "  --shell auto|manual   how the stand-in Java shell answers (window: auto; headless or with a script: manual)\n"
           "  --shots DIR           headless: a screenshot at every scene change and capture line\n"
           "  --contact-sheet FILE  after the run: one PNG with a thumbnail of every shot in --shots\n"
           "  --renderer software|gles  headless: draw with SDL's software renderer (default) or\n"
           "                        OpenGL ES 2 through EGL, as the phone does\n"
           "  --start N             hand over straight to level N (1 to 10)\n"
           "  --quit-after S        window: end cleanly after S seconds\n"
           "  --banner HEIGHT       window: the stand-in shell reports a banner this many pixels high\n"
           "                        (default: no banner, as a desktop has no ad network)\n"
           "  --fullscreen          window: start fullscreen (F11 switches)\n"
           "  --windowed            window: start in a window (default: as the last run ended)\n"
           "  --mute                no sound at all, stored settings untouched (M switches in the window)\n"
           "  --audio-backend mixer|phone  what plays the sound: SDL_mixer, or OpenAL Soft as on the\n"
           "                        phone (default mixer)\n"
           "  --audio-file FILE     phone backend: also write what is played as a WAV file\n"
           "  --record FILE         window: write what is played as a script for --headless --script\n"
           "  --verbose             print the game's log lines on standard error\n"
           "  -h, --help            print this help and exit\n"
           "  --version             print the version and exit\n"
           "keys in the window: mouse = finger, Esc or Backspace = back key (the exit dialog),\n"
           "F11 = fullscreen, M = sound\n";
}

// GB_VERSION has to be a string literal: the compiler joins it to the one before it.
const char* versionText() { return "glimmerbrook " GB_VERSION; }

} // namespace host
