/*
 * Fills the runtime's table of node functions with static functions that work on plain structs,
 * whose addresses are passed around as opaque node and printer pointers. Because those functions
 * get no pointer to the package, the ones that create nodes find it through a static slot that the
 * constructor sets and the destructor clears. So one package should be alive at a time, and its
 * nodes die with it.
 */
#ifndef TESTS_SUPPORT_FAKE_NODES_H
#define TESTS_SUPPORT_FAKE_NODES_H

// A stand-in for the node package in tests of the runtime: hash-consed nodes with a name for
// printing, and printers that write a node's name after a prefix of their own, so that a test
// sees which printer printed. Registers itself as the node package's entry points while alive.

#include "core/utils/entry_points.h"
#include "quarl/mm.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace test_support {

// The children are borrowed pointers; the package that made the nodes owns them and deletes them
// together.
struct FakeNode {
    int type;
    int line;
    node_ptr left;
    node_ptr right;
    std::string name; // what the printers write
};

struct FakePrinter {
    std::string prefix;
    bool fails = false; // sprint_node answers null
};

class FakeNodePackage {
public:
    FakeNodePackage() {
        instance() = this;
        NodePkgEntryPoints& entries = EntryPoints_node_pkg();
        entries.NodeMgr_find_node = &find_node;
        entries.NodeMgr_cons = &cons;
        entries.node_get_type = &get_type;
        entries.node_get_lineno = &get_lineno;
        entries.car = &car;
        entries.cdr = &cdr;
        entries.print_node = &print_node;
        entries.sprint_node = &sprint_node;
    }
    // Empties the whole table, not just the entries set above, so nothing can call into a package
    // that is gone.
    ~FakeNodePackage() {
        EntryPoints_node_pkg() = NodePkgEntryPoints{};
        instance() = nullptr;
    }
    FakeNodePackage(const FakeNodePackage&) = delete;
    FakeNodePackage& operator=(const FakeNodePackage&) = delete;

    // An unshared node printed as its name.
    node_ptr atom(const std::string& name, int line = 0, int type = ATOM) {
        return make(type, line, nullptr, nullptr, name);
    }
    node_ptr node(int type, node_ptr left, node_ptr right, const std::string& name = "",
                  int line = 0) {
        return make(type, line, left, right, name);
    }
    // Only the pointer is converted, so the FakePrinter must stay alive as long as the result is
    // used.
    static MasterPrinter_ptr printer(FakePrinter& printer) {
        return reinterpret_cast<MasterPrinter_ptr>(&printer);
    }
    static const FakeNode& of(node_ptr n) { return *reinterpret_cast<FakeNode*>(n); }
    // Counts the distinct nodes made through find_node; atoms, cons cells and those from node are
    // left out.
    size_t shared_count() const { return shared_.size(); }

    static constexpr int ATOM = 160;
    static constexpr int CONS = 144;

private:
    static FakeNodePackage*& instance() {
        static FakeNodePackage* current = nullptr;
        return current;
    }

    node_ptr make(int type, int line, node_ptr left, node_ptr right, const std::string& name) {
        // Each node has its own allocation, so the pointers handed out stay valid when the vector
        // grows.
        nodes_.push_back(std::make_unique<FakeNode>(FakeNode{type, line, left, right, name}));
        return reinterpret_cast<node_ptr>(nodes_.back().get());
    }

    // Children are compared by address, not by content: asking twice for the same type and the
    // same two children gives one node, but two atoms named "a" lead to different ones.
    static node_ptr find_node(NodeMgr_ptr, int type, node_ptr left, node_ptr right) {
        FakeNodePackage& self = *instance();
        auto key = std::make_tuple(type, left, right);
        auto found = self.shared_.find(key);
        if (found != self.shared_.end()) {
            return found->second;
        }
        node_ptr n = self.make(type, 0, left, right, "");
        self.shared_[key] = n;
        return n;
    }
    // Makes a new node on each call, even for equal children, and does not enter it among the
    // shared ones.
    static node_ptr cons(NodeMgr_ptr, node_ptr left, node_ptr right) {
        return instance()->make(CONS, 0, left, right, "");
    }
    static int get_type(node_ptr n) { return of(n).type; }
    static int get_lineno(node_ptr n) { return of(n).line; }
    static node_ptr car(node_ptr n) { return of(n).left; }
    static node_ptr cdr(node_ptr n) { return of(n).right; }
    static std::string text(MasterPrinter_ptr printer, node_ptr n) {
        return reinterpret_cast<FakePrinter*>(printer)->prefix + of(n).name;
    }
    static int print_node(MasterPrinter_ptr printer, FILE* file, node_ptr n) {
        return std::fputs(text(printer, n).c_str(), file) >= 0 ? 1 : 0;
    }
    static char* sprint_node(MasterPrinter_ptr printer, node_ptr n) {
        if (reinterpret_cast<FakePrinter*>(printer)->fails) {
            return nullptr;
        }
        std::string s = text(printer, n);
        // The copy is allocated with the runtime's own allocator and passes to the caller. The
        // extra byte holds the terminating zero: "p:x" takes 4 bytes.
        char* copy = static_cast<char*>(MMalloc(s.size() + 1));
        std::memcpy(copy, s.c_str(), s.size() + 1);
        return copy;
    }

    std::vector<std::unique_ptr<FakeNode>> nodes_;
    std::map<std::tuple<int, node_ptr, node_ptr>, node_ptr> shared_;
};

} // namespace test_support

#endif
