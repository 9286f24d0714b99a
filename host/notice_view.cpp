/*
 * Turns messages into textures and draws them as framed bands over the game, at the top or foot of
 * its screen. show() renders the text once and stores it with the time it runs out; draw() drops
 * the lines that are over, measures the rest as one stack, and asks noticeTop() for a place, given
 * the buttons found in the scene. The lines own their textures, which belong to the renderer, so
 * the view has to go before the renderer does.
 */
#include "host/notice_view.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "engine/director.h"
#include "engine/menu.h"
#include "engine/visit.h"
#include "host/system_font.h"

namespace host {

namespace {
constexpr int kPointSize = 19;  // at 640 design units high; scaled with the window
// Three quarters of the screen's width: the middle of an edge, between the corners where the
// scenes keep their buttons.
constexpr int kWrapWidth = 720;
constexpr size_t kMostLines = 3;
int overlap(const SDL_Rect& a, const std::vector<SDL_Rect>& rects) {
    long long area = 0;
    for (const SDL_Rect& r : rects) {
        SDL_Rect both;
        if (SDL_IntersectRect(&a, &r, &both)) area += (long long)both.w * both.h;
    }
    // Capped so that the sum fits an int; where buttons lie on one another, the shared part counts
    // for each of them.
    return int(std::min<long long>(area, 1 << 30));
}
} // namespace

std::vector<SDL_Rect> buttonsOnShow(engine::Node* root, const SDL_Rect& screen) {
    std::vector<SDL_Rect> buttons;
    if (!root) return buttons;
    std::vector<engine::DrawItem> order;
    engine::collectDrawOrder(root, order);
    const double sx = screen.w / double(engine::kDesignWidth), sy = screen.h / double(engine::kDesignHeight);
    for (const engine::DrawItem& item : order) {
        if (item.state.opacity == 0 || !dynamic_cast<engine::MenuItemImage*>(item.node)) continue;
        const engine::Size size = item.node->contentSize();
        const engine::Rect box = item.state.world.apply(engine::Rect{0, 0, size.width, size.height});
        // Design y runs upwards and window y downwards, so a button's top edge comes from maxY:
        // with a screen 640 pixels high, maxY 600 gives 40 below the screen's top.
        SDL_Rect r{int(screen.x + box.minX() * sx), int(screen.y + (engine::kDesignHeight - box.maxY()) * sy),
                   int(box.size.width * sx + 0.5), int(box.size.height * sy + 0.5)};
        if (r.w > 0 && r.h > 0) buttons.push_back(r);
    }
    return buttons;
}

int noticeTop(const SDL_Rect& screen, int w, int h, int gap, int topInset, const std::vector<SDL_Rect>& buttons) {
    const int x = screen.x + (screen.w - w) / 2;
    const SDL_Rect top{x, screen.y + topInset + gap, w, h};
    const SDL_Rect foot{x, screen.y + screen.h - gap - h, w, h};
    // A tie, such as no buttons at all, goes to the top.
    return overlap(top, buttons) <= overlap(foot, buttons) ? top.y : foot.y;
}

NoticeView::NoticeView(SDL_Renderer* renderer) : renderer_(renderer) {
    // TTF is ended in the destructor only if it was started here, so another user's start is not
    // undone. If it can't start, font_ stays null and show() does nothing.
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0) return;
        startedTtf_ = true;
    }
    font_ = openSystemFont("DejaVuSans-Bold.ttf", kPointSize);
}

NoticeView::~NoticeView() {
    for (Line& line : lines_) SDL_DestroyTexture(line.text);
    if (font_) TTF_CloseFont(font_);
    if (startedTtf_) TTF_Quit();
}

void NoticeView::show(const std::string& text) {
    if (!font_) return;  // standard error has it all the same
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font_, text.c_str(), SDL_Color{255, 255, 255, 255}, kWrapWidth);
    if (!s) return;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    // The size is copied out before the surface is freed.
    Line line{t, s->w, s->h, SDL_GetTicks() + kShowMs};
    SDL_FreeSurface(s);
    if (!t) return;
    if (lines_.size() == kMostLines) {
        SDL_DestroyTexture(lines_.front().text);
        lines_.erase(lines_.begin());
    }
    lines_.push_back(line);
}

void NoticeView::draw(const SDL_Rect& screen, engine::Node* stage, int topInset) {
    const Uint32 now = SDL_GetTicks();
    std::erase_if(lines_, [&](const Line& l) {
        // SDL_TICKS_PASSED compares by signed difference, so expiry still works when the
        // millisecond counter wraps.
        if (!SDL_TICKS_PASSED(now, l.until)) return false;
        SDL_DestroyTexture(l.text);
        return true;
    });
    if (lines_.empty()) return;
    // Each line in a band of its own, the newest nearest the edge the strip is on.
    const double scale = screen.h / 640.0;
    const int pad = int(10 * scale + 0.5);
    struct Band {
        SDL_Texture* text;
        int w, h;
    };
    std::vector<Band> bands;
    int stackW = 0, stackH = 0;
    for (const Line& line : lines_) {
        Band b{line.text, int(line.w * scale + 0.5), int(line.h * scale + 0.5)};
        stackW = std::max(stackW, b.w + 4 * pad);
        stackH += b.h + 2 * pad + (bands.empty() ? 0 : pad / 2);
        bands.push_back(b);
    }
    const int top = noticeTop(screen, stackW, stackH, pad, topInset, buttonsOnShow(stage, screen));
    const bool atTop = top < screen.y + screen.h / 2;
    // lines_ runs from oldest to newest and the bands are drawn downwards, so at the top the order
    // is turned round.
    if (atTop) std::reverse(bands.begin(), bands.end());
    int y = top;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (const Band& b : bands) {
        SDL_Rect band{screen.x + (screen.w - b.w) / 2 - 2 * pad, y, b.w + 4 * pad, b.h + 2 * pad};
        SDL_Rect text{band.x + 2 * pad, band.y + pad, b.w, b.h};
        SDL_SetRenderDrawColor(renderer_, 42, 26, 74, 225);
        SDL_RenderFillRect(renderer_, &band);
        SDL_SetRenderDrawColor(renderer_, 255, 179, 92, 255);
        SDL_RenderDrawRect(renderer_, &band);
        SDL_RenderCopy(renderer_, b.text, nullptr, &text);
        y = band.y + band.h + pad / 2;
    }
}

} // namespace host
