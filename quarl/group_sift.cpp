// Tree sifting, group sifting with its aggregation checks, and the groups
// that callers make through Quarl_MakeTreeNode.
#include "quarl/mm.h"
#include "quarl/mtr.h"
#include "quarl/quarl_int.h"

#include <climits>
#include <memory>

int quarlGroupBottom(DecisionDiagramManager* manager, int level) {
    return quarlBddSide(manager).bottom(level);
}

// One level's share of the bounds in moveDown and moveUp. A level whose variable doesn't interact
// with the moved one counts 0, since exchanging the two can't change its nodes.
int quarlBoundTerm(DecisionDiagramManager* manager, int level, int moved) {
    int index = manager->inv_perm[level];
    if (index != moved && !quarlTestInteract(manager, index, moved)) {
        return 0;
    }
    return quarlLevelKeys(manager, level);
}

int quarlBoundTerms(DecisionDiagramManager* manager, int from, int to, int moved) {
    int sum = 0;
    for (int z = from; z <= to; z++) {
        sum += quarlBoundTerm(manager, z, moved);
    }
    return sum;
}

// Links the levels into a ring: 3 to 5 gives 3 to 4, 4 to 5 and 5 back to 3, and a single level
// points to itself. From the bottom of a group its top is thus one step away.
void quarlSideMakeRing(const ReorderSide& side, int top, int bottom) {
    for (int level = top; level < bottom; level++) {
        side.ring(level) = (unsigned int)(level + 1);
    }
    side.ring(bottom) = (unsigned int)top;
}

void quarlMakeRing(DecisionDiagramManager* manager, int top, int bottom) {
    quarlSideMakeRing(quarlBddSide(manager), top, bottom);
}

// Exchanges two adjacent groups by single swaps and returns the final size, or 0 on failure. x
// must be the bottom of the upper group and y the top of the lower one, because xTop is read
// straight from the ring entry of x.
int quarlSideGroupMove(const ReorderSide& side, int x, int y, int* lastX, int* lastY) {
    int xTop = (int)side.ring(x);
    int xSize = x - xTop + 1;
    int yBottom = side.bottom(y);
    int ySize = yBottom - y + 1;
    int yTop = y;
    int size = side.size();
    // Each pass carries one variable of the lower group up through the whole upper group. For
    // groups 2-3 and 4-5 the swaps are (3,4), (2,3), (4,5) and (3,4), and both groups keep their
    // inner order.
    for (int i = 1; i <= ySize; i++) {
        for (int j = 1; j <= xSize; j++) {
            size = side.swap(x, y);
            if (size == 0) {
                return 0;
            }
            *lastX = x;
            *lastY = y;
            y = x;
            x = y - 1;
        }
        y = yTop + i;
        x = y - 1;
    }
    // The groups have changed places and may differ in length, so the rings are laid anew. After a
    // failed swap this isn't reached, and the rings still describe the old layout.
    quarlSideMakeRing(side, xTop, xTop + ySize - 1);
    quarlSideMakeRing(side, xTop + ySize, yBottom);
    return size;
}

int quarlGroupMove(DecisionDiagramManager* manager, int x, int y, int* lastX, int* lastY) {
    return quarlSideGroupMove(quarlBddSide(manager), x, y, lastX, lastY);
}

namespace {

typedef int (*GroupCheck)(DecisionDiagramManager* manager, int x, int y);

// Live size at the start of sifting the current group, module state.
int originalSize = 0;

int noCheck(DecisionDiagramManager*, int, int) {
    return 0;
}

int recordedGroupMove(DecisionDiagramManager* manager, int x, int y, ReorderingMove** moves) {
    int lastX = x, lastY = y;
    int size = quarlGroupMove(manager, x, y, &lastX, &lastY);
    if (size == 0) {
        return 0;
    }
    // lastX and lastY end up as the bottom of the new upper group and the top of the new lower
    // one, so quarlGroupMove on the recorded pair exchanges the groups back.
    ReorderingMove* move = quarlNewMove(manager, lastX, lastY, 0, size, *moves);
    if (move == nullptr) {
        return 0;
    }
    *moves = move;
    return size;
}

// Moves the group whose bottom is x down to xHigh.
int moveDown(DecisionDiagramManager* manager, int x, int xHigh, GroupCheck check,
             ReorderingMove** moves) {
    int needed = manager->subtables[x].keys != 1;
    for (int y = (int)quarlRingNext(manager, x); !needed && quarlRingNext(manager, y) != (unsigned int)x;
         y = (int)quarlRingNext(manager, y)) {
        needed = manager->subtables[y].keys != 1;
    }
    if (!needed) {
        return 1;
    }
    int moved = manager->inv_perm[x];
    int limit = quarlLiveSize(manager);
    int size = limit;
    // R bounds how many nodes going further down can still save. With size 100 and R 15 nothing
    // under 85 is reachable, so the loop goes on only while that beats limit, the best size so
    // far.
    int R = quarlBoundTerms(manager, (int)quarlRingNext(manager, x) + 1, xHigh, moved);
    int y = quarlNextHigh(manager, x);
    while (y <= xHigh && size - R < limit) {
        int b = quarlGroupBottom(manager, y);
        if (check(manager, x, y)) {
            // Joins the two rings without moving a variable: x leads on to y, and the bottom of
            // y's group back to the top of x's group. GROUP_NEW lets undoMove tell this from an
            // exchange.
            unsigned int top = quarlRingNext(manager, x);
            quarlRingNext(manager, x) = (unsigned int)y;
            quarlRingNext(manager, b) = top;
            if (!quarlPushMove(manager, x, y, GROUP_NEW, quarlLiveSize(manager), moves)) {
                return 0;
            }
            x = b;
        } else if (quarlAlone(manager, x) && quarlAlone(manager, y)) {
            R -= quarlBoundTerm(manager, y, moved) * (manager->inv_perm[y] != moved);
            size = quarlSwapInPlace(manager, x, y);
            if (size == 0 || !quarlPushMove(manager, x, y, 0, size, moves)) {
                return 0;
            }
            // Too much growth ends this direction but isn't an error; the recorded moves let
            // groupBackward return to the best place. With limit 100 and max_growth 1.2, a size of
            // 121 stops here.
            if ((double)size > (double)limit * manager->max_growth) {
                return 1;
            }
            limit = size < limit ? size : limit;
            x = y;
        } else {
            // The exchange changes the levels of both groups, so their terms leave R with the old
            // counts. Those of the levels the moved group then covers, except its top, are added
            // back afterwards with the new counts.
            R -= quarlBoundTerms(manager, (int)quarlRingNext(manager, x) + 1, b, moved);
            size = recordedGroupMove(manager, x, y, moves);
            if (size == 0) {
                return 0;
            }
            if ((double)size > (double)limit * manager->max_growth) {
                return 1;
            }
            limit = size < limit ? size : limit;
            R += quarlBoundTerms(manager, (int)quarlRingNext(manager, b) + 1, b, moved);
            x = b;
        }
        y = quarlNextHigh(manager, x);
    }
    return 1;
}

// Moves the group whose top is y up to xLow.
int moveUp(DecisionDiagramManager* manager, int y, int xLow, GroupCheck check,
           ReorderingMove** moves) {
    int moved = manager->inv_perm[y];
    int limit = quarlLiveSize(manager);
    // L is a lower bound on the size reachable further up: the current size less what the levels
    // from xLow + 1 to the bottom of the group could lose. Once L exceeds the best size, climbing
    // on is pointless.
    int L = limit - quarlBoundTerms(manager, xLow + 1, quarlGroupBottom(manager, y), moved);
    int x = quarlNextLow(manager, y);
    while (x >= xLow && L <= limit) {
        // Read before anything changes, because t is where the top of the moving group stands
        // afterwards, whether the groups are exchanged or joined.
        int t = (int)quarlRingNext(manager, x);
        if (check(manager, x, y)) {
            quarlRingNext(manager, x) = (unsigned int)y;
            quarlRingNext(manager, quarlGroupBottom(manager, y)) = (unsigned int)t;
            if (!quarlPushMove(manager, x, y, GROUP_NEW, quarlLiveSize(manager), moves)) {
                return 0;
            }
        } else {
            int size;
            if (quarlAlone(manager, x) && quarlAlone(manager, y)) {
                size = quarlSwapInPlace(manager, x, y);
                if (size == 0 || !quarlPushMove(manager, x, y, 0, size, moves)) {
                    return 0;
                }
                // Level y now holds the variable just passed. Climbing on won't shrink it any
                // more, so its term goes back into the bound.
                L += quarlBoundTerm(manager, y, moved);
            } else {
                size = recordedGroupMove(manager, x, y, moves);
                if (size == 0) {
                    return 0;
                }
                int below = quarlGroupBottom(manager, (int)(*moves)->y);
                L += quarlBoundTerms(manager, (int)quarlRingNext(manager, below), below, moved);
            }
            if ((double)size > (double)limit * manager->max_growth) {
                return 1;
            }
            limit = size < limit ? size : limit;
        }
        y = t;
        x = quarlNextLow(manager, y);
    }
    return 1;
}

// Relies on the later moves having been undone already, so that the rings stand as they did right
// after this one. For two single levels the same swap again is the inverse.
int undoMove(DecisionDiagramManager* manager, ReorderingMove* move) {
    int x = (int)move->x;
    int y = (int)move->y;
    if (quarlAlone(manager, x) && quarlAlone(manager, y)) {
        return quarlSwapInPlace(manager, x, y) != 0;
    }
    // A join moved no variables, so undoing it only closes the two rings again: the bottom of the
    // lower group leads to y, and x to the top of the upper group.
    if (move->flags == GROUP_NEW) {
        int b = quarlGroupBottom(manager, y);
        unsigned int top = quarlRingNext(manager, b);
        quarlRingNext(manager, b) = (unsigned int)y;
        quarlRingNext(manager, x) = top;
        return 1;
    }
    int lastX, lastY;
    return quarlGroupMove(manager, x, y, &lastX, &lastY) != 0;
}

// Undoes moves back to the best size; up tells the direction of the last phase.
int groupBackward(DecisionDiagramManager* manager, int s0, ReorderingMove* moves, int up,
                  int lazy) {
    // The list is newest first, and each size is the one after that move. With s0 97 and sizes 95,
    // 90 and 100, only the 95 move is undone. If s0 is smaller than all the sizes, stop stays null
    // and the whole list is undone.
    int best = s0;
    for (ReorderingMove* move = moves; move != nullptr; move = move->next) {
        best = move->size < best ? move->size : best;
    }
    ReorderingMove* stop = nullptr;
    if (!lazy) {
        for (stop = moves; stop != nullptr && stop->size != best; stop = stop->next) {
        }
    } else if (moves != nullptr) {
        int level = (int)(up ? moves->x : moves->y);
        int pair = Quarl_bddReadPairIndex(manager, manager->inv_perm[level]);
        int pairLevel = pair >= 0 && pair < manager->size ? manager->perm[pair] : pair;
        // Several places can share the best size; lazy mode takes the one nearest to the level of
        // the paired variable.
        int nearest = INT_MAX;
        for (ReorderingMove* move = moves; move != nullptr; move = move->next) {
            int distance = (int)(up ? move->x : move->y) - pairLevel;
            distance = distance < 0 ? -distance : distance;
            if (move->size == best && distance < nearest) {
                nearest = distance;
                stop = move;
            }
        }
    }
    for (ReorderingMove* move = moves; move != stop; move = move->next) {
        if (!undoMove(manager, move)) {
            return 0;
        }
    }
    return 1;
}

int siftGroup(DecisionDiagramManager* manager, int x, int xLow, int xHigh, GroupCheck check,
              int lazy) {
    int s0 = quarlLiveSize(manager);
    // ddVarGroupCheck compares with this size, so it has to be set before the first check.
    originalSize = s0;
    // A single level first absorbs the neighbours that pass the check. These joins aren't put on
    // the move list, so groupBackward leaves them in place.
    if (quarlAlone(manager, x)) {
        for (int y = x; y > xLow && check(manager, y - 1, y);) {
            unsigned int top = quarlRingNext(manager, y - 1);
            quarlRingNext(manager, y - 1) = (unsigned int)y;
            quarlRingNext(manager, x) = top;
            y = (int)top;
        }
        for (int y = x; y < xHigh && check(manager, y, y + 1);) {
            int b = quarlGroupBottom(manager, y + 1);
            quarlRingNext(manager, b) = quarlRingNext(manager, y);
            quarlRingNext(manager, y) = (unsigned int)(y + 1);
            y = b;
        }
    }
    // The joins may have left x inside a group, while moveDown and the tests below expect its
    // bottom.
    x = quarlGroupBottom(manager, x);
    ReorderingMove* moves = nullptr;
    int ok;
    int up;
    if (x == xLow) {
        ok = moveDown(manager, x, xHigh, check, &moves);
        up = 0;
    } else if (x + 1 > xHigh) {
        ok = moveUp(manager, (int)quarlRingNext(manager, x), xLow, check, &moves);
        up = 1;
    } else if (x - xLow > xHigh - x) {
        // The nearer end is visited first, so that fewer levels are crossed twice. In a range from
        // 0 to 10, x at 7 goes down first.
        ok = moveDown(manager, x, xHigh, check, &moves);
        if (ok) {
            // The y of the newest move lies in the moved group, whether that move was a swap, an
            // exchange or a join, so the group can be found from it. Without a move it still
            // stands at x.
            int level = moves != nullptr ? (int)moves->y : x;
            ok = moveUp(manager, (int)quarlRingNext(manager, quarlGroupBottom(manager, level)), xLow, check,
                        &moves);
        }
        up = 1;
    } else {
        ok = moveUp(manager, (int)quarlRingNext(manager, x), xLow, check, &moves);
        if (ok) {
            int level = moves != nullptr ? (int)moves->x : (int)quarlRingNext(manager, x);
            ok = moveDown(manager, quarlGroupBottom(manager, level), xHigh, check, &moves);
        }
        up = 0;
    }
    ok = ok && groupBackward(manager, s0, moves, up, lazy);
    quarlFreeMoves(manager, moves);
    return ok;
}

int groupSifting(DecisionDiagramManager* manager, int lower, int upper, GroupCheck check,
                 int lazy) {
    int size = manager->size;
    size_t count = (size_t)(size > 0 ? size : 1);
    std::unique_ptr<int, decltype(&MMfree)> order((int*)MMalloc(sizeof(int) * count), MMfree);
    std::unique_ptr<int, decltype(&MMfree)> entry((int*)MMalloc(sizeof(int) * count), MMfree);
    std::unique_ptr<int, decltype(&MMfree)> sifted((int*)MMalloc(sizeof(int) * count), MMfree);
    if (order == nullptr || entry == nullptr || sifted == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    int candidates = 0;
    for (int i = 0; i < size; i++) {
        sifted.get()[i] = 0;
        int x = manager->perm[i];
        // True for the bottom of a ring and for a single level, so a group enters the list once,
        // through its bottom variable.
        if ((unsigned int)x >= quarlRingNext(manager, x)) {
            entry.get()[i] = (int)manager->subtables[x].keys;
            order.get()[candidates++] = i;
        }
    }
    quarlSortByCount(order.get(), entry.get(), candidates);
    if (lazy) {
        for (int level = 0; level < size; level++) {
            manager->subtables[level].var_handled = 0;
        }
    }
    for (int k = 0; k < candidates; k++) {
        int bound = manager->sift_max_var < candidates ? manager->sift_max_var : candidates;
        if (k >= bound || ddTotalNumberSwapping >= manager->sift_max_swap) {
            break;
        }
        int var = order.get()[k];
        int x = manager->perm[var];
        if (sifted.get()[var] || x < lower || x > upper || manager->subtables[x].bind_var == 1) {
            continue;
        }
        // Aggregation is tried only for a variable that starts alone, and a group formed that way
        // is temporary. A group that was there before is moved as a block with noCheck.
        int formed = quarlAlone(manager, x);
        if (!siftGroup(manager, x, lower, upper, formed ? check : noCheck, lazy)) {
            return 0;
        }
        x = manager->perm[var];
        // A variable still alone gets a second chance through ddSecDiffCheck, with neighbours that
        // are alone and not sifted yet. If it joins one, the new group is sifted again as a block.
        if (!lazy && manager->groupcheck == 7 && quarlAlone(manager, x)) {
            int merged = 0;
            if (x != upper && !sifted.get()[manager->inv_perm[x + 1]] && quarlAlone(manager, x + 1) &&
                x != 0 && ddSecDiffCheck(manager, x, x + 1)) {
                quarlRingNext(manager, x) = (unsigned int)(x + 1);
                quarlRingNext(manager, x + 1) = (unsigned int)x;
                merged = 1;
            }
            if (x != lower && !sifted.get()[manager->inv_perm[x - 1]] && quarlAlone(manager, x - 1) &&
                x - 1 != 0 && ddSecDiffCheck(manager, x - 1, x)) {
                int b = quarlGroupBottom(manager, x);
                quarlRingNext(manager, x - 1) = (unsigned int)x;
                quarlRingNext(manager, b) = (unsigned int)(x - 1);
                merged = 1;
            }
            if (merged) {
                formed = 1;
                if (!siftGroup(manager, quarlGroupBottom(manager, x), lower, upper, noCheck, lazy)) {
                    return 0;
                }
            }
        }
        x = manager->perm[var];
        int b = quarlGroupBottom(manager, x);
        int top = (int)quarlRingNext(manager, b);
        for (int level = top; level <= b; level++) {
            sifted.get()[manager->inv_perm[level]] = 1;
        }
        if (lazy) {
            manager->subtables[x].var_handled = 1;
        } else if (formed && b > top) {
            // Makes the levels single again, so that the next variables don't meet groups formed
            // only for this step. Lazy mode keeps its groups instead.
            for (int level = top; level <= b; level++) {
                quarlRingNext(manager, level) = (unsigned int)level;
            }
        }
    }
    return 1;
}

int groupSiftingWithCheck(DecisionDiagramManager* manager, int lower, int upper) {
    switch (manager->groupcheck) {
    case 0:
        return groupSifting(manager, lower, upper, noCheck, 0);
    case 5:
    case 7:
        return groupSifting(manager, lower, upper, quarlSymmCheck, 0);
    default:
        fprintf(manager->err, "Unknown group ckecking method\n");
        return 0;
    }
}

// Repeats a step while it shrinks the live size.
template <class Step> int converge(DecisionDiagramManager* manager, Step step) {
    for (;;) {
        int before = quarlLiveSize(manager);
        if (!step()) {
            return 0;
        }
        // An unchanged size ends the loop too, so it goes on only while the size strictly falls
        // and must come to an end.
        if (quarlLiveSize(manager) >= before) {
            return 1;
        }
    }
}

int runMethod(DecisionDiagramManager* manager, int method, int lower, int upper) {
    switch (method) {
    case 2:
    case 3:
        return quarlSideSwapping(quarlBddSide(manager), lower, upper, method);
    case 4:
        return quarlSifting(manager, lower, upper);
    case 5:
        return converge(manager, [&] { return quarlSifting(manager, lower, upper); });
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        return quarlWindowReorder(manager, lower, upper, method);
    case 6:
        return quarlSymmSifting(manager, lower, upper);
    case 7:
        return quarlSymmSiftingConv(manager, lower, upper);
    case 14:
        return groupSiftingWithCheck(manager, lower, upper);
    case 15:
        return converge(manager, [&] {
            return groupSiftingWithCheck(manager, lower, upper) &&
                   quarlWindowReorder(manager, lower, upper, 10);
        });
    case 16:
        return quarlAnnealing(manager, lower, upper);
    case 17:
        return quarlGa(manager, lower, upper);
    case 18:
        return quarlLinearAndSifting(manager, lower, upper);
    case 19:
        return converge(manager, [&] { return quarlLinearAndSifting(manager, lower, upper); });
    case 20:
        return groupSifting(manager, lower, upper, ddVarGroupCheck, 1);
    case 21:
        return quarlExact(manager, lower, upper);
    default:
        return 0;
    }
}

int reorderGroup(DecisionDiagramManager* manager, VariableGroupTreeNode* group, int method) {
    int size = manager->size;
    if ((int)group->first_level >= size) {
        return 1;
    }
    int lower = manager->perm[group->first_index];
    int upper = lower + (int)group->size - 1;
    if (upper >= size) {
        upper = size - 1;
        for (VariableGroupTreeNode* child = group->first_child; child != nullptr;
             child = child->next_sibling) {
            // A child that reaches past the existing variables is left out as a whole. With 10
            // variables and a group at level 6 of size 8, upper is first 9; a child at level 8 of
            // size 4 brings it down to 7.
            if ((int)child->first_level < size &&
                (int)(child->first_level + child->size - 1) >= size) {
                upper = (int)child->first_level - 1;
            }
        }
    }
    if (upper < lower) {
        return 1;
    }
    if (group->flags != GROUP_FIXED) {
        int result;
        if (group->first_child != nullptr) {
            // The blocks sifted here are the rings made for the children, so children must be
            // visited before their parent. With groupcheck at 0, groupSifting skips its merging of
            // neighbours meanwhile.
            int saved = manager->groupcheck;
            manager->groupcheck = 0;
            result = method == 20 ? groupSifting(manager, lower, upper, ddVarGroupCheck, 1)
                                  : groupSifting(manager, lower, upper, noCheck, 0);
            manager->groupcheck = saved;
        } else {
            result = runMethod(manager, method, lower, upper);
        }
        if (!result) {
            return 0;
        }
    }
    // One ring over the range makes the parent's sifting move this group as a block. GROUP_FIXED
    // groups get it too, though their own order is left alone.
    if (group->parent != nullptr) {
        quarlMakeRing(manager, lower, upper);
    }
    uint32_t old = group->first_index;
    uint32_t handle = (uint32_t)manager->inv_perm[lower];
    group->first_index = handle;
    // Ancestors that start with the same variable find their place through it as well. Another
    // variable may come first now, so they have to follow, or their lower level would be read from
    // the wrong variable.
    for (VariableGroupTreeNode* p = group->parent; p != nullptr && p->first_index == old;
         p = p->parent) {
        p->first_index = handle;
    }
    return 1;
}

} // namespace

int quarlTreeSifting(DecisionDiagramManager* manager, int method) {
    // Without a tree, a flat one over all the levels is made for this call and removed at the end,
    // even when the visit fails.
    int temporary = manager->tree == nullptr;
    if (temporary) {
        manager->tree = Mtr_InitGroupTree(0, manager->size);
        if (manager->tree == nullptr) {
            manager->error_code = ERROR_OUT_OF_MEMORY;
            return 0;
        }
        manager->tree->first_index = manager->size > 0 ? (uint32_t)manager->inv_perm[0] : 0;
    }
    for (int level = 0; level < manager->size; level++) {
        quarlRingNext(manager, level) = (unsigned int)level;
    }
    int result = quarlVisitGroups(manager->tree, [manager, method](VariableGroupTreeNode* group) {
        return reorderGroup(manager, group, method);
    });
    if (temporary) {
        Mtr_FreeTree(manager->tree);
        manager->tree = nullptr;
    }
    return result;
}

VariableGroupTreeNode* Quarl_MakeTreeNode(DecisionDiagramManager* manager, unsigned int low,
                                          unsigned int size, unsigned int type) {
    // low is a variable index, and the group starts at that variable's current level; an index
    // beyond the existing variables is taken as the level itself. The sum is done in 64 bits so
    // that it can't wrap before the INT_MAX test.
    int64_t level = low < (unsigned int)manager->size ? manager->perm[low] : (int64_t)low;
    if (level + (int64_t)size - 1 > INT_MAX) {
        return nullptr;
    }
    VariableGroupTreeNode* tree = manager->tree;
    if (tree == nullptr) {
        tree = Mtr_InitGroupTree(0, manager->size);
        if (tree == nullptr) {
            return nullptr;
        }
        tree->first_index = manager->size > 0 ? (uint32_t)manager->inv_perm[0] : 0;
        manager->tree = tree;
    }
    // A start at level 5 with size 3 covers 5 to 7, so the root has to reach 8. It is widened
    // before Mtr_MakeGroup, which needs the group to fit inside it.
    uint32_t end = (uint32_t)(level + size);
    if (end > tree->size) {
        tree->size = end;
    }
    if ((uint32_t)manager->size > tree->size) {
        tree->size = (uint32_t)manager->size;
    }
    VariableGroupTreeNode* group = Mtr_MakeGroup(tree, (unsigned int)level, size, type);
    if (group == nullptr) {
        return nullptr;
    }
    // The tree works on levels, but the index kept here lets reorderGroup find the group after the
    // order has changed.
    group->first_index = low;
    return group;
}

int ddSecDiffCheck(DecisionDiagramManager* manager, int x, int y) {
    if (x == 0) {
        return 0;
    }
    double Nx = (double)manager->subtables[x].keys;
    double Nx1 = (double)manager->subtables[x - 1].keys;
    // Compares the growth from x to y with the growth into x. With 100, 200 and 220 nodes at x -
    // 1, x and y, this is 1.1 - 2.0 = -0.9, below the threshold for a recomb of 0, so the result
    // then depends on whether the two variables interact.
    double Sx = (double)manager->subtables[y].keys / Nx - Nx / Nx1;
    if (Sx < (double)manager->recomb / 100.0) {
        return quarlTestInteract(manager, manager->inv_perm[x], manager->inv_perm[y]);
    }
    return 0;
}

int ddVarGroupCheck(DecisionDiagramManager* manager, int x, int y) {
    int X = manager->inv_perm[x];
    int Y = manager->inv_perm[y];
    if (Quarl_bddIsVarToBeUngrouped(manager, X)) {
        return 0;
    }
    if (Quarl_bddReadPairIndex(manager, X) != Y) {
        return 0;
    }
    auto handled = [&](int index) {
        return index < 0 || index >= manager->size ||
               manager->subtables[manager->perm[index]].var_handled;
    };
    // At least one of the pair must have been sifted already, as groupSifting records in
    // var_handled. An index outside the manager counts as handled.
    if (!handled(X) && !handled(Y)) {
        return 0;
    }
    if ((Quarl_bddIsVarToBeGrouped(manager, X) || Quarl_bddIsVarToBeGrouped(manager, Y)) &&
        quarlLiveSize(manager) <= originalSize) {
        return 1;
    }
    return 0;
}

int quarlSymmCheck(DecisionDiagramManager* manager, int x, int y) {
    DdNode* one = manager->true_leaf;
    DdNode* sentinel = &manager->chain_end;
    UniqueSubtable* xt = &manager->subtables[x];
    UniqueSubtable* yt = &manager->subtables[y];
    int Y = manager->inv_perm[y];
    // The one node at this level is then the projection function, which can't point to y, so there
    // is nothing to compare.
    if (xt->keys == 1) {
        return 0;
    }
    if (yt->keys == 1 && manager->vars[Y]->ref_count == 1) {
        return 0;
    }
    int positive = 1;
    int negative = 1;
    int arcs = 0;
    for (unsigned int j = 0; j < xt->slots; j++) {
        for (DdNode* f = xt->buckets[j]; f != sentinel; f = f->next) {
            DdNode* f1 = f->then_child;
            DdNode* f0 = regular(f->else_child);
            int c = is_complement(f->else_child);
            // A projection function with a single reference may bypass level y and is left out of
            // the symmetry tests, as it says nothing about the functions in use.
            int isolatedProjection = f1 == one && f0 == one && f->ref_count == 1;
            DdNode *f11, *f10, *f01, *f00;
            if ((int)f1->index == Y) {
                arcs++;
                f11 = f1->then_child;
                f10 = f1->else_child;
            } else {
                if ((int)f0->index != Y && !isolatedProjection) {
                    // With x directly above y, a node with no child at y doesn't depend on y, so
                    // the two variables can't be symmetric in it.
                    return 0;
                }
                f11 = f10 = f1;
            }
            if ((int)f0->index == Y) {
                arcs++;
                f01 = f0->then_child;
                f00 = f0->else_child;
            } else {
                f01 = f00 = f0;
            }
            // The complement mark on the else arc is passed down to both grandchildren, so that
            // the comparisons below see the real functions.
            if (c) {
                f01 = complement(f01);
                f00 = complement(f00);
            }
            if (!isolatedProjection) {
                // f01 == f10 means that exchanging x and y changes nothing; f11 == f00 means the
                // same with one of them negated. One of the two kinds has to hold for all the
                // tested nodes, so the flags are accumulated.
                positive = positive && f01 == f10;
                negative = negative && f11 == f00;
                if (!positive && !negative) {
                    return 0;
                }
            }
        }
    }
    // Starts at -1 to discount the reference held on the projection function of y. The other
    // references must all come from level x: with 3 arcs counted there, the counts at y must add
    // up to 4.
    int total = -1;
    for (unsigned int j = 0; j < yt->slots; j++) {
        for (DdNode* f = yt->buckets[j]; f != sentinel; f = f->next) {
            total += (int)f->ref_count;
        }
    }
    return arcs == total;
}
