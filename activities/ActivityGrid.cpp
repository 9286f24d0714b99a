#include "activities/ActivityScene.h"

#include "base/bridge.h"
#include "engine/action.h"
#include "engine/capture.h"
#include "engine/particles.h"
#include "engine/sprite.h"

// --- item grid -------------------------------------------------------------------------

void ActivityScene::gridFun() {
    for (int c = 0; c < categoryCount; ++c)
        for (int p = 0; p < pageCount; ++p)
            for (int s = 0; s < itemsPerPage; ++s)
                if (auto* item = itemSprites[size_t(c * 100 + p * 10 + s)]) item->setVisible(false);
    for (int s = 0; s < itemsPerPage; ++s) {
        stopAllEffect();
        if (auto* item = itemSprites[size_t(currentCategory * 100 + currentPage * 10 + s)]) item->setVisible(true);
    }
}

void ActivityScene::gridFunOut() {
    for (int c = 0; c < categoryCount; ++c)
        for (int p = 0; p < pageCount; ++p)
            for (int s = 0; s < itemsPerPage; ++s)
                if (auto* item = itemSprites[size_t(c * 100 + p * 10 + s)]) item->setVisible(false);
    if (grid) grid->setVisible(false);
}

void ActivityScene::updateTexture(int category, const std::string& picture, engine::Node* source,
                                  engine::Sprite* target) {
    using namespace engine;
    if (!target) return;
    Vec2 from = grid && source && source->parent() ? source->parent()->convertToWorldSpace(grid->position())
                                                   : Vec2{480, 320};
    Vec2 to = target->parent() ? target->parent()->convertToWorldSpace(target->position()) : target->position();
    const float scale = level_ == 6 ? 0.5f : 1.0f;
    auto flyer = Sprite::create(picture);
    flyer->setPosition(from);
    flyer->setScale(scale);
    addChild(flyer, 5);
    if (moveParticle && (level_ == 4 || level_ == 8)) {
        // One trail for the scene: a new flight takes it over, so the stop that ends an
        // earlier flight must not cut the new trail short.
        moveParticle->stopAllActions();
        moveParticle->setPosition(from);
        moveParticle->resetSystem();
        ParticleSystem* particle = moveParticle;
        moveParticle->runAction(sequence({moveTo(0.7f, to), call([particle] { particle->stopSystem(); })}));
    }
    // The target may be gone by the time the flyer lands (the scene was left).
    std::weak_ptr<Node> weakTarget = target->shared_from_this();
    Sprite* flying = flyer.get();
    flyer->runAction(sequence({easeCubicInOut(spawn({moveTo(0.7f, to), scaleTo(0.7f, scale)})),
                               call([this, weakTarget, flying, picture, category] {
                                   if (auto t = std::dynamic_pointer_cast<Sprite>(weakTarget.lock())) {
                                       t->setPicture(picture);
                                       t->setVisible(true);
                                   }
                                   flying->removeFromParent();
                                   itemLanded(category);
                               })}));
}

// --- photo -----------------------------------------------------------------------------

std::vector<engine::Node*> ActivityScene::photoHidden() {
    std::vector<engine::Node*> nodes{nextButton, homeButton, cameraButton, handPointer};
    for (auto* n : photoControls()) nodes.push_back(n);
    return nodes;
}

void ActivityScene::forwardButtonTapped() {
    playEffect("sounds/camera.mp3", false);
    photoHiddenNodes.clear();
    for (auto* n : photoHidden())
        if (n) {
            photoHiddenNodes.push_back({n, n->isVisible()});
            n->setVisible(false);
        }
    if (grid) grid->setVisible(false);
    photoFrame->setVisible(true);
    if (hidesSoundForPhoto()) hideSoundBtn();
    std::weak_ptr<engine::Node> self = shared_from_this();
    engine::captureScreen(
        [self, this](bool ok, const std::string& path) {
            if (self.lock()) onScreenShot(ok, path);
        },
        "GalleryImageName.png");
}

// A failed capture gives the controls back all the same: a frame over a scene with no
// button left would leave the child nothing to touch. Only a saved photo is announced.
void ActivityScene::onScreenShot(bool succeeded, const std::string& path) {
    for (const Hidden& h : photoHiddenNodes) h.node->setVisible(h.wasVisible);
    photoHiddenNodes.clear();
    photoFrame->setVisible(false);
    if (grid) grid->setVisible(false);
    if (hidesSoundForPhoto()) showSoundBtn();
    if (!succeeded) {
        engine::log("photo not taken: the screen capture into %s failed", path.c_str());
        return;
    }
    photoFlash();
    bridge::sendMessage("savePhoto");
}

void ActivityScene::photoFlash() {
    auto flash = engine::Sprite::create("photoFlash.png");
    flash->setPosition(480, 320);
    addChild(flash, 1000);
    flash->setGlobalZ(60.0f);
    flash->runAction(engine::sequence({engine::fadeOut(0.3f), engine::removeSelf()}));
}
