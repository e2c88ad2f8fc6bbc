// Window permutation: every order of 2, 3 or 4 adjacent levels tried by a
// fixed sequence of swaps, the window sliding over a level range, once or
// until no window position improves.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

namespace {

// The 4-level window: after step k (0 = start), the swap made (its upper
// window position), the code of the order reached, and the windows the
// converging variant re-arms (offsets from the current position).
struct Window4Step {
    int swap;
    int code;
    int rearm[6];
    int rearmCount;
};

const Window4Step window4Steps[24] = {
    {-1, 1, {}, 0},
    {0, 7, {1, -3}, 2},
    {2, 13, {3, 1, -1, -3}, 4},
    {0, 8, {3, -1}, 2},
    {1, 14, {3, 2, -1, -2}, 4},
    {2, 9, {3, 2, -1, -2}, 4},
    {0, 15, {3, 2, 1, -1, -2, -3}, 6},
    {2, 20, {3, 2, 1, -1, -2, -3}, 6},
    {1, 23, {3, 2, 1, -1, -2, -3}, 6},
    {0, 19, {3, 2, 1, -1, -2, -3}, 6},
    {2, 21, {3, 2, 1, -1, -2, -3}, 6},
    {0, 24, {3, 2, 1, -1, -2, -3}, 6},
    {1, 22, {3, 2, 1, -1, -2, -3}, 6},
    {2, 18, {3, 2, 1, -1, -2, -3}, 6},
    {0, 12, {3, 2, 1, -1, -2, -3}, 6},
    {2, 17, {3, 2, 1, -1, -2, -3}, 6},
    {1, 11, {3, 2, 1, -1, -2, -3}, 6},
    {0, 16, {3, 2, 1, -1, -2, -3}, 6},
    {2, 10, {2, 1, -2, -3}, 4},
    {0, 5, {2, 1, -2, -3}, 4},
    {1, 3, {2, 1, -2, -3}, 4},
    {2, 6, {3, 2, 1, -1, -2, -3}, 6},
    {0, 4, {3, 2, -1, -2}, 4},
    {2, 2, {2, -2}, 2},
};

// The window's variables from the top, as the window's original positions
// 0 .. 3, for the order of each step.
void orderOfStep(int step, int order[4]) {
    for (int i = 0; i < 4; i++) {
        order[i] = i;
    }
    for (int k = 1; k <= step; k++) {
        int s = window4Steps[k].swap;
        int t = order[s];
        order[s] = order[s + 1];
        order[s + 1] = t;
    }
}

const Window4Step* stepOfCode(int code) {
    for (const Window4Step& step : window4Steps) {
        if (step.code == code) {
            return &step;
        }
    }
    return nullptr;
}

// Brings the window at w from one order to another by adjacent swaps (a
// bubble sort on the wanted positions, the fewest swaps); 0 after a failed
// swap.
int bringWindow(DecisionDiagramManager* manager, int w, int from[4], const int to[4]) {
    int rank[4];
    for (int i = 0; i < 4; i++) {
        rank[to[i]] = i;
    }
    for (int pass = 0; pass < 4; pass++) {
        for (int i = 0; i < 3; i++) {
            if (rank[from[i]] > rank[from[i + 1]]) {
                if (quarlSwapInPlace(manager, w + i, w + i + 1) == 0) {
                    return 0;
                }
                int t = from[i];
                from[i] = from[i + 1];
                from[i + 1] = t;
            }
        }
    }
    return 1;
}

int window2(DecisionDiagramManager* manager, int low, int high) {
    int s = quarlLiveSize(manager);
    for (int x = low; x < high; x++) {
        int t = quarlSwapInPlace(manager, x, x + 1);
        if (t == 0) {
            return 0;
        }
        if (t >= s) {
            t = quarlSwapInPlace(manager, x, x + 1);
            if (t == 0) {
                return 0;
            }
        }
        s = t;
    }
    return 1;
}

// All orders of levels x .. x + 2; the best stays and its number (1 to 6) is
// returned, 0 after a failed swap.
int permuteWindow3(DecisionDiagramManager* manager, int x) {
    int y = x + 1;
    int best = 1;
    int bestSize = quarlLiveSize(manager);
    // 213, 231, 321, 312, 132 in turn.
    const int swapUpper[5] = {x, y, x, y, x};
    for (int k = 0; k < 5; k++) {
        int size = quarlSwapInPlace(manager, swapUpper[k], swapUpper[k] + 1);
        if (size == 0) {
            return 0;
        }
        if (size < bestSize) {
            bestSize = size;
            best = k + 2;
        }
    }
    // From 132 to the best order.
    auto swap = [&](int a) { return quarlSwapInPlace(manager, a, a + 1) != 0; };
    int ok = 1;
    switch (best) {
    case 1:
        ok = swap(y);
        break;
    case 2:
        ok = swap(y) && swap(x);
        break;
    case 3:
        ok = swap(y) && swap(x) && swap(y);
        break;
    case 4:
        ok = swap(x) && swap(y);
        break;
    case 5:
        ok = swap(x);
        break;
    default:
        break;
    }
    return ok ? best : 0;
}

int window3(DecisionDiagramManager* manager, int low, int high) {
    for (int x = low; x + 1 < high; x++) {
        if (permuteWindow3(manager, x) == 0) {
            return 0;
        }
    }
    return 1;
}

int window4(DecisionDiagramManager* manager, int low, int high) {
    for (int w = low; w + 2 < high; w++) {
        if (ddPermuteWindow4(manager, w) == 0) {
            return 0;
        }
    }
    return 1;
}

// Converging windows: flagged positions revisited until a pass improves
// nothing. visit runs the window at a position and re-arms its neighbours,
// answering 1 for an improvement, 0 for none, -1 for a failure.
template <class Visit> int converge(DecisionDiagramManager* manager, int n, Visit visit) {
    int* events = (int*)MMalloc(sizeof(int) * (size_t)(n > 0 ? n : 1));
    if (events == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    for (int i = 0; i < n; i++) {
        events[i] = 1;
    }
    int improved;
    do {
        improved = 0;
        for (int i = 0; i < n; i++) {
            if (!events[i]) {
                continue;
            }
            int result = visit(i, events);
            if (result < 0) {
                MMfree(events);
                return 0;
            }
            if (result > 0) {
                improved = 1;
            }
            events[i] = 0;
        }
    } while (improved);
    MMfree(events);
    return 1;
}

} // namespace

int ddWindowConv2(DecisionDiagramManager* manager, int low, int high) {
    int n = high - low;
    int s = quarlLiveSize(manager);
    return converge(manager, n, [&](int i, int* events) {
        int x = low + i;
        int t = quarlSwapInPlace(manager, x, x + 1);
        if (t == 0) {
            return -1;
        }
        if (t >= s) {
            t = quarlSwapInPlace(manager, x, x + 1);
            if (t == 0) {
                return -1;
            }
            if (t >= s) {
                s = t;
                return 0;
            }
        }
        if (i < n - 1) {
            events[i + 1] = 1;
        }
        if (i > 0) {
            events[i - 1] = 1;
        }
        s = t;
        return 1;
    });
}

int ddWindowConv3(DecisionDiagramManager* manager, int low, int high) {
    int n = high - low - 1;
    return converge(manager, n, [&](int i, int* events) {
        auto arm = [&](int j) {
            if (j >= 0 && j < n) {
                events[j] = 1;
            }
        };
        int result = permuteWindow3(manager, low + i);
        switch (result) {
        case 0:
            return -1;
        case 1:
            return 0;
        case 2:
            arm(i + 1);
            if (i > 1) {
                arm(i - 2);
            }
            return 1;
        case 6:
            arm(i + 2);
            arm(i - 1);
            return 1;
        default:
            arm(i + 2);
            arm(i + 1);
            arm(i - 1);
            arm(i - 2);
            return 1;
        }
    });
}

int ddPermuteWindow4(DecisionDiagramManager* manager, int w) {
    int bestStep = 0;
    int bestSize = quarlLiveSize(manager);
    for (int k = 1; k < 24; k++) {
        int x = w + window4Steps[k].swap;
        int size = quarlSwapInPlace(manager, x, x + 1);
        if (size == 0) {
            return 0;
        }
        if (size < bestSize ||
            (size == bestSize && window4Steps[k].code < window4Steps[bestStep].code)) {
            bestSize = size;
            bestStep = k;
        }
    }
    int current[4];
    int wanted[4];
    orderOfStep(23, current);
    orderOfStep(bestStep, wanted);
    if (bringWindow(manager, w, current, wanted) == 0) {
        return 0;
    }
    return window4Steps[bestStep].code;
}

namespace {

int windowConv4(DecisionDiagramManager* manager, int low, int high) {
    int n = high - low - 2;
    return converge(manager, n, [&](int i, int* events) {
        int code = ddPermuteWindow4(manager, low + i);
        if (code == 0) {
            return -1;
        }
        const Window4Step* step = stepOfCode(code);
        for (int k = 0; k < step->rearmCount; k++) {
            int j = i + step->rearm[k];
            if (j >= 0 && j < n) {
                events[j] = 1;
            }
        }
        return code == 1 ? 0 : 1;
    });
}

} // namespace

int quarlWindowReorder(DecisionDiagramManager* manager, int low, int high, int method) {
    int d = high - low;
    int levels;
    int converging;
    switch (method) {
    case 8:
    case 9:
    case 10:
        levels = method - 6;
        converging = 0;
        break;
    case 11:
    case 12:
    case 13:
        levels = method - 9;
        converging = 1;
        break;
    default:
        return 0;
    }
    if (levels == 4 && d < 3) {
        levels = 3;
    }
    if (levels == 3 && d < 2) {
        levels = 2;
    }
    if (d < 1) {
        return 0;
    }
    switch (levels) {
    case 2:
        return converging ? ddWindowConv2(manager, low, high) : window2(manager, low, high);
    case 3:
        return converging ? ddWindowConv3(manager, low, high) : window3(manager, low, high);
    default:
        return converging ? windowConv4(manager, low, high) : window4(manager, low, high);
    }
}
