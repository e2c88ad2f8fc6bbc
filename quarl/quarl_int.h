// Records and internal functions of the decision-diagram package, shared by
// its modules (and by white-box tests).
#ifndef QUARL_QUARL_INT_H
#define QUARL_QUARL_INT_H

#include "quarl/mtr.h"
#include "quarl/quarl.h"
#include "quarl/st.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Multipliers of every hash of the package (unsigned 32-bit arithmetic).
#define DD_P1 12582917u
#define DD_P2 4256249u

// Nodes per chunk and the chunk size in node units (the first unit holds the
// chunk link and the alignment slack).
#define DD_MEM_CHUNK 1022
#define DD_CHUNK_UNITS 1023

// All ones: the saturated reference count.
#define DD_MAXREF 0xFFFFFFFFu

// Largest variable index a caller may ask for.
#define DD_MAX_INDEX 2147483646u

// Marker stored in the computed table by operations that only test for
// non-constant results.
#define DD_NON_CONSTANT ((DdNode*)1)

struct UniqueSubtable {
    DdNode** buckets;
    int shift;
    unsigned int slots;
    unsigned int keys;
    unsigned int max_keys;
    unsigned int dead;
    unsigned int group_next;
    int bind_var;
    int var_type;
    int pair_index;
    int var_handled;
    int var_to_be_grouped;
};

struct ComputedTable {
    uintptr_t first_operand;
    uintptr_t second_operand;
    uintptr_t third_operand;
    DdNode* cached_result;
};

struct LocalCache {
    uintptr_t* items; // slots × (result, key words)
    unsigned int item_size;
    unsigned int key_size;
    unsigned int slots;
    int shift;
    double lookups;
    double min_hit;
    double hits;
    unsigned int max_slots;
    DecisionDiagramManager* manager;
    LocalCache* next;
};

struct NodeHashItem {
    NodeHashItem* next;
    intptr_t count;
    DdNode* value;
    DdNode* key[1]; // key_size node pointers
};

struct NodeHashTable {
    unsigned int key_size;
    unsigned int item_size;
    NodeHashItem** buckets;
    NodeHashItem* free_items;
    NodeHashItem** item_chunks;
    unsigned int bucket_count;
    int shift;
    unsigned int size;
    unsigned int max_size;
    DecisionDiagramManager* manager;
};

struct ReorderingHook {
    DdHookFn fn;
    ReorderingHook* next;
};

struct DecisionDiagramManager {
    DdNode chain_end;
    DdNode* add_one_leaf;
    DdNode* add_zero_leaf;
    DdNode* true_leaf;
    DdNode* false_leaf;
    void* leaf_user_data;
    DdPrintLeafFn print_leaf_fn;
    DdSprintLeafFn sprint_leaf_fn;
    DdTypeErrorFn type_error_fn;
    DdFatalErrorFn fatal_error_fn;
    uintptr_t plus_infinity;
    uintptr_t minus_infinity;
    DdNode* background;
    ComputedTable* cache_memory;
    ComputedTable* cache;
    unsigned int cache_slots;
    int cache_shift;
    double cache_misses;
    double cache_hits;
    double min_hit;
    int cache_slack;
    unsigned int max_cache_hard;
    int size;
    int zdd_size;
    int max_size;
    int max_size_zdd;
    UniqueSubtable* subtables;
    UniqueSubtable* zdd_subtables;
    UniqueSubtable constants;
    unsigned int slots;
    unsigned int keys;
    unsigned int zdd_keys;
    unsigned int dead;
    unsigned int zdd_dead;
    unsigned int max_live;
    unsigned int min_dead;
    double gc_fraction;
    int gc_enabled;
    unsigned int loose_up_to;
    unsigned int initial_slots;
    DdNode** stack;
    double allocated;
    double reclaimed;
    int isolated_projections;
    int* perm;
    int* perm_zdd;
    int* inv_perm;
    int* inv_perm_zdd;
    DdNode** vars;
    int* variable_map;
    DdNode** zdd_universe;
    int linear_size;
    uint64_t* interaction_matrix;
    uint64_t* linear_matrix;
    DdNode** memory_chunks;
    DdNode* free_nodes;
    char* memory_reserve;
    DdNode** death_row;
    int death_row_depth;
    int death_row_next;
    int death_row_mask;
    uintptr_t epsilon;
    int reordered;
    int reorderings;
    int sift_max_var;
    int sift_max_swap;
    double max_growth;
    double max_growth_alternate;
    int reordering_cycle;
    int autodyn;
    int autodyn_zdd;
    int autodyn_method;
    int autodyn_method_zdd;
    int zdd_realign;
    int bdd_realign;
    unsigned int next_reordering;
    unsigned int count_dead;
    VariableGroupTreeNode* tree;
    VariableGroupTreeNode* zdd_tree;
    int groupcheck;
    int recomb;
    int symmviolation;
    int arcviolation;
    int population_size;
    int number_xovers;
    LocalCache* local_caches;
    ReorderingHook* pre_gc_hooks;
    ReorderingHook* post_gc_hooks;
    ReorderingHook* pre_reordering_hooks;
    ReorderingHook* post_reordering_hooks;
    FILE* out;
    FILE* err;
    DdErrorCode error_code;
    uint64_t memory_in_use;
    uint64_t max_memory;
    uint64_t max_memory_hard;
    int garbage_collections;
    int64_t garbage_collection_time;
    int64_t reordering_time;
    double total_cache_hits;
    double total_cache_misses;
    double cache_collisions;
    double cache_inserts;
    double cache_last_inserts;
    double cache_deletions;
    unsigned int peak_live_nodes;
    // Blocks that node chunks are carved from, newest first, and the unused
    // part of the newest one.
    void* node_blocks;
    char* block_cursor;
    char* block_end;
};

// Complement-bit handling of node references.
static inline DdNode* regular(DdNode* node) {
    return (DdNode*)((uintptr_t)node & ~(uintptr_t)1);
}
static inline DdNode* complement(DdNode* node) {
    return (DdNode*)((uintptr_t)node ^ (uintptr_t)1);
}
static inline int is_complement(DdNode* node) {
    return (int)((uintptr_t)node & 1);
}
static inline DdNode* complement_if(DdNode* node, int condition) {
    return (DdNode*)((uintptr_t)node ^ (uintptr_t)(condition != 0));
}
static inline int quarlIsConstant(DdNode* node) {
    return regular(node)->index == CONST_INDEX;
}
static inline uint32_t quarlLow32(const void* pointer) {
    return (uint32_t)(uintptr_t)pointer;
}

// Level of a node's variable; a leaf is below every level.
static inline unsigned int quarlNodeLevel(const DecisionDiagramManager* manager,
                                          const DdNode* node) {
    return node->index == CONST_INDEX ? CONST_INDEX : (unsigned int)manager->perm[node->index];
}

// Identifier of a two- or one-operand operation in the computed table.
#define QUARL_OP_ID(fn) (reinterpret_cast<uintptr_t>(fn))

// Runs a recursion until no automatic reordering interrupts it.
#define QUARL_RETRY(manager, result, call)                                                         \
    do {                                                                                           \
        (manager)->reordered = 0;                                                                  \
        (result) = (call);                                                                         \
    } while ((manager)->reordered == 1)

// The unique table's hash of a node's children.
static inline uint32_t quarlNodeHash(const DdNode* T, const DdNode* E, int shift) {
    return ((quarlLow32(T) * DD_P1 + quarlLow32(E)) * DD_P2) >> shift;
}
// Link that holds the node (T, E) in its sorted chain, or the link in front
// of which that node belongs: chains are sorted by then child, then by else
// child, both descending, and end at chain_end (whose children are null).
static inline DdNode** quarlFindInChain(DdNode** bucket, DdNode* T, DdNode* E) {
    DdNode** previous = bucket;
    DdNode* looking = *previous;
    while ((uintptr_t)T < (uintptr_t)looking->then_child) {
        previous = &looking->next;
        looking = *previous;
    }
    while (T == looking->then_child && (uintptr_t)E < (uintptr_t)looking->else_child) {
        previous = &looking->next;
        looking = *previous;
    }
    return previous;
}

// Entry of the computed table that a two-operand lookup of (op, f, g) probes.
static inline const void* quarlCacheEntry2(const DecisionDiagramManager* manager, uintptr_t op,
                                           const DdNode* f, const DdNode* g) {
    uint32_t position =
        ((((uint32_t)op + quarlLow32(f)) * DD_P1 + quarlLow32(g)) * DD_P2) >> manager->cache_shift;
    return (const char*)manager->cache + (size_t)position * 4 * sizeof(uintptr_t);
}

// Walks every chain of buckets[0 .. slots) (chains ending with terminator),
// several side by side so that the loads of their nodes overlap. A lane of
// type Lane carries the state of one chain: begin(lane, j) starts chain j,
// visit(lane, node, next) handles a node whose link was read before, and
// end(lane) closes the chain (at once for an empty one).
template <class Lane, class Begin, class Visit, class End>
void quarlWalkChains(DdNode** buckets, unsigned int slots, DdNode* terminator, Begin begin,
                     Visit visit, End end) {
    const unsigned int LANES = 16;
    Lane lanes[LANES];
    DdNode* nodes[LANES];
    unsigned int nextBucket = 0;
    unsigned int active = 0;
    // Gives a lane the next non-empty chain; false when none is left.
    auto refill = [&](unsigned int i) {
        while (nextBucket < slots) {
            unsigned int j = nextBucket++;
            DdNode* head = buckets[j];
            begin(lanes[i], j);
            if (head != terminator) {
                __builtin_prefetch(head);
                nodes[i] = head;
                return true;
            }
            end(lanes[i]);
        }
        return false;
    };
    while (active < LANES && refill(active)) {
        active++;
    }
    while (active > 0) {
        for (unsigned int i = 0; i < active;) {
            DdNode* node = nodes[i];
            DdNode* next = node->next;
            visit(lanes[i], node, next);
            if (next != terminator) {
                __builtin_prefetch(next);
                nodes[i] = next;
                i++;
                continue;
            }
            end(lanes[i]);
            if (refill(i)) {
                i++;
            } else {
                active--;
                lanes[i] = lanes[active];
                nodes[i] = nodes[active];
            }
        }
    }
}

// Unique table (table.cpp, table_levels.cpp, gc.cpp)
// Links a new chunk of node slots into the manager and makes them the free list.
void quarlThreadChunk(DecisionDiagramManager* manager, DdNode** chunk);
DecisionDiagramManager* quarlInitTable(unsigned int numVars, unsigned int numVarsZ,
                                       unsigned int numSlots, unsigned int looseUpTo);
void quarlFreeTable(DecisionDiagramManager* manager);
DdNode* quarlUniqueInterIVO(DecisionDiagramManager* manager, int index, DdNode* T, DdNode* E);
DdNode* quarlUniqueConst(DecisionDiagramManager* manager, void* expression);
DdNode* quarlUniqueInterZdd(DecisionDiagramManager* manager, int index, DdNode* T, DdNode* E);
DdNode* quarlAllocNode(DecisionDiagramManager* manager);
int quarlGarbageCollect(DecisionDiagramManager* manager, int clearCache);
void quarlRehash(DecisionDiagramManager* manager, int level);
void quarlShrinkSubtable(DecisionDiagramManager* manager, int level);
void quarlSlowTableGrowth(DecisionDiagramManager* manager);
int quarlInsertSubtables(DecisionDiagramManager* manager, int n, int level);
int quarlDestroySubtables(DecisionDiagramManager* manager, int n);
int quarlResizeTableZdd(DecisionDiagramManager* manager, int index);
int quarlZddInitUniv(DecisionDiagramManager* manager);
void quarlZddFreeUniv(DecisionDiagramManager* manager);
enum StVisitResult quarlStCountfree(void* key, void* value, void* arg);
// Table internals shared between the unique-table modules.
int quarlResizeTable(DecisionDiagramManager* manager, int index);
void quarlFixLimits(DecisionDiagramManager* manager);
int quarlInitSubtable(DecisionDiagramManager* manager, UniqueSubtable* subtable);
DdNode* quarlChunkFirstNode(DdNode** chunk);
uint64_t quarlChunkBytes(void);
// A new node chunk, not yet linked, or null when memory runs out.
DdNode** quarlNewChunk(DecisionDiagramManager* manager);
// Allocates with the quiet out-of-memory handler in place, for allocations
// whose failure the caller can recover from.
void* quarlAllocQuietly(size_t bytes);

// Computed table, local caches and node hash tables (cache.cpp, local_cache.cpp, hash_table.cpp)
int quarlInitCache(DecisionDiagramManager* manager, unsigned int cacheSize,
                   unsigned int maxCacheSize);
void quarlCacheInsert(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g,
                      DdNode* h, DdNode* data);
void quarlCacheInsert2(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g,
                       DdNode* data);
void quarlCacheInsert1(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* data);
DdNode* quarlCacheLookup(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g,
                         DdNode* h);
DdNode* quarlCacheLookup2(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g);
DdNode* quarlCacheLookup1(DecisionDiagramManager* manager, uintptr_t op, DdNode* f);
DdNode* quarlCacheLookupZdd(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g,
                            DdNode* h);
DdNode* quarlCacheLookup2Zdd(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g);
DdNode* quarlCacheLookup1Zdd(DecisionDiagramManager* manager, uintptr_t op, DdNode* f);
DdNode* quarlConstantLookup(DecisionDiagramManager* manager, uintptr_t op, DdNode* f, DdNode* g,
                            DdNode* h);
void quarlCacheResize(DecisionDiagramManager* manager);
void quarlCacheFlush(DecisionDiagramManager* manager);
int quarlComputeFloorLog2(unsigned int value);
int quarlCacheProfile(DecisionDiagramManager* manager, FILE* stream);
// Drops every entry that refers to a dead node (garbage collection).
void quarlCacheClearDead(DecisionDiagramManager* manager);

LocalCache* quarlLocalCacheInit(DecisionDiagramManager* manager, unsigned int keySize,
                                unsigned int cacheSize, unsigned int maxCacheSize);
void quarlLocalCacheQuit(LocalCache* cache);
void quarlLocalCacheInsert(LocalCache* cache, DdNode** key, DdNode* value);
DdNode* quarlLocalCacheLookup(LocalCache* cache, DdNode** key);
void quarlLocalCacheClearDead(DecisionDiagramManager* manager);
void quarlLocalCacheClearAll(DecisionDiagramManager* manager);

NodeHashTable* quarlHashTableInit(DecisionDiagramManager* manager, unsigned int keySize,
                                  unsigned int initSize);
void quarlHashTableQuit(NodeHashTable* table);
int quarlHashTableInsert(NodeHashTable* table, DdNode** key, DdNode* value, intptr_t count);
int quarlHashTableInsert1(NodeHashTable* table, DdNode* f, DdNode* value, intptr_t count);
int quarlHashTableInsert2(NodeHashTable* table, DdNode* f, DdNode* g, DdNode* value,
                          intptr_t count);
int quarlHashTableInsert3(NodeHashTable* table, DdNode* f, DdNode* g, DdNode* h, DdNode* value,
                          intptr_t count);
DdNode* quarlHashTableLookup(NodeHashTable* table, DdNode** key);
DdNode* quarlHashTableLookup1(NodeHashTable* table, DdNode* f);
DdNode* quarlHashTableLookup2(NodeHashTable* table, DdNode* f, DdNode* g);
DdNode* quarlHashTableLookup3(NodeHashTable* table, DdNode* f, DdNode* g, DdNode* h);

// Reference counting and death row (ref.cpp)
void quarlReclaim(DecisionDiagramManager* manager, DdNode* node);
void quarlReclaimZdd(DecisionDiagramManager* manager, DdNode* node);
void quarlShrinkDeathRow(DecisionDiagramManager* manager);
void quarlClearDeathRow(DecisionDiagramManager* manager);
int quarlIsInDeathRow(DecisionDiagramManager* manager, DdNode* node);
int quarlTimesInDeathRow(DecisionDiagramManager* manager, DdNode* node);

// Consistency checks and profiles (check.cpp)
int quarlHeapProfile(DecisionDiagramManager* manager);
void quarlPrintNode(DdNode* node, FILE* stream);
void quarlPrintVarGroups(DecisionDiagramManager* manager, VariableGroupTreeNode* root, int zdd,
                         int silent);

// BDD recursions (bdd_*.cpp)
DdNode* quarlBddAndRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* quarlBddXorRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* quarlBddIteRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* h);
DdNode* quarlBddExistAbstractRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* cube);
DdNode* quarlBddAndAbstractRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g,
                                 DdNode* cube);
DdNode* quarlBddBooleanDiffRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* var);
DdNode* quarl_bddCubeDiffRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
// Cube difference of two cubes ending in one with zero else-children (the
// BDD constants or the TRUE and FALSE leaves); a zero operand is fatal.
DdNode* quarlCubeDiffRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* one,
                           DdNode* zero, const char* message);
DdNode* quarlBddXorExistAbstractRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g,
                                      DdNode* cube);
DdNode* quarlBddIntersectRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
// 1 when cube is a chain of regular nodes whose else children are zero.
int quarlBddIsPositiveCube(DecisionDiagramManager* manager, DdNode* cube);
// Builds the node of two computed cofactors by the canonical rule.
static inline DdNode* quarlBddMakeNode(DecisionDiagramManager* manager, int index, DdNode* t,
                                       DdNode* e) {
    if (t == e) {
        return t;
    }
    if (is_complement(t)) {
        DdNode* node = quarlUniqueInter(manager, index, complement(t), complement(e));
        return node != nullptr ? complement(node) : nullptr;
    }
    return quarlUniqueInter(manager, index, t, e);
}
// One recursion step: computes the then-result and references it, computes
// the else-result (elseResult receives the then-result) and references it,
// then joins the two. A join that makes them the children of its node
// (Adopts) keeps their references; any other join's result is held while
// both are released. On a failure every result held is released with
// `release` and the step gives null.
template <bool Adopts = true, class Then, class Else, class Join>
inline DdNode* quarlRecurStep(DecisionDiagramManager* manager,
                              void (*release)(DecisionDiagramManager*, DdNode*), Then thenResult,
                              Else elseResult, Join join) {
    DdNode* t = thenResult();
    if (t == nullptr) {
        return nullptr;
    }
    regular(t)->ref_count++;
    DdNode* e = elseResult(t);
    if (e == nullptr) {
        release(manager, t);
        return nullptr;
    }
    regular(e)->ref_count++;
    DdNode* result = join(t, e);
    if (result == nullptr) {
        release(manager, t);
        release(manager, e);
        return nullptr;
    }
    if (Adopts) {
        regular(t)->ref_count--;
        regular(e)->ref_count--;
    } else {
        regular(result)->ref_count++;
        release(manager, t);
        release(manager, e);
        regular(result)->ref_count--;
    }
    return result;
}

// The step of a BDD recursion whose two results become the children of a
// node at index, built by the canonical rule.
template <class Then, class Else>
inline DdNode* quarlBddStep(DecisionDiagramManager* manager, int index, Then thenResult,
                            Else elseResult) {
    return quarlRecurStep(
        manager, Quarl_IterDerefBdd, thenResult, [&](DdNode*) { return elseResult(); },
        [&](DdNode* t, DdNode* e) { return quarlBddMakeNode(manager, index, t, e); });
}

// ADD recursions (add_*.cpp)
DdNode* quarlAddMakeNode(DecisionDiagramManager* manager, int index, DdNode* t, DdNode* e);
// The step of an ADD recursion: t when both results are equal, else a node.
template <class Then, class Else>
inline DdNode* quarlAddStep(DecisionDiagramManager* manager, int index, Then thenResult,
                            Else elseResult) {
    return quarlRecurStep(
        manager, Quarl_RecursiveDeref, thenResult, [&](DdNode*) { return elseResult(); },
        [&](DdNode* t, DdNode* e) { return quarlAddMakeNode(manager, index, t, e); });
}
DdNode* quarl_addOrRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* quarl_addXorRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* quarlAddIteRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* h);
DdNode* quarlAddCmplRecur(DecisionDiagramManager* manager, DdNode* f);
// 1 for a leaf whose expression is a FAILURE node.
int quarlAddIsFailure(DecisionDiagramManager* manager, DdNode* f);
// 1 for a leaf that is neither TRUE, FALSE nor FAILURE.
int quarlAddIsOtherLeaf(DecisionDiagramManager* manager, DdNode* f);
// Reports a leaf of the wrong type; when the report returns, the operation
// fails with ERROR_INVALID_ARGUMENT (the null result).
DdNode* quarlAddTypeError(DecisionDiagramManager* manager, DdNode* leaf);
// The same for the fatal-error callback.
DdNode* quarlFatalError(DecisionDiagramManager* manager, const char* message);
// The two cofactors of a BDD handle, its complement mark applied.
void quarlGetBranches(DdNode* f, DdNode** thenBranch, DdNode** elseBranch);
// Visited marks in the lowest bit of a node's chain link.
static inline int quarlIsMarked(const DdNode* node) {
    return (int)((uintptr_t)node->next & 1);
}
static inline void quarlSetMark(DdNode* node) {
    node->next = (DdNode*)((uintptr_t)node->next | 1);
}
static inline void quarlClearMark(DdNode* node) {
    node->next = (DdNode*)((uintptr_t)node->next & ~(uintptr_t)1);
}
// Clears the marks below a regular node, only through marked nodes.
void ddClearFlag(DdNode* f);
// Counting and enumeration helpers (count.cpp)
int quarlCollectNodes(DdNode* f, st_table* visited);
DdNode** quarlNodeArray(DdNode* f, int* n);
DdNode* quarlBddLiteralSetIntersectionRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g);
DdNode* quarlBddConstrainRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode* quarlBddRestrictRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode* quarlAddRestrictRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode* quarlBddComposeRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* proj);
DdNode* quarlAddComposeRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* proj);

// Not provided by this package: each ends the process.
DdNode* quarlAddBddDoPattern(DecisionDiagramManager* manager, DdNode* f);
DdNode* quarlBddTransfer(DecisionDiagramManager* source, DecisionDiagramManager* destination,
                         DdNode* f);
DdNode* quarlBddNPAndRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode* quarlAddConstrainRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
DdNode* quarlBddLICompaction(DecisionDiagramManager* manager, DdNode* f, DdNode* c);
// Reordering (reorder.cpp, group_sift.cpp, interact.cpp)
// One step of a reordering method; held in a node slot of the free list.
struct ReorderingMove {
    uint32_t x;
    uint32_t y;
    uint32_t flags;
    int32_t size;
    ReorderingMove* next;
};
// Adjacent swaps of the current reordering, process-wide.
extern int ddTotalNumberSwapping;
// Allocates node slots for reordering; replaced by white-box tests.
extern void* (*quarlReorderingAllocator)(size_t bytes);
DdNode* quarlDynamicAllocNode(DecisionDiagramManager* manager);
int quarlSwapInPlace(DecisionDiagramManager* manager, int x, int y);
// Makes sure that count slots are free, so that a level rebuild never fails halfway.
int quarlReserveNodes(DecisionDiagramManager* manager, unsigned int count);
// Puts a node into its table at its ordered place.
void quarlPutInChain(UniqueSubtable* table, DdNode* node);
// The node (index, T, E) of a table, referenced once more; made from a reserved
// slot when absent, counting one more key.
DdNode* quarlFindOrMake(DecisionDiagramManager* manager, UniqueSubtable* table, unsigned int* keys,
                        int index, DdNode* T, DdNode* E);
// Linear transformation of adjacent levels x, y = x + 1: the variable at x
// becomes x XNOR y. The live size, 0 when memory ran out.
int quarlLinearInPlace(DecisionDiagramManager* manager, int x, int y);
int quarlLinearAndSifting(DecisionDiagramManager* manager, int lower, int upper);
int quarlInitLinear(DecisionDiagramManager* manager);
int quarlResizeLinear(DecisionDiagramManager* manager);
// Variable a receives every interaction of variable b.
void quarlUpdateInteractionMatrix(DecisionDiagramManager* manager, int a, int b);
static inline int quarlNextHigh(DecisionDiagramManager*, int x) {
    return x + 1;
}
static inline int quarlNextLow(DecisionDiagramManager*, int x) {
    return x - 1;
}
// The state a reordering method runs in (caches flushed, garbage collected,
// isolated projections counted, the interaction matrix built), and its end;
// Quarl_ReduceHeap brackets every method so, white-box tests do likewise.
int quarlReorderPrepare(DecisionDiagramManager* manager);
void quarlReorderFinish(DecisionDiagramManager* manager);
int quarlSifting(DecisionDiagramManager* manager, int lower, int upper);
// Exchanges the variables at levels x < y by adjacent swaps, stopping early when
// a size passes growth times the smallest seen; the moves are prepended.
struct ReorderSide;
int quarlExchangePair(const ReorderSide& side, int x, int y, double growth,
                      ReorderingMove** moves);
int quarlAnnealing(DecisionDiagramManager* manager, int lower, int upper);
// One jumping move of annealing: the variable at x (at one end of [low, high])
// to the other end, then back unless kept.
int ddJumpingAux(DecisionDiagramManager* manager, int x, int low, int high, double temperature);
int quarlGa(DecisionDiagramManager* manager, int lower, int upper);
// The genetic algorithm's pieces: imposing and sifting row i of the
// population, and the cache keys of orders.
int build_dd(DecisionDiagramManager* manager, int i, int lower, int upper);
// State of the genetic algorithm's one run at a time: levels in the range, the
// population size, the population rows (orders and sizes), the count of each
// distinct order and the cache of orders built (null outside a run).
namespace quarl_ga {
extern int numvars;
extern int popsize;
extern int* storedd;
extern int* repeat;
extern st_table* computed;
} // namespace quarl_ga
int array_hash(const void* key, int n);
int array_compare(const void* a, const void* b);
int quarlExact(DecisionDiagramManager* manager, int lower, int upper);
// Frees a subset table of exact reordering: its row block, then its row pointers.
void freeMatrix(int** matrix);

int quarlBddAlignToZdd(DecisionDiagramManager* manager);
// Reorders the ZDD variables to follow the BDD order, M ZDD variables per BDD
// variable; 1 at once without ZDD variables.
int quarlZddAlignToBdd(DecisionDiagramManager* manager);
int quarlZddTreeSifting(DecisionDiagramManager* manager, int method);
// Window permutation over [low, high]: methods 8 to 10 (2, 3, 4 levels),
// 11 to 13 converging; 1 success, 0 failure.
int quarlWindowReorder(DecisionDiagramManager* manager, int low, int high, int method);
// All orders of levels w .. w + 3; the best stays and its code (1 to 24) is
// returned, 0 on failure.
int ddPermuteWindow4(DecisionDiagramManager* manager, int w);
int ddWindowConv2(DecisionDiagramManager* manager, int low, int high);
int ddWindowConv3(DecisionDiagramManager* manager, int low, int high);
int quarlTreeSifting(DecisionDiagramManager* manager, int method);
// Reordering methods 0 and 1: the manager's automatic method, and none.
const int METHOD_SAME = 0;
const int METHOD_NONE = 1;
// Groups of adjacent levels are rings through group_next: a lone level points to
// itself, the bottom of a group to its top, every other member to the next level.
static inline unsigned int& quarlRingNext(DecisionDiagramManager* manager, int level) {
    return manager->subtables[level].group_next;
}
static inline int quarlAlone(DecisionDiagramManager* manager, int level) {
    return quarlRingNext(manager, level) == (unsigned int)level;
}
int quarlZddSwapInPlace(DecisionDiagramManager* manager, int x, int y);
// Adjacent ZDD swaps of the current ZDD reordering, process-wide.
extern int zddTotalNumberSwapping;
// The term of a level in the lower bounds of group moves: its keys (less an
// isolated projection) when its variable is the moved one or interacts with it;
// quarlBoundTerms sums the terms of levels from .. to.
int quarlBoundTerm(DecisionDiagramManager* manager, int level, int moved);
int quarlBoundTerms(DecisionDiagramManager* manager, int from, int to, int moved);
int quarlZddSymmCheck(DecisionDiagramManager* manager, int x, int y);
int quarlSymmCheck(DecisionDiagramManager* manager, int x, int y);
// The BDD or the ZDD side of a manager, for the reordering code both run: its
// levels, order, swap, size measure and symmetry test. The ZDD side has no
// interaction matrix, so its moves have no lower bounds.
struct ReorderSide {
    DecisionDiagramManager* manager;
    bool zdd;

    UniqueSubtable* table(int level) const {
        return zdd ? &manager->zdd_subtables[level] : &manager->subtables[level];
    }
    unsigned int& ring(int level) const { return table(level)->group_next; }
    bool alone(int level) const { return ring(level) == (unsigned int)level; }
    int index(int level) const { return zdd ? manager->inv_perm_zdd[level] : manager->inv_perm[level]; }
    int level(int index) const { return zdd ? manager->perm_zdd[index] : manager->perm[index]; }
    int levels() const { return zdd ? manager->zdd_size : manager->size; }
    int swap(int x, int y) const {
        return zdd ? quarlZddSwapInPlace(manager, x, y) : quarlSwapInPlace(manager, x, y);
    }
    int size() const {
        return zdd ? (int)manager->zdd_keys
                   : (int)(manager->keys - (unsigned int)manager->isolated_projections);
    }
    int symmetric(int x, int y) const {
        return zdd ? quarlZddSymmCheck(manager, x, y) : quarlSymmCheck(manager, x, y);
    }
    // Swaps of the current reordering, compared with sift_max_swap.
    int swaps() const { return zdd ? zddTotalNumberSwapping : ddTotalNumberSwapping; }
    // The term of a level in the lower bounds of moves (none on the ZDD side).
    int boundTerm(int level, int moved) const {
        return zdd ? 0 : quarlBoundTerm(manager, level, moved);
    }
    int boundTerms(int from, int to, int moved) const {
        return zdd ? 0 : quarlBoundTerms(manager, from, to, moved);
    }
    int bottom(int level) const {
        while ((int)ring(level) > level) {
            level = (int)ring(level);
        }
        return level;
    }
};
static inline ReorderSide quarlBddSide(DecisionDiagramManager* manager) {
    return ReorderSide{manager, false};
}
static inline ReorderSide quarlZddSide(DecisionDiagramManager* manager) {
    return ReorderSide{manager, true};
}
// Exchanges the group ending at x with the group starting at y = x + 1 on a
// side; the size, or 0 after a failed swap. The levels of the last swap go to
// *lastX, *lastY.
int quarlSideGroupMove(const ReorderSide& side, int x, int y, int* lastX, int* lastY);
void quarlSideMakeRing(const ReorderSide& side, int top, int bottom);
int quarlGroupBottom(DecisionDiagramManager* manager, int level);
void quarlMakeRing(DecisionDiagramManager* manager, int top, int bottom);
// Exchanges the group ending at x with the group starting at y = x + 1; the live
// size, or 0 after a failed swap. The levels of the last swap go to *lastX, *lastY.
int quarlGroupMove(DecisionDiagramManager* manager, int x, int y, int* lastX, int* lastY);
int quarlSymmSifting(DecisionDiagramManager* manager, int lower, int upper);
int quarlSymmSiftingConv(DecisionDiagramManager* manager, int lower, int upper);
// Symmetric sifting on either side.
// Undoes the swaps of a move list, newest first, back to the newest position
// of the smallest size among s0 and the moves.
int quarlSiftingBackward(const ReorderSide& side, int s0, ReorderingMove* moves);
// Random pairwise exchange (methods 2 and 3) on either side.
int quarlSideSwapping(const ReorderSide& side, int lower, int upper, int method);
// Brings a group tree's first levels up to date with the order, a parent taking
// the first level of a child that starts above it.
void quarlFixTree(const ReorderSide& side, VariableGroupTreeNode* node);
// Visits a chain of sibling groups for tree sifting: the children of a group
// before the group, groups of one variable without children skipped.
template <class Reorder> int quarlVisitGroups(VariableGroupTreeNode* group, Reorder reorder) {
    for (; group != nullptr; group = group->next_sibling) {
        if (group->first_child != nullptr) {
            if (!quarlVisitGroups(group->first_child, reorder)) {
                return 0;
            }
        } else if (group->size <= 1) {
            continue;
        }
        if (!reorder(group)) {
            return 0;
        }
    }
    return 1;
}
int quarlSideSymmSifting(const ReorderSide& side, int lower, int upper, bool converge);
void quarlSideSymmProfile(const ReorderSide& side, int lower, int upper);
int quarlSymmCheck(DecisionDiagramManager* manager, int x, int y);
int ddSecDiffCheck(DecisionDiagramManager* manager, int x, int y);
int ddVarGroupCheck(DecisionDiagramManager* manager, int x, int y);
// A move record from the node free list, or null; given back with quarlFreeMoves.
ReorderingMove* quarlNewMove(DecisionDiagramManager* manager, int x, int y, unsigned int flags,
                             int size, ReorderingMove* next);
void quarlFreeMoves(DecisionDiagramManager* manager, ReorderingMove* moves);
// Puts a new move record in front of *moves; 0 when no record can be had.
int quarlPushMove(DecisionDiagramManager* manager, int x, int y, unsigned int flags, int size,
                  ReorderingMove** moves);
// Gives the nodes of a level that nothing refers to back to the free list,
// lowering their children's counts; end is the level's chain end.
void quarlFreeUnreferenced(DecisionDiagramManager* manager, UniqueSubtable* table, DdNode* end,
                           unsigned int* keys);
// Live size: keys less the projections held only by the manager.
static inline int quarlLiveSize(DecisionDiagramManager* manager) {
    return (int)(manager->keys - (unsigned int)manager->isolated_projections);
}
// Keys of a level, less one when its projection is held only by the manager.
int quarlLevelKeys(DecisionDiagramManager* manager, int level);
int quarlInitInteract(DecisionDiagramManager* manager);
int quarlInteractionWords(int n);
void quarlSetInteract(DecisionDiagramManager* manager, int x, int y);
int quarlTestInteract(DecisionDiagramManager* manager, int x, int y);
// Stable order of the variable indices by decreasing count.
void quarlSortByCount(int* indices, const int* count, int n);

// Ends the process for an operation this package does not provide.
[[noreturn]] void quarlNotProvided(const char* file, int line, const char* function);

#endif
