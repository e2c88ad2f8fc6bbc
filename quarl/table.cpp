// Unique table: creation and release of the tables, hash-consing of internal
// nodes and leaves, node allocation and table growth.
#include "quarl/mm.h"
#include "quarl/mtr.h"
#include "quarl/quarl_int.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace {

// These factors multiply the total slot count to give min_dead, the dead-node count beyond which
// an overfull subtable is collected instead of enlarged. With 1000 slots they give 4000, 1000 and
// 200, so a smaller factor means earlier collections and slower growth.
const double GC_FRACTION_HIGH = 4.0;
const double GC_FRACTION_LOW = 1.0;
const double GC_FRACTION_MIN = 0.2;

inline uint32_t nodeHash(const DdNode* T, const DdNode* E, int shift) {
    return quarlNodeHash(T, E, shift);
}

// Leaves are hashed by the pointer itself, with both 32-bit halves mixed in. The shift keeps the
// top bits of the 32-bit product: a table of 8 slots has shift 29, which leaves 3 bits and a
// position from 0 to 7.
inline uint32_t leafHash(const void* value, int shift) {
    uintptr_t word = (uintptr_t)value;
    // Widening to 64 bits first keeps the shift by 32 defined even where uintptr_t has just 32
    // bits; the high half is then 0.
    uint32_t high = (uint32_t)((uint64_t)word >> 32);
    return (((uint32_t)word * DD_P1 + high) * DD_P2) >> shift;
}

// Yields the address of a link, not a node: either the link that points to the matching node or
// the one in front of which a new node belongs. Callers can therefore test and insert through the
// same pointer, but must search again once the chain may have changed.
inline DdNode** findInChain(DdNode** bucket, DdNode* T, DdNode* E) {
    return quarlFindInChain(bucket, T, E);
}

} // namespace

// Puts a raw chunk on the manager's chunk list, using its first word as the link, and strings its
// nodes into a free list. The old free list is overwritten, not appended to, so call this when
// free_nodes is empty; otherwise the nodes on it are lost.
void quarlThreadChunk(DecisionDiagramManager* manager, DdNode** chunk) {
    *chunk = (DdNode*)manager->memory_chunks;
    manager->memory_chunks = chunk;
    manager->memory_in_use += quarlChunkBytes();
    DdNode* nodes = quarlChunkFirstNode(chunk);
    for (int i = 0; i < DD_MEM_CHUNK; i++) {
        nodes[i].ref_count = 0;
        nodes[i].next = i + 1 < DD_MEM_CHUNK ? &nodes[i + 1] : nullptr;
    }
    manager->free_nodes = nodes;
}

namespace {

int floorLog2(unsigned int value) {
    return quarlComputeFloorLog2(value);
}

} // namespace

void Quarl_OutOfMem(size_t size) {
    fflush(stdout);
    fprintf(stderr, "\nunable to allocate %lu bytes\n", (unsigned long)size);
}

// Swaps the global out-of-memory hook for one that just prints, so that a failed request comes
// back as null and the caller can fall back to something cheaper. The previous hook is restored
// whether or not the request succeeded.
void* quarlAllocQuietly(size_t bytes) {
    MMoutOfMemoryHook saved = MMoutOfMemory;
    MMoutOfMemory = Quarl_OutOfMem;
    void* memory = MMalloc(bytes);
    MMoutOfMemory = saved;
    return memory;
}

namespace {

// Node chunks are carved from aligned blocks of one huge page each: nodes are
// reached at random, and with small pages most of those loads would also
// miss the address translation cache.
const size_t BLOCK_BYTES = (size_t)2 << 20;
// The block's first bytes hold its link and its end.
const size_t BLOCK_HEADER = 32;

// Sits in the block's own first bytes, so it has to fit within BLOCK_HEADER. Chunks begin after
// the header, which is why a chunk address is strictly greater than its block's address.
struct NodeBlock {
    NodeBlock* next;
    char* end;
};

// The block that holds chunk, or null for a chunk allocated on its own.
NodeBlock* blockOf(DecisionDiagramManager* manager, DdNode** chunk) {
    for (NodeBlock* block = (NodeBlock*)manager->node_blocks; block != nullptr;
         block = block->next) {
        uintptr_t address = (uintptr_t)chunk;
        if (address > (uintptr_t)block && address < (uintptr_t)block->end) {
            return block;
        }
    }
    return nullptr;
}

} // namespace

// Hands out the next piece of the current block, opening a new block when the remainder is too
// short; that remainder then stays unused. The chunk comes back uninitialised and uncounted:
// quarlThreadChunk links it and adds its bytes to memory_in_use. Null is returned when neither a
// block nor a separate chunk can be allocated.
DdNode** quarlNewChunk(DecisionDiagramManager* manager) {
    size_t bytes = (size_t)quarlChunkBytes();
    // The null test covers the first call, before there is a block, and keeps the subtraction from
    // being evaluated on null pointers.
    if (manager->block_cursor == nullptr ||
        (size_t)(manager->block_end - manager->block_cursor) < bytes) {
        void* memory = nullptr;
        // Alignment equals size, 2 << 20 = 2097152 bytes, so a block covers exactly one aligned 2
        // MiB region that a single huge page can back.
        if (posix_memalign(&memory, BLOCK_BYTES, BLOCK_BYTES) != 0) {
            // No block to be had: a chunk of its own, as small as it can be.
            return (DdNode**)quarlAllocQuietly(bytes);
        }
#ifdef MADV_HUGEPAGE
        (void)madvise(memory, BLOCK_BYTES, MADV_HUGEPAGE);
#endif
        NodeBlock* block = (NodeBlock*)memory;
        // The new block goes to the head of node_blocks, through which blockOf recognises its
        // chunks and quarlFreeTable releases it.
        block->next = (NodeBlock*)manager->node_blocks;
        block->end = (char*)memory + BLOCK_BYTES;
        manager->node_blocks = block;
        manager->block_cursor = (char*)memory + BLOCK_HEADER;
        manager->block_end = block->end;
    }
    DdNode** chunk = (DdNode**)manager->block_cursor;
    manager->block_cursor += bytes;
    return chunk;
}

// The units have to cover the link word, the alignment gap behind it and DD_MEM_CHUNK nodes, since
// quarlThreadChunk writes to all of those. The cast makes the product 64 bits wide.
uint64_t quarlChunkBytes(void) {
    return (uint64_t)DD_CHUNK_UNITS * sizeof(DdNode);
}

// Skips the link word and rounds up to a multiple of the node size. If a node took 32 bytes and a
// pointer 8, a chunk at 0x1020 would give 0x1028, then 0x1047 after adding 31, and 0x1040 after
// masking. The mask works only while sizeof(DdNode) is a power of two.
DdNode* quarlChunkFirstNode(DdNode** chunk) {
    uintptr_t start = (uintptr_t)chunk + sizeof(DdNode*);
    start = (start + sizeof(DdNode) - 1) & ~(uintptr_t)(sizeof(DdNode) - 1);
    return (DdNode*)start;
}

// Builds an empty BDD level. The bucket array is obtained before the subtable is touched, so on
// failure the caller's structure is unchanged. Any earlier bucket array must already have been
// released or moved elsewhere, because its pointer is overwritten here.
int quarlInitSubtable(DecisionDiagramManager* manager, UniqueSubtable* subtable) {
    DdNode** buckets = (DdNode**)MMalloc(manager->initial_slots * sizeof(DdNode*));
    if (buckets == nullptr) {
        return 0;
    }
    for (unsigned int j = 0; j < manager->initial_slots; j++) {
        // Chains of BDD levels end at the manager's chain_end node rather than at null, so a
        // search can read the children of whatever it stops at without a null test.
        buckets[j] = &manager->chain_end;
    }
    memset(subtable, 0, sizeof(*subtable));
    subtable->buckets = buckets;
    subtable->slots = manager->initial_slots;
    // Positions are the top bits of a 32-bit hash, so the shift follows from the slot count, which
    // must be a power of two. With 256 slots the shift is 32 - 8 = 24 and the level may hold 1024
    // keys before it is collected or enlarged.
    subtable->shift = 32 - floorLog2(manager->initial_slots);
    subtable->max_keys = 4 * manager->initial_slots;
    return 1;
}

// Derives the collection threshold and the cache limits from the current slot total, so it has to
// run after slots has changed. It may also enlarge the cache.
void quarlFixLimits(DecisionDiagramManager* manager) {
    manager->min_dead = (unsigned int)(manager->gc_fraction * (double)manager->slots);
    int64_t bound = manager->max_cache_hard;
    if ((int64_t)4 * manager->slots < bound) {
        bound = (int64_t)4 * manager->slots;
    }
    // The slack is what would remain under the bound after doubling the cache, so a negative value
    // forbids doubling. With 4096 slots, 1024 cache slots and a high hard limit it is 16384 - 2048
    // = 14336; as 1024 is also below 4096 / 2, the cache is resized.
    manager->cache_slack = (int)(bound - (int64_t)2 * manager->cache_slots);
    if (manager->cache_slots < manager->slots / 2 && manager->cache_slack >= 0) {
        quarlCacheResize(manager);
    }
}

// Allocates the manager and its empty tables. Zeroing the manager first lets quarlFreeTable undo a
// partly built one, since it steers by null pointers and by size and zdd_size. The variable array,
// the operation cache and the node chunks are left null here.
DecisionDiagramManager* quarlInitTable(unsigned int numVars, unsigned int numVarsZ,
                                       unsigned int numSlots, unsigned int looseUpTo) {
    DecisionDiagramManager* manager =
        (DecisionDiagramManager*)MMalloc(sizeof(DecisionDiagramManager));
    if (manager == nullptr) {
        return nullptr;
    }
    memset((void*)manager, 0, sizeof(*manager));
    manager->out = stdout;
    manager->err = stderr;
    manager->error_code = ERROR_NONE;

    unsigned int initialSlots = 8;
    // Rounds the request up to a power of two, at least 8, which the shift computation relies on.
    // A request for 100 slots gives 128.
    while (initialSlots < numSlots) {
        initialSlots <<= 1;
    }
    manager->initial_slots = initialSlots;
    manager->size = (int)numVars;
    manager->zdd_size = (int)numVarsZ;
    manager->max_size = manager->size > 10 ? manager->size : 10;
    manager->max_size_zdd = manager->zdd_size > 10 ? manager->zdd_size : 10;
    // The total covers the BDD levels, the ZDD levels and the table of leaves. With 3 BDD
    // variables, 2 ZDD variables and 256 slots it is 256 * 6 = 1536, and min_dead starts at 6144.
    manager->slots = initialSlots * (numVars + numVarsZ + 1);
    manager->max_live = 0xFFFFFFFFu;
    manager->gc_fraction = GC_FRACTION_HIGH;
    manager->min_dead = (unsigned int)(GC_FRACTION_HIGH * manager->slots);
    manager->gc_enabled = 1;
    manager->loose_up_to = looseUpTo;
    manager->epsilon = ~(uintptr_t)0;
    manager->sift_max_var = 1000;
    manager->sift_max_swap = 2000000;
    manager->max_growth = 1.2;
    manager->max_growth_alternate = 2.4;
    manager->autodyn_method = 4;
    manager->autodyn_method_zdd = 4;
    manager->next_reordering = 4004;
    // Used as a mask on the dead count in the reordering tests. All ones subtracts the dead nodes
    // from the keys; a mask of 0 would count them as if they were live.
    manager->count_dead = 0xFFFFFFFFu;
    manager->groupcheck = 7;
    manager->max_memory_hard = 9223372036854775807ull;

    int maxSize = manager->max_size;
    int maxSizeZ = manager->max_size_zdd;
    int stackSize = (maxSize > maxSizeZ ? maxSize : maxSizeZ) + 1;
    unsigned int depth = 1;
    // The death row length is the largest power of two not above a quarter of looseUpTo: 1000
    // gives 250, then 128. A power of two lets death_row_mask, here 127, wrap an index with a
    // bitwise and.
    int logDepth = floorLog2(looseUpTo / 4);
    depth <<= logDepth;

    manager->subtables = (UniqueSubtable*)MMalloc(maxSize * sizeof(UniqueSubtable));
    manager->zdd_subtables = (UniqueSubtable*)MMalloc(maxSizeZ * sizeof(UniqueSubtable));
    manager->perm = (int*)MMalloc(maxSize * sizeof(int));
    manager->inv_perm = (int*)MMalloc(maxSize * sizeof(int));
    manager->perm_zdd = (int*)MMalloc(maxSizeZ * sizeof(int));
    manager->inv_perm_zdd = (int*)MMalloc(maxSizeZ * sizeof(int));
    manager->stack = (DdNode**)MMalloc(stackSize * sizeof(DdNode*));
    manager->death_row = (DdNode**)MMalloc(depth * sizeof(DdNode*));
    manager->constants.buckets = (DdNode**)MMalloc(initialSlots * sizeof(DdNode*));
    if (manager->subtables == nullptr || manager->zdd_subtables == nullptr ||
        manager->perm == nullptr || manager->inv_perm == nullptr || manager->perm_zdd == nullptr ||
        manager->inv_perm_zdd == nullptr || manager->stack == nullptr ||
        manager->death_row == nullptr || manager->constants.buckets == nullptr) {
        // The subtable arrays are still uninitialised at this point. With both sizes at 0,
        // quarlFreeTable does not read bucket pointers from them.
        manager->size = 0;
        manager->zdd_size = 0;
        quarlFreeTable(manager);
        return nullptr;
    }
    memset(manager->subtables, 0, maxSize * sizeof(UniqueSubtable));
    memset(manager->zdd_subtables, 0, maxSizeZ * sizeof(UniqueSubtable));
    manager->stack[0] = nullptr;
    manager->death_row_depth = (int)depth;
    manager->death_row_mask = (int)depth - 1;
    for (unsigned int i = 0; i < depth; i++) {
        manager->death_row[i] = nullptr;
    }

    for (int i = 0; i < manager->size; i++) {
        if (!quarlInitSubtable(manager, &manager->subtables[i])) {
            // Levels 0 to i - 1 own bucket arrays, so size is cut to i before the release. No ZDD
            // level has been built yet, hence the 0.
            manager->size = i;
            manager->zdd_size = 0;
            quarlFreeTable(manager);
            return nullptr;
        }
    }
    for (int i = 0; i < maxSize; i++) {
        manager->perm[i] = i;
        manager->inv_perm[i] = i;
    }
    // ZDD levels are set up by hand because their chains end at null, whereas quarlInitSubtable
    // would end them at chain_end.
    for (int i = 0; i < manager->zdd_size; i++) {
        UniqueSubtable* subtable = &manager->zdd_subtables[i];
        subtable->buckets = (DdNode**)MMalloc(initialSlots * sizeof(DdNode*));
        if (subtable->buckets == nullptr) {
            manager->zdd_size = i;
            quarlFreeTable(manager);
            return nullptr;
        }
        memset(subtable->buckets, 0, initialSlots * sizeof(DdNode*));
        subtable->slots = initialSlots;
        subtable->shift = 32 - floorLog2(initialSlots);
        subtable->max_keys = 4 * initialSlots;
    }
    for (int i = 0; i < maxSizeZ; i++) {
        manager->perm_zdd[i] = i;
        manager->inv_perm_zdd[i] = i;
    }
    memset(manager->constants.buckets, 0, initialSlots * sizeof(DdNode*));
    manager->constants.slots = initialSlots;
    manager->constants.shift = 32 - floorLog2(initialSlots);
    manager->constants.max_keys = 4 * initialSlots;

    manager->memory_in_use =
        sizeof(DecisionDiagramManager) +
        (uint64_t)(maxSize + maxSizeZ) * (sizeof(UniqueSubtable) + 2 * sizeof(int)) +
        (uint64_t)(manager->size + 1) * initialSlots * sizeof(DdNode*) +
        (uint64_t)stackSize * sizeof(DdNode*) + (uint64_t)depth * sizeof(DdNode*);
    return manager;
}

// Releases whatever a complete or partly built manager owns. The ZDD universe goes first, since
// dropping its references still needs the nodes and subtables. The chunk list must be walked
// before the blocks are freed, because the links lie inside the chunks and blockOf reads the block
// headers.
void quarlFreeTable(DecisionDiagramManager* manager) {
    if (manager->memory_reserve != nullptr) {
        MMfree(manager->memory_reserve);
        manager->memory_reserve = nullptr;
    }
    if (manager->zdd_universe != nullptr) {
        quarlZddFreeUniv(manager);
    }
    DdNode** chunk = manager->memory_chunks;
    while (chunk != nullptr) {
        DdNode** next = (DdNode**)*chunk;
        // A chunk carved from a block goes away with that block. One that quarlNewChunk or
        // quarlAllocNode allocated separately has to be released by itself.
        if (blockOf(manager, chunk) == nullptr) {
            MMfree(chunk);
        }
        chunk = next;
    }
    while (manager->node_blocks != nullptr) {
        NodeBlock* block = (NodeBlock*)manager->node_blocks;
        manager->node_blocks = block->next;
        // Blocks come from posix_memalign and so are returned with free, not MMfree. The list head
        // was advanced first because the link is stored in the block being released.
        free(block);
    }
    if (manager->subtables != nullptr) {
        for (int i = 0; i < manager->size; i++) {
            MMfree(manager->subtables[i].buckets);
        }
    }
    if (manager->zdd_subtables != nullptr) {
        for (int i = 0; i < manager->zdd_size; i++) {
            MMfree(manager->zdd_subtables[i].buckets);
        }
    }
    MMfree(manager->constants.buckets);
    MMfree(manager->subtables);
    MMfree(manager->zdd_subtables);
    MMfree(manager->cache_memory);
    MMfree(manager->perm);
    MMfree(manager->inv_perm);
    MMfree(manager->perm_zdd);
    MMfree(manager->inv_perm_zdd);
    MMfree(manager->vars);
    MMfree(manager->variable_map);
    MMfree(manager->stack);
    MMfree(manager->death_row);
    if (manager->tree != nullptr) {
        Mtr_FreeTree(manager->tree);
    }
    if (manager->zdd_tree != nullptr) {
        Mtr_FreeTree(manager->zdd_tree);
    }
    MMfree(manager->linear_matrix);
    MMfree(manager->interaction_matrix);
    // The array holds the addresses of the four list heads, so popping a hook updates the
    // manager's own field.
    ReorderingHook** lists[4] = {&manager->pre_gc_hooks, &manager->post_gc_hooks,
                                 &manager->pre_reordering_hooks, &manager->post_reordering_hooks};
    for (ReorderingHook** list : lists) {
        while (*list != nullptr) {
            ReorderingHook* hook = *list;
            *list = hook->next;
            MMfree(hook);
        }
    }
    MMfree(manager);
}

// Returns the one node for (index, T, E), creating it if needed. T must be a regular pointer,
// while E may be complemented. The caller should hold references on both children, because a
// collection or reordering can run before the node is linked in. The result carries no reference
// yet. Null means failure or, when reordered is 1, that the caller must start over.
DdNode* quarlUniqueInter(DecisionDiagramManager* manager, int index, DdNode* T, DdNode* E) {
    if ((unsigned int)index >= (unsigned int)manager->size) {
        if (!quarlResizeTable(manager, index)) {
            return nullptr;
        }
    }
    int level = manager->perm[index];
    UniqueSubtable* subtable = &manager->subtables[level];
    DdNode** previous = findInChain(&subtable->buckets[nodeHash(T, E, subtable->shift)], T, E);
    DdNode* looking = *previous;
    if (looking->then_child == T && looking->else_child == E) {
        // A count of 0 marks a dead node that is still in the table; it has to be revived before
        // it is handed out again.
        if (looking->ref_count == 0) {
            quarlReclaim(manager, looking);
        }
        return looking;
    }

    // The test counts live nodes unless count_dead is 0. With the initial threshold of 4004, 5000
    // keys of which 1200 are dead give 3800 and no reordering.
    if (manager->autodyn &&
        manager->keys - (manager->dead & manager->count_dead) >= manager->next_reordering) {
        // Only a reordering that actually ran makes the caller start over; one
        // that had nothing to do lets the node be created.
        manager->reordered = 0;
        // A reordered value of 2 tells callers that the reordering failed, as opposed to 1, which
        // asks for a restart.
        if (Quarl_ReduceHeap(manager, manager->autodyn_method, 10) == 0) {
            manager->reordered = 2;
            return nullptr;
        }
        if (manager->reordered == 1) {
            return nullptr;
        }
        // The reordering call may have rearranged levels and chains even without asking for a
        // restart, so level, subtable and link are all looked up afresh.
        level = manager->perm[index];
        subtable = &manager->subtables[level];
        previous = findInChain(&subtable->buckets[nodeHash(T, E, subtable->shift)], T, E);
    }

    if (subtable->keys > subtable->max_keys) {
        // Collecting is preferred when enough nodes are dead overall, or when half that many are
        // and this level is almost entirely dead. With min_dead 6144, 4000 dead nodes lead to a
        // collection if over 95 percent of this level's keys are dead, and to enlargement
        // otherwise.
        if (manager->gc_enabled && (manager->dead > manager->min_dead ||
                                    (manager->dead > manager->min_dead / 2 &&
                                     (double)subtable->dead > 0.95 * (double)subtable->keys))) {
            (void)quarlGarbageCollect(manager, 1);
        } else {
            quarlRehash(manager, level);
        }
        previous = findInChain(&subtable->buckets[nodeHash(T, E, subtable->shift)], T, E);
    }

    // quarlAllocNode may collect garbage, which can unlink the node that previous points into.
    // Comparing the collection counter before and after repeats the search just when that
    // happened.
    int collections = manager->garbage_collections;
    DdNode* node = quarlAllocNode(manager);
    if (node == nullptr) {
        return nullptr;
    }
    manager->keys++;
    subtable->keys++;
    if (collections != manager->garbage_collections) {
        previous = findInChain(&subtable->buckets[nodeHash(T, E, subtable->shift)], T, E);
    }
    node->index = (uint32_t)index;
    node->ref_count = 0;
    node->then_child = T;
    node->else_child = E;
    // Inserting at the link found by the search keeps the chain sorted, which the search and the
    // splitting in quarlRehash depend on.
    node->next = *previous;
    *previous = node;
    T->ref_count++;
    regular(E)->ref_count++;
    return node;
}

// Computes if-then-else on the variable of this index instead of building the node directly, so T
// and E may depend on variables above it in the order. The result is referenced while var is
// released, then goes back unreferenced, as from quarlUniqueInter.
DdNode* quarlUniqueInterIVO(DecisionDiagramManager* manager, int index, DdNode* T, DdNode* E) {
    DdNode* one = manager->true_leaf;
    DdNode* var = quarlUniqueInter(manager, index, one, complement(one));
    if (var == nullptr) {
        return nullptr;
    }
    Quarl_Ref(var);
    DdNode* result = quarlBddIteRecur(manager, var, T, E);
    if (result == nullptr) {
        Quarl_RecursiveDeref(manager, var);
        return nullptr;
    }
    Quarl_Ref(result);
    Quarl_RecursiveDeref(manager, var);
    Quarl_Deref(result);
    return result;
}

// Leaves are told apart by the address of the expression, not its contents, so equal expressions
// must already share one address to share a leaf. Growth or collection comes before the position
// is computed, because quarlRehash changes the shift.
DdNode* quarlUniqueConst(DecisionDiagramManager* manager, void* expression) {
    UniqueSubtable* table = &manager->constants;
    if (table->keys > table->max_keys) {
        if (manager->gc_enabled && (manager->dead > manager->min_dead ||
                                    10.0 * (double)table->dead > 9.0 * (double)table->keys)) {
            (void)quarlGarbageCollect(manager, 1);
        } else {
            quarlRehash(manager, (int)CONST_INDEX);
        }
    }
    uint32_t position = leafHash(expression, table->shift);
    for (DdNode* looking = table->buckets[position]; looking != nullptr; looking = looking->next) {
        if (looking->leaf_value == expression) {
            if (looking->ref_count == 0) {
                quarlReclaim(manager, looking);
            }
            return looking;
        }
    }
    manager->keys++;
    table->keys++;
    DdNode* node = quarlAllocNode(manager);
    if (node == nullptr) {
        // Keep the key counts true: nothing was added.
        manager->keys--;
        table->keys--;
        return nullptr;
    }
    node->index = CONST_INDEX;
    node->ref_count = 0;
    node->leaf_value = expression;
    node->else_child = nullptr;
    node->next = table->buckets[position];
    table->buckets[position] = node;
    return node;
}

namespace {

// Rehashes a full ZDD level: doubles it until it holds at most four nodes per bucket.
void rehashZdd(DecisionDiagramManager* manager, int level) {
    UniqueSubtable* subtable = &manager->zdd_subtables[level];
    if (manager->slots > manager->loose_up_to) {
        manager->min_dead = manager->slots;
        manager->gc_fraction = GC_FRACTION_LOW;
    }
    unsigned int oldSlots = subtable->slots;
    unsigned int slots = oldSlots;
    int shift = subtable->shift;
    // Doubles at least once and stops as soon as four keys per slot suffice. From 256 slots, 5000
    // keys lead through 512 and 1024 to 2048 slots, and the shift drops by 3 in step.
    do {
        slots <<= 1;
        shift--;
    } while (slots * 4 < subtable->keys);
    DdNode** buckets = (DdNode**)quarlAllocQuietly(slots * sizeof(DdNode*));
    if (buckets == nullptr) {
        fprintf(manager->err, "Unable to resize ZDD subtable %d for lack of memory.\n", level);
        (void)quarlGarbageCollect(manager, 1);
        // The old table stays in use with longer chains. Doubling the limits keeps the following
        // insertions from retrying the same allocation at once.
        for (int i = 0; i < manager->zdd_size; i++) {
            manager->zdd_subtables[i].max_keys <<= 1;
        }
        return;
    }
    for (unsigned int j = 0; j < slots; j++) {
        buckets[j] = nullptr;
    }
    for (unsigned int j = 0; j < oldSlots; j++) {
        DdNode* node = subtable->buckets[j];
        while (node != nullptr) {
            DdNode* next = node->next;
            // Nodes are relinked in place at the head of their new chains. This may reverse their
            // order, which does no harm because ZDD chains are unsorted and searched to the end.
            uint32_t position = nodeHash(node->then_child, node->else_child, shift);
            node->next = buckets[position];
            buckets[position] = node;
            node = next;
        }
    }
    MMfree(subtable->buckets);
    subtable->buckets = buckets;
    subtable->slots = slots;
    subtable->shift = shift;
    subtable->max_keys = slots * 4;
    manager->memory_in_use += (uint64_t)(slots - oldSlots) * sizeof(DdNode*);
    manager->slots += slots - oldSlots;
    quarlFixLimits(manager);
}

} // namespace

// ZDD counterpart of quarlUniqueInter. Chains are null-ended, and both children must be regular
// pointers since their counts are raised directly. No reduction rule is applied: the pair is
// stored as given, even when T equals E.
DdNode* quarlUniqueInterZdd(DecisionDiagramManager* manager, int index, DdNode* T, DdNode* E) {
    if (index >= manager->zdd_size) {
        if (!quarlResizeTableZdd(manager, index)) {
            return nullptr;
        }
    }
    int level = manager->perm_zdd[index];
    UniqueSubtable* subtable = &manager->zdd_subtables[level];
    if (subtable->keys > subtable->max_keys) {
        if (manager->gc_enabled && (manager->zdd_dead > manager->min_dead ||
                                    10.0 * (double)subtable->dead > 9.0 * (double)subtable->keys)) {
            (void)quarlGarbageCollect(manager, 1);
        } else {
            rehashZdd(manager, level);
        }
    }
    uint32_t position = nodeHash(T, E, subtable->shift);
    for (DdNode* looking = subtable->buckets[position]; looking != nullptr;
         looking = looking->next) {
        if (looking->then_child == T && looking->else_child == E) {
            if (looking->ref_count == 0) {
                quarlReclaimZdd(manager, looking);
            }
            return looking;
        }
    }
    if (manager->autodyn_zdd &&
        manager->zdd_keys - (manager->zdd_dead & manager->count_dead) >= manager->next_reordering) {
        manager->reordered = 0;
        if (Quarl_zddReduceHeap(manager, manager->autodyn_method_zdd, 10) == 0) {
            manager->reordered = 2;
            return nullptr;
        }
        if (manager->reordered == 1) {
            return nullptr;
        }
        level = manager->perm_zdd[index];
        subtable = &manager->zdd_subtables[level];
    }
    DdNode* node = quarlAllocNode(manager);
    if (node == nullptr) {
        return nullptr;
    }
    manager->zdd_keys++;
    subtable->keys++;
    // The position is recomputed because the level may have been resized or moved since the
    // search.
    position = nodeHash(T, E, subtable->shift);
    node->index = (uint32_t)index;
    node->ref_count = 0;
    node->then_child = T;
    node->else_child = E;
    node->next = subtable->buckets[position];
    subtable->buckets[position] = node;
    T->ref_count++;
    E->ref_count++;
    return node;
}

// Pops a node from the free list and, when that is empty, works through ever more costly remedies:
// a collection, a new chunk, another collection, and finally the memory reserve. The returned node
// still has stale fields; filling it in and counting its key are the caller's job.
DdNode* quarlAllocNode(DecisionDiagramManager* manager) {
    if (manager->free_nodes == nullptr) {
        if ((manager->keys - manager->dead) + (manager->zdd_keys - manager->zdd_dead) >
            manager->max_live) {
            manager->error_code = ERROR_TOO_MANY_NODES;
            return nullptr;
        }
        // Once the reserve is gone or the hard limit is passed, reusing dead nodes is tried before
        // asking for memory. The hard limit refuses the request only if that collection freed
        // nothing.
        if (manager->memory_reserve == nullptr ||
            manager->memory_in_use > manager->max_memory_hard) {
            (void)quarlGarbageCollect(manager, 1);
            if (manager->free_nodes == nullptr &&
                manager->memory_in_use > manager->max_memory_hard) {
                manager->error_code = ERROR_MEMORY_LIMIT;
                return nullptr;
            }
        }
        if (manager->free_nodes == nullptr) {
            uint64_t bytes = quarlChunkBytes();
            DdNode** chunk = quarlNewChunk(manager);
            if (chunk == nullptr) {
                (void)quarlGarbageCollect(manager, 1);
                if (manager->free_nodes == nullptr) {
                    if (manager->memory_reserve != nullptr) {
                        // Giving up the reserve may free enough memory for one more chunk. Growth
                        // is slowed at the same moment, as there is no second reserve to fall back
                        // on.
                        MMfree(manager->memory_reserve);
                        manager->memory_reserve = nullptr;
                        quarlSlowTableGrowth(manager);
                        chunk = (DdNode**)MMalloc(bytes);
                    }
                    if (chunk == nullptr) {
                        if (MMoutOfMemory != nullptr) {
                            MMoutOfMemory(bytes);
                        }
                        manager->error_code = ERROR_OUT_OF_MEMORY;
                        return nullptr;
                    }
                }
            }
            // The chunk is still null when the collection refilled the free list; threading is
            // skipped then, which keeps that list.
            if (chunk != nullptr) {
                quarlThreadChunk(manager, chunk);
            }
        }
    }
    manager->allocated++;
    DdNode* node = manager->free_nodes;
    manager->free_nodes = node->next;
    // The next allocation reads the new head: fetch it while this node is filled.
    __builtin_prefetch(manager->free_nodes, 1);
    return node;
}

// Doubles one BDD level, or the leaf table when level is CONST_INDEX. It can return without
// enlarging anything, after a useful collection or a failed allocation, so callers must not assume
// that a limit has been met. They search again in either case.
void quarlRehash(DecisionDiagramManager* manager, int level) {
    if (manager->gc_fraction == GC_FRACTION_HIGH && manager->slots > manager->loose_up_to) {
        manager->gc_fraction = GC_FRACTION_LOW;
        manager->min_dead = manager->slots;
    }
    // Above the soft memory limit the collection threshold drops once to its lowest setting. If
    // the collection then frees any node, doubling is put off until a later insertion finds the
    // level overfull again.
    if (manager->gc_fraction != GC_FRACTION_MIN && manager->memory_in_use > manager->max_memory) {
        manager->gc_fraction = GC_FRACTION_MIN;
        manager->min_dead = (unsigned int)(GC_FRACTION_MIN * (double)manager->slots);
        quarlShrinkDeathRow(manager);
        if (quarlGarbageCollect(manager, 1) > 0) {
            return;
        }
    }

    unsigned int oldSlots;
    if ((unsigned int)level != CONST_INDEX) {
        UniqueSubtable* subtable = &manager->subtables[level];
        oldSlots = subtable->slots;
        unsigned int slots = oldSlots << 1;
        DdNode** buckets = (DdNode**)quarlAllocQuietly(slots * sizeof(DdNode*));
        if (buckets == nullptr) {
            fprintf(manager->err, "Unable to resize subtable %d for lack of memory\n", level);
            (void)quarlGarbageCollect(manager, 1);
            if (manager->memory_reserve != nullptr) {
                MMfree(manager->memory_reserve);
                manager->memory_reserve = nullptr;
                quarlSlowTableGrowth(manager);
            }
            return;
        }
        int shift = subtable->shift - 1;
        DdNode* sentinel = &manager->chain_end;
        // Each old chain j splits into the new chains 2j and 2j+1 in order, so
        // both stay sorted.
        struct Lane {
            DdNode** evenTail;
            DdNode** oddTail;
        };
        quarlWalkChains<Lane>(
            subtable->buckets, oldSlots, sentinel,
            [&](Lane& lane, unsigned int j) {
                // The tails start at the bucket heads, so a half that receives no node still gets
                // its sentinel when the lane is closed. That is why the new array needs no
                // clearing beforehand.
                lane.evenTail = &buckets[j << 1];
                lane.oddTail = &buckets[(j << 1) + 1];
            },
            [&](Lane& lane, DdNode* node, DdNode*) {
                // A shift smaller by one exposes one more hash bit, and that lowest bit selects
                // the half: nodes of old chain 5 go to 10 or 11.
                if (nodeHash(node->then_child, node->else_child, shift) & 1) {
                    *lane.oddTail = node;
                    lane.oddTail = &node->next;
                } else {
                    *lane.evenTail = node;
                    lane.evenTail = &node->next;
                }
            },
            [&](Lane& lane) {
                *lane.evenTail = sentinel;
                *lane.oddTail = sentinel;
            });
        MMfree(subtable->buckets);
        subtable->buckets = buckets;
        subtable->slots = slots;
        subtable->shift = shift;
        subtable->max_keys = slots << 2;
    } else {
        UniqueSubtable* table = &manager->constants;
        oldSlots = table->slots;
        unsigned int slots = oldSlots << 1;
        DdNode** buckets = (DdNode**)quarlAllocQuietly(slots * sizeof(DdNode*));
        if (buckets == nullptr) {
            fprintf(manager->err, "Unable to resize constant subtable for lack of memory\n");
            (void)quarlGarbageCollect(manager, 1);
            for (int i = 0; i < manager->size; i++) {
                manager->subtables[i].max_keys <<= 1;
            }
            manager->constants.max_keys <<= 1;
            return;
        }
        int shift = table->shift - 1;
        for (unsigned int j = 0; j < slots; j++) {
            buckets[j] = nullptr;
        }
        for (unsigned int j = 0; j < oldSlots; j++) {
            DdNode* node = table->buckets[j];
            while (node != nullptr) {
                DdNode* next = node->next;
                uint32_t position = leafHash(node->leaf_value, shift);
                node->next = buckets[position];
                buckets[position] = node;
                node = next;
            }
        }
        MMfree(table->buckets);
        table->buckets = buckets;
        table->slots = slots;
        table->shift = shift;
        table->max_keys = slots << 2;
    }
    // Doubling adds as many slots as there were before, so oldSlots is the increase for both kinds
    // of table.
    manager->memory_in_use += (uint64_t)oldSlots * sizeof(DdNode*);
    manager->slots += oldSlots;
    quarlFixLimits(manager);
}

// Freezes the cache and makes the subtables fill up further before they double. With 1024 cache
// slots the hard limit becomes 1023 and the slack -1025, the value quarlFixLimits would derive
// from that limit. A BDD level of 256 slots may then hold 4096 keys instead of 1024.
void quarlSlowTableGrowth(DecisionDiagramManager* manager) {
    manager->max_cache_hard = manager->cache_slots - 1;
    manager->cache_slack = -(int)(manager->cache_slots + 1);
    for (int i = 0; i < manager->size; i++) {
        manager->subtables[i].max_keys <<= 2;
    }
    manager->gc_fraction = GC_FRACTION_MIN;
    manager->min_dead = (unsigned int)(GC_FRACTION_MIN * (double)manager->slots);
    quarlShrinkDeathRow(manager);
    fprintf(manager->err, "Slowing down table growth: ");
    fprintf(manager->err, "GC fraction = %.2f\t", manager->gc_fraction);
    fprintf(manager->err, "minDead = %d\n", (int)manager->min_dead);
}

// Halves a BDD level, which must have at least two slots. If the smaller array cannot be
// allocated, the level is simply left as it was.
void quarlShrinkSubtable(DecisionDiagramManager* manager, int level) {
    UniqueSubtable* subtable = &manager->subtables[level];
    unsigned int oldSlots = subtable->slots;
    unsigned int slots = oldSlots >> 1;
    DdNode** buckets = (DdNode**)quarlAllocQuietly(slots * sizeof(DdNode*));
    if (buckets == nullptr) {
        return;
    }
    DdNode* sentinel = &manager->chain_end;
    int shift = subtable->shift + 1;
    for (unsigned int j = 0; j < slots; j++) {
        buckets[j] = sentinel;
    }
    for (unsigned int j = 0; j < oldSlots; j++) {
        DdNode* node = subtable->buckets[j];
        while (node != sentinel) {
            DdNode* next = node->next;
            // Two old chains merge into one here, so each node is placed by search; adding at the
            // head or tail would break the sort order.
            DdNode** previous =
                findInChain(&buckets[nodeHash(node->then_child, node->else_child, shift)],
                            node->then_child, node->else_child);
            node->next = *previous;
            *previous = node;
            node = next;
        }
    }
    MMfree(subtable->buckets);
    subtable->buckets = buckets;
    subtable->slots = slots;
    subtable->shift = shift;
    subtable->max_keys = slots << 2;
    // The new slot count equals the number removed: going from 512 to 256 takes 256 off the total.
    // The limits are then recomputed as in quarlFixLimits, but without its chance of resizing the
    // cache.
    manager->slots -= slots;
    manager->memory_in_use -= (uint64_t)slots * sizeof(DdNode*);
    manager->min_dead = (unsigned int)(manager->gc_fraction * (double)manager->slots);
    int64_t bound = manager->max_cache_hard;
    if ((int64_t)4 * manager->slots < bound) {
        bound = (int64_t)4 * manager->slots;
    }
    manager->cache_slack = (int)(bound - (int64_t)2 * manager->cache_slots);
}

// Makes p odd, then tries odd numbers upwards with trial division up to the square root. From 90
// it rejects 91 = 7 * 13, 93 and 95 and returns 97; 2 gives 3. The 64-bit product keeps d * d from
// wrapping for large p.
unsigned int Quarl_Prime(unsigned int p) {
    p += !(p & 1);
    for (;; p += 2) {
        int isPrime = 1;
        for (unsigned int d = 3; (uint64_t)d * d <= p; d += 2) {
            if (p % d == 0) {
                isPrime = 0;
                break;
            }
        }
        if (isPrime) {
            return p;
        }
    }
}

// Callback for walking a hash table whose values were allocated singly: it frees the value, leaves
// the key alone and asks for the walk to go on.
enum StVisitResult quarlStCountfree(void* key, void* value, void* arg) {
    (void)key;
    (void)arg;
    MMfree(value);
    return ST_CONTINUE;
}
