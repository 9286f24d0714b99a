#pragma once
// A node that shows a picture, or a rectangle of one (atlas tiles).
#include <string>

#include "engine/node.h"
#include "engine/texture.h"

namespace engine {

class Sprite : public Node {
public:
    // A missing picture gives an empty sprite (nothing drawn, size 0) so the game carries on.
    static std::shared_ptr<Sprite> create(const std::string& picture = "");
    static std::shared_ptr<Sprite> create(const std::string& picture, Rect region);
    static std::shared_ptr<Sprite> create(TexturePtr texture);

    // Changes the picture; the content size follows the new picture.
    void setPicture(const std::string& picture);
    void setPicture(const std::string& picture, Rect region);
    void setTexture(TexturePtr texture);
    void setTexture(TexturePtr texture, Rect region);
    // The name the picture was asked by ("home.png"), empty when none.
    const std::string& picture() const { return picture_; }
    const TexturePtr& texture() const { return texture_; }
    // Rectangle of the picture shown, in picture pixels with the origin at the top left.
    Rect region() const { return region_; }

    bool flippedX() const { return flipX_; }
    bool flippedY() const { return flipY_; }
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }

    void draw(Renderer& r, const DrawState& s) override;
    const char* kind() const override { return "Sprite"; }

private:
    TexturePtr texture_;
    std::string picture_;
    Rect region_;
    bool flipX_ = false, flipY_ = false;
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace engine
