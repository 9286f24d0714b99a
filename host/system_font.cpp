/*
 * Looks for a font file in a few fixed folders and opens the first that loads.
 */
#include "host/system_font.h"

#include <string>

namespace host {

TTF_Font* openSystemFont(const char* file, int pointSize) {
    static const char* const kFolders[] = {
        "/usr/share/fonts/truetype/dejavu/",
        "/usr/share/fonts/TTF/",
        "/usr/share/fonts/dejavu/",
    };
    // A failed open just moves on to the next folder.
    for (const char* folder : kFolders)
        if (TTF_Font* font = TTF_OpenFont((std::string(folder) + file).c_str(), pointSize)) return font;
    return nullptr;
}

} // namespace host
