// Reordering of the ZDD variables: the driver, adjacent swap, sifting, random
// exchange, group, symmetric and tree sifting, and the alignment of the ZDD
// order to the BDD order.
#include "quarl/mm.h"
#include "quarl/mtr.h"
#include "quarl/quarl_int.h"
#include "quarl/util.h"

#include <climits>
#include <memory>
#include <vector>

int zddTotalNumberSwapping = 0;

namespace {

using IntArray = std::unique_ptr<int, decltype(&MMfree)>;

IntArray newInts(int n) {
    return IntArray((int*)MMalloc(sizeof(int) * (size_t)(n > 0 ? n : 1)), MMfree);
}

// The ZDD node (index, T, E) of a table, referenced once more; a then child
// that is the empty family gives E itself. New nodes go to the chain head.
DdNode* zddFindOrMake(DecisionDiagramManager* manager, UniqueSubtable* table, unsigned int* keys,
                      int index, DdNode* T, DdNode* E) {
    if (T == manager->false_leaf) {
        E->ref_count++;
        return E;
    }
    DdNode** bucket = &table->buckets[quarlNodeHash(T, E, table->shift)];
    for (DdNode* looking = *bucket; looking != nullptr; looking = looking->next) {
        if (looking->then_child == T && looking->else_child == E) {
            looking->ref_count++;
            return looking;
        }
    }
    DdNode* node = quarlDynamicAllocNode(manager);
    node->index = (uint32_t)index;
    node->ref_count = 1;
    node->then_child = T;
    node->else_child = E;
    node->next = *bucket;
    *bucket = node;
    (*keys)++;
    T->ref_count++;
    E->ref_count++;
    return node;
}

// Moves the variable at x one level at a time towards end (step +1 or -1),
// stopping when a size passes max_growth times the best so far.
int zddSiftingMove(DecisionDiagramManager* manager, int x, int end, int step,
                   ReorderingMove** moves) {
    int limit = (int)manager->zdd_keys;
    while (x != end) {
        int upper = step > 0 ? x : x - 1;
        int size = quarlZddSwapInPlace(manager, upper, upper + 1);
        if (size == 0 || !quarlPushMove(manager, upper, upper + 1, 0, size, moves)) {
            return 0;
        }
        if ((double)size > manager->max_growth * (double)limit) {
            return 1;
        }
        limit = size < limit ? size : limit;
        x += step;
    }
    return 1;
}

int zddSiftOne(DecisionDiagramManager* manager, int x, int lower, int upper) {
    int s0 = (int)manager->zdd_keys;
    ReorderingMove* first = nullptr;
    ReorderingMove* second = nullptr;
    int ok;
    if (x == lower) {
        ok = zddSiftingMove(manager, x, upper, 1, &first) &&
             quarlSiftingBackward(quarlZddSide(manager), s0, first);
    } else if (x == upper) {
        ok = zddSiftingMove(manager, x, lower, -1, &first) &&
             quarlSiftingBackward(quarlZddSide(manager), s0, first);
    } else if (x - lower > upper - x) {
        ok = zddSiftingMove(manager, x, upper, 1, &first) &&
             zddSiftingMove(manager, first != nullptr ? (int)first->y : x, lower, -1, &second) &&
             quarlSiftingBackward(quarlZddSide(manager), s0, second);
    } else {
        ok = zddSiftingMove(manager, x, lower, -1, &first) &&
             zddSiftingMove(manager, first != nullptr ? (int)first->x : x, upper, 1, &second) &&
             quarlSiftingBackward(quarlZddSide(manager), s0, second);
    }
    quarlFreeMoves(manager, first);
    quarlFreeMoves(manager, second);
    return ok;
}

bool outOfSwaps(DecisionDiagramManager* manager, int i, int candidates) {
    int bound = manager->sift_max_var < candidates ? manager->sift_max_var : candidates;
    return i >= bound || zddTotalNumberSwapping >= manager->sift_max_swap;
}

// The variable indices sorted by decreasing key count of their levels; with
// bottoms, only the variable at the bottom of each group ring.
std::vector<int> byKeys(const ReorderSide& side, bool bottoms) {
    int size = side.levels();
    std::vector<int> entry((size_t)(size > 0 ? size : 1));
    std::vector<int> order;
    for (int i = 0; i < size; i++) {
        int x = side.level(i);
        if (bottoms && (int)side.ring(x) > x) {
            continue;
        }
        entry[(size_t)i] = (int)side.table(x)->keys;
        order.push_back(i);
    }
    quarlSortByCount(order.data(), entry.data(), (int)order.size());
    return order;
}

int zddSifting(DecisionDiagramManager* manager, int lower, int upper) {
    std::vector<int> order = byKeys(quarlZddSide(manager), false);
    for (int i = 0; i < (int)order.size() && !outOfSwaps(manager, i, (int)order.size()); i++) {
        int x = manager->perm_zdd[order[(size_t)i]];
        if (x < lower || x > upper) {
            continue;
        }
        if (!zddSiftOne(manager, x, lower, upper)) {
            return 0;
        }
    }
    return 1;
}

// Group sifting on the ZDD side: groups are rings, never joined; one swap
// exchanges two lone levels, a group move larger groups.
struct ZddGroupSifter {
    ReorderSide side;

    int exchange(int x, int y, ReorderingMove** moves) {
        if (side.alone(x) && side.alone(y)) {
            int size = side.swap(x, y);
            return size != 0 && quarlPushMove(side.manager, x, y, 0, size, moves) ? size : 0;
        }
        int lastX = x, lastY = y;
        int size = quarlSideGroupMove(side, x, y, &lastX, &lastY);
        return size != 0 && quarlPushMove(side.manager, lastX, lastY, 0, size, moves) ? size : 0;
    }

    // The group whose bottom is x down to xHigh.
    int down(int x, int xHigh, ReorderingMove** moves) {
        int limit = side.size();
        for (int y = x + 1; y <= xHigh; y = x + 1) {
            int b = side.bottom(y);
            int size = exchange(x, y, moves);
            if (size == 0) {
                return 0;
            }
            if ((double)size > side.manager->max_growth * (double)limit) {
                return 1;
            }
            limit = size < limit ? size : limit;
            x = b;
        }
        return 1;
    }

    // The group whose top is y up to xLow.
    int up(int y, int xLow, ReorderingMove** moves) {
        int limit = side.size();
        for (int x = y - 1; x >= xLow; x = y - 1) {
            int t = (int)side.ring(x);
            int size = exchange(x, y, moves);
            if (size == 0) {
                return 0;
            }
            if ((double)size > side.manager->max_growth * (double)limit) {
                return 1;
            }
            limit = size < limit ? size : limit;
            y = t;
        }
        return 1;
    }

    int backward(int s0, ReorderingMove* moves) {
        int best = s0;
        for (ReorderingMove* move = moves; move != nullptr; move = move->next) {
            best = move->size < best ? move->size : best;
        }
        for (ReorderingMove* move = moves; move != nullptr && move->size != best;
             move = move->next) {
            int x = (int)move->x;
            int y = (int)move->y;
            int lastX, lastY;
            int size = side.alone(x) && side.alone(y)
                           ? side.swap(x, y)
                           : quarlSideGroupMove(side, x, y, &lastX, &lastY);
            if (size == 0) {
                return 0;
            }
        }
        return 1;
    }

    int siftGroup(int x, int xLow, int xHigh) {
        int s0 = side.size();
        int top = (int)side.ring(x);
        ReorderingMove* moves = nullptr;
        int ok;
        if (top == xLow) {
            ok = down(x, xHigh, &moves);
        } else if (x == xHigh) {
            ok = up(top, xLow, &moves);
        } else if (x - xLow > xHigh - x) {
            ok = down(x, xHigh, &moves);
            if (ok) {
                int level = moves != nullptr ? (int)moves->y : top;
                ok = up((int)side.ring(side.bottom(level)), xLow, &moves);
            }
        } else {
            ok = up(top, xLow, &moves);
            if (ok) {
                int level = moves != nullptr ? (int)moves->x : x;
                ok = down(side.bottom(level), xHigh, &moves);
            }
        }
        ok = ok && backward(s0, moves);
        quarlFreeMoves(side.manager, moves);
        return ok;
    }

    int run(int lower, int upper) {
        std::vector<int> order = byKeys(side, true);
        int candidates = (int)order.size();
        for (int k = 0; k < candidates && !outOfSwaps(side.manager, k, candidates); k++) {
            int x = side.level(order[(size_t)k]);
            if (x < lower || x > upper) {
                continue;
            }
            if (!siftGroup(side.bottom(x), lower, upper)) {
                return 0;
            }
        }
        return 1;
    }
};

int zddGroupSifting(DecisionDiagramManager* manager, int lower, int upper) {
    return ZddGroupSifter{quarlZddSide(manager)}.run(lower, upper);
}

// Repeats a step while it shrinks the ZDDs.
template <class Step> int converge(DecisionDiagramManager* manager, Step step) {
    for (;;) {
        unsigned int before = manager->zdd_keys;
        if (!step()) {
            return 0;
        }
        if (manager->zdd_keys >= before) {
            return 1;
        }
    }
}

int runZddMethod(DecisionDiagramManager* manager, int method, int lower, int upper) {
    switch (method) {
    case 2:
    case 3:
        return quarlSideSwapping(quarlZddSide(manager), lower, upper, method);
    case 4:
    case 18:
        return zddSifting(manager, lower, upper);
    case 5:
    case 19:
        return converge(manager, [&] { return zddSifting(manager, lower, upper); });
    case 6:
        return quarlSideSymmSifting(quarlZddSide(manager), lower, upper, false);
    case 7:
        return quarlSideSymmSifting(quarlZddSide(manager), lower, upper, true);
    case 14:
        return zddGroupSifting(manager, lower, upper);
    default:
        return 0;
    }
}

int reorderZddGroup(DecisionDiagramManager* manager, VariableGroupTreeNode* group, int method) {
    int size = manager->zdd_size;
    if ((int)group->first_index >= size) {
        return 1;
    }
    int lower = manager->perm_zdd[group->first_index];
    int upper = lower + (int)group->size - 1;
    if (upper >= size) {
        upper = size - 1;
    }
    if (upper <= lower) {
        return 1;
    }
    if (group->flags != GROUP_FIXED) {
        int result = group->first_child != nullptr ? zddGroupSifting(manager, lower, upper)
                                                   : runZddMethod(manager, method, lower, upper);
        if (!result) {
            return 0;
        }
    }
    if (group->parent != nullptr) {
        quarlSideMakeRing(quarlZddSide(manager), lower, upper);
    }
    uint32_t old = group->first_index;
    uint32_t handle = (uint32_t)manager->inv_perm_zdd[lower];
    group->first_index = handle;
    for (VariableGroupTreeNode* p = group->parent; p != nullptr && p->first_index == old;
         p = p->parent) {
        p->first_index = handle;
    }
    return 1;
}

int runHooks(DecisionDiagramManager* manager, ReorderingHook* hooks, uintptr_t value) {
    for (ReorderingHook* hook = hooks; hook != nullptr; hook = hook->next) {
        if (hook->fn(manager, "ZDD", (void*)value) == 0) {
            return 0;
        }
    }
    return 1;
}

// Halves the buckets of sparse ZDD levels; a failed allocation ends it quietly.
void shrinkSparseLevels(DecisionDiagramManager* manager) {
    if (manager->reclaimed > 0.5 * manager->allocated) {
        return;
    }
    for (int level = 0; level < manager->zdd_size; level++) {
        UniqueSubtable* subtable = &manager->zdd_subtables[level];
        if (subtable->slots < 8 * subtable->keys || subtable->slots <= manager->initial_slots) {
            continue;
        }
        unsigned int slots = subtable->slots >> 1;
        int shift = subtable->shift + 1;
        DdNode** buckets = (DdNode**)quarlAllocQuietly(sizeof(DdNode*) * slots);
        if (buckets == nullptr) {
            return;
        }
        for (unsigned int j = 0; j < slots; j++) {
            buckets[j] = nullptr;
        }
        for (unsigned int j = 0; j < subtable->slots; j++) {
            DdNode* node = subtable->buckets[j];
            while (node != nullptr) {
                DdNode* next = node->next;
                DdNode** head = &buckets[quarlNodeHash(node->then_child, node->else_child, shift)];
                node->next = *head;
                *head = node;
                node = next;
            }
        }
        MMfree(subtable->buckets);
        manager->slots -= slots;
        manager->memory_in_use -= (uint64_t)slots * sizeof(DdNode*);
        subtable->buckets = buckets;
        subtable->slots = slots;
        subtable->shift = shift;
        subtable->max_keys = 4 * slots;
        quarlFixLimits(manager);
    }
}

} // namespace

int quarlZddSwapInPlace(DecisionDiagramManager* manager, int x, int y) {
    zddTotalNumberSwapping++;
    int X = manager->inv_perm_zdd[x];
    int Y = manager->inv_perm_zdd[y];
    UniqueSubtable* xt = &manager->zdd_subtables[x];
    UniqueSubtable* yt = &manager->zdd_subtables[y];
    DdNode* zero = manager->false_leaf;
    // Two new nodes at most per node moved: taken first, so that a failure
    // leaves both levels untouched.
    unsigned int moving = 0;
    for (unsigned int j = 0; j < xt->slots; j++) {
        for (DdNode* f = xt->buckets[j]; f != nullptr; f = f->next) {
            moving += f->then_child->index == (uint32_t)Y || f->else_child->index == (uint32_t)Y;
        }
    }
    if (!quarlReserveNodes(manager, 2 * moving)) {
        fprintf(manager->err, "Error: quarlZddSwapInPlace out of memory\n");
        return 0;
    }
    unsigned int oldXKeys = xt->keys;
    unsigned int oldYKeys = yt->keys;
    DdNode* toExpress = nullptr;
    unsigned int xKeys = 0;
    for (unsigned int j = 0; j < xt->slots; j++) {
        DdNode** previous = &xt->buckets[j];
        for (DdNode* f = *previous; f != nullptr;) {
            DdNode* next = f->next;
            if (f->then_child->index == (uint32_t)Y || f->else_child->index == (uint32_t)Y) {
                *previous = next;
                f->next = toExpress;
                toExpress = f;
            } else {
                xKeys++;
                previous = &f->next;
            }
            f = next;
        }
    }
    unsigned int yKeys = oldYKeys;
    while (toExpress != nullptr) {
        DdNode* f = toExpress;
        toExpress = f->next;
        DdNode* f1 = f->then_child;
        DdNode* f0 = f->else_child;
        DdNode *f11, *f10, *f01, *f00;
        if (f1->index == (uint32_t)Y) {
            f11 = f1->then_child;
            f10 = f1->else_child;
        } else {
            f11 = zero;
            f10 = f1;
        }
        if (f0->index == (uint32_t)Y) {
            f01 = f0->then_child;
            f00 = f0->else_child;
        } else {
            f01 = zero;
            f00 = f0;
        }
        f1->ref_count--;
        f0->ref_count--;
        // f = X (Y f11 + f10) + (Y f01 + f00) = Y (X f11 + f01) + (X f10 + f00).
        DdNode* newThen = zddFindOrMake(manager, xt, &xKeys, X, f11, f01);
        DdNode* newElse = zddFindOrMake(manager, xt, &xKeys, X, f10, f00);
        f->index = (uint32_t)Y;
        f->then_child = newThen;
        f->else_child = newElse;
        DdNode** head = &yt->buckets[quarlNodeHash(newThen, newElse, yt->shift)];
        f->next = *head;
        *head = f;
        yKeys++;
    }
    quarlFreeUnreferenced(manager, yt, nullptr, &yKeys);
    UniqueSubtable saved = *xt;
    xt->buckets = yt->buckets;
    xt->slots = yt->slots;
    xt->shift = yt->shift;
    xt->keys = yKeys;
    xt->max_keys = 4 * yt->slots;
    yt->buckets = saved.buckets;
    yt->slots = saved.slots;
    yt->shift = saved.shift;
    yt->keys = xKeys;
    yt->max_keys = 4 * saved.slots;
    manager->perm_zdd[X] = y;
    manager->perm_zdd[Y] = x;
    manager->inv_perm_zdd[x] = Y;
    manager->inv_perm_zdd[y] = X;
    manager->zdd_keys += xKeys + yKeys - oldXKeys - oldYKeys;
    if (manager->zdd_universe != nullptr) {
        manager->zdd_universe[y] = manager->zdd_universe[x]->then_child;
    }
    return (int)manager->zdd_keys;
}

int quarlZddSymmCheck(DecisionDiagramManager* manager, int x, int y) {
    DdNode* empty = manager->false_leaf;
    UniqueSubtable* xt = &manager->zdd_subtables[x];
    UniqueSubtable* yt = &manager->zdd_subtables[y];
    int Y = manager->inv_perm_zdd[y];
    int positive = 1;
    int negative = 1;
    int arcs = 0;
    for (unsigned int j = 0; j < xt->slots; j++) {
        for (DdNode* f = xt->buckets[j]; f != nullptr; f = f->next) {
            DdNode* f1 = f->then_child;
            DdNode* f0 = f->else_child;
            if ((int)f1->index != Y && (int)f0->index != Y) {
                return 0;
            }
            DdNode* f11 = (int)f1->index == Y ? f1->then_child : empty;
            DdNode* f10 = (int)f1->index == Y ? f1->else_child : f1;
            DdNode* f01 = (int)f0->index == Y ? f0->then_child : empty;
            DdNode* f00 = (int)f0->index == Y ? f0->else_child : f0;
            arcs += (f10 != empty) + (f00 != empty);
            positive = positive && f01 == f10;
            negative = negative && f11 == f00;
        }
    }
    if (!positive && !negative) {
        return 0;
    }
    int total = 0;
    for (unsigned int j = 0; j < yt->slots; j++) {
        for (DdNode* f = yt->buckets[j]; f != nullptr; f = f->next) {
            if (f->else_child != empty) {
                total += (int)f->ref_count;
            }
        }
    }
    return arcs == total;
}

int quarlZddTreeSifting(DecisionDiagramManager* manager, int method) {
    int temporary = manager->zdd_tree == nullptr;
    if (temporary) {
        manager->zdd_tree = Mtr_InitGroupTree(0, manager->zdd_size);
        if (manager->zdd_tree == nullptr) {
            manager->error_code = ERROR_OUT_OF_MEMORY;
            return 0;
        }
        manager->zdd_tree->first_index =
            manager->zdd_size > 0 ? (uint32_t)manager->inv_perm_zdd[0] : 0;
    }
    for (int level = 0; level < manager->zdd_size; level++) {
        manager->zdd_subtables[level].group_next = (unsigned int)level;
    }
    int result =
        quarlVisitGroups(manager->zdd_tree, [manager, method](VariableGroupTreeNode* group) {
            return reorderZddGroup(manager, group, method);
        });
    if (temporary) {
        Mtr_FreeTree(manager->zdd_tree);
        manager->zdd_tree = nullptr;
    }
    return result;
}

int Quarl_zddReduceHeap(DecisionDiagramManager* manager, int method, int minsize) {
    if (manager->zdd_keys - manager->zdd_dead < (unsigned int)minsize) {
        return 1;
    }
    if (method == METHOD_SAME) {
        method = manager->autodyn_method_zdd;
    }
    if (method == METHOD_NONE) {
        return 1;
    }
    manager->reorderings++;
    long start = util_cpu_time();
    if (!runHooks(manager, manager->pre_reordering_hooks, (uintptr_t)method)) {
        return 0;
    }
    quarlCacheFlush(manager);
    (void)quarlGarbageCollect(manager, 0);
    zddTotalNumberSwapping = 0;
    int result = quarlZddTreeSifting(manager, method);
    if (result == 0) {
        return 0;
    }
    quarlFixTree(quarlZddSide(manager), manager->zdd_tree);
    shrinkSparseLevels(manager);
    if (manager->bdd_realign && !quarlBddAlignToZdd(manager)) {
        return 0;
    }
    unsigned int threshold = 2 * manager->zdd_keys;
    if (manager->reorderings >= 20 && threshold <= manager->next_reordering) {
        manager->next_reordering += 20;
    } else {
        manager->next_reordering = threshold;
    }
    manager->reordered = 1;
    if (!runHooks(manager, manager->post_reordering_hooks, (uintptr_t)start)) {
        return 0;
    }
    manager->reordering_time += util_cpu_time() - start;
    return result;
}

int quarlZddAlignToBdd(DecisionDiagramManager* manager) {
    if (manager->zdd_size == 0) {
        return 1;
    }
    if (manager->size == 0 || manager->zdd_size % manager->size != 0) {
        return 0;
    }
    int M = manager->zdd_size / manager->size;
    IntArray wanted = newInts(manager->zdd_size);
    if (wanted == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    for (int i = 0; i < manager->size; i++) {
        int L = manager->perm_zdd[M * manager->inv_perm[i]];
        L -= L % M;
        for (int k = 0; k < M; k++) {
            wanted.get()[M * i + k] = manager->inv_perm_zdd[L + k];
        }
    }
    (void)quarlGarbageCollect(manager, 0);
    zddTotalNumberSwapping = 0;
    int result = 1;
    for (int level = 0; level < manager->zdd_size && result; level++) {
        for (int p = manager->perm_zdd[wanted.get()[level]]; p > level; p--) {
            if (!quarlZddSwapInPlace(manager, p - 1, p)) {
                result = 0;
                break;
            }
        }
    }
    quarlFixTree(quarlZddSide(manager), manager->zdd_tree);
    return result;
}

VariableGroupTreeNode* Quarl_MakeZddTreeNode(DecisionDiagramManager* manager, unsigned int low,
                                             unsigned int size, unsigned int type) {
    int64_t level =
        low < (unsigned int)manager->zdd_size ? manager->perm_zdd[low] : (int64_t)low;
    if (level + (int64_t)size - 1 > INT_MAX) {
        return nullptr;
    }
    VariableGroupTreeNode* tree = manager->zdd_tree;
    if (tree == nullptr) {
        tree = Mtr_InitGroupTree(0, manager->zdd_size);
        if (tree == nullptr) {
            return nullptr;
        }
        tree->first_index = manager->zdd_size > 0 ? (uint32_t)manager->inv_perm_zdd[0] : 0;
        manager->zdd_tree = tree;
    }
    uint32_t end = (uint32_t)(level + size);
    if (end > tree->size) {
        tree->size = end;
    }
    VariableGroupTreeNode* group = Mtr_MakeGroup(tree, (unsigned int)level, size, type);
    if (group == nullptr) {
        return nullptr;
    }
    group->first_index = low;
    return group;
}

void Quarl_zddSymmProfile(DecisionDiagramManager* manager, int lower, int upper) {
    quarlSideSymmProfile(quarlZddSide(manager), lower, upper);
}
