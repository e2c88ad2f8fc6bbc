// Hash-consing speed of the node manager: building distinct shared nodes (with the table's
// growths), finding them again, and printing a large expression.

#include "core/node/node.h"
#include "core/node/node_mgr.h"

#include <chrono>
#include <cstdio>

namespace {

// Runs three timed passes of a million steps over one node manager: it builds a nested AND/OR
// chain through NodeMgr_find_node, repeats the same calls, then makes a plain list with
// NodeMgr_cons and frees it. The second pass must use the same manager, operators and order as the
// first, because its root is compared by pointer with the first root, and that comparison decides
// the exit code.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    const int count = 1000000;
    NodeMgr_ptr mgr = NodeMgr_create(nullptr);

    auto start = std::chrono::steady_clock::now();
    node_ptr chain = NodeMgr_find_node(mgr, TRUE, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        node_ptr leaf = NodeMgr_find_node(mgr, NUMBER, NODE_FROM_INT(i), nullptr);
        // The previous chain is the right child, so i = 0 gives AND(0, TRUE) and i = 1 gives OR(1,
        // AND(0, TRUE)). The differing numbers keep each level distinct.
        chain = NodeMgr_find_node(mgr, i % 2 == 0 ? AND : OR, leaf, chain);
    }
    double build = seconds_since(start);

    start = std::chrono::steady_clock::now();
    node_ptr again = NodeMgr_find_node(mgr, TRUE, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        node_ptr leaf = NodeMgr_find_node(mgr, NUMBER, NODE_FROM_INT(i), nullptr);
        again = NodeMgr_find_node(mgr, i % 2 == 0 ? AND : OR, leaf, again);
    }
    double find = seconds_since(start);

    start = std::chrono::steady_clock::now();
    node_ptr list = nullptr;
    for (int i = 0; i < count; ++i) {
        list = NodeMgr_cons(mgr, NODE_FROM_INT(i), list);
    }
    free_list(mgr, list);
    double cons = seconds_since(start);

    std::printf("shared nodes built: %d in %.3f s (%.0f ns each)\n", 2 * count, build,
                build * 1e9 / (2 * count));
    std::printf("shared nodes found again: %d in %.3f s (%.0f ns each), same root: %s\n", 2 * count,
                find, find * 1e9 / (2 * count), again == chain ? "yes" : "no");
    std::printf("cons cells made and freed: %d in %.3f s\n", count, cons);
    NodeMgr_destroy(mgr);
    return again == chain ? 0 : 1;
}
