// A small stand-in for the node package in container tests: CONS cells and
// leaves with a printed name, registered as the node entry points.
#ifndef TESTS_CORE_UTILS_FAKE_NODES_H
#define TESTS_CORE_UTILS_FAKE_NODES_H

#include <cstdio>
#include <deque>
#include <string>

#include "core/utils/entry_points.h"
#include "quarl/util.h"

namespace fake_nodes {

constexpr int kCons = 144;
constexpr int kAtom = 160;

struct Node {
    int type;
    node_ptr left;
    node_ptr right;
    std::string name;
};

inline std::deque<Node>& store() {
    static std::deque<Node> nodes;
    return nodes;
}

inline Node* of(node_ptr n) {
    return reinterpret_cast<Node*>(n);
}

inline node_ptr make(int type, node_ptr left, node_ptr right, const std::string& name = "") {
    store().push_back(Node{type, left, right, name});
    return reinterpret_cast<node_ptr>(&store().back());
}

inline node_ptr atom(const std::string& name) {
    return make(kAtom, nullptr, nullptr, name);
}

// Registers the fake package; call in each test that needs nodes.
inline void install() {
    NodePkgEntryPoints& e = EntryPoints_node_pkg();
    e.car = [](node_ptr n) { return of(n)->left; };
    e.cdr = [](node_ptr n) { return of(n)->right; };
    e.node_get_type = [](node_ptr n) { return of(n)->type; };
    e.NodeMgr_cons = [](NodeMgr_ptr, node_ptr l, node_ptr r) { return make(kCons, l, r); };
    e.NodeMgr_find_node = [](NodeMgr_ptr, int type, node_ptr l, node_ptr r) {
        return make(type, l, r);
    };
    e.node_get_lineno = [](node_ptr) { return 0; };
    e.sprint_node = [](MasterPrinter_ptr, node_ptr n) { return util_strsav(of(n)->name.c_str()); };
    e.print_node = [](MasterPrinter_ptr, FILE* file, node_ptr n) {
        return std::fprintf(file, "%s", of(n)->name.c_str()) >= 0 ? 1 : 0;
    };
}

// A CONS list of the given elements, in order.
template <typename... Nodes> node_ptr list(Nodes... elements) {
    node_ptr items[] = {elements...};
    node_ptr result = nullptr;
    for (size_t i = sizeof...(elements); i > 0; --i) {
        result = make(kCons, items[i - 1], result);
    }
    return result;
}

// What a function printed into a temporary file.
template <typename F> std::string printed(F&& print) {
    FILE* file = std::tmpfile();
    print(file);
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    std::fclose(file);
    return text;
}

} // namespace fake_nodes

#endif
