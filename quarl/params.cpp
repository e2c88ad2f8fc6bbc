// Manager parameters: leaves and variables, reordering switches, readers and
// setters of every tunable value and statistic, and the group trees.
#include "quarl/mm.h"
#include "quarl/mtr.h"
#include "quarl/quarl_int.h"
#include "quarl/util.h"

namespace {

// Builds the variable as a plain 0-1 node: the then child is true_leaf and the else child is
// false_leaf itself. Quarl_bddIthVar passes complement(one) as the else child instead, so one
// index can have two different nodes, and the two kinds must not be swapped for each other.
DdNode* addVar(DecisionDiagramManager* manager, int index) {
    DdNode* result;
    QUARL_RETRY(manager, result,
                quarlUniqueInter(manager, index, manager->true_leaf, manager->false_leaf));
    return result;
}

// A tree handed over with variable indices in first_level ends up holding
// them in first_index and their current levels in first_level.
void fixVarTree(VariableGroupTreeNode* node, const int* perm, int size) {
    // Siblings are handled by the loop and children by recursion, so the call depth follows the
    // nesting of groups, not their number.
    for (; node != nullptr; node = node->next_sibling) {
        // The index has to be saved before first_level is overwritten. For the same reason a tree
        // may pass through here only once: a second pass would take the levels just written for
        // indices.
        node->first_index = node->first_level;
        // An index with no entry in perm keeps its own number as level. With perm {2, 0, 1} and
        // size 3, a node that arrives with 1 ends as index 1, level 0, while one that arrives with
        // 5 ends with 5 in both fields.
        node->first_level =
            (int)node->first_index < size ? (uint32_t)perm[node->first_index] : node->first_index;
        if (node->first_child != nullptr) {
            fixVarTree(node->first_child, perm, size);
        }
    }
}

} // namespace

DdNode* Quarl_ReadOne(DecisionDiagramManager* manager) {
    return manager->add_one_leaf;
}
DdNode* Quarl_ReadZero(DecisionDiagramManager* manager) {
    return manager->add_zero_leaf;
}
DdNode* Quarl_ReadTrue(DecisionDiagramManager* manager) {
    return manager->true_leaf;
}
DdNode* Quarl_ReadFalse(DecisionDiagramManager* manager) {
    return manager->false_leaf;
}
// Gives the complemented pointer to true_leaf, which is not the same pointer as the separate
// false_leaf node that Quarl_ReadFalse returns. Comparing a BDD result with the wrong one of the
// two fails.
DdNode* Quarl_ReadLogicFalse(DecisionDiagramManager* manager) {
    return complement(manager->true_leaf);
}
DdNode* Quarl_ReadLogicZero(DecisionDiagramManager* manager) {
    return complement(manager->add_one_leaf);
}

// In a ZDD a skipped variable means that it must be 0, so the function that is true everywhere
// needs nodes for its variables and depends on i. The plain leaf serves only when i is at or past
// zdd_size, or when there is no zdd_universe table. A negative i gives null.
DdNode* Quarl_ReadZddTrue(DecisionDiagramManager* manager, int i) {
    if (i < 0) {
        return nullptr;
    }
    if (i < manager->zdd_size && manager->zdd_universe != nullptr) {
        return manager->zdd_universe[i];
    }
    return manager->true_leaf;
}

DdNode* Quarl_ReadPlusInfinity(DecisionDiagramManager* manager) {
    return (DdNode*)manager->plus_infinity;
}
DdNode* Quarl_ReadMinusInfinity(DecisionDiagramManager* manager) {
    return (DdNode*)manager->minus_infinity;
}
DdNode* Quarl_ReadBackground(DecisionDiagramManager* manager) {
    return manager->background;
}
// Only the pointer changes: no reference is taken on the new leaf and none is dropped on the old
// one, so this call does nothing to keep the leaf alive.
void Quarl_SetBackground(DecisionDiagramManager* manager, DdNode* leaf) {
    manager->background = leaf;
}

DdNode* Quarl_addConst(DecisionDiagramManager* manager, void* expression) {
    return quarlUniqueConst(manager, expression);
}

// The pointer may carry the complement mark, which has to be stripped before the node is read. A
// function and its complement therefore report the same index.
unsigned int Quarl_NodeReadIndex(DdNode* node) {
    return regular(node)->index;
}

// A pure lookup: an index outside 0 to size - 1 gives null, whereas Quarl_bddIthVar goes on to ask
// the unique table for the variable.
DdNode* Quarl_ReadVars(DecisionDiagramManager* manager, int i) {
    return i >= 0 && i < manager->size ? manager->vars[i] : nullptr;
}

DdNode* Quarl_bddIthVar(DecisionDiagramManager* manager, int i) {
    // The cast lets one comparison cover both ends of the range: -1 turns into 4294967295, the
    // largest unsigned value, and is refused like an index that is too big.
    if ((unsigned int)i >= DD_MAX_INDEX) {
        return nullptr;
    }
    if (i < manager->size) {
        return manager->vars[i];
    }
    DdNode* one = manager->true_leaf;
    // The else child is the complemented one, not false_leaf. The result is passed on as it comes,
    // without the QUARL_RETRY that addVar puts around the same call.
    return quarlUniqueInter(manager, i, one, complement(one));
}

// Existing indices run from 0 to size - 1, so size itself is the next free index. With 5 variables
// the new one gets index 5.
DdNode* Quarl_bddNewVar(DecisionDiagramManager* manager) {
    if ((unsigned int)manager->size >= DD_MAX_INDEX) {
        return nullptr;
    }
    DdNode* one = manager->true_leaf;
    return quarlUniqueInter(manager, manager->size, one, complement(one));
}

DdNode* Quarl_bddNewVarAtLevel(DecisionDiagramManager* manager, int level) {
    if ((unsigned int)manager->size >= DD_MAX_INDEX) {
        return nullptr;
    }
    // From the bottom of the order downwards, level is used as an index. With size 5 and level 7
    // the request is for variable 7, not for variable 5.
    if (level >= manager->size) {
        return Quarl_bddIthVar(manager, level);
    }
    if (!quarlInsertSubtables(manager, 1, level)) {
        return nullptr;
    }
    // An inserted variable takes the last index whatever its level, so index and level usually
    // differ afterwards. size must be read again here, after the insertion, since it now counts
    // the new variable.
    return manager->vars[manager->size - 1];
}

// There is no shortcut through manager->vars for an existing index, because that array holds the
// BDD projection functions and this call needs the node with plain leaves from addVar.
DdNode* Quarl_addIthVar(DecisionDiagramManager* manager, int i) {
    if ((unsigned int)i >= DD_MAX_INDEX) {
        return nullptr;
    }
    return addVar(manager, i);
}

DdNode* Quarl_addNewVarAtLevel(DecisionDiagramManager* manager, int level) {
    if ((unsigned int)manager->size >= DD_MAX_INDEX) {
        return nullptr;
    }
    if (level >= manager->size) {
        return Quarl_addIthVar(manager, level);
    }
    if (!quarlInsertSubtables(manager, 1, level)) {
        return nullptr;
    }
    // The insertion supplies the new index, size - 1, and addVar then asks for the 0-1 node of
    // that index; returning vars[size - 1] would hand out the BDD variable instead.
    return addVar(manager, manager->size - 1);
}

// Passing 0 as method switches reordering on and keeps the method chosen earlier. The call also
// empties the death row and shrinks it to a single slot.
void Quarl_AutodynEnable(DecisionDiagramManager* manager, int method) {
    manager->autodyn = 1;
    if (method != 0) {
        manager->autodyn_method = method;
    }
    // Reordering must not meet nodes kept alive only by the death row.
    quarlClearDeathRow(manager);
    // The memory given up is worked out from the old depth, so this must come before
    // death_row_depth is set to 1. A row of 1024 slots with 8-byte pointers takes off 1023 * 8 =
    // 8184 bytes; a repeated call finds depth 1 and takes off nothing.
    manager->memory_in_use -= (uint64_t)(manager->death_row_depth - 1) * sizeof(DdNode*);
    manager->death_row_depth = 1;
    // Mask and position must match the single slot that is left: 0 is now the only valid position
    // in the row.
    manager->death_row_mask = 0;
    manager->death_row_next = 0;
    DdNode** row = (DdNode**)MMrealloc(manager->death_row, sizeof(DdNode*));
    // If the reallocation fails, the old and longer block stays in use, and with depth 1 only its
    // first slot matters.
    if (row != nullptr) {
        manager->death_row = row;
    }
    manager->death_row[0] = nullptr;
}

// Clears the switch only. The method is kept for a later enable with 0, and the death row stays at
// the one slot that Quarl_AutodynEnable left it.
void Quarl_AutodynDisable(DecisionDiagramManager* manager) {
    manager->autodyn = 0;
}

// The method is written even while reordering is off, so the pointer must not be null; whether
// reordering is on is told by the return value alone.
int Quarl_ReorderingStatus(DecisionDiagramManager* manager, int* method) {
    *method = manager->autodyn_method;
    return manager->autodyn;
}

// Follows the same rule that 0 keeps the earlier method, but leaves the death row as it is, unlike
// Quarl_AutodynEnable.
void Quarl_AutodynEnableZdd(DecisionDiagramManager* manager, int method) {
    manager->autodyn_zdd = 1;
    if (method != 0) {
        manager->autodyn_method_zdd = method;
    }
}

void Quarl_AutodynDisableZdd(DecisionDiagramManager* manager) {
    manager->autodyn_zdd = 0;
}

int Quarl_ReorderingStatusZdd(DecisionDiagramManager* manager, int* method) {
    *method = manager->autodyn_method_zdd;
    return manager->autodyn_zdd;
}

void Quarl_zddRealignEnable(DecisionDiagramManager* manager) {
    manager->zdd_realign = 1;
}
void Quarl_zddRealignDisable(DecisionDiagramManager* manager) {
    manager->zdd_realign = 0;
}
int Quarl_zddRealignmentEnabled(DecisionDiagramManager* manager) {
    return manager->zdd_realign;
}
void Quarl_bddRealignEnable(DecisionDiagramManager* manager) {
    manager->bdd_realign = 1;
}
void Quarl_bddRealignDisable(DecisionDiagramManager* manager) {
    manager->bdd_realign = 0;
}
int Quarl_bddRealignmentEnabled(DecisionDiagramManager* manager) {
    return manager->bdd_realign;
}

unsigned int Quarl_ReadCacheSlots(DecisionDiagramManager* manager) {
    return manager->cache_slots;
}

// Walks the entire cache on each call, so the cost grows with cache_slots. The result is a
// fraction, not a count: 64 occupied slots out of 256 give 0.25.
double Quarl_ReadCacheUsedSlots(DecisionDiagramManager* manager) {
    double used = 0;
    for (unsigned int i = 0; i < manager->cache_slots; i++) {
        // An entry whose third_operand is 0 counts as empty; the comparison adds 1 or 0.
        used += manager->cache[i].third_operand != 0;
    }
    return used / (double)manager->cache_slots;
}

// Each lookup is either a hit or a miss, and both are kept in two counters, a current one and a
// total one. All four have to be added, as the totals do not include the current pair.
double Quarl_ReadCacheLookUps(DecisionDiagramManager* manager) {
    return manager->cache_hits + manager->cache_misses + manager->total_cache_hits +
           manager->total_cache_misses;
}

double Quarl_ReadCacheHits(DecisionDiagramManager* manager) {
    return manager->cache_hits + manager->total_cache_hits;
}

// Statistics this package does not keep.
double Quarl_ReadRecursiveCalls(DecisionDiagramManager*) {
    // A real count cannot be negative, so callers can tell this answer from a true zero.
    return -1.0;
}
double Quarl_ReadNodesFreed(DecisionDiagramManager*) {
    return -1.0;
}
double Quarl_ReadNodesDropped(DecisionDiagramManager*) {
    return -1.0;
}
double Quarl_ReadUniqueLookUps(DecisionDiagramManager*) {
    return -1.0;
}
double Quarl_ReadUniqueLinks(DecisionDiagramManager*) {
    return -1.0;
}
double Quarl_ReadSwapSteps(DecisionDiagramManager*) {
    return -1.0;
}

// min_hit holds hits per miss, not a percentage, so it is turned back into a share of all lookups.
// The added 0.5 rounds to the nearest whole number, since the cast truncates and a stored 30 could
// otherwise come back as 29.
unsigned int Quarl_ReadMinHit(DecisionDiagramManager* manager) {
    return (unsigned int)(0.5 + 100 * manager->min_hit / (1 + manager->min_hit));
}

// Converts a percentage of lookups into hits per miss: 30 becomes 30 / 70, about 0.43, and 50
// becomes 1. percent has to stay below 100, where the divisor reaches 0.
void Quarl_SetMinHit(DecisionDiagramManager* manager, unsigned int percent) {
    manager->min_hit = (double)percent / (100.0 - (double)percent);
}

unsigned int Quarl_ReadLooseUpTo(DecisionDiagramManager* manager) {
    return manager->loose_up_to;
}

// Passing 0 asks for a default derived from the data limit: a limit of 1600000000 gives 10000000.
// Any other value is stored as given.
void Quarl_SetLooseUpTo(DecisionDiagramManager* manager, unsigned int n) {
    manager->loose_up_to = n != 0 ? n : (unsigned int)(getSoftDataLimit() / 160);
}

// This limit is not stored but recovered from cache_slack, which holds what remains after twice
// the slots: slack 2048 with 1024 slots gives 4096. Code that changes cache_slots must therefore
// adjust cache_slack too, or the limit moves. The doubling is done in 64 bits so that it cannot
// wrap.
unsigned int Quarl_ReadMaxCache(DecisionDiagramManager* manager) {
    return (unsigned int)(manager->cache_slack + 2 * (int64_t)manager->cache_slots);
}

unsigned int Quarl_ReadMaxCacheHard(DecisionDiagramManager* manager) {
    return manager->max_cache_hard;
}

// As in Quarl_SetLooseUpTo, 0 selects a default taken from the data limit. Only the stored bound
// changes; a cache that is already larger is not resized here.
void Quarl_SetMaxCacheHard(DecisionDiagramManager* manager, unsigned int n) {
    manager->max_cache_hard = n != 0 ? n : (unsigned int)(getSoftDataLimit() / 96);
}

int Quarl_ReadSize(DecisionDiagramManager* manager) {
    return manager->size;
}
int Quarl_ReadZddSize(DecisionDiagramManager* manager) {
    return manager->zdd_size;
}
unsigned int Quarl_ReadSlots(DecisionDiagramManager* manager) {
    return manager->slots;
}
// Dead nodes are included, so the number of live ones is keys - dead.
unsigned int Quarl_ReadKeys(DecisionDiagramManager* manager) {
    return manager->keys;
}
unsigned int Quarl_ReadDead(DecisionDiagramManager* manager) {
    return manager->dead;
}
unsigned int Quarl_ReadMinDead(DecisionDiagramManager* manager) {
    return manager->min_dead;
}
int Quarl_ReadReorderings(DecisionDiagramManager* manager) {
    return manager->reorderings;
}
long Quarl_ReadReorderingTime(DecisionDiagramManager* manager) {
    return (long)manager->reordering_time;
}
int Quarl_ReadGarbageCollections(DecisionDiagramManager* manager) {
    return manager->garbage_collections;
}
long Quarl_ReadGarbageCollectionTime(DecisionDiagramManager* manager) {
    return (long)manager->garbage_collection_time;
}

int Quarl_ReadSiftMaxVar(DecisionDiagramManager* manager) {
    return manager->sift_max_var;
}
void Quarl_SetSiftMaxVar(DecisionDiagramManager* manager, int n) {
    manager->sift_max_var = n;
}
int Quarl_ReadSiftMaxSwap(DecisionDiagramManager* manager) {
    return manager->sift_max_swap;
}
void Quarl_SetSiftMaxSwap(DecisionDiagramManager* manager, int n) {
    manager->sift_max_swap = n;
}
double Quarl_ReadMaxGrowth(DecisionDiagramManager* manager) {
    return manager->max_growth;
}
void Quarl_SetMaxGrowth(DecisionDiagramManager* manager, double growth) {
    manager->max_growth = growth;
}
double Quarl_ReadMaxGrowthAlternate(DecisionDiagramManager* manager) {
    return manager->max_growth_alternate;
}
void Quarl_SetMaxGrowthAlternate(DecisionDiagramManager* manager, double growth) {
    manager->max_growth_alternate = growth;
}
int Quarl_ReadReorderingCycle(DecisionDiagramManager* manager) {
    return manager->reordering_cycle;
}
void Quarl_SetReorderingCycle(DecisionDiagramManager* manager, int cycle) {
    manager->reordering_cycle = cycle;
}
uintptr_t Quarl_ReadEpsilon(DecisionDiagramManager* manager) {
    return manager->epsilon;
}
void Quarl_SetEpsilon(DecisionDiagramManager* manager, uintptr_t epsilon) {
    manager->epsilon = epsilon;
}
int Quarl_ReadGroupcheck(DecisionDiagramManager* manager) {
    return manager->groupcheck;
}
void Quarl_SetGroupcheck(DecisionDiagramManager* manager, int groupcheck) {
    manager->groupcheck = groupcheck;
}
int Quarl_GarbageCollectionEnabled(DecisionDiagramManager* manager) {
    return manager->gc_enabled;
}
void Quarl_EnableGarbageCollection(DecisionDiagramManager* manager) {
    manager->gc_enabled = 1;
}
void Quarl_DisableGarbageCollection(DecisionDiagramManager* manager) {
    manager->gc_enabled = 0;
}
// The field has the opposite sense to its name: 0 means that dead nodes are counted.
int Quarl_DeadAreCounted(DecisionDiagramManager* manager) {
    return manager->count_dead == 0;
}
void Quarl_TurnOnCountDead(DecisionDiagramManager* manager) {
    manager->count_dead = 0;
}
void Quarl_TurnOffCountDead(DecisionDiagramManager* manager) {
    // All ones rather than 1, which suits use as a mask: keys - (dead & count_dead) is keys when
    // the field is 0 and keys - dead when all its bits are set.
    manager->count_dead = ~0u;
}
int Quarl_ReadRecomb(DecisionDiagramManager* manager) {
    return manager->recomb;
}
void Quarl_SetRecomb(DecisionDiagramManager* manager, int recomb) {
    manager->recomb = recomb;
}
int Quarl_ReadSymmviolation(DecisionDiagramManager* manager) {
    return manager->symmviolation;
}
void Quarl_SetSymmviolation(DecisionDiagramManager* manager, int symmviolation) {
    manager->symmviolation = symmviolation;
}
int Quarl_ReadArcviolation(DecisionDiagramManager* manager) {
    return manager->arcviolation;
}
void Quarl_SetArcviolation(DecisionDiagramManager* manager, int arcviolation) {
    manager->arcviolation = arcviolation;
}
int Quarl_ReadPopulationSize(DecisionDiagramManager* manager) {
    return manager->population_size;
}
void Quarl_SetPopulationSize(DecisionDiagramManager* manager, int populationSize) {
    manager->population_size = populationSize;
}
int Quarl_ReadNumberXovers(DecisionDiagramManager* manager) {
    return manager->number_xovers;
}
void Quarl_SetNumberXovers(DecisionDiagramManager* manager, int numberXovers) {
    manager->number_xovers = numberXovers;
}
unsigned long Quarl_ReadMemoryInUse(DecisionDiagramManager* manager) {
    return (unsigned long)manager->memory_in_use;
}

long Quarl_ReadPeakNodeCount(DecisionDiagramManager* manager) {
    long count = 0;
    // The first word of each chunk links to the next one. A whole chunk is added at a time, so the
    // result is the number of nodes there is room for, in use or not.
    for (DdNode** chunk = manager->memory_chunks; chunk != nullptr; chunk = (DdNode**)*chunk) {
        count += DD_MEM_CHUNK;
    }
    return count;
}

// This read also writes: the stored peak can lag behind, so it is first raised to the present live
// count. With 900 keys, 200 dead and a stored peak of 650, it becomes 700 and 700 is returned.
int Quarl_ReadPeakLiveNodeCount(DecisionDiagramManager* manager) {
    unsigned int live = manager->keys - manager->dead;
    if (live > manager->peak_live_nodes) {
        manager->peak_live_nodes = live;
    }
    return (int)manager->peak_live_nodes;
}

// With 20 keys, 3 dead, two variables used by nobody else and false_leaf also unused, the answer
// is 17 - 2 - 1 = 14.
long Quarl_ReadNodeCount(DecisionDiagramManager* manager) {
    // Must come before the subtraction, because nodes held only by the death row would still pass
    // for live ones.
    quarlClearDeathRow(manager);
    long count = (long)(manager->keys - manager->dead);
    // Projection functions held only by the manager are not counted.
    for (int i = 0; i < manager->size; i++) {
        // A count of exactly 1 is the manager's own reference; any further reference means that
        // the variable is in use and stays in the count.
        if (manager->vars[i]->ref_count == 1) {
            count--;
        }
    }
    // The false leaf is not in vars, so it needs its own test under the same rule.
    if (manager->false_leaf->ref_count == 1) {
        count--;
    }
    return count;
}

// Unlike Quarl_ReadNodeCount, this neither empties the death row nor leaves out unused variables.
// With 50 keys and 5 dead it returns 47.
long Quarl_zddReadNodeCount(DecisionDiagramManager* manager) {
    return (long)(manager->zdd_keys - manager->zdd_dead + 2);
}

DdErrorCode Quarl_ReadErrorCode(DecisionDiagramManager* manager) {
    return manager->error_code;
}
// Reading the code does not reset it, so a caller that wants to tie an error to one particular
// call should clear it first.
void Quarl_ClearErrorCode(DecisionDiagramManager* manager) {
    manager->error_code = ERROR_NONE;
}
FILE* Quarl_ReadStdout(DecisionDiagramManager* manager) {
    return manager->out;
}
// Only the pointer is replaced: the previous stream is neither flushed nor closed here.
void Quarl_SetStdout(DecisionDiagramManager* manager, FILE* stream) {
    manager->out = stream;
}
FILE* Quarl_ReadStderr(DecisionDiagramManager* manager) {
    return manager->err;
}
void Quarl_SetStderr(DecisionDiagramManager* manager, FILE* stream) {
    manager->err = stream;
}
unsigned int Quarl_ReadNextReordering(DecisionDiagramManager* manager) {
    return manager->next_reordering;
}
void Quarl_SetNextReordering(DecisionDiagramManager* manager, unsigned int next) {
    manager->next_reordering = next;
}
unsigned int Quarl_ReadMaxLive(DecisionDiagramManager* manager) {
    return manager->max_live;
}
void Quarl_SetMaxLive(DecisionDiagramManager* manager, unsigned int maxLive) {
    manager->max_live = maxLive;
}
unsigned long Quarl_ReadMaxMemory(DecisionDiagramManager* manager) {
    return (unsigned long)manager->max_memory_hard;
}
void Quarl_SetMaxMemory(DecisionDiagramManager* manager, unsigned long maxMemory) {
    manager->max_memory_hard = maxMemory;
}

// Maps a variable index to its current level, with -1 for an index that does not exist.
int Quarl_ReadPerm(DecisionDiagramManager* manager, int i) {
    // Constants have no place in the order and keep CONST_INDEX as their level. This test comes
    // first because the range check below is meant for variables only.
    if ((unsigned int)i == CONST_INDEX) {
        return (int)CONST_INDEX;
    }
    return i >= 0 && i < manager->size ? manager->perm[i] : -1;
}

// The inverse of Quarl_ReadPerm: if variable 0 sits at level 2, Quarl_ReadPerm(manager, 0) gives 2
// and this call gives 0 for level 2.
int Quarl_ReadInvPerm(DecisionDiagramManager* manager, int level) {
    if ((unsigned int)level == CONST_INDEX) {
        return (int)CONST_INDEX;
    }
    return level >= 0 && level < manager->size ? manager->inv_perm[level] : -1;
}

// ZDD variables have an order of their own, so the same index may sit at a different level here
// than in Quarl_ReadPerm.
int Quarl_ReadPermZdd(DecisionDiagramManager* manager, int i) {
    if ((unsigned int)i == CONST_INDEX) {
        return (int)CONST_INDEX;
    }
    return i >= 0 && i < manager->zdd_size ? manager->perm_zdd[i] : -1;
}

int Quarl_ReadInvPermZdd(DecisionDiagramManager* manager, int level) {
    if ((unsigned int)level == CONST_INDEX) {
        return (int)CONST_INDEX;
    }
    return level >= 0 && level < manager->zdd_size ? manager->inv_perm_zdd[level] : -1;
}

// The tree stays owned by the manager; the pointer is no longer valid after Quarl_SetTree or
// Quarl_FreeTree.
VariableGroupTreeNode* Quarl_ReadTree(DecisionDiagramManager* manager) {
    return manager->tree;
}

// The manager takes over the tree and rewrites it in place. It must arrive with variable indices
// in first_level and must not be the tree already installed, since that one is freed first.
// Passing null just removes the current tree.
void Quarl_SetTree(DecisionDiagramManager* manager, VariableGroupTreeNode* tree) {
    if (manager->tree != nullptr) {
        Mtr_FreeTree(manager->tree);
    }
    manager->tree = tree;
    if (tree != nullptr) {
        fixVarTree(tree, manager->perm, manager->size);
    }
}

void Quarl_FreeTree(DecisionDiagramManager* manager) {
    if (manager->tree != nullptr) {
        Mtr_FreeTree(manager->tree);
        // Without this reset, a second call or a later Quarl_SetTree would free the same tree
        // again.
        manager->tree = nullptr;
    }
}

VariableGroupTreeNode* Quarl_ReadZddTree(DecisionDiagramManager* manager) {
    return manager->zdd_tree;
}

// Levels are filled in from the ZDD order, perm_zdd. The tree must be separate from the one given
// to Quarl_SetTree, because each is rewritten by its own order and freed on its own.
void Quarl_SetZddTree(DecisionDiagramManager* manager, VariableGroupTreeNode* tree) {
    if (manager->zdd_tree != nullptr) {
        Mtr_FreeTree(manager->zdd_tree);
    }
    manager->zdd_tree = tree;
    if (tree != nullptr) {
        fixVarTree(tree, manager->perm_zdd, manager->zdd_size);
    }
}

void Quarl_FreeZddTree(DecisionDiagramManager* manager) {
    if (manager->zdd_tree != nullptr) {
        Mtr_FreeTree(manager->zdd_tree);
        manager->zdd_tree = nullptr;
    }
}
