// Consistency checks and profiles: walk the whole unique table and report
// broken invariants without repairing anything.
#include "quarl/mtr.h"
#include "quarl/quarl_int.h"
#include "quarl/st.h"

namespace {

// Constants have no entry in the permutation arrays, so CONST_INDEX itself stands in as their
// level and must compare deeper than every variable. The node must come without its complement
// mark, because its index is read directly.
inline int childLevel(const DecisionDiagramManager* manager, const DdNode* node, int zdd) {
    if (node->index == CONST_INDEX) {
        return (int)CONST_INDEX;
    }
    return zdd ? manager->perm_zdd[node->index] : manager->perm[node->index];
}

// Adds one parent edge of node to the table; 0 when the table cannot grow.
int countEdge(st_table* edges, DdNode* node) {
    void** slot;
    // The edge count is kept as an integer inside the table's pointer-sized value, so freeing the
    // table frees the counts as well.
    if (st_find_or_add(edges, node, &slot) == ST_NO_MEMORY) {
        return 0;
    }
    *slot = (void*)((intptr_t)*slot + 1);
    return 1;
}

// Figures recounted from the chains, to be compared with those a subtable records about itself.
// Dead nodes are included in keys, and nonEmpty counts buckets rather than nodes.
struct LevelCounts {
    unsigned int keys;
    unsigned int dead;
    unsigned int nonEmpty;
};

// The terminator must match the kind of table: BDD and ADD chains end at the manager's chain_end
// node, while ZDD and constant chains end at null. With the wrong one the loop would run past the
// end of a chain.
LevelCounts countLevel(const UniqueSubtable* subtable, const DdNode* terminator) {
    LevelCounts counts = {0, 0, 0};
    for (unsigned int j = 0; j < subtable->slots; j++) {
        const DdNode* node = subtable->buckets[j];
        counts.nonEmpty += node != terminator;
        for (; node != terminator; node = node->next) {
            counts.keys++;
            counts.dead += node->ref_count == 0;
        }
    }
    return counts;
}

// Checks the nodes of one BDD/ADD level; returns 1 if an error was reported,
// -1 when the edge table cannot grow.
int checkLevel(DecisionDiagramManager* manager, int level, st_table* edges) {
    int flag = 0;
    FILE* err = manager->err;
    int index = manager->inv_perm[level];
    // The two arrays must be inverses of each other: if inv_perm[2] is 5, perm[5] must be 2. A
    // mismatch is printed but does not change the return value.
    if (level != manager->perm[index]) {
        fprintf(err, "Permutation corrupted: invperm[%d] = %d\t perm[%d] = %d\n", level, index,
                index, manager->perm[index]);
    }
    UniqueSubtable* subtable = &manager->subtables[level];
    unsigned int keys = 0;
    unsigned int dead = 0;
    for (unsigned int j = 0; j < subtable->slots; j++) {
        for (DdNode* f = subtable->buckets[j]; f != &manager->chain_end; f = f->next) {
            keys++;
            // A dead node counts towards both totals but is not examined further. Its edges are
            // left out of the edge table, so only edges from live parents are weighed against a
            // child's reference count.
            if (f->ref_count == 0) {
                dead++;
                continue;
            }
            DdNode* T = f->then_child;
            DdNode* E = f->else_child;
            // The checks below read through both children, so a node missing one is reported and
            // skipped. The other errors let checking go on, and one node can then produce several
            // messages.
            if (T == nullptr || E == nullptr) {
                fprintf(err, "Error: node has illegal Then or Else pointers\n");
                quarlPrintNode(f, err);
                flag = 1;
                continue;
            }
            if ((int)f->index != index) {
                fprintf(err, "Error: node has illegal index\n");
                quarlPrintNode(f, err);
                flag = 1;
            }
            // Each child must lie strictly deeper than its parent: a node at level 3 may point to
            // level 4 or a constant, but not to level 3 or above.
            if (childLevel(manager, regular(T), 0) <= level ||
                childLevel(manager, regular(E), 0) <= level) {
                fprintf(err, "Error: node has illegal children\n");
                quarlPrintNode(f, err);
                flag = 1;
            }
            // A function and its complement share one node, and keeping the mark off the then edge
            // leaves only one way to store the pair. A marked then child would allow duplicates of
            // the same function.
            if (is_complement(T)) {
                fprintf(err, "Error: node has illegal form\n");
                quarlPrintNode(f, err);
                flag = 1;
            }
            // The raw pointers are compared, so a node whose children are T and the complement of
            // T passes. Truly equal children would make the node redundant, as its variable would
            // not matter.
            if (T == E) {
                fprintf(err, "Error: node has identical children\n");
                quarlPrintNode(f, err);
                flag = 1;
            }
            // A live parent holds a reference on each child, so neither count can be zero while
            // the parent is alive.
            if (regular(T)->ref_count == 0 || regular(E)->ref_count == 0) {
                fprintf(err, "Error: live node has dead children\n");
                quarlPrintNode(f, err);
                flag = 1;
            }
            if (!countEdge(edges, regular(T)) || !countEdge(edges, regular(E))) {
                return -1;
            }
        }
    }
    if (keys != subtable->keys) {
        fprintf(err, "Error: wrong number of total nodes\n");
        flag = 1;
    }
    if (dead != subtable->dead) {
        fprintf(err, "Error: wrong number of dead nodes\n");
        flag = 1;
    }
    return flag;
}

// Works like checkLevel with the ZDD rules: chains end at null, neither child may carry a mark,
// and equal children are allowed because a ZDD node with them still means something.
int checkZddLevel(DecisionDiagramManager* manager, int level, st_table* edges) {
    int flag = 0;
    FILE* err = manager->err;
    int index = manager->inv_perm_zdd[level];
    if (level != manager->perm_zdd[index]) {
        fprintf(err, "Permutation corrupted: invpermZ[%d] = %d\t permZ[%d] = %d in ZDD\n", level,
                index, index, manager->perm_zdd[index]);
    }
    UniqueSubtable* subtable = &manager->zdd_subtables[level];
    unsigned int keys = 0;
    unsigned int dead = 0;
    for (unsigned int j = 0; j < subtable->slots; j++) {
        for (DdNode* f = subtable->buckets[j]; f != nullptr; f = f->next) {
            keys++;
            if (f->ref_count == 0) {
                dead++;
                continue;
            }
            DdNode* T = f->then_child;
            DdNode* E = f->else_child;
            if (T == nullptr || E == nullptr) {
                fprintf(err, "Error: ZDD node has illegal Then or Else pointers\n");
                quarlPrintNode(f, err);
                flag = 1;
                continue;
            }
            if ((int)f->index != index) {
                fprintf(err, "Error: ZDD node has illegal index\n");
                quarlPrintNode(f, err);
                flag = 1;
            }
            if (is_complement(T) || is_complement(E)) {
                fprintf(err, "Error: ZDD node has complemented children\n");
                quarlPrintNode(f, err);
                flag = 1;
            }
            // Marks are stripped even though ZDD children should have none, because a marked child
            // has only been reported above and checking continues with it.
            if (childLevel(manager, regular(T), 1) <= level ||
                childLevel(manager, regular(E), 1) <= level) {
                fprintf(err, "Error: ZDD node has illegal children\n");
                quarlPrintNode(f, err);
                quarlPrintNode(T, err);
                quarlPrintNode(E, err);
                flag = 1;
            }
            // Zero suppression drops a node whose then child is zero and uses its else child
            // instead, so finding one in the table means it was built without that reduction.
            if (T == manager->false_leaf) {
                fprintf(err, "Error: ZDD node has zero then child\n");
                quarlPrintNode(f, err);
                flag = 1;
            }
            if (regular(T)->ref_count == 0 || regular(E)->ref_count == 0) {
                fprintf(err, "Error: ZDD live node has dead children\n");
                quarlPrintNode(f, err);
                flag = 1;
            }
            if (!countEdge(edges, regular(T)) || !countEdge(edges, regular(E))) {
                return -1;
            }
        }
    }
    if (keys != subtable->keys) {
        fprintf(err, "Error: wrong number of total nodes in ZDD\n");
        flag = 1;
    }
    if (dead != subtable->dead) {
        fprintf(err, "Error: wrong number of dead nodes in ZDD\n");
        flag = 1;
    }
    return flag;
}

// Constants have no children, so only the index and the two totals are checked here, and no edges
// are added to the edge table.
int checkConstants(DecisionDiagramManager* manager) {
    int flag = 0;
    FILE* err = manager->err;
    UniqueSubtable* table = &manager->constants;
    unsigned int keys = 0;
    unsigned int dead = 0;
    for (unsigned int j = 0; j < table->slots; j++) {
        for (DdNode* f = table->buckets[j]; f != nullptr; f = f->next) {
            keys++;
            if (f->ref_count == 0) {
                dead++;
            } else if (f->index != CONST_INDEX) {
                fprintf(err, "Error: node has illegal index\n");
                fprintf(err, "       node 0x%lx, id = %d, ref = %d, value = %g\n",
                        (unsigned long)(uintptr_t)f, (int)f->index, (int)f->ref_count,
                        (double)(uintptr_t)f->leaf_value);
                flag = 1;
            }
        }
    }
    if (keys != table->keys) {
        fprintf(err, "Error: wrong number of total nodes in constants\n");
        flag = 1;
    }
    if (dead != table->dead) {
        fprintf(err, "Error: wrong number of dead nodes in constants\n");
        flag = 1;
    }
    return flag;
}

void printParents(DecisionDiagramManager* manager, DdNode* node) {
    // Parents lie strictly above their children, so only levels above the node are searched, or
    // all of them for a constant. A node at level 4 has its parents looked for in levels 0 to 3.
    int levels = node->index == CONST_INDEX ? manager->size : manager->perm[node->index];
    for (int level = 0; level < levels; level++) {
        UniqueSubtable* subtable = &manager->subtables[level];
        for (unsigned int j = 0; j < subtable->slots; j++) {
            for (DdNode* p = subtable->buckets[j]; p != &manager->chain_end; p = p->next) {
                // The then child is compared as it stands because a BDD then edge carries no mark;
                // the else edge may, so its mark is removed first.
                if (p->then_child == node || regular(p->else_child) == node) {
                    fprintf(manager->out,
                            "parent is at 0x%lx, id = %d, ref = %d, then = 0x%lx, else = 0x%lx\n",
                            (unsigned long)(uintptr_t)p, (int)p->index, (int)p->ref_count,
                            (unsigned long)(uintptr_t)p->then_child,
                            (unsigned long)(uintptr_t)p->else_child);
                }
            }
        }
    }
}

} // namespace

// Returns 0 when nothing was flagged, 1 when an error was flagged and -1 when memory ran out.
// Edges are first gathered from all levels, and only then can they be compared with the reference
// counts.
int Quarl_DebugCheck(DecisionDiagramManager* manager) {
    st_table* edges = st_init_table(st_ptrcmp, st_ptrhash);
    if (edges == nullptr) {
        return -1;
    }
    int flag = 0;
    for (int level = 0; level < manager->size; level++) {
        int result = checkLevel(manager, level, edges);
        if (result < 0) {
            st_free_table(edges);
            return -1;
        }
        flag |= result;
    }
    // The ZDD walk adds to the same edge table because both kinds of diagram can point to the same
    // constants. Comparing before both walks are done would miss part of their parents.
    for (int level = 0; level < manager->zdd_size; level++) {
        int result = checkZddLevel(manager, level, edges);
        if (result < 0) {
            st_free_table(edges);
            return -1;
        }
        flag |= result;
    }
    flag |= checkConstants(manager);

    StTableIterator* iterator = st_init_gen(edges);
    if (iterator == nullptr) {
        st_free_table(edges);
        return -1;
    }
    void* key;
    void* value;
    while (st_gen(iterator, &key, &value)) {
        DdNode* node = (DdNode*)key;
        unsigned int edgeCount = (unsigned int)(intptr_t)value;
        // Fewer edges than references is normal, since callers hold references too: 3 edges with a
        // count of 5 leave 2 held elsewhere, but 3 edges with a count of 2 is an error. A count at
        // DD_MAXREF is saturated and no longer exact, so it is exempt.
        if (edgeCount > node->ref_count && node->ref_count != DD_MAXREF) {
            fprintf(manager->err,
                    "ref count error at node 0x%lx, count = %d, id = %d, ref = %d, then = 0x%lx, "
                    "else = 0x%lx\n",
                    (unsigned long)(uintptr_t)node, (int)edgeCount, (int)node->index,
                    (int)node->ref_count, (unsigned long)(uintptr_t)node->then_child,
                    (unsigned long)(uintptr_t)node->else_child);
            printParents(manager, node);
            flag = 1;
        }
    }
    st_free_gen(iterator);
    st_free_table(edges);
    return flag;
}

// Returns the number of tables whose recorded key count differs from a recount. All other
// mismatches are only printed. Unlike Quarl_DebugCheck it does not look at children or compare
// reference counts with edges.
int Quarl_CheckKeys(DecisionDiagramManager* manager) {
    FILE* err = manager->err;
    int count = 0;
    unsigned int totalKeys = 0;
    unsigned int totalSlots = 0;
    unsigned int totalDead = 0;
    unsigned int nonEmpty = 0;
    for (int level = 0; level < manager->size; level++) {
        UniqueSubtable* subtable = &manager->subtables[level];
        // The shift fixes how many hash bits pick a bucket: shift 24 leaves 8 bits, so the slot
        // count must divide evenly by 256.
        unsigned int power = 1u << (32 - subtable->shift);
        if (subtable->slots % power != 0) {
            fprintf(err, "Unique table %d is not the right power of 2\n", level);
            fprintf(err, "    slots = %u shift = %d\n", subtable->slots, subtable->shift);
        }
        LevelCounts counts = countLevel(subtable, &manager->chain_end);
        // The totals add up the recorded figures, not the recounted ones. Each table is thus
        // checked against its chains, and the manager's totals separately against its tables.
        totalKeys += subtable->keys;
        totalSlots += subtable->slots;
        totalDead += subtable->dead;
        nonEmpty += counts.nonEmpty;
        if (counts.keys != subtable->keys) {
            fprintf(err, "Wrong number of keys found in unique table %d (difference=%d)\n", level,
                    (int)(subtable->keys - counts.keys));
            count++;
        }
        if (counts.dead != subtable->dead) {
            fprintf(err, "Wrong number of dead found in unique table no. %d (difference=%d)\n",
                    level, (int)(subtable->dead - counts.dead));
        }
    }
    for (int level = 0; level < manager->zdd_size; level++) {
        UniqueSubtable* subtable = &manager->zdd_subtables[level];
        LevelCounts counts = countLevel(subtable, nullptr);
        totalKeys += subtable->keys;
        totalSlots += subtable->slots;
        totalDead += subtable->dead;
        nonEmpty += counts.nonEmpty;
        if (counts.keys != subtable->keys) {
            fprintf(err, "Wrong number of keys found in ZDD unique table no. %d (difference=%d)\n",
                    level, (int)(subtable->keys - counts.keys));
            count++;
        }
        if (counts.dead != subtable->dead) {
            fprintf(err, "Wrong number of dead found in ZDD unique table no. %d (difference=%d)\n",
                    level, (int)(subtable->dead - counts.dead));
        }
    }
    UniqueSubtable* constants = &manager->constants;
    LevelCounts counts = countLevel(constants, nullptr);
    totalKeys += constants->keys;
    totalSlots += constants->slots;
    totalDead += constants->dead;
    nonEmpty += counts.nonEmpty;
    if (counts.keys != constants->keys) {
        fprintf(err, "Wrong number of keys found in the constant table (difference=%d)\n",
                (int)(constants->keys - counts.keys));
        count++;
    }
    if (counts.dead != constants->dead) {
        fprintf(err, "Wrong number of dead found in the constant table (difference=%d)\n",
                (int)(constants->dead - counts.dead));
    }
    if (totalKeys != manager->keys + manager->zdd_keys) {
        fprintf(err, "Wrong number of total keys found (difference=%d)\n",
                (int)(totalKeys - manager->keys));
    }
    if (totalSlots != manager->slots) {
        fprintf(err, "Wrong number of total slots found (difference=%d)\n",
                (int)(totalSlots - manager->slots));
    }
    // min_dead is derived from the slot count and must be recomputed whenever that or gc_fraction
    // changes. With a fraction of 0.25 and 4096 slots it must be 1024; fractions of a node are cut
    // off.
    unsigned int minDead = (unsigned int)(manager->gc_fraction * (double)manager->slots);
    if (manager->min_dead != minDead) {
        fprintf(err, "Wrong number of minimum dead found (%d vs. %d)\n", (int)manager->min_dead,
                (int)minDead);
    }
    if (totalDead != manager->dead + manager->zdd_dead) {
        fprintf(err, "Wrong number of total dead found (difference=%d)\n",
                (int)(totalDead - manager->dead));
    }
    fprintf(stdout, "Average length of non-empty lists = %g\n",
            (double)manager->keys / (double)nonEmpty);
    return count;
}

int quarlHeapProfile(DecisionDiagramManager* manager) {
    FILE* out = manager->out;
    if (fprintf(out, "*** DD heap profile for 0x%lx ***\n", (unsigned long)(uintptr_t)manager) <
        0) {
        return 0;
    }
    int nonEmpty = 0;
    int largest = -1;
    int maxNodes = -1;
    for (int level = 0; level < manager->size; level++) {
        const UniqueSubtable* subtable = &manager->subtables[level];
        // Dead nodes are still counted in keys, so they are subtracted to leave the live ones.
        // Levels without live nodes print no line.
        int live = (int)(subtable->keys - subtable->dead);
        if (live > 0) {
            nonEmpty++;
            if (fprintf(out, "%5d: %5d nodes\n", level, live) < 0) {
                return 0;
            }
            // The strict comparison means that the level nearest the top wins a tie. If no table
            // holds a live node, both largest and maxNodes are printed as -1.
            if (live > maxNodes) {
                maxNodes = live;
                largest = level;
            }
        }
    }
    int live = (int)(manager->constants.keys - manager->constants.dead);
    if (live > 0) {
        nonEmpty++;
        if (fprintf(out, "const: %5d nodes\n", live) < 0) {
            return 0;
        }
        if (live > maxNodes) {
            maxNodes = live;
            largest = (int)CONST_INDEX;
        }
    }
    if (fprintf(out, "Summary: %d tables, %d non-empty, largest: %d ", manager->size + 1, nonEmpty,
                largest) < 0) {
        return 0;
    }
    return fprintf(out, "(with %d nodes)\n", maxNodes) >= 0;
}

// The mark is removed from the node itself, so a function and its complement print alike. The
// children are printed as stored, mark included.
void quarlPrintNode(DdNode* node, FILE* stream) {
    DdNode* N = regular(node);
    fprintf(stream, "       node 0x%lx, id = %d, ref = %d, then = 0x%lx, else = 0x%lx\n",
            (unsigned long)(uintptr_t)N, (int)N->index, (int)N->ref_count,
            (unsigned long)(uintptr_t)N->then_child, (unsigned long)(uintptr_t)N->else_child);
}

// Prints nested groups by level. A group over levels 0 to 3 with two terminal children of size 2
// prints as (0(0,1)(2,3)3), with any flags before each closing bracket. The newline comes only
// after a root without a parent.
void quarlPrintVarGroups(DecisionDiagramManager* manager, VariableGroupTreeNode* root, int zdd,
                         int silent) {
    int index = (int)root->first_index;
    int size = zdd ? manager->zdd_size : manager->size;
    // An index beyond the existing variables has no level yet, so it is printed as it is rather
    // than read from past the end of the permutation.
    int level = index < size ? (zdd ? manager->perm_zdd[index] : manager->perm[index]) : index;
    if (!silent) {
        printf("(%d", level);
    }
    if ((root->flags & GROUP_TERMINAL) || root->first_child == nullptr) {
        if (!silent) {
            printf(",");
        }
    } else {
        for (VariableGroupTreeNode* child = root->first_child; child != nullptr;
             child = child->next_sibling) {
            quarlPrintVarGroups(manager, child, zdd, silent);
        }
    }
    if (!silent) {
        printf("%d", level + (int)root->size - 1);
        mtrPrintFlags(root->flags);
        printf(")");
        if (root->parent == nullptr) {
            printf("\n");
        }
    }
}
