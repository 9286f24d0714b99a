/*
 * Queues requests for pictures of the screen and answers them when a frame is handed over. request
 * only stores; fulfil takes the whole queue, saves the frame as a PNG in the writable folder for
 * each request, traces the result and calls the callback if there is one. A missing frame or a
 * refused name is answered as a failure.
 */
#include "engine/capture.h"

#include <SDL.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "engine/files.h"
#include "engine/render/sdl_renderer.h"
#include "engine/trace.h"

namespace engine {

namespace {

// Refuses empty names, a slash at either end and ".." as a whole path part: "a/../b" is refused,
// "a..b" passes.
bool isSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

void finish(const CaptureCallback& callback, bool ok, const std::string& path) {
    trace().emit("capture", {{"file", path}, {"ok", ok}});
    if (callback) callback(ok, path);
}

} // namespace

namespace {

// Screens are opaque: the PNG keeps colour only. The rows go in as the surface holds them:
// 24-bit RGB, or 32-bit pixels whose bytes are B, G, R and a byte that is dropped.
// Compression level 1 with the "up" filter writes a screen several times faster than the
// default level with every filter tried, for a file a few per cent larger.
bool writeRgbPng(const SDL_Surface* surface, bool bgrx, FILE* file, std::string& why) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        why = "out of memory";
        return false;
    }
    // libpng reports an error in the calls below by jumping back here. The jump skips destructors,
    // so create no C++ object that needs one after this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        why = "the PNG could not be written";
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, png_uint_32(surface->w), png_uint_32(surface->h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (bgrx) {
        png_set_bgr(png);
        // When writing, this makes libpng drop the fourth byte of each pixel.
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    const auto* pixels = static_cast<const png_byte*>(surface->pixels);
    // Rows are found by pitch, not width, because a surface may pad them.
    for (int y = 0; y < surface->h; ++y) png_write_row(png, pixels + size_t(y) * size_t(surface->pitch));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writePngFile(const SDL_Surface* surface, const std::string& file, std::string& why) {
    const Uint32 format = surface->format->format;
    // These 32-bit formats lie in memory as B, G, R and a fourth byte only on little-endian
    // machines; everything else is converted to RGB24 first.
    const bool direct = format == SDL_PIXELFORMAT_RGB24 ||
                        ((format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) &&
                         SDL_BYTEORDER == SDL_LIL_ENDIAN);
    SDL_Surface* converted = nullptr;
    if (!direct) {
        converted = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(surface), SDL_PIXELFORMAT_RGB24, 0);
        if (!converted) {
            why = SDL_GetError();
            return false;
        }
    }
    FILE* out = std::fopen(file.c_str(), "wb");
    bool ok = out != nullptr;
    if (!ok) why = std::strerror(errno);
    if (ok) ok = writeRgbPng(converted ? converted : surface, !converted && format != SDL_PIXELFORMAT_RGB24, out, why);
    // Closing flushes buffered data, so a full disk may show only here. An earlier reason in why
    // is kept.
    if (out && std::fclose(out) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (converted) SDL_FreeSurface(converted);
    return ok;
}

} // namespace

bool savePng(const SDL_Surface* surface, const std::string& path) {
    if (!surface) return false;
    // The picture is written under a temporary name and renamed when complete, so a failed write
    // leaves a file already at path untouched.
    std::string partial = path + ".part";
    std::string why;
    if (!writePngFile(surface, partial, why)) {
        log("picture \"%s\" not written: %s", path.c_str(), why.c_str());
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        log("picture \"%s\" not written: cannot rename \"%s\"", path.c_str(), partial.c_str());
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

void Capture::request(CaptureCallback callback, const std::string& fileName) {
    pending_.push_back({std::move(callback), fileName});
}

void Capture::fulfil(const SDL_Surface* frame) {
    std::vector<Request> now;
    // A callback may call request again. After the swap such a request lands in pending_ and waits
    // for the next fulfil, and the list being walked does not change.
    now.swap(pending_);
    if (!frame && !now.empty()) log("screen capture failed: no frame was drawn");
    for (Request& r : now) {
        if (!isSafeName(r.fileName)) {
            log("screen capture refused: \"%s\" is not a file name in the writable folder", r.fileName.c_str());
            finish(r.callback, false, r.fileName);
            continue;
        }
        std::string path = files().writablePath() + r.fileName;
        finish(r.callback, frame && savePng(frame, path), path);
    }
}

void Capture::fulfil(const SdlRenderer* renderer) {
    // Reading pixels back is skipped when nobody asked. Otherwise one readback serves the whole
    // queue, and the surface is freed here after the last save.
    if (pending_.empty()) return;
    SDL_Surface* frame = renderer ? renderer->readPixels() : nullptr;
    fulfil(frame);
    if (frame) SDL_FreeSurface(frame);
}

// The cast picks the surface overload; a bare nullptr would be ambiguous.
void Capture::failPending() { fulfil(static_cast<const SDL_Surface*>(nullptr)); }

Capture& capture() {
    static Capture instance;
    return instance;
}

void captureScreen(CaptureCallback callback, const std::string& fileName) {
    capture().request(std::move(callback), fileName);
}

} // namespace engine
