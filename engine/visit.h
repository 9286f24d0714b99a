#pragma once
// The drawing order of a tree: children of negative local z, then the node, then the
// other children (each group by local z, then order of arrival); afterwards a stable
// sort by global z. Rendering and touch dispatch both follow it.
#include <vector>

#include "engine/node.h"

namespace engine {

struct DrawItem {
    Node* node;
    DrawState state;
};

// Hidden subtrees are left out unless includeHidden is set.
void collectDrawOrder(Node* root, std::vector<DrawItem>& out, bool includeHidden = false);

// The same order of every node, hidden ones too, without working out how each is drawn.
void collectDrawingOrder(Node* root, std::vector<Node*>& out);

class Renderer;
// Draws the tree onto the renderer in drawing order; `scratch` is the caller's list, kept
// between frames so that drawing allocates nothing.
void drawInOrder(Node* root, Renderer& renderer, std::vector<DrawItem>& scratch);
// The fade's black over the whole design screen, `darkness` from 0 (none) to 1.
void drawFade(Renderer& renderer, float darkness);

} // namespace engine
