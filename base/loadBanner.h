#pragma once
// The lowest layer of every scene: makes room at the top of the screen for the banner
// once the shell has reported its height, and asks for a banner before that.
#include "engine/node.h"
#include "engine/trace.h"

class loadBanner : public engine::Layer {
public:
    void setSceneScale(engine::Node* layer);
    void setScale();
    void loadBannerAd(engine::Node* layer);
    void stretchBack(engine::Node* layer);
    void returnFromBanner(engine::Node* node, const engine::Json& data);

    engine::Node* bannerLayer = nullptr;
};
