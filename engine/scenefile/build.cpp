// Making node trees from scene documents, includes resolved as they are met.
#include <algorithm>
#include <vector>

#include "engine/particles.h"
#include "engine/progress.h"
#include "engine/scenefile/document.h"
#include "engine/scenefile/particle_config.h"
#include "engine/scenefile/problems.h"
#include "engine/scenefile/scenefile.h"
#include "engine/sprite.h"
#include "engine/widget.h"

namespace engine {

namespace {

constexpr const char* kWhere = "scene file";

class TreeBuilder {
public:
    NodePtr build(const SceneDocument& doc) {
        stack_.push_back(&doc);
        NodePtr root = doc.hasRoot ? make(doc.root, doc) : Node::create();
        stack_.pop_back();
        return root;
    }

private:
    NodePtr make(const NodeSpec& spec, const SceneDocument& doc) {
        NodePtr node = spec.kind == NodeKind::Include ? makeIncluded(spec, doc) : makeOwn(spec);
        apply(*node, spec, doc);
        for (const NodeSpec& child : spec.children) {
            NodePtr c = make(child, doc);
            int z = c->localZ();
            node->addChild(std::move(c), z);
        }
        return node;
    }

    static NodePtr makeOwn(const NodeSpec& spec) {
        switch (spec.kind) {
        case NodeKind::Sprite: return Sprite::create();
        case NodeKind::Particle: return ParticleSystem::create(spec.particleFile.value_or(""));
        case NodeKind::Widget: return Widget::create();
        case NodeKind::Progress: return ProgressBar::create(spec.picture.value_or(""));
        case NodeKind::Node:
        case NodeKind::Include: break;
        }
        return Node::create();
    }

    NodePtr makeIncluded(const NodeSpec& spec, const SceneDocument& doc) {
        auto included = sceneDocument(spec.include, doc.name);
        if (!included) return Node::create(); // reported as a missing file
        auto same = [&](const SceneDocument* d) { return d->path == included->path; };
        if (std::any_of(stack_.begin(), stack_.end(), same)) {
            std::string chain;
            for (auto* d : stack_) chain += d->name + " -> ";
            logOnce(doc.name + ": include cycle " + chain + spec.include + "; the include is left out");
            return Node::create();
        }
        return build(*included);
    }

    // The file's fields; on an include they override those of the included root.
    void apply(Node& node, const NodeSpec& spec, const SceneDocument& doc) {
        auto* sprite = dynamic_cast<Sprite*>(&node);
        auto* widget = dynamic_cast<Widget*>(&node);
        auto* bar = dynamic_cast<ProgressBar*>(&node);
        auto* particles = dynamic_cast<ParticleSystem*>(&node);
        auto misfit = [&](const char* field) {
            logOnce(doc.name + ": \"" + field + "\" on the include of " + spec.include +
                    " does not apply to its root (a " + node.kind() + "); ignored");
        };
        const bool included = spec.kind == NodeKind::Include;

        if (spec.picture) {
            if (sprite) {
                if (spec.region)
                    sprite->setPicture(*spec.picture, *spec.region);
                else
                    sprite->setPicture(*spec.picture);
            } else if (bar && included) {
                bar->setSprite(Sprite::create(*spec.picture));
            } else if (!bar) {
                misfit("picture");
            }
        }
        if (spec.region && !spec.picture) {
            if (sprite)
                sprite->setPicture(sprite->picture(), *spec.region);
            else
                misfit("region");
        }
        if (spec.flipX || spec.flipY) {
            if (sprite) {
                if (spec.flipX) sprite->setFlippedX(*spec.flipX);
                if (spec.flipY) sprite->setFlippedY(*spec.flipY);
            } else {
                misfit("flipX");
            }
        }
        if (spec.normal || spec.pressed || spec.touchEnabled) {
            if (widget) {
                if (spec.normal) widget->setNormalImage(*spec.normal);
                if (spec.pressed) widget->setPressedImage(*spec.pressed);
                if (spec.touchEnabled) widget->setTouchEnabled(*spec.touchEnabled);
            } else {
                misfit("normal");
            }
        }
        if (spec.percentage || spec.midpoint || spec.barChangeRate) {
            if (bar) {
                if (spec.midpoint) bar->setMidpoint(*spec.midpoint);
                if (spec.barChangeRate) bar->setBarChangeRate(*spec.barChangeRate);
                if (spec.percentage) bar->setPercentage(*spec.percentage);
            } else {
                misfit("percentage");
            }
        }
        if (included && spec.particleFile) misfit("file");
        if (spec.active) {
            if (particles) {
                if (!*spec.active) particles->stopQuietly();
            } else {
                misfit("active");
            }
        }

        if (spec.name) node.setName(*spec.name);
        if (spec.tag) node.setTag(*spec.tag);
        if (spec.size) node.setContentSize(*spec.size);
        if (spec.anchor) node.setAnchor(*spec.anchor);
        if (spec.position) node.setPosition(*spec.position);
        if (spec.scale) {
            node.setScaleX(spec.scale->x);
            node.setScaleY(spec.scale->y);
        }
        if (spec.rotation) node.setRotation(*spec.rotation);
        if (spec.opacity) node.setOpacity(*spec.opacity);
        if (spec.color) node.setColor(*spec.color);
        if (spec.visible) node.setVisible(*spec.visible);
        if (spec.z) node.setLocalZ(*spec.z);
        if (spec.globalZ) node.setGlobalZ(*spec.globalZ);
    }

    std::vector<const SceneDocument*> stack_; // files being built, outermost first
};

} // namespace

NodePtr loadSceneTree(const std::string& file) {
    auto doc = sceneDocument(file, kWhere);
    if (!doc) return Node::create();
    return TreeBuilder().build(*doc);
}

TimelinePtr loadTimeline(const std::string& file) {
    auto doc = sceneDocument(file, kWhere);
    return std::make_shared<Timeline>(doc ? doc->timeline : emptyTimelineData(file));
}

void clearSceneFileCache() {
    clearSceneDocuments();
    clearParticleConfigs();
    forgetLoggedLines();
}

} // namespace engine
