// Unique-table levels: growing the variable table on demand, inserting and
// removing levels, and the ZDD levels with their universe.
#include "quarl/mm.h"
#include "quarl/mtr.h"
#include "quarl/quarl_int.h"

#include <cstring>

namespace {

// Fills the half-open range [from, to), so equal bounds write nothing.
void setIdentity(int* array, int from, int to) {
    for (int i = from; i < to; i++) {
        array[i] = i;
    }
}

// Replaces the walk stack when the level capacity outgrows it.
int growStack(DecisionDiagramManager* manager, int newCapacity) {
    // The stack is shared by BDD and ZDD walks and sized for the larger capacity plus one. The old
    // capacities are read from the manager, so this must run before max_size or max_size_zdd is
    // updated. Contents are not copied, so no walk may be using the stack.
    int oldLarger =
        manager->max_size > manager->max_size_zdd ? manager->max_size : manager->max_size_zdd;
    if (newCapacity <= oldLarger) {
        return 1;
    }
    DdNode** stack = (DdNode**)MMalloc((newCapacity + 1) * sizeof(DdNode*));
    if (stack == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    stack[0] = nullptr;
    MMfree(manager->stack);
    manager->stack = stack;
    manager->memory_in_use += (uint64_t)(newCapacity - oldLarger) * sizeof(DdNode*);
    return 1;
}

// Creates and references the projection functions of the indices
// [from, to) with automatic reordering switched off. On failure the ones made
// are released and their nodes taken out of the table and freed.
int makeProjections(DecisionDiagramManager* manager, int from, int to) {
    // Reordering is held off because it could make quarlUniqueInter return null to request a
    // restart, and could move levels that the callers still need in place for their rollback.
    DdNode* one = manager->true_leaf;
    int savedAutodyn = manager->autodyn;
    manager->autodyn = 0;
    for (int i = from; i < to; i++) {
        manager->vars[i] = quarlUniqueInter(manager, i, one, complement(one));
        if (manager->vars[i] == nullptr) {
            for (int j = from; j < i; j++) {
                DdNode* var = manager->vars[j];
                Quarl_IterDerefBdd(manager, var);
                // The level's bucket array goes away with the node in it.
                manager->subtables[manager->perm[j]].keys--;
                manager->subtables[manager->perm[j]].dead--;
                manager->keys--;
                manager->dead--;
                var->next = manager->free_nodes;
                manager->free_nodes = var;
                manager->vars[j] = nullptr;
            }
            manager->autodyn = savedAutodyn;
            return 0;
        }
        // This reference keeps the projection alive for as long as the variable exists;
        // quarlDestroySubtables expects to find exactly this one.
        Quarl_Ref(manager->vars[i]);
    }
    manager->autodyn = savedAutodyn;
    return 1;
}

// The level capacity for a table that must hold `wanted` entries: at least doubled, so that
// levels added one at a time cost amortised constant time.
int grownCapacity(const DecisionDiagramManager* manager, int wanted) {
    // With a capacity of 10, a request for index 10 asks for 20 entries and gets 20; index 50 asks
    // for 60, which exceeds the doubled 20 and wins.
    int doubled = 2 * manager->max_size;
    return wanted > doubled ? wanted : doubled;
}

// Refreshes the cached first level of the groups after levels have moved, looping over siblings
// and recursing into children. Groups whose first index is not yet a variable are left alone, as
// perm holds no meaningful level for them.
void patchTree(DecisionDiagramManager* manager, VariableGroupTreeNode* node) {
    for (; node != nullptr; node = node->next_sibling) {
        if ((int)node->first_index < manager->size) {
            node->first_level = (uint32_t)manager->perm[node->first_index];
        }
        if (node->first_child != nullptr) {
            patchTree(manager, node->first_child);
        }
    }
}

} // namespace

// Extends the BDD variables up to and including index, which must not exist yet. New variables go
// to the bottom of the order, each at the level equal to its index. Within spare capacity the
// arrays are extended in place; beyond it larger ones are filled first and swapped in at the end,
// so a failed allocation leaves the old levels in use.
int quarlResizeTable(DecisionDiagramManager* manager, int index) {
    int oldSize = manager->size;
    unsigned int initialSlots = manager->initial_slots;
    if (index < manager->max_size) {
        for (int i = oldSize; i <= index; i++) {
            if (!quarlInitSubtable(manager, &manager->subtables[i])) {
                // size has not been raised yet, so releasing the arrays made so far is enough to
                // undo the attempt.
                for (int j = oldSize; j < i; j++) {
                    MMfree(manager->subtables[j].buckets);
                    manager->subtables[j].buckets = nullptr;
                }
                manager->error_code = ERROR_OUT_OF_MEMORY;
                return 0;
            }
            manager->perm[i] = i;
            manager->inv_perm[i] = i;
        }
        if (manager->variable_map != nullptr) {
            setIdentity(manager->variable_map, oldSize, index + 1);
        }
    } else {
        int capacity = grownCapacity(manager, index + 10);
        UniqueSubtable* subtables = (UniqueSubtable*)MMalloc(capacity * sizeof(UniqueSubtable));
        DdNode** vars = (DdNode**)MMalloc(capacity * sizeof(DdNode*));
        int* perm = (int*)MMalloc(capacity * sizeof(int));
        int* invPerm = (int*)MMalloc(capacity * sizeof(int));
        int* map =
            manager->variable_map != nullptr ? (int*)MMalloc(capacity * sizeof(int)) : nullptr;
        if (subtables == nullptr || vars == nullptr || perm == nullptr || invPerm == nullptr ||
            (manager->variable_map != nullptr && map == nullptr)) {
            MMfree(subtables);
            MMfree(vars);
            MMfree(perm);
            MMfree(invPerm);
            MMfree(map);
            manager->error_code = ERROR_OUT_OF_MEMORY;
            return 0;
        }
        memset(subtables, 0, capacity * sizeof(UniqueSubtable));
        memset(vars, 0, capacity * sizeof(DdNode*));
        if (!growStack(manager, capacity)) {
            MMfree(subtables);
            MMfree(vars);
            MMfree(perm);
            MMfree(invPerm);
            MMfree(map);
            return 0;
        }
        int oldCapacity = manager->max_size;
        // The bucket arrays are counted as their levels are made, below.
        manager->memory_in_use += (uint64_t)(capacity - oldCapacity) *
                                  (sizeof(UniqueSubtable) + sizeof(DdNode*) + 2 * sizeof(int) +
                                   (map != nullptr ? sizeof(int) : 0));
        // The structure copy carries the bucket pointers along, so the old and new arrays briefly
        // share them. Error paths may therefore free buckets from oldSize onwards but none below
        // it.
        memcpy(subtables, manager->subtables, oldSize * sizeof(UniqueSubtable));
        memcpy(vars, manager->vars, oldSize * sizeof(DdNode*));
        memcpy(perm, manager->perm, oldSize * sizeof(int));
        memcpy(invPerm, manager->inv_perm, oldSize * sizeof(int));
        setIdentity(perm, oldSize, capacity);
        setIdentity(invPerm, oldSize, capacity);
        if (map != nullptr) {
            memcpy(map, manager->variable_map, oldSize * sizeof(int));
            setIdentity(map, oldSize, capacity);
        }
        for (int i = oldSize; i <= index; i++) {
            if (!quarlInitSubtable(manager, &subtables[i])) {
                for (int j = oldSize; j < i; j++) {
                    MMfree(subtables[j].buckets);
                }
                MMfree(subtables);
                MMfree(vars);
                MMfree(perm);
                MMfree(invPerm);
                MMfree(map);
                manager->error_code = ERROR_OUT_OF_MEMORY;
                return 0;
            }
        }
        // Nothing can fail from here to the end of the swap, so the manager does not end up with a
        // mixture of old and new arrays.
        MMfree(manager->subtables);
        MMfree(manager->vars);
        MMfree(manager->perm);
        MMfree(manager->inv_perm);
        MMfree(manager->variable_map);
        manager->subtables = subtables;
        manager->vars = vars;
        manager->perm = perm;
        manager->inv_perm = invPerm;
        manager->variable_map = map;
        manager->max_size = capacity;
    }
    unsigned int addedSlots = (unsigned int)(index + 1 - oldSize) * initialSlots;
    // size must be raised before the projections are made: quarlUniqueInter compares the index
    // with it and would otherwise call this function again. Going from 3 variables to index 7 with
    // 256 initial slots adds 5 * 256 = 1280 slots.
    manager->size = index + 1;
    manager->slots += addedSlots;
    manager->memory_in_use += (uint64_t)addedSlots * sizeof(DdNode*);
    quarlFixLimits(manager);

    if (!makeProjections(manager, oldSize, index + 1)) {
        // makeProjections has already taken its nodes out, so the bucket arrays can go. Enlarged
        // arrays and their capacity are kept for a later attempt.
        for (int j = oldSize; j <= index; j++) {
            MMfree(manager->subtables[j].buckets);
            manager->subtables[j].buckets = nullptr;
        }
        manager->size = oldSize;
        manager->slots -= addedSlots;
        manager->memory_in_use -= (uint64_t)addedSlots * sizeof(DdNode*);
        quarlFixLimits(manager);
        return 0;
    }
    return 1;
}

// Opens n new levels at level and pushes the old ones from there on down by n. New variables take
// the indices from oldSize on, while old ones keep theirs. With 3 variables in natural order,
// inserting 2 at level 1 gives the index order 0, 3, 4, 1, 2.
int quarlInsertSubtables(DecisionDiagramManager* manager, int n, int level) {
    int oldSize = manager->size;
    unsigned int initialSlots = manager->initial_slots;
    if (oldSize + n <= manager->max_size) {
        // Make the new bucket arrays first so that a failure changes nothing.
        UniqueSubtable* made = (UniqueSubtable*)MMalloc(n * sizeof(UniqueSubtable));
        if (made == nullptr) {
            manager->error_code = ERROR_OUT_OF_MEMORY;
            return 0;
        }
        for (int i = 0; i < n; i++) {
            if (!quarlInitSubtable(manager, &made[i])) {
                for (int j = 0; j < i; j++) {
                    MMfree(made[j].buckets);
                }
                MMfree(made);
                manager->error_code = ERROR_OUT_OF_MEMORY;
                return 0;
            }
        }
        // Source and target ranges overlap, so the copy runs from the bottom up; in the other
        // direction a level would be overwritten before it had been moved.
        for (int i = oldSize - 1; i >= level; i--) {
            manager->subtables[i + n] = manager->subtables[i];
            int index = manager->inv_perm[i];
            manager->inv_perm[i + n] = index;
            manager->perm[index] = i + n;
        }
        for (int i = 0; i < n; i++) {
            manager->subtables[level + i] = made[i];
            manager->perm[oldSize + i] = level + i;
            manager->inv_perm[level + i] = oldSize + i;
        }
        // The bucket arrays now belong to the manager's subtables, so just the temporary array of
        // structures is released.
        MMfree(made);
        if (manager->variable_map != nullptr) {
            setIdentity(manager->variable_map, oldSize, oldSize + n);
        }
    } else {
        int capacity = grownCapacity(manager, oldSize + n + 10);
        UniqueSubtable* subtables = (UniqueSubtable*)MMalloc(capacity * sizeof(UniqueSubtable));
        DdNode** vars = (DdNode**)MMalloc(capacity * sizeof(DdNode*));
        int* perm = (int*)MMalloc(capacity * sizeof(int));
        int* invPerm = (int*)MMalloc(capacity * sizeof(int));
        int* map =
            manager->variable_map != nullptr ? (int*)MMalloc(capacity * sizeof(int)) : nullptr;
        int ok = subtables != nullptr && vars != nullptr && perm != nullptr && invPerm != nullptr &&
                 (manager->variable_map == nullptr || map != nullptr);
        if (ok) {
            memset(subtables, 0, capacity * sizeof(UniqueSubtable));
            memset(vars, 0, capacity * sizeof(DdNode*));
            for (int i = 0; ok && i < n; i++) {
                // New levels are built at their final places in the larger array. The old levels
                // are copied around them later, so cleanup on failure touches none of the old
                // buckets.
                if (!quarlInitSubtable(manager, &subtables[level + i])) {
                    for (int j = 0; j < i; j++) {
                        MMfree(subtables[level + j].buckets);
                    }
                    ok = 0;
                }
            }
        }
        // This comes last among the steps that can fail because it replaces the manager's stack,
        // whereas the arrays before it are still private.
        if (ok && !growStack(manager, capacity)) {
            for (int i = 0; i < n; i++) {
                MMfree(subtables[level + i].buckets);
            }
            ok = 0;
        }
        if (!ok) {
            MMfree(subtables);
            MMfree(vars);
            MMfree(perm);
            MMfree(invPerm);
            MMfree(map);
            manager->error_code = ERROR_OUT_OF_MEMORY;
            return 0;
        }
        manager->memory_in_use += (uint64_t)(capacity - manager->max_size) *
                                  (sizeof(UniqueSubtable) + 2 * sizeof(int) + sizeof(DdNode*));
        setIdentity(perm, 0, capacity);
        setIdentity(invPerm, 0, capacity);
        for (int i = 0; i < level; i++) {
            subtables[i] = manager->subtables[i];
            invPerm[i] = manager->inv_perm[i];
            // perm is derived from invPerm as each level is placed, which keeps the two inverse to
            // each other across the gap.
            perm[invPerm[i]] = i;
        }
        for (int i = 0; i < n; i++) {
            invPerm[level + i] = oldSize + i;
            perm[oldSize + i] = level + i;
        }
        for (int i = level; i < oldSize; i++) {
            subtables[i + n] = manager->subtables[i];
            invPerm[i + n] = manager->inv_perm[i];
            perm[invPerm[i + n]] = i + n;
        }
        // Projections are stored by index, not by level, so inserting levels does not shift them
        // and a plain copy is enough.
        memcpy(vars, manager->vars, oldSize * sizeof(DdNode*));
        if (map != nullptr) {
            memcpy(map, manager->variable_map, oldSize * sizeof(int));
            setIdentity(map, oldSize, capacity);
        }
        MMfree(manager->subtables);
        MMfree(manager->vars);
        MMfree(manager->perm);
        MMfree(manager->inv_perm);
        MMfree(manager->variable_map);
        manager->subtables = subtables;
        manager->vars = vars;
        manager->perm = perm;
        manager->inv_perm = invPerm;
        manager->variable_map = map;
        manager->max_size = capacity;
    }
    unsigned int addedSlots = (unsigned int)n * initialSlots;
    manager->slots += addedSlots;
    manager->memory_in_use += (uint64_t)addedSlots * sizeof(DdNode*);
    quarlFixLimits(manager);
    manager->size += n;

    if (!makeProjections(manager, oldSize, oldSize + n)) {
        // Move the old levels back over the new ones.
        for (int i = 0; i < n; i++) {
            MMfree(manager->subtables[level + i].buckets);
        }
        // Here the levels move towards smaller numbers, so the copy must run upwards, the reverse
        // of the insertion.
        for (int i = level; i < oldSize; i++) {
            manager->subtables[i] = manager->subtables[i + n];
            int index = manager->inv_perm[i + n];
            manager->inv_perm[i] = index;
            manager->perm[index] = i;
        }
        for (int i = oldSize; i < oldSize + n; i++) {
            // After the move the last n entries may still hold copies of bucket pointers that now
            // belong to lower-numbered levels. Clearing them leaves one owner for each array.
            memset(&manager->subtables[i], 0, sizeof(UniqueSubtable));
            manager->perm[i] = i;
            manager->inv_perm[i] = i;
        }
        manager->size = oldSize;
        manager->slots -= addedSlots;
        manager->memory_in_use -= (uint64_t)addedSlots * sizeof(DdNode*);
        quarlFixLimits(manager);
        (void)Quarl_DebugCheck(manager);
        return 0;
    }
    // Levels below the insertion point have new numbers, so the group tree is brought up to date.
    // The root is widened by n and made to start at the variable now at the top.
    if (manager->tree != nullptr) {
        manager->tree->size += (uint32_t)n;
        manager->tree->first_index = (uint32_t)manager->inv_perm[0];
        patchTree(manager, manager->tree);
    }
    return 1;
}

// Removes the n variables with the highest indices, wherever they lie in the order. A variable
// qualifies only if its projection is the sole live node on its level and nothing else refers to
// it; otherwise 0 is returned. An n above the variable count is cut down to it.
int quarlDestroySubtables(DecisionDiagramManager* manager, int n) {
    if (n <= 0) {
        return 0;
    }
    if (n > manager->size) {
        n = manager->size;
    }
    int firstIndex = manager->size - n;
    for (int index = firstIndex; index < manager->size; index++) {
        int level = manager->perm[index];
        UniqueSubtable* subtable = &manager->subtables[level];
        if (subtable->keys - subtable->dead != 1) {
            return 0;
        }
        DdNode* var = manager->vars[index];
        if (var->ref_count != 1) {
            if (var->ref_count != DD_MAXREF) {
                return 0;
            }
            // A saturated count is trusted only when no node above points to
            // the projection by both children.
            for (int above = 0; above < level; above++) {
                UniqueSubtable* upper = &manager->subtables[above];
                for (unsigned int j = 0; j < upper->slots; j++) {
                    for (DdNode* node = upper->buckets[j]; node != &manager->chain_end;
                         node = node->next) {
                        if (node->then_child == var && regular(node->else_child) == var) {
                            return 0;
                        }
                    }
                }
            }
            // Nothing above uses the projection through both children, so the saturated count is
            // replaced by the single reference held since creation. The dereference below can then
            // actually bring it to zero.
            var->ref_count = 1;
        }
        Quarl_RecursiveDeref(manager, var);
    }
    (void)quarlGarbageCollect(manager, 1);

    int lowest = manager->size;
    for (int index = firstIndex; index < manager->size; index++) {
        int level = manager->perm[index];
        // Tracks the smallest removed level number, since levels above it need no moving.
        if (level < lowest) {
            lowest = level;
        }
        UniqueSubtable* subtable = &manager->subtables[level];
        manager->slots -= subtable->slots;
        manager->memory_in_use -= (uint64_t)subtable->slots * sizeof(DdNode*);
        manager->dead -= subtable->dead;
        MMfree(subtable->buckets);
        // The null pointer marks the level as removed for the compaction loop below, which skips
        // it.
        subtable->buckets = nullptr;
        manager->vars[index] = nullptr;
    }
    // Move the remaining non-empty levels up over the emptied ones.
    int target = lowest;
    // If levels 1 and 3 of five are removed, level 2 moves to 1 and level 4 to 2. target is never
    // ahead of level, so no entry is overwritten before it has been read.
    for (int level = lowest; level < manager->size; level++) {
        if (manager->subtables[level].buckets == nullptr) {
            continue;
        }
        if (level != target) {
            manager->subtables[target] = manager->subtables[level];
            int index = manager->inv_perm[level];
            manager->inv_perm[target] = index;
            manager->perm[index] = target;
        }
        target++;
    }
    // The tail still holds copies of moved levels, bucket pointers included, so it is wiped and
    // its permutation entries reset. size keeps its old value until the end because this loop and
    // the ones above rely on it.
    for (int i = manager->size - n; i < manager->size; i++) {
        memset(&manager->subtables[i], 0, sizeof(UniqueSubtable));
        manager->perm[i] = i;
        manager->inv_perm[i] = i;
    }
    // The map may send variables to ones that no longer exist, so it is dropped as a whole. The
    // cache is flushed with it, since results computed through the old map could otherwise be
    // found again under a later one.
    if (manager->variable_map != nullptr) {
        quarlCacheFlush(manager);
        MMfree(manager->variable_map);
        manager->variable_map = nullptr;
    }
    manager->min_dead = (unsigned int)(manager->gc_fraction * (double)manager->slots);
    manager->size -= n;
    return 1;
}

// ZDD counterpart of quarlResizeTable. Instead of projection functions it maintains the universe,
// which has one entry per level. New variables are again added at the bottom.
int quarlResizeTableZdd(DecisionDiagramManager* manager, int index) {
    int oldSize = manager->zdd_size;
    unsigned int initialSlots = manager->initial_slots;
    if (index >= manager->max_size_zdd) {
        int capacity = index + 10;
        UniqueSubtable* subtables = (UniqueSubtable*)MMalloc(capacity * sizeof(UniqueSubtable));
        int* perm = (int*)MMalloc(capacity * sizeof(int));
        int* invPerm = (int*)MMalloc(capacity * sizeof(int));
        // The tests run left to right, so the stack is replaced only once all three arrays exist.
        if (subtables == nullptr || perm == nullptr || invPerm == nullptr ||
            !growStack(manager, capacity)) {
            MMfree(subtables);
            MMfree(perm);
            MMfree(invPerm);
            manager->error_code = ERROR_OUT_OF_MEMORY;
            return 0;
        }
        memset(subtables, 0, capacity * sizeof(UniqueSubtable));
        memcpy(subtables, manager->zdd_subtables, oldSize * sizeof(UniqueSubtable));
        memcpy(perm, manager->perm_zdd, oldSize * sizeof(int));
        memcpy(invPerm, manager->inv_perm_zdd, oldSize * sizeof(int));
        setIdentity(perm, oldSize, capacity);
        setIdentity(invPerm, oldSize, capacity);
        manager->memory_in_use += (uint64_t)(capacity - manager->max_size_zdd) *
                                  (sizeof(UniqueSubtable) + 2 * sizeof(int));
        MMfree(manager->zdd_subtables);
        MMfree(manager->perm_zdd);
        MMfree(manager->inv_perm_zdd);
        manager->zdd_subtables = subtables;
        manager->perm_zdd = perm;
        manager->inv_perm_zdd = invPerm;
        manager->max_size_zdd = capacity;
    }
    for (int i = oldSize; i <= index; i++) {
        UniqueSubtable* subtable = &manager->zdd_subtables[i];
        memset(subtable, 0, sizeof(*subtable));
        subtable->buckets = (DdNode**)MMalloc(initialSlots * sizeof(DdNode*));
        if (subtable->buckets == nullptr) {
            // zdd_size still has its old value, so the levels made so far are not in use and their
            // arrays can be dropped. A capacity increase made above stays in place.
            for (int j = oldSize; j < i; j++) {
                MMfree(manager->zdd_subtables[j].buckets);
                manager->zdd_subtables[j].buckets = nullptr;
            }
            manager->error_code = ERROR_OUT_OF_MEMORY;
            return 0;
        }
        memset(subtable->buckets, 0, initialSlots * sizeof(DdNode*));
        subtable->slots = initialSlots;
        subtable->shift = 32 - quarlComputeFloorLog2(initialSlots);
        subtable->max_keys = 4 * initialSlots;
        manager->perm_zdd[i] = i;
        manager->inv_perm_zdd[i] = i;
    }
    unsigned int addedSlots = (unsigned int)(index + 1 - oldSize) * initialSlots;
    manager->slots += addedSlots;
    manager->memory_in_use += (uint64_t)addedSlots * sizeof(DdNode*);
    quarlFixLimits(manager);
    // quarlZddInitUniv reads this size, and quarlUniqueInterZdd compares indices with it, so it
    // has to be set before the universe is rebuilt.
    manager->zdd_size = index + 1;
    if (!manager->autodyn_zdd) {
        quarlZddFreeUniv(manager);
        if (!quarlZddInitUniv(manager)) {
            return 0;
        }
    }
    return 1;
}

// Entry k of the universe stands for all subsets of the variables from level k down. It is built
// from the bottom: the last level has the true leaf as both children, and a higher level has the
// entry below it twice. Any earlier universe must have been released first, as its pointer is
// overwritten.
int quarlZddInitUniv(DecisionDiagramManager* manager) {
    int size = manager->zdd_size;
    manager->zdd_universe = (DdNode**)MMalloc(size * sizeof(DdNode*));
    if (manager->zdd_universe == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    DdNode* result = manager->true_leaf;
    Quarl_Ref(result);
    for (int level = size - 1; level >= 0; level--) {
        DdNode* previous = result;
        result = quarlUniqueInterZdd(manager, manager->inv_perm_zdd[level], previous, previous);
        if (result == nullptr) {
            // Dropping the reference on the topmost node built so far also releases the ones
            // beneath it, since they are held through their parents.
            Quarl_RecursiveDerefZdd(manager, previous);
            MMfree(manager->zdd_universe);
            manager->zdd_universe = nullptr;
            return 0;
        }
        // The new node is referenced before the temporary reference on the one below is dropped.
        // That lower node went from 1 to 3 when it became both children and now falls to 2, so in
        // the end just the top entry carries a reference of its own.
        Quarl_Ref(result);
        Quarl_RecursiveDerefZdd(manager, previous);
        manager->zdd_universe[level] = result;
    }
    return 1;
}

// Dereferencing entry 0 is enough, as the lower entries are held by their parents. The pointer is
// set to null so that a repeated call does nothing.
void quarlZddFreeUniv(DecisionDiagramManager* manager) {
    if (manager->zdd_universe == nullptr) {
        return;
    }
    Quarl_RecursiveDerefZdd(manager, manager->zdd_universe[0]);
    MMfree(manager->zdd_universe);
    manager->zdd_universe = nullptr;
}
