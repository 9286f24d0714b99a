#pragma once
// The DejaVu Sans the hosts write their own words in (messages, contact sheet labels), from
// wherever the distribution keeps it.
#include <SDL_ttf.h>

namespace host {

// "DejaVuSans.ttf" or "DejaVuSans-Bold.ttf" at the point size, or null when none is found.
TTF_Font* openSystemFont(const char* file, int pointSize);

} // namespace host
