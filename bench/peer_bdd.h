// What the benchmarks comparing this package with the peer C BDD library
// share: the peer's interface, a manager of this package, operations over
// handles of either library, the n-queens construction and a timer.
#ifndef BENCH_PEER_BDD_H
#define BENCH_PEER_BDD_H

#include "quarl/quarl.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

// The peer's C interface (its handles are ints); declared here so that its
// C++ layer stays out of the way.
extern "C" {
typedef struct s_bddPair bddPair;
int bdd_init(int nodes, int cache);
int bdd_setcacheratio(int ratio);
int bdd_appex(int f, int g, int op, int vars);
int bdd_makeset(int* vars, int count);
bddPair* bdd_newpair(void);
int bdd_setpair(bddPair* pair, int old_var, int new_var);
void bdd_freepair(bddPair* pair);
int bdd_replace(int f, bddPair* pair);
double bdd_satcountset(int f, int vars);
int bdd_setvarnum(int count);
void* bdd_gbc_hook(void* handler);
void bdd_disable_reorder(void);
int bdd_true(void);
int bdd_false(void);
int bdd_ithvar(int index);
int bdd_nithvar(int index);
int bdd_and(int f, int g);
int bdd_or(int f, int g);
int bdd_biimp(int f, int g);
int bdd_not(int f);
void bdd_varblockall(void);
void bdd_reorder(int method);
int bdd_anodecount(int* roots, int count);
int bdd_addref(int f);
int bdd_delref(int f);
double bdd_satcount(int f);
int bdd_getallocnum(void);
void bdd_done(void);
}

namespace peer_bdd {

inline int leafValues[4];

inline void printLeaf(DecisionDiagramManager*, FILE* stream, void* expression, void*) {
    fprintf(stream, "%d", *static_cast<int*>(expression));
}
inline char* sprintLeaf(DecisionDiagramManager*, void*, void*) {
    return nullptr;
}
inline void typeError(DecisionDiagramManager*, FILE*, void*, void*) {}
inline void fatalError(DecisionDiagramManager*, FILE* stream, const char* message, void*) {
    fprintf(stream, "fatal: %s\n", message);
}

// The operations the construction needs, for either library.
struct Ops {
    std::function<int(int, int)> square;  // the variable of a square
    std::function<int(int, int)> empty;   // its negation
    std::function<int()> top;             // constant true
    std::function<int()> bottom;          // constant false
    std::function<int(int, int)> conjoin; // referenced f AND g
    std::function<int(int, int)> disjoin; // referenced f OR g
    std::function<void(int)> release;     // drops a reference
};

// The placements of n queens, referenced; the same steps for both libraries.
inline int buildQueens(int n, const Ops& ops) {
    auto andInto = [&](int& f, int g) {
        int next = ops.conjoin(f, g);
        ops.release(f);
        f = next;
    };
    int queens = ops.top();
    for (int i = 0; i < n; i++) {
        int row = ops.bottom();
        for (int j = 0; j < n; j++) {
            int next = ops.disjoin(row, ops.square(i, j));
            ops.release(row);
            row = next;
        }
        andInto(queens, row);
        ops.release(row);
    }
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++) {
            // A queen on (i, j) excludes every other square it attacks.
            int free = ops.top();
            for (int k = 0; k < n; k++) {
                int diagonal = j + k - i;
                int antiDiagonal = j + i - k;
                if (k != j) {
                    andInto(free, ops.empty(i, k));
                }
                if (k != i) {
                    andInto(free, ops.empty(k, j));
                    if (diagonal >= 0 && diagonal < n) {
                        andInto(free, ops.empty(k, diagonal));
                    }
                    if (antiDiagonal >= 0 && antiDiagonal < n) {
                        andInto(free, ops.empty(k, antiDiagonal));
                    }
                }
            }
            int implication = ops.disjoin(ops.empty(i, j), free);
            ops.release(free);
            andInto(queens, implication);
            ops.release(implication);
        }
    }
    return queens;
}

// Elapsed and processor seconds since a start.
struct Timer {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::clock_t startCpu = std::clock();
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double cpuSeconds() const { return (double)(std::clock() - startCpu) / CLOCKS_PER_SEC; }
};

// Handles of this package travel as indices into a table of nodes.
struct Handles {
    std::vector<DdNode*> nodes;
    int add(DdNode* node) {
        nodes.push_back(node);
        return (int)nodes.size() - 1;
    }
};

// A manager of this package with reordering off, as the benchmarks use it.
inline DecisionDiagramManager* newManager() {
    return Quarl_Init(0, 0, 256, 262144, 0, &leafValues[0], &leafValues[1], &leafValues[2],
                      &leafValues[3], printLeaf, sprintLeaf, typeError, fatalError, nullptr);
}

// The operations over this package's manager; each result is referenced.
inline Ops oursOps(DecisionDiagramManager* manager, Handles& h, int columns) {
    auto kept = [manager, &h](DdNode* node) {
        if (node == nullptr) {
            fprintf(stderr, "operation failed (error %d)\n", (int)Quarl_ReadErrorCode(manager));
            exit(1);
        }
        Quarl_Ref(node);
        return h.add(node);
    };
    Ops ops;
    ops.square = [manager, &h, columns](int row, int column) {
        return h.add(Quarl_bddIthVar(manager, row * columns + column));
    };
    ops.empty = [manager, &h, columns](int row, int column) {
        return h.add((DdNode*)((uintptr_t)Quarl_bddIthVar(manager, row * columns + column) ^ 1));
    };
    ops.top = [manager, kept] { return kept(Quarl_ReadTrue(manager)); };
    ops.bottom = [manager, kept] { return kept(Quarl_ReadLogicFalse(manager)); };
    ops.conjoin = [manager, &h, kept](int f, int g) {
        return kept(Quarl_bddAnd(manager, h.nodes[f], h.nodes[g]));
    };
    ops.disjoin = [manager, &h, kept](int f, int g) {
        return kept(Quarl_bddOr(manager, h.nodes[f], h.nodes[g]));
    };
    ops.release = [manager, &h](int f) { Quarl_RecursiveDeref(manager, h.nodes[f]); };
    return ops;
}

// The same operations over the peer, started for count variables.
inline Ops peerOps(int count, int columns) {
    bdd_init(1000000, 100000);
    bdd_gbc_hook(nullptr);
    bdd_setvarnum(count);
    bdd_disable_reorder();
    Ops ops;
    ops.square = [columns](int row, int column) { return bdd_ithvar(row * columns + column); };
    ops.empty = [columns](int row, int column) { return bdd_nithvar(row * columns + column); };
    ops.top = [] { return bdd_addref(bdd_true()); };
    ops.bottom = [] { return bdd_addref(bdd_false()); };
    ops.conjoin = [](int f, int g) { return bdd_addref(bdd_and(f, g)); };
    ops.disjoin = [](int f, int g) { return bdd_addref(bdd_or(f, g)); };
    ops.release = [](int f) { bdd_delref(f); };
    return ops;
}

} // namespace peer_bdd

#endif
