// Unique-table occupancy and the full parameter and statistics report.
#include "quarl/quarl_int.h"

#include <cmath>

namespace {

double expectedEmpty(const UniqueSubtable* subtable) {
    return (double)subtable->slots * exp(-(double)subtable->keys / (double)subtable->slots);
}

const char* yesNo(int flag) {
    return flag ? "yes" : "no";
}

} // namespace

double Quarl_ReadUsedSlots(DecisionDiagramManager* manager) {
    double used = 0;
    for (int i = 0; i < manager->size; i++) {
        const UniqueSubtable* subtable = &manager->subtables[i];
        for (unsigned int j = 0; j < subtable->slots; j++) {
            used += subtable->buckets[j] != &manager->chain_end;
        }
    }
    for (int i = 0; i < manager->zdd_size; i++) {
        const UniqueSubtable* subtable = &manager->zdd_subtables[i];
        for (unsigned int j = 0; j < subtable->slots; j++) {
            used += subtable->buckets[j] != nullptr;
        }
    }
    for (unsigned int j = 0; j < manager->constants.slots; j++) {
        used += manager->constants.buckets[j] != nullptr;
    }
    return used / (double)manager->slots;
}

double Quarl_ExpectedUsedSlots(DecisionDiagramManager* manager) {
    double empty = 0;
    for (int i = 0; i < manager->size; i++) {
        empty += expectedEmpty(&manager->subtables[i]);
    }
    for (int i = 0; i < manager->zdd_size; i++) {
        empty += expectedEmpty(&manager->zdd_subtables[i]);
    }
    empty += expectedEmpty(&manager->constants);
    return 1.0 - empty / (double)manager->slots;
}

int Quarl_PrintInfo(DecisionDiagramManager* manager, FILE* stream) {
#define QUARL_PRINT(...)                                                                           \
    do {                                                                                           \
        if (fprintf(stream, __VA_ARGS__) < 0) {                                                    \
            return 0;                                                                              \
        }                                                                                          \
    } while (0)
    QUARL_PRINT("**** QUARL modifiable parameters ****\n");
    QUARL_PRINT("Hard limit for cache size: %u\n", Quarl_ReadMaxCacheHard(manager));
    QUARL_PRINT("Cache hit threshold for resizing: %u%%\n", Quarl_ReadMinHit(manager));
    QUARL_PRINT("Garbage collection enabled: %s\n", yesNo(manager->gc_enabled));
    QUARL_PRINT("Limit for fast unique table growth: %u\n", manager->loose_up_to);
    QUARL_PRINT("Maximum number of variables sifted per reordering: %d\n", manager->sift_max_var);
    QUARL_PRINT("Maximum number of variable swaps per reordering: %d\n", manager->sift_max_swap);
    QUARL_PRINT("Maximum growth while sifting a variable: %g\n", manager->max_growth);
    QUARL_PRINT("Dynamic reordering of BDDs enabled: %s\n", yesNo(manager->autodyn));
    QUARL_PRINT("Default BDD reordering method: %d\n", manager->autodyn_method);
    QUARL_PRINT("Dynamic reordering of ZDDs enabled: %s\n", yesNo(manager->autodyn_zdd));
    QUARL_PRINT("Default ZDD reordering method: %d\n", manager->autodyn_method_zdd);
    QUARL_PRINT("Realignment of ZDDs to BDDs enabled: %s\n", yesNo(manager->zdd_realign));
    QUARL_PRINT("Realignment of BDDs to ZDDs enabled: %s\n", yesNo(manager->bdd_realign));
    QUARL_PRINT("Dead nodes counted in triggering reordering: %s\n",
                yesNo(Quarl_DeadAreCounted(manager)));
    QUARL_PRINT("Group checking criterion: %d\n", manager->groupcheck);
    QUARL_PRINT("Recombination threshold: %d\n", manager->recomb);
    QUARL_PRINT("Symmetry violation threshold: %d\n", manager->symmviolation);
    QUARL_PRINT("Arc violation threshold: %d\n", manager->arcviolation);
    QUARL_PRINT("GA population size: %d\n", manager->population_size);
    QUARL_PRINT("Number of crossovers for GA: %d\n", manager->number_xovers);
    QUARL_PRINT("Next reordering threshold: %u\n", manager->next_reordering);

    QUARL_PRINT("**** QUARL non-modifiable parameters ****\n");
    QUARL_PRINT("Memory in use: %lu\n", Quarl_ReadMemoryInUse(manager));
    QUARL_PRINT("Peak number of nodes: %ld\n", Quarl_ReadPeakNodeCount(manager));
    QUARL_PRINT("Peak number of live nodes: %d\n", Quarl_ReadPeakLiveNodeCount(manager));
    QUARL_PRINT("Number of BDD variables: %d\n", manager->size);
    QUARL_PRINT("Number of ZDD variables: %d\n", manager->zdd_size);
    QUARL_PRINT("Number of cache entries: %u\n", manager->cache_slots);
    QUARL_PRINT("Number of cache look-ups: %.0f\n", Quarl_ReadCacheLookUps(manager));
    QUARL_PRINT("Number of cache hits: %.0f\n", Quarl_ReadCacheHits(manager));
    QUARL_PRINT("Number of cache insertions: %.0f\n", manager->cache_inserts);
    QUARL_PRINT("Number of cache collisions: %.0f\n", manager->cache_collisions);
    QUARL_PRINT("Number of cache deletions: %.0f\n", manager->cache_deletions);
    if (!quarlCacheProfile(manager, stream)) {
        return 0;
    }
    QUARL_PRINT("Soft limit for cache size: %u\n", Quarl_ReadMaxCache(manager));
    QUARL_PRINT("Number of buckets in unique table: %u\n", manager->slots);
    QUARL_PRINT("Used buckets in unique table: %.2f%% (expected %.2f%%)\n",
                100.0 * Quarl_ReadUsedSlots(manager), 100.0 * Quarl_ExpectedUsedSlots(manager));
    QUARL_PRINT("Number of BDD and ADD nodes: %u\n", manager->keys);
    QUARL_PRINT("Number of ZDD nodes: %u\n", manager->zdd_keys);
    QUARL_PRINT("Number of dead BDD and ADD nodes: %u\n", manager->dead);
    QUARL_PRINT("Number of dead ZDD nodes: %u\n", manager->zdd_dead);
    QUARL_PRINT("Number of LIVE BDD and ADD nodes: %u\n", manager->keys - manager->dead);
    QUARL_PRINT("Number of LIVE ZDD nodes: %u\n", manager->zdd_keys - manager->zdd_dead);
    QUARL_PRINT("Total number of nodes allocated: %.0f\n", manager->allocated);
    QUARL_PRINT("Total number of nodes reclaimed: %.0f\n", manager->reclaimed);
    QUARL_PRINT("Garbage collections so far: %d\n", manager->garbage_collections);
    QUARL_PRINT("Time for garbage collection: %.2f sec\n",
                (double)manager->garbage_collection_time / 1000.0);
    QUARL_PRINT("Reorderings so far: %d\n", manager->reorderings);
    QUARL_PRINT("Time for reordering: %.2f sec\n", (double)manager->reordering_time / 1000.0);
#undef QUARL_PRINT
    return 1;
}
