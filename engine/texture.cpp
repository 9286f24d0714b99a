#include "engine/texture.h"

#include <SDL_image.h>

#include <cstring>
#include <fstream>

#include "engine/files.h"
#include "engine/trace.h"

namespace engine {

Texture::Texture(SDL_Surface* surface, std::string path) : surface_(surface), path_(std::move(path)) {
    if (surface_) size_ = {float(surface_->w), float(surface_->h)};
}

Texture::~Texture() {
    if (releaseRendererData_ && rendererData_) releaseRendererData_(rendererData_);
    if (surface_) SDL_FreeSurface(surface_);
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

SDL_Surface* decodePicture(const std::string& path, std::string& why) {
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
    // One pixel layout for every picture keeps the renderers simple.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) why = SDL_GetError();
    return rgba;
}

TexturePtr TextureCache::get(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::string path = files().resolveOrReport(name, "file", "picture");
    if (path.empty()) return nullptr;
    std::string why;
    SDL_Surface* rgba = decodePicture(path, why);
    if (!rgba) {
        log("picture \"%s\" does not decode: %s", name.c_str(), why.c_str());
        reportMissing("file", name, "picture");
        return nullptr;
    }
    auto texture = std::make_shared<Texture>(rgba, path);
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
