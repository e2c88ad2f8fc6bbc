// A genetic algorithm over the orders of a level range: a population of
// sifted orders, roulette selection, partially matched crossover, and a cache
// of the orders already built with their sizes.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <memory>
#include <vector>

namespace quarl_ga {

// The variables here are the state of a single run, shared with the hash and compare callbacks,
// which get no context argument. Two runs must not overlap, and numvars must not change while the
// cache is in use.
int numvars = 0;
int popsize = 0;
// Holds popsize + 2 rows of numvars + 1 ints: the variable indices of an order from the top level
// down, then its size. The two extra rows take the children of a crossover.
int* storedd = nullptr;
// Counts the rows that share an order, but only at the row whose address is the cache key; further
// copies have 0.
int* repeat = nullptr;
st_table* computed = nullptr;

} // namespace quarl_ga

using namespace quarl_ga;

namespace {

const double DRAW_RANGE = 2147483561.0;

inline int* row(int i) {
    return &storedd[(size_t)i * (size_t)(numvars + 1)];
}

inline int& rowSize(int i) {
    return row(i)[numvars];
}

int drawBelow(int n) {
    return (int)(Quarl_Random() % n);
}

// The row that carries the count of an order, or -1.
int cachedRow(const int* order) {
    void* value = nullptr;
    // Row 0 is stored as a null value, so presence is judged by what st_lookup returns and not by
    // value.
    if (computed == nullptr || !st_lookup(computed, order, &value)) {
        return -1;
    }
    return (int)(intptr_t)value;
}

// Counts row i in the cache: one more for an order seen before, else a new entry.
int countRow(DecisionDiagramManager* manager, int i) {
    int found = cachedRow(row(i));
    if (found >= 0) {
        repeat[found]++;
        return 1;
    }
    // The key is the address of the row itself, so the order in that row must stay unchanged until
    // the entry is deleted.
    if (st_insert(computed, row(i), (void*)(intptr_t)i) == ST_NO_MEMORY) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    repeat[i] = 1;
    return 1;
}

// Picks a row with probability proportional to the inverse of its size.
int roulette(const double* wheel) {
    // The wheel holds running sums of 1/size. Sizes 10, 20 and 20 give 0.1, 0.15 and 0.2, so a
    // spin of 0.12 picks row 1.
    double spin = wheel[popsize - 1] * (double)Quarl_Random() / DRAW_RANGE;
    for (int i = 0; i < popsize; i++) {
        if (spin <= wheel[i]) {
            return i;
        }
    }
    return popsize - 1;
}

// Partially matched crossover of rows p1 and p2 into the two child rows.
int crossover(DecisionDiagramManager* manager, int p1, int p2) {
    // Sized by all the variables and not by the level range, because placedA and placedB are
    // indexed by variable index.
    size_t count = (size_t)(manager->size > 0 ? manager->size : 1);
    std::unique_ptr<int, decltype(&MMfree)> placedA((int*)MMalloc(sizeof(int) * count), MMfree);
    std::unique_ptr<int, decltype(&MMfree)> placedB((int*)MMalloc(sizeof(int) * count), MMfree);
    if (placedA == nullptr || placedB == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    for (size_t i = 0; i < count; i++) {
        placedA.get()[i] = -1;
        placedB.get()[i] = -1;
    }
    int* first = row(p1);
    int* second = row(p2);
    int* childA = row(popsize);
    int* childB = row(popsize + 1);
    int cut1 = drawBelow(numvars);
    int cut2;
    do {
        cut2 = drawBelow(numvars);
    } while (cut2 == cut1);
    for (int i = cut1; i != cut2; i = (i + 1) % numvars) {
        childA[i] = second[i];
        placedA.get()[second[i]] = i;
        childB[i] = first[i];
        placedB.get()[first[i]] = i;
    }
    for (int i = cut2; i != cut1; i = (i + 1) % numvars) {
        int v = first[i];
        // A variable already in the child is replaced by the one first has at that position, until
        // an unplaced one turns up. With first 0 1 2 3, second 2 3 1 0 and cuts 1 and 3, the
        // copied slice is 3 1; position 3 then tries 3, 1 and 2, and the child is 0 3 1 2.
        while (placedA.get()[v] != -1) {
            v = first[placedA.get()[v]];
        }
        childA[i] = v;
        placedA.get()[v] = i;
        v = second[i];
        while (placedB.get()[v] != -1) {
            v = second[placedB.get()[v]];
        }
        childB[i] = v;
        placedB.get()[v] = i;
    }
    return 1;
}

// Replaces the largest individual by the child row when the child is smaller.
int admitChild(DecisionDiagramManager* manager, int child, int lower, int upper) {
    if (!build_dd(manager, child, lower, upper)) {
        return 0;
    }
    int largest = -1;
    for (int i = 0; i < popsize; i++) {
        // A row with a count above 1 is the cache key for other rows too, so it must not be
        // overwritten.
        if (repeat[i] > 1) {
            continue;
        }
        if (largest < 0 || rowSize(i) >= rowSize(largest)) {
            largest = i;
        }
    }
    if (largest < 0 || rowSize(child) >= rowSize(largest)) {
        return 1;
    }
    int found = cachedRow(row(largest));
    if (found < 0) {
        return 0;
    }
    // The entry goes before the row is overwritten, as st_delete needs the old order to find it.
    if (--repeat[found] == 0) {
        void* key = row(found);
        st_delete(computed, &key, nullptr);
    }
    memcpy(row(largest), row(child), sizeof(int) * (size_t)(numvars + 1));
    return countRow(manager, largest);
}

void endRun() {
    if (computed != nullptr) {
        st_free_table(computed);
        computed = nullptr;
    }
    MMfree(storedd);
    storedd = nullptr;
    MMfree(repeat);
    repeat = nullptr;
}

} // namespace

// Hashes the order without the size stored behind it. The sum wraps in 32 bits, and the sign is
// removed in 64 bits so that even -2147483648 has a magnitude; the result lies between 0 and n -
// 1.
int array_hash(const void* key, int n) {
    const int* order = (const int*)key;
    uint32_t h = 0;
    for (int i = 0; i < numvars; i++) {
        h = h * 997u + (uint32_t)order[i];
    }
    int32_t value = (int32_t)h;
    int64_t magnitude = value < 0 ? -(int64_t)value : (int64_t)value;
    return (int)(magnitude % n);
}

int array_compare(const void* a, const void* b) {
    return memcmp(a, b, sizeof(int) * (size_t)numvars) == 0 ? 0 : 1;
}

// Gives the diagram the order of row i, sifts it, and writes the order and size reached back into
// the row. For an order found in the cache only the size is copied, and the diagram isn't touched.
int build_dd(DecisionDiagramManager* manager, int i, int lower, int upper) {
    int found = cachedRow(row(i));
    if (found >= 0) {
        rowSize(i) = rowSize(found);
        return 1;
    }
    int limit = 20 * rowSize(0);
    for (int j = 0; j < numvars; j++) {
        // Positions are filled from the top down, so the variable for position j stands at or
        // below lower + j and climbs without disturbing those already placed.
        for (int level = manager->perm[row(i)[j]]; level > lower + j; level--) {
            if (!quarlSwapInPlace(manager, level - 1, level)) {
                return 0;
            }
        }
        // An order that grows past 20 times the size in row 0 is given up halfway. Sifting goes on
        // from there, and the row gets the order really reached.
        if (quarlLiveSize(manager) > limit) {
            break;
        }
    }
    if (!quarlSifting(manager, lower, upper)) {
        return 0;
    }
    for (int j = 0; j < numvars; j++) {
        row(i)[j] = manager->inv_perm[lower + j];
    }
    rowSize(i) = quarlLiveSize(manager);
    return 1;
}

int quarlGa(DecisionDiagramManager* manager, int lower, int upper) {
    if (!quarlSifting(manager, lower, upper)) {
        return 0;
    }
    numvars = upper - lower + 1;
    // One level has a single order, and no second cut point to draw.
    if (numvars < 2) {
        return 1;
    }
    // By default 10 variables give 30 rows, and 50 give 120.
    popsize = manager->population_size != 0 ? manager->population_size
                                            : (3 * numvars < 120 ? 3 * numvars : 120);
    if (popsize < 4) {
        popsize = 4;
    }
    storedd = (int*)MMalloc(sizeof(int) * (size_t)(popsize + 2) * (size_t)(numvars + 1));
    repeat = (int*)MMalloc(sizeof(int) * (size_t)popsize);
    computed = st_init_table(array_compare, array_hash);
    if (storedd == nullptr || repeat == nullptr || computed == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        endRun();
        return 0;
    }
    for (int i = 0; i < popsize; i++) {
        repeat[i] = 0;
    }
    for (int j = 0; j < numvars; j++) {
        row(0)[j] = manager->inv_perm[lower + j];
        row(1)[j] = manager->inv_perm[upper - j];
    }
    rowSize(0) = quarlLiveSize(manager);
    if (!countRow(manager, 0)) {
        endRun();
        return 0;
    }
    std::vector<char> used((size_t)numvars);
    for (int i = 2; i < popsize; i++) {
        std::fill(used.begin(), used.end(), 0);
        for (int j = 0; j < numvars; j++) {
            int candidate;
            do {
                candidate = drawBelow(numvars);
            } while (used[candidate]);
            used[candidate] = 1;
            row(i)[j] = manager->inv_perm[lower + candidate];
        }
    }
    for (int i = 1; i < popsize; i++) {
        if (!build_dd(manager, i, lower, upper) || !countRow(manager, i)) {
            endRun();
            return 0;
        }
    }
    int cross = manager->number_xovers != 0 ? manager->number_xovers
                                            : (3 * numvars < 60 ? 3 * numvars : 60);
    std::unique_ptr<double, decltype(&MMfree)> wheel(
        (double*)MMalloc(sizeof(double) * (size_t)popsize), MMfree);
    if (wheel == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        endRun();
        return 0;
    }
    for (int m = 0; m < cross; m++) {
        double sum = 0.0;
        for (int i = 0; i < popsize; i++) {
            sum += 1.0 / rowSize(i);
            wheel.get()[i] = sum;
        }
        int p1 = roulette(wheel.get());
        int p2;
        do {
            p2 = roulette(wheel.get());
        } while (p2 == p1);
        if (!crossover(manager, p1, p2) || !admitChild(manager, popsize, lower, upper) ||
            !admitChild(manager, popsize + 1, lower, upper)) {
            endRun();
            return 0;
        }
    }
    int best = 0;
    for (int i = 1; i < popsize; i++) {
        if (rowSize(i) < rowSize(best)) {
            best = i;
        }
    }
    // The cache has to go before the last build_dd: with it, best would be found there and the
    // call would return without reordering the diagram.
    st_free_table(computed);
    computed = nullptr;
    int result = build_dd(manager, best, lower, upper);
    endRun();
    return result;
}
