// Computed table: a direct-mapped, lossy cache of operation results shared by
// every recursive operation, keyed by an operation tag or identifier and up to
// three operands.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <cmath>

namespace {

// A tag is split over low bits that node addresses leave clear: bits 1 to 3 go into the first
// operand, bits 4 and up into the second. Bit 0 of a tag is not stored, so tags differing only
// there would share entries.
const uintptr_t TAG_LOW_BITS = 0xE;

// Position of an entry from the three words it stores (every entry kind
// hashes the same way over its stored words).
inline uint32_t entryPosition(uintptr_t first, uintptr_t second, uintptr_t third, int shift) {
    // The arithmetic wraps at 32 bits and the shift keeps the top bits, so 2048 entries with shift
    // 21 get positions 0 to 2047. Pointers are cut to 32 bits here, which costs only extra
    // collisions because probe compares full words.
    return ((((uint32_t)third + (uint32_t)first) * DD_P1 + (uint32_t)second) * DD_P2) >> shift;
}

// Rounds up to a multiple of the entry size, which must be a power of two for the mask to work.
// With 32-byte entries 0x1008 becomes 0x1020. The result may differ from the allocated address, so
// cache_memory keeps the pointer to free.
ComputedTable* alignEntries(ComputedTable* memory) {
    uintptr_t address = (uintptr_t)memory;
    address = (address + sizeof(ComputedTable) - 1) & ~(uintptr_t)(sizeof(ComputedTable) - 1);
    return (ComputedTable*)address;
}

// Overwrites whatever holds the position. No reference is taken on data, so a stored result can
// die later; hitBdd and hitZdd deal with that.
inline void store(DecisionDiagramManager* manager, uintptr_t first, uintptr_t second,
                  uintptr_t third, DdNode* data) {
    ComputedTable* entry =
        &manager->cache[entryPosition(first, second, third, manager->cache_shift)];
    if (entry->cached_result != nullptr) {
        manager->cache_collisions++;
    }
    manager->cache_inserts++;
    entry->first_operand = first;
    entry->second_operand = second;
    entry->third_operand = third;
    entry->cached_result = data;
}

inline ComputedTable* probe(DecisionDiagramManager* manager, uintptr_t first, uintptr_t second,
                            uintptr_t third) {
    ComputedTable* entry =
        &manager->cache[entryPosition(first, second, third, manager->cache_shift)];
    if (entry->cached_result != nullptr && entry->first_operand == first &&
        entry->second_operand == second && entry->third_operand == third) {
        manager->cache_hits++;
        return entry;
    }
    manager->cache_misses++;
    // min_hit is 30/70, so growth needs a hit rate above 30 percent: with 700 misses, more than
    // 300 hits. Resizing replaces the table, so entry pointers from earlier probes must not be
    // kept.
    if (manager->cache_slack >= 0 &&
        manager->cache_hits > manager->cache_misses * manager->min_hit) {
        quarlCacheResize(manager);
    }
    return nullptr;
}

// Dead nodes stay in the unique table until collected, so a hit may name one. It is reclaimed
// before return so that the caller can use it like a fresh result.
DdNode* hitBdd(DecisionDiagramManager* manager, ComputedTable* entry) {
    if (entry == nullptr) {
        return nullptr;
    }
    DdNode* result = entry->cached_result;
    if (regular(result)->ref_count == 0) {
        quarlReclaim(manager, regular(result));
    }
    return result;
}

DdNode* hitZdd(DecisionDiagramManager* manager, ComputedTable* entry) {
    if (entry == nullptr) {
        return nullptr;
    }
    DdNode* result = entry->cached_result;
    if (result->ref_count == 0) {
        quarlReclaimZdd(manager, result);
    }
    return result;
}

inline uintptr_t tagFirst(unsigned int op, DdNode* f) {
    return (uintptr_t)f | (op & TAG_LOW_BITS);
}
inline uintptr_t tagSecond(unsigned int op, DdNode* g) {
    return (uintptr_t)g | (op >> 4);
}

} // namespace

int quarlComputeFloorLog2(unsigned int value) {
    int result = 0;
    while (value > 1) {
        value >>= 1;
        result++;
    }
    return result;
}

// Takes the larger of cacheSize and half the unique table slots, rounded down to a power of two:
// 1000 requested with 4096 slots gives 2048 entries. One extra entry is allocated to leave room
// for alignment.
int quarlInitCache(DecisionDiagramManager* manager, unsigned int cacheSize,
                   unsigned int maxCacheSize) {
    unsigned int requested = cacheSize > manager->slots / 2 ? cacheSize : manager->slots / 2;
    int logSize = quarlComputeFloorLog2(requested);
    unsigned int entries = 1u << logSize;
    ComputedTable* memory = (ComputedTable*)MMalloc((entries + 1) * sizeof(ComputedTable));
    if (memory == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    manager->cache_memory = memory;
    manager->cache = alignEntries(memory);
    manager->cache_slots = entries;
    manager->cache_shift = 32 - logSize;
    manager->memory_in_use += (uint64_t)(entries + 1) * sizeof(ComputedTable);
    manager->max_cache_hard = maxCacheSize;
    int64_t bound = maxCacheSize;
    if ((int64_t)4 * manager->slots < bound) {
        bound = (int64_t)4 * manager->slots;
    }
    // Slack is the limit less twice the table size. With a bound of 16384, 2048 entries leave
    // 12288; each resize subtracts the new size, giving 8192, then 0, then a negative value that
    // stops growth at 16384 entries.
    manager->cache_slack = (int)(bound - (int64_t)2 * entries);
    manager->min_hit = 30.0 / (100.0 - 30.0);
    // Misses start preloaded so that a few early hits cannot trigger growth: 2048 entries give
    // 878, which takes 377 hits to outweigh. The negative total cancels the preload when both are
    // added.
    manager->cache_misses = (double)(unsigned int)((double)entries * manager->min_hit + 1);
    manager->cache_hits = 0;
    manager->total_cache_hits = 0;
    manager->total_cache_misses = -manager->cache_misses;
    manager->cache_collisions = 0;
    manager->cache_inserts = 0;
    manager->cache_last_inserts = 0;
    manager->cache_deletions = 0;
    for (unsigned int i = 0; i < entries; i++) {
        manager->cache[i].first_operand = 0;
        manager->cache[i].second_operand = 0;
        manager->cache[i].third_operand = 0;
        manager->cache[i].cached_result = nullptr;
    }
    return 1;
}

void quarlCacheInsert(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g,
                      DdNode* h, DdNode* data) {
    store(manager, tagFirst((unsigned int)op, f), tagSecond((unsigned int)op, g), (uintptr_t)h,
          data);
}

void quarlCacheInsert2(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g,
                       DdNode* data) {
    store(manager, (uintptr_t)f, (uintptr_t)g, op, data);
}

void quarlCacheInsert1(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* data) {
    // The operand fills both words, so this entry also answers a two-operand lookup of (f, f)
    // under the same op. Identifiers must therefore not be shared between the two forms.
    store(manager, (uintptr_t)f, (uintptr_t)f, op, data);
}

DdNode* quarlCacheLookup(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g,
                         DdNode* h) {
    return hitBdd(manager, probe(manager, tagFirst((unsigned int)op, f),
                                 tagSecond((unsigned int)op, g), (uintptr_t)h));
}

DdNode* quarlCacheLookup2(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g) {
    return hitBdd(manager, probe(manager, (uintptr_t)f, (uintptr_t)g, op));
}

DdNode* quarlCacheLookup1(DecisionDiagramManager* manager, uintptr_t op, DdNode* f) {
    return hitBdd(manager, probe(manager, (uintptr_t)f, (uintptr_t)f, op));
}

DdNode* quarlCacheLookupZdd(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g,
                            DdNode* h) {
    return hitZdd(manager, probe(manager, tagFirst((unsigned int)op, f),
                                 tagSecond((unsigned int)op, g), (uintptr_t)h));
}

DdNode* quarlCacheLookup2Zdd(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g) {
    return hitZdd(manager, probe(manager, (uintptr_t)f, (uintptr_t)g, op));
}

DdNode* quarlCacheLookup1Zdd(DecisionDiagramManager* manager, uintptr_t op, DdNode* f) {
    return hitZdd(manager, probe(manager, (uintptr_t)f, (uintptr_t)f, op));
}

DdNode* quarlConstantLookup(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g,
                            DdNode* h) {
    ComputedTable* entry =
        probe(manager, tagFirst((unsigned int)op, f), tagSecond((unsigned int)op, g), (uintptr_t)h);
    // The stored pointer is returned without being dereferenced or revived, so the node it names
    // may be dead.
    return entry != nullptr ? entry->cached_result : nullptr;
}

void quarlCacheResize(DecisionDiagramManager* manager) {
    ComputedTable* oldMemory = manager->cache_memory;
    ComputedTable* oldCache = manager->cache;
    unsigned int oldSlots = manager->cache_slots;
    unsigned int slots = oldSlots << 1;

    ComputedTable* memory = (ComputedTable*)quarlAllocQuietly((slots + 1) * sizeof(ComputedTable));
    if (memory == nullptr) {
        // Keep the old table and stop growing it.
        manager->max_cache_hard = oldSlots - 1;
        manager->cache_slack = -(int)(oldSlots + 1);
        return;
    }
    ComputedTable* cache = alignEntries(memory);
    manager->cache_memory = memory;
    manager->cache = cache;
    manager->cache_slots = slots;
    // One more hash bit is used, so an entry at position p moves to 2p or 2p + 1. Two old entries
    // therefore cannot land on the same new slot, and moved counts exactly what the new table
    // holds.
    manager->cache_shift--;
    manager->memory_in_use += (uint64_t)(slots - oldSlots) * sizeof(ComputedTable);
    manager->cache_slack -= (int)slots;
    for (unsigned int i = 0; i < slots; i++) {
        cache[i].first_operand = 0;
        cache[i].second_operand = 0;
        cache[i].third_operand = 0;
        cache[i].cached_result = nullptr;
    }
    double moved = 0;
    for (unsigned int i = 0; i < oldSlots; i++) {
        ComputedTable* old = &oldCache[i];
        if (old->cached_result == nullptr) {
            continue;
        }
        cache[entryPosition(old->first_operand, old->second_operand, old->third_operand,
                            manager->cache_shift)] = *old;
        moved++;
    }
    MMfree(oldMemory);
    double offset = (double)(unsigned int)((double)slots * manager->min_hit + 1);
    manager->total_cache_misses += manager->cache_misses - offset;
    manager->cache_misses = offset;
    manager->total_cache_hits += manager->cache_hits;
    manager->cache_hits = 0;
    manager->cache_last_inserts = manager->cache_inserts - moved;
}

void quarlCacheFlush(DecisionDiagramManager* manager) {
    for (unsigned int i = 0; i < manager->cache_slots; i++) {
        if (manager->cache[i].cached_result != nullptr) {
            manager->cache[i].cached_result = nullptr;
            manager->cache_deletions++;
        }
    }
    manager->cache_last_inserts = manager->cache_inserts;
}

int quarlCacheProfile(DecisionDiagramManager* manager, FILE* stream) {
    double empty = 0;
    for (unsigned int i = 0; i < manager->cache_slots; i++) {
        empty += manager->cache[i].third_operand == 0;
    }
    double slots = (double)manager->cache_slots;
    double used = 100.0 - 100.0 * empty / slots;
    // Expected fill if insertions hit random slots: as many insertions as slots gives 1 - 1/e,
    // about 63.21 percent. Only insertions since cache_last_inserts count, which a resize sets
    // back by the number of entries it carried over.
    double expected =
        100.0 * (1.0 - exp(-(manager->cache_inserts - manager->cache_last_inserts) / slots));
    return fprintf(stream, "Cache used slots = %.2f%% (expected %.2f%%)\n", used, expected) >= 0;
}
