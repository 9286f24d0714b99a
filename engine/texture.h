#pragma once
// Pictures: PNG files decoded into surfaces of the renderers' own pixel layout.
//
// Two caches sit on top of each other. The texture cache maps the names the game asks for
// to textures; the game empties it as it changes scenes. Below it, the decoded pixels of
// each file stay in a cache bounded in memory (least recently used first out), keyed by
// the file and its change time, so a scene that comes back, or a picture that every scene
// shows, is not decoded again. A scene decodes what it shows first side by side on worker
// threads (one fewer than the cores the process may use), and what it may show later on
// one worker in the background. A renderer keeps its own GPU copy of a texture (render.h).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/geometry.h"

struct SDL_Surface;

namespace engine {

// The layout every picture is decoded into (SDL_PIXELFORMAT_ARGB8888): every SDL renderer
// takes it natively, and the software renderer blends it onto its surfaces without a
// conversion per pixel.
extern const uint32_t kPictureFormat;

// Pixels shared by the textures of one file and the decoded-pixel cache. Never written to.
using PixelsPtr = std::shared_ptr<SDL_Surface>;

class Texture {
public:
    // Takes ownership of the surface.
    Texture(SDL_Surface* surface, std::string path);
    Texture(PixelsPtr pixels, std::string path);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    SDL_Surface* surface() const { return pixels_.get(); }
    const std::string& path() const { return path_; }
    Size size() const { return size_; }
    // Bumped whenever the pixels change, so renderers know to upload again.
    unsigned version() const { return version_; }
    // Tells this texture from every other one of the run, even one at the same address.
    uint64_t serial() const { return serial_; }

    // Renderer-owned data attached to this texture, released with it.
    void setRendererData(void* data, void (*release)(void*));
    void* rendererData() const { return rendererData_; }

private:
    PixelsPtr pixels_;
    std::string path_;
    Size size_;
    unsigned version_ = 1;
    uint64_t serial_;
    void* rendererData_ = nullptr;
    void (*releaseRendererData_)(void*) = nullptr;
};

using TexturePtr = std::shared_ptr<Texture>;

// Pictures wider or taller than this are refused before anything is decoded: a few bytes
// of header may claim gigabytes of pixels.
constexpr int kMaxPictureSide = 4096;

// Decodes a PNG file in full into kPictureFormat pixels. Null, with the reason in `why`,
// for a file that is not a PNG, claims a size over the limit, or is cut short or damaged.
PixelsPtr decodePicture(const std::string& path, std::string& why);

// Decoded pixels by full path. A file whose change time, size or inode differs from the
// one decoded is decoded again. Pictures that do not decode are not kept: each ask tries again.
class DecodedPictures {
public:
    static constexpr size_t kDefaultBudget = size_t(32) << 20;
    explicit DecodedPictures(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

    // Null, with the reason in `why`, when the file cannot be read or does not decode.
    PixelsPtr get(const std::string& path, std::string& why);
    // Decodes the files of this list that are not known yet side by side on worker
    // threads, so that the get() calls that follow find them. Returns when all are done;
    // files that do not decode are left to get(), which then says why.
    void decodeAhead(const std::vector<std::string>& paths);
    // The same without waiting: one worker decodes them while the game plays on, and the
    // first get() of one takes it (waiting only for the one being decoded right then, or
    // decoding it at once if its turn has not come). For what a scene may show later.
    void decodeLater(const std::vector<std::string>& paths);

    // Drops the least recently used pixels until the rest fit. Pixels that a texture
    // still shows live on with it; a picture larger than the whole budget is not kept.
    void setBudget(size_t bytes);
    size_t budget() const { return budget_; }
    size_t bytes() const { return bytes_; }
    size_t count() const { return index_.size(); }
    // Also forgets what decodeLater has not handed over yet.
    void clear();
    ~DecodedPictures();

    // Files decoded and asks answered without decoding, since the start.
    uint64_t decodes() const { return decodes_; }
    uint64_t hits() const { return hits_; }

private:
    // What tells one version of a file from the next: a file replaced by renaming another
    // over it (a new photo) is another inode, even within one tick of the file clock.
    struct Stamp {
        int64_t changed = 0;  // nanoseconds since the epoch
        uint64_t fileSize = 0;
        uint64_t device = 0, inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        std::string path;
        Stamp stamp;
        PixelsPtr pixels;
        size_t bytes;
    };
    static bool stampOf(const std::string& path, Stamp& stamp, std::string& why);
    // The entry of the file as it is now, moved to the front; null when there is none.
    const Entry* find(const std::string& path, const Stamp& stamp);
    PixelsPtr keep(const std::string& path, const Stamp& stamp, PixelsPtr pixels);
    void trim();
    // What to decode: the files of the list that are new, decodable by their header, and
    // not more than the budget holds, largest first.
    struct Job {
        std::string path;
        Stamp stamp;
        uint64_t pixelCount = 0;
        PixelsPtr pixels;  // made on the game thread, filled by a worker
        bool decoded = false;
    };
    std::vector<Job> plan(const std::vector<std::string>& paths);
    // Hands the background's finished work to the cache; with `path`, first waits for that
    // file if the worker has it in hand, or takes it back from the queue.
    void collect(const std::string* path = nullptr);
    void backgroundLoop();

    size_t budget_;
    size_t bytes_ = 0;
    std::list<Entry> recent_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    uint64_t decodes_ = 0;
    uint64_t hits_ = 0;

    // decodeLater's worker and what it shares with the game thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<Job> queued_;
    std::vector<Job> done_;
    std::string inHand_;       // the file the worker decodes now
    bool dropInHand_ = false;  // clear() came while it did
    bool stopping_ = false;
    std::thread worker_;
};

DecodedPictures& decodedPictures();

// The asset pack's index of its pictures' sizes: {"home.png": [70, 70], ...}.
inline constexpr const char* kPictureSizesFile = "picture-sizes.json";

// Stripes of the size the pack's index gives the picture, or null when it gives none.
PixelsPtr standInPicture(const std::string& name);

class TextureCache {
public:
    // Resolves the name through the search paths. A picture that is missing or does not
    // decode is reported once; a picture of the pack is then shown as a stand-in of its
    // size (standInPicture), any other gives null and callers draw nothing for it.
    TexturePtr get(const std::string& name);
    // Pictures that nothing but the cache holds are dropped.
    void removeUnused();
    // Every scene calls this as it is built: the pictures it asks for next are its own.
    void removeAll();
    size_t size() const { return cache_.size(); }
    bool contains(const std::string& name) const { return cache_.count(name) != 0; }
    // Called as removeAll() begins, so that a host can let go of what it keeps for the
    // pictures of the scene going out (null: nothing).
    void setOnRemoveAll(std::function<void()> fn) { onRemoveAll_ = std::move(fn); }

private:
    std::unordered_map<std::string, TexturePtr> cache_;
    std::function<void()> onRemoveAll_;
};

TextureCache& textures();

} // namespace engine
