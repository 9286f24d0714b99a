// assetgen: writes the placeholder pictures and sounds listed in a manifest.
//
//   assetgen [options] MANIFEST OUTPUT_DIR   generate every file into OUTPUT_DIR
//   assetgen --list MANIFEST                 check the manifest and list what it makes
//
// Errors are one line on standard error; the exit status is 1 for a bad manifest, 2 for
// bad arguments and 3 when a file cannot be drawn or written. The whole manifest is
// checked before anything is written.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <SDL2/SDL_image.h>

#include "tools/assetgen/fonts.h"
#include "tools/assetgen/manifest.h"
#include "tools/assetgen/picture.h"
#include "tools/assetgen/sound.h"
#include "tools/assetgen/svg.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Defaults hold for options that are not given. With `list` set, `output` stays empty and the font
// settings go unused.
struct Options {
    bool list = false;
    bool useEmoji = true;
    std::string emojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    std::string textFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::string manifest;
    std::string output;
};

constexpr const char* kUsage =
    "usage: assetgen [--no-emoji] [--emoji-font FILE] [--text-font FILE] MANIFEST OUTPUT_DIR\n"
    "       assetgen --list MANIFEST";

int usageError(const std::string& what) {
    std::cerr << "assetgen: " << what << "\n" << kUsage << "\n";
    return 2;
}

// Reports a failure of one output and hands back the exit status, so that generate can return the
// call's result directly.
int writeError(const std::string& name, const std::string& what) {
    std::cerr << "assetgen: error: " << name << ": " << what << "\n";
    return 3;
}

// Options and positional arguments may come in any order, and a later option replaces an earlier
// one. On false, `error` says why and `options` may be partly filled.
bool parseArgs(int argc, char** argv, Options& options, std::string& error) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves the loop past it, which is why
        // `i` is captured by reference. The value is taken as it stands, even if it begins with
        // two dashes.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (arg == "--list") options.list = true;
        else if (arg == "--no-emoji") options.useEmoji = false;
        else if (arg == "--emoji-font") { if (!value(options.emojiFont)) return false; }
        else if (arg == "--text-font") { if (!value(options.textFont)) return false; }
        else if (arg.starts_with("--")) { error = "unknown option " + arg; return false; }
        else positional.push_back(arg);
    }
    // The count is checked after the loop because --list may follow the manifest on the command
    // line.
    std::size_t wanted = options.list ? 1 : 2;
    if (positional.size() != wanted) {
        error = options.list ? "--list takes one manifest" : "need a manifest and an output folder";
        return false;
    }
    options.manifest = positional[0];
    if (!options.list) options.output = positional[1];
    return true;
}

// Ranges are already expanded here, so a numbered entry prints one line for each of its numbers.
void list(const Manifest& manifest) {
    for (const PictureDesc& p : manifest.pictures)
        std::printf("%s %dx%d\n", p.name.c_str(), p.width, p.height);
    for (const SoundDesc& s : manifest.sounds) std::printf("%s %.2fs\n", s.name.c_str(), s.duration);
}

// The drawings sit in art/ beside the manifest.
fs::path artFolder(const std::string& manifest) { return fs::path(manifest).parent_path() / "art"; }

bool writeBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // If the file did not open, the stream is already in a failed state and this write does
    // nothing, so the one test at the end covers the open as well.
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Characters the fonts lack are mistakes in the manifest: they are reported before
// anything is written.
bool fontsCover(const Manifest& manifest, const Fonts& fonts, const std::string& manifestPath) {
    // Stops at the first layer the fonts cannot draw. Without pictures there is nothing to test,
    // which is why generate may leave the fonts unopened in that case.
    for (const PictureDesc& picture : manifest.pictures) {
        for (const Layer& layer : picture.layers) {
            if (layer.kind == LayerKind::Art) continue;
            bool emoji = layer.kind == LayerKind::Emoji;
            const std::string& what = emoji ? layer.emoji : layer.text;
            if (emoji ? fonts.hasEmoji(what) : fonts.hasText(what)) continue;
            std::cerr << "assetgen: error: " << manifestPath << ": picture \"" << picture.name
                      << "\": the font has no glyph for \"" << what << "\"\n";
            return false;
        }
    }
    return true;
}

// Every drawing the manifest names must read and hold its parts, and every drawing of
// the art folder must be used by some picture (one left over is a name the game does
// not know).
bool artChecks(const Manifest& manifest, SvgLibrary& art) {
    // Holds paths relative to the art folder, spelled as in the manifest, for the search for
    // leftover drawings further down.
    std::set<std::string> used;
    for (const PictureDesc& picture : manifest.pictures) {
        for (const Layer& layer : picture.layers) {
            if (layer.kind != LayerKind::Art) continue;
            used.insert(layer.art.file);
            std::string error = art.check(layer.art, picture.width, picture.height);
            if (error.empty()) continue;
            std::cerr << "assetgen: error: " << error << " (picture \"" << picture.name << "\")\n";
            return false;
        }
    }
    // With an error code, a missing art folder gives an empty iteration instead of an exception,
    // so a manifest without drawings needs no such folder.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(art.folder(), ec)) {
        if (entry.path().extension() != ".svg") continue;
        // Brought to the manifest's form, relative and with forward slashes: art/birds/owl.svg
        // becomes "birds/owl.svg". Names in the manifest cannot hold empty, "." or ".." parts, so
        // a plain string comparison is enough.
        std::string file = fs::relative(entry.path(), art.folder()).generic_string();
        if (used.count(file)) continue;
        std::cerr << "assetgen: error: " << entry.path().string()
                  << ": no picture of the manifest is drawn from it\n";
        return false;
    }
    return true;
}

// Runs the checks first, then writes pictures, the size index and sounds, and stops at the first
// failure. The result is the exit status: 1 when fonts or drawings do not fit the manifest, 3
// through writeError, 0 when all is written. Files written before a failure stay in place.
int generate(const Manifest& manifest, const Options& options) {
    auto start = std::chrono::steady_clock::now();
    Fonts fonts;
    // A manifest of sounds alone can be built on a machine without the fonts.
    if (!manifest.pictures.empty()) {
        std::string error = fonts.open(options.emojiFont, options.textFont, options.useEmoji);
        if (!error.empty()) return writeError("fonts", error);
        // Only a warning, since pictures can still be drawn with discs; with --no-emoji the discs
        // were asked for and nothing is said.
        if (options.useEmoji && !fonts.emojiInColour())
            std::cerr << "assetgen: warning: " << options.emojiFont
                      << " does not draw colour emoji here; emoji are drawn as plain discs\n";
    }

    if (!fontsCover(manifest, fonts, options.manifest)) return 1;
    SvgLibrary art(artFolder(options.manifest));
    if (!artChecks(manifest, art)) return 1;

    const fs::path out = options.output;
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) return writeError(options.output, "cannot create the folder: " + ec.message());

    std::uintmax_t bytes = 0;
    for (const PictureDesc& picture : manifest.pictures) {
        const fs::path path = out / picture.name;
        // Names may contain folders, such as "birds/owl.png". The error code is not looked at: if
        // the folder is missing, savePng cannot open its file and reports the path.
        fs::create_directories(path.parent_path(), ec);
        std::string error;
        Image image = drawPicture(picture, fonts, art, error);
        if (!error.empty()) return writeError(picture.name, error);
        error = savePng(image, path);
        if (!error.empty()) return writeError(picture.name, error);
        bytes += fs::file_size(path, ec);
    }
    // The game's index of what size each picture is, for a stand-in where one is damaged.
    {
        // Names go into the JSON without escaping. That works because isSafeAssetName refuses
        // quotes, backslashes and control characters; loosening that rule means escaping them
        // here.
        std::ofstream index(out / "picture-sizes.json", std::ios::trunc);
        index << "{";
        // The separator comes before each entry: a bare newline for the first and a comma with a
        // newline from then on, so no comma trails after the last.
        const char* comma = "\n";
        for (const PictureDesc& picture : manifest.pictures) {
            index << comma << "\"" << picture.name << "\": [" << picture.width << ", " << picture.height << "]";
            comma = ",\n";
        }
        index << "\n}\n";
        if (!index) return writeError("picture-sizes.json", "cannot write " + (out / "picture-sizes.json").string());
    }
    for (const SoundDesc& sound : manifest.sounds) {
        const fs::path path = out / sound.name;
        fs::create_directories(path.parent_path(), ec);
        std::string error;
        std::vector<unsigned char> mp3 = encodeMp3(synthesize(sound), sound.rate, error);
        if (!error.empty()) return writeError(sound.name, error);
        if (!writeBytes(path, mp3)) return writeError(sound.name, "cannot write " + path.string());
        bytes += mp3.size();
    }

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The total counts pictures and sounds but not the size index, in megabytes of a million
    // bytes.
    std::printf("assetgen: wrote %zu pictures and %zu sounds (%.1f MB) to %s in %.1f s\n",
                manifest.pictures.size(), manifest.sounds.size(), static_cast<double>(bytes) / 1e6,
                options.output.c_str(), seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseArgs(argc, argv, options, error)) return usageError(error);

    Manifest manifest;
    // Parsing and expansion both happen inside loadManifest, so broken JSON and wrong values
    // arrive here alike; the messages lack the manifest's path, which is added here.
    try {
        manifest = loadManifest(options.manifest);
    } catch (const ManifestError& e) {
        std::cerr << "assetgen: error: " << options.manifest << ": " << e.what() << "\n";
        return 1;
    }
    // Listing comes after the whole manifest has been parsed and checked, but before fonts or
    // drawings are touched, so it works without either.
    if (options.list) {
        list(manifest);
        return 0;
    }
    int status = generate(manifest, options);
    // Runs after generate has returned, when its Fonts and SvgLibrary objects are already
    // destroyed.
    IMG_Quit();
    return status;
}
