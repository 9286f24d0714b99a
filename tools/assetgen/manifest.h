// The asset manifest: what pictures and sounds to generate (format in docs/assets.md).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetgen {

// A bad manifest. The message is one line and names the scene and asset it is about.
class ManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Straight (not premultiplied) colour, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
};

// A rectangle in fractions of the picture's size; (0, 0) is the top left corner.
struct Box {
    float x = 0, y = 0, w = 1, h = 1;
};

// Where a layer's art comes from: the elements `parts` (ids, drawn in order; all of the
// drawing when empty) of the SVG `file` of assets/art/, with the drawing's point `at` in
// the middle of the picture and `scale` pixels per unit (without `at`, the whole drawing
// fills the picture). `style` is CSS laid over the file's own (another colour of hair,
// skin or dress from the same drawing).
struct SvgArt {
    std::string file;  // relative to the art folder
    std::vector<std::string> parts;
    std::optional<std::pair<float, float>> at;
    float scale = 1;
    std::string style;
};

// Art, or a glyph laid over it: librsvg draws colour emoji in black, so emoji and labels
// come from the fonts through SDL_ttf.
enum class LayerKind { Art, Emoji, Text };

struct Layer {
    LayerKind kind = LayerKind::Art;
    SvgArt art;                // LayerKind::Art
    std::string emoji;         // UTF-8, for LayerKind::Emoji
    std::string text;          // UTF-8 with the range number already put in
    Color color;               // label colour
    std::optional<Color> outline;  // label outline
    Box box;                   // where a glyph is fitted
    float hue = 0;             // emoji hue rotation in degrees
    float squash = 1;          // emoji width factor (wing beats of animation frames)
};

struct PictureDesc {
    std::string name;
    int width = 0, height = 0;
    // Drawn in order on a transparent background: the manifest's "under" layers, the
    // picture's own "svg", then its "layers". None at all is a transparent picture.
    std::vector<Layer> layers;
};

enum class SoundKind { Tone, Chirp, Chord, Noise, Tune };
enum class Wave { Sine, Triangle, Square };
enum class Envelope { Held, Hit };

struct SoundDesc {
    std::string name;
    SoundKind kind = SoundKind::Tone;
    double duration = 0.3;                   // seconds
    double freq = 440;                       // Hz (base note of chords and tunes)
    double to = 880;                         // Hz, end of a chirp
    std::vector<std::optional<double>> notes;  // semitones from freq; nullopt = rest
    double beat = 0;                         // seconds per tune note; 0 = fit the notes
    Wave wave = Wave::Sine;
    Envelope envelope = Envelope::Held;
    double volume = 0.5;                     // peak, 0..1
    int repeat = 1;                          // bursts within the duration
    double cutoff = 3000;                    // Hz, noise low-pass
    int rate = 22050;                        // samples per second
    std::uint32_t seed = 0;                  // noise
};

struct Manifest {
    std::vector<PictureDesc> pictures;
    std::vector<SoundDesc> sounds;
};

// Parses and checks a whole manifest, expanding numbered entries. Throws ManifestError.
Manifest parseManifest(const std::string& text);
// Reads MANIFEST and then every *.json in the folder beside it named after it
// (assets/manifest/), in name order, as one manifest: each activity keeps its own file.
Manifest loadManifest(const std::filesystem::path& path);
std::vector<std::filesystem::path> manifestParts(const std::filesystem::path& path);

// True when `name` is a safe relative path inside the output folder.
bool isSafeAssetName(const std::string& name);

}  // namespace assetgen
