/*
 * Turns the JSON manifest into flat lists of picture and sound descriptions, and refuses whatever
 * it does not understand. parseTopLevel checks the outer object of each file, loadManifest joins
 * the scenes of the main file and its parts, and expand walks them, turning an entry with a range
 * into one description per number. Each entry is read through a Reader, which checks types and
 * limits and picks from lists by range position. A Where travels along and names the place in
 * error messages; the first problem ends the parse with a ManifestError.
 */
#include "tools/assetgen/manifest.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

namespace assetgen {
namespace {

using Json = nlohmann::json;

// Where in the manifest a value sits, for error messages.
struct Where {
    std::string scene;
    std::size_t asset = 0;  // 1-based
    std::string name;
    std::string layer;      // "layer 2" or empty

    // Builds, for example: scene "farm", asset 3 ("cow.png"), layer 2. Name and layer are left out
    // while they are empty.
    std::string text() const {
        std::string s = "scene \"" + scene + "\", asset " + std::to_string(asset);
        if (!name.empty()) s += " (\"" + name + "\")";
        if (!layer.empty()) s += ", " + layer;
        return s;
    }
};

// Declared noreturn because callers rely on it: code after a failed check uses the value as valid,
// and the digit lambda in parseColor has no return after it.
[[noreturn]] void fail(const Where& where, const std::string& what) {
    throw ManifestError(where.text() + ": " + what);
}

std::string quote(const std::string& s) { return "\"" + s + "\""; }

// Reads the keys of one JSON object, rejecting keys it does not know (typos would
// otherwise be silently ignored). Values may be lists picked by the range position.
class Reader {
public:
    // Keeps references, so the JSON object and the Where must outlive the Reader. Changes made to
    // the Where later, such as a new layer label, show up in this Reader's messages.
    Reader(const Json& object, const Where& where, int position)
        : object_(object), where_(where), position_(position) {
        if (!object_.is_object()) fail(where_, "must be a JSON object");
    }

    void allowOnly(std::initializer_list<const char*> keys) const {
        std::set<std::string> allowed(keys.begin(), keys.end());
        for (const auto& item : object_.items())
            if (!allowed.count(item.key())) fail(where_, "unknown key " + quote(item.key()));
    }

    // A key whose value is null counts as present, so it fails the type check that follows instead
    // of taking the fallback.
    bool has(const char* key) const { return object_.contains(key); }

    // A list value stands for one value per range number, taken in turn.
    const Json& pick(const char* key) const {
        // Position 4 in a list of three values gives 4 % 3 = 1, the second value. Entries without
        // a range have position 0 and take the first.
        const Json& value = object_.at(key);
        if (!value.is_array()) return value;
        if (value.empty()) fail(where_, quote(key) + " must not be an empty list");
        return value[static_cast<std::size_t>(position_) % value.size()];
    }

    // Both limits are inclusive. The fallback is returned without a check, so callers must pass
    // one that fits.
    double number(const char* key, double fallback, double lo, double hi) const {
        if (!has(key)) return fallback;
        const Json& value = pick(key);
        if (!value.is_number()) fail(where_, quote(key) + " must be a number");
        double v = value.get<double>();
        if (v < lo || v > hi) {
            std::ostringstream os;
            os << quote(key) << " must be between " << lo << " and " << hi << ", not " << v;
            fail(where_, os.str());
        }
        return v;
    }

    int integer(const char* key, int fallback, int lo, int hi) const {
        if (!has(key)) return fallback;
        const Json& value = pick(key);
        // nlohmann keeps 3.0 as a floating-point number, so it is refused here although its value
        // is whole.
        if (!value.is_number_integer()) fail(where_, quote(key) + " must be a whole number");
        // Read as long long so that a number too big for int is caught by the limits before it is
        // narrowed.
        long long v = value.get<long long>();
        if (v < lo || v > hi)
            fail(where_, quote(key) + " must be between " + std::to_string(lo) + " and " +
                             std::to_string(hi) + ", not " + std::to_string(v));
        return static_cast<int>(v);
    }

    // Has no fallback, so callers test has() first: for a missing key at() throws nlohmann's own
    // exception, which is not a ManifestError.
    std::string string(const char* key) const {
        const Json& value = pick(key);
        if (!value.is_string()) fail(where_, quote(key) + " must be a string");
        return value.get<std::string>();
    }

    Color color(const char* key, Color fallback) const {
        if (!has(key)) return fallback;
        return parseColor(string(key));
    }

    Box box(const char* key) const {
        if (!has(key)) return {};
        // Reads the value directly, not through pick(), because the box is itself a list and
        // pick() would take one of its four numbers. It therefore cannot vary over a range.
        const Json& value = object_.at(key);
        if (!value.is_array() || value.size() != 4 ||
            !std::all_of(value.begin(), value.end(), [](const Json& v) { return v.is_number(); }))
            fail(where_, quote(key) + " must be [x, y, width, height] in fractions of the picture");
        Box b{value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
              value[3].get<float>()};
        // Positions may be negative or above 1, so a layer can hang over the picture's edge.
        if (b.w <= 0 || b.h <= 0 || b.w > 10 || b.h > 10 || b.x < -10 || b.x > 10 ||
            b.y < -10 || b.y > 10)
            fail(where_, quote(key) + " has a width or height out of range");
        return b;
    }

    // For keys whose value is a list by nature, such as "size", "notes" or "layers"; type checks
    // are left to the caller.
    const Json& raw(const char* key) const { return object_.at(key); }
    const Where& where() const { return where_; }

private:
    Color parseColor(const std::string& text) const {
        auto hex = [&](std::size_t at) {
            auto digit = [&](char c) -> int {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                fail(where_, "bad colour " + quote(text) + " (use #rrggbb or #rrggbbaa)");
            };
            // Two hex digits become a fraction of 255: "80" is 8 * 16 + 0 = 128, or about 0.502.
            return static_cast<float>(digit(text[at]) * 16 + digit(text[at + 1])) / 255.0f;
        };
        // The length is settled before any character is read, so the index positions used below
        // exist.
        if (text.size() != 7 && text.size() != 9) fail(where_, "bad colour " + quote(text) +
                                                                    " (use #rrggbb or #rrggbbaa)");
        if (text[0] != '#') fail(where_, "bad colour " + quote(text) + " (use #rrggbb or #rrggbbaa)");
        // Without a fourth pair the colour is opaque.
        return Color{hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : 1.0f};
    }

    const Json& object_;
    const Where& where_;
    int position_;
};

// The 32-bit FNV-1a hash, with the multiplication wrapping as unsigned arithmetic does. A given
// name hashes to the same value on each platform, which std::hash does not promise. Reading bytes
// as unsigned keeps non-ASCII characters from being sign-extended.
std::uint32_t fnv1a(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Which number of a numbered entry is being expanded.
struct Index {
    bool numbered = false;
    int number = 0;    // the range value put in for {i}
    int position = 0;  // number - first: picks from lists of values
};

// Puts the number in for each {i}, without padding: "walk{i}.png" with 7 gives "walk7.png". For an
// entry without a range the text is returned as it is, so a literal {i} in a label survives.
std::string substitute(const std::string& text, const Index& index) {
    if (!index.numbered) return text;
    std::string out;
    const std::string mark = "{i}";
    std::size_t at = 0;
    for (std::size_t found; (found = text.find(mark, at)) != std::string::npos; at = found + mark.size())
        out += text.substr(at, found - at) + std::to_string(index.number);
    return out + text.substr(at);
}

bool endsWith(const std::string& s, const std::string& tail);

// Reads the keys that say what to take from a drawing. Both a picture entry and a single layer use
// it, so a new key has to be added to the allowOnly lists of both.
SvgArt parseSvgArt(const Reader& in, const Index& index) {
    const Where& where = in.where();
    SvgArt art;
    art.file = substitute(in.string("svg"), index);
    // Checked after substitution, since the file actually opened is the one with the number filled
    // in.
    if (!endsWith(art.file, ".svg") || !isSafeAssetName(art.file))
        fail(where, "\"svg\" must name a .svg file inside the art folder, not " + quote(art.file));
    if (in.has("parts")) {
        std::istringstream ids(substitute(in.string("parts"), index));
        // Reading by word splits on any run of white space, so "body wing{i}" with 2 gives "body"
        // and "wing2". A blank string gives no ids and is refused.
        for (std::string id; ids >> id;) art.parts.push_back(id);
        if (art.parts.empty()) fail(where, "\"parts\" must name at least one element id");
    }
    if (in.has("at")) {
        const Json& at = in.raw("at");
        if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number())
            fail(where, "\"at\" must be [x, y] in the drawing's units");
        art.at = std::pair{at[0].get<float>(), at[1].get<float>()};
    }
    art.scale = static_cast<float>(in.number("scale", 1, 0.01, 100));
    // Written-out scale alone is an error, even at the default of 1, because without a point it
    // would have nothing to centre on.
    if (in.has("scale") && !art.at) fail(where, "\"scale\" needs \"at\", the point in the middle");
    // Stored as written: it may be picked from a list per range number, but {i} is not filled in.
    if (in.has("style")) art.style = in.string("style");
    return art;
}

Layer parseLayer(const Reader& in, const Index& index) {
    if (in.has("shape"))
        fail(in.where(), "shapes are drawn in SVG now: draw it in a file of assets/art/ and name that with "
                         "\"svg\" (docs/assets.md)");
    // Each present key adds 1, so both none and more than one fail the test.
    int kinds = in.has("svg") + in.has("emoji") + in.has("text");
    if (kinds != 1) fail(in.where(), "needs exactly one of \"svg\", \"emoji\" or \"text\"");

    Layer layer;
    if (in.has("svg")) {
        // Each kind has its own list of keys, so one that belongs to another kind, such as "box"
        // beside "svg", is reported instead of ignored.
        in.allowOnly({"svg", "parts", "at", "scale", "style"});
        layer.kind = LayerKind::Art;
        layer.art = parseSvgArt(in, index);
        return layer;
    }
    layer.box = in.box("box");
    if (in.has("emoji")) {
        in.allowOnly({"emoji", "box", "hue", "flap", "period"});
        layer.kind = LayerKind::Emoji;
        layer.emoji = in.string("emoji");
        if (layer.emoji.empty()) fail(in.where(), "\"emoji\" must not be empty");
        layer.hue = static_cast<float>(in.number("hue", 0, -360, 360));
        // Animation frames beat their wings: the width shrinks and grows once a period.
        double flap = in.number("flap", 0, 0, 0.95);
        // Read and checked even when there is no flap, so a wrong value is reported in a still
        // picture too.
        int period = in.integer("period", 10, 2, 1000);
        // Without a range there are no frames to animate, so the width stays at Layer's default.
        if (flap > 0 && index.numbered) {
            // With flap 0.5 and period 10, position 0 gives width 1, position 2 gives 1 - 0.5 *
            // sin(36°) = 0.706 and position 5 the narrowest, 0.5. Position 10 starts over at 1. As
            // flap stops at 0.95, the width keeps at least 0.05.
            double phase = static_cast<double>(index.position % period) / period;
            layer.squash = static_cast<float>(1.0 - flap * std::abs(std::sin(phase * 3.14159265358979)));
        }
    } else {
        in.allowOnly({"text", "color", "outline", "box"});
        layer.kind = LayerKind::Text;
        layer.color = in.color("color", Color{});
        layer.text = substitute(in.string("text"), index);
        if (layer.text.empty()) fail(in.where(), "\"text\" must not be empty");
        // Set only when the key is there; the fallback passed to color() is not used.
        if (in.has("outline")) layer.outline = in.color("outline", Color{});
    }
    return layer;
}

// "under" layers, the picture's own art, then "layers", all in one list.
void parseLayers(const Reader& in, const char* key, const Index& index, Where& where, PictureDesc& picture) {
    const Json& list = in.raw(key);
    if (!list.is_array()) fail(where, quote(key) + " must be a list of layers");
    // The label is changed in the caller's Where for each layer, counting from 1, and cleared
    // after the loop so that later messages about the picture do not name a layer.
    for (std::size_t i = 0; i < list.size(); ++i) {
        where.layer = (std::string_view(key) == "under" ? "under layer " : "layer ") + std::to_string(i + 1);
        picture.layers.push_back(parseLayer(Reader(list[i], where, index.position), index));
    }
    where.layer.clear();
}

PictureDesc parsePicture(const Reader& in, const std::string& name, const Index& index,
                         Where& where) {
    // "name" and "range" are handled by expand and "note" is not read at all, but they must be
    // allowed here since the same object is checked.
    in.allowOnly({"name", "range", "note", "size", "under", "layers", "svg", "parts", "at", "scale", "style"});
    PictureDesc picture;
    picture.name = name;
    if (!in.has("size")) fail(where, "a picture needs \"size\": [width, height]");
    const Json& size = in.raw("size");
    if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
        !size[1].is_number_integer())
        fail(where, "\"size\" must be [width, height] in whole pixels");
    picture.width = size[0].get<int>();
    picture.height = size[1].get<int>();
    if (picture.width < 1 || picture.height < 1 || picture.width > 4096 || picture.height > 4096)
        fail(where, "\"size\" must be between 1 and 4096 pixels each way");

    // The drawing keys mean nothing without an "svg", so they are refused by name here; allowOnly
    // lets them through for pictures in general.
    if (!in.has("svg")) {
        for (const char* key : {"parts", "at", "scale", "style", "under"})
            if (in.has(key)) fail(where, quote(key) + " belongs to a picture drawn from an \"svg\"");
        // "layers": [] on purpose is a transparent picture; a picture with neither is a slip.
        if (!in.has("layers")) fail(where, "a picture needs an \"svg\" or a \"layers\" list");
    }
    // Layers are appended in drawing order, so the three blocks from here on must keep their
    // sequence: under, the drawing, then layers on top. An empty "under" is refused, unlike an
    // empty "layers".
    if (in.has("under")) {
        if (!in.raw("under").is_array() || in.raw("under").empty())
            fail(where, "\"under\" must be a non-empty list of layers");
        parseLayers(in, "under", index, where, picture);
    }
    if (in.has("svg")) {
        // The kind is left at Layer's default, so changing that default changes what this layer
        // is.
        Layer art;
        art.art = parseSvgArt(in, index);
        picture.layers.push_back(std::move(art));
    }
    if (in.has("layers")) parseLayers(in, "layers", index, where, picture);
    return picture;
}

const std::map<std::string, SoundKind> kSounds = {{"tone", SoundKind::Tone},
                                                  {"chirp", SoundKind::Chirp},
                                                  {"chord", SoundKind::Chord},
                                                  {"noise", SoundKind::Noise},
                                                  {"tune", SoundKind::Tune}};

SoundDesc parseSound(const Reader& in, const std::string& name, int position, Where& where) {
    // One list of keys serves all kinds of sound, so a key that a kind has no use for is still
    // accepted and stored.
    in.allowOnly({"name", "range", "note", "sound", "duration", "freq", "to", "notes", "beat",
                  "wave", "envelope", "volume", "repeat", "cutoff", "rate", "step"});
    SoundDesc sound;
    sound.name = name;
    if (!in.has("sound")) fail(where, "a sound needs \"sound\" (tone, chirp, chord, noise, tune)");
    std::string kind = in.string("sound");
    auto found = kSounds.find(kind);
    if (found == kSounds.end())
        fail(where, "unknown sound " + quote(kind) + " (tone, chirp, chord, noise, tune)");
    sound.kind = found->second;
    if (!in.has("duration")) fail(where, "a sound needs \"duration\" in seconds");
    sound.duration = in.number("duration", 0, 0.02, 60);
    double step = in.number("step", 0, -24, 24);
    // `step` is in semitones per range number. With step 2, number 7 of a range starting at 1 has
    // position 6, so the factor is 2^(12/12) = 2 and 440 Hz becomes 880.
    double shift = std::pow(2.0, step * position / 12.0);
    double freq = in.number("freq", 440, 20, 12000);
    sound.freq = freq * shift;
    // Defaults to an octave above freq, capped at 12000 because number() does not check its
    // fallback: 7000 Hz gives 12000, not 14000. The shift is applied afterwards, to both ends
    // alike, so the interval between them is kept.
    sound.to = in.number("to", std::min(freq * 2, 12000.0), 20, 12000) * shift;
    sound.beat = in.number("beat", 0, 0, 10);
    sound.volume = in.number("volume", 0.5, 0.01, 1);
    sound.repeat = in.integer("repeat", 1, 1, 64);
    sound.cutoff = in.number("cutoff", 3000, 50, 11000);
    sound.rate = in.integer("rate", 22050, 8000, 48000);
    // Narrows the general limits above to the two accepted rates.
    if (sound.rate != 22050 && sound.rate != 44100) fail(where, "\"rate\" must be 22050 or 44100");
    // The default depends on "repeat": a sound played several times is struck, a single one held.
    // An explicit "envelope" overrides it.
    sound.envelope = sound.repeat > 1 ? Envelope::Hit : Envelope::Held;
    if (in.has("envelope")) {
        std::string envelope = in.string("envelope");
        if (envelope == "held") sound.envelope = Envelope::Held;
        else if (envelope == "hit") sound.envelope = Envelope::Hit;
        else fail(where, "unknown envelope " + quote(envelope) + " (held, hit)");
    }
    if (in.has("wave")) {
        std::string wave = in.string("wave");
        if (wave == "sine") sound.wave = Wave::Sine;
        else if (wave == "triangle") sound.wave = Wave::Triangle;
        else if (wave == "square") sound.wave = Wave::Square;
        else fail(where, "unknown wave " + quote(wave) + " (sine, triangle, square)");
    }
    if (in.has("notes")) {
        const Json& notes = in.raw("notes");
        if (!notes.is_array() || notes.empty())
            fail(where, "\"notes\" must be a non-empty list of semitones (null for a rest)");
        for (const Json& n : notes) {
            if (n.is_null()) {
                // A rest keeps its place in the list as an empty value, so the notes after it stay
                // in their positions.
                sound.notes.push_back(std::nullopt);
            } else if (n.is_number() && n.get<double>() >= -48 && n.get<double>() <= 48) {
                // Fractions of a semitone are allowed.
                sound.notes.push_back(n.get<double>());
            } else {
                fail(where, "\"notes\" must hold semitones between -48 and 48, or null for a rest");
            }
        }
    } else if (sound.kind == SoundKind::Tune) {
        fail(where, "a tune needs \"notes\"");
    } else if (sound.kind == SoundKind::Chord) {
        // A chord without notes becomes a major triad: root, major third and fifth. Kinds other
        // than tune and chord go on with no notes.
        sound.notes = {0.0, 4.0, 7.0};
    }
    // Derived from the expanded name, so each number of a range gets a seed of its own that stays
    // the same from run to run, while renaming a sound changes it.
    sound.seed = fnv1a(name);
    return sound;
}

struct Range {
    int first = 0, last = 0;
};

// Returns nothing for a plain entry. {i} and "range" must come together: a mark without a range
// would stay in the name, and a range without a mark would give each number the same name.
std::optional<Range> parseRange(const Reader& in, const std::string& nameTemplate) {
    bool numbered = nameTemplate.find("{i}") != std::string::npos;
    if (!in.has("range")) {
        if (numbered) fail(in.where(), "the name uses {i} but there is no \"range\"");
        return std::nullopt;
    }
    const Json& range = in.raw("range");
    if (!range.is_array() || range.size() != 2 || !range[0].is_number_integer() ||
        !range[1].is_number_integer())
        fail(in.where(), "\"range\" must be [first, last] in whole numbers");
    Range r{range[0].get<int>(), range[1].get<int>()};
    // The order of the tests matters: once first >= 0 and last >= first hold, the subtraction
    // cannot overflow. [0, 999] has a difference of 999 and is the longest range that passes from
    // 0.
    if (r.first < 0 || r.last < r.first || r.last - r.first >= 1000)
        fail(in.where(), "bad \"range\" [" + std::to_string(r.first) + ", " + std::to_string(r.last) +
                             "]: need 0 <= first <= last and at most 1000 numbers");
    if (!numbered) fail(in.where(), "a \"range\" needs {i} in the name");
    return r;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The size test comes first because the subtraction is unsigned and would wrap for a short
    // string. Case counts, so ".PNG" does not match ".png".
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Accepts relative paths with forward slashes whose parts are real names, so joining one to a
// folder stays below it as far as the text goes. Used for the output names and for the drawings.
bool isSafeAssetName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name.front() == '/') return false;
    // Read as unsigned so that UTF-8 bytes from 0x80 up are not negative and mistaken for control
    // characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return false;
        if (std::string_view("\\:*?\"<>|{}").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    std::size_t start = 0;
    // The test includes start == size so that a trailing slash is seen: "birds/" leaves an empty
    // last part, which is refused. After a proper last part, start becomes size + 1 and the loop
    // ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

namespace {

// One manifest file's JSON, checked at the top level.
Json parseTopLevel(const std::string& text) {
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
        std::string what = e.what();
        std::size_t close = what.find("] ");
        throw ManifestError("bad JSON: " + (close == std::string::npos ? what : what.substr(close + 2)));
    }
    if (!root.is_object()) throw ManifestError("the manifest must be a JSON object");
    // "note" is accepted so that files can carry remarks, and is not read. A missing "version" is
    // accepted too.
    for (const auto& item : root.items())
        if (item.key() != "version" && item.key() != "note" && item.key() != "scenes")
            throw ManifestError("unknown top-level key " + quote(item.key()));
    if (root.contains("version") && root["version"] != 1)
        throw ManifestError("unsupported \"version\" (this generator reads version 1)");
    if (!root.contains("scenes") || !root["scenes"].is_array())
        throw ManifestError("the manifest needs a \"scenes\" list");
    return root;
}

// Reads in binary so the bytes reach the parser unchanged. The message names no file, because the
// callers add the path or the part's name.
std::string readText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ManifestError("cannot read the manifest");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Declared ahead because parseManifest, outside the unnamed namespace, calls it before its
// definition.
Manifest expand(const Json& scenes);

} // namespace

// Takes the text of one file and looks for no parts on disk. The temporary root lives until the
// full expression ends, so the reference to its scenes is valid throughout expand.
Manifest parseManifest(const std::string& text) { return expand(parseTopLevel(text)["scenes"]); }

namespace {

Manifest expand(const Json& scenes) {
    Manifest manifest;
    std::map<std::string, std::string> owner;  // asset name -> scene, to catch duplicates
    // Scenes are numbered over the joined list, so in messages the count runs on from the main
    // file into its parts.
    for (std::size_t s = 0; s < scenes.size(); ++s) {
        const Json& scene = scenes[s];
        if (!scene.is_object() || !scene.contains("scene") || !scene["scene"].is_string())
            throw ManifestError("scene " + std::to_string(s + 1) + ": needs a \"scene\" name");
        std::string sceneName = scene["scene"].get<std::string>();
        for (const auto& item : scene.items())
            if (item.key() != "scene" && item.key() != "note" && item.key() != "assets")
                throw ManifestError("scene " + quote(sceneName) + ": unknown key " + quote(item.key()));
        if (!scene.contains("assets") || !scene["assets"].is_array())
            throw ManifestError("scene " + quote(sceneName) + ": needs an \"assets\" list");

        const Json& assets = scene["assets"];
        for (std::size_t a = 0; a < assets.size(); ++a) {
            Where where{sceneName, a + 1, "", ""};
            // A first reader at position 0, used only for the name and range, since the positions
            // are not known until the range has been read.
            Reader head(assets[a], where, 0);
            if (!head.has("name") || !head.raw("name").is_string())
                fail(where, "needs a \"name\"");
            std::string nameTemplate = head.raw("name").get<std::string>();
            where.name = nameTemplate;
            std::optional<Range> range = parseRange(head, nameTemplate);
            // Decided on the name before substitution, which is enough because {i} cannot be part
            // of the ending.
            bool picture = endsWith(nameTemplate, ".png");
            if (!picture && !endsWith(nameTemplate, ".mp3"))
                fail(where, "the name must end in .png (picture) or .mp3 (sound)");

            // Without a range the loop runs once with number 0 and `numbered` false, so plain and
            // numbered entries share one path.
            int first = range ? range->first : 0, last = range ? range->last : 0;
            for (int number = first; number <= last; ++number) {
                Index index{range.has_value(), number, number - first};
                std::string name = substitute(nameTemplate, index);
                if (!isSafeAssetName(name))
                    fail(where, "the name must be a relative path inside the pack (no \"..\", no "
                                "leading \"/\", no \\ : * ? \" < > | { })");
                // emplace leaves an existing entry alone and points to it, so the message can name
                // the scene that had the name first. Numbered names are compared once expanded:
                // "a{i}.png" over 1 to 3 clashes with a plain "a2.png".
                auto [it, fresh] = owner.emplace(name, sceneName);
                if (!fresh) fail(where, "duplicate name " + quote(name) + " (also in scene " +
                                            quote(it->second) + ")");
                // A new reader for each number, so that lists of values are picked by that
                // number's position.
                Reader in(assets[a], where, number - first);
                if (picture) manifest.pictures.push_back(parsePicture(in, name, index, where));
                else manifest.sounds.push_back(parseSound(in, name, number - first, where));
            }
        }
    }
    return manifest;
}

} // namespace

// The parts sit in a folder named after the manifest without its extension: for art/pack.json that
// is art/pack/. Only .json files directly inside it count.
std::vector<std::filesystem::path> manifestParts(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> parts;
    std::filesystem::path folder = path.parent_path() / path.stem();
    // With the error code a missing folder simply yields no parts.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") parts.push_back(entry.path());
    // The order of a directory listing is unspecified; sorting gives the same manifest, and the
    // same first error, on each machine.
    std::sort(parts.begin(), parts.end());
    return parts;
}

Manifest loadManifest(const std::filesystem::path& path) {
    Json root = parseTopLevel(readText(path));
    // Refers to the list inside `root`, which must stay alive until expand is done.
    Json& scenes = root["scenes"];
    for (const std::filesystem::path& part : manifestParts(path)) {
        Json more;
        try {
            more = parseTopLevel(readText(part));
        } catch (const ManifestError& e) {
            // Puts the part's file name in front, since the caller knows only the main manifest's
            // path.
            throw ManifestError(part.filename().string() + ": " + e.what());
        }
        // The scenes are moved out, as `more` is dropped at the end of the round.
        for (Json& scene : more["scenes"]) scenes.push_back(std::move(scene));
    }
    // Expanded only after all files are joined, so that a name used in two of them is caught as a
    // duplicate.
    return expand(scenes);
}

}  // namespace assetgen
