#pragma once
// Pictures: PNG files decoded once into a surface and shared through the texture cache.
// A renderer keeps its own GPU copy of a texture (see render.h).
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/geometry.h"

struct SDL_Surface;

namespace engine {

class Texture {
public:
    // Takes ownership of the surface.
    Texture(SDL_Surface* surface, std::string path);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    SDL_Surface* surface() const { return surface_; }
    const std::string& path() const { return path_; }
    Size size() const { return size_; }
    // Bumped whenever the pixels change, so renderers know to upload again.
    unsigned version() const { return version_; }

    // Renderer-owned data attached to this texture, released with it.
    void setRendererData(void* data, void (*release)(void*));
    void* rendererData() const { return rendererData_; }

private:
    SDL_Surface* surface_;
    std::string path_;
    Size size_;
    unsigned version_ = 1;
    void* rendererData_ = nullptr;
    void (*releaseRendererData_)(void*) = nullptr;
};

using TexturePtr = std::shared_ptr<Texture>;

// Pictures wider or taller than this are refused before anything is decoded: a few bytes
// of header may claim gigabytes of pixels.
constexpr int kMaxPictureSide = 4096;

// Decodes a PNG file in full into 32-bit RGBA pixels (the caller frees the surface). Null,
// with the reason in `why`, for a file that is not a PNG, claims a size over the limit, or
// is cut short or damaged.
SDL_Surface* decodePicture(const std::string& path, std::string& why);

class TextureCache {
public:
    // Resolves the name through the search paths. A picture that is missing or does not
    // decode is reported once and gives null; callers draw nothing for it.
    TexturePtr get(const std::string& name);
    // Pictures that nothing but the cache holds are dropped.
    void removeUnused();
    void removeAll();
    size_t size() const { return cache_.size(); }

private:
    std::unordered_map<std::string, TexturePtr> cache_;
};

TextureCache& textures();

} // namespace engine
