// Exact reordering of a level range by dynamic programming over the sets of
// variables placed at the bottom, pruned by lower bounds and by the size of
// the best order seen.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Rows x cols ints as row pointers into one block; null when memory ran out.
int** getMatrix(uint64_t rows, uint64_t cols) {
    // At least one pointer and one byte are requested, so matrix[0] exists even for an empty
    // matrix, and freeMatrix can rely on it.
    int** matrix = (int**)quarlAllocQuietly(sizeof(int*) * (size_t)(rows > 0 ? rows : 1));
    if (matrix == nullptr) {
        return nullptr;
    }
    uint64_t bytes = sizeof(int) * rows * cols;
    matrix[0] = (int*)quarlAllocQuietly((size_t)(bytes > 0 ? bytes : 1));
    if (matrix[0] == nullptr) {
        MMfree(matrix);
        return nullptr;
    }
    for (uint64_t i = 1; i < rows; i++) {
        matrix[i] = matrix[0] + i * cols;
    }
    return matrix;
}

// A count of one is the manager's own reference, so nothing else uses the projection.
inline int isolatedProjection(DecisionDiagramManager* manager, int index) {
    return manager->vars[index]->ref_count == 1;
}

// A level that holds only its variable's projection, held by the manager alone.
inline bool idleLevel(DecisionDiagramManager* manager, int level) {
    return manager->subtables[level].keys == 1 &&
           isolatedProjection(manager, manager->inv_perm[level]);
}

// The central binomial coefficient of n, as the table rows.
uint64_t tableRows(int n) {
    if (n < 2) {
        return 1;
    }
    // Each step yields another binomial coefficient, so the divisions are exact. For n = 5, r
    // starts at 4 and becomes 4 * 5 / 2 = 10, the number of 2-element subsets. No other subset
    // size has more, so any layer fits the table.
    double r = std::floor((n + 3) / 2);
    for (int i = (int)r + 1, j = 2; i <= n; i++, j++) {
        r = r * i / j;
    }
    return (uint64_t)r;
}

// State of the search, which works in layers by size of the bottom set. orders and costs hold the
// finished layer, newOrders and newCosts the one being built. A row lists variable indexes from
// top to bottom; its cost counts the nodes of its bottom set, the levels below the range and the
// constants. The destructor frees the tables on every return from run.
struct Exact {
    Exact(DecisionDiagramManager* manager, int lower, int upper)
        : manager(manager), lower(lower), upper(upper) {}

    DecisionDiagramManager* manager;
    int lower;
    int upper;
    int size = 0;
    uint64_t rows = 0;
    int** orders = nullptr;
    int** newOrders = nullptr;
    int* costs = nullptr;
    int* newCosts = nullptr;
    std::vector<int> best;
    std::vector<char> mask;
    std::vector<int> symmetry;
    int roots = 0;
    int bound = 0;

    ~Exact() {
        freeMatrix(orders);
        freeMatrix(newOrders);
        MMfree(costs);
        MMfree(newCosts);
    }

    void current(int* order) {
        for (int i = 0; i < size; i++) {
            order[i] = manager->inv_perm[lower + i];
        }
    }

    // Notes the current order when it is the smallest seen.
    void noteBest() {
        if (quarlLiveSize(manager) < bound) {
            bound = quarlLiveSize(manager);
            current(best.data());
        }
    }

    // Bubbles each variable of order up to its offset; false after a failed swap.
    bool impose(const int* order) {
        // Offsets are filled from the top, so later moves never disturb the variables already
        // placed. To turn a b c into c a b, c takes two swaps and the others then need none. A
        // failed swap leaves the range partly reordered.
        for (int i = 0; i < size; i++) {
            for (int level = manager->perm[order[i]]; level > lower + i; level--) {
                if (!quarlSwapInPlace(manager, level - 1, level)) {
                    return false;
                }
            }
        }
        return true;
    }

    int levelKeys(int level) { return quarlLevelKeys(manager, level); }

    // Nodes above the range plus what any order of the unplaced offsets 0 ..
    // level must still hold.
    int lowerBound(const int* order, int cost, int level) {
        int above = 0;
        for (int l = 0; l < lower; l++) {
            above += levelKeys(l);
        }
        int b1 = 0;
        for (int offset = 0; offset <= level; offset++) {
            // First bound: an unplaced level that is in use needs at least one node.
            b1 += manager->subtables[lower + offset].keys > 1 ||
                  manager->vars[order[offset]]->ref_count > 1;
        }
        int b2 = 0;
        int next = lower + level + 1;
        if (next < manager->size) {
            int index = level + 1 < size ? order[level + 1] : manager->inv_perm[upper + 1];
            // Second bound: the nodes just below the unplaced part need parents above them, except
            // for roots and the projection. With 12 keys, a projection in use and 3 roots, this
            // gives 8. It can be negative, in which case b1 wins.
            b2 = (int)manager->subtables[next].keys - (manager->vars[index]->ref_count > 1) -
                 roots;
        }
        // Both bounds estimate the same unplaced nodes, so the larger is added rather than their
        // sum.
        return cost + above + (b1 > b2 ? b1 : b2);
    }

    // Symmetric variables give equivalent orders: of a ring, only the
    // variable of the largest unplaced index is tried as the bottom one.
    bool dominated(int v, int boundary) {
        // A variable without symmetric partners is its own successor, so the loop ends at once. If
        // 2, 5 and 7 form a ring and all are unplaced, 2 and 5 are skipped and only 7 is tried.
        for (int w = symmetry[(size_t)v]; w != v; w = symmetry[(size_t)w]) {
            if (w > v && manager->perm[w] <= boundary) {
                return true;
            }
        }
        return false;
    }

    // Stores the current order with the variable at offset level as the new
    // top of the bottom set, keeping the cheaper of equal sets.
    void store(uint64_t* count, int level, int cost) {
        for (int offset = level; offset < size; offset++) {
            mask[(size_t)manager->inv_perm[lower + offset]] = 1;
        }
        uint64_t found = *count;
        // Rows are compared as sets, not as sequences. Both bottom sets have the same size, so
        // finding each member of the row in the mask proves them equal.
        for (uint64_t r = 0; r < *count && found == *count; r++) {
            bool same = true;
            for (int offset = level; offset < size && same; offset++) {
                same = mask[(size_t)newOrders[r][offset]] != 0;
            }
            if (same) {
                found = r;
            }
        }
        // Must precede the returns below: the next call expects an all-zero mask.
        for (int offset = level; offset < size; offset++) {
            mask[(size_t)manager->inv_perm[lower + offset]] = 0;
        }
        if (found == *count) {
            if (found >= rows) {
                return;
            }
            (*count)++;
        } else if (cost >= newCosts[found]) {
            return;
        }
        current(newOrders[found]);
        newCosts[found] = cost;
    }

    // Counts the nodes of the range that have no parent inside it, projections aside. Levels are
    // visited top down, so all parents in the range have marked a node before it is examined.
    int countRoots() {
        int deepest = upper;
        int count = 0;
        DdNode* sentinel = &manager->chain_end;
        for (int level = lower; level <= upper; level++) {
            UniqueSubtable* subtable = &manager->subtables[level];
            for (unsigned int j = 0; j < subtable->slots; j++) {
                // The mark sits in the low bit of next, so it is masked off before the pointer is
                // followed.
                for (DdNode* f = subtable->buckets[j]; f != sentinel;
                     f = (DdNode*)((uintptr_t)f->next & ~(uintptr_t)1)) {
                    if (!quarlIsMarked(f) && f != manager->vars[f->index]) {
                        count++;
                    }
                    for (DdNode* child : {f->then_child, regular(f->else_child)}) {
                        if (!quarlIsConstant(child)) {
                            quarlSetMark(child);
                            int childLevel = manager->perm[child->index];
                            // Children may lie below the range, and the cleanup has to reach as
                            // far down as the marks do.
                            deepest = childLevel > deepest ? childLevel : deepest;
                        }
                    }
                }
            }
        }
        for (int level = lower; level <= deepest; level++) {
            UniqueSubtable* subtable = &manager->subtables[level];
            for (unsigned int j = 0; j < subtable->slots; j++) {
                for (DdNode* f = subtable->buckets[j]; f != sentinel; f = f->next) {
                    // Clearing comes before the loop reads f->next, which would otherwise be a
                    // tagged pointer.
                    quarlClearMark(f);
                }
            }
        }
        return count;
    }

    int fail() {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }

    // Returns 1 on success and 0 on failure. The range is trimmed and sifted, then each pass puts
    // one more variable on top of every surviving bottom set, and finally the best order seen is
    // restored. A failure in between leaves the order reached so far.
    int run() {
        while (lower < upper && idleLevel(manager, lower)) {
            lower++;
        }
        while (lower < upper && idleLevel(manager, upper)) {
            upper--;
        }
        if (lower == upper) {
            return 1;
        }
        // Sifting comes first because it supplies a good starting bound and the symmetry rings
        // read below.
        if (!quarlSymmSiftingConv(manager, lower, upper)) {
            return fail();
        }
        size = upper - lower + 1;
        int idle = 0;
        for (int level = lower + 1; level < upper; level++) {
            idle += idleLevel(manager, level);
        }
        int n = size - idle;
        // A range with too many variables in use is reported just like a lack of memory.
        if (n > 33) {
            return fail();
        }
        rows = tableRows(n);
        orders = getMatrix(rows, (uint64_t)size);
        newOrders = getMatrix(rows, (uint64_t)size);
        costs = (int*)quarlAllocQuietly(sizeof(int) * (size_t)rows);
        newCosts = (int*)quarlAllocQuietly(sizeof(int) * (size_t)rows);
        if (orders == nullptr || newOrders == nullptr || costs == nullptr || newCosts == nullptr) {
            return fail();
        }
        best.assign((size_t)size, 0);
        mask.assign((size_t)manager->size, 0);
        symmetry.assign((size_t)manager->size, 0);
        for (int i = 0; i < manager->size; i++) {
            symmetry[(size_t)i] = i;
        }
        for (int level = lower; level <= upper; level++) {
            // The ring is given by levels, which change with each swap, so it is recorded by
            // variable index.
            symmetry[(size_t)manager->inv_perm[level]] =
                manager->inv_perm[quarlRingNext(manager, level)];
        }
        roots = countRoots();

        current(orders[0]);
        // The starting order is a valid answer from the outset, in case nothing smaller turns up.
        current(best.data());
        int cost = (int)manager->constants.keys;
        for (int level = upper + 1; level < manager->size; level++) {
            cost += levelKeys(level);
        }
        costs[0] = cost;
        uint64_t count = 1;
        bound = quarlLiveSize(manager);
        for (int k = 1; k <= size; k++) {
            int level = size - k;
            uint64_t newCount = 0;
            for (uint64_t s = 0; s < count; s++) {
                // A set whose bound already equals the best size cannot improve on it, so it is
                // dropped.
                if (lowerBound(orders[s], costs[s], level) >= bound) {
                    continue;
                }
                if (!impose(orders[s])) {
                    return fail();
                }
                noteBest();
                // Brings each unplaced variable to offset level in turn. With a b c and level 2, c
                // is stored, then b from a c b, then a from c b a.
                for (int j = level; j >= 0; j--) {
                    if (!idleLevel(manager, lower + level)) {
                        // The size of a level depends on which variables lie below it, not on
                        // their order, so costs simply add up and one row per set is enough.
                        store(&newCount, level, costs[s] + levelKeys(lower + level));
                    }
                    if (j == 0) {
                        break;
                    }
                    int v = manager->inv_perm[lower + j - 1];
                    if (dominated(v, lower + level)) {
                        continue;
                    }
                    for (int l = lower + j - 1; l < lower + level; l++) {
                        if (!quarlSwapInPlace(manager, l, l + 1)) {
                            return fail();
                        }
                    }
                    noteBest();
                }
            }
            // Only the table pointers change places; the old layer is overwritten as the next
            // count restarts at zero.
            int** swapOrders = orders;
            orders = newOrders;
            newOrders = swapOrders;
            int* swapCosts = costs;
            costs = newCosts;
            newCosts = swapCosts;
            count = newCount;
        }
        // The search leaves the range in whatever order it tried last, so the best one has to be
        // put back.
        if (!impose(best.data())) {
            return fail();
        }
        return 1;
    }
};

} // namespace

void freeMatrix(int** matrix) {
    if (matrix != nullptr) {
        // The rows share the block that starts at row 0, so two frees release everything.
        MMfree(matrix[0]);
        MMfree(matrix);
    }
}

int quarlExact(DecisionDiagramManager* manager, int lower, int upper) {
    Exact exact(manager, lower, upper);
    return exact.run();
}
