#pragma once
// Where the game's screen sits in a window of another shape: as large as fits with its
// proportions kept, centred, bars beside or above it. The mouse goes through the same
// mapping, so a click lands where it shows.
#include <SDL_rect.h>

#include <algorithm>
#include <cmath>

#include "engine/geometry.h"

namespace host {

struct Letterbox {
    int x = 0, y = 0, w = 0, h = 0;  // the screen's place in the window, in window pixels
    int screenW = 0, screenH = 0;

    static Letterbox fit(int windowW, int windowH, int screenW, int screenH) {
        Letterbox box;
        box.screenW = screenW;
        box.screenH = screenH;
        if (windowW <= 0 || windowH <= 0 || screenW <= 0 || screenH <= 0) return box;
        double scale = std::min(double(windowW) / screenW, double(windowH) / screenH);
        box.w = std::max(1, int(std::lround(screenW * scale)));
        box.h = std::max(1, int(std::lround(screenH * scale)));
        box.x = (windowW - box.w) / 2;
        box.y = (windowH - box.h) / 2;
        return box;
    }
    // A window pixel as a pixel of the game's screen (origin top left), clamped onto it.
    engine::Vec2 toScreen(double px, double py) const {
        if (w <= 0 || h <= 0) return {0, 0};
        double sx = std::clamp((px - x) * screenW / w, 0.0, double(screenW));
        double sy = std::clamp((py - y) * screenH / h, 0.0, double(screenH));
        return {float(sx), float(sy)};
    }
    bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    // The window pixels that an area of the screen (pixels, origin top left) shows in,
    // within the screen's place: with smooth scaling a window pixel mixes the screen pixels
    // around its centre, so the area is taken a screen pixel wider on every side first.
    SDL_Rect toWindow(const SDL_Rect& area) const {
        if (screenW <= 0 || screenH <= 0) return {x, y, 0, 0};
        const double kx = double(w) / screenW, ky = double(h) / screenH;
        int x0 = int(std::floor(x + (area.x - 1) * kx)), x1 = int(std::ceil(x + (area.x + area.w + 1) * kx));
        int y0 = int(std::floor(y + (area.y - 1) * ky)), y1 = int(std::ceil(y + (area.y + area.h + 1) * ky));
        x0 = std::max(x0, x), y0 = std::max(y0, y), x1 = std::min(x1, x + w), y1 = std::min(y1, y + h);
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
};

} // namespace host
