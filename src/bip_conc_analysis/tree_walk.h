#ifndef TARNWICK_BIP_CONC_ANALYSIS_TREE_WALK_H
#define TARNWICK_BIP_CONC_ANALYSIS_TREE_WALK_H

#include <cstddef>
#include <utility>
#include <vector>

#include "src/utils/time_limit.h"

namespace tarnwick {

// Walks over both programs' trees without recursion: a tree may be as deep as the search is
// long. `Node` gives children(), a table of (key, child) pairs.

// Depth first from `root`: enter(node) when a node is reached, then each child's subtree in
// children-table order, each followed by leave(parent, child).
template <class Node, class Enter, class Leave>
void walk_depth_first(const Node& root, Enter enter, Leave leave) {
    using iterator = decltype(root.children().begin());
    std::vector<std::pair<const Node*, iterator>> path;
    enter(root);
    path.emplace_back(&root, root.children().begin());
    while (!path.empty()) {
        auto& [node, next] = path.back();
        if (next == node->children().end()) {
            const Node* done = node;
            path.pop_back();
            if (!path.empty()) {
                leave(*path.back().first, *done);
            }
            continue;
        }
        const Node* child = next->second;
        ++next;
        enter(*child);
        path.emplace_back(child, child->children().begin());
    }
}

// The nodes below `top`, each after its parent.
template <class Node> std::vector<Node*> nodes_below(const Node& top) {
    std::vector<Node*> nodes;
    for (const auto& entry : top.children()) {
        nodes.push_back(entry.second);
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (const auto& entry : nodes[i]->children()) {
            nodes.push_back(entry.second);
        }
    }
    return nodes;
}

// Deletes the subtree below `top`, the deepest nodes first: no node has children left when it
// is deleted, so no destructor deletes another. `between()` runs before each deletion.
template <class Node, class Between> void delete_nodes_below(const Node& top, Between between) {
    const std::vector<Node*> nodes = nodes_below(top);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        between();
        delete *it;
    }
}

template <class Node> void delete_nodes_below(const Node& top) {
    delete_nodes_below(top, [] {});
}

// Deletes `top` with its subtree under the time limit of the run: a search stopped between two
// deletions (vostrel::TimeLimitReached) keeps a whole tree, short of the nodes deleted so far.
template <class Node> void delete_subtree_in_time(Node* top) {
    delete_nodes_below(*top, vostrel::poll_deadline);
    vostrel::check_deadline();
    delete top;
}

} // namespace tarnwick

#endif
