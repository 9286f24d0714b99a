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
#include "engine/texture.h"
#include "engine/files.h"
#include "engine/trace.h"
#include "engine/widget.h"

namespace engine {

namespace {

// The place named in reports when a loader here asks for a file itself. makeIncluded() passes the
// including document's name instead, so a missing include is reported against the file that asked
// for it.
constexpr const char* kWhere = "scene file";

// One builder serves one load. build() and make() call each other through makeIncluded(), and the
// counters are not reset in between, so the node limit covers the file together with its includes.
class TreeBuilder {
public:
    NodePtr build(const SceneDocument& doc) {
        // The stack holds plain pointers. Each document outlives its entry because the caller
        // (loadSceneTree or makeIncluded) holds it by shared pointer until build() returns.
        stack_.push_back(&doc);
        NodePtr root = doc.hasRoot ? make(doc.root, doc) : nullptr;
        stack_.pop_back();
        // A file without a root, or one met after the limit, becomes an empty node, so make() can
        // apply fields to an include's result without testing for null.
        return root ? root : Node::create();
    }

private:
    // Null once the load has built its share of nodes.
    NodePtr make(const NodeDesc& desc, const SceneDocument& doc) {
        if (built_ >= kMaxNodesPerLoad) {
            if (!capReported_) {
                capReported_ = true;
                // The outermost file is named, as that is the one the load was asked for,
                // whichever include happened to cross the limit.
                engine::log("%s: the scene file and its includes make more than %zu nodes; the rest is left out",
                    stack_.front()->name.c_str(), kMaxNodesPerLoad);
            }
            return nullptr;
        }
        // An include is counted as the root of the file it brings.
        if (desc.kind != NodeKind::Include) ++built_;
        // An include comes back with its own file's fields and children already in place. The
        // fields of this desc are then laid over them, and its children are added after those of
        // the included root.
        NodePtr node = desc.kind == NodeKind::Include ? makeIncluded(desc, doc) : makeOwn(desc);
        apply(*node, desc, doc);
        for (const NodeDesc& child : desc.children) {
            NodePtr c = make(child, doc);
            // Null means the limit is reached. The count does not go down during a load, so the
            // remaining siblings would give null as well.
            if (!c) break;
            // Read before the move: in a single call the order in which arguments are evaluated is
            // not fixed, and c could already be empty.
            int z = c->localZ();
            node->addChild(std::move(c), z);
        }
        return node;
    }

    // Makes the bare node. Particle files and bar pictures are handed over here at creation, while
    // a sprite gets its picture later in apply().
    static NodePtr makeOwn(const NodeDesc& desc) {
        switch (desc.kind) {
        case NodeKind::Sprite: return Sprite::create();
        case NodeKind::Particle: return ParticleSystem::create(desc.particleFile.value_or(""));
        case NodeKind::Widget: return Widget::create();
        case NodeKind::Progress: return ProgressBar::create(desc.picture.value_or(""));
        case NodeKind::Node:
        case NodeKind::Include: break;
        }
        return Node::create();
    }

    NodePtr makeIncluded(const NodeDesc& desc, const SceneDocument& doc) {
        auto included = sceneDocument(desc.include, doc.name);
        if (!included) return Node::create(); // reported as a missing file
        // Compared by path, as one file can be asked for under different names. With A including B
        // and B including A, the stack is A, B when A turns up again, and the logged chain reads
        // "A -> B -> A".
        auto same = [&](const SceneDocument* d) { return d->path == included->path; };
        if (std::any_of(stack_.begin(), stack_.end(), same)) {
            std::string chain;
            for (auto* d : stack_) chain += d->name + " -> ";
            logOnce(doc.name + ": include cycle " + chain + desc.include + "; the include is left out");
            return Node::create();
        }
        return build(*included);
    }

    // The file's fields; on an include they override those of the included root.
    void apply(Node& node, const NodeDesc& desc, const SceneDocument& doc) {
        // The node's real type decides which fields fit, not desc.kind: for an include the kind
        // says nothing about what the included root turned out to be.
        auto* sprite = dynamic_cast<Sprite*>(&node);
        auto* widget = dynamic_cast<Widget*>(&node);
        auto* bar = dynamic_cast<ProgressBar*>(&node);
        auto* particles = dynamic_cast<ParticleSystem*>(&node);
        auto misfit = [&](const char* field) {
            logOnce(doc.name + ": \"" + field + "\" on the include of " + desc.include +
                    " does not apply to its root (a " + node.kind() + "); ignored");
        };
        const bool included = desc.kind == NodeKind::Include;

        if (desc.picture) {
            if (sprite) {
                if (desc.region)
                    sprite->setPicture(*desc.picture, *desc.region);
                else
                    sprite->setPicture(*desc.picture);
            } else if (bar && included) {
                // A bar made by makeOwn() already has its picture and passes through here
                // untouched; a bar that came from an include needs the new one put in.
                bar->setSprite(Sprite::create(*desc.picture));
            } else if (!bar) {
                misfit("picture");
            }
        }
        // A region on its own keeps the sprite's present picture and changes just the part shown,
        // as when an include picks another cell of the same sheet.
        if (desc.region && !desc.picture) {
            if (sprite)
                sprite->setPicture(sprite->picture(), *desc.region);
            else
                misfit("region");
        }
        if (desc.flipX || desc.flipY) {
            if (sprite) {
                if (desc.flipX) sprite->setFlippedX(*desc.flipX);
                if (desc.flipY) sprite->setFlippedY(*desc.flipY);
            } else {
                misfit("flipX");
            }
        }
        if (desc.normal || desc.pressed || desc.touchEnabled) {
            if (widget) {
                if (desc.normal) widget->setNormalImage(*desc.normal);
                if (desc.pressed) widget->setPressedImage(*desc.pressed);
                if (desc.touchEnabled) widget->setTouchEnabled(*desc.touchEnabled);
            } else {
                misfit("normal");
            }
        }
        if (desc.percentage || desc.midpoint || desc.barChangeRate) {
            if (bar) {
                if (desc.midpoint) bar->setMidpoint(*desc.midpoint);
                if (desc.barChangeRate) bar->setBarChangeRate(*desc.barChangeRate);
                if (desc.percentage) bar->setPercentage(*desc.percentage);
            } else {
                misfit("percentage");
            }
        }
        // A particle system takes its file when it is created, so an include cannot change it
        // afterwards, even when the included root is a particle system.
        if (included && desc.particleFile) misfit("file");
        if (desc.active) {
            if (particles) {
                if (!*desc.active) particles->stopQuietly();
            } else {
                misfit("active");
            }
        }

        // These come after the picture and the other type-specific fields, so a size given in the
        // file is the last one set.
        if (desc.name) node.setName(*desc.name);
        if (desc.tag) node.setTag(*desc.tag);
        if (desc.size) node.setContentSize(*desc.size);
        if (desc.anchor) node.setAnchor(*desc.anchor);
        if (desc.position) node.setPosition(*desc.position);
        if (desc.scale) {
            node.setScaleX(desc.scale->x);
            node.setScaleY(desc.scale->y);
        }
        if (desc.rotation) node.setRotation(*desc.rotation);
        if (desc.opacity) node.setOpacity(*desc.opacity);
        if (desc.color) node.setColor(*desc.color);
        if (desc.visible) node.setVisible(*desc.visible);
        if (desc.z) node.setLocalZ(*desc.z);
        if (desc.globalZ) node.setGlobalZ(*desc.globalZ);
    }

    std::vector<const SceneDocument*> stack_; // files being built, outermost first
    size_t built_ = 0;
    bool capReported_ = false;
};

// The full paths of the pictures a tree will show as it is built, includes too, so they
// can be decoded side by side first. Asks nothing that would be reported: names that are
// not found, or would be refused, are left to the build.
struct PictureList {
    // Not freed of repeats: a picture used by two nodes is listed twice.
    std::vector<std::string> paths;
    std::vector<std::string> files;  // scene files walked, against include cycles

    // A picture the texture cache holds has its pixels already.
    void add(std::string_view picture) {
        if (!textures().contains(std::string(picture)) && found(picture))
            paths.push_back(engine::files().fullPath(picture));
    }
    void collect(const SceneDocument& doc) {
        // The file is noted before it is walked, so a cycle ends at its second visit. Unlike the
        // builder's stack, entries stay: a file included three times is walked once, which is
        // enough for a list of pictures.
        if (std::find(files.begin(), files.end(), doc.path) != files.end()) return;
        files.push_back(doc.path);
        if (doc.hasRoot) walk(doc.root);
    }
    // If an include overrides a picture, both are listed, the override and the included root's
    // own, as the build sets one and then the other.
    void walk(const NodeDesc& desc) {
        for (const auto* name : {&desc.picture, &desc.normal, &desc.pressed})
            if (*name) add(**name);
        // found() is asked first because sceneDocument() reports a missing file, and that report
        // belongs to the build.
        if (desc.kind == NodeKind::Include && found(desc.include))
            if (auto included = sceneDocument(desc.include, kWhere)) collect(*included);
        for (const NodeDesc& child : desc.children) walk(child);
    }
    static bool found(std::string_view name) {
        // Turns down empty names, absolute ones and those with ".." anywhere in them, such as
        // "a/../b.png", before the file system is asked.
        return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos &&
               !engine::files().fullPath(name).empty();
    }
};

} // namespace

namespace {

std::vector<std::string> picturesOf(std::initializer_list<std::string_view> sceneFiles,
                                    std::initializer_list<std::string_view> pictures) {
    // One list for all the scene files, so an include they share is walked once.
    PictureList list;
    for (std::string_view file : sceneFiles)
        if (PictureList::found(file))
            if (auto doc = sceneDocument(file, kWhere)) list.collect(*doc);
    for (std::string_view picture : pictures) list.add(picture);
    // A member of a local is not moved by a plain return; without the move the vector would be
    // copied.
    return std::move(list.paths);
}

} // namespace

void decodeAhead(std::initializer_list<std::string_view> sceneFiles, std::initializer_list<std::string_view> pictures) {
    decodedPictures().decodeAhead(picturesOf(sceneFiles, pictures));
}

void decodeLater(std::initializer_list<std::string_view> sceneFiles, std::initializer_list<std::string_view> pictures) {
    decodedPictures().decodeLater(picturesOf(sceneFiles, pictures));
}

NodePtr loadSceneTree(const std::string& file) {
    auto doc = sceneDocument(file, kWhere);
    if (!doc) return Node::create();
    PictureList pictures;
    pictures.collect(*doc);
    // Has to come before the build, which asks for the pictures one after another as it makes the
    // nodes.
    decodedPictures().decodeAhead(pictures.paths);
    return TreeBuilder().build(*doc);
}

TimelinePtr loadTimeline(const std::string& file) {
    auto doc = sceneDocument(file, kWhere);
    return std::make_shared<Timeline>(doc ? doc->timeline : emptyTimelineData(file));
}

// The logged lines go too, so that faults still present when the files are read again are reported
// again.
void clearSceneFileCache() {
    clearSceneDocuments();
    clearParticleConfigs();
    forgetLoggedLines();
}

} // namespace engine
