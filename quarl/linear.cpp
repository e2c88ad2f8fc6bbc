// Linear sifting: sifting in which each adjacent swap is followed by the
// transformation x := x XNOR y when it shrinks the diagrams; the manager's
// matrix records the transformations kept.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <cstring>
#include <memory>

namespace {

// How a recorded move was made. Undoing must run the two steps backwards, since the transformation
// acts on whichever variables occupy the two levels at that moment.
const unsigned int PLAIN_SWAP = 0;
const unsigned int SWAP_THEN_LINEAR = 1;
const unsigned int LINEAR_THEN_SWAP = 2;

// 64 variables need 1 word and 65 need 2; 0 also gives 1, as -1 / 64 is 0.
inline int rowWords(int n) {
    return (n - 1) / 64 + 1;
}

inline int isolatedProjection(DecisionDiagramManager* manager, int index) {
    return manager->vars[index]->ref_count == 1;
}

// A matrix for n variables whose first old_n rows are copied from old (old_n
// may be 0) and whose other rows are identity rows; null when memory ran out.
uint64_t* newMatrix(int n, const uint64_t* old, int old_n) {
    int words = rowWords(n);
    size_t count = (size_t)n * (size_t)words;
    uint64_t* matrix = (uint64_t*)quarlAllocQuietly(sizeof(uint64_t) * (count > 0 ? count : 1));
    if (matrix == nullptr) {
        return nullptr;
    }
    memset(matrix, 0, sizeof(uint64_t) * count);
    int old_words = old_n > 0 ? rowWords(old_n) : 0;
    for (int i = 0; i < n; i++) {
        // Copied row by row because the stride may grow: going from 64 to 65 variables takes a row
        // from 1 word to 2. The added words stay zero from the memset.
        if (i < old_n) {
            memcpy(&matrix[(size_t)i * words], &old[(size_t)i * old_words],
                   sizeof(uint64_t) * (size_t)old_words);
        } else {
            matrix[(size_t)i * words + i / 64] |= (uint64_t)1 << (i % 64);
        }
    }
    return matrix;
}

uint64_t matrixBytes(int n) {
    return n > 0 ? sizeof(uint64_t) * (uint64_t)n * (uint64_t)rowWords(n) : 0;
}

void freeLinearMatrix(DecisionDiagramManager* manager) {
    manager->memory_in_use -= matrixBytes(manager->linear_size);
    MMfree(manager->linear_matrix);
    manager->linear_matrix = nullptr;
    manager->linear_size = 0;
}

// The new child (index, T, E) of a transformed node; T and E may be the same.
DdNode* childOf(DecisionDiagramManager* manager, UniqueSubtable* table, unsigned int* keys,
                int index, DdNode* T, DdNode* E) {
    if (T == E) {
        regular(T)->ref_count++;
        return T;
    }
    // A then child is stored without a complement, so one on T moves to the result: for T = not g
    // and E = h, the node (g, not h) is sought and its complement returned.
    int negate = is_complement(T);
    DdNode* node = quarlFindOrMake(manager, table, keys, index, complement_if(T, negate),
                                   complement_if(E, negate));
    return complement_if(node, negate);
}

// Returns the moves of a list to the free list; always 0, the failure marker.
int giveBack(DecisionDiagramManager* manager, ReorderingMove* moves) {
    quarlFreeMoves(manager, moves);
    return 0;
}

// A swap at (x, y) followed by the transformation when it shrinks the
// diagrams; the move is recorded and its size returned, 0 on failure.
int linearStep(DecisionDiagramManager* manager, int x, int y, bool down, ReorderingMove** moves) {
    int s = quarlSwapInPlace(manager, x, y);
    if (s == 0) {
        return 0;
    }
    int t = quarlLinearInPlace(manager, x, y);
    if (t == 0 || !quarlPushMove(manager, x, y, PLAIN_SWAP, s, moves)) {
        return 0;
    }
    if (t < s && quarlTestInteract(manager, manager->inv_perm[x], manager->inv_perm[y])) {
        (*moves)->flags = SWAP_THEN_LINEAR;
        (*moves)->size = t;
        // Functions that contained the variable at x now may also contain the one at y, so the
        // latter takes over the partners of the former.
        quarlUpdateInteractionMatrix(manager, manager->inv_perm[y], manager->inv_perm[x]);
        return t;
    }
    // The transformation is its own inverse, on the nodes and on the matrix row, so a second
    // application takes it back.
    int back = quarlLinearInPlace(manager, x, y);
    if (back == 0) {
        return 0;
    }
    if (down && back != s) {
        fprintf(manager->out, "Change in size after identity transformation! From %d to %d\n", s,
                back);
    }
    return s;
}

int linearSiftingUp(DecisionDiagramManager* manager, int y, int xLow, ReorderingMove** moves) {
    // L estimates from below the size that moving up can still reach: the live size less the keys
    // of levels that may shrink. With 100 live nodes, 20 at y and 30 in interacting levels
    // between, L starts at 50. The loop stops once L exceeds limit, the best size so far.
    int limit = quarlLiveSize(manager);
    int L = limit;
    int yIndex = manager->inv_perm[y];
    for (int z = xLow + 1; z < y; z++) {
        if (quarlTestInteract(manager, yIndex, manager->inv_perm[z])) {
            L -= quarlLevelKeys(manager, z);
        }
    }
    L -= quarlLevelKeys(manager, y);
    for (int x = y - 1; x >= xLow && L <= limit; x = y - 1) {
        int size = linearStep(manager, x, y, false, moves);
        if (size == 0) {
            return 0;
        }
        // Level y now holds the variable just passed; its keys no longer count as removable and go
        // back into L.
        if (quarlTestInteract(manager, yIndex, manager->inv_perm[y])) {
            L += quarlLevelKeys(manager, y);
        }
        // Not a failure: the pass ends here and linearBackward later returns to a better position.
        // With max_growth 1.2 and limit 100, a size of 121 ends it.
        if ((double)size > (double)limit * manager->max_growth) {
            return 1;
        }
        limit = size < limit ? size : limit;
        y = x;
    }
    return 1;
}

int linearSiftingDown(DecisionDiagramManager* manager, int x, int xHigh, ReorderingMove** moves) {
    int size = quarlLiveSize(manager);
    int limit = size;
    // R counts the keys in the interacting levels still below, taken as the most that moving down
    // can save. The loop stops when even size - R would not beat limit.
    int R = 0;
    int xIndex = manager->inv_perm[x];
    for (int z = x + 1; z <= xHigh; z++) {
        if (quarlTestInteract(manager, xIndex, manager->inv_perm[z])) {
            R += quarlLevelKeys(manager, z);
        }
    }
    for (int y = x + 1; y <= xHigh && size - R < limit; y = x + 1) {
        // Tested before the step, because afterwards xIndex itself sits at level y.
        if (quarlTestInteract(manager, xIndex, manager->inv_perm[y])) {
            R -= quarlLevelKeys(manager, y);
        }
        size = linearStep(manager, x, y, true, moves);
        if (size == 0) {
            return 0;
        }
        if ((double)size > (double)limit * manager->max_growth) {
            return 1;
        }
        limit = size < limit ? size : limit;
        x = y;
    }
    return 1;
}

// Undoes every move of a list, newest first, recording the undo steps in front
// of *undone.
int undoMoves(DecisionDiagramManager* manager, ReorderingMove* moves, ReorderingMove** undone) {
    // Each undo step is recorded with the size it leads back to, so the new list describes the way
    // back to the start. A swap followed by the transformation is undone by transformation then
    // swap, and is stored as such.
    for (ReorderingMove* move = moves; move != nullptr; move = move->next) {
        int x = (int)move->x;
        int y = (int)move->y;
        int size;
        unsigned int flags;
        if (move->flags == PLAIN_SWAP) {
            size = quarlSwapInPlace(manager, x, y);
            flags = PLAIN_SWAP;
        } else if (move->flags == SWAP_THEN_LINEAR) {
            size = quarlLinearInPlace(manager, x, y);
            size = size == 0 ? 0 : quarlSwapInPlace(manager, x, y);
            flags = LINEAR_THEN_SWAP;
        } else {
            size = quarlSwapInPlace(manager, x, y);
            size = size == 0 ? 0 : quarlLinearInPlace(manager, x, y);
            flags = SWAP_THEN_LINEAR;
        }
        if (size == 0 || !quarlPushMove(manager, x, y, flags, size, undone)) {
            return 0;
        }
    }
    return 1;
}

int linearBackward(DecisionDiagramManager* manager, int s0, ReorderingMove* moves) {
    // A move's size is the one reached after it. With s0 = 100 and sizes 104, 96, 99 from oldest
    // to newest, best is 96: the last move is undone and the walk stops with the 96 move still in
    // force. When s0 is lowest and no move has that size, the whole list is undone.
    int best = s0;
    for (ReorderingMove* move = moves; move != nullptr; move = move->next) {
        best = move->size < best ? move->size : best;
    }
    for (ReorderingMove* move = moves; move != nullptr && move->size != best; move = move->next) {
        int x = (int)move->x;
        int y = (int)move->y;
        if (move->flags == SWAP_THEN_LINEAR && !quarlLinearInPlace(manager, x, y)) {
            return 0;
        }
        if (!quarlSwapInPlace(manager, x, y)) {
            return 0;
        }
        if (move->flags == LINEAR_THEN_SWAP && !quarlLinearInPlace(manager, x, y)) {
            return 0;
        }
    }
    return 1;
}

// Sifts the variable at level x within [lower, upper].
int linearSiftOne(DecisionDiagramManager* manager, int x, int lower, int upper) {
    int s0 = quarlLiveSize(manager);
    ReorderingMove* first = nullptr;
    ReorderingMove* second = nullptr;
    int ok;
    // From an inner level the nearer end comes first, as that way is travelled twice: with lower
    // 0, upper 9 and x = 3 it goes up, back by undoMoves, then down. The undo steps begin the
    // second list, so linearBackward can return through them to positions on the first side. A
    // failure cuts the && chain short, and both lists are freed either way.
    if (x == lower) {
        ok = linearSiftingDown(manager, x, upper, &first) && linearBackward(manager, s0, first);
    } else if (x == upper) {
        ok = linearSiftingUp(manager, x, lower, &first) && linearBackward(manager, s0, first);
    } else if (x - lower <= upper - x) {
        ok = linearSiftingUp(manager, x, lower, &first) && undoMoves(manager, first, &second) &&
             linearSiftingDown(manager, x, upper, &second) &&
             linearBackward(manager, s0, second);
    } else {
        ok = linearSiftingDown(manager, x, upper, &first) && undoMoves(manager, first, &second) &&
             linearSiftingUp(manager, x, lower, &second) && linearBackward(manager, s0, second);
    }
    giveBack(manager, first);
    giveBack(manager, second);
    return ok;
}

} // namespace

// Level x must be directly above y. Each X node keeps its address, so its parents need no change;
// only its children at level y are rebuilt. Returns the live size, or 0 when nodes cannot be
// reserved.
int quarlLinearInPlace(DecisionDiagramManager* manager, int x, int y) {
    int X = manager->inv_perm[x];
    int Y = manager->inv_perm[y];
    if (!quarlTestInteract(manager, X, Y)) {
        return quarlLiveSize(manager);
    }
    UniqueSubtable* xt = &manager->subtables[x];
    UniqueSubtable* yt = &manager->subtables[y];
    // An X node needs at most two new Y nodes. They are reserved before the chains are taken
    // apart, since a shortage halfway would leave the table half rebuilt.
    if (!quarlReserveNodes(manager, 2 * xt->keys)) {
        fprintf(manager->err, "Error: quarlLinearInPlace out of memory\n");
        return 0;
    }
    int isolatedBefore = isolatedProjection(manager, X) + isolatedProjection(manager, Y);
    DdNode* sentinel = &manager->chain_end;
    DdNode* chain = nullptr;
    DdNode** last = &chain;
    // A node's children decide its place in the table, so the X nodes are unhooked into one list
    // and re-entered by quarlPutInChain once their children are new.
    for (unsigned int j = 0; j < xt->slots; j++) {
        for (DdNode* f = xt->buckets[j]; f != sentinel; f = f->next) {
            *last = f;
            last = &f->next;
        }
        xt->buckets[j] = sentinel;
    }
    *last = nullptr;
    unsigned int oldYKeys = yt->keys;
    unsigned int yKeys = oldYKeys;
    while (chain != nullptr) {
        DdNode* f = chain;
        chain = f->next;
        DdNode* f1 = f->then_child;
        DdNode* f0 = f->else_child;
        DdNode* F0 = regular(f0);
        DdNode *f11, *f10, *f01, *f00;
        if (f1->index == (uint32_t)Y) {
            f11 = f1->then_child;
            f10 = f1->else_child;
        } else {
            f11 = f10 = f1;
        }
        if (F0->index == (uint32_t)Y) {
            f01 = complement_if(F0->then_child, is_complement(f0));
            f00 = complement_if(F0->else_child, is_complement(f0));
        } else {
            f01 = f00 = f0;
        }
        // A Y node whose count falls to 0 stays in its table until quarlFreeUnreferenced runs, so
        // childOf may still pick it up.
        f1->ref_count--;
        // The old X is now read as X XNOR Y: for X = 1, Y = 0 it is 0, hence f00 under newThen;
        // for X = 0, Y = 0 it is 1, hence f10 under newElse. f11 is regular, so newThen is too, as
        // a then child must be.
        DdNode* newThen = childOf(manager, yt, &yKeys, Y, f11, f00);
        F0->ref_count--;
        DdNode* newElse = childOf(manager, yt, &yKeys, Y, f01, f10);
        f->then_child = newThen;
        f->else_child = newElse;
        quarlPutInChain(xt, f);
    }
    quarlFreeUnreferenced(manager, yt, sentinel, &yKeys);
    manager->isolated_projections +=
        isolatedProjection(manager, X) + isolatedProjection(manager, Y) - isolatedBefore;
    yt->keys = yKeys;
    manager->keys += yKeys - oldYKeys;
    // Variables beyond linear_size have no row and are skipped. XOR adds Y's combination to X's:
    // rows 01 and 10 give 11, and repeating it restores 01.
    if (manager->linear_matrix != nullptr && X < manager->linear_size &&
        Y < manager->linear_size) {
        int words = rowWords(manager->linear_size);
        uint64_t* rowX = &manager->linear_matrix[(size_t)X * words];
        const uint64_t* rowY = &manager->linear_matrix[(size_t)Y * words];
        for (int w = 0; w < words; w++) {
            rowX[w] ^= rowY[w];
        }
    }
    return quarlLiveSize(manager);
}

int quarlInitLinear(DecisionDiagramManager* manager) {
    int n = manager->size;
    uint64_t* matrix = newMatrix(n, nullptr, 0);
    if (matrix == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    if (manager->linear_matrix != nullptr) {
        freeLinearMatrix(manager);
    }
    manager->linear_matrix = matrix;
    manager->linear_size = n;
    manager->memory_in_use += matrixBytes(n);
    return 1;
}

int quarlResizeLinear(DecisionDiagramManager* manager) {
    int n = manager->size;
    int old_n = manager->linear_size;
    // The rows must be copied before the old matrix is released. When the copy fails, null and
    // size 0 remain, and the next quarlLinearAndSifting starts from identity rows.
    uint64_t* matrix = newMatrix(n, manager->linear_matrix, old_n < n ? old_n : n);
    freeLinearMatrix(manager);
    if (matrix == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    manager->linear_matrix = matrix;
    manager->linear_size = n;
    manager->memory_in_use += matrixBytes(n);
    return 1;
}

// Gives a the partners of b. quarlSetInteract needs the smaller index first, hence the ordering:
// with a = 2 and b = 5, an i of 4 that interacts with 5 sets (2,4).
void quarlUpdateInteractionMatrix(DecisionDiagramManager* manager, int a, int b) {
    for (int i = 0; i < manager->size; i++) {
        if (i != a && i != b && quarlTestInteract(manager, i, b)) {
            quarlSetInteract(manager, i < a ? i : a, i < a ? a : i);
        }
    }
}

// The interaction matrix has to be filled before the call, as the steps consult it. An existing
// linear matrix is kept, so transformations accumulate over calls.
int quarlLinearAndSifting(DecisionDiagramManager* manager, int lower, int upper) {
    if (manager->linear_matrix == nullptr) {
        if (!quarlInitLinear(manager)) {
            return 0;
        }
    } else if (manager->linear_size < manager->size && !quarlResizeLinear(manager)) {
        return 0;
    }
    int size = manager->size;
    size_t count = (size_t)(size > 0 ? size : 1);
    std::unique_ptr<int, decltype(&MMfree)> entry((int*)MMalloc(sizeof(int) * count), MMfree);
    std::unique_ptr<int, decltype(&MMfree)> vars((int*)MMalloc(sizeof(int) * count), MMfree);
    if (entry == nullptr || vars == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    for (int i = 0; i < size; i++) {
        entry.get()[i] = (int)manager->subtables[manager->perm[i]].keys;
        vars.get()[i] = i;
    }
    quarlSortByCount(vars.get(), entry.get(), size);
    for (int i = 0; i < size; i++) {
        // sift_max_var limits the variables looked at, so one outside [lower, upper] uses up a
        // place too.
        int bound = manager->sift_max_var < size ? manager->sift_max_var : size;
        if (i >= bound) {
            break;
        }
        // The level is looked up afresh, since earlier sifts have moved variables.
        int x = manager->perm[vars.get()[i]];
        if (x < lower || x > upper) {
            continue;
        }
        if (!linearSiftOne(manager, x, lower, upper)) {
            return 0;
        }
    }
    return 1;
}

// For y = 70 this is bit 6 of word 1 in row x. The matrix must exist and both indices must be
// below linear_size.
int Quarl_ReadLinear(DecisionDiagramManager* manager, int x, int y) {
    int words = rowWords(manager->linear_size);
    uint64_t word = manager->linear_matrix[(size_t)x * words + y / 64];
    return (int)((word >> (y % 64)) & 1);
}

int Quarl_PrintLinear(DecisionDiagramManager* manager) {
    int n = manager->linear_size;
    int words = rowWords(n);
    for (int i = 0; i < n; i++) {
        for (int w = 0; w < words; w++) {
            uint64_t word = manager->linear_matrix[(size_t)i * words + w];
            for (int bit = 0; bit < 64; bit++) {
                if (fprintf(manager->out, "%ld", (long)((word >> bit) & 1)) <= 0) {
                    return 0;
                }
            }
        }
        if (fprintf(manager->out, "\n") <= 0) {
            return 0;
        }
    }
    return 1;
}
