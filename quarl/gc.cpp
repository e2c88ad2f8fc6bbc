// Garbage collection: removes the dead nodes from the unique table and the
// caches and rebuilds the free list.
#include "quarl/quarl_int.h"
#include "quarl/util.h"

#include <cstdlib>

namespace {

// Calls the hooks in list order and stops at the first that returns 0, so the ones after it don't
// run. An empty list counts as success.
int runHooks(DecisionDiagramManager* manager, ReorderingHook* hook) {
    for (; hook != nullptr; hook = hook->next) {
        if (hook->fn(manager, "DD", nullptr) == 0) {
            return 0;
        }
    }
    return 1;
}

// Ends the process, because a sweep that disagrees with the dead counters means that some
// reference count is wrong. The flush comes first, since abort need not write out buffered text.
[[noreturn]] void brokenReferenceCount(DecisionDiagramManager* manager) {
    fprintf(manager->err, "  dead count != deleted\n");
    fprintf(manager->err, "  This problem is often due to a missing call to Quarl_Ref\n"
                          "  or to an extra call to Quarl_RecursiveDeref.\n"
                          "  See the package documentation for additional details.");
    fflush(manager->err);
    abort();
}

// Unlinks every node with count 0 from the chains of a subtable whose chains
// end with terminator; returns how many were unlinked.
unsigned int sweepSubtable(UniqueSubtable* subtable, DdNode* terminator) {
    // A lane holds the address of the link that leads to its current node: the bucket head at
    // first, then the next field of the last node kept.
    struct Lane {
        DdNode** previous;
    };
    unsigned int removed = 0;
    DdNode** buckets = subtable->buckets;
    quarlWalkChains<Lane>(
        buckets, subtable->slots, terminator,
        [&](Lane& lane, unsigned int j) { lane.previous = &buckets[j]; },
        [&](Lane& lane, DdNode* node, DdNode* next) {
            // A removed node leaves previous where it is, so a run of dead nodes is bypassed step
            // by step. With A live, B and C dead and D live, A's next becomes C and then D.
            if (node->ref_count == 0) {
                removed++;
                *lane.previous = next;
            } else {
                lane.previous = &node->next;
            }
        },
        [](Lane&) {});
    return removed;
}

// Threads the nodes with count 0 from all the chunks into one new list. The old list is thrown
// away, so nodes that were free before come back only through their count of 0. The next fields
// are overwritten, so dead nodes must already be out of the chains.
void rebuildFreeList(DecisionDiagramManager* manager) {
    DdNode* head = nullptr;
    DdNode** tail = &head;
    for (DdNode** chunk = manager->memory_chunks; chunk != nullptr; chunk = (DdNode**)*chunk) {
        DdNode* nodes = quarlChunkFirstNode(chunk);
        for (int i = 0; i < DD_MEM_CHUNK; i++) {
            if (nodes[i].ref_count == 0) {
                *tail = &nodes[i];
                tail = &nodes[i].next;
            }
        }
    }
    *tail = nullptr;
    manager->free_nodes = head;
}

} // namespace

// Drops the entries that mention a node with count 0. It reads those counts, so it has to run
// before the nodes are handed out again.
void quarlCacheClearDead(DecisionDiagramManager* manager) {
    const uintptr_t tagBits = 0xF;
    const unsigned int AHEAD = 16;
    ComputedTable* cache = manager->cache;
    unsigned int slots = manager->cache_slots;
    for (unsigned int i = 0; i < slots; i++) {
        // The checks below load up to four nodes per entry: fetch those of a
        // later entry meanwhile.
        if (i + AHEAD < slots) {
            ComputedTable* later = &cache[i + AHEAD];
            if (later->cached_result != nullptr) {
                __builtin_prefetch((void*)(later->first_operand & ~tagBits));
                __builtin_prefetch((void*)(later->second_operand & ~tagBits));
                __builtin_prefetch(regular(later->cached_result));
            }
        }
        ComputedTable* entry = &cache[i];
        if (entry->cached_result == nullptr) {
            continue;
        }
        DdNode* f = (DdNode*)(entry->first_operand & ~tagBits);
        DdNode* g = (DdNode*)(entry->second_operand & ~tagBits);
        // This bit in the first operand word says that third_operand holds a node; without it that
        // field must not be dereferenced.
        int threeOperands = (entry->first_operand & 2) != 0;
        DdNode* result = entry->cached_result;
        if (f->ref_count == 0 || g->ref_count == 0 ||
            (threeOperands && regular((DdNode*)entry->third_operand)->ref_count == 0) ||
            (result != DD_NON_CONSTANT && regular(result)->ref_count == 0)) {
            entry->cached_result = nullptr;
            manager->cache_deletions++;
        }
    }
}

// Returns the number of nodes freed. A 0 can also mean a failed hook, no dead nodes or a decision
// to let the tables grow; a failing post hook gives 0 although the collection has been done.
int quarlGarbageCollect(DecisionDiagramManager* manager, int clearCache) {
    quarlClearDeathRow(manager);
    if (!runHooks(manager, manager->pre_gc_hooks)) {
        return 0;
    }
    if (manager->dead + manager->zdd_dead == 0) {
        (void)runHooks(manager, manager->post_gc_hooks);
        return 0;
    }
    // While the tables are small and memory is plentiful, growing them is
    // cheaper than collecting.
    if (clearCache && manager->gc_fraction == 1.0 && manager->slots <= manager->loose_up_to &&
        manager->memory_reserve != nullptr) {
        // With the fraction at 4.0 the test above fails next time, so the delay isn't repeated
        // while it stays there. For 1000 slots min_dead becomes 4000.
        manager->gc_fraction = 4.0;
        manager->min_dead = 4 * manager->slots;
        return 0;
    }

    int64_t start = util_cpu_time();
    manager->garbage_collections++;
    // With clearCache 0 both caches are left alone, so the caller must see to it that entries
    // pointing to dead nodes aren't used afterwards.
    if (clearCache) {
        quarlCacheClearDead(manager);
        quarlLocalCacheClearDead(manager);
    }

    unsigned int total = 0;
    for (int i = 0; i < manager->size; i++) {
        UniqueSubtable* subtable = &manager->subtables[i];
        if (subtable->dead == 0) {
            continue;
        }
        // These chains end at chain_end, while those of the constants and the ZDD subtables end at
        // null, so the terminator has to match the table.
        unsigned int removed = sweepSubtable(subtable, &manager->chain_end);
        if (removed != subtable->dead) {
            fprintf(manager->err, "%s: problem in table %d\n", "quarlGarbageCollect", i);
            brokenReferenceCount(manager);
        }
        subtable->keys -= removed;
        subtable->dead = 0;
        total += removed;
    }
    if (manager->constants.dead != 0) {
        unsigned int removed = sweepSubtable(&manager->constants, nullptr);
        if (removed != manager->constants.dead) {
            fprintf(manager->err, "%s: problem in constants\n", "quarlGarbageCollect");
            brokenReferenceCount(manager);
        }
        manager->constants.keys -= removed;
        manager->constants.dead = 0;
        total += removed;
    }
    if (total != manager->dead) {
        brokenReferenceCount(manager);
    }
    manager->keys -= total;
    manager->dead = 0;

    unsigned int totalZdd = 0;
    for (int i = 0; i < manager->zdd_size; i++) {
        UniqueSubtable* subtable = &manager->zdd_subtables[i];
        if (subtable->dead == 0) {
            continue;
        }
        unsigned int removed = sweepSubtable(subtable, nullptr);
        if (removed != subtable->dead) {
            fprintf(manager->err, "%s: problem in table %d\n", "quarlGarbageCollect", i);
            brokenReferenceCount(manager);
        }
        subtable->keys -= removed;
        subtable->dead = 0;
        totalZdd += removed;
    }
    if (totalZdd != manager->zdd_dead) {
        brokenReferenceCount(manager);
    }
    manager->zdd_keys -= totalZdd;
    manager->zdd_dead = 0;

    // Only now are the dead BDD and ZDD nodes out of their chains, so that their next fields can
    // be reused.
    rebuildFreeList(manager);
    manager->garbage_collection_time += util_cpu_time() - start;
    if (!runHooks(manager, manager->post_gc_hooks)) {
        return 0;
    }
    return (int)(total + totalZdd);
}
