#include "host/contact_sheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "engine/capture.h"
#include "engine/trace.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 6;
constexpr int kThumbWidth = 240;
constexpr int kPad = 8;
constexpr int kLabelHeight = 18;
constexpr int kFontSize = 12;

const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class Font {
public:
    Font() {
        if (!TTF_WasInit() && TTF_Init() != 0) return;
        startedTtf_ = true;
        for (const char* path : kFonts)
            if ((font_ = TTF_OpenFont(path, kFontSize))) break;
        if (!font_) engine::log("contact sheet: no DejaVu Sans font, thumbnails go without labels");
    }
    ~Font() {
        if (font_) TTF_CloseFont(font_);
        if (startedTtf_) TTF_Quit();
    }
    SurfacePtr render(const std::string& text) const {
        if (!font_) return nullptr;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{235, 235, 235, 255});
        return SurfacePtr(s);
    }

private:
    TTF_Font* font_ = nullptr;
    bool startedTtf_ = false;
};

SurfacePtr loadArgb(const std::string& path) {
    SurfacePtr raw(IMG_Load(path.c_str()));
    if (!raw) return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

} // namespace

std::vector<std::string> findShots(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".png")
            out.push_back(fs::relative(it->path(), folder, ec).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool writeContactSheet(const std::string& shotsFolder, const std::string& sheetPath, std::string& error) {
    std::vector<std::string> shots = findShots(shotsFolder);
    // The sheet itself may lie in the folder it shows; it is not one of its own pictures.
    std::error_code ec;
    std::erase_if(shots, [&](const std::string& rel) { return fs::equivalent(fs::path(shotsFolder) / rel, sheetPath, ec); });
    if (shots.empty()) {
        error = "no screenshots (*.png) in '" + shotsFolder + "'";
        return false;
    }

    std::vector<SurfacePtr> pictures;
    int thumbHeight = 0;
    for (const auto& rel : shots) {
        SurfacePtr s = loadArgb((fs::path(shotsFolder) / rel).string());
        if (!s) engine::log("contact sheet: cannot read %s: %s", rel.c_str(), IMG_GetError());
        else thumbHeight = std::max(thumbHeight, kThumbWidth * s->h / std::max(1, s->w));
        pictures.push_back(std::move(s));
    }
    if (thumbHeight == 0) {
        error = "none of the screenshots in '" + shotsFolder + "' could be read";
        return false;
    }

    const int columns = std::min<int>(kColumns, int(shots.size()));
    const int rows = (int(shots.size()) + columns - 1) / columns;
    const int cellW = kThumbWidth + kPad, cellH = thumbHeight + kLabelHeight + kPad;
    SurfacePtr sheet(SDL_CreateRGBSurfaceWithFormat(0, kPad + columns * cellW, kPad + rows * cellH, 32,
                                                    SDL_PIXELFORMAT_ARGB8888));
    if (!sheet) {
        error = std::string("cannot make the contact sheet: ") + SDL_GetError();
        return false;
    }
    SDL_FillRect(sheet.get(), nullptr, SDL_MapRGB(sheet->format, 40, 40, 48));

    Font font;
    for (size_t i = 0; i < shots.size(); ++i) {
        const int x = kPad + int(i) % columns * cellW, y = kPad + int(i) / columns * cellH;
        SDL_Rect frame{x, y, kThumbWidth, thumbHeight};
        SDL_FillRect(sheet.get(), &frame, SDL_MapRGB(sheet->format, 0, 0, 0));
        if (const SurfacePtr& pic = pictures[i]) {
            SDL_Rect dst{x, y, kThumbWidth, kThumbWidth * pic->h / std::max(1, pic->w)};
            SDL_SoftStretchLinear(pic.get(), nullptr, sheet.get(), &dst);
        }
        std::string label = fs::path(shots[i]).replace_extension().generic_string();
        if (SurfacePtr text = font.render(label)) {
            SDL_Rect src{0, 0, std::min(text->w, kThumbWidth), text->h};
            SDL_Rect dst{x, y + thumbHeight + 2, src.w, src.h};
            SDL_BlitSurface(text.get(), &src, sheet.get(), &dst);
        }
    }

    if (fs::path parent = fs::path(sheetPath).parent_path(); !parent.empty()) fs::create_directories(parent, ec);
    if (!engine::savePng(sheet.get(), sheetPath)) {
        error = "cannot write the contact sheet '" + sheetPath + "'";
        return false;
    }
    return true;
}

} // namespace host
