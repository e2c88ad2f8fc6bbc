#ifndef TARNWICK_BIP_CONC_ANALYSIS_SLEEP_DEFERRAL_H
#define TARNWICK_BIP_CONC_ANALYSIS_SLEEP_DEFERRAL_H

#include <cstdint>
#include <limits>

namespace tarnwick {

// Which sleeping steps a tree node may leave out in both programs' trees.
//
// A step S sleeps at a node N because an earlier sibling branch on N's path (the child of an
// ancestor Q under S) explores what N would explore after S. Leaving S out pays only once that
// branch has been explored: when it has been cut by covers, every cover in it must lead to nodes
// explored already. A cover by a node on the branch's own path back above the branch (a cycle
// through Q or an ancestor of Q), or by a node whose subtree does, only defers that exploration
// to the ancestor, which explores it later in the search; N then takes S itself, as it would
// without sleep sets, and the search order stays that of the unreduced tree. Leaving S in is
// always sound: the sleep set only narrows.
//
// Each node keeps its depth and the smallest depth of an ancestor to which a cover in its subtree
// defers (none: `no_deferral`). `Node` gives parent(), depth(), deferred_to(),
// set_deferred_to(depth) and jump(): the ancestor `jump_of_child` gave it when it was made (the
// root's is the root itself).
constexpr std::uint32_t no_deferral = std::numeric_limits<std::uint32_t>::max();

// The jump of a new child of `parent`. Jumps skip over ancestors in a skew-binary pattern: the
// depth of a node's jump depends on the node's depth alone, and an ancestor at any depth, or
// the common ancestor of two nodes, is found in a number of steps logarithmic in the depth.
template <class Node> const Node* jump_of_child(const Node& parent) {
    const Node* jump = parent.jump();
    const Node* next = jump->jump();
    if (parent.depth() - jump->depth() == jump->depth() - next->depth()) {
        return next;
    }
    return &parent;
}

// The ancestor of `node` (or the node) at the depth, which is not greater than the node's.
template <class Node> const Node* ancestor_at(const Node* node, std::uint32_t depth) {
    while (node->depth() > depth) {
        node = node->jump()->depth() >= depth ? node->jump() : node->parent();
    }
    return node;
}

// The nearest common ancestor of two nodes of the same depth; null when they are in two trees.
template <class Node> const Node* common_ancestor(const Node* a, const Node* b) {
    while (a != b) {
        if (a->parent() == nullptr || b->parent() == nullptr) {
            return nullptr;
        }
        if (a->jump() != b->jump()) {
            a = a->jump();
            b = b->jump();
        } else {
            a = a->parent();
            b = b->parent();
        }
    }
    return a;
}

// Records that `covering` covers `covered`: the exploration of `covered` is deferred to
// `covering` when it is an ancestor, or to the ancestors `covering`'s own subtree defers to.
template <class Node> void note_cover_deferral(Node& covered, const Node& covering) {
    const Node* a = ancestor_at(static_cast<const Node*>(&covered), covering.depth());
    const Node* b = &covering;
    if (a != b && covering.deferred_to() == no_deferral) {
        // Another branch that defers to nothing: no common ancestor is needed.
        return;
    }
    a = common_ancestor(a, ancestor_at(b, a->depth()));
    if (a == nullptr) {
        return;
    }
    std::uint32_t target = covering.depth();
    if (a != &covering) {
        // A node in another branch: its subtree was explored, unless it defers to a common
        // ancestor.
        if (covering.deferred_to() > a->depth()) {
            return;
        }
        target = covering.deferred_to();
    }
    for (Node* node = &covered; node != nullptr && node->depth() > target; node = node->parent()) {
        if (node->deferred_to() <= target) {
            // So do its ancestors down to the target.
            break;
        }
        node->set_deferred_to(target);
    }
}

// Whether the sleeping step may be left out at `node`: the nearest ancestor with a child under
// the step made before the child on the path (`earlier_child(ancestor, on_path)`, null when it
// has none) is one whose branch defers to no open ancestor. Without such an ancestor the step is
// left out, as sleep sets say.
template <class Node, class EarlierChild>
bool sleep_settled(const Node& node, EarlierChild earlier_child) {
    const Node* on_path = &node;
    for (const Node* ancestor = node.parent(); ancestor != nullptr;
         on_path = ancestor, ancestor = ancestor->parent()) {
        if (const Node* sibling = earlier_child(*ancestor, *on_path)) {
            return sibling->deferred_to() > ancestor->depth();
        }
    }
    return true;
}

} // namespace tarnwick

#endif
