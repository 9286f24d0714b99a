#pragma once
// Frame-by-frame picture animations: a list of pictures shown one after another on a
// sprite (or as a widget's normal picture), each for the same time.
//
//   auto walk = engine::Animation::create({"butterfly/1.png", "butterfly/2.png"}, 0.1f);
//   sprite->runAction(engine::repeatForever(engine::animate(walk)));
#include <memory>
#include <string>
#include <vector>

#include "engine/action.h"

namespace engine {

class Animation {
public:
    // `loops`: how many times one run of animate() goes through the pictures.
    static std::shared_ptr<Animation> create(std::vector<std::string> pictures, float secondsPerFrame,
                                             unsigned loops = 1);
    Animation(std::vector<std::string> pictures, float secondsPerFrame, unsigned loops);

    void addFrame(std::string picture) { pictures_.push_back(std::move(picture)); }
    const std::vector<std::string>& pictures() const { return pictures_; }
    size_t frameCount() const { return pictures_.size(); }
    float secondsPerFrame() const { return secondsPerFrame_; }
    unsigned loops() const { return loops_; }
    // Seconds of one run: pictures x seconds per frame x loops.
    float duration() const;

private:
    std::vector<std::string> pictures_;
    float secondsPerFrame_;
    unsigned loops_;
};

using AnimationPtr = std::shared_ptr<Animation>;

// Shows the animation's pictures in turn on the sprite it runs on, the first one at once.
// An animation without pictures takes no time and changes nothing.
ActionPtr animate(AnimationPtr animation);

} // namespace engine
