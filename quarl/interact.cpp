// Variable interaction matrix: which pairs of variables share the support of
// a root node of the unique table, as a triangular bit matrix by index.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <cstring>

namespace {

// Needs x < y. Row x holds the pairs of x with each larger y, so the numbers run from 0 without
// gaps: with n = 4, (0,1) is 0, (0,3) is 2, (1,2) is 1 * 4 / 2 + 2 - 1 = 3 and (2,3) is 5.
inline uint64_t pairPosition(int n, int x, int y) {
    return (uint64_t)x * (uint64_t)(2 * n - x - 3) / 2 + (uint64_t)y - 1;
}

inline int thenMarked(const DdNode* f) {
    return (int)((uintptr_t)f->then_child & 1);
}

// Bit 0 of then_child marks a node as visited in this walk, so shared nodes are walked once. It is
// set after the recursion, which still needs then_child as a plain pointer. quarlSetMark leaves a
// second mark that outlasts clearLocal.
void suppInteract(DdNode* f, int* support) {
    if (f->index == CONST_INDEX || thenMarked(f)) {
        return;
    }
    support[f->index] = 1;
    suppInteract(f->then_child, support);
    suppInteract(regular(f->else_child), support);
    f->then_child = (DdNode*)((uintptr_t)f->then_child | 1);
    quarlSetMark(f);
}

void clearLocal(DdNode* f) {
    if (f->index == CONST_INDEX || !thenMarked(f)) {
        return;
    }
    // Cleared before the descent, which follows then_child as a pointer.
    f->then_child = (DdNode*)((uintptr_t)f->then_child & ~(uintptr_t)1);
    clearLocal(f->then_child);
    clearLocal(regular(f->else_child));
}

inline DdNode* unmarked(DdNode* f) {
    return (DdNode*)((uintptr_t)f & ~(uintptr_t)1);
}

} // namespace

int quarlInteractionWords(int n) {
    // One bit for each of the n * (n - 1) / 2 pairs: 12 variables give 66 pairs and 132 / 128 + 1
    // = 2 words.
    return (int)((int64_t)n * (n - 1) / 128 + 1);
}

// Unlike quarlTestInteract, this does not order its arguments: x must be below y.
void quarlSetInteract(DecisionDiagramManager* manager, int x, int y) {
    uint64_t position = pairPosition(manager->size, x, y);
    manager->interaction_matrix[position >> 6] |= (uint64_t)1 << (position & 63);
}

int quarlTestInteract(DecisionDiagramManager* manager, int x, int y) {
    if (x > y) {
        int swap = x;
        x = y;
        y = swap;
    }
    uint64_t position = pairPosition(manager->size, x, y);
    return (int)((manager->interaction_matrix[position >> 6] >> (position & 63)) & 1);
}

int quarlInitInteract(DecisionDiagramManager* manager) {
    int n = manager->size;
    int words = quarlInteractionWords(n);
    uint64_t* matrix = (uint64_t*)MMalloc(sizeof(uint64_t) * (size_t)words);
    if (matrix == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    memset(matrix, 0, sizeof(uint64_t) * (size_t)words);
    manager->interaction_matrix = matrix;
    int* support = (int*)MMalloc(sizeof(int) * (size_t)(n > 0 ? n : 1));
    if (support == nullptr) {
        MMfree(matrix);
        manager->interaction_matrix = nullptr;
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    DdNode* sentinel = &manager->chain_end;
    for (int level = 0; level < n; level++) {
        UniqueSubtable* subtable = &manager->subtables[level];
        for (unsigned int j = 0; j < subtable->slots; j++) {
            for (DdNode* f = subtable->buckets[j]; f != sentinel; f = unmarked(f->next)) {
                // Levels are scanned from the top, so a node reachable from above is already
                // marked here. Its support is part of that root's support and adds no pairs.
                if (quarlIsMarked(f)) {
                    continue;
                }
                memset(support, 0, sizeof(int) * (size_t)n);
                suppInteract(f, support);
                clearLocal(f);
                for (int k = 0; k < n - 1; k++) {
                    if (!support[k]) {
                        continue;
                    }
                    for (int l = k + 1; l < n; l++) {
                        if (support[l]) {
                            quarlSetInteract(manager, k, l);
                        }
                    }
                }
            }
        }
    }
    for (int level = 0; level < n; level++) {
        UniqueSubtable* subtable = &manager->subtables[level];
        for (unsigned int j = 0; j < subtable->slots; j++) {
            // The mark of f is cleared before f->next is read, so the pointer needs no masking as
            // in the first scan.
            for (DdNode* f = subtable->buckets[j]; f != sentinel; f = f->next) {
                quarlClearMark(f);
            }
        }
    }
    MMfree(support);
    return 1;
}
