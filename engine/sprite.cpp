/*
 * Every way of giving a sprite a picture ends in the setTexture that takes a region, which sets
 * texture, region and content size together so that the three agree. Names go through the shared
 * texture cache first, and drawing stretches the region over the content size.
 */
#include "engine/sprite.h"

#include "engine/render.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::create(const std::string& picture) {
    auto s = std::make_shared<Sprite>();
    s->setAnchor({0.5f, 0.5f});
    if (!picture.empty()) s->setPicture(picture);
    return s;
}

std::shared_ptr<Sprite> Sprite::create(const std::string& picture, Rect region) {
    auto s = create();
    s->setPicture(picture, region);
    return s;
}

std::shared_ptr<Sprite> Sprite::create(TexturePtr texture) {
    auto s = create();
    s->setTexture(std::move(texture));
    return s;
}

void Sprite::setPicture(const std::string& picture) {
    picture_ = picture;
    setTexture(textures().get(picture));
}

void Sprite::setPicture(const std::string& picture, Rect region) {
    picture_ = picture;
    setTexture(textures().get(picture), region);
}

void Sprite::setTexture(TexturePtr texture) {
    // The size is read first, because the move in the next line empties the pointer.
    Size s = texture ? texture->size() : Size{};
    setTexture(std::move(texture), Rect{0, 0, s.width, s.height});
}

void Sprite::setTexture(TexturePtr texture, Rect region) {
    texture_ = std::move(texture);
    if (!texture_) region = {};
    region_ = region;
    setContentSize(region.size);
}

void Sprite::draw(Renderer& r, const DrawState& s) {
    if (texture_) r.drawTexture(*texture_, region_, contentSize(), s, flipX_, flipY_);
}

} // namespace engine
