/*
 * Flattens a node tree into a list by a recursive walk, then reorders the list by global z if some
 * node sets one. One walk carries transform, opacity and colour down the tree for drawing, the
 * other gathers only node pointers. The lists hold raw pointers, so they must not be used after
 * their nodes are gone.
 */
#include "engine/visit.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/render.h"

namespace engine {

namespace {

void visit(Node* node, const DrawState& parent, std::vector<DrawItem>& out, bool includeHidden) {
    if (!includeHidden && !node->isVisible()) return;
    DrawState s;
    s.world = parent.world * node->nodeToParent();
    // 255 is the neutral factor and the division rounds down: 128 under a parent of 128 gives
    // 16384 / 255 = 64.
    s.opacity = static_cast<uint8_t>(unsigned(parent.opacity) * node->opacity() / 255);
    Color3 c = node->color();
    s.color = {uint8_t(unsigned(parent.color.r) * c.r / 255), uint8_t(unsigned(parent.color.g) * c.g / 255),
               uint8_t(unsigned(parent.color.b) * c.b / 255)};
    const auto& kids = node->children();
    size_t i = 0;
    // Relies on the children being sorted by local z already. The index carries on into the second
    // loop, so no child is visited twice.
    for (; i < kids.size() && kids[i]->localZ() < 0; ++i) visit(kids[i].get(), s, out, includeHidden);
    out.push_back({node, s});
    for (; i < kids.size(); ++i) visit(kids[i].get(), s, out, includeHidden);
}

// Must keep the same child order as visit, or the two lists would disagree.
void visitAll(Node* node, std::vector<Node*>& out) {
    const auto& kids = node->children();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->localZ() < 0; ++i) visitAll(kids[i].get(), out);
    out.push_back(node);
    for (; i < kids.size(); ++i) visitAll(kids[i].get(), out);
}

} // namespace

void collectDrawingOrder(Node* root, std::vector<Node*>& out) {
    out.clear();
    if (!root) return;
    visitAll(root, out);
    if (std::any_of(out.begin(), out.end(), [](const Node* n) { return n->globalZ() != 0; }))
        std::stable_sort(out.begin(), out.end(), [](const Node* a, const Node* b) { return a->globalZ() < b->globalZ(); });
}

void collectDrawOrder(Node* root, std::vector<DrawItem>& out, bool includeHidden) {
    out.clear();
    if (!root) return;
    DrawState top;
    // A root inside a larger tree starts from its parent's world transform, but the parent's
    // opacity and colour are not applied.
    if (Node* p = root->parent()) top.world = p->nodeToWorld();
    visit(root, top, out, includeHidden);
    bool anyGlobal = std::any_of(out.begin(), out.end(), [](const DrawItem& d) { return d.node->globalZ() != 0; });
    // With global z at 0 throughout, sorting would change nothing, and skipping it spares
    // std::stable_sort its temporary buffer.
    if (anyGlobal)
        std::stable_sort(out.begin(), out.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.node->globalZ() < b.node->globalZ(); });
}

void drawInOrder(Node* root, Renderer& renderer, std::vector<DrawItem>& scratch) {
    collectDrawOrder(root, scratch);
    for (DrawItem& item : scratch) item.node->draw(renderer, item.state);
}

void drawFade(Renderer& renderer, float darkness) {
    if (darkness <= 0) return;
    DrawState black;
    black.color = {0, 0, 0};
    // The cap comes before the conversion, since 1.2 * 255 = 306 would wrap to 50 in eight bits.
    black.opacity = uint8_t(std::lround(std::min(darkness, 1.0f) * 255));
    renderer.fillRect({0, 0, kDesignWidth, kDesignHeight}, black);
}

} // namespace engine
