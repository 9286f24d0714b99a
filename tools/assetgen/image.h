// A picture being built: premultiplied RGBA floats, so that scaling and layering do not
// darken the edges of shapes and glyphs drawn on a transparent background.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct SDL_Surface;

namespace assetgen {

struct Image {
    int width = 0, height = 0;
    std::vector<float> rgba;  // premultiplied, row-major from the top left

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0.0f) {}
    float* at(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const float* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

// Copies any SDL surface (straight alpha) into an Image.
Image imageFromSurface(SDL_Surface* surface);

// Area-weighted scaling to any size.
Image resize(const Image& source, int width, int height);

// Draws `top` over `base` with its top left corner at (x, y); parts outside are clipped.
void drawOver(Image& base, const Image& top, int x, int y);

// Multiplies every pixel by a colour (tints white glyphs).
void tint(Image& image, float r, float g, float b, float a);

// Rotates the hue of every pixel by `degrees`, keeping its brightness.
void rotateHue(Image& image, float degrees);

// Writes the image as a PNG with IMG_SavePNG. Returns an empty string or the error.
std::string savePng(const Image& image, const std::filesystem::path& path);

}  // namespace assetgen
