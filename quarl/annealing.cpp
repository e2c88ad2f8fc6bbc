// Simulated annealing over the orders of a level range: random exchanges and
// jumps, uphill moves accepted with a probability that falls with the
// temperature.
#include "quarl/quarl_int.h"

#include <cmath>
#include <vector>

namespace {

const double DRAW_RANGE = 2147483561.0;
// Growth factor handed to quarlExchangePair; jumps are bounded by manager->max_growth instead.
const double EXCHANGE_GROWTH = 1.2;

double uniform() {
    return (double)Quarl_Random() / DRAW_RANGE;
}

// Result lies in 0..n-1, so n must be above zero.
int drawBelow(int n) {
    return (int)(Quarl_Random() % n);
}

// Keeps an uphill position with probability exp(-(size - s0) / T), else goes
// back to the smallest size among s0 and the moves; the moves are given back.
int annealingBackward(DecisionDiagramManager* manager, int s0, ReorderingMove* moves,
                      double temperature) {
    // The list runs from the newest move to the oldest, so undoing follows it from the head. With
    // s0 = 100 and sizes 105, 95, 110 in order of execution, best is 95 and one swap is undone.
    int best = s0;
    for (ReorderingMove* move = moves; move != nullptr; move = move->next) {
        best = move->size < best ? move->size : best;
    }
    int ok = 1;
    // Chance decides only when no move got below s0. With s0 = 100, a live size of 110 and
    // temperature 20 the position stays with probability exp(-0.5), about 0.61.
    bool keep = best == s0 &&
                uniform() < std::exp(-(double)(quarlLiveSize(manager) - s0) / temperature);
    if (!keep) {
        for (ReorderingMove* move = moves; move != nullptr && quarlLiveSize(manager) != best;
             move = move->next) {
            if (!quarlSwapInPlace(manager, (int)move->x, (int)move->y)) {
                ok = 0;
                break;
            }
        }
    }
    quarlFreeMoves(manager, moves);
    return ok;
}

int exchangeMove(DecisionDiagramManager* manager, int x, int y, double temperature) {
    int s0 = quarlLiveSize(manager);
    ReorderingMove* moves = nullptr;
    if (!quarlExchangePair(quarlBddSide(manager), x, y, EXCHANGE_GROWTH, &moves)) {
        // A failed exchange may leave a partial list, which is released here because
        // annealingBackward, the usual place for that, is not reached.
        quarlFreeMoves(manager, moves);
        return 0;
    }
    return annealingBackward(manager, s0, moves, temperature);
}

// Moves the variable at x one level at a time in direction step (+1 or -1)
// up to the end level, recording each swap.
int jump(DecisionDiagramManager* manager, int x, int end, int step, ReorderingMove** moves) {
    int limit = quarlLiveSize(manager);
    while (x != end) {
        // A swap is named by its upper level: moving down from 4 swaps 4 and 5, moving up from 4
        // swaps 3 and 4.
        int upper = step > 0 ? x : x - 1;
        int size = quarlSwapInPlace(manager, upper, upper + 1);
        if (size == 0) {
            return 0;
        }
        // Recorded before the growth test, so that annealingBackward can also undo the swap that
        // broke the limit. On failure the list built so far stays with the caller, which frees it.
        ReorderingMove* move = quarlNewMove(manager, upper, upper + 1, 0, size, *moves);
        if (move == nullptr) {
            return 0;
        }
        *moves = move;
        if ((double)size > manager->max_growth * (double)limit) {
            break;
        }
        // Growth is measured against the smallest size seen so far, not the starting size.
        limit = size < limit ? size : limit;
        x += step;
    }
    return 1;
}

} // namespace

// Needs x at one end of the range: from low it jumps down towards high, from high up towards low.
// A range of one level succeeds with nothing done, and an x strictly inside is reported as an
// error.
int ddJumpingAux(DecisionDiagramManager* manager, int x, int low, int high, double temperature) {
    int s0 = quarlLiveSize(manager);
    ReorderingMove* moves = nullptr;
    int ok;
    if (x - 1 < low) {
        if (x + 1 > high) {
            return 1;
        }
        ok = jump(manager, x, high, 1, &moves);
    } else if (x + 1 > high) {
        ok = jump(manager, x, low, -1, &moves);
    } else {
        fprintf(manager->err, "Unexpected condition in ddJumping\n");
        return 0;
    }
    if (!ok) {
        quarlFreeMoves(manager, moves);
        return 0;
    }
    return annealingBackward(manager, s0, moves, temperature);
}

// Sifts first, then anneals from that order and finally rebuilds the smallest order recorded on
// the way. Returns 0 as soon as a step fails, leaving whatever order was reached.
int quarlAnnealing(DecisionDiagramManager* manager, int lower, int upper) {
    if (!quarlSifting(manager, lower, upper)) {
        return 0;
    }
    int n = upper - lower + 1;
    // One level has no second level to exchange or jump with.
    if (n < 2) {
        return 1;
    }
    std::vector<int> best(n);
    // Stores variable indices by position, since levels change with every swap while indices do
    // not.
    auto record = [&]() {
        for (int i = 0; i < n; i++) {
            best[i] = manager->inv_perm[lower + i];
        }
    };
    record();
    int bestSize = quarlLiveSize(manager);
    double temperature = 0.6 * bestSize;
    int steps = (int)(15.0 * n);
    // The four last sizes start out unequal, so the loop runs at least three rounds even when the
    // temperature is already at 1 or below.
    int c1 = bestSize + 10, c2 = bestSize + 20, c3 = bestSize, c4 = bestSize + 30;
    while (temperature > 1.0 || !(c1 == c2 && c2 == c3 && c3 == c4)) {
        for (int g = 0; g < steps; g++) {
            int x = drawBelow(n);
            int y;
            // Can end only because n is at least 2 here.
            do {
                y = drawBelow(n);
            } while (y == x);
            x += lower;
            y += lower;
            if (x > y) {
                int swap = x;
                x = y;
                y = swap;
            }
            double u = uniform();
            // One draw picks the move: exchange with 0.4, jump of the lower variable up with 0.36,
            // jump of the upper one down with 0.24.
            int ok = u < 0.4    ? exchangeMove(manager, x, y, temperature)
                     : u < 0.76 ? ddJumpingAux(manager, y, x, y, temperature)
                                : ddJumpingAux(manager, x, x, y, temperature);
            if (!ok) {
                return 0;
            }
            if (quarlLiveSize(manager) < bestSize) {
                record();
                bestSize = quarlLiveSize(manager);
            }
        }
        c1 = c2;
        c2 = c3;
        c3 = c4;
        c4 = quarlLiveSize(manager);
        double next = 0.9 * temperature;
        // Steps shrink with the logarithm of the temperature: from 60 to 54, 75 steps become 73.
        // Below 1 the count stays, which also keeps the divisor positive.
        if (next >= 1.0) {
            steps = (int)(std::log(next) / std::log(temperature) * steps);
        }
        temperature = next;
    }
    // Settles the levels from the top down. Each variable is lifted by adjacent swaps and stops at
    // lower + i, so the levels already settled above it are not disturbed.
    for (int i = 0; i < n; i++) {
        for (int level = manager->perm[best[i]]; level > lower + i; level--) {
            if (!quarlSwapInPlace(manager, level - 1, level)) {
                return 0;
            }
        }
    }
    return 1;
}
