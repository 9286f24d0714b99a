#include "engine/capture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "engine/files.h"
#include "engine/render/sdl_renderer.h"
#include "engine/trace.h"

namespace engine {

namespace {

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

bool savePng(const SDL_Surface* surface, const std::string& path) {
    if (!surface) return false;
    // Screens are opaque: the PNG keeps colour only.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(const_cast<SDL_Surface*>(surface), SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) {
        log("picture \"%s\" not written: %s", path.c_str(), SDL_GetError());
        return false;
    }
    std::string partial = path + ".part";
    bool ok = IMG_SavePNG(rgb, partial.c_str()) == 0;
    SDL_FreeSurface(rgb);
    if (!ok) {
        log("picture \"%s\" not written: %s", path.c_str(), IMG_GetError());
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
    if (pending_.empty()) return;
    SDL_Surface* frame = renderer ? renderer->readPixels() : nullptr;
    fulfil(frame);
    if (frame) SDL_FreeSurface(frame);
}

void Capture::failPending() { fulfil(static_cast<const SDL_Surface*>(nullptr)); }

Capture& capture() {
    static Capture instance;
    return instance;
}

void captureScreen(CaptureCallback callback, const std::string& fileName) {
    capture().request(std::move(callback), fileName);
}

} // namespace engine
