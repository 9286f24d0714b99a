#pragma once
// Where the window opens: the size it asks for, made smaller (proportions kept) where a
// display cannot hold it with its title bar, at the place the last run left it or else
// centred, and always held inside a display's usable area with the title bar on screen.
#include <algorithm>
#include <optional>
#include <vector>

namespace host {

struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;  // the window's inside, as SDL places it
    bool operator==(const WindowRect&) const = default;
};

struct WindowPoint {
    int x = 0, y = 0;
};

// displays: the usable area of each display, the primary one first. frameTop: the height
// of the title bar above the window's inside (an estimate until the window manager says).
inline WindowRect placeWindow(int wantW, int wantH, std::optional<WindowPoint> remembered,
                              const std::vector<WindowRect>& displays, int frameTop) {
    WindowRect area = displays.empty() ? WindowRect{0, 0, wantW, wantH + frameTop} : displays.front();
    if (remembered) {
        // The display that holds the middle of the remembered title bar, if one still does.
        int midX = remembered->x + wantW / 2, barY = remembered->y - frameTop / 2;
        for (const WindowRect& d : displays)
            if (midX >= d.x && midX < d.x + d.w && barY >= d.y && barY < d.y + d.h) area = d;
    }
    WindowRect place{0, 0, std::max(1, wantW), std::max(1, wantH)};
    const int roomW = std::max(1, area.w), roomH = std::max(1, area.h - frameTop);
    if (place.w > roomW || place.h > roomH) {
        const long long w = place.w, h = place.h;
        if (w * roomH > h * roomW) {
            place.w = roomW;
            place.h = std::max(1, int(h * roomW / w));
        } else {
            place.h = roomH;
            place.w = std::max(1, int(w * roomH / h));
        }
    }
    if (remembered) {
        place.x = remembered->x;
        place.y = remembered->y;
    } else {
        place.x = area.x + (area.w - place.w) / 2;
        place.y = area.y + frameTop + (roomH - place.h) / 2;
    }
    place.x = std::clamp(place.x, area.x, area.x + area.w - place.w);
    place.y = std::clamp(place.y, area.y + frameTop, std::max(area.y + frameTop, area.y + area.h - place.h));
    return place;
}

} // namespace host
