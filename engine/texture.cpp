#include "engine/texture.h"

#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "engine/files.h"
#include "engine/trace.h"

namespace engine {

const uint32_t kPictureFormat = SDL_PIXELFORMAT_ARGB8888;

namespace {
// Workers beside the game thread for decodeAhead.
constexpr size_t kDecodeThreads = 7;
PixelsPtr own(SDL_Surface* surface) {
    if (!surface) return nullptr;
    return PixelsPtr(surface, [](SDL_Surface* s) { SDL_FreeSurface(s); });
}
} // namespace

Texture::Texture(SDL_Surface* surface, std::string path) : Texture(own(surface), std::move(path)) {}

Texture::Texture(PixelsPtr pixels, std::string path) : pixels_(std::move(pixels)), path_(std::move(path)) {
    if (pixels_) size_ = {float(pixels_->w), float(pixels_->h)};
}

Texture::~Texture() {
    if (releaseRendererData_ && rendererData_) releaseRendererData_(rendererData_);
}

void Texture::setRendererData(void* data, void (*release)(void*)) {
    if (releaseRendererData_ && rendererData_ && rendererData_ != data) releaseRendererData_(rendererData_);
    rendererData_ = data;
    releaseRendererData_ = release;
}

namespace {

uint32_t bigEndian(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The size a PNG's header claims, read without decoding.
bool pngSize(const std::string& path, uint32_t& width, uint32_t& height, std::string& why) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[24] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, signature, 8) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0) {
        why = "not a PNG picture";
        return false;
    }
    width = bigEndian(head + 16);
    height = bigEndian(head + 20);
    return true;
}

} // namespace

namespace {

// SDL_image gives 32-bit RGBA pixels in the byte order R, G, B, A; the picture layout has
// B, G, R, A. Swapping in place saves a second surface as large as the picture.
PixelsPtr swapRedAndBlue(SDL_Surface* loaded) {
    for (int y = 0; y < loaded->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(loaded->pixels) + size_t(y) * size_t(loaded->pitch));
        for (int x = 0; x < loaded->w; ++x) {
            uint32_t p = row[x];
            row[x] = (p & 0xff00ff00u) | (p >> 16 & 0xffu) | (p & 0xffu) << 16;
        }
    }
    SDL_Surface* view = SDL_CreateRGBSurfaceWithFormatFrom(loaded->pixels, loaded->w, loaded->h, 32, loaded->pitch,
                                                           kPictureFormat);
    if (!view) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    // The view does not own its pixels: they go with the loaded surface, after it.
    return PixelsPtr(view, [loaded](SDL_Surface* s) {
        SDL_FreeSurface(s);
        SDL_FreeSurface(loaded);
    });
}

} // namespace

PixelsPtr decodePicture(const std::string& path, std::string& why) {
    uint32_t width = 0, height = 0;
    if (!pngSize(path, width, height, why)) return nullptr;
    if (width == 0 || height == 0 || width > uint32_t(kMaxPictureSide) || height > uint32_t(kMaxPictureSide)) {
        why = "its header claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels (at most " +
              std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide) + ")";
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        why = IMG_GetError();
        return nullptr;
    }
    if (uint32_t(loaded->w) != width || uint32_t(loaded->h) != height) {
        SDL_FreeSurface(loaded);
        why = "its pixels do not match its header";
        return nullptr;
    }
    PixelsPtr pixels;
    if (loaded->format->format == kPictureFormat) {
        pixels = own(loaded);
    } else if (loaded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(loaded)) {
        pixels = swapRedAndBlue(loaded);
    } else {
        pixels = own(SDL_ConvertSurfaceFormat(loaded, kPictureFormat, 0));
        SDL_FreeSurface(loaded);
    }
    if (!pixels) why = SDL_GetError();
    return pixels;
}

// --- decoded pixels --------------------------------------------------------------------

bool DecodedPictures::stampOf(const std::string& path, Stamp& stamp, std::string& why) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    stamp = {int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, uint64_t(info.st_size),
             uint64_t(info.st_dev), uint64_t(info.st_ino)};
    return true;
}

const DecodedPictures::Entry* DecodedPictures::find(const std::string& path, const Stamp& stamp) {
    auto it = index_.find(path);
    if (it == index_.end()) return nullptr;
    auto entry = it->second;
    if (entry->stamp == stamp) {
        recent_.splice(recent_.begin(), recent_, entry);
        return &*entry;
    }
    // The file changed since it was decoded.
    bytes_ -= entry->bytes;
    recent_.erase(entry);
    index_.erase(it);
    return nullptr;
}

PixelsPtr DecodedPictures::keep(const std::string& path, const Stamp& stamp, PixelsPtr pixels) {
    ++decodes_;
    const size_t size = size_t(pixels->pitch) * size_t(pixels->h);
    if (size > budget_) return pixels;
    recent_.push_front({path, stamp, pixels, size});
    index_[path] = recent_.begin();
    bytes_ += size;
    trim();
    return pixels;
}

PixelsPtr DecodedPictures::get(const std::string& path, std::string& why) {
    Stamp stamp;
    if (!stampOf(path, stamp, why)) return nullptr;
    if (const Entry* known = find(path, stamp)) {
        ++hits_;
        return known->pixels;
    }
    PixelsPtr decoded = decodePicture(path, why);
    return decoded ? keep(path, stamp, std::move(decoded)) : nullptr;
}

void DecodedPictures::decodeAhead(const std::vector<std::string>& paths) {
    struct Job {
        const std::string* path;
        Stamp stamp;
        uint64_t pixelCount;
        PixelsPtr decoded;
    };
    std::vector<Job> jobs;
    std::unordered_set<std::string_view> listed;
    uint64_t bytes = 0;
    for (const std::string& path : paths) {
        Stamp stamp;
        std::string why;
        if (path.empty() || !listed.insert(path).second || !stampOf(path, stamp, why) || find(path, stamp)) continue;
        uint32_t w = 0, h = 0;
        if (!pngSize(path, w, h, why) || w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide)) continue;
        // No more than the cache keeps: what it would drop again at once is left to get().
        bytes += uint64_t(w) * h * 4;
        if (bytes > budget_) break;
        jobs.push_back({&path, stamp, uint64_t(w) * h, nullptr});
    }
    // Largest first, so that no large one is left to the end.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.pixelCount > b.pixelCount; });
    if (jobs.size() < 2) return;  // get() decodes a single one as soon
    // SDL_image sets up its PNG support on first use without a lock: once, here, first.
    static const bool pngReady = IMG_Init(IMG_INIT_PNG) != 0;
    (void)pngReady;
    std::atomic<size_t> next{0};
    auto work = [&] {
        std::string why;
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();) jobs[i].decoded = decodePicture(*jobs[i].path, why);
    };
    const size_t helpers = std::min<size_t>({jobs.size() - 1, kDecodeThreads, std::max(1u, std::thread::hardware_concurrency()) - 1});
    std::vector<std::thread> threads;
    try {
        for (size_t i = 0; i < helpers; ++i)
            threads.emplace_back([&] {
                work();
                // SDL keeps a thread's error text in storage that only its own threads free
                // on exit; a picture that fails on this thread would leave it behind.
                SDL_TLSCleanup();
            });
    } catch (const std::system_error&) {
        // No thread to be had: the game thread decodes the rest itself.
    }
    work();
    for (auto& t : threads) t.join();
    for (Job& job : jobs)
        if (job.decoded) keep(*job.path, job.stamp, std::move(job.decoded));
}

void DecodedPictures::setBudget(size_t bytes) {
    budget_ = bytes;
    trim();
}

void DecodedPictures::trim() {
    while (bytes_ > budget_ && !recent_.empty()) {
        bytes_ -= recent_.back().bytes;
        index_.erase(recent_.back().path);
        recent_.pop_back();
    }
}

void DecodedPictures::clear() {
    recent_.clear();
    index_.clear();
    bytes_ = 0;
}

DecodedPictures& decodedPictures() {
    static DecodedPictures cache;
    return cache;
}

// --- stand-ins -------------------------------------------------------------------------

namespace {

// The pack's index of picture sizes, as the asset generator wrote it, read when first needed.
const Json& packPictureSizes() {
    static std::string loadedFrom;
    static Json sizes = Json::object();
    const std::string path = files().fullPath(kPictureSizesFile);
    if (path != loadedFrom) {
        loadedFrom = path;
        sizes = Json::object();
        if (std::optional<std::string> text = files().readText(path); text) {
            Json parsed = Json::parse(*text, nullptr, false);
            if (parsed.is_object()) sizes = std::move(parsed);
            else log("picture sizes: %s is not a JSON object; damaged pictures get no stand-in", path.c_str());
        }
    }
    return sizes;
}

// Soft pink and white stripes in a darker frame: plainly not the picture, plainly there.
PixelsPtr stripes(int w, int h) {
    PixelsPtr pixels = own(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kPictureFormat));
    if (!pixels) return nullptr;
    const int frame = std::max(2, std::min(w, h) / 24);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels->pixels) + size_t(y) * size_t(pixels->pitch));
        for (int x = 0; x < w; ++x) {
            bool edge = x < frame || y < frame || x >= w - frame || y >= h - frame;
            row[x] = edge ? 0xffc2185bu : ((x + y) / 12 % 2 ? 0xfff8bbd0u : 0xfffff5f8u);
        }
    }
    return pixels;
}

} // namespace

PixelsPtr standInPicture(const std::string& name) {
    const Json& sizes = packPictureSizes();
    auto it = sizes.find(name);
    if (it == sizes.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() ||
        !(*it)[1].is_number_integer())
        return nullptr;
    int w = (*it)[0].get<int>(), h = (*it)[1].get<int>();
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) return nullptr;
    return stripes(w, h);
}

// --- textures --------------------------------------------------------------------------

TexturePtr TextureCache::get(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::string path = files().resolveOrReport(name, "file", "picture");
    PixelsPtr pixels;
    if (!path.empty()) {
        std::string why;
        pixels = decodedPictures().get(path, why);
        if (!pixels) {
            log("picture \"%s\" does not decode: %s", name.c_str(), why.c_str());
            reportMissing("file", name, "picture");
        }
    }
    // A pack picture that is gone or damaged keeps its size, so what it shows can still be
    // seen and touched.
    if (!pixels && (pixels = standInPicture(name))) log("picture \"%s\" is shown as a stand-in", name.c_str());
    if (!pixels) return nullptr;
    auto texture = std::make_shared<Texture>(std::move(pixels), path);
    cache_[name] = texture;
    return texture;
}

void TextureCache::removeUnused() {
    std::erase_if(cache_, [](const auto& kv) { return kv.second.use_count() == 1; });
}

void TextureCache::removeAll() { cache_.clear(); }

TextureCache& textures() {
    static TextureCache cache;
    return cache;
}

} // namespace engine
