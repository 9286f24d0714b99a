#include "engine/texture.h"

#include <SDL_image.h>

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

TexturePtr TextureCache::get(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::string path = files().resolveOrReport(name, "file", "picture");
    if (path.empty()) return nullptr;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        log("picture \"%s\" does not decode: %s", name.c_str(), IMG_GetError());
        reportMissing("file", name, "picture");
        return nullptr;
    }
    // One pixel layout for every picture keeps the renderers simple.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;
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
