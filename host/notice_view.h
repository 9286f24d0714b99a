#pragma once
// The window's strip of short messages (notice.h): each shows for a few seconds at the top
// of the game's screen (at its foot when that hides fewer of the buttons on show), the
// newest nearest the edge, without taking a touch from the game.
#include <SDL.h>

#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {
class Node;
}

namespace host {

// The buttons on show in the tree under `root` (shown, not see-through), as rectangles of
// `screen`, the window's rectangle of the game's 960 x 640 design units.
std::vector<SDL_Rect> buttonsOnShow(engine::Node* root, const SDL_Rect& screen);

// The top of a strip `w` x `h` across the middle of `screen`, `gap` from its top edge (and
// below `topInset`, a banner's strip) or from its foot: the top unless that hides more of
// `buttons` than the foot would.
int noticeTop(const SDL_Rect& screen, int w, int h, int gap, int topInset, const std::vector<SDL_Rect>& buttons);

class NoticeView {
public:
    static constexpr Uint32 kShowMs = 6000;

    explicit NoticeView(SDL_Renderer* renderer);
    ~NoticeView();
    NoticeView(const NoticeView&) = delete;
    NoticeView& operator=(const NoticeView&) = delete;

    void show(const std::string& text);
    // Over `screen`, the window's rectangle of the game (960 x 640 design units in it),
    // clear of `stage`'s buttons where it can be and below the top `topInset` pixels.
    void draw(const SDL_Rect& screen, engine::Node* stage, int topInset = 0);
    // No line to show (a window that rests need not be drawn again for them).
    bool empty() const { return lines_.empty(); }

private:
    struct Line {
        SDL_Texture* text;
        int w, h;
        Uint32 until;
    };
    SDL_Renderer* renderer_;
    TTF_Font* font_ = nullptr;
    bool startedTtf_ = false;
    std::vector<Line> lines_;
};

} // namespace host
