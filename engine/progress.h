#pragma once
// Progress bars: a picture of which only the part for the current percentage shows.
//
// The bar grows from its midpoint (0..1 of the picture, (0, 0.5) = from the left edge)
// along the axes whose change rate is 1; an axis with rate 0 always shows whole.
#include <memory>
#include <string>

#include "engine/action.h"
#include "engine/sprite.h"

namespace engine {

class ProgressBar : public Node {
public:
    // Only bars so far; pie-shaped (radial) progress is not drawn by this engine.
    enum class Type { Bar };

    // The bar takes the picture's size. A missing picture is reported and draws nothing.
    static std::shared_ptr<ProgressBar> create(const std::string& picture);
    static std::shared_ptr<ProgressBar> create(SpritePtr sprite);
    ProgressBar();

    void setSprite(SpritePtr sprite);
    Sprite* sprite() const { return sprite_.get(); }
    Type type() const { return type_; }
    void setType(Type type) { type_ = type; }
    Vec2 midpoint() const { return midpoint_; }
    void setMidpoint(Vec2 p);
    Vec2 barChangeRate() const { return changeRate_; }
    void setBarChangeRate(Vec2 rate);
    // 0..100
    float percentage() const { return percentage_; }
    void setPercentage(float percent);

    // The part of the node rectangle that shows, in node space.
    Rect shownRect() const;

    void draw(Renderer& r, const DrawState& s) override;
    const char* kind() const override { return "ProgressBar"; }

private:
    SpritePtr sprite_;
    Type type_ = Type::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 changeRate_{1, 1};
    float percentage_ = 0;
};

using ProgressBarPtr = std::shared_ptr<ProgressBar>;

// Fills a progress bar from one percentage to another over the time.
ActionPtr progressFromTo(float seconds, float from, float to);
// From wherever the bar is when the action starts.
ActionPtr progressTo(float seconds, float to);

} // namespace engine
