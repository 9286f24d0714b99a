#pragma once
// The window's strip of short messages (notice.h): each shows for a few seconds at the foot
// of the game's screen, the newest lowest, without taking a touch from the game.
#include <SDL.h>

#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace host {

class NoticeView {
public:
    static constexpr Uint32 kShowMs = 6000;

    explicit NoticeView(SDL_Renderer* renderer);
    ~NoticeView();
    NoticeView(const NoticeView&) = delete;
    NoticeView& operator=(const NoticeView&) = delete;

    void show(const std::string& text);
    // Over `screen`, the window's rectangle of the game (960 x 640 design units in it).
    void draw(const SDL_Rect& screen);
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
