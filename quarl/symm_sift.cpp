// Symmetric sifting: sifting in which adjacent variables found symmetric are
// glued into a group that moves as one block from then on. It runs on the BDD
// and on the ZDD side; only the BDD side has lower bounds on its moves.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <memory>

namespace {

using IntArray = std::unique_ptr<int, decltype(&MMfree)>;

// Asking for at least one element means that a null result stands for a failed allocation and not
// for an empty request. The deleter returns the memory through MMfree.
IntArray newInts(int n) {
    return IntArray((int*)MMalloc(sizeof(int) * (size_t)(n > 0 ? n : 1)), MMfree);
}

// A group is a ring: each level points to the next one down and the bottom points back to the top.
// For levels 3 to 5 the links are 3 to 4, 4 to 5 and 5 to 3, so any of them gives 5 - 3 + 1 = 3. A
// variable alone points to itself.
int groupSize(const ReorderSide& side, int level) {
    int bottom = side.bottom(level);
    return bottom - (int)side.ring(bottom) + 1;
}

// Exchanges the group ending at x with the group starting at y = x + 1 and
// records the last swap; the size, 0 on failure.
int symmGroupMove(const ReorderSide& side, int x, int y, ReorderingMove** moves) {
    // The recorded pair is where the two groups meet after the exchange. symmSiftingBackward needs
    // exactly that pair to exchange them back.
    int lastX = x, lastY = y;
    int size = quarlSideGroupMove(side, x, y, &lastX, &lastY);
    if (size == 0 || !quarlPushMove(side.manager, lastX, lastY, 0, size, moves)) {
        return 0;
    }
    return size;
}

// limit is the smallest size met so far on the walk. With limit 1000 and max_growth 1.2, a walk
// ends once the size passes 1200.
bool grewTooMuch(const ReorderSide& side, int size, int limit) {
    return (double)size > (double)limit * side.manager->max_growth;
}

// Moves the group whose bottom is x down to xHigh, joining the groups it finds
// symmetric on its way.
int symmSiftingDown(const ReorderSide& side, int x, int xHigh, ReorderingMove** moves) {
    int X = side.index(x);
    int limit = side.size();
    int size = limit;
    // R estimates how many nodes the levels still ahead could save, which makes size - R the lower
    // bound tested by the loop. With limit 90 and size 100, R = 12 lets the walk go on, while R =
    // 10 ends it.
    int R = side.boundTerms((int)side.ring(x) + 1, xHigh, X);
    for (int y = x + 1; y <= xHigh && (side.zdd || size - R < limit); y = x + 1) {
        int b = side.bottom(y);
        if (side.symmetric(x, y)) {
            // Joins two rings by exchanging their closing links. For groups 2..3 and 4..5, level 3
            // changes from 2 to 4 and level 5 from 4 to 2. No variable moves, so nothing is
            // recorded, and callers notice a join only by the group size.
            unsigned int top = side.ring(x);
            side.ring(x) = (unsigned int)y;
            side.ring(b) = top;
        } else if (side.alone(x) && side.alone(y)) {
            // Level y is about to be passed, so its term leaves the estimate before the swap
            // changes that level.
            R -= side.boundTerm(y, X);
            size = side.swap(x, y);
            if (size == 0 || !quarlPushMove(side.manager, x, y, 0, size, moves)) {
                return 0;
            }
            if (grewTooMuch(side, size, limit)) {
                // Too much growth ends the walk but is no failure. The moves stay in the list so
                // that the caller can undo them.
                return 1;
            }
            limit = size < limit ? size : limit;
        } else {
            R -= side.boundTerms((int)side.ring(x) + 1, b, X);
            size = symmGroupMove(side, x, y, moves);
            if (size == 0) {
                return 0;
            }
            if (grewTooMuch(side, size, limit)) {
                return 1;
            }
            // After the exchange the sifted group ends at b, and its own levels below the top
            // count again, as they did in the first value of R.
            R += side.boundTerms((int)side.ring(b) + 1, b, X);
            limit = size < limit ? size : limit;
        }
        // b is the bottom of the sifted group in all three cases: joined, swapped with a single
        // level, or exchanged with a group.
        x = b;
    }
    return 1;
}

// Moves the group whose top is y up to xLow, joining the groups it finds
// symmetric on its way.
int symmSiftingUp(const ReorderSide& side, int y, int xLow, ReorderingMove** moves) {
    int Y = side.index(y);
    int limit = side.size();
    // L is the lower bound for the way up: the present size less what the levels from xLow + 1 to
    // the bottom of the group might save. It rises as groups are passed.
    int L = limit - side.boundTerms(xLow + 1, side.bottom(y), Y);
    for (int x = y - 1; x >= xLow && (side.zdd || L <= limit); x = y - 1) {
        // Top of the group above, read before a join overwrites the link. It is also where the
        // sifted group begins after this step, whichever branch is taken.
        int t = (int)side.ring(x);
        if (side.symmetric(x, y)) {
            side.ring(x) = (unsigned int)y;
            side.ring(side.bottom(y)) = (unsigned int)t;
        } else {
            int size;
            if (side.alone(x) && side.alone(y)) {
                size = side.swap(x, y);
                if (size == 0 || !quarlPushMove(side.manager, x, y, 0, size, moves)) {
                    return 0;
                }
                L += side.boundTerm(y, Y);
            } else {
                size = symmGroupMove(side, x, y, moves);
                if (size == 0) {
                    return 0;
                }
                // move->y lies in the group that has just gone below, so its whole range is added
                // to the bound.
                int below = side.bottom((int)(*moves)->y);
                L += side.boundTerms((int)side.ring(below), below, Y);
            }
            if (grewTooMuch(side, size, limit)) {
                return 1;
            }
            limit = size < limit ? size : limit;
        }
        y = t;
    }
    return 1;
}

// Undoes the moves, newest first, back to the first one of the best size.
int symmSiftingBackward(const ReorderSide& side, int s0, ReorderingMove* moves) {
    // Every move holds the size reached after it. With s0 = 100 and sizes 108, 95, 103 from newest
    // to oldest, best is 95 and only the 108 move is undone. With 108 and 103 no move matches 100,
    // so both are undone and the starting order returns. Joins are kept in either case.
    int best = s0;
    for (ReorderingMove* move = moves; move != nullptr; move = move->next) {
        best = move->size < best ? move->size : best;
    }
    for (ReorderingMove* move = moves; move != nullptr && move->size != best; move = move->next) {
        int x = (int)move->x;
        int y = (int)move->y;
        int lastX, lastY;
        int size = side.alone(x) && side.alone(y) ? side.swap(x, y)
                                                  : quarlSideGroupMove(side, x, y, &lastX, &lastY);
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

    // Clearing the pointer keeps the destructor from releasing the same moves again and lets the
    // next walk begin a new list.
    void drop() {
        quarlFreeMoves(manager, moves);
        moves = nullptr;
    }
    ~MoveLists() { drop(); }
};

// Looks only away from the nearer end of the range: with x = 6 in 2..9 the distances are 4 and 3,
// so it looks up. Other symmetric neighbours are joined when the walks meet them. x must be alone
// on entry, since its ring link is taken to be its own.
void joinNeighbours(const ReorderSide& side, int x, int xLow, int xHigh) {
    if (x - xLow > xHigh - x) {
        for (int i = x; i > xLow && side.symmetric(i - 1, i);) {
            int t = (int)side.ring(i - 1);
            side.ring(i - 1) = (unsigned int)i;
            // x remains the bottom while the group grows upwards, so its link is redirected to the
            // new top each time.
            side.ring(x) = (unsigned int)t;
            i = t;
        }
    } else {
        for (int i = x; i < xHigh && side.symmetric(i, i + 1);) {
            int b = side.bottom(i + 1);
            // The new bottom takes over the link to the top, which has to be read before ring(i)
            // is overwritten on the next line.
            side.ring(b) = side.ring(i);
            side.ring(i) = (unsigned int)(i + 1);
            i = b;
        }
    }
}

// Sifts the group of the variable at level x within [xLow, xHigh]; with join,
// the variable first joins the symmetric groups next to it.
int symmSiftingAux(const ReorderSide& side, int x, int xLow, int xHigh, bool join) {
    // Taken before any variable moves; symmSiftingBackward uses it as the size to beat.
    int s0 = side.size();
    if (join) {
        joinNeighbours(side, x, xLow, xHigh);
    }
    // From here on x is the bottom of the group, as symmSiftingDown expects; symmSiftingUp is
    // given the top instead.
    x = side.bottom(x);
    int before = groupSize(side, x);
    MoveLists list{side.manager};
    if (x == xLow) {
        if (x == xHigh) {
            return 1;
        }
        if (!symmSiftingDown(side, x, xHigh, &list.moves)) {
            return 0;
        }
        // Without a move the order is unchanged, and any joins made on the way simply stand.
        if (list.moves == nullptr) {
            return 1;
        }
        int top = (int)side.ring(side.bottom((int)list.moves->y));
        if (groupSize(side, top) == 1) {
            return symmSiftingBackward(side, s0, list.moves);
        }
        // The group grew during the walk, so the recorded moves belong to a smaller block and no
        // longer describe how to go back. The larger group is sifted from where it stands towards
        // the other end, with the present size as the new reference.
        list.drop();
        int s1 = side.size();
        return symmSiftingUp(side, top, xLow, &list.moves) &&
               symmSiftingBackward(side, s1, list.moves);
    }
    if (x + 1 > xHigh) {
        int t = (int)side.ring(x);
        // The group fills the whole range and has nowhere to go.
        if (t == xLow) {
            return 1;
        }
        if (!symmSiftingUp(side, t, xLow, &list.moves)) {
            return 0;
        }
        if (list.moves == nullptr) {
            return 1;
        }
        int bottom = (int)list.moves->x;
        if (groupSize(side, bottom) == before) {
            return symmSiftingBackward(side, s0, list.moves);
        }
        list.drop();
        int s1 = side.size();
        return symmSiftingDown(side, side.bottom(bottom), xHigh, &list.moves) &&
               symmSiftingBackward(side, s1, list.moves);
    }
    // Going to the nearer end first shortens the stretch covered twice. For a single variable at 6
    // in 2..9 that means 3 levels down and 7 up, instead of 4 up and 7 down.
    if (x - xLow > xHigh - x) {
        if (!symmSiftingDown(side, x, xHigh, &list.moves)) {
            return 0;
        }
        int top = list.moves != nullptr ? (int)list.moves->y : (int)side.ring(x);
        top = (int)side.ring(side.bottom(top));
        int sizeDown = groupSize(side, top);
        if (!symmSiftingUp(side, top, xLow, &list.moves)) {
            return 0;
        }
        int level = list.moves != nullptr ? (int)list.moves->x : top;
        if (groupSize(side, level) == sizeDown) {
            return symmSiftingBackward(side, s0, list.moves);
        }
        list.drop();
        int s1 = side.size();
        return symmSiftingDown(side, side.bottom(level), xHigh, &list.moves) &&
               symmSiftingBackward(side, s1, list.moves);
    }
    if (!symmSiftingUp(side, (int)side.ring(x), xLow, &list.moves)) {
        return 0;
    }
    int bottom = list.moves != nullptr ? (int)list.moves->x : x;
    bottom = side.bottom(bottom);
    int sizeUp = groupSize(side, bottom);
    if (!symmSiftingDown(side, bottom, xHigh, &list.moves)) {
        return 0;
    }
    int level = list.moves != nullptr ? (int)list.moves->y : bottom;
    if (groupSize(side, level) == sizeUp) {
        return symmSiftingBackward(side, s0, list.moves);
    }
    list.drop();
    int s1 = side.size();
    int top = (int)side.ring(side.bottom(level));
    return symmSiftingUp(side, top, xLow, &list.moves) &&
           symmSiftingBackward(side, s1, list.moves);
}

// 1 + the levels of [lower, upper] in groups of two or more levels.
int symmResult(const ReorderSide& side, int lower, int upper) {
    int symmetric = 0;
    for (int i = lower; i <= upper;) {
        int bottom = side.bottom(i);
        if (bottom > i) {
            symmetric += bottom - i + 1;
        }
        i = bottom + 1;
    }
    return 1 + symmetric;
}

// Tested between variables and not during a sifting, so the last one may run past sift_max_swap.
bool outOfSwaps(const ReorderSide& side, int i, int candidates) {
    int bound = side.manager->sift_max_var < candidates ? side.manager->sift_max_var : candidates;
    return i >= bound || side.swaps() >= side.manager->sift_max_swap;
}

// The first pass: every level of the range alone, then each variable still
// alone sifted, largest levels first.
int symmFirstPass(const ReorderSide& side, int lower, int upper) {
    int size = side.levels();
    IntArray entry = newInts(size);
    IntArray vars = newInts(size);
    if (entry == nullptr || vars == nullptr) {
        side.manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    // Key counts are read once, before anything moves, and are indexed by variable because levels
    // change during the pass.
    for (int i = 0; i < size; i++) {
        entry.get()[i] = (int)side.table(side.level(i))->keys;
        vars.get()[i] = i;
    }
    quarlSortByCount(vars.get(), entry.get(), size);
    for (int level = lower; level <= upper; level++) {
        side.ring(level) = (unsigned int)level;
    }
    for (int i = 0; i < size && !outOfSwaps(side, i, size); i++) {
        // The level is looked up at each turn, as earlier siftings may have moved the variable.
        // One that has meanwhile joined a group is skipped, having been sifted along with it.
        int x = side.level(vars.get()[i]);
        if (x >= lower && x <= upper && side.alone(x) &&
            !symmSiftingAux(side, x, lower, upper, true)) {
            return 0;
        }
    }
    return 1;
}

// Further passes over one variable per group, the bottom one, while they shrink.
int symmConverge(const ReorderSide& side, int lower, int upper, int s) {
    // The arrays cover all the variables, since entry is indexed by variable even though vars
    // holds just one per group.
    int size = side.levels();
    IntArray entry = newInts(size);
    IntArray vars = newInts(size);
    if (entry == nullptr || vars == nullptr) {
        side.manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    while (side.size() < s) {
        s = side.size();
        int groups = 0;
        for (int i = lower; i <= upper;) {
            int bottom = side.bottom(i);
            int var = side.index(bottom);
            entry.get()[var] = (int)side.table(bottom)->keys;
            vars.get()[groups++] = var;
            i = bottom + 1;
        }
        quarlSortByCount(vars.get(), entry.get(), groups);
        for (int i = 0; i < groups && !outOfSwaps(side, i, groups); i++) {
            int x = side.level(vars.get()[i]);
            // A link pointing further down means that x is no longer a bottom: its group was
            // joined to one below it earlier in this round. The merged group is left to the
            // variable now at its bottom.
            if ((int)side.ring(x) > x) {
                continue;
            }
            if (!symmSiftingAux(side, x, lower, upper, false)) {
                return 0;
            }
        }
    }
    return 1;
}

} // namespace

int quarlSideSymmSifting(const ReorderSide& side, int lower, int upper, bool converge) {
    // Measured before the first pass so that symmConverge can tell whether that pass gained
    // anything.
    int s = side.size();
    if (!symmFirstPass(side, lower, upper) || (converge && !symmConverge(side, lower, upper, s))) {
        return 0;
    }
    return symmResult(side, lower, upper);
}

// Returns 0 on failure, otherwise 1 plus the number of variables in symmetric groups.
int quarlSymmSifting(DecisionDiagramManager* manager, int lower, int upper) {
    return quarlSideSymmSifting(quarlBddSide(manager), lower, upper, false);
}

int quarlSymmSiftingConv(DecisionDiagramManager* manager, int lower, int upper) {
    return quarlSideSymmSifting(quarlBddSide(manager), lower, upper, true);
}

// Reads the ring links left by the last sifting and prints variable indices, not levels. lower
// should be the top of a group or a variable alone.
void quarlSideSymmProfile(const ReorderSide& side, int lower, int upper) {
    FILE* out = side.manager->out;
    int symmetric = 0;
    int groups = 0;
    for (int i = lower; i <= upper; i++) {
        if (side.alone(i)) {
            continue;
        }
        fprintf(out, "Group:");
        int level = i;
        // Follows the ring from the top until it comes back to the starting level, which visits
        // every member once.
        do {
            fprintf(out, "  %d", side.index(level));
            symmetric++;
            level = (int)side.ring(level);
        } while (level != i);
        fprintf(out, "\n");
        groups++;
        // Jumps to the bottom of the printed group; the loop increment then moves on to the next
        // one.
        i = side.bottom(i);
    }
    fprintf(out, "Total Symmetric = %d\n", symmetric);
    fprintf(out, "Total Groups = %d\n", groups);
}

void Quarl_SymmProfile(DecisionDiagramManager* manager, int lower, int upper) {
    quarlSideSymmProfile(quarlBddSide(manager), lower, upper);
}
