// Symmetric sifting: sifting in which adjacent variables found symmetric are
// glued into a group that moves as one block from then on.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <memory>

namespace {

using IntArray = std::unique_ptr<int, decltype(&MMfree)>;

IntArray newInts(int n) {
    return IntArray((int*)MMalloc(sizeof(int) * (size_t)(n > 0 ? n : 1)), MMfree);
}

int groupSize(DecisionDiagramManager* manager, int level) {
    int bottom = quarlGroupBottom(manager, level);
    return bottom - (int)quarlRingNext(manager, bottom) + 1;
}

int keepMove(DecisionDiagramManager* manager, int x, int y, int size, ReorderingMove** moves) {
    ReorderingMove* move = quarlNewMove(manager, x, y, 0, size, *moves);
    if (move == nullptr) {
        return 0;
    }
    *moves = move;
    return 1;
}

// Exchanges the group ending at x with the group starting at y = x + 1 and
// records the last swap; the live size, 0 on failure.
int symmGroupMove(DecisionDiagramManager* manager, int x, int y, ReorderingMove** moves) {
    int lastX = x, lastY = y;
    int size = quarlGroupMove(manager, x, y, &lastX, &lastY);
    if (size == 0 || !keepMove(manager, lastX, lastY, size, moves)) {
        return 0;
    }
    return size;
}

// Moves the group whose bottom is x down to xHigh, joining the groups it finds
// symmetric on its way.
int symmSiftingDown(DecisionDiagramManager* manager, int x, int xHigh, ReorderingMove** moves) {
    int X = manager->inv_perm[x];
    int limit = quarlLiveSize(manager);
    int size = limit;
    int R = quarlBoundTerms(manager, (int)quarlRingNext(manager, x) + 1, xHigh, X);
    for (int y = x + 1; y <= xHigh && size - R < limit; y = x + 1) {
        int b = quarlGroupBottom(manager, y);
        if (quarlSymmCheck(manager, x, y)) {
            unsigned int top = quarlRingNext(manager, x);
            quarlRingNext(manager, x) = (unsigned int)y;
            quarlRingNext(manager, b) = top;
        } else if (quarlAlone(manager, x) && quarlAlone(manager, y)) {
            R -= quarlBoundTerm(manager, y, X);
            size = quarlSwapInPlace(manager, x, y);
            if (size == 0 || !keepMove(manager, x, y, size, moves)) {
                return 0;
            }
            if ((double)size > (double)limit * manager->max_growth) {
                return 1;
            }
            limit = size < limit ? size : limit;
        } else {
            R -= quarlBoundTerms(manager, (int)quarlRingNext(manager, x) + 1, b, X);
            size = symmGroupMove(manager, x, y, moves);
            if (size == 0) {
                return 0;
            }
            if ((double)size > (double)limit * manager->max_growth) {
                return 1;
            }
            R += quarlBoundTerms(manager, (int)quarlRingNext(manager, b) + 1, b, X);
            limit = size < limit ? size : limit;
        }
        x = b;
    }
    return 1;
}

// Moves the group whose top is y up to xLow, joining the groups it finds
// symmetric on its way.
int symmSiftingUp(DecisionDiagramManager* manager, int y, int xLow, ReorderingMove** moves) {
    int Y = manager->inv_perm[y];
    int limit = quarlLiveSize(manager);
    int L = limit - quarlBoundTerms(manager, xLow + 1, quarlGroupBottom(manager, y), Y);
    for (int x = y - 1; x >= xLow && L <= limit; x = y - 1) {
        int t = (int)quarlRingNext(manager, x);
        if (quarlSymmCheck(manager, x, y)) {
            quarlRingNext(manager, x) = (unsigned int)y;
            quarlRingNext(manager, quarlGroupBottom(manager, y)) = (unsigned int)t;
        } else {
            int size;
            if (quarlAlone(manager, x) && quarlAlone(manager, y)) {
                size = quarlSwapInPlace(manager, x, y);
                if (size == 0 || !keepMove(manager, x, y, size, moves)) {
                    return 0;
                }
                L += quarlBoundTerm(manager, y, Y);
            } else {
                size = symmGroupMove(manager, x, y, moves);
                if (size == 0) {
                    return 0;
                }
                int below = quarlGroupBottom(manager, (int)(*moves)->y);
                L += quarlBoundTerms(manager, (int)quarlRingNext(manager, below), below, Y);
            }
            if ((double)size > (double)limit * manager->max_growth) {
                return 1;
            }
            limit = size < limit ? size : limit;
        }
        y = t;
    }
    return 1;
}

// Undoes the moves, newest first, back to the first one of the best size.
int symmSiftingBackward(DecisionDiagramManager* manager, int s0, ReorderingMove* moves) {
    int best = s0;
    for (ReorderingMove* move = moves; move != nullptr; move = move->next) {
        best = move->size < best ? move->size : best;
    }
    for (ReorderingMove* move = moves; move != nullptr && move->size != best; move = move->next) {
        int x = (int)move->x;
        int y = (int)move->y;
        int lastX, lastY;
        int size = quarlAlone(manager, x) && quarlAlone(manager, y)
                       ? quarlSwapInPlace(manager, x, y)
                       : quarlGroupMove(manager, x, y, &lastX, &lastY);
        if (size == 0) {
            return 0;
        }
    }
    return 1;
}

// Move lists of one sifting, given back on every way out.
struct MoveLists {
    DecisionDiagramManager* manager;
    ReorderingMove* moves = nullptr;

    void drop() {
        quarlFreeMoves(manager, moves);
        moves = nullptr;
    }
    ~MoveLists() { drop(); }
};

void joinNeighbours(DecisionDiagramManager* manager, int x, int xLow, int xHigh) {
    if (x - xLow > xHigh - x) {
        for (int i = x; i > xLow && quarlSymmCheck(manager, i - 1, i);) {
            int t = (int)quarlRingNext(manager, i - 1);
            quarlRingNext(manager, i - 1) = (unsigned int)i;
            quarlRingNext(manager, x) = (unsigned int)t;
            i = t;
        }
    } else {
        for (int i = x; i < xHigh && quarlSymmCheck(manager, i, i + 1);) {
            int b = quarlGroupBottom(manager, i + 1);
            quarlRingNext(manager, b) = quarlRingNext(manager, i);
            quarlRingNext(manager, i) = (unsigned int)(i + 1);
            i = b;
        }
    }
}

// Sifts the group of the variable at level x within [xLow, xHigh]; with join,
// the variable first joins the symmetric groups next to it.
int symmSiftingAux(DecisionDiagramManager* manager, int x, int xLow, int xHigh, bool join) {
    int s0 = quarlLiveSize(manager);
    if (join) {
        joinNeighbours(manager, x, xLow, xHigh);
    }
    x = quarlGroupBottom(manager, x);
    int before = groupSize(manager, x);
    MoveLists list{manager};
    if (x == xLow) {
        if (x == xHigh) {
            return 1;
        }
        if (!symmSiftingDown(manager, x, xHigh, &list.moves)) {
            return 0;
        }
        if (list.moves == nullptr) {
            return 1;
        }
        int top = (int)quarlRingNext(manager, quarlGroupBottom(manager, (int)list.moves->y));
        if (groupSize(manager, top) == 1) {
            return symmSiftingBackward(manager, s0, list.moves);
        }
        list.drop();
        int s1 = quarlLiveSize(manager);
        return symmSiftingUp(manager, top, xLow, &list.moves) &&
               symmSiftingBackward(manager, s1, list.moves);
    }
    if (x + 1 > xHigh) {
        int t = (int)quarlRingNext(manager, x);
        if (t == xLow) {
            return 1;
        }
        if (!symmSiftingUp(manager, t, xLow, &list.moves)) {
            return 0;
        }
        if (list.moves == nullptr) {
            return 1;
        }
        int bottom = (int)list.moves->x;
        if (groupSize(manager, bottom) == before) {
            return symmSiftingBackward(manager, s0, list.moves);
        }
        list.drop();
        int s1 = quarlLiveSize(manager);
        return symmSiftingDown(manager, quarlGroupBottom(manager, bottom), xHigh, &list.moves) &&
               symmSiftingBackward(manager, s1, list.moves);
    }
    if (x - xLow > xHigh - x) {
        if (!symmSiftingDown(manager, x, xHigh, &list.moves)) {
            return 0;
        }
        int top = list.moves != nullptr ? (int)list.moves->y : (int)quarlRingNext(manager, x);
        top = (int)quarlRingNext(manager, quarlGroupBottom(manager, top));
        int sizeDown = groupSize(manager, top);
        if (!symmSiftingUp(manager, top, xLow, &list.moves)) {
            return 0;
        }
        int level = list.moves != nullptr ? (int)list.moves->x : top;
        if (groupSize(manager, level) == sizeDown) {
            return symmSiftingBackward(manager, s0, list.moves);
        }
        list.drop();
        int s1 = quarlLiveSize(manager);
        return symmSiftingDown(manager, quarlGroupBottom(manager, level), xHigh, &list.moves) &&
               symmSiftingBackward(manager, s1, list.moves);
    }
    if (!symmSiftingUp(manager, (int)quarlRingNext(manager, x), xLow, &list.moves)) {
        return 0;
    }
    int bottom = list.moves != nullptr ? (int)list.moves->x : x;
    bottom = quarlGroupBottom(manager, bottom);
    int sizeUp = groupSize(manager, bottom);
    if (!symmSiftingDown(manager, bottom, xHigh, &list.moves)) {
        return 0;
    }
    int level = list.moves != nullptr ? (int)list.moves->y : bottom;
    if (groupSize(manager, level) == sizeUp) {
        return symmSiftingBackward(manager, s0, list.moves);
    }
    list.drop();
    int s1 = quarlLiveSize(manager);
    int top = (int)quarlRingNext(manager, quarlGroupBottom(manager, level));
    return symmSiftingUp(manager, top, xLow, &list.moves) &&
           symmSiftingBackward(manager, s1, list.moves);
}

// 1 + the levels of [lower, upper] in groups of two or more levels.
int symmResult(DecisionDiagramManager* manager, int lower, int upper) {
    int symmetric = 0;
    for (int i = lower; i <= upper;) {
        int bottom = quarlGroupBottom(manager, i);
        if (bottom > i) {
            symmetric += bottom - i + 1;
        }
        i = bottom + 1;
    }
    return 1 + symmetric;
}

// The first pass: every level of the range alone, then each variable still
// alone sifted, largest levels first.
int symmFirstPass(DecisionDiagramManager* manager, int lower, int upper) {
    int size = manager->size;
    IntArray entry = newInts(size);
    IntArray vars = newInts(size);
    if (entry == nullptr || vars == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    for (int i = 0; i < size; i++) {
        entry.get()[i] = (int)manager->subtables[manager->perm[i]].keys;
        vars.get()[i] = i;
    }
    quarlSortByCount(vars.get(), entry.get(), size);
    for (int level = lower; level <= upper; level++) {
        quarlRingNext(manager, level) = (unsigned int)level;
    }
    for (int i = 0; i < size; i++) {
        int bound = manager->sift_max_var < size ? manager->sift_max_var : size;
        if (i >= bound || ddTotalNumberSwapping >= manager->sift_max_swap) {
            break;
        }
        int x = manager->perm[vars.get()[i]];
        if (x >= lower && x <= upper && quarlAlone(manager, x) &&
            !symmSiftingAux(manager, x, lower, upper, true)) {
            return 0;
        }
    }
    return 1;
}

} // namespace

int quarlSymmSifting(DecisionDiagramManager* manager, int lower, int upper) {
    if (!symmFirstPass(manager, lower, upper)) {
        return 0;
    }
    return symmResult(manager, lower, upper);
}

int quarlSymmSiftingConv(DecisionDiagramManager* manager, int lower, int upper) {
    int s = quarlLiveSize(manager);
    if (!symmFirstPass(manager, lower, upper)) {
        return 0;
    }
    int size = manager->size;
    IntArray entry = newInts(size);
    IntArray vars = newInts(size);
    if (entry == nullptr || vars == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    while (quarlLiveSize(manager) < s) {
        s = quarlLiveSize(manager);
        int groups = 0;
        for (int i = lower; i <= upper;) {
            int bottom = quarlGroupBottom(manager, i);
            int var = manager->inv_perm[bottom];
            entry.get()[var] = (int)manager->subtables[bottom].keys;
            vars.get()[groups++] = var;
            i = bottom + 1;
        }
        quarlSortByCount(vars.get(), entry.get(), groups);
        for (int i = 0; i < groups; i++) {
            int bound = manager->sift_max_var < groups ? manager->sift_max_var : groups;
            if (i >= bound || ddTotalNumberSwapping >= manager->sift_max_swap) {
                break;
            }
            int x = manager->perm[vars.get()[i]];
            if ((int)quarlRingNext(manager, x) > x) {
                continue;
            }
            if (!symmSiftingAux(manager, x, lower, upper, false)) {
                return 0;
            }
        }
    }
    return symmResult(manager, lower, upper);
}

void Quarl_SymmProfile(DecisionDiagramManager* manager, int lower, int upper) {
    int symmetric = 0;
    int groups = 0;
    for (int i = lower; i <= upper; i++) {
        if (quarlAlone(manager, i)) {
            continue;
        }
        fprintf(manager->out, "Group:");
        int level = i;
        do {
            fprintf(manager->out, "  %d", manager->inv_perm[level]);
            symmetric++;
            level = (int)quarlRingNext(manager, level);
        } while (level != i);
        fprintf(manager->out, "\n");
        groups++;
        i = quarlGroupBottom(manager, i);
    }
    fprintf(manager->out, "Total Symmetric = %d\n", symmetric);
    fprintf(manager->out, "Total Groups = %d\n", groups);
}
