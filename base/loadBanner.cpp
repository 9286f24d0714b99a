/*
 * Shrinks a scene's layer vertically to make room for the banner when its height is known, and
 * otherwise asks the shell for a banner. Both setSceneScale and loadBannerAd choose by the same
 * stored flag, and the request path keeps the layer in bannerLayer, to which setScale ties the
 * reply.
 */
#include "base/loadBanner.h"

#include "app/keys.h"
#include "base/bridge.h"
#include "engine/director.h"
#include "engine/settings.h"

void loadBanner::setSceneScale(engine::Node* layer) {
    auto& store = engine::settings();
    bool heightKnown = store.getBool(keys::scaleY, false);
    bool allowed = store.getBool(keys::bannerAllowed, false);
    if (heightKnown) {
        bridge::sendMessage("showAd");
        int screenHeight = static_cast<int>(engine::director().viewScaleY() * engine::kDesignHeight);
        int banner = store.getInt(keys::adData, 0);
        engine::log("ad size form java %f", double(banner));
        engine::log("device scene height %d", screenHeight);
        // A height the shell could not mean (negative, or the whole screen) would flip the
        // scene or squash it out of sight: the scene then keeps its full height.
        if (banner < 0 || banner >= screenHeight) {
            engine::log("banner height %d ignored for a screen %d high", banner, screenHeight);
            banner = 0;
        }
        // A banner of 64 on a screen 640 high gives 1 - 64/640 = 0.9; a banner of 0 gives 1.
        float scale = 1.0f - float(banner) / float(screenHeight);
        engine::log("scale of scene %f", double(scale));
        if (!layer) return;
        layer->setAnchor({0, 0});
        layer->setScaleY(scale);
    } else if (allowed) {
        // Set before setScale, which registers its callback on this layer.
        bannerLayer = layer;
        setScale();
    }
}

void loadBanner::setScale() {
    bridge::sendMessage("loadAdMobBanner", {{"bundleid", "loadADMob"}});
    // Clearing the group first keeps repeated requests from piling up callbacks.
    bridge::removeCallbacksInGroup("bannerSel");
    bridge::addCallback("bannerSel", "returnFromBanner", bannerLayer,
                        [](engine::Node* node, const engine::Json& data) {
                            if (auto* target = dynamic_cast<loadBanner*>(node)) target->returnFromBanner(node, data);
                        });
}

// Unlike setSceneScale, this asks without checking bannerAllowed.
void loadBanner::loadBannerAd(engine::Node* layer) {
    if (!engine::settings().getBool(keys::scaleY, false)) {
        bannerLayer = layer;
        setScale();
    } else {
        setSceneScale(layer);
    }
}

void loadBanner::stretchBack(engine::Node* layer) {
    if (layer) layer->setScaleY(1.0f);
}

void loadBanner::returnFromBanner(engine::Node*, const engine::Json&) {}
