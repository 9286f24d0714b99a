#pragma once
// Something a host draws whole frames into off-screen and reads back: the software
// renderer's surface (offscreen_target.h) or an OpenGL ES pbuffer (gles_target.h).
#include <string>

struct SDL_Surface;

namespace engine {

class Director;

class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    // False when it could not be made (logged); drawing then does nothing and surface() is null.
    virtual bool ok() const = 0;
    virtual void drawFrame(const Director& director) = 0;
    // The pixels of the frame drawn last (the screen's size).
    virtual SDL_Surface* surface() const = 0;
    // Writes what was drawn last; false (logged) when it cannot.
    virtual bool savePng(const std::string& path) const = 0;
    // Lets go of the target's own copies of the pictures drawn so far, where it keeps
    // them in memory; a picture drawn again is copied again.
    virtual void dropCopies() {}
};

} // namespace engine
