// N-queens by BDD against the peer C BDD library: builds the set of all
// placements of n non-attacking queens on an n x n board (one variable per
// square, row-major order) for n = 8..12 with this package and with the peer,
// in the same variable and conjunction order and with reordering off, and
// prints the times, the node counts and the number of solutions.
#include "quarl/quarl.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

// The peer's C interface (its handles are ints); declared here so that its
// C++ layer stays out of the way.
extern "C" {
int bdd_init(int nodes, int cache);
int bdd_setvarnum(int count);
void* bdd_gbc_hook(void* handler);
void bdd_disable_reorder(void);
int bdd_true(void);
int bdd_false(void);
int bdd_ithvar(int index);
int bdd_nithvar(int index);
int bdd_and(int f, int g);
int bdd_or(int f, int g);
int bdd_addref(int f);
int bdd_delref(int f);
double bdd_satcount(int f);
int bdd_getallocnum(void);
void bdd_done(void);
}

namespace {

int leafValues[4];

void printLeaf(DecisionDiagramManager*, FILE* stream, void* expression, void*) {
    fprintf(stream, "%d", *static_cast<int*>(expression));
}
char* sprintLeaf(DecisionDiagramManager*, void*, void*) {
    return nullptr;
}
void typeError(DecisionDiagramManager*, FILE*, void*, void*) {}
void fatalError(DecisionDiagramManager*, FILE* stream, const char* message, void*) {
    fprintf(stream, "fatal: %s\n", message);
}

const long long EXPECTED[] = {92, 352, 724, 2680, 14200};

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
int buildQueens(int n, const Ops& ops) {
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

// Handles of this package travel as indices into a table of nodes.
struct Handles {
    std::vector<DdNode*> nodes;
    int add(DdNode* node) {
        nodes.push_back(node);
        return (int)nodes.size() - 1;
    }
};

double ours(int n, long long* solutions, long* peak) {
    auto start = std::chrono::steady_clock::now();
    DecisionDiagramManager* manager =
        Quarl_Init(0, 0, 256, 262144, 0, &leafValues[0], &leafValues[1], &leafValues[2],
                   &leafValues[3], printLeaf, sprintLeaf, typeError, fatalError, nullptr);
    Handles h;
    auto kept = [&](DdNode* node) {
        if (node == nullptr) {
            fprintf(stderr, "operation failed (error %d)\n", (int)Quarl_ReadErrorCode(manager));
            exit(1);
        }
        Quarl_Ref(node);
        return h.add(node);
    };
    Ops ops;
    ops.square = [&](int row, int column) {
        return h.add(Quarl_bddIthVar(manager, row * n + column));
    };
    ops.empty = [&](int row, int column) {
        return h.add((DdNode*)((uintptr_t)Quarl_bddIthVar(manager, row * n + column) ^ 1));
    };
    ops.top = [&] { return kept(Quarl_ReadTrue(manager)); };
    ops.bottom = [&] { return kept(Quarl_ReadLogicFalse(manager)); };
    ops.conjoin = [&](int f, int g) { return kept(Quarl_bddAnd(manager, h.nodes[f], h.nodes[g])); };
    ops.disjoin = [&](int f, int g) { return kept(Quarl_bddOr(manager, h.nodes[f], h.nodes[g])); };
    ops.release = [&](int f) { Quarl_RecursiveDeref(manager, h.nodes[f]); };
    int queens = buildQueens(n, ops);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *solutions = (long long)Quarl_CountMinterm(manager, h.nodes[queens], n * n);
    *peak = Quarl_ReadPeakNodeCount(manager);
    ops.release(queens);
    Quarl_Quit(manager);
    return seconds;
}

double peer(int n, long long* solutions, long* peak) {
    auto start = std::chrono::steady_clock::now();
    bdd_init(1000000, 100000);
    bdd_gbc_hook(nullptr);
    bdd_setvarnum(n * n);
    bdd_disable_reorder();
    Ops ops;
    ops.square = [&](int row, int column) { return bdd_ithvar(row * n + column); };
    ops.empty = [&](int row, int column) { return bdd_nithvar(row * n + column); };
    ops.top = [&] { return bdd_addref(bdd_true()); };
    ops.bottom = [&] { return bdd_addref(bdd_false()); };
    ops.conjoin = [&](int f, int g) { return bdd_addref(bdd_and(f, g)); };
    ops.disjoin = [&](int f, int g) { return bdd_addref(bdd_or(f, g)); };
    ops.release = [&](int f) { bdd_delref(f); };
    int queens = buildQueens(n, ops);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *solutions = (long long)bdd_satcount(queens);
    *peak = bdd_getallocnum();
    bdd_delref(queens);
    bdd_done();
    return seconds;
}

} // namespace

// Optional arguments: the first and the last n (8 and 12).
int main(int argc, char** argv) {
    int first = argc > 1 ? atoi(argv[1]) : 8;
    int last = argc > 2 ? atoi(argv[2]) : 12;
    if (first < 8 || last > 12 || first > last) {
        fprintf(stderr, "usage: %s [first n [last n]], 8 <= first <= last <= 12\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int n = first; n <= last; n++) {
        long long oursCount, peerCount = EXPECTED[n - 8];
        long oursPeak, peerPeak = 0;
        double oursTime = ours(n, &oursCount, &oursPeak);
        double peerTime =
            getenv("QUARL_BENCH_NO_PEER") != nullptr ? 1.0 : peer(n, &peerCount, &peerPeak);
        long long expected = EXPECTED[n - 8];
        printf("n = %2d: ours %8.3f s (%lld solutions, peak %ld nodes), peer %8.3f s (%lld "
               "solutions, %ld nodes allocated), ratio %.2f\n",
               n, oursTime, oursCount, oursPeak, peerTime, peerCount, peerPeak,
               oursTime / peerTime);
        if (oursCount != expected || peerCount != expected) {
            printf("n = %2d: expected %lld solutions\n", n, expected);
            failures++;
        }
        fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
