#include "host/notice_view.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace host {

namespace {
constexpr int kPointSize = 22;  // at 640 design units high; scaled with the window
constexpr size_t kMostLines = 3;
const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
};
} // namespace

NoticeView::NoticeView(SDL_Renderer* renderer) : renderer_(renderer) {
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) return;
        startedTtf_ = true;
    }
    for (const char* path : kFonts)
        if ((font_ = TTF_OpenFont(path, kPointSize))) break;
}

NoticeView::~NoticeView() {
    for (Line& line : lines_) SDL_DestroyTexture(line.text);
    if (font_) TTF_CloseFont(font_);
    if (startedTtf_) TTF_Quit();
}

void NoticeView::show(const std::string& text) {
    if (!font_) return;  // standard error has it all the same
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font_, text.c_str(), SDL_Color{255, 255, 255, 255}, 900);
    if (!s) return;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    Line line{t, s->w, s->h, SDL_GetTicks() + kShowMs};
    SDL_FreeSurface(s);
    if (!t) return;
    if (lines_.size() == kMostLines) {
        SDL_DestroyTexture(lines_.front().text);
        lines_.erase(lines_.begin());
    }
    lines_.push_back(line);
}

void NoticeView::draw(const SDL_Rect& screen) {
    const Uint32 now = SDL_GetTicks();
    std::erase_if(lines_, [&](const Line& l) {
        if (!SDL_TICKS_PASSED(now, l.until)) return false;
        SDL_DestroyTexture(l.text);
        return true;
    });
    const double scale = screen.h / 640.0;
    const int pad = int(10 * scale + 0.5);
    int bottom = screen.y + screen.h - pad;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        int w = int(it->w * scale + 0.5), h = int(it->h * scale + 0.5);
        SDL_Rect text{screen.x + (screen.w - w) / 2, bottom - pad - h, w, h};
        SDL_Rect band{text.x - 2 * pad, text.y - pad, w + 4 * pad, h + 2 * pad};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 42, 26, 74, 225);
        SDL_RenderFillRect(renderer_, &band);
        SDL_SetRenderDrawColor(renderer_, 255, 179, 92, 255);
        SDL_RenderDrawRect(renderer_, &band);
        SDL_RenderCopy(renderer_, it->text, nullptr, &text);
        bottom = band.y - pad / 2;
    }
}

} // namespace host
