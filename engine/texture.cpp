#include "engine/texture.h"

#include <SDL.h>
#include <png.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "engine/files.h"
#include "engine/trace.h"

namespace engine {

const uint32_t kPictureFormat = SDL_PIXELFORMAT_ARGB8888;

namespace {
// Workers beside the game thread for decodeAhead.
constexpr size_t kDecodeThreads = 7;
// A null surface gives an empty pointer, so the result of a failed conversion can be passed
// straight in and tested afterwards.
PixelsPtr own(SDL_Surface* surface) {
    if (!surface) return nullptr;
    return PixelsPtr(surface, [](SDL_Surface* s) { SDL_FreeSurface(s); });
}
} // namespace

Texture::Texture(SDL_Surface* surface, std::string path) : Texture(own(surface), std::move(path)) {}

Texture::Texture(PixelsPtr pixels, std::string path) : pixels_(std::move(pixels)), path_(std::move(path)) {
    static std::atomic<uint64_t> made{0};
    serial_ = ++made;
    if (pixels_) size_ = {float(pixels_->w), float(pixels_->h)};
}

Texture::~Texture() {
    if (releaseRendererData_ && rendererData_) releaseRendererData_(rendererData_);
}

void Texture::setRendererData(void* data, void (*release)(void*)) {
    // The old data is freed with the function it came with, before both are replaced. Passing the
    // same pointer again frees nothing and only changes the function.
    if (releaseRendererData_ && rendererData_ && rendererData_ != data) releaseRendererData_(rendererData_);
    rendererData_ = data;
    releaseRendererData_ = release;
}

namespace {

// PNG stores numbers with the high byte first: the bytes 0, 0, 1, 64 give 256 + 64 = 320.
uint32_t bigEndian(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The size a PNG's header claims, read without decoding.
bool pngSize(const std::string& path, uint32_t& width, uint32_t& height, std::string& why) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Enough for the 8 signature bytes, the first chunk's length and type (4 each), then width at
    // 16 and height at 20. A shorter file fails the read and is refused like any other that is not
    // a PNG.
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

// libpng reports errors through a callback that must not return: it jumps back to the
// decode with the message kept here.
struct PngErrors {
    std::string message;
    jmp_buf back;
};

[[noreturn]] void pngError(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    errors->message = message ? message : "damaged";
    longjmp(errors->back, 1);
}

void pngWarning(png_structp, png_const_charp) {}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Decodes with libpng straight into the picture layout: whatever the file holds (palette,
// grey, 16 bits, no alpha, interlaced) comes out as 8-bit B, G, R, A (A, R, G, B on a
// big-endian machine), one pass, no second buffer. Zlib's Adler-32 of the pixel data is
// not checked: each chunk's CRC already covers the same bytes, and it is a third of the
// cost of inflating.
// Decodes into `into`, a kPictureFormat surface of the file's size. Every C++ object the
// decode needs lives in the caller's frame, so that libpng's jump back skips no destructor.
bool decodeInto(FILE* file, SDL_Surface* into, std::vector<png_bytep>& rows, std::string& why) {
    PngErrors errors;
    PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, pngError, pngWarning);
    if (!reader.png || !(reader.info = png_create_info_struct(reader.png))) {
        why = "out of memory";
        return false;
    }
    if (setjmp(errors.back)) {
        why = errors.message;
        return false;
    }
    png_init_io(reader.png, file);
    png_set_user_limits(reader.png, uint32_t(kMaxPictureSide), uint32_t(kMaxPictureSide));
#ifdef PNG_IGNORE_ADLER32
    png_set_option(reader.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(reader.png, reader.info);
    const uint32_t height = png_get_image_height(reader.png, reader.info);
    if (png_get_image_width(reader.png, reader.info) != uint32_t(into->w) || height != uint32_t(into->h)) {
        why = "its pixels do not match its header";
        return false;
    }
    const int type = png_get_color_type(reader.png, reader.info);
    png_set_expand(reader.png);
    png_set_strip_16(reader.png);
    if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(reader.png);
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    png_set_bgr(reader.png);
    const int fillerAt = PNG_FILLER_AFTER;
#else
    png_set_swap_alpha(reader.png);
    const int fillerAt = PNG_FILLER_BEFORE;
#endif
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(reader.png, reader.info, PNG_INFO_tRNS))
        png_set_filler(reader.png, 0xff, fillerAt);
    png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    if (png_get_rowbytes(reader.png, reader.info) != size_t(into->w) * 4) {
        why = "an unexpected pixel layout";
        return false;
    }
    auto* first = static_cast<png_bytep>(into->pixels);
    for (uint32_t y = 0; y < height; ++y) rows[y] = first + size_t(y) * size_t(into->pitch);
    png_read_image(reader.png, rows.data());
    png_read_end(reader.png, nullptr);
    return true;
}

// The size a file's header claims, if it is one that decodes at all.
bool claimedSize(const std::string& path, uint32_t& width, uint32_t& height, std::string& why) {
    if (!pngSize(path, width, height, why)) return false;
    if (width == 0 || height == 0 || width > uint32_t(kMaxPictureSide) || height > uint32_t(kMaxPictureSide)) {
        why = "its header claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels (at most " +
              std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide) + ")";
        return false;
    }
    return true;
}

// Pixels to decode into, made on the calling thread: made on the game thread, picture
// memory comes from its heap, where the next picture reuses what the last one freed
// (neither fresh pages to fault in nor memory left in a worker's heap).
PixelsPtr blankPicture(uint32_t width, uint32_t height, std::string& why) {
    PixelsPtr pixels = own(SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 32, kPictureFormat));
    if (!pixels) why = SDL_GetError();
    return pixels;
}

bool decodeFileInto(const std::string& path, SDL_Surface* into, std::string& why) {
    char buffer[64 * 1024];
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        why = std::string("cannot be read: ") + std::strerror(errno);
        return false;
    }
    std::setvbuf(file.get(), buffer, _IOFBF, sizeof buffer);
    std::vector<png_bytep> rows(size_t(into->h));
    return decodeInto(file.get(), into, rows, why);
}

} // namespace

PixelsPtr decodePicture(const std::string& path, std::string& why) {
    uint32_t width = 0, height = 0;
    if (!claimedSize(path, width, height, why)) return nullptr;
    PixelsPtr pixels = blankPicture(width, height, why);
    if (!pixels || !decodeFileInto(path, pixels.get(), why)) return nullptr;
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

// The pointer leads into the list and holds only until that entry is removed, so callers use it at
// once. Moving an entry to the front relinks it without copying, which keeps the iterators in the
// index valid.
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
    if (auto it = index_.find(path); it != index_.end()) {
        bytes_ -= it->second->bytes;
        recent_.erase(it->second);
        index_.erase(it);
    }
    const size_t size = size_t(pixels->pitch) * size_t(pixels->h);
    if (size > budget_) return pixels;
    recent_.push_front({path, stamp, pixels, size});
    index_[path] = recent_.begin();
    bytes_ += size;
    trim();
    return pixels;
}

PixelsPtr DecodedPictures::get(const std::string& path, std::string& why) {
    collect(&path);
    Stamp stamp;
    if (!stampOf(path, stamp, why)) return nullptr;
    if (const Entry* known = find(path, stamp)) {
        ++hits_;
        return known->pixels;
    }
    PixelsPtr decoded = decodePicture(path, why);
    return decoded ? keep(path, stamp, std::move(decoded)) : nullptr;
}

std::vector<DecodedPictures::Job> DecodedPictures::plan(const std::vector<std::string>& paths) {
    std::vector<Job> jobs;
    std::unordered_set<std::string_view> listed;
    uint64_t bytes = 0;
    for (const std::string& path : paths) {
        Stamp stamp;
        std::string why;
        if (path.empty() || !listed.insert(path).second || !stampOf(path, stamp, why) || find(path, stamp)) continue;
        uint32_t w = 0, h = 0;
        if (!claimedSize(path, w, h, why)) continue;
        // No more than the cache keeps: what it would drop again at once is left to get().
        bytes += uint64_t(w) * h * 4;
        if (bytes > budget_) break;
        PixelsPtr pixels = blankPicture(w, h, why);
        if (!pixels) break;
        jobs.push_back({path, stamp, uint64_t(w) * h, std::move(pixels), false});
    }
    // Largest first, so that no large one is left to the end.
    std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.pixelCount > b.pixelCount; });
    return jobs;
}

static size_t usableCores() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return size_t(CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void DecodedPictures::decodeAhead(const std::vector<std::string>& paths) {
    std::string waitFor;
    {
        // What the worker has not begun is decoded here with the rest.
        std::unordered_set<std::string_view> listed(paths.begin(), paths.end());
        std::lock_guard lock(mutex_);
        std::erase_if(queued_, [&](const Job& job) { return listed.count(job.path) != 0; });
        if (listed.count(inHand_)) waitFor = inHand_;
    }
    collect();
    std::vector<Job> jobs = plan(paths);
    std::erase_if(jobs, [&](const Job& job) { return job.path == waitFor; });
    if (!jobs.empty()) {
        std::atomic<size_t> next{0};
        auto work = [&] {
            std::string why;
            for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
                jobs[i].decoded = decodeFileInto(jobs[i].path, jobs[i].pixels.get(), why);
        };
        const size_t helpers = std::min<size_t>({jobs.size() - 1, kDecodeThreads, usableCores() - 1});
        std::vector<std::thread> threads;
        try {
            for (size_t i = 0; i < helpers; ++i)
                threads.emplace_back([&] {
                    work();
                    // SDL keeps a thread's error text in storage that only its own threads
                    // free on exit; a picture that fails on this thread would leave it behind.
                    SDL_TLSCleanup();
                });
        } catch (const std::system_error&) {
            // No thread to be had: the game thread decodes the rest itself.
        }
        work();
        for (auto& t : threads) t.join();
        for (Job& job : jobs)
            if (job.decoded) keep(job.path, job.stamp, std::move(job.pixels));
    }
    if (!waitFor.empty()) collect(&waitFor);
}

void DecodedPictures::decodeLater(const std::vector<std::string>& paths) {
    collect();
    std::vector<Job> jobs = plan(paths);
    if (jobs.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (Job& job : jobs) {
            bool pending = job.path == inHand_ ||
                           std::any_of(queued_.begin(), queued_.end(), [&](const Job& q) { return q.path == job.path; });
            if (!pending) queued_.push_back(std::move(job));
        }
        if (!worker_.joinable()) {
            try {
                worker_ = std::thread([this] { backgroundLoop(); });
            } catch (const std::system_error&) {
                // No thread to be had: each picture is decoded when it is first asked for.
                queued_.clear();
                return;
            }
        }
    }
    wake_.notify_one();
}

void DecodedPictures::collect(const std::string* path) {
    std::vector<Job> finished;
    {
        std::unique_lock lock(mutex_);
        if (path) {
            // Its turn has not come: get() decodes it now, sooner than waiting for the rest.
            std::erase_if(queued_, [&](const Job& job) { return job.path == *path; });
            finished_.wait(lock, [&] { return inHand_ != *path; });
        }
        if (done_.empty()) return;
        finished.swap(done_);
    }
    for (Job& job : finished) keep(job.path, job.stamp, std::move(job.pixels));
}

void DecodedPictures::backgroundLoop() {
#ifdef __linux__
    // Behind the game thread when the two share a core.
    setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 10);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queued_.empty(); });
        if (stopping_) {
            SDL_TLSCleanup();
            return;
        }
        Job job = std::move(queued_.front());
        queued_.pop_front();
        inHand_ = job.path;
        dropInHand_ = false;
        lock.unlock();
        std::string why;
        job.decoded = decodeFileInto(job.path, job.pixels.get(), why);
        lock.lock();
        inHand_.clear();
        // One that does not decode is left to get(), which then says why.
        if (job.decoded && !dropInHand_) done_.push_back(std::move(job));
        finished_.notify_all();
    }
}

DecodedPictures::~DecodedPictures() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queued_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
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
    {
        std::lock_guard lock(mutex_);
        queued_.clear();
        done_.clear();
        dropInHand_ = !inHand_.empty();
    }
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
    // A count of 1 is the cache's own reference, so no sprite or other holder is left.
    std::erase_if(cache_, [](const auto& kv) { return kv.second.use_count() == 1; });
}

void TextureCache::removeAll() {
    if (onRemoveAll_) onRemoveAll_();
    cache_.clear();
}

TextureCache& textures() {
    static TextureCache cache;
    return cache;
}

} // namespace engine
