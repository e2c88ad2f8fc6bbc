#ifndef CORE_MC_MC_PRIVATE_H
#define CORE_MC_MC_PRIVATE_H

// What the checks of the package share: the environment's managers, the property operations
// (reached through the entry points of the property package, which sits above this one), the
// parser line that evaluation points at the formula, lists of referenced BDDs and the paths
// built through layers of them.

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/entry_points.h"
#include "core/utils/handles.h"

// Property kinds and statuses.
enum {
    MC_PROP_CTL = 102,
    MC_PROP_LTL = 103,
    MC_PROP_PSL = 104,
};
enum {
    MC_PROP_UNCHECKED = 1,
    MC_PROP_TRUE = 2,
    MC_PROP_FALSE = 3,
    MC_PROP_NUMBER = 4,
};

template <typename T> T mc_env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

BrannocEnv_ptr mc_fsm_environment(BddFsm_ptr fsm);

// The parser line set to a node's line for the lifetime of the object.
class McLineSaver {
public:
    explicit McLineSaver(node_ptr n);
    ~McLineSaver();
    McLineSaver(const McLineSaver&) = delete;
    McLineSaver& operator=(const McLineSaver&) = delete;

private:
    int saved_;
};

#define MC_PROP(name) ENTRY_POINT(EntryPoints_prop_trace(), name)

// A CONS list of referenced BDDs, the first cell the newest; released on every way out unless
// taken.
class McBddList {
public:
    McBddList(NodeMgr_ptr nodes, DDMgr_ptr dd) : nodes_(nodes), dd_(dd) {}
    ~McBddList() { release(); }
    McBddList(const McBddList&) = delete;
    McBddList& operator=(const McBddList&) = delete;

    // Takes the reference over.
    void push(bdd_ptr f) {
        list_ = NodeMgr_cons(nodes_, (node_ptr)f, list_);
        ++length_;
    }
    void drop_newest() {
        node_ptr first = list_;
        list_ = cdr(first);
        bdd_free(dd_, (bdd_ptr)car(first));
        NodeMgr_free_node(nodes_, first);
        --length_;
    }
    void reverse_in_place() { list_ = reverse(list_); }
    // Takes a list of cells and references over.
    void adopt(node_ptr list) {
        release();
        list_ = list;
        for (node_ptr cell = list; cell != nullptr; cell = cdr(cell)) {
            ++length_;
        }
    }
    node_ptr get() const { return list_; }
    int length() const { return length_; }
    // Gives the cells and the references to the caller.
    node_ptr take() {
        node_ptr list = list_;
        list_ = nullptr;
        length_ = 0;
        return list;
    }
    void release() {
        while (list_ != nullptr) {
            drop_newest();
        }
    }

private:
    NodeMgr_ptr nodes_;
    DDMgr_ptr dd_;
    node_ptr list_ = nullptr;
    int length_ = 0;
};

class McPaths {
public:
    McPaths(BrannocEnv_ptr env, DDMgr_ptr dd) : env_(env), dd_(dd) {}

    // The counterexample from an initial state through the forward layers (newest first) to
    // start, the middle trace (consumed), and from goal through the backward layers (newest first)
    // to a bad state; one step per layer after the first on each side.
    Trace_ptr complete_path(BddFsm_ptr fsm, bdd_ptr start, bdd_ptr goal, node_ptr forward,
                            node_ptr backward, NodeList_ptr symbols, Trace_ptr middle);

private:
    BrannocEnv_ptr env_;
    DDMgr_ptr dd_;
};

#endif
