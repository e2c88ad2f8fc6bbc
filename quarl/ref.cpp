// Reference counting: taking and dropping references, reviving dead nodes,
// the death row of delayed dereferences and the leak check. Every walk is
// iterative over the manager's stack, which has one entry per level and a
// null sentinel at the bottom.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

namespace {

// Raises the recorded peak when the live count, keys minus dead, exceeds it. The callers run it
// before dropping references, since a drop can only turn live nodes dead and the high point would
// be missed afterwards.
inline void notePeak(DecisionDiagramManager* manager) {
    unsigned int live = manager->keys - manager->dead;
    if (live > manager->peak_live_nodes) {
        manager->peak_live_nodes = live;
    }
}

// Drops one reference to a BDD (whose only leaf the manager keeps alive).
void derefBdd(DecisionDiagramManager* manager, DdNode* node) {
    DdNode** stack = manager->stack;
    int sp = 1;
    DdNode* N = regular(node);
    do {
        if (N->ref_count == 1) {
            N->ref_count = 0;
            manager->dead++;
            manager->subtables[manager->perm[N->index]].dead++;
            // The else child is visited later: fetch it meanwhile.
            stack[sp] = regular(N->else_child);
            __builtin_prefetch(stack[sp++]);
            N = N->then_child;
        } else {
            N->ref_count--;
            // Popping the sentinel at slot 0 brings sp to 0, which ends the loop before the null
            // is read.
            N = stack[--sp];
        }
    } while (sp != 0);
}

} // namespace

void Quarl_Ref(DdNode* node) {
    regular(node)->ref_count++;
}

// Changes the count alone: even at zero the children keep their references and no dead counter
// moves, unlike the recursive form.
void Quarl_Deref(DdNode* node) {
    regular(node)->ref_count--;
}

// Also accepts diagrams whose leaves can die. Such a leaf is counted in the constants table,
// because CONST_INDEX has no level in perm, and having no children it goes straight to the next
// pending node.
void Quarl_RecursiveDeref(DecisionDiagramManager* manager, DdNode* node) {
    notePeak(manager);
    DdNode** stack = manager->stack;
    int sp = 1;
    DdNode* N = regular(node);
    do {
        if (N->ref_count == 1) {
            N->ref_count = 0;
            manager->dead++;
            if (N->index == CONST_INDEX) {
                manager->constants.dead++;
                N = stack[--sp];
            } else {
                manager->subtables[manager->perm[N->index]].dead++;
                // One else child at most waits per level, since the walk then moves strictly
                // downwards; this is what bounds the stack.
                stack[sp] = regular(N->else_child);
                __builtin_prefetch(stack[sp++]);
                N = N->then_child;
            }
        } else {
            N->ref_count--;
            N = stack[--sp];
        }
    } while (sp != 0);
}

void Quarl_IterDerefBdd(DecisionDiagramManager* manager, DdNode* node) {
    notePeak(manager);
    derefBdd(manager, node);
}

// Postpones the drop of a last reference. The parked node keeps its count of 1, so it and its
// descendants stay live until the slot is reused or the row is cleared.
void Quarl_DelayedDerefBdd(DecisionDiagramManager* manager, DdNode* node) {
    notePeak(manager);
    DdNode* N = regular(node);
    // A shared node cannot die from this drop, so it needs no slot.
    if (N->index == CONST_INDEX || N->ref_count > 1) {
        N->ref_count--;
        return;
    }
    DdNode* evicted = manager->death_row[manager->death_row_next];
    // The evicted node now pays its postponed dereference. If it gained references while parked,
    // this merely lowers its count.
    if (evicted != nullptr) {
        derefBdd(manager, evicted);
    }
    manager->death_row[manager->death_row_next] = N;
    // The mask makes the row a ring, which requires a power-of-two depth: with depth 8, slot 7 is
    // followed by (7 + 1) & 7 = 0.
    manager->death_row_next = (manager->death_row_next + 1) & manager->death_row_mask;
}

// ZDD pointers are followed without regular(). Leaves are not tested for, so they must hold a
// reference that keeps them above zero here; otherwise their index would be looked up in perm_zdd.
void Quarl_RecursiveDerefZdd(DecisionDiagramManager* manager, DdNode* node) {
    DdNode** stack = manager->stack;
    int sp = 1;
    DdNode* N = node;
    do {
        N->ref_count--;
        if (N->ref_count == 0) {
            manager->zdd_dead++;
            manager->zdd_subtables[manager->perm_zdd[N->index]].dead++;
            stack[sp++] = N->else_child;
            N = N->then_child;
        } else {
            N = stack[--sp];
        }
    } while (sp != 0);
}

// Mirrors the recursive dereference: each revived node gives its children back the references they
// lost when it died, while a node that was still live just gains one and stops the descent.
void quarlReclaim(DecisionDiagramManager* manager, DdNode* node) {
    DdNode** stack = manager->stack;
    unsigned int initialDead = manager->dead;
    int sp = 1;
    DdNode* N = regular(node);
    do {
        if (N->ref_count == 0) {
            N->ref_count = 1;
            manager->dead--;
            if (N->index == CONST_INDEX) {
                manager->constants.dead--;
                N = stack[--sp];
            } else {
                manager->subtables[manager->perm[N->index]].dead--;
                stack[sp++] = regular(N->else_child);
                N = N->then_child;
            }
        } else {
            N->ref_count++;
            N = stack[--sp];
        }
    } while (sp != 0);
    // The walk also added one to the root, which no parent accounts for. A dead root thus goes
    // from 0 to 1 and back to 0, no longer counted as dead, and the caller must take its own
    // reference to it.
    regular(node)->ref_count--;
    // The drop in the dead count is the number of nodes revived, zero if the root was live.
    manager->reclaimed += initialDead - manager->dead;
}

void quarlReclaimZdd(DecisionDiagramManager* manager, DdNode* node) {
    DdNode** stack = manager->stack;
    int sp = 1;
    DdNode* N = node;
    do {
        N->ref_count++;
        if (N->ref_count == 1) {
            manager->zdd_dead--;
            manager->reclaimed++;
            manager->zdd_subtables[manager->perm_zdd[N->index]].dead--;
            stack[sp++] = N->else_child;
            N = N->then_child;
        } else {
            N = stack[--sp];
        }
    } while (sp != 0);
    // Takes back the root's extra reference, as in quarlReclaim.
    node->ref_count--;
}

// Performs all postponed dereferences at once.
void quarlClearDeathRow(DecisionDiagramManager* manager) {
    for (int i = 0; i < manager->death_row_depth; i++) {
        // Slots fill from 0 upwards, so the first empty one means the rest are empty too.
        if (manager->death_row[i] == nullptr) {
            break;
        }
        derefBdd(manager, manager->death_row[i]);
        manager->death_row[i] = nullptr;
    }
    // Restarting at slot 0 preserves that filling order, on which the early exit depends.
    manager->death_row_next = 0;
}

// Cuts the row to a quarter, for example from 16 slots to 4 with mask 3. Depths below 4 are left
// alone because the division would give zero.
void quarlShrinkDeathRow(DecisionDiagramManager* manager) {
    if (manager->death_row_depth < 4) {
        return;
    }
    int depth = manager->death_row_depth / 4;
    for (int i = depth; i < manager->death_row_depth; i++) {
        if (manager->death_row[i] == nullptr) {
            break;
        }
        // Nodes in the tail must be dereferenced before the array shrinks, or their postponed
        // references would never be dropped.
        derefBdd(manager, manager->death_row[i]);
        manager->death_row[i] = nullptr;
    }
    manager->death_row_depth = depth;
    manager->death_row_mask = depth - 1;
    if (manager->death_row_next > manager->death_row_mask) {
        manager->death_row_next = 0;
    }
    // A failed shrink keeps the old array, of which only the first quarter is used.
    DdNode** row = (DdNode**)MMrealloc(manager->death_row, depth * sizeof(DdNode*));
    if (row != nullptr) {
        manager->death_row = row;
    }
}

// Returns the slot, where 0 is a valid hit, or -1. The row holds regular pointers, so a
// complemented pointer matches nothing.
int quarlIsInDeathRow(DecisionDiagramManager* manager, DdNode* node) {
    for (int i = 0; i < manager->death_row_depth; i++) {
        if (manager->death_row[i] == node) {
            return i;
        }
    }
    return -1;
}

int quarlTimesInDeathRow(DecisionDiagramManager* manager, DdNode* node) {
    int count = 0;
    for (int i = 0; i < manager->death_row_depth; i++) {
        count += manager->death_row[i] == node;
    }
    return count;
}

// Returns how many nodes hold references beyond those the manager itself accounts for, so 0 means
// no leak. It counts nodes, not references: a leaked root also exposes descendants that it keeps
// referenced.
int Quarl_CheckZeroRef(DecisionDiagramManager* manager) {
    // Parked nodes still carry a count and would otherwise be reported as leaks.
    quarlClearDeathRow(manager);
    int count = 0;
    for (int level = 0; level < manager->size; level++) {
        UniqueSubtable* subtable = &manager->subtables[level];
        for (unsigned int j = 0; j < subtable->slots; j++) {
            for (DdNode* node = subtable->buckets[j]; node != &manager->chain_end;
                 node = node->next) {
                if (node->ref_count == 0 || node->ref_count == DD_MAXREF) {
                    continue;
                }
                // A variable's own node is expected to have exactly one reference; a second makes
                // it count.
                if (node == manager->vars[node->index] && node->ref_count == 1) {
                    continue;
                }
                count++;
            }
        }
    }
    for (int level = 0; level < manager->zdd_size; level++) {
        UniqueSubtable* subtable = &manager->zdd_subtables[level];
        for (unsigned int j = 0; j < subtable->slots; j++) {
            for (DdNode* node = subtable->buckets[j]; node != nullptr; node = node->next) {
                if (node->ref_count == 0 || node->ref_count == DD_MAXREF) {
                    continue;
                }
                // The universe array is indexed by level, hence the perm_zdd lookup, and its nodes
                // may have up to two references.
                if (manager->zdd_universe != nullptr &&
                    node == manager->zdd_universe[manager->perm_zdd[node->index]] &&
                    node->ref_count <= 2) {
                    continue;
                }
                count++;
            }
        }
    }
    // Expected count of the true leaf: one, plus two per BDD variable, plus two if there are ZDD
    // variables. Three BDD variables give 7, or 9 with ZDDs present. Any other nonzero,
    // unsaturated count is reported.
    unsigned int trueRefs = 1 + 2 * (unsigned int)manager->size + (manager->zdd_size > 0 ? 2 : 0);
    UniqueSubtable* constants = &manager->constants;
    for (unsigned int j = 0; j < constants->slots; j++) {
        for (DdNode* node = constants->buckets[j]; node != nullptr; node = node->next) {
            if (node->ref_count == 0 || node->ref_count == DD_MAXREF) {
                continue;
            }
            if (node == manager->true_leaf && node->ref_count == trueRefs) {
                continue;
            }
            // The other built-in constants are allowed a single reference each; the infinities are
            // stored as integers, so the node address is cast to compare.
            if (node->ref_count == 1 &&
                (node == manager->false_leaf || node == manager->add_one_leaf ||
                 node == manager->add_zero_leaf || (uintptr_t)node == manager->plus_infinity ||
                 (uintptr_t)node == manager->minus_infinity)) {
                continue;
            }
            count++;
        }
    }
    return count;
}
