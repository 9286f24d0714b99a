/*
 * Collects the PNG files under a folder and paints them as labelled thumbnails on one surface,
 * which is saved as a PNG. The order of the passes matters: pictures are loaded first because the
 * tallest thumbnail sets the row height, then each shot is given a cell, and only then is the size
 * of the sheet known. The lists of paths, pictures and cells share one index, so a picture that
 * cannot be read stays in its list as null.
 */
#include "host/contact_sheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <filesystem>

#include "engine/capture.h"
#include "engine/trace.h"
#include "host/system_font.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 6;
constexpr int kThumbWidth = 240;
constexpr int kPad = 8;
constexpr int kLabelHeight = 18;
constexpr int kFontSize = 12;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Holds the label font for the time the sheet is painted. Without a font, render returns null and
// the caller leaves the label out.
class Font {
public:
    Font() {
        if (!TTF_WasInit() && TTF_Init() != 0) return;
        startedTtf_ = true;
        font_ = openSystemFont("DejaVuSans.ttf", kFontSize);
        if (!font_) engine::log("contact sheet: no DejaVu Sans font, thumbnails go without labels");
    }
    ~Font() {
        // The font has to be closed while SDL_ttf is still running.
        if (font_) TTF_CloseFont(font_);
        if (startedTtf_) TTF_Quit();
    }
    // A label wider than `width` loses its end to an ellipsis; its start names the shot.
    SurfacePtr render(std::string text, int width) const {
        if (!font_) return nullptr;
        int w = 0, h = 0;
        if (TTF_SizeUTF8(font_, text.c_str(), &w, &h) == 0 && w > width) {
            const std::string ellipsis = "\u2026";
            while (!text.empty()) {
                do text.pop_back();
                while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80);
                // The ellipsis is measured with the shortened text because it takes up part of the
                // width as well.
                if (TTF_SizeUTF8(font_, (text + ellipsis).c_str(), &w, &h) == 0 && w <= width) break;
            }
            text += ellipsis;
        }
        SDL_Surface* s = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{235, 235, 235, 255});
        return SurfacePtr(s);
    }

private:
    TTF_Font* font_ = nullptr;
    bool startedTtf_ = false;
};

// Runs of digits compare by their value, so "level2" comes before "level10".
bool naturalLess(const std::string& a, const std::string& b) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei])) ++ei;
            while (ej < b.size() && digit(b[ej])) ++ej;
            // Leading zeros are skipped, but the last digit is kept, so "000" compares as "0".
            size_t zi = i, zj = j;
            while (zi + 1 < ei && a[zi] == '0') ++zi;
            while (zj + 1 < ej && b[zj] == '0') ++zj;
            std::string_view na(a.data() + zi, ei - zi), nb(b.data() + zj, ej - zj);
            // Without leading zeros the longer run is the larger number: "10" follows "9" by
            // length alone. Nothing is converted to an integer, so a long run cannot overflow.
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            // Equal values written differently, such as "7" and "007", put the shorter run first,
            // so distinct names do not count as equal.
            if (ei - i != ej - j) return ei - i < ej - j;
            i = ei, j = ej;
        } else {
            // Compared as unsigned, so bytes above 127 sort after ASCII whether or not char is
            // signed.
            if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i, ++j;
        }
    }
    // One name has run out here, and the one with less left goes first: "level" before "level2".
    return a.size() - i < b.size() - j;
}

// The first folder of a path relative to the shots folder ("" for a shot at its top).
std::string groupOf(const std::string& rel) {
    auto slash = rel.find('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

// The conversion gives pictures the same 32-bit format as the sheet, which SDL_SoftStretchLinear
// requires of its two surfaces.
SurfacePtr loadArgb(const std::string& path) {
    SurfacePtr raw(IMG_Load(path.c_str()));
    if (!raw) return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

} // namespace

std::vector<std::string> findShots(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list instead of an exception, and an error
    // during the walk ends it with the shots found so far.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".png")
            out.push_back(fs::relative(it->path(), folder, ec).generic_string());
    }
    std::sort(out.begin(), out.end(), naturalLess);
    return out;
}

bool writeContactSheet(const std::string& shotsFolder, const std::string& sheetPath, std::string& error) {
    std::vector<std::string> shots = findShots(shotsFolder);
    // The sheet itself may lie in the folder it shows; it is not one of its own pictures.
    std::error_code ec;
    // The files themselves are compared, not the spelling of their paths. A sheet that does not
    // exist yet matches nothing.
    std::erase_if(shots, [&](const std::string& rel) { return fs::equivalent(fs::path(shotsFolder) / rel, sheetPath, ec); });
    if (shots.empty()) {
        error = "no screenshots (*.png) in '" + shotsFolder + "'";
        return false;
    }

    std::vector<SurfacePtr> pictures;
    // Height of the tallest thumbnail once scaled to 240 wide: a 960 x 640 picture gives 160, a
    // 640 x 960 one gives 360.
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

    // Each folder (one per story script) starts a row of its own.
    std::vector<std::pair<int, int>> cells;  // column, row
    int column = 0, row = 0, widest = 0;
    for (size_t i = 0; i < shots.size(); ++i) {
        // A row ends when it is full or the folder changes. Eight shots in one folder and two in
        // the next make rows of 6, 2 and 2.
        if (column == kColumns || (i > 0 && column > 0 && groupOf(shots[i]) != groupOf(shots[i - 1]))) {
            column = 0;
            ++row;
        }
        cells.emplace_back(column, row);
        // The sheet is only as wide as its fullest row, so four shots in one folder give four
        // columns, not six.
        widest = std::max(widest, ++column);
    }
    const int columns = widest;
    const int rows = row + 1;
    // A cell includes the padding to its right and below it; the extra kPad in the sheet's size is
    // the left and top margin. Six columns come to 8 + 6 * 248 = 1496 pixels.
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
        const int x = kPad + cells[i].first * cellW, y = kPad + cells[i].second * cellH;
        SDL_Rect frame{x, y, kThumbWidth, thumbHeight};
        // The black box shows below a picture shorter than the row, and stands alone, still
        // labelled, for one that could not be read.
        SDL_FillRect(sheet.get(), &frame, SDL_MapRGB(sheet->format, 0, 0, 0));
        if (const SurfacePtr& pic = pictures[i]) {
            SDL_Rect dst{x, y, kThumbWidth, kThumbWidth * pic->h / std::max(1, pic->w)};
            SDL_SoftStretchLinear(pic.get(), nullptr, sheet.get(), &dst);
        }
        std::string label = fs::path(shots[i]).replace_extension().generic_string();
        if (SurfacePtr text = font.render(label, kThumbWidth)) {
            // Clipped to the column because the text can still be too wide, for instance when
            // measuring it failed.
            SDL_Rect src{0, 0, std::min(text->w, kThumbWidth), text->h};
            SDL_Rect dst{x, y + thumbHeight + 2, src.w, src.h};
            SDL_BlitSurface(text.get(), &src, sheet.get(), &dst);
        }
    }

    // The error code is not examined; whether the sheet was written is judged by savePng alone.
    if (fs::path parent = fs::path(sheetPath).parent_path(); !parent.empty()) fs::create_directories(parent, ec);
    if (!engine::savePng(sheet.get(), sheetPath)) {
        error = "cannot write the contact sheet '" + sheetPath + "'";
        return false;
    }
    return true;
}

} // namespace host
