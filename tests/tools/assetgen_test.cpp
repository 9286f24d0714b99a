// The asset generator, run as the build runs it: a separate program reading a manifest.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_mixer.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Runs the asset generator as a child process on manifests written into temporary folders, then
// judges it by its exit status, its error text and the files it leaves. The picture and sound
// tests decode those files with SDL and compare sizes, pixels, lengths and loudness. The bad-input
// tests expect a set exit status and a message that names the cause. The last group on manifests
// uses the project's own one, through the generator's listing and the pack already in the build
// tree. Each run waits for the child to end, so a test reads files only once they are complete.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// This program runs from <build>/tests; the build puts the generator at
// <build>/tools/assetgen and the pack in <build>/assets.
fs::path buildDir() {
    // The variable wins over the location of this program, so the tests can be pointed at another
    // build tree. Its text is used as it stands, with no check that the folder exists.
    if (const char* dir = std::getenv("GB_BUILD_DIR")) return dir;
    // The link names the running executable, so two steps up drop the file name and then its
    // folder: /b/tests/prog gives /b/tests and then /b. This needs a Linux /proc, and read_symlink
    // throws where the link cannot be read.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

fs::path generatorPath() { return buildDir() / "tools" / "assetgen"; }

fs::path generatedAssets() {
    if (const char* dir = std::getenv("GB_GENERATED_ASSETS")) return dir;
    return buildDir() / "assets";
}

fs::path sourceAssets() {
    if (const char* dir = std::getenv("GB_SOURCE_ASSETS")) return dir;
    // Three steps up from this source file: tests/tools/assetgen_test.cpp gives tests/tools, then
    // tests, then the project root that holds assets. Moving this file to another depth means
    // changing the number of steps.
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}

// A file that cannot be opened reads as an empty string, with no error raised. Two absent files
// would therefore compare equal, so callers check the exit status or take the names from a
// directory listing before they compare contents.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Owns one folder for the length of a scope. Keep each object where it was made: a copy would hold
// the same path, and the first destructor to run would delete the folder under the other.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "gb_assetgen_XXXXXX").string();
        // mkdtemp writes the unique letters over the six X's in place, so it needs a writable
        // string and not a literal. The result points into that same string, and path_ copies it
        // before the string goes away.
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing. An exception leaving a
        // destructor would end the whole test program, while a leftover folder does no harm to the
        // results.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

struct Outcome {
    // Stays -1 when the program could not be started and is also -1 when a signal killed it. No
    // real exit code is negative, so a crash can never be taken for one of the expected statuses.
    int status = -1;
    std::string out, err;
};

// Runs the generator directly (no shell), its output captured in files.
Outcome runGenerator(const std::vector<std::string>& args) {
    // Removed when this function returns, so both logs have to be read into the result before
    // that.
    TempDir logs;
    const std::string outPath = (logs / "out").string(), errPath = (logs / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are opened onto files inside the child, before the program starts. With
    // files there is no pipe to fill up, so the child can print any amount while the parent does
    // nothing but wait.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = generatorPath().string();
    // argv wants writable char pointers, so the arguments are copied into strings owned here. The
    // pointers are taken only after the last insertion, because a growing vector moves its strings
    // and would leave earlier pointers dangling.
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    // The argument list ends at a null pointer; without it the child would read past the end of
    // the array.
    argv.push_back(nullptr);

    Outcome run;
    pid_t pid = 0;
    // Takes a path and does no PATH search, so it is the build's own generator that runs. The
    // child inherits this process's environment through environ. Zero means the child exists and
    // must be waited for; otherwise run keeps its status of -1.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // The raw wait status packs the exit code together with other facts, so it is decoded
        // first. WEXITSTATUS has a meaning only when WIFEXITED holds.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

// Gives paths relative to the root, such as number/1.png, so that lists from two output folders
// can be compared. They are sorted because directory iteration has no promised order.
std::vector<std::string> filesUnder(const fs::path& root) {
    std::vector<std::string> names;
    // A folder that was never created counts as empty. The bad-input tests rely on this when they
    // check that nothing was written, as the generator may stop before it makes its output folder.
    if (!fs::exists(root)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
}

// One of every kind of layer and sound, with numbered entries and per-number values.
const char* const kFixture = R"({
  "version": 1,
  "scenes": [
    {"scene": "Pictures", "assets": [
      {"name": "button.png", "size": [70, 70], "svg": "button.svg", "layers": [
        {"emoji": "🏠", "box": [0.2, 0.2, 0.6, 0.6]}]},
      {"name": "bg.png", "size": [960, 640], "svg": "bg.svg"},
      {"name": "number/{i}.png", "range": [1, 3], "size": [80, 90], "svg": "number/{i}.svg", "layers": [
        {"text": "{i}", "color": "#ffffff", "outline": "#c2185b", "box": [0.3, 0.3, 0.4, 0.4]}]},
      {"name": "wing/{i}.png", "range": [0, 4], "size": [64, 64], "layers": [
        {"emoji": "🦋", "flap": 0.6, "period": 4, "hue": [0, 90]}]},
      {"name": "nothing.png", "size": [16, 16], "layers": []}
    ]},
    {"scene": "Sounds", "assets": [
      {"name": "sounds/tone.mp3", "sound": "tone", "freq": 440, "duration": 0.5},
      {"name": "sounds/chirp.mp3", "sound": "chirp", "freq": 500, "to": 1500, "duration": 0.3, "rate": 44100},
      {"name": "sounds/chord.mp3", "sound": "chord", "notes": [0, 4, 7], "envelope": "hit", "duration": 0.6},
      {"name": "sounds/noise.mp3", "sound": "noise", "cutoff": 2000, "repeat": 3, "duration": 0.9},
      {"name": "sounds/tune.mp3", "sound": "tune", "notes": [0, 4, null, 7], "beat": 0.25, "duration": 2.0, "wave": "triangle"},
      {"name": "sounds/step/{i}.mp3", "range": [0, 1], "sound": "tone", "step": 12, "wave": "square", "duration": 0.2}
    ]}
  ]
})";

// The drawings of the fixture, in art/ beside its manifest: a round button, a gradient
// background, and one star per number in its own colour.
std::map<std::string, std::string> fixtureArt() {
    // The points lie in an 80 by 90 viewBox, the same as the size of the number pictures in the
    // manifest. Numbers 1 and 3 share a colour on purpose: their drawings are identical, so only
    // the label can tell the two pictures apart.
    auto star = [](const char* colour) {
        return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 80 90"><polygon fill=")") + colour +
               R"(" points="40,0 52,30 80,34 58,55 65,90 40,72 15,90 22,55 0,34 28,30"/></svg>)";
    };
    return {
        {"button.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 70 70">
           <circle fill="#ff9fc8" cx="35" cy="35" r="35"/></svg>)"},
        {"bg.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 960 640">
           <defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
             <stop offset="0" stop-color="#ffe1f0"/><stop offset="1" stop-color="#d8ecff"/></linearGradient></defs>
           <rect fill="url(#sky)" width="960" height="640"/></svg>)svg"},
        {"number/1.svg", star("#ffd54f")},
        {"number/2.svg", star("#ff8a65")},
        {"number/3.svg", star("#ffd54f")},
    };
}

void writeFiles(const fs::path& folder, const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files) {
        // Names may hold folders, as number/1.svg does, and an output stream does not create them.
        // With an empty map nothing happens at all, not even the folder itself is made.
        fs::create_directories((folder / name).parent_path());
        // The stream is a temporary, closed at the end of this statement. The text is therefore on
        // disk before any generator is started to read it.
        std::ofstream(folder / name) << text;
    }
}

// GoogleTest builds a new object for each test, so every test gets its own folder with a fresh
// manifest and art, and none can see another's output.
class AssetgenTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing program gives
        // this one message instead of a string of failed runs.
        ASSERT_TRUE(fs::exists(generatorPath())) << "build the assetgen target first: " << generatorPath();
        manifest_ = dir_ / "manifest.json";
        std::ofstream(manifest_) << kFixture;
        writeFiles(dir_ / "art", fixtureArt());
    }
    // Options come first, then the manifest, then the output folder. The list is taken by value,
    // so adding the two paths leaves the caller's options alone. The folder is a parameter so that
    // one test can generate twice from the same manifest.
    Outcome generate(const fs::path& into, std::vector<std::string> extra = {}) {
        extra.push_back(manifest_.string());
        extra.push_back(into.string());
        return runGenerator(extra);
    }

    TempDir dir_;
    fs::path manifest_;
};

// The two runs differ only in their output folder, so this also catches bytes that depend on where
// the pack is written.
TEST_F(AssetgenTest, SameManifestGivesByteIdenticalFiles) {
    Outcome first = generate(dir_ / "a"), second = generate(dir_ / "b");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;

    std::vector<std::string> names = filesUnder(dir_ / "a");
    // Eleven pictures (button, bg, three numbers, five wings, nothing), seven sounds (five single
    // ones and two steps) and picture-sizes.json make 19. Adding an entry to the fixture or
    // widening a range changes this number.
    ASSERT_EQ(names.size(), 19u);  // the pictures and sounds, and the index of picture sizes
    EXPECT_EQ(names, filesUnder(dir_ / "b"));
    for (const std::string& name : names)
        EXPECT_EQ(readFile(dir_ / "a" / name), readFile(dir_ / "b" / name)) << name << " differs";
}

// The game gives a damaged picture a stand-in of the size this index names.
TEST_F(AssetgenTest, TheIndexGivesEveryPictureItsSize) {
    Outcome run = generate(dir_ / "a");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json index = nlohmann::json::parse(readFile(dir_ / "a" / "picture-sizes.json"));
    size_t pictures = 0;
    for (const std::string& name : filesUnder(dir_ / "a")) {
        if (!name.ends_with(".png")) continue;
        ++pictures;
        SDL_Surface* picture = IMG_Load((dir_ / "a" / name).c_str());
        ASSERT_NE(picture, nullptr) << name;
        // The index is keyed by the path relative to the output folder, written as filesUnder
        // gives it. A picture without an entry makes at() throw, which also fails the test.
        EXPECT_EQ(index.at(name), nlohmann::json::array({picture->w, picture->h})) << name;
        SDL_FreeSurface(picture);
    }
    // The loop proves that each picture has an entry; equal counts then prove that the index names
    // no picture that was not written.
    EXPECT_EQ(index.size(), pictures);
}

struct Coverage {
    double opaque = 0;    // share of pixels that are not transparent
    double coloured = 0;  // share of those that are clearly coloured
    bool cornerClear = false;
};

// Borrows the picture and works on a converted copy, so the caller still has to free its own
// surface. A pixel counts as opaque with any alpha above zero, soft edges included.
Coverage measure(SDL_Surface* picture) {
    // RGBA32 puts the bytes in the order red, green, blue, alpha on every platform, which is what
    // lets the loop use p[0] to p[3] directly.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    Coverage c;
    int opaque = 0, coloured = 0;
    for (int y = 0; y < rgba->h; ++y) {
        for (int x = 0; x < rgba->w; ++x) {
            // Rows are stepped by pitch and not by width times 4, since SDL may pad the end of a
            // row.
            const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
            if (p[3] == 0) continue;
            ++opaque;
            // The gap between the strongest and weakest channel tells colour from grey. The
            // button's pink #ff9fc8 has 255 - 159 = 96 and counts; the pale #ffe1f0 has 255 - 225
            // = 30 and does not, nor does any grey, where the gap is 0.
            if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 60) ++coloured;
        }
    }
    c.opaque = static_cast<double>(opaque) / (rgba->w * rgba->h);
    // A fully clear picture such as nothing.png has no opaque pixels, so the share is set to 0
    // instead of dividing by zero.
    c.coloured = opaque ? static_cast<double>(coloured) / opaque : 0;
    c.cornerClear = static_cast<const Uint8*>(rgba->pixels)[3] == 0;
    SDL_FreeSurface(rgba);
    return c;
}

TEST_F(AssetgenTest, PicturesHaveTheirSizeAndAreNotBlank) {
    Outcome run = generate(dir_ / "out");
    ASSERT_EQ(run.status, 0) << run.err;

    struct Case {
        const char* name;
        int width, height;
        double minOpaque;   // how much of the picture the art fills (-1: nothing at all)
        bool cornerClear;   // transparent background around round shapes
        bool colourEmoji;   // the emoji is drawn in colour, not as a grey shape
    };
    // The limits leave some slack below the drawn shape. A disc fills pi/4 of its square, about
    // 0.785, so button.png asks for 0.7. The background has no slack: a single clear pixel among
    // its 614400 brings the share under 1.0.
    const Case cases[] = {
        {"button.png", 70, 70, 0.7, true, true},
        {"bg.png", 960, 640, 1.0, false, false},
        {"number/3.png", 80, 90, 0.3, true, false},
        {"nothing.png", 16, 16, -1, true, false},
        {"wing/0.png", 64, 64, 0.3, true, true},
        {"wing/2.png", 64, 64, 0.1, true, true},  // wings folded: narrower
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* picture = IMG_Load((dir_ / "out" / c.name).string().c_str());
        ASSERT_NE(picture, nullptr) << IMG_GetError();
        EXPECT_EQ(picture->w, c.width);
        EXPECT_EQ(picture->h, c.height);
        Coverage coverage = measure(picture);
        // A negative limit asks for exactly zero, since a limit of 0 with the comparison below
        // would accept any picture.
        if (c.minOpaque < 0) EXPECT_EQ(coverage.opaque, 0.0);
        else EXPECT_GE(coverage.opaque, c.minOpaque);
        EXPECT_EQ(coverage.cornerClear, c.cornerClear);
        if (c.colourEmoji) {
            // The share is taken of the opaque pixels and not of the whole picture, so a narrow
            // folded wing is held to the same limit as an open one.
            EXPECT_GT(coverage.coloured, 0.3);
        }
        SDL_FreeSurface(picture);
    }
}

TEST_F(AssetgenTest, NumberedEntriesDifferByNumber) {
    Outcome run = generate(dir_ / "out");
    ASSERT_EQ(run.status, 0) << run.err;
    // The label, the drawing named by the number and the wing beat all follow the number.
    EXPECT_NE(readFile(dir_ / "out/number/1.png"), readFile(dir_ / "out/number/2.png"));
    // The stars for 1 and 3 are the same drawing, so a difference here can only come from the {i}
    // in the label. The check against 2 would pass on the star's colour alone.
    EXPECT_NE(readFile(dir_ / "out/number/1.png"), readFile(dir_ / "out/number/3.png"));
    EXPECT_NE(readFile(dir_ / "out/wing/0.png"), readFile(dir_ / "out/wing/1.png"));
    EXPECT_NE(readFile(dir_ / "out/sounds/step/0.mp3"), readFile(dir_ / "out/sounds/step/1.mp3"));
}

TEST_F(AssetgenTest, EmojiBecomeShapesWhenTheEmojiFontIsNotUsed) {
    Outcome run = generate(dir_ / "out", {"--no-emoji"});
    ASSERT_EQ(run.status, 0) << run.err;
    SDL_Surface* picture = IMG_Load((dir_ / "out/wing/0.png").string().c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    // Asks only that something of a fair size is drawn, more than 819 of the 4096 pixels, and says
    // nothing of its colour or form.
    EXPECT_GT(measure(picture).opaque, 0.2);
    SDL_FreeSurface(picture);
}

TEST_F(AssetgenTest, SoundsPlayInSdlMixer) {
    Outcome run = generate(dir_ / "out");
    ASSERT_EQ(run.status, 0) << run.err;

    // The dummy driver lets the test run on a machine without a sound device. SDL picks its driver
    // during SDL_Init, so the variable has to be set first.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_NE(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, 0) << Mix_GetError();
    // Mix_LoadWAV converts what it loads to the format opened here, so this must come before any
    // loading. It is also why the loop can treat each buffer as mono 16-bit samples at 22050 a
    // second, even for the chirp made at 44100.
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();

    const std::pair<const char*, double> sounds[] = {
        {"sounds/tone.mp3", 0.5}, {"sounds/chirp.mp3", 0.3}, {"sounds/chord.mp3", 0.6},
        {"sounds/noise.mp3", 0.9}, {"sounds/tune.mp3", 2.0}, {"sounds/step/1.mp3", 0.2}};
    for (const auto& [name, seconds] : sounds) {
        SCOPED_TRACE(name);
        const std::string path = (dir_ / "out" / name).string();
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const auto* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
        std::size_t count = chunk->alen / sizeof(Sint16);
        // Half a second should give 11025 samples. The tolerance of 0.1 s, or 2205 samples, leaves
        // room for the padding that MP3 adds, because its audio is stored in whole frames.
        EXPECT_NEAR(static_cast<double>(count) / 22050.0, seconds, 0.1);
        int peak = 0;
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        EXPECT_GT(peak, 3000) << "silent";
        Mix_FreeChunk(chunk);

        // The same file is opened a second time as music: a chunk is decoded whole into memory,
        // while music is streamed as it plays, so one loading does not prove the other.
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        EXPECT_NE(music, nullptr) << Mix_GetError();
        if (music) Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
}

TEST_F(AssetgenTest, BadManifestsFailWithOneClearLine) {
    // Wraps the text in one scene. The text is pasted in unchanged, so it may hold several entries
    // separated by commas, as the duplicate case does.
    auto asset = [](const std::string& json) {
        return R"({"scenes": [{"scene": "S", "assets": [)" + json + "]}]}";
    };
    // A valid size and layer list, without braces, to be joined to a name. In the cases that use
    // it the fault lies in the name or the range, so the expected message cannot come from the
    // picture itself.
    const std::string picture = R"("size": [10, 10], "layers": [{"text": "a"}])";
    struct Case {
        const char* label;
        std::string manifest;
        const char* message;
    };
    const Case cases[] = {
        {"bad JSON", R"({"scenes": [})", "bad JSON"},
        {"a shape of the old format", asset(R"({"name": "a.png", "size": [10, 10], "layers": [{"shape": "rect"}]})"),
         "shapes are drawn in SVG now"},
        {"layer of no kind", asset(R"({"name": "a.png", "size": [10, 10], "layers": [{"box": [0, 0, 1, 1]}]})"),
         "needs exactly one of \"svg\", \"emoji\" or \"text\""},
        {"neither art nor layers", asset(R"({"name": "a.png", "size": [10, 10]})"), "needs an \"svg\" or a \"layers\" list"},
        {"reversed range", asset(R"({"name": "a/{i}.png", "range": [5, 1], )" + picture + "}"),
         "bad \"range\" [5, 1]"},
        {"range without number", asset(R"({"name": "a.png", "range": [1, 2], )" + picture + "}"),
         "needs {i} in the name"},
        {"number without range", asset(R"({"name": "a/{i}.png", )" + picture + "}"), "there is no \"range\""},
        {"misspelt key", asset(R"({"name": "a.png", "size": [10, 10], "layers": [{"text": "a", "colour": "#fff"}]})"),
         "unknown key \"colour\""},
        {"key of another kind of layer", asset(R"({"name": "a.png", "size": [10, 10], "layers": [{"emoji": "🏠", "color": "#fff"}]})"),
         "unknown key \"color\""},
        {"bad colour", asset(R"({"name": "a.png", "size": [10, 10], "layers": [{"text": "a", "color": "pink"}]})"),
         "bad colour \"pink\""},
        {"no size", asset(R"({"name": "a.png", "layers": [{"text": "a"}]})"), "needs \"size\""},
        {"path out of the pack", asset(R"({"name": "../a.png", )" + picture + "}"), "relative path inside the pack"},
        {"absolute path", asset(R"({"name": "/tmp/a.png", )" + picture + "}"), "relative path inside the pack"},
        {"other file kind", asset(R"({"name": "a.gif", )" + picture + "}"), "must end in .png"},
        {"duplicate", asset(R"({"name": "a.png", )" + picture + R"(}, {"name": "a.png", )" + picture + "}"),
         "duplicate name \"a.png\""},
        {"emoji the font lacks", asset(R"({"name": "a.png", "size": [10, 10], "layers": [{"emoji": "中"}]})"),
         "no glyph for \"中\""},
        {"letter the font lacks", asset(R"({"name": "a.png", "size": [10, 10], "layers": [{"text": "中"}]})"),
         "no glyph for \"中\""},
        {"unknown sound", asset(R"({"name": "a.mp3", "sound": "whistle", "duration": 1})"), "unknown sound \"whistle\""},
        {"zero duration", asset(R"({"name": "a.mp3", "sound": "tone", "duration": 0})"), "\"duration\" must be between"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        std::ofstream(dir / "manifest.json") << c.manifest;
        Outcome run = runGenerator({(dir / "manifest.json").string(), (dir / "out").string()});
        EXPECT_EQ(run.status, 1);
        // Exactly one newline: a second message, or a line that is not ended, fails as well as
        // silence does.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(filesUnder(dir / "out").empty()) << "nothing is written for a bad manifest";
    }
}

TEST(AssetgenCommandLine, BadArgumentsAndMissingManifest) {
    Outcome noArgs = runGenerator({});
    // Status 2 is for a wrong command line, while a manifest that is unreadable or invalid gives
    // 1. A picture that comes out blank has a status of its own, 3, tested further down.
    EXPECT_EQ(noArgs.status, 2);
    EXPECT_NE(noArgs.err.find("usage"), std::string::npos);

    TempDir dir;
    Outcome missing = runGenerator({(dir / "absent.json").string(), (dir / "out").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read the manifest"), std::string::npos) << missing.err;
}

// An activity's file in the folder beside the manifest joins it; a name given twice across
// the files is refused, and a broken part is named in the error.
TEST(AssetgenCommandLine, PartsBesideTheManifestJoinIt) {
    // Both manifests are valid alone, with an empty layer list so that no art is needed. Using
    // this one again as the part brings a.png in twice, which makes the duplicate case.
    const std::string one = R"({"scenes": [{"scene": "A", "assets": [{"name": "a.png", "size": [4, 4], "layers": []}]}]})";
    const std::string two = R"({"scenes": [{"scene": "B", "assets": [{"name": "b.png", "size": [4, 4], "layers": []}]}]})";
    struct Case {
        const char* label;
        std::string part;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"joined", two, 0, ""},
        {"duplicate across files", one, 1, "duplicate name \"a.png\""},
        {"broken part", "{", 1, "b.json: bad JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        std::ofstream(dir / "manifest.json") << one;
        // The folder carries the manifest's name without its extension and has to exist before
        // b.json can be written into it.
        fs::create_directories(dir / "manifest");
        std::ofstream(dir / "manifest" / "b.json") << c.part;
        Outcome run = runGenerator({(dir / "manifest.json").string(), (dir / "out").string()});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (c.status == 0) {
            EXPECT_TRUE(fs::exists(dir / "out" / "a.png"));
            EXPECT_TRUE(fs::exists(dir / "out" / "b.png"));
        }
    }
}

// name -> "WxH" or "1.50s", from `assetgen --list` of the project's manifest.
std::map<std::string, std::string> listProjectManifest(Outcome& run) {
    // The outcome goes back through the reference so that callers can check the status before they
    // trust the map; a failed run may leave it empty or partial.
    run = runGenerator({"--list", (sourceAssets() / "manifest.json").string()});
    std::map<std::string, std::string> listed;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the last space because names can contain spaces: "sounds/while-eating (2).mp3
        // 0.70s" has to give the whole name and 0.70s. A line without any space would become both
        // key and value.
        std::size_t space = line.rfind(' ');
        listed[line.substr(0, space)] = line.substr(space + 1);
    }
    return listed;
}

TEST(AssetgenProjectManifest, NamesThePicturesAndSoundsTheGameAsksFor) {
    Outcome run;
    std::map<std::string, std::string> listed = listProjectManifest(run);
    ASSERT_EQ(run.status, 0) << run.err;

    // Literal names and both ends of numbered families, with the size the layouts need.
    const std::pair<const char*, const char*> expected[] = {
        {"home.png", "70x70"},
        {"next.png", "70x70"},
        {"camera.png", "70x70"},
        {"soundOn.png", "70x70"},
        {"soundOff.png", "70x70"},
        {"replay.png", "70x70"},
        {"save.png", "70x70"},
        {"frame.png", "960x640"},
        {"Adloading/bg.png", "960x640"},
        {"Adloading/bar.png", "520x44"},
        {"Adloading/strip.png", "520x44"},
        {"butterfly/1.png", "100x100"},
        {"butterfly/100.png", "100x100"},
        {"levelupNumebrs/1.png", "96x96"},
        {"levelupNumebrs/10.png", "96x96"},
        {"HairColour/0/1.png", "240x290"},
        {"HairColour/2/Small/6.png", "64x64"},
        {"MakeUp/AppledItem1/Small/1.png", "100x100"},
        {"MakeUp/AppledItem4/12.png", "200x44"},
        {"DressUp/AppledItem4/Small/12.png", "100x100"},
        {"DressUp/DressDown/12.png", "194x233"},
        {"TailorDress/Appleditem3/Small/6.png", "84x84"},
        {"CrownDeco/Appleditem3/6.png", "140x110"},
        {"NeckleMaking/Appleditem7/Small/6.png", "78x78"},
        {"invitation/OpenEnvalope/6.png", "220x160"},
        {"invitation/CloseEnvalope/0.png", "220x160"},
        {"sounds/selection.mp3", "0.12s"},
        {"sounds/bg.mp3", "12.00s"},
        {"sounds/DressUp/0.mp3", "0.35s"},
        {"sounds/DressUp/11.mp3", "0.35s"},
        {"sounds/MakeUp/11.mp3", "0.30s"},
        {"sounds/invitaionApply/5.mp3", "0.60s"},
        {"sounds/MainExpression/3.mp3", "0.70s"},
        {"sounds/while-eating (2).mp3", "0.70s"},
        {"sounds/drag-item-to=basket.mp3", "0.30s"},
        {"congratulation.mp3", "1.50s"},
        {"allPubSounds/orvel-works.mp3", "1.60s"},
    };
    for (const auto& [name, size] : expected) {
        auto found = listed.find(name);
        // Fatal, because the next line reads through the iterator and the end iterator must not be
        // dereferenced.
        ASSERT_NE(found, listed.end()) << name << " is missing";
        EXPECT_EQ(found->second, size) << name;
    }
    // Names just past the ends of the numbered families, so a range that has grown is caught as
    // well as one that has shrunk. The families start differently: CloseEnvalope/0 is expected
    // above, while OpenEnvalope/0 must be absent.
    for (const char* outside : {"butterfly/0.png", "butterfly/101.png", "invitation/OpenEnvalope/0.png",
                                "HairColour/0/0.png", "sounds/DressUp/12.mp3"})
        EXPECT_EQ(listed.count(outside), 0u) << outside;
}

TEST(AssetgenProjectManifest, BuildTreeHoldsTheWholePack) {
    const fs::path generated = generatedAssets();
    // This test generates nothing itself. It compares the listing with a pack the build made
    // earlier, so without that folder there is nothing to judge and it is skipped.
    if (!fs::exists(generated)) GTEST_SKIP() << "the pack has not been generated in this build";
    Outcome run;
    std::map<std::string, std::string> listed = listProjectManifest(run);
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto& [name, size] : listed) EXPECT_TRUE(fs::exists(generated / name)) << name;
}

// --- pictures drawn from SVG art -------------------------------------------------------

// A drawing of 100 x 100 units: a square at (10, 10) to (30, 30) and a disc at (70, 70).
const char* const kArt = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
  <style>.paint { fill: #ff0000; } .disc { fill: #0000ff; }</style>
  <rect id="square" class="paint" x="10" y="10" width="20" height="20"/>
  <circle id="disc" class="disc" cx="70" cy="70" r="10"/>
</svg>)";

// Channels are plain ints, which leaves room for -1, a value no real channel has, to mark a
// picture that could not be loaded.
struct Pixel {
    int r, g, b, a;
};

// The caller must give a point inside the picture, as x and y go straight into the address without
// a range check.
Pixel pixelAt(const fs::path& file, int x, int y) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) return {-1, -1, -1, -1};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    const Uint8* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    Pixel pixel{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    return pixel;
}

// A second drawing of 10 x 10 units: a green card and a black dot in its middle.
const char* const kCard = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
  <rect id="card" fill="#00ff00" width="10" height="10"/>
  <circle id="dot" fill="#000000" cx="5" cy="5" r="1"/>
</svg>)";

// A manifest beside an art folder holding `art` as art/sheet.svg, and `more` drawings.
struct ArtFixture {
    TempDir dir;
    // Initialised from dir, so it has to stay declared after it: members are set up in the order
    // of declaration.
    fs::path manifest = dir / "manifest.json";
    explicit ArtFixture(const std::string& assets, const std::string& art = kArt,
                        const std::map<std::string, std::string>& more = {}) {
        fs::create_directories(dir / "art");
        // Always written, whether the entries mention it or not. The generator refuses a drawing
        // that no picture uses, so entries meant to succeed must draw from sheet.svg and from each
        // drawing in more.
        std::ofstream(dir / "art" / "sheet.svg") << art;
        writeFiles(dir / "art", more);
        std::ofstream(manifest) << R"({"scenes": [{"scene": "Art", "assets": [)" + assets + "]}]}";
    }
    Outcome generate() { return runGenerator({manifest.string(), (dir / "out").string()}); }
};

TEST(AssetgenSvg, PartsAreCutOutAroundTheirPointAtTheirScale) {
    // A part is placed by putting its "at" point in the middle of the picture. For square.png the
    // left edge lands at (10 - 20) * 2 + 20 = 0 and the right at (30 - 20) * 2 + 20 = 40, which
    // fills all 40 pixels. The "style" list is matched to the range in order, the first sheet for
    // number 1.
    ArtFixture art(R"(
      {"name": "whole.png", "size": [50, 50], "svg": "sheet.svg"},
      {"name": "square.png", "size": [40, 40], "svg": "sheet.svg", "parts": "square", "at": [20, 20], "scale": 2},
      {"name": "green/{i}.png", "range": [1, 2], "size": [20, 20], "svg": "sheet.svg", "parts": "square", "at": [20, 20],
       "style": [".paint { fill: #00ff00 !important; }", ".paint { fill: #ffff00 !important; }"]},
      {"name": "dotted.png", "size": [40, 40], "svg": "sheet.svg", "parts": "square", "at": [20, 20], "scale": 2,
       "layers": [{"svg": "card.svg", "parts": "dot"}]},
      {"name": "carded.png", "size": [50, 50], "svg": "sheet.svg", "under": [{"svg": "card.svg", "parts": "card"}]})",
                   kArt, {{"card.svg", kCard}});
    Outcome run = art.generate();
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path out = art.dir / "out";
    struct Case {
        const char* file;
        int x, y;
        Pixel expected;
    };
    // At half size, pixel (35, 35) of whole.png is (70, 70) in the drawing, the middle of the
    // disc, and (25, 10) is (50, 20), which is empty. In dotted.png the dot grows four times to a
    // radius of 4 around (20, 20), so (4, 4) still shows the square. In carded.png the green card
    // shows only where the sheet is clear.
    const Case cases[] = {
        {"whole.png", 10, 10, {255, 0, 0, 255}},   // the whole drawing at half size
        {"whole.png", 35, 35, {0, 0, 255, 255}},
        {"whole.png", 25, 10, {0, 0, 0, 0}},
        {"square.png", 1, 1, {255, 0, 0, 255}},    // the square fills its picture edge to edge
        {"square.png", 38, 38, {255, 0, 0, 255}},
        {"green/1.png", 10, 10, {0, 255, 0, 255}}, // each number's stylesheet over the drawing's own
        {"green/2.png", 10, 10, {255, 255, 0, 255}},
        {"dotted.png", 20, 20, {0, 0, 0, 255}},    // layers go over the art
        {"dotted.png", 4, 4, {255, 0, 0, 255}},
        {"carded.png", 25, 10, {0, 255, 0, 255}},  // "under" layers go beneath it
        {"carded.png", 10, 10, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        Pixel p = pixelAt(out / c.file, c.x, c.y);
        EXPECT_NEAR(p.r, c.expected.r, 2);
        EXPECT_NEAR(p.g, c.expected.g, 2);
        EXPECT_NEAR(p.b, c.expected.b, 2);
        EXPECT_NEAR(p.a, c.expected.a, 2);
    }
    // The part leaves the rest of the drawing out.
    EXPECT_EQ(pixelAt(out / "square.png", 20, 20).b, 0);
}

TEST(AssetgenSvg, BadArtStopsTheBuildNamingTheFileAndTheReason) {
    // A valid entry that uses sheet.svg. The missing-file case adds it so that sheet.svg is not
    // itself refused as unused, which leaves other.svg as the only fault.
    const std::string ok = R"({"name": "a.png", "size": [10, 10], "svg": "sheet.svg"})";
    struct Case {
        const char* label;
        std::string assets, art;
        const char* message;
    };
    // For a whole drawing the proportions must agree and not the size: the 100 x 100 viewBox is
    // fine at 50 x 50 in the test above, but refused here at 10 x 20.
    const Case cases[] = {
        {"does not parse", ok, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect", "sheet.svg: "},
        {"no viewBox", ok, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>", "needs a viewBox"},
        {"unknown part", R"({"name": "a.png", "size": [10, 10], "svg": "sheet.svg", "parts": "square nose"})", kArt,
         "no element with id \"nose\""},
        {"missing file", R"({"name": "b.png", "size": [10, 10], "svg": "other.svg"}, )" + ok, kArt, "other.svg"},
        {"outside the art folder", R"({"name": "a.png", "size": [10, 10], "svg": "../sheet.svg"})", kArt,
         "inside the art folder"},
        {"not an SVG", R"({"name": "a.png", "size": [10, 10], "svg": "sheet.png"})", kArt, "must name a .svg file"},
        {"a drawing no picture uses", R"({"name": "a.png", "size": [10, 10], "layers": [{"text": "a"}]})", kArt,
         "no picture of the manifest is drawn from it"},
        {"art keys without art", R"({"name": "a.png", "size": [10, 10], "parts": "square", "layers": [{"text": "a"}]})",
         kArt, "belongs to a picture drawn from an \"svg\""},
        {"a card under nothing", R"({"name": "a.png", "size": [10, 10], "under": [{"svg": "sheet.svg"}], "layers": [{"text": "a"}]})",
         kArt, "belongs to a picture drawn from an \"svg\""},
        {"scale without a point", R"({"name": "a.png", "size": [10, 10], "svg": "sheet.svg", "scale": 2})", kArt,
         "\"scale\" needs \"at\""},
        {"a size the drawing does not have", R"({"name": "a.png", "size": [10, 20], "svg": "sheet.svg"})", kArt,
         "sheet.svg: its viewBox is 100 x 100, but the picture is 10 x 20"},
        {"a layer's drawing missing", R"({"name": "a.png", "size": [10, 10], "svg": "sheet.svg", "layers": [{"svg": "dots.svg"}]})",
         kArt, "dots.svg"},
        {"a number's drawing missing", R"({"name": "n/{i}.png", "range": [1, 2], "size": [10, 10], "svg": "n/{i}.svg"})",
         kArt, "n/1.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ArtFixture art(c.assets, c.art);
        Outcome run = art.generate();
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_TRUE(filesUnder(art.dir / "out").empty()) << "nothing is written for bad art";
    }
    // A part saved hidden, or cut out away from where it is drawn, is found as it is drawn.
    for (const char* assets : {R"({"name": "a.png", "size": [10, 10], "svg": "sheet.svg", "parts": "gone"})",
                               R"({"name": "a.png", "size": [10, 10], "svg": "sheet.svg", "parts": "square", "at": [90, 10]})"}) {
        SCOPED_TRACE(assets);
        std::string art = kArt;
        // Puts a hidden rectangle before the closing tag, whose six characters are replaced. It
        // covers the whole viewBox, so "gone" can come out blank only because it is hidden. The
        // second entry centres on x = 90, 60 units to the right of the square's right edge at x =
        // 30.
        art.replace(art.find("</svg>"), 6, R"(<rect id="gone" style="display:none" width="100" height="100"/></svg>)");
        ArtFixture fixture(assets, art);
        Outcome run = fixture.generate();
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_NE(run.err.find("draws nothing inside the picture"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(fixture.dir / "out" / "a.png"));
    }
}

}  // namespace
