#include "activities/ActivityScene.h"

#include "activities/PrincessLook.h"
#include "base/bridge.h"
#include "engine/action.h"
#include "engine/capture.h"
#include "engine/particles.h"
#include "engine/sprite.h"

// --- item grid -------------------------------------------------------------------------

// The thumbnails of the page shown and the arrows pulse while the grid is open: any of
// them is what the child may touch next.
void ActivityScene::gridFun() {
    for (int c = 0; c < categoryCount; ++c)
        for (int p = 0; p < pageCount; ++p)
            for (int s = 0; s < itemsPerPage; ++s)
                if (auto* item = itemSprites[size_t(c * 100 + p * 10 + s)]) {
                    item->setVisible(false);
                    stopPulseHint(item);
                }
    for (int s = 0; s < itemsPerPage; ++s) {
        stopAllEffect();
        if (auto* item = itemSprites[size_t(currentCategory * 100 + currentPage * 10 + s)]) {
            item->setVisible(true);
            pulseHint(item);
        }
    }
    pulseHint(gridSpec_.nextArrow);
    pulseHint(gridSpec_.prevArrow);
}

void ActivityScene::gridFunOut() {
    for (int c = 0; c < categoryCount; ++c)
        for (int p = 0; p < pageCount; ++p)
            for (int s = 0; s < itemsPerPage; ++s)
                if (auto* item = itemSprites[size_t(c * 100 + p * 10 + s)]) {
                    item->setVisible(false);
                    stopPulseHint(item);
                }
    stopPulseHint(gridSpec_.nextArrow);
    stopPulseHint(gridSpec_.prevArrow);
    if (grid) grid->setVisible(false);
}

// Item n = itemsPerPage x page + slot of each category, tagged n; its thumbnail is
// picture n + 1. They start visible inside the grid, which the scene file keeps hidden.
void ActivityScene::buildGrid(const ItemGridSpec& given) {
    gridSpec_ = given;
    gridOpen = false;
    for (int c = 0; c < categoryCount; ++c)
        for (int p = 0; p < pageCount; ++p)
            for (int s = 0; s < itemsPerPage; ++s) {
                const int n = itemsPerPage * p + s;
                auto item = engine::Sprite::create(given.folders[size_t(c)] + "Small/" + std::to_string(n + 1) + ".png");
                item->setPosition(given.slots[size_t(s)]);
                itemSprites[size_t(c * 100 + p * 10 + s)] = item.get();
                grid->addChild(item, 2, n);
            }
}

// Every hit test asks that its node be shown: a button hidden by the photo or taken off by
// a timeline, an arrow or a thumbnail inside the closed grid, is not there for the finger.
bool ActivityScene::gridTouch(engine::Vec2 point) {
    if (!grid) return false;
    if (openCategory(point) || turnPage(point)) return true;
    if (gridOpen) pickItem(point);
    return false;
}

// The page shown stays as it was: it is shared by all categories.
bool ActivityScene::openCategory(engine::Vec2 point) {
    const auto& buttons = gridSpec_.categoryButtons;
    for (size_t j = 0; j < buttons.size() && j < gridSpec_.categoryEnabled.size(); ++j) {
        engine::Node* button = buttons[j];
        if (!gridSpec_.categoryEnabled[j] || !button || !button->isShown() || !button->boundingBox().contains(point))
            continue;
        currentCategory = int(j);
        grid->setVisible(true);
        gridFun();
        playEffect(gridSpec_.categorySound, false);
        gridOpen = true;
        return true;
    }
    return false;
}

// The arrows lie inside the grid: hidden with it, so only an open grid turns its page.
bool ActivityScene::turnPage(engine::Vec2 point) {
    auto hit = [&](engine::Node* arrow) {
        return arrow && arrow->isShown() && getChildRect(grid, arrow).contains(point);
    };
    if (hit(gridSpec_.nextArrow)) {
        currentPage = (currentPage + 1) % pageCount;
    } else if (hit(gridSpec_.prevArrow)) {
        currentPage = currentPage == 0 ? pageCount - 1 : currentPage - 1;
    } else {
        return false;
    }
    gridFun();
    return true;
}

void ActivityScene::pickItem(engine::Vec2 point) {
    const int category = currentCategory;
    for (int p = 0; p < pageCount; ++p)
        for (int s = 0; s < itemsPerPage; ++s) {
            engine::Sprite* item = itemSprites[size_t(category * 100 + p * 10 + s)];
            if (!item || !item->isShown() || !getChildRect(grid, item).contains(point)) continue;
            const int n = itemsPerPage * p + s;
            const std::string picture = gridSpec_.folders[size_t(category)] + std::to_string(n + 1) + ".png";
            gridOpen = false;
            playEffect(gridSpec_.itemSounds + std::to_string(n) + ".mp3", false);
            updateTexture(category, picture, item, gridSpec_.targets[size_t(category)]);
            gridFunOut();
            princess::choose(level_, category, n + 1);
            itemPicked(category, n, picture);
            return;
        }
}

void ActivityScene::updateTexture(int category, const std::string& picture, engine::Node* source,
                                  engine::Sprite* target) {
    using namespace engine;
    // Without a target nothing flies and itemLanded is not called.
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
                                   // The target has its new picture before itemLanded runs; if it
                                   // is gone, the flyer is still removed and itemLanded still
                                   // called.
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
    // The sparkle under the finger too: the photo is of her scene, not of the tap.
    std::vector<engine::Node*> nodes{nextButton, homeButton, cameraButton, handPointer, tinyExplosion};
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
    // Over everything of the scene, under its exit dialog (100) and the parental gate, which
    // the back key may bring while it fades.
    addChild(flash, 99);
    flash->runAction(engine::sequence({engine::fadeOut(0.3f), engine::removeSelf()}));
}
