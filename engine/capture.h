#pragma once
// Screen capture into the app's writable folder.
//
// The game asks with captureScreen(); the request waits until the host has drawn the next
// frame and hands that frame's pixels to capture().fulfil(). The PNG is written then, and
// the callback runs inside fulfil(), on the game thread, with the outcome. Every request
// ends in exactly one callback: a frame that cannot be had or written reports failure.
//
// Host, after drawing and before presenting:
//     if (engine::capture().hasPending()) engine::capture().fulfil(renderer);   // window
//     engine::capture().fulfil(offscreen.surface());                             // headless
// and, when no frame will ever be drawn: engine::capture().failPending().
#include <functional>
#include <string>
#include <vector>

struct SDL_Surface;

namespace engine {

class SdlRenderer;

using CaptureCallback = std::function<void(bool ok, const std::string& fullPath)>;

class Capture {
public:
    // fileName is relative to the writable folder; names with ".." or a leading '/' are
    // refused (the callback reports failure).
    void request(CaptureCallback callback, const std::string& fileName);
    bool hasPending() const { return !pending_.empty(); }

    // Writes every pending request from the frame just drawn. A null frame fails them.
    // A request made by one of the callbacks waits for the next frame.
    void fulfil(const SDL_Surface* frame);
    // Reads the renderer's output first (only when something is pending).
    void fulfil(const SdlRenderer* renderer);
    // Reports failure to every pending request.
    void failPending();

private:
    struct Request {
        CaptureCallback callback;
        std::string fileName;
    };
    std::vector<Request> pending_;
};

Capture& capture();

void captureScreen(CaptureCallback callback, const std::string& fileName);

// Writes the surface as a PNG without leaving a half-written file behind: the picture goes
// to a temporary name beside the target and is renamed when complete. Logs failures.
bool savePng(const SDL_Surface* surface, const std::string& path);

} // namespace engine
