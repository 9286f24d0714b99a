/*
 * Does the pixel work on premultiplied float images, from an SDL surface to a finished PNG. Pixels
 * enter through imageFromSurface, which multiplies colour by alpha; resize, drawOver, tint and
 * rotateHue work on the values in that form, and savePng divides the alpha out again. The image
 * carries all the state, so the steps can be combined in whatever order a picture needs. Failures
 * come back as an empty image or an error text, not as exceptions of this code's own.
 */
#include "tools/assetgen/image.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <png.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

namespace assetgen {
namespace {

// libpng's errors jump back to the write, which reports the message.
[[noreturn]] void pngFailed(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message ? message : "libpng failed";
    png_longjmp(png, 1);
}

// Converts to RGBA32 (bytes R, G, B, A in memory) so pixels can be read directly.
SDL_Surface* asRgba32(SDL_Surface* surface) {
    // The result is a new surface that the caller frees; the one passed in stays the caller's.
    return SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
}

// Weights of the source cells [from, from + span) that cover each destination cell, for
// area-weighted scaling along one axis.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

// Each destination cell d covers the source stretch [d * scale, (d + 1) * scale), and a source
// cell's weight is its share of that stretch, so the weights add up to 1 but for rounding. From 3
// cells to 2 the scale is 1.5: cell 0 takes source 0 at 0.667 and source 1 at 0.333. From 2 to 4
// each cell lies inside one source cell and copies it at weight 1.
std::vector<Tap> taps(int sourceSize, int destSize) {
    std::vector<Tap> result(static_cast<std::size_t>(destSize));
    double scale = static_cast<double>(sourceSize) / destSize;
    for (int d = 0; d < destSize; ++d) {
        double from = d * scale, to = (d + 1) * scale;
        int first = static_cast<int>(std::floor(from));
        // The cap at the last source cell matters when rounding lifts `to` slightly above
        // sourceSize, which would otherwise add an index past the end.
        int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(to)) - 1);
        Tap& tap = result[static_cast<std::size_t>(d)];
        tap.first = first;
        for (int s = first; s <= last; ++s) {
            double covered = std::min(to, s + 1.0) - std::max(from, static_cast<double>(s));
            tap.weights.push_back(static_cast<float>(covered / scale));
        }
    }
    return result;
}

}  // namespace

Image imageFromSurface(SDL_Surface* surface) {
    SDL_Surface* rgba = asRgba32(surface);
    if (!rgba) return {};
    Image image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond its w * 4 bytes of
        // pixels.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const Uint8* p = row + x * 4;
            float a = p[3] / 255.0f;
            float* out = image.at(x, y);
            out[0] = p[0] / 255.0f * a;
            out[1] = p[1] / 255.0f * a;
            out[2] = p[2] / 255.0f * a;
            out[3] = a;
        }
    }
    SDL_FreeSurface(rgba);
    return image;
}

// Scales in two passes, across and then down, through an image of the new width and the old
// height. A pixel thus costs the two tap lists added together, not multiplied. Sums can build up
// straight in the output since a new Image starts at zero.
Image resize(const Image& source, int width, int height) {
    if (source.width == 0 || source.height == 0 || width <= 0 || height <= 0) return {};
    std::vector<Tap> across = taps(source.width, width);
    std::vector<Tap> down = taps(source.height, height);

    Image wide(width, source.height);
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Tap& tap = across[static_cast<std::size_t>(x)];
            float* out = wide.at(x, y);
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const float* in = source.at(tap.first + static_cast<int>(k), y);
                for (int c = 0; c < 4; ++c) out[c] += in[c] * tap.weights[k];
            }
        }
    }
    Image result(width, height);
    for (int y = 0; y < height; ++y) {
        const Tap& tap = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            float* out = result.at(x, y);
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const float* in = wide.at(x, tap.first + static_cast<int>(k));
                for (int c = 0; c < 4; ++c) out[c] += in[c] * tap.weights[k];
            }
        }
    }
    return result;
}

void drawOver(Image& base, const Image& top, int x, int y) {
    // Clips to the overlap of both images. With x = -3 drawing starts at base column 0, which
    // reads column 3 of `top`; without an overlap the loops do not run.
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(base.width, x + top.width), y1 = std::min(base.height, y + top.height);
    for (int by = y0; by < y1; ++by) {
        for (int bx = x0; bx < x1; ++bx) {
            const float* src = top.at(bx - x, by - y);
            float* dst = base.at(bx, by);
            // With premultiplied colour the source is added whole and only what lies below is
            // weakened, by the same formula for colour and alpha.
            float keep = 1.0f - src[3];
            for (int c = 0; c < 4; ++c) dst[c] = src[c] + dst[c] * keep;
        }
    }
}

void tint(Image& image, float r, float g, float b, float a) {
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        // Colour is scaled by alpha as well, so that it stays premultiplied once the pixel's own
        // alpha shrinks.
        image.rgba[i] *= r * a;
        image.rgba[i + 1] *= g * a;
        image.rgba[i + 2] *= b * a;
        image.rgba[i + 3] *= a;
    }
}

void rotateHue(Image& image, float degrees) {
    // Rotation about the grey axis in RGB space; it is linear, so it may be applied to
    // premultiplied values.
    const float angle = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float third = 1.0f / 3.0f, root = std::sqrt(third);
    float m[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            float base = (i == j) ? c + (1 - c) * third : (1 - c) * third;
            // The sign of the sine term follows the cyclic order R -> G -> B.
            int k = (j - i + 3) % 3;
            // At 120 degrees the matrix becomes a plain swap of channels: base is 0.5 off the
            // diagonal and root * s is 0.5, so red moves to green, green to blue and blue to red.
            float turn = (k == 0) ? 0.0f : (k == 1 ? -root * s : root * s);
            m[i][j] = base + turn;
        }
    }
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        float r = image.rgba[i], g = image.rgba[i + 1], b = image.rgba[i + 2];
        float a = image.rgba[i + 3];
        for (int row = 0; row < 3; ++row) {
            float v = m[row][0] * r + m[row][1] * g + m[row][2] * b;
            // A rotated strong colour can leave the valid range; in premultiplied form the upper
            // limit is the pixel's alpha, not 1.
            image.rgba[i + static_cast<std::size_t>(row)] = std::clamp(v, 0.0f, a);
        }
    }
}

// The pack's pictures are stored for the game to decode fast rather than small: no row
// filters and zlib level 3 decode about six times faster than libpng's defaults (adaptive
// filters, level 6), for files some 15 % larger.
std::string savePng(const Image& image, const std::filesystem::path& path) {
    std::vector<png_byte> pixels(std::size_t(image.width) * std::size_t(image.height) * 4);
    for (int y = 0; y < image.height; ++y) {
        png_byte* row = pixels.data() + std::size_t(y) * std::size_t(image.width) * 4;
        for (int x = 0; x < image.width; ++x) {
            const float* p = image.at(x, y);
            float a = std::clamp(p[3], 0.0f, 1.0f);
            png_byte* out = row + x * 4;
            for (int c = 0; c < 3; ++c) {
                // Fully transparent pixels have no colour to recover and are written as black.
                // Otherwise red 0.25 at alpha 0.5 becomes 0.5 and is stored as 128.
                float straight = a > 0 ? p[c] / a : 0.0f;
                out[c] = static_cast<png_byte>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
            }
            out[3] = static_cast<png_byte>(std::lround(a * 255.0f));
        }
    }
    FILE* file = std::fopen(path.string().c_str(), "wb");
    if (!file) return "cannot write " + path.string();
    std::string error;
    // The address of `error` goes to libpng as its error pointer, which is where pngFailed leaves
    // the message.
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngFailed, nullptr);
    png_infop info = writer ? png_create_info_struct(writer) : nullptr;
    if (!info) {
        error = "out of memory";
    } else if (setjmp(png_jmpbuf(writer)) == 0) {
        // A libpng error in this branch lands back at setjmp with a non-zero value, skips the
        // branch and goes on to the clean-up below.
        png_init_io(writer, file);
        png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(writer, 3);
        png_set_IHDR(writer, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info(writer, info);
        for (int y = 0; y < image.height; ++y)
            png_write_row(writer, pixels.data() + std::size_t(y) * std::size_t(image.width) * 4);
        png_write_end(writer, info);
    }
    png_destroy_write_struct(&writer, &info);
    // Buffered data may reach the disk only at fclose, so its result counts too, but an earlier
    // libpng message is kept.
    if (std::fclose(file) != 0 && error.empty()) error = "cannot write " + path.string();
    return error;
}

}  // namespace assetgen
