// N-queens by BDD: builds the set of all placements of n non-attacking queens
// on an n x n board (one variable per square, row-major order) for n = 8..10
// and prints the time, the peak node counts and the number of solutions.
#include "quarl/quarl.h"

#include <chrono>
#include <cstdio>
#include <unordered_map>
#include <vector>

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

// f := f AND g, releasing the old f.
void conjoin(DecisionDiagramManager* manager, DdNode*& f, DdNode* g) {
    DdNode* result = Quarl_bddAnd(manager, f, g);
    if (result == nullptr) {
        fprintf(stderr, "conjunction failed (error %d)\n", (int)Quarl_ReadErrorCode(manager));
        return;
    }
    Quarl_Ref(result);
    Quarl_RecursiveDeref(manager, f);
    f = result;
}

// Satisfying assignments of f over the variables at levels [level, vars),
// counted exactly (complement edges subtract from powers of two, which a
// double cannot do without losing the small counts).
typedef unsigned __int128 Count;

Count countSolutions(DecisionDiagramManager* manager, DdNode* f, int level, int vars,
                     std::unordered_map<DdNode*, Count>& memo) {
    if (f == Quarl_ReadTrue(manager)) {
        return (Count)1 << (vars - level);
    }
    if (f == Quarl_ReadLogicFalse(manager)) {
        return 0;
    }
    bool negated = ((uintptr_t)f & 1) != 0;
    DdNode* node = (DdNode*)((uintptr_t)f & ~(uintptr_t)1);
    int nodeLevel = Quarl_ReadPerm(manager, (int)node->index);
    Count count;
    auto known = memo.find(node);
    if (known != memo.end()) {
        count = known->second;
    } else {
        count = countSolutions(manager, node->then_child, nodeLevel + 1, vars, memo) +
                countSolutions(manager, node->else_child, nodeLevel + 1, vars, memo);
        memo[node] = count;
    }
    if (negated) {
        count = ((Count)1 << (vars - nodeLevel)) - count;
    }
    // Every level skipped above the node doubles the count.
    return count << (nodeLevel - level);
}

void solve(int n) {
    auto start = std::chrono::steady_clock::now();
    DecisionDiagramManager* manager =
        Quarl_Init(0, 0, 256, 262144, 0, &leafValues[0], &leafValues[1], &leafValues[2],
                   &leafValues[3], printLeaf, sprintLeaf, typeError, fatalError, nullptr);
    if (manager == nullptr) {
        fprintf(stderr, "cannot create the manager\n");
        return;
    }
    auto square = [&](int row, int column) { return Quarl_bddIthVar(manager, row * n + column); };
    // The complement bit of a BDD handle negates it.
    auto empty = [&](int row, int column) { return (DdNode*)((uintptr_t)square(row, column) ^ 1); };
    DdNode* queens = Quarl_ReadTrue(manager);
    Quarl_Ref(queens);
    for (int i = 0; i < n; i++) {
        DdNode* row = Quarl_ReadLogicFalse(manager);
        Quarl_Ref(row);
        for (int j = 0; j < n; j++) {
            DdNode* next = Quarl_bddOr(manager, row, square(i, j));
            Quarl_Ref(next);
            Quarl_RecursiveDeref(manager, row);
            row = next;
        }
        conjoin(manager, queens, row);
        Quarl_RecursiveDeref(manager, row);
    }
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++) {
            // A queen on (i, j) excludes every other square it attacks.
            DdNode* free = Quarl_ReadTrue(manager);
            Quarl_Ref(free);
            for (int k = 0; k < n; k++) {
                int diagonal = j + k - i;
                int antiDiagonal = j + i - k;
                if (k != j) {
                    conjoin(manager, free, empty(i, k));
                }
                if (k != i) {
                    conjoin(manager, free, empty(k, j));
                    if (diagonal >= 0 && diagonal < n) {
                        conjoin(manager, free, empty(k, diagonal));
                    }
                    if (antiDiagonal >= 0 && antiDiagonal < n) {
                        conjoin(manager, free, empty(k, antiDiagonal));
                    }
                }
            }
            DdNode* implication = Quarl_bddOr(manager, empty(i, j), free);
            Quarl_Ref(implication);
            Quarl_RecursiveDeref(manager, free);
            conjoin(manager, queens, implication);
            Quarl_RecursiveDeref(manager, implication);
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::unordered_map<DdNode*, Count> memo;
    unsigned long long solutions =
        (unsigned long long)countSolutions(manager, queens, 0, n * n, memo);
    printf("n = %2d: %8.3f s, peak live nodes %9d, peak allocated nodes %9ld, result nodes "
           "%7zu, solutions %llu, garbage collections %d\n",
           n, seconds, Quarl_ReadPeakLiveNodeCount(manager), Quarl_ReadPeakNodeCount(manager),
           memo.size() + 1, solutions, Quarl_ReadGarbageCollections(manager));
    Quarl_RecursiveDeref(manager, queens);
    Quarl_Quit(manager);
}

} // namespace

int main() {
    for (int n = 8; n <= 10; n++) {
        solve(n);
    }
    return 0;
}
