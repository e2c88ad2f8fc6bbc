// Variable reordering: the driver, the adjacent swap in place, the allocator
// of reordering, sifting, random exchange, imposed orders and the upkeep of
// the group tree.
#include "quarl/mm.h"
#include "quarl/mtr.h"
#include "quarl/quarl_int.h"
#include "quarl/util.h"

#include <cstring>
#include <memory>

// Changes the variable order of a decision diagram by exchanging adjacent levels, with
// quarlSwapInPlace as the primitive under sifting, random exchange and imposed orders on the BDD
// side. An entry point first calls prepare, which collects garbage, counts isolated projections
// and builds the interaction matrix that the swap consults, and frees that matrix when it is done.
// Searches record their swaps as a list of moves, newest first, and quarlSiftingBackward replays
// that list to return to the best size seen. Nodes and move records come from the manager's one
// free list. A size of 0 from a swap means failure throughout, and swaps already done then stay in
// place.
int ddTotalNumberSwapping = 0;
void* (*quarlReorderingAllocator)(size_t bytes) = quarlAllocQuietly;

// Move records are cut from the free list of nodes and handed back to it by a plain cast, so a
// record larger than a node would overwrite the neighbouring slot.
static_assert(sizeof(ReorderingMove) <= sizeof(DdNode), "a move record fills a node slot");

namespace {


// Methods that tree sifting can run here.
int methodAvailable(int method) {
    return method >= 2 && method <= 21;
}

// Per-variable counts of the sort of sifting, module state.
int* entry = nullptr;

// Adds one chunk of node slots to the free list.
int addChunk(DecisionDiagramManager* manager) {
    uint64_t bytes = quarlChunkBytes();
    DdNode** chunk = (DdNode**)quarlReorderingAllocator(bytes);
    // The first failure gives the reserve back to the heap and tries once more. From then on the
    // cache limit lies below the present cache size and the key limit of each subtable is four
    // times higher, which leaves the remaining memory to nodes. With the reserve already gone, a
    // failure is final.
    if (chunk == nullptr && manager->memory_reserve != nullptr) {
        MMfree(manager->memory_reserve);
        manager->memory_reserve = nullptr;
        manager->max_cache_hard = manager->cache_slots - 1;
        manager->cache_slack = -(int)(manager->cache_slots + 1);
        for (int i = 0; i < manager->size; i++) {
            manager->subtables[i].max_keys <<= 2;
        }
        chunk = (DdNode**)quarlReorderingAllocator(bytes);
    }
    if (chunk == nullptr) {
        if (MMoutOfMemory != nullptr) {
            MMoutOfMemory(bytes);
        }
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    // quarlReserveNodes can arrive here with some slots still free, while quarlDynamicAllocNode
    // comes with none. The old list is kept aside because the free list head is replaced by the
    // new chunk, and it is joined on again below.
    DdNode* rest = manager->free_nodes;
    quarlThreadChunk(manager, chunk);
    // The new slots go in front of those already free.
    if (rest != nullptr) {
        DdNode* last = manager->free_nodes;
        while (last->next != nullptr) {
            last = last->next;
        }
        last->next = rest;
    }
    return 1;
}

// Level x's bucket array for its staying nodes: the old one, or a resized
// one when the old is badly sized and a new one can be had.
void resizeForStaying(DecisionDiagramManager* manager, UniqueSubtable* table,
                      unsigned int oldKeys) {
    unsigned int slots = table->slots;
    int shift = table->shift;
    // Doubling the slots goes with one less shift, halving with one more, so that the hash keeps
    // covering the array. With 256 slots and 3000 keys the size goes to 512 and then 1024, where
    // 4096 is enough, and the shift drops by 2.
    while (4 * slots < oldKeys) {
        slots <<= 1;
        shift--;
    }
    // Shrinking stops at initial_slots: 100 keys in 1024 slots with an initial size of 256 end at
    // 256.
    while (oldKeys < slots && slots > manager->initial_slots) {
        slots >>= 1;
        shift++;
    }
    DdNode** buckets = (DdNode**)quarlAllocQuietly(sizeof(DdNode*) * slots);
    // Running out of memory is no failure here: the old array stays in use and merely has longer
    // or emptier chains.
    if (buckets == nullptr) {
        fprintf(manager->err, "Unable to resize subtable %d for lack of memory\n",
                (int)(table - manager->subtables));
        return;
    }
    // The limits for garbage collection and cache growth derive from the total number of slots, so
    // they are recomputed with it.
    manager->slots += slots - table->slots;
    manager->min_dead = (unsigned int)(manager->gc_fraction * (double)manager->slots);
    unsigned int bound =
        manager->max_cache_hard < 4 * manager->slots ? manager->max_cache_hard : 4 * manager->slots;
    manager->cache_slack = (int)bound - 2 * (int)manager->cache_slots;
    manager->memory_in_use += ((int64_t)slots - (int64_t)table->slots) * sizeof(DdNode*);
    // The old array can go because the caller has already moved its nodes to lists of their own.
    // The new one is not initialised; the caller must set every bucket to the sentinel before
    // inserting.
    MMfree(table->buckets);
    table->buckets = buckets;
    table->slots = slots;
    table->shift = shift;
}

// Trades everything that belongs to a variable between two levels: buckets with their nodes, flags
// and permutation entries. No node is visited, since nodes carry the index of their variable and
// not its level. The key counts come as arguments because the counts in the tables are out of date
// after an in-place swap; xKeys belongs to the variable leaving x and so ends up at y.
void exchangeLevels(DecisionDiagramManager* manager, int x, int y, unsigned int xKeys,
                    unsigned int yKeys) {
    UniqueSubtable* xt = &manager->subtables[x];
    UniqueSubtable* yt = &manager->subtables[y];
    int X = manager->inv_perm[x];
    int Y = manager->inv_perm[y];
    UniqueSubtable saved = *xt;
    xt->buckets = yt->buckets;
    xt->slots = yt->slots;
    xt->shift = yt->shift;
    xt->keys = yKeys;
    // The key limit follows the bucket array that moved in, at four keys a slot: 256 slots give
    // 1024.
    xt->max_keys = 4 * yt->slots;
    xt->bind_var = yt->bind_var;
    xt->var_type = yt->var_type;
    xt->pair_index = yt->pair_index;
    xt->var_handled = yt->var_handled;
    xt->var_to_be_grouped = yt->var_to_be_grouped;
    yt->buckets = saved.buckets;
    yt->slots = saved.slots;
    yt->shift = saved.shift;
    yt->keys = xKeys;
    yt->max_keys = 4 * saved.slots;
    yt->bind_var = saved.bind_var;
    yt->var_type = saved.var_type;
    yt->pair_index = saved.pair_index;
    yt->var_handled = saved.var_handled;
    yt->var_to_be_grouped = saved.var_to_be_grouped;
    // perm and inv_perm must stay inverse to each other, so all four entries change together.
    manager->perm[X] = y;
    manager->perm[Y] = x;
    manager->inv_perm[x] = Y;
    manager->inv_perm[y] = X;
}

// Gives 1 when a single reference to the variable's projection function is left. Being 0 or 1, it
// can be added and subtracted directly in the size arithmetic.
inline int isolated(DecisionDiagramManager* manager, int index) {
    return manager->vars[index]->ref_count == 1;
}

// Frees the interaction matrix of a preparation.
void freeInteract(DecisionDiagramManager* manager) {
    MMfree(manager->interaction_matrix);
    manager->interaction_matrix = nullptr;
}

// Collects garbage, counts the isolated projections and builds the
// interaction matrix; 0 when the matrix cannot be built.
int prepare(DecisionDiagramManager* manager, int flushCache) {
    // Cached results point at nodes, and swaps free nodes and reuse their slots, so old entries
    // could name a different function afterwards. A caller passing 0 takes charge of that itself.
    if (flushCache) {
        quarlCacheFlush(manager);
        quarlLocalCacheClearAll(manager);
    }
    (void)quarlGarbageCollect(manager, 0);
    // Counted only after the collection, which can lower reference counts. Each later swap adds
    // just the difference for its two variables, so an error here would persist through the whole
    // reordering.
    manager->isolated_projections = 0;
    for (int i = 0; i < manager->size; i++) {
        manager->isolated_projections += isolated(manager, i);
    }
    if (!quarlInitInteract(manager)) {
        return 0;
    }
    // sift_max_swap is compared with this counter, so the swap budget applies to one preparation.
    ddTotalNumberSwapping = 0;
    return 1;
}

// Called before the first swap, while the key count still shows the size reached before
// reordering.
inline void notePeak(DecisionDiagramManager* manager) {
    if (manager->keys > manager->peak_live_nodes) {
        manager->peak_live_nodes = manager->keys;
    }
}

// Undoes the moves of a list, newest first, back to the smallest size
// among s0 and the moves.

// Records the swap (x, y) that gave size: 0 when no record can be had, -1
// when the size passed the growth bound, else 1 with the limit lowered.
int recordStep(DecisionDiagramManager* manager, int x, int y, int size, ReorderingMove** moves,
               int* limit) {
    // The record is made before the growth test, so that the step which grew too far can be undone
    // as well.
    ReorderingMove* move = quarlNewMove(manager, x, y, 0, size, *moves);
    if (move == nullptr) {
        return 0;
    }
    *moves = move;
    // With a limit of 1000 and max_growth 1.2, a size of 1201 ends the walk while 1200 does not.
    // The limit is the smallest size seen so far, so the bound tightens as the walk improves.
    if ((double)size > (double)*limit * manager->max_growth) {
        return -1;
    }
    if (size < *limit) {
        *limit = size;
    }
    return 1;
}

// Moves the variable at level y up to xLow; the moves are prepended to *moves.
int siftingUp(DecisionDiagramManager* manager, int y, int xLow, ReorderingMove** moves) {
    // L is a lower bound on the size reachable by moving further up: the present size less the
    // keys that could still disappear. Once L exceeds the best size, going on cannot help and the
    // walk ends. For xLow 0 and y 3, a size of 100, interacting levels 1 and 2 with 20 and 30 keys
    // and 10 keys at y give L = 40.
    int limit = quarlLiveSize(manager);
    int L = limit;
    int yIndex = manager->inv_perm[y];
    for (int z = xLow + 1; z < y; z++) {
        if (quarlTestInteract(manager, yIndex, manager->inv_perm[z])) {
            L -= quarlLevelKeys(manager, z);
        }
    }
    L -= quarlLevelKeys(manager, y);
    int x = quarlNextLow(manager, y);
    while (x >= xLow && L <= limit) {
        int size = quarlSwapInPlace(manager, x, y);
        if (size == 0) {
            return 0;
        }
        // The variable just passed now sits at level y with its final count for this walk, so its
        // keys go back into the bound. Variables that do not interact were never subtracted and
        // are skipped here too.
        if (quarlTestInteract(manager, yIndex, manager->inv_perm[y])) {
            L += quarlLevelKeys(manager, y);
        }
        int step = recordStep(manager, x, y, size, moves, &limit);
        if (step <= 0) {
            // Passing the growth bound is a normal end of the walk and yields 1; only a missing
            // move record yields 0.
            return step == 0 ? 0 : 1;
        }
        y = x;
        x = quarlNextLow(manager, y);
    }
    return 1;
}

// Moves the variable at level x down to xHigh; the moves are prepended.
int siftingDown(DecisionDiagramManager* manager, int x, int xHigh, ReorderingMove** moves) {
    int size = quarlLiveSize(manager);
    int limit = size;
    // R bounds from above how much the size can still shrink, as the sum of the keys of the
    // interacting levels below. With size 130, R 15 and limit 100 the walk stops, as 115 is the
    // best to hope for. If nothing below interacts, R is 0 and no swap is made at all.
    int R = 0;
    int xIndex = manager->inv_perm[x];
    for (int z = x + 1; z <= xHigh; z++) {
        if (quarlTestInteract(manager, xIndex, manager->inv_perm[z])) {
            R += quarlLevelKeys(manager, z);
        }
    }
    int y = quarlNextHigh(manager, x);
    while (y <= xHigh && size - R < limit) {
        // Subtracted before the swap, because afterwards level y holds the sifted variable and the
        // count of the one it passed is no longer found there.
        if (quarlTestInteract(manager, xIndex, manager->inv_perm[y])) {
            R -= quarlLevelKeys(manager, y);
        }
        size = quarlSwapInPlace(manager, x, y);
        if (size == 0) {
            return 0;
        }
        int step = recordStep(manager, x, y, size, moves, &limit);
        if (step <= 0) {
            return step == 0 ? 0 : 1;
        }
        x = y;
        y = quarlNextHigh(manager, x);
    }
    return 1;
}

// Sifts the variable at level x through lower to upper and leaves it at the best place found. In
// the middle of the range it goes to the nearer end first, then turns and walks towards the other
// end.
int siftOne(DecisionDiagramManager* manager, int x, int lower, int upper) {
    int s0 = quarlLiveSize(manager);
    ReorderingMove* down = nullptr;
    ReorderingMove* up = nullptr;
    int ok;
    if (x == lower) {
        ok = siftingDown(manager, x, upper, &down) && quarlSiftingBackward(quarlBddSide(manager), s0, down);
    } else if (x == upper) {
        ok = siftingUp(manager, x, lower, &up) && quarlSiftingBackward(quarlBddSide(manager), s0, up);
    } else if (x - lower > upper - x) {
        // For x = 7 in 0 to 10, 7 > 3 holds, so it goes down first. The head of the list is the
        // newest move, hence its y is the level where the variable stopped, and the walk up starts
        // there. Only this second list is searched for the best size, because it retraces the
        // levels of the first walk.
        ok = siftingDown(manager, x, upper, &down) &&
             siftingUp(manager, down != nullptr ? (int)down->y : x, lower, &up) &&
             quarlSiftingBackward(quarlBddSide(manager), s0, up);
    } else {
        ok = siftingUp(manager, x, lower, &up) &&
             siftingDown(manager, up != nullptr ? (int)up->x : x, upper, &down) &&
             quarlSiftingBackward(quarlBddSide(manager), s0, down);
    }
    // Both lists go back to the free list whatever the outcome; an unused one is null and costs
    // nothing.
    quarlFreeMoves(manager, down);
    quarlFreeMoves(manager, up);
    return ok;
}

// Makes one swap and puts it on the move list. The size is returned, or 0 when either the swap or
// the record fails.
int exchangeLevelsUpTo(const ReorderSide& side, int x, int y, ReorderingMove** moves) {
    int size = side.swap(x, y);
    if (size == 0) {
        return 0;
    }
    return quarlPushMove(side.manager, x, y, 0, size, moves) ? size : 0;
}

// Group tree upkeep over a node, its children and its next siblings.
int checkPermutation(DecisionDiagramManager* manager, VariableGroupTreeNode* node,
                     const int* wanted) {
    // A group must fill consecutive levels in the wanted order too. For a group of three, wanted
    // levels 4, 6 and 5 span 6 - 4 + 1 = 3 and pass, while 4, 5 and 8 span 5 and are refused.
    // Nothing is written here, so a refused order leaves the tree as it was.
    for (; node != nullptr; node = node->next_sibling) {
        int minimum = manager->size;
        int maximum = 0;
        for (uint32_t level = node->first_level; level < node->first_level + node->size; level++) {
            if ((int)level >= manager->size) {
                break;
            }
            int w = wanted[manager->inv_perm[level]];
            minimum = w < minimum ? w : minimum;
            maximum = w > maximum ? w : maximum;
        }
        if (maximum - minimum + 1 != (int)node->size) {
            return 0;
        }
        if (node->first_child != nullptr && !checkPermutation(manager, node->first_child, wanted)) {
            return 0;
        }
    }
    return 1;
}

// Moves each group to the levels its variables will have. The old levels are looked up through
// inv_perm, so this has to run before the first swap; the children still hold their old
// first_level when their turn comes.
int updateTree(DecisionDiagramManager* manager, VariableGroupTreeNode* node, const int* wanted,
               const int* order) {
    for (; node != nullptr; node = node->next_sibling) {
        int minimum = manager->size;
        int maximum = -1;
        for (uint32_t level = node->first_level; level < node->first_level + node->size; level++) {
            if ((int)level >= manager->size) {
                break;
            }
            int w = wanted[manager->inv_perm[level]];
            minimum = w < minimum ? w : minimum;
            maximum = w > maximum ? w : maximum;
        }
        if (maximum < 0 || maximum - minimum + 1 != (int)node->size) {
            return 0;
        }
        node->first_level = (uint32_t)minimum;
        // The top variable of the group becomes its index, which lets quarlFixTree find the level
        // again from the index alone.
        node->first_index = (uint32_t)order[minimum];
        if (node->first_child != nullptr &&
            !updateTree(manager, node->first_child, wanted, order)) {
            return 0;
        }
    }
    return 1;
}

// Bubbles each variable of order up to its level; 0 after a failed swap.
int bubbleToOrder(DecisionDiagramManager* manager, const int* order) {
    ddTotalNumberSwapping = 0;
    for (int level = 0; level < manager->size; level++) {
        // Levels above this one are settled and stay untouched, as the wanted variable can only be
        // at this level or below. From 0, 1, 2 to the order 2, 0, 1 it takes the swaps (1, 2) and
        // (0, 1), after which the other two levels already fit.
        int p = manager->perm[order[level]];
        while (p - 1 >= level) {
            if (!quarlSwapInPlace(manager, p - 1, p)) {
                return 0;
            }
            p--;
        }
    }
    return 1;
}

// Hooks run in list order and the first one returning 0 stops the rest. The value travels in the
// pointer argument: the method before reordering, the start time after it.
int runHooks(DecisionDiagramManager* manager, ReorderingHook* hooks, uintptr_t value) {
    for (ReorderingHook* hook = hooks; hook != nullptr; hook = hook->next) {
        if (hook->fn(manager, "BDD", (void*)value) == 0) {
            return 0;
        }
    }
    return 1;
}

} // namespace

// Exchanges the variables at x and y by walking them towards and past each other. For levels 2 and
// 5 the swaps are (2, 3), (4, 5), (3, 4), (4, 5) and (2, 3), which leaves the variables between
// them in their old order. Requires x < y; 0 means a swap or a record failed.
int quarlExchangePair(const ReorderSide& side, int x, int y, double growth,
                      ReorderingMove** moves) {
    int xRef = x;
    int yRef = y;
    int limit = side.size();
    int xNext = x + 1;
    int yNext = y - 1;
    int size = limit;
    for (;;) {
        // One level lies between the two, so three swaps carry both past it and past each other: a
        // b c becomes b a c, b c a and then c b a.
        if (xNext == yNext) {
            if (!(size = exchangeLevelsUpTo(side, x, xNext, moves)) ||
                !(size = exchangeLevelsUpTo(side, yNext, y, moves)) ||
                !(size = exchangeLevelsUpTo(side, x, xNext, moves))) {
                return 0;
            }
            // The two have crossed, so x and y trade places to keep naming the levels of the same
            // two variables.
            int swap = x;
            x = y;
            y = swap;
        } else if (x == yNext) {
            if (!(size = exchangeLevelsUpTo(side, x, xNext, moves))) {
                return 0;
            }
            int swap = x;
            x = y;
            y = swap;
        } else {
            if (!(size = exchangeLevelsUpTo(side, x, xNext, moves)) ||
                !(size = exchangeLevelsUpTo(side, yNext, y, moves))) {
                return 0;
            }
            x = xNext;
            y = yNext;
        }
        xNext = x + 1;
        yNext = y - 1;
        // Both variables cover the same distance, so x reaching yRef means that y has reached
        // xRef. The second test gives up early when the size outgrows the best one so far.
        if (xNext > yRef || (double)size > growth * (double)limit) {
            break;
        }
        if (size < limit) {
            limit = size;
        }
    }
    // Holds only after a stop for growth. The extra step is recorded like the others, so
    // quarlSiftingBackward can undo it.
    if (yNext >= xRef && !exchangeLevelsUpTo(side, yNext, y, moves)) {
        return 0;
    }
    return 1;
}


// Makes sure that count slots are free before work that cannot be broken off halfway. The list is
// followed no further than count, which keeps the check cheap on a long free list.
int quarlReserveNodes(DecisionDiagramManager* manager, unsigned int count) {
    unsigned int available = 0;
    for (DdNode* node = manager->free_nodes; node != nullptr && available < count;
         node = node->next) {
        available++;
    }
    while (available < count) {
        if (!addChunk(manager)) {
            return 0;
        }
        available += DD_MEM_CHUNK;
    }
    return 1;
}

// Links the node in at the place the chain search gives, so that later searches find it. The
// children must be set already, since the bucket depends on them, and no node with the same
// children may be present.
void quarlPutInChain(UniqueSubtable* table, DdNode* node) {
    DdNode** previous = quarlFindInChain(
        &table->buckets[quarlNodeHash(node->then_child, node->else_child, table->shift)],
        node->then_child, node->else_child);
    node->next = *previous;
    *previous = node;
}

// Returns the node for (index, T, E) with one reference added for the caller. T must not be
// complemented, as it is dereferenced directly, while E may be. The slot is used without a null
// test, so the caller has to reserve enough slots beforehand.
DdNode* quarlFindOrMake(DecisionDiagramManager* manager, UniqueSubtable* table, unsigned int* keys,
                   int index, DdNode* T, DdNode* E) {
    DdNode** previous = quarlFindInChain(&table->buckets[quarlNodeHash(T, E, table->shift)], T, E);
    DdNode* looking = *previous;
    // No null test is needed, because a chain ends in the sentinel node and not in a null pointer.
    if (looking->then_child == T && looking->else_child == E) {
        looking->ref_count++;
        return looking;
    }
    DdNode* node = quarlDynamicAllocNode(manager);
    node->index = (uint32_t)index;
    node->ref_count = 1;
    node->then_child = T;
    node->else_child = E;
    node->next = *previous;
    *previous = node;
    (*keys)++;
    // Only a newly made node takes references on its children; a node found in the table already
    // holds them.
    T->ref_count++;
    regular(E)->ref_count++;
    return node;
}


// Takes a node slot as a move record and sets every field, since the slot still holds old
// contents. Null when no slot can be had.
ReorderingMove* quarlNewMove(DecisionDiagramManager* manager, int x, int y, unsigned int flags,
                             int size, ReorderingMove* next) {
    ReorderingMove* move = (ReorderingMove*)quarlDynamicAllocNode(manager);
    if (move == nullptr) {
        return nullptr;
    }
    move->x = (uint32_t)x;
    move->y = (uint32_t)y;
    move->flags = flags;
    move->size = size;
    move->next = next;
    return move;
}

void quarlFreeUnreferenced(DecisionDiagramManager* manager, UniqueSubtable* table, DdNode* end,
                           unsigned int* keys) {
    for (unsigned int j = 0; j < table->slots; j++) {
        DdNode** previous = &table->buckets[j];
        for (DdNode* f = *previous; f != end;) {
            // Read first, because a freed node's link is overwritten to join the free list.
            DdNode* next = f->next;
            if (f->ref_count == 0) {
                f->then_child->ref_count--;
                regular(f->else_child)->ref_count--;
                *previous = next;
                f->next = manager->free_nodes;
                manager->free_nodes = f;
                (*keys)--;
            } else {
                previous = &f->next;
            }
            f = next;
        }
    }
}

// The list starts with the newest move, and an adjacent swap is its own inverse, so repeating the
// moves in list order walks back in time. With s0 = 100 and sizes 90, 80, 95 in order of time, the
// best is 80: the move that gave 95 is undone and the walk stops. If no move equals the best size,
// all are undone. Among equal sizes the newest wins.
int quarlSiftingBackward(const ReorderSide& side, int s0, ReorderingMove* moves) {
    int best = s0;
    for (ReorderingMove* move = moves; move != nullptr; move = move->next) {
        best = move->size < best ? move->size : best;
    }
    for (ReorderingMove* move = moves; move != nullptr && move->size != best; move = move->next) {
        if (!side.swap((int)move->x, (int)move->y)) {
            return 0;
        }
    }
    return 1;
}

// Recomputes the levels of the groups from their first indices after the order has changed. An
// index beyond the existing levels keeps its stored level.
void quarlFixTree(const ReorderSide& side, VariableGroupTreeNode* node) {
    if (node == nullptr) {
        return;
    }
    if (node->first_index < (uint32_t)side.levels()) {
        node->first_level = (uint32_t)side.level((int)node->first_index);
    }
    quarlFixTree(side, node->first_child);
    quarlFixTree(side, node->next_sibling);
    VariableGroupTreeNode* parent = node->parent;
    // Inside a group another variable may now be on top. If the parent's index is at level 6 and a
    // child begins at level 3, the parent takes over level 3 and the child's index. The children
    // come after their parent, so this correction is not overwritten.
    if (parent != nullptr && parent->first_level > node->first_level) {
        parent->first_level = node->first_level;
        parent->first_index = node->first_index;
    }
}

// Leaves *moves unchanged on failure, so the caller can still free or replay the list.
int quarlPushMove(DecisionDiagramManager* manager, int x, int y, unsigned int flags, int size,
                  ReorderingMove** moves) {
    ReorderingMove* move = quarlNewMove(manager, x, y, flags, size, *moves);
    if (move == nullptr) {
        return 0;
    }
    *moves = move;
    return 1;
}

void quarlFreeMoves(DecisionDiagramManager* manager, ReorderingMove* moves) {
    while (moves != nullptr) {
        // The record and the node share the same memory, so the link is read before the slot is
        // rewritten as a free node.
        ReorderingMove* next = moves->next;
        DdNode* node = (DdNode*)moves;
        node->ref_count = 0;
        node->next = manager->free_nodes;
        manager->free_nodes = node;
        moves = next;
    }
}

// Keys of a level without its isolated projection function, the measure used by the bounds of
// sifting.
int quarlLevelKeys(DecisionDiagramManager* manager, int level) {
    int index = manager->inv_perm[level];
    return (int)manager->subtables[level].keys - isolated(manager, index);
}

// Merge sort from the bottom up, largest count first. On equal counts the left run is taken first,
// so ties keep their order: counts 5, 9, 5 for indices 0, 1, 2 give 1, 0, 2. Each pass fills the
// whole of scratch before it is copied back.
void quarlSortByCount(int* indices, const int* count, int n) {
    // Insertion into runs keeps equal counts in increasing index order.
    std::unique_ptr<int[]> scratch(new int[n > 0 ? n : 1]);
    for (int width = 1; width < n; width *= 2) {
        for (int start = 0; start < n; start += 2 * width) {
            int middle = start + width < n ? start + width : n;
            int end = start + 2 * width < n ? start + 2 * width : n;
            int i = start, j = middle, k = start;
            while (i < middle && j < end) {
                scratch[k++] = count[indices[j]] > count[indices[i]] ? indices[j++] : indices[i++];
            }
            while (i < middle) {
                scratch[k++] = indices[i++];
            }
            while (j < end) {
                scratch[k++] = indices[j++];
            }
        }
        memcpy(indices, scratch.get(), sizeof(int) * (size_t)n);
    }
}

// Hands out the head of the free list and adds a chunk only when the list is empty. The fields are
// not cleared, so the caller must set them all.
DdNode* quarlDynamicAllocNode(DecisionDiagramManager* manager) {
    if (manager->free_nodes == nullptr && !addChunk(manager)) {
        return nullptr;
    }
    DdNode* node = manager->free_nodes;
    manager->free_nodes = node->next;
    return node;
}

// Exchanges level x with level y directly below it and returns the new size, or 0 when slots run
// out. Nodes that depend on both variables are rewritten at their own address, so references held
// to them remain valid and denote the same function.
int quarlSwapInPlace(DecisionDiagramManager* manager, int x, int y) {
    ddTotalNumberSwapping++;
    int X = manager->inv_perm[x];
    int Y = manager->inv_perm[y];
    UniqueSubtable* xt = &manager->subtables[x];
    UniqueSubtable* yt = &manager->subtables[y];
    unsigned int oldXKeys = xt->keys;
    unsigned int oldYKeys = yt->keys;
    // Without interaction no node of X has a child at Y, so trading the two levels is the whole
    // swap.
    if (!quarlTestInteract(manager, X, Y)) {
        exchangeLevels(manager, x, y, oldXKeys, oldYKeys);
        return quarlLiveSize(manager);
    }
    int isolatedBefore = isolated(manager, X) + isolated(manager, Y);
    DdNode* sentinel = &manager->chain_end;
    // Every slot the swap may need is taken first: at most two new nodes per
    // node re-expressed, so that a failure leaves both levels untouched.
    unsigned int moving = 0;
    for (unsigned int j = 0; j < xt->slots; j++) {
        for (DdNode* f = xt->buckets[j]; f != sentinel; f = f->next) {
            moving +=
                f->then_child->index == (uint32_t)Y || regular(f->else_child)->index == (uint32_t)Y;
        }
    }
    if (!quarlReserveNodes(manager, 2 * moving)) {
        fprintf(manager->err, "Error: quarlSwapInPlace out of memory\n");
        return 0;
    }
    // Split level x: nodes without a child at Y stay, the others move.
    DdNode* toExpress = nullptr;
    DdNode* staying = nullptr;
    unsigned int xKeys = 0;
    // The array is kept while it has between one and four keys a slot, or is at its initial size
    // with no more than four. For 512 slots that is 512 to 2048 keys.
    int keepSize =
        (oldXKeys >= xt->slots || xt->slots == manager->initial_slots) && oldXKeys <= 4 * xt->slots;
    for (unsigned int j = 0; j < xt->slots; j++) {
        DdNode** previous = &xt->buckets[j];
        DdNode* f = *previous;
        while (f != sentinel) {
            DdNode* next = f->next;
            if (f->then_child->index != (uint32_t)Y &&
                regular(f->else_child)->index != (uint32_t)Y) {
                xKeys++;
                // When the array is kept, staying nodes are linked again in the order met, so the
                // order of the chain survives. Otherwise they are gathered in a list until the new
                // array exists.
                if (keepSize) {
                    *previous = f;
                    previous = &f->next;
                } else {
                    f->next = staying;
                    staying = f;
                }
            } else {
                f->index = (uint32_t)Y;
                f->next = toExpress;
                toExpress = f;
            }
            f = next;
        }
        *previous = sentinel;
    }
    // The staying nodes have to be back in the table before any node is re-expressed, because
    // quarlFindOrMake may find one of them to be the X node it needs; a second copy would break
    // uniqueness.
    if (!keepSize) {
        resizeForStaying(manager, xt, oldXKeys);
        for (unsigned int j = 0; j < xt->slots; j++) {
            xt->buckets[j] = sentinel;
        }
        while (staying != nullptr) {
            DdNode* next = staying->next;
            quarlPutInChain(xt, staying);
            staying = next;
        }
    }
    // Re-express the moving nodes in place as nodes of Y over new X nodes.
    unsigned int yKeys = oldYKeys;
    while (toExpress != nullptr) {
        DdNode* f = toExpress;
        toExpress = f->next;
        DdNode* f1 = f->then_child;
        DdNode* f0 = f->else_child;
        // Cofactors by X first and Y second: f10 is the function for X = 1, Y = 0. The new then
        // child of Y is X ? f11 : f01 and the new else child is X ? f10 : f00. A child not at Y
        // does not depend on it, so both its cofactors are the child itself.
        DdNode *f11, *f10, *f01, *f00;
        if (f1->index == (uint32_t)Y) {
            f11 = f1->then_child;
            f10 = f1->else_child;
        } else {
            f11 = f10 = f1;
        }
        DdNode* F0 = regular(f0);
        if (F0->index == (uint32_t)Y) {
            // A complement mark on the else edge applies to the whole child, so it is passed on to
            // both cofactors.
            f01 = complement_if(F0->then_child, is_complement(f0));
            f00 = complement_if(F0->else_child, is_complement(f0));
        } else {
            f01 = f00 = f0;
        }
        // The old child may drop to zero references here but is not freed yet: its own children
        // are still needed, and other moving nodes may share it.
        f1->ref_count--;
        DdNode* newThen;
        // Equal cofactors mean that X does not matter here, so the shared child is used directly
        // and only gains a reference.
        if (f11 == f01) {
            newThen = f11;
            f11->ref_count++;
        } else {
            newThen = quarlFindOrMake(manager, xt, &xKeys, X, f11, f01);
        }
        F0->ref_count--;
        DdNode* newElse;
        if (f10 == f00) {
            newElse = f00;
            regular(f00)->ref_count++;
        } else {
            // A then child must not be complemented. If f10 is, both children are negated and the
            // mark moves to the edge leading to the new node, which leaves the function unchanged.
            int negate = is_complement(f10);
            DdNode* node = quarlFindOrMake(manager, xt, &xKeys, X, complement_if(f10, negate),
                                      complement_if(f00, negate));
            newElse = complement_if(node, negate);
        }
        f->then_child = newThen;
        f->else_child = newElse;
        // The node cannot duplicate an old node of Y, since at least one of its new children is
        // labelled X and old nodes of Y have no child there.
        quarlPutInChain(yt, f);
        yKeys++;
    }
    // Old nodes of Y that nothing refers to any more go back to the free list.
    quarlFreeUnreferenced(manager, yt, sentinel, &yKeys);
    // Read while vars still gives the projections by index, so the exchange of the levels has no
    // influence on it.
    manager->isolated_projections += isolated(manager, X) + isolated(manager, Y) - isolatedBefore;
    exchangeLevels(manager, x, y, xKeys, yKeys);
    manager->keys += xKeys + yKeys - oldXKeys - oldYKeys;
    return quarlLiveSize(manager);
}

// Sifts the variables one by one, those with the most keys first. The counts are taken once at the
// start and not refreshed as swaps change them.
int quarlSifting(DecisionDiagramManager* manager, int lower, int upper) {
    int size = manager->size;
    entry = (int*)MMalloc(sizeof(int) * (size_t)(size > 0 ? size : 1));
    int* order = (int*)MMalloc(sizeof(int) * (size_t)(size > 0 ? size : 1));
    // Frees both arrays on every way out and clears the module pointer, so entry never outlives
    // the call.
    auto release = [&](int result) {
        MMfree(entry);
        entry = nullptr;
        MMfree(order);
        return result;
    };
    if (entry == nullptr || order == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return release(0);
    }
    for (int i = 0; i < size; i++) {
        entry[i] = (int)manager->subtables[manager->perm[i]].keys;
        order[i] = i;
    }
    quarlSortByCount(order, entry, size);
    for (int i = 0; i < size; i++) {
        int bound = manager->sift_max_var < size ? manager->sift_max_var : size;
        // i counts the variables considered, so one skipped below for its level or binding also
        // uses up part of sift_max_var.
        if (i >= bound || ddTotalNumberSwapping >= manager->sift_max_swap) {
            break;
        }
        // The level is looked up only now, since sifting earlier variables may have moved this
        // one.
        int x = manager->perm[order[i]];
        if (x < lower || x > upper || manager->subtables[x].bind_var == 1) {
            continue;
        }
        if (!siftOne(manager, x, lower, upper)) {
            return release(0);
        }
    }
    return release(1);
}

// Exchanges random pairs of levels, one for each level of the range, and keeps of each exchange
// only the stretch of swaps that gave the smallest size. Fewer than two levels leave nothing to
// do.
int quarlSideSwapping(const ReorderSide& side, int lower, int upper, int method) {
    DecisionDiagramManager* manager = side.manager;
    int n = upper - lower + 1;
    if (n < 2) {
        return 1;
    }
    for (int iteration = 0; iteration < n; iteration++) {
        if (side.swaps() >= manager->sift_max_swap) {
            break;
        }
        int x, y;
        // Method 3 draws around the level with the most keys: y below it and x above. With the
        // range 0 to 9 and the pivot at 4, y falls in 5 to 9 and, as m is 3, x in 0 to 2. A pivot
        // at the bottom serves as y itself, and one at or just below the top sets x to lower.
        if (method == 3) {
            int pivot = lower;
            for (int level = lower; level <= upper; level++) {
                if (side.table(level)->keys > side.table(pivot)->keys) {
                    pivot = level;
                }
            }
            y = pivot == upper ? pivot
                               : pivot + 1 + (int)((int32_t)Quarl_Random() % (upper - pivot));
            int m = pivot - lower - 1;
            if (m < 1) {
                x = lower;
            } else {
                do {
                    x = lower + (int)((int32_t)Quarl_Random() % m);
                } while (x == y);
            }
        } else if (side.zdd) {
            do {
                x = lower + (int)((int32_t)Quarl_Random() % n);
                y = lower + (int)((int32_t)Quarl_Random() % n);
            } while (x == y);
        } else {
            x = lower + (int)((int32_t)Quarl_Random() % n);
            do {
                y = lower + (int)((int32_t)Quarl_Random() % n);
            } while (y == x);
        }
        if (x == y) {
            continue;
        }
        // quarlExchangePair needs x above y.
        if (x > y) {
            int swap = x;
            x = y;
            y = swap;
        }
        int s0 = side.size();
        ReorderingMove* moves = nullptr;
        // s0 takes part in the choice of the best size, so an exchange that never got below it is
        // undone.
        int ok = quarlExchangePair(side, x, y, manager->max_growth, &moves) &&
                 quarlSiftingBackward(side, s0, moves);
        quarlFreeMoves(manager, moves);
        if (!ok) {
            return 0;
        }
    }
    return 1;
}

// Pairs with quarlReorderFinish, which releases the interaction matrix; swaps belong between the
// two calls.
int quarlReorderPrepare(DecisionDiagramManager* manager) {
    return prepare(manager, 1);
}

void quarlReorderFinish(DecisionDiagramManager* manager) {
    freeInteract(manager);
}

int Quarl_ReduceHeap(DecisionDiagramManager* manager, int method, int minsize) {
    if (manager->keys - manager->dead < (unsigned int)minsize) {
        return 1;
    }
    if (method == METHOD_SAME) {
        method = manager->autodyn_method;
    }
    if (method == METHOD_NONE) {
        return 1;
    }
    if (!methodAvailable(method)) {
        fprintf(manager->err, "Quarl_ReduceHeap: no reordering method is available (method %d)\n",
                method);
        return 0;
    }
    manager->reorderings++;
    long start = util_cpu_time();
    if (!runHooks(manager, manager->pre_reordering_hooks, (uintptr_t)method)) {
        return 0;
    }
    if (!prepare(manager, 1)) {
        return 0;
    }
    notePeak(manager);
    double savedGrowth = manager->max_growth;
    // With a cycle of 3, the 3rd, 6th and 9th reorderings use the alternate growth bound. The
    // usual one is restored before the result is tested, so a failure does not leave the alternate
    // in force.
    if (manager->reordering_cycle != 0 && manager->reorderings % manager->reordering_cycle == 0) {
        manager->max_growth = manager->max_growth_alternate;
    }
    int result = quarlTreeSifting(manager, method);
    manager->max_growth = savedGrowth;
    if (result == 0) {
        freeInteract(manager);
        return 0;
    }
    quarlFixTree(quarlBddSide(manager), manager->tree);
    freeInteract(manager);
    if (manager->zdd_realign && !quarlZddAlignToBdd(manager)) {
        return 0;
    }
    unsigned int leaves = manager->constants.keys;
    // The next reordering is due at about twice the present size, constants not doubled: 1000 keys
    // with 2 constants give 2 * 999 + 2 = 2000. From the 20th reordering on, a threshold that
    // would not rise is replaced by a step of 20.
    unsigned int threshold = 2 * (manager->keys - leaves + 1) + leaves;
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

// order[i] is the index of the variable wanted at level i, and the array must have an entry for
// each variable. An order already in force returns before any cache is flushed.
int Quarl_ShuffleHeap(DecisionDiagramManager* manager, int* order) {
    int size = manager->size;
    if (size <= 0) {
        return 1;
    }
    int same = 1;
    for (int i = 0; i < size && same; i++) {
        same = order[i] == manager->inv_perm[i];
    }
    if (same) {
        return 1;
    }
    if (!prepare(manager, 1)) {
        return 0;
    }
    notePeak(manager);
    // An order that is no permutation of the indices is refused.
    std::unique_ptr<int[]> wanted(new int[size]);
    for (int i = 0; i < size; i++) {
        wanted[i] = -1;
    }
    for (int i = 0; i < size; i++) {
        // wanted is the inverse of order, from index to level, and -1 marks an index not met yet.
        // In 1, 1, 0 the second 1 finds its place taken and the order is refused.
        if (order[i] < 0 || order[i] >= size || wanted[order[i]] != -1) {
            freeInteract(manager);
            return 0;
        }
        wanted[order[i]] = i;
    }
    // The check passes over the whole tree before the update writes to it, and both come before
    // the swaps because they read the old order.
    if (!checkPermutation(manager, manager->tree, wanted.get()) ||
        !updateTree(manager, manager->tree, wanted.get(), order)) {
        freeInteract(manager);
        return 0;
    }
    wanted.reset();
    int result = bubbleToOrder(manager, order);
    freeInteract(manager);
    // Run after a failed swap too: the levels of the groups are then taken from the order actually
    // reached instead of the one asked for.
    quarlFixTree(quarlBddSide(manager), manager->tree);
    return result;
}

// Imposes the order of the ZDD variables on the BDD variables, with M ZDD variables standing for
// each BDD variable. A ZDD count that is no multiple of the BDD count is refused; no ZDD variables
// at all means nothing to do.
int quarlBddAlignToZdd(DecisionDiagramManager* manager) {
    if (manager->size == 0) {
        return 1;
    }
    if (manager->zdd_size % manager->size != 0) {
        return 0;
    }
    int M = manager->zdd_size / manager->size;
    if (M == 0) {
        return 1;
    }
    int* order = (int*)MMalloc(sizeof(int) * (size_t)manager->size);
    if (order == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    // Only the first level of each run of M is read, so the M variables of a group must lie
    // together. With M = 2 and ZDD indices 4, 5, 0, 1, 2, 3 by level, the order becomes 2, 0, 1.
    for (int i = 0; i < manager->zdd_size; i += M) {
        order[i / M] = manager->inv_perm_zdd[i] / M;
    }
    // With 0 the caches are not flushed here, so the caller has to see to that.
    if (!prepare(manager, 0)) {
        MMfree(order);
        return 0;
    }
    int result = bubbleToOrder(manager, order);
    MMfree(order);
    freeInteract(manager);
    quarlFixTree(quarlBddSide(manager), manager->tree);
    return result;
}
