// Reading whole diagrams: node and minterm counts, supports, the cube and
// node generators, picking cubes and minterms, minterm printing, the
// package's random numbers and a few statistics.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

// Walks decision diagrams from a root to count, collect, enumerate or sample what they represent.
// The counting and support walks mark nodes on the way down and must clear those marks before
// another marking walk starts, while the minterm count and the node collection remember nodes in a
// hash table instead. Cube and node enumeration keep their place in this heap record, which a
// First call creates, a Next call advances and Quarl_GenFree releases. Cubes are int or char
// arrays indexed by variable index, holding 0, 1 or 2 for a variable left free. Functions that
// build a diagram hold a reference on each partial result and drop it just before returning, so
// the caller must take its own.
struct CubeGenerator {
    DecisionDiagramManager* manager;
    int kind;
    int status;
    // One entry per variable index, not per level. The pointer handed out by Quarl_FirstCube and
    // Quarl_NextCube is this same array, so the next step overwrites it and Quarl_GenFree ends its
    // life.
    int* cube;
    void* value;
    int node_count;
    // Number of entries in use on stack, so the current node is stack[sp - 1] and its parent is
    // stack[sp - 2]. It drops to 0 when the search is exhausted.
    int sp;
    DdNode** stack;
    DdNode** nodes;
    int position;
    // For node generators this only points into nodes and carries no reference. For GEN_PRIMES it
    // is a reference that Quarl_GenFree gives back.
    DdNode* node;
};

namespace {

// The kind decides which fields Quarl_GenFree treats as owned, so a new kind needs its own case
// there.
const int GEN_CUBES = 0;
const int GEN_PRIMES = 1;
const int GEN_NODES = 2;
const int GEN_ZDD_PATHS = 3;
const int GEN_EMPTY = 0;
const int GEN_NONEMPTY = 1;

const char* const VERSION = "1.0.0";

// Frees an MMalloc block however the operation ends.
struct MMdelete {
    void operator()(void* block) const { MMfree(block); }
};
template <class T> using Owned = std::unique_ptr<T, MMdelete>;

// A count of 0 still asks for one element, so callers can read a null result as an allocation
// failure even for a manager without variables.
template <class T> T* allocArray(size_t count) {
    return (T*)MMalloc(sizeof(T) * (count > 0 ? count : 1));
}

// Frees a memo table of separately allocated values.
struct CountTable {
    st_table* table;
    ~CountTable() {
        if (table != nullptr) {
            // The values go first, because once the table is freed nothing points to the
            // separately allocated doubles any more.
            st_foreach(table, quarlStCountfree, nullptr);
            st_free_table(table);
        }
    }
};

// Counts each node once by marking it on first arrival, so a shared subgraph adds 0 on later
// visits. The leaf is counted and marked too. The marks stay set: the caller must clear them with
// ddClearFlag, or with nodeFill, which relies on them.
int dagSizeRecur(DdNode* node) {
    if (quarlIsMarked(node)) {
        return 0;
    }
    quarlSetMark(node);
    if (node->index == CONST_INDEX) {
        return 1;
    }
    // Only else edges are passed through regular, since then edges are stored without a complement
    // bit.
    return 1 + dagSizeRecur(node->then_child) + dagSizeRecur(regular(node->else_child));
}

// Both the complemented true leaf and the manager's background value count as empty, so counting
// and enumeration treat BDDs and multi-valued diagrams alike.
inline int isEmptyLeaf(DecisionDiagramManager* manager, DdNode* f) {
    return f == complement(manager->true_leaf) || f == manager->background;
}

// Returns the count over the whole space of max assignments, whatever the level of f. Variables
// skipped on an edge need no correction, because each node averages its two branches. For a single
// variable with max 8, the branches give 8 and 0, so the result is 4. A result of -1.0 means
// memory ran out, and no real count is negative.
double countMintermRecur(DecisionDiagramManager* manager, DdNode* f, double max, st_table* memo) {
    if (quarlIsConstant(f)) {
        return isEmptyLeaf(manager, f) ? 0.0 : max;
    }
    void* stored;
    // The key is the pointer with its complement bit, so a function and its negation get separate
    // entries, as their counts differ.
    if (st_lookup(memo, f, &stored)) {
        return *(double*)stored;
    }
    DdNode *T, *E;
    quarlGetBranches(f, &T, &E);
    double countT = countMintermRecur(manager, T, max, memo);
    if (countT == -1.0) {
        return -1.0;
    }
    double countE = countMintermRecur(manager, E, max, memo);
    if (countE == -1.0) {
        return -1.0;
    }
    // Each half is taken before the sum, since adding first could overflow: with max at 2^1023,
    // two full branches would sum to 2^1024, which a double cannot hold.
    double count = countT / 2 + countE / 2;
    double* record = (double*)MMalloc(sizeof(double));
    if (record == nullptr) {
        return -1.0;
    }
    *record = count;
    // The table takes over the record only when the insert succeeds, so on failure it must be
    // freed here.
    if (st_insert(memo, f, record) == ST_NO_MEMORY) {
        MMfree(record);
        return -1.0;
    }
    return count;
}

// Sets support[index] for each variable below node, recursing on else edges and looping on then
// edges. It stops at a marked node because everything below that one has been or is being visited.
// The marks remain until supportClear runs from the same root.
void supportStep(DdNode* node, int* support) {
    while (node->index != CONST_INDEX && !quarlIsMarked(node)) {
        support[node->index] = 1;
        quarlSetMark(node);
        supportStep(regular(node->else_child), support);
        node = node->then_child;
    }
}

// Clears the marks that supportStep set (constants are never marked).
void supportClear(DdNode* node) {
    // Stopping at an unmarked node is enough even with several overlapping roots, because a
    // finished pass leaves everything below its root unmarked as well.
    while (node->index != CONST_INDEX && quarlIsMarked(node)) {
        quarlClearMark(node);
        supportClear(regular(node->else_child));
        node = node->then_child;
    }
}

int supportLength(DecisionDiagramManager* manager) {
    return manager->size > manager->zdd_size ? manager->size : manager->zdd_size;
}

// Turns an order position into a variable index. Positions beyond the BDD variables, which exist
// when zdd_size is larger than size, stand for themselves.
inline int indexAtPosition(DecisionDiagramManager* manager, int j) {
    return j < manager->size ? manager->inv_perm[j] : j;
}

// Conjoins the projection of index into a referenced cube; 0 on failure,
// when the cube is released.
int conjoinVariable(DecisionDiagramManager* manager, DdNode** cube, int index) {
    DdNode* one = manager->true_leaf;
    DdNode* var = quarlUniqueInter(manager, index, one, complement(one));
    if (var == nullptr) {
        Quarl_IterDerefBdd(manager, *cube);
        return 0;
    }
    Quarl_Ref(var);
    DdNode* next = quarlBddAndRecur(manager, *cube, var);
    if (next == nullptr) {
        Quarl_IterDerefBdd(manager, *cube);
        Quarl_IterDerefBdd(manager, var);
        return 0;
    }
    // The new cube is referenced before the old one is released, so that nodes they share cannot
    // die in between.
    Quarl_Ref(next);
    Quarl_IterDerefBdd(manager, *cube);
    Quarl_IterDerefBdd(manager, var);
    *cube = next;
    return 1;
}

// Conjoins a literal into a referenced result with the public conjunction.
int conjoinLiteral(DecisionDiagramManager* manager, DdNode** result, DdNode* literal) {
    // On failure the partial result is released and set to null, so callers can return at once
    // without any cleanup of it.
    DdNode* next = Quarl_bddAnd(manager, *result, literal);
    if (next == nullptr) {
        Quarl_RecursiveDeref(manager, *result);
        *result = nullptr;
        return 0;
    }
    Quarl_Ref(next);
    Quarl_RecursiveDeref(manager, *result);
    *result = next;
    return 1;
}

// The positive cube of the variables marked in support, built bottom-up.
DdNode* cubeOfSupport(DecisionDiagramManager* manager, const int* support) {
    DdNode* cube = manager->true_leaf;
    Quarl_Ref(cube);
    // Going from the last position to the first means each variable lies above the cube built so
    // far, so each conjunction just puts one node on top. With no variable in the support, the
    // result is the true leaf.
    for (int j = supportLength(manager) - 1; j >= 0; j--) {
        int index = indexAtPosition(manager, j);
        if (support[index] && !conjoinVariable(manager, &cube, index)) {
            return nullptr;
        }
    }
    Quarl_Deref(cube);
    return cube;
}

// Writes the minterm lines of f, else-branches first, through emit.
template <class Emit>
void mintermLines(DecisionDiagramManager* manager, DdNode* f, int* list, Emit emit) {
    DdNode* N = regular(f);
    if (N->index == CONST_INDEX) {
        if (!isEmptyLeaf(manager, f)) {
            emit(list, N->leaf_value);
        }
        return;
    }
    DdNode *T, *E;
    quarlGetBranches(f, &T, &E);
    list[N->index] = 0;
    mintermLines(manager, E, list, emit);
    list[N->index] = 1;
    mintermLines(manager, T, list, emit);
    list[N->index] = 2;
}

const char* const UNDEFINED_TEXT = "undefined";

// Advances a cube generator to the next non-empty leaf: backtracks first
// when asked, then descends along else-branches.
void cubeSearch(CubeGenerator* gen, int backtrack) {
    DecisionDiagramManager* manager = gen->manager;
    for (;;) {
        if (!backtrack) {
            DdNode* top = gen->stack[gen->sp - 1];
            DdNode* N = regular(top);
            if (N->index != CONST_INDEX) {
                gen->cube[N->index] = 0;
                // The parent's complement is carried onto the child, so a leaf reached at the end
                // can be tested directly for emptiness.
                gen->stack[gen->sp++] = complement_if(N->else_child, is_complement(top));
                continue;
            }
            if (!isEmptyLeaf(manager, top)) {
                gen->status = GEN_NONEMPTY;
                gen->value = N->leaf_value;
                return;
            }
        }
        backtrack = 0;
        for (;;) {
            // Only the root is left, so both of its branches are done. A constant f gets here at
            // its second step, having given at most one cube.
            if (gen->sp <= 1) {
                gen->sp = 0;
                gen->status = GEN_EMPTY;
                return;
            }
            DdNode* parent = gen->stack[gen->sp - 2];
            DdNode* P = regular(parent);
            DdNode* thenChild = complement_if(P->then_child, is_complement(parent));
            // The pointer comparison tells which branch was just finished. It works because a node
            // in a reduced diagram has two different children, so the top can equal the then child
            // only after the switch below.
            if (gen->stack[gen->sp - 1] != thenChild) {
                gen->cube[P->index] = 1;
                gen->stack[gen->sp - 1] = thenChild;
                break;
            }
            gen->cube[P->index] = 2;
            gen->sp--;
        }
    }
}

CubeGenerator* newGenerator(DecisionDiagramManager* manager, int kind) {
    CubeGenerator* gen = (CubeGenerator*)MMalloc(sizeof(CubeGenerator));
    if (gen == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    // Zeroing lets Quarl_GenFree run on a generator whose arrays were only partly allocated.
    memset(gen, 0, sizeof(CubeGenerator));
    gen->manager = manager;
    gen->kind = kind;
    gen->status = GEN_EMPTY;
    return gen;
}

int nodeCountRecur(DdNode* node) {
    return dagSizeRecur(node);
}

// Visits only marked nodes and clears each mark, so it must follow nodeCountRecur on the same
// root, which also fixes the array size. Children are stored before their parents, so the leaf
// comes early and the root is last.
void nodeFill(DdNode* node, DdNode** array, int* k) {
    if (!quarlIsMarked(node)) {
        return;
    }
    quarlClearMark(node);
    if (node->index != CONST_INDEX) {
        nodeFill(node->then_child, array, k);
        nodeFill(regular(node->else_child), array, k);
    }
    array[(*k)++] = node;
}

// Adds everything reachable from node, leaves included, to visited. Nodes already present are
// skipped with their subgraphs, so calls for several roots can share one table and collect the
// union. A 0 means memory ran out and leaves the table partly filled.
int collectRecur(DdNode* node, st_table* visited) {
    for (;;) {
        if (st_lookup(visited, node, nullptr)) {
            return 1;
        }
        if (st_insert(visited, node, nullptr) == ST_NO_MEMORY) {
            return 0;
        }
        if (node->index == CONST_INDEX) {
            return 1;
        }
        if (!collectRecur(regular(node->else_child), visited)) {
            return 0;
        }
        node = node->then_child;
    }
}

// Random generator state, process-wide.
const long MODULUS1 = 2147483563;
// Multiplier, quotient and remainder belong together: 40014 * 53668 + 12211 is MODULUS1, and 40692
// * 52774 + 3791 is MODULUS2. Changing one value alone breaks schrage.
const long LEQA1 = 40014;
const long LEQQ1 = 53668;
const long LEQR1 = 12211;
const long MODULUS2 = 2147483399;
const long LEQA2 = 40692;
const long LEQQ2 = 52774;
const long LEQR2 = 3791;
const int STAB_SIZE = 64;
// Maps 1 to MODULUS1 - 1 onto table slots. The divisor is 33554431, so the largest value,
// 2147483562, gives slot 63 and never 64.
const long STAB_DIV = 1 + (MODULUS1 - 1) / STAB_SIZE;

long randomFirst = 0;
long randomSecond = 0;
long shuffleTable[STAB_SIZE];
long shuffleSelect = 0;

// Computes a * value mod m without forming the full product, by Schrage's method, so it works
// where long has 32 bits. With m = a * q + r and r < q, both terms stay below m, and one added m
// is enough to correct a negative difference.
inline long schrage(long value, long a, long q, long r, long m) {
    long w = value / q;
    value = a * (value - w * q) - w * r;
    return value < 0 ? value + m : value;
}

// One random choice for the pick functions.
int randomBit(long mask, int shift) {
    // The mask must select exactly the bit at shift: 0x2000 goes with 13 and 0x20 with 5. The
    // result is then 0 or 1.
    return (int)((Quarl_Random() & mask) >> shift);
}

// Walks one path from f to the true leaf and records its choices in string, which needs
// manager->size entries and is not zero-terminated. f must be a BDD, since the walk ends only at
// the true leaf. It never steps into zero, because a node other than zero has at least one branch
// that is not zero. If f is the true leaf, all entries stay 2.
int pickCube(DecisionDiagramManager* manager, DdNode* f, char* string, int deterministic) {
    DdNode* one = manager->true_leaf;
    DdNode* zero = complement(one);
    if (string == nullptr || f == nullptr || f == zero) {
        return 0;
    }
    for (int i = 0; i < manager->size; i++) {
        string[i] = 2;
    }
    DdNode* node = f;
    while (node != one) {
        DdNode *T, *E;
        quarlGetBranches(node, &T, &E);
        unsigned int index = regular(node)->index;
        // Taking a branch that is already true ends the cube early with fewer fixed variables.
        // When both qualify in turn, the then branch is tested first.
        if (deterministic && (T == one || E == one)) {
            string[index] = T == one ? 1 : 0;
            break;
        }
        if (T == zero) {
            string[index] = 0;
            node = E;
        } else if (!deterministic && E == zero) {
            string[index] = 1;
            node = T;
        } else if (deterministic) {
            string[index] = 1;
            node = T;
        } else {
            // The choice is even per node, not per minterm. For x0 or x1, half the picks take x0 =
            // 1 and leave x1 free, while the other half end at x0 = 0, x1 = 1.
            int dir = randomBit(0x2000, 13);
            string[index] = (char)dir;
            node = dir ? T : E;
        }
    }
    return 1;
}

// Frees the rows of the all-terms matrix.
struct Matrix {
    int** rows = nullptr;
    int count = 0;
    ~Matrix() { clear(); }
    void clear() {
        // count covers only rows that were really allocated, so a matrix abandoned halfway through
        // allocation is freed correctly. The reset afterwards lets the same object serve the next
        // cube.
        for (int j = 0; j < count; j++) {
            MMfree(rows[j]);
        }
        MMfree(rows);
        rows = nullptr;
        count = 0;
    }
};

} // namespace

int Quarl_DagSize(DdNode* f) {
    int size = dagSizeRecur(regular(f));
    // The marks must go before anything else walks these nodes, or the next count would take them
    // as already visited.
    ddClearFlag(regular(f));
    return size;
}

// nvars is the number of variables of the space counted over, so true with 3 variables gives 8.
// From 1024 variables on, pow overflows a double to infinity and the count does too.
double Quarl_CountMinterm(DecisionDiagramManager* manager, DdNode* f, int nvars) {
    double max = pow(2.0, (double)nvars);
    if (quarlIsConstant(f)) {
        return isEmptyLeaf(manager, f) ? 0.0 : max;
    }
    CountTable memo{st_init_table(st_ptrcmp, st_ptrhash)};
    if (memo.table == nullptr) {
        return -1.0;
    }
    return countMintermRecur(manager, f, max, memo.table);
}

// Minterms per node, where an nvars of 0 means all of the manager's variables. A single variable
// among 3 has 4 minterms and 2 nodes, which gives 2.0.
double Quarl_Density(DecisionDiagramManager* manager, DdNode* f, int nvars) {
    if (nvars == 0) {
        nvars = manager->size;
    }
    double minterms = Quarl_CountMinterm(manager, f, nvars);
    if (minterms == -1.0) {
        return -1.0;
    }
    return minterms / Quarl_DagSize(f);
}

DdNode* Quarl_Support(DecisionDiagramManager* manager, DdNode* f) {
    int length = supportLength(manager);
    Owned<int> support(allocArray<int>((size_t)length));
    if (support == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    memset(support.get(), 0, sizeof(int) * (size_t)length);
    supportStep(regular(f), support.get());
    supportClear(regular(f));
    DdNode* result;
    // The support array is keyed by index, so it stays valid if the variable order changes.
    // cubeOfSupport reads inv_perm afresh each time it runs, so building can simply be repeated.
    QUARL_RETRY(manager, result, cubeOfSupport(manager, support.get()));
    return result;
}

DdNode* Quarl_VectorSupport(DecisionDiagramManager* manager, DdNode** F, int n) {
    int length = supportLength(manager);
    Owned<int> support(allocArray<int>((size_t)length));
    if (support == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    memset(support.get(), 0, sizeof(int) * (size_t)length);
    for (int i = 0; i < n; i++) {
        supportStep(regular(F[i]), support.get());
    }
    // Clearing waits until all roots are walked, so subgraphs shared between them are visited only
    // once.
    for (int i = 0; i < n; i++) {
        supportClear(regular(F[i]));
    }
    DdNode* cube = manager->true_leaf;
    Quarl_Ref(cube);
    for (int j = length - 1; j >= 0; j--) {
        int index = indexAtPosition(manager, j);
        if (support.get()[index] &&
            !conjoinLiteral(manager, &cube, Quarl_bddIthVar(manager, index))) {
            return nullptr;
        }
    }
    Quarl_Deref(cube);
    return cube;
}

int Quarl_ClassifySupport(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode** common,
                          DdNode** onlyF, DdNode** onlyG) {
    int length = supportLength(manager);
    Owned<int> supportF(allocArray<int>((size_t)length));
    Owned<int> supportG(allocArray<int>((size_t)length));
    if (supportF == nullptr || supportG == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    memset(supportF.get(), 0, sizeof(int) * (size_t)length);
    memset(supportG.get(), 0, sizeof(int) * (size_t)length);
    supportStep(regular(f), supportF.get());
    // f's marks must be cleared before g is walked. Otherwise the walk would stop at nodes shared
    // with f and miss their variables in supportG.
    supportClear(regular(f));
    supportStep(regular(g), supportG.get());
    supportClear(regular(g));
    DdNode* cubes[3] = {manager->true_leaf, manager->true_leaf, manager->true_leaf};
    for (DdNode* cube : cubes) {
        Quarl_Ref(cube);
    }
    for (int j = length - 1; j >= 0; j--) {
        int index = indexAtPosition(manager, j);
        int inF = supportF.get()[index];
        int inG = supportG.get()[index];
        if (!inF && !inG) {
            continue;
        }
        // Picks the cube that receives the variable: 0 for both functions, 1 for f alone, 2 for g
        // alone.
        int which = inF && inG ? 0 : inF ? 1 : 2;
        if (!conjoinVariable(manager, &cubes[which], index)) {
            for (int k = 0; k < 3; k++) {
                // conjoinVariable has already released the cube it failed on, so only the other
                // two are released here. The output pointers are left unwritten.
                if (k != which) {
                    Quarl_IterDerefBdd(manager, cubes[k]);
                }
            }
            return 0;
        }
    }
    for (DdNode* cube : cubes) {
        Quarl_Deref(cube);
    }
    *common = cubes[0];
    *onlyF = cubes[1];
    *onlyG = cubes[2];
    return 1;
}

// Returns 1 also when f has no non-empty leaf, in which case nothing is printed.
int Quarl_PrintMinterm(DecisionDiagramManager* manager, DdNode* f) {
    int size = manager->size;
    Owned<int> list(allocArray<int>((size_t)size));
    if (list == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    for (int i = 0; i < size; i++) {
        list.get()[i] = 2;
    }
    FILE* out = manager->out;
    mintermLines(manager, f, list.get(), [&](const int* values, void* leaf) {
        for (int i = 0; i < size; i++) {
            fputc("01-"[values[i]], out);
        }
        fputc(' ', out);
        if (leaf == Quarl_UndefinedValue) {
            fputs(UNDEFINED_TEXT, out);
        } else {
            manager->print_leaf_fn(manager, out, leaf, manager->leaf_user_data);
        }
        fputc('\n', out);
    });
    return 1;
}

// Returns text the caller must free with MMfree. An empty f gives an empty string with flag 1,
// while failure gives null with flag 0.
char* Quarl_PrintMintermString(DecisionDiagramManager* manager, DdNode* f, int* flag) {
    *flag = 0;
    int size = manager->size;
    Owned<int> list(allocArray<int>((size_t)size));
    Owned<char> text(allocArray<char>(64));
    if (list == nullptr || text == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    for (int i = 0; i < size; i++) {
        list.get()[i] = 2;
    }
    size_t capacity = 64;
    size_t length = 0;
    text.get()[0] = '\0';
    int failed = 0;
    mintermLines(manager, f, list.get(), [&](const int* values, void* leaf) {
        // The recursion in mintermLines cannot be stopped from here, so after a failure the
        // remaining leaves are passed over.
        if (failed) {
            return;
        }
        Owned<char> printed;
        const char* leafText = UNDEFINED_TEXT;
        if (leaf != Quarl_UndefinedValue) {
            printed.reset(manager->sprint_leaf_fn(manager, leaf, manager->leaf_user_data));
            if (printed == nullptr) {
                failed = 1;
                return;
            }
            leafText = printed.get();
        }
        size_t leafLength = strlen(leafText);
        // The 3 covers the space, the newline and the terminating zero. With 5 variables and a
        // one-character leaf, 9 bytes are needed but length grows by 8, as the next line
        // overwrites the zero.
        size_t needed = length + (size_t)size + leafLength + 3;
        if (needed > capacity) {
            while (capacity < needed) {
                capacity *= 2;
            }
            char* grown = (char*)MMrealloc(text.get(), capacity);
            if (grown == nullptr) {
                failed = 1;
                return;
            }
            // The reallocation has already disposed of the old block, so ownership is dropped
            // without freeing before the new one is taken. Had it failed, text would still own the
            // old block.
            text.release();
            text.reset(grown);
        }
        char* end = text.get() + length;
        for (int i = 0; i < size; i++) {
            *end++ = "01-"[values[i]];
        }
        *end++ = ' ';
        memcpy(end, leafText, leafLength);
        end += leafLength;
        *end++ = '\n';
        *end = '\0';
        length = (size_t)(end - text.get());
    });
    if (failed) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    *flag = 1;
    return text.release();
}

// A non-null result does not mean there is a cube: for an empty f the generator comes back already
// exhausted, with the false leaf's value. Test it with Quarl_IsGenEmpty before using the cube, and
// free it either way.
CubeGenerator* Quarl_FirstCube(DecisionDiagramManager* manager, DdNode* f, int** cube,
                               void** value) {
    if (manager == nullptr || f == nullptr) {
        return nullptr;
    }
    CubeGenerator* gen = newGenerator(manager, GEN_CUBES);
    if (gen == nullptr) {
        return nullptr;
    }
    int size = manager->size;
    gen->value = manager->false_leaf->leaf_value;
    gen->cube = allocArray<int>((size_t)size);
    // A path holds at most one node per variable plus the leaf.
    gen->stack = allocArray<DdNode*>((size_t)size + 1);
    if (gen->cube == nullptr || gen->stack == nullptr) {
        Quarl_GenFree(gen);
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    for (int i = 0; i < size; i++) {
        gen->cube[i] = 2;
    }
    memset(gen->stack, 0, sizeof(DdNode*) * ((size_t)size + 1));
    gen->stack[0] = f;
    gen->sp = 1;
    cubeSearch(gen, 0);
    *cube = gen->cube;
    *value = gen->value;
    return gen;
}

int Quarl_NextCube(CubeGenerator* gen, int** cube, void** value) {
    // An exhausted generator has no path to backtrack from, so it stops here and leaves the
    // outputs as they were.
    if (gen->status == GEN_EMPTY) {
        return 0;
    }
    cubeSearch(gen, 1);
    *cube = gen->cube;
    *value = gen->value;
    return gen->status == GEN_NONEMPTY;
}

// Lists the nodes up front in children-first order, ending with the root. The generator takes no
// references, so the caller must keep f alive while stepping.
CubeGenerator* Quarl_FirstNode(DecisionDiagramManager* manager, DdNode* f, DdNode** node) {
    if (manager == nullptr || f == nullptr) {
        return nullptr;
    }
    CubeGenerator* gen = newGenerator(manager, GEN_NODES);
    if (gen == nullptr) {
        return nullptr;
    }
    gen->nodes = quarlNodeArray(regular(f), &gen->node_count);
    if (gen->nodes == nullptr) {
        Quarl_GenFree(gen);
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    gen->position = 0;
    if (gen->node_count > 0) {
        gen->status = GEN_NONEMPTY;
        gen->node = gen->nodes[0];
        *node = gen->node;
    }
    return gen;
}

int Quarl_NextNode(CubeGenerator* gen, DdNode** node) {
    gen->position++;
    if (gen->position < gen->node_count) {
        gen->node = gen->nodes[gen->position];
        *node = gen->node;
        return 1;
    }
    gen->status = GEN_EMPTY;
    return 0;
}

// Null counts as empty, which lets a loop test the result of a First call directly.
int Quarl_IsGenEmpty(CubeGenerator* gen) {
    return gen == nullptr || gen->status == GEN_EMPTY;
}

int Quarl_GenFree(CubeGenerator* gen) {
    if (gen == nullptr) {
        return 0;
    }
    switch (gen->kind) {
    case GEN_CUBES:
    case GEN_ZDD_PATHS:
        MMfree(gen->cube);
        MMfree(gen->stack);
        break;
    case GEN_PRIMES:
        MMfree(gen->cube);
        if (gen->node != nullptr) {
            Quarl_RecursiveDeref(gen->manager, gen->node);
        }
        break;
    case GEN_NODES:
        MMfree(gen->nodes);
        break;
    default:
        break;
    }
    MMfree(gen);
    return 0;
}

int Quarl_bddPickOneCube(DecisionDiagramManager* manager, DdNode* f, char* string) {
    return pickCube(manager, f, string, 0);
}

int Quarl_bddPickOneCubeNR(DecisionDiagramManager* manager, DdNode* f, char* string) {
    return pickCube(manager, f, string, 1);
}

// Fixes every variable in vars: those the cube leaves free are set by a random bit. vars should
// cover the support of f, since a variable the cube fixes but vars lacks is left out of the
// result.
DdNode* Quarl_bddPickOneMinterm(DecisionDiagramManager* manager, DdNode* f, DdNode** vars, int n) {
    Owned<char> string(allocArray<char>((size_t)manager->size));
    Owned<int> indices(allocArray<int>((size_t)n));
    if (string == nullptr || indices == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    for (int i = 0; i < n; i++) {
        indices.get()[i] = (int)regular(vars[i])->index;
    }
    if (!pickCube(manager, f, string.get(), 0)) {
        return nullptr;
    }
    char* s = string.get();
    for (int i = 0; i < n; i++) {
        if (s[indices.get()[i]] == 2) {
            s[indices.get()[i]] = (char)randomBit(0x20, 5);
        }
    }
    DdNode* result = manager->true_leaf;
    Quarl_Ref(result);
    for (int i = n - 1; i >= 0; i--) {
        if (!conjoinLiteral(manager, &result, complement_if(vars[i], !s[indices.get()[i]]))) {
            return nullptr;
        }
    }
    Quarl_Deref(result);
    return result;
}

DdNode* Quarl_bddPickOneMintermNR(DecisionDiagramManager* manager, DdNode* f, DdNode** vars,
                                  int n) {
    Owned<char> string(allocArray<char>((size_t)manager->size));
    Owned<int> indices(allocArray<int>((size_t)n));
    if (string == nullptr || indices == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < n; i++) {
        indices.get()[i] = (int)regular(vars[i])->index;
    }
    if (!pickCube(manager, f, string.get(), 1)) {
        return nullptr;
    }
    char* s = string.get();
    // The literals from the lowest variable up: each conjunction then adds one node on top.
    Owned<int> order(allocArray<int>((size_t)n));
    if (order == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    for (int i = 0; i < n; i++) {
        order.get()[i] = i;
    }
    // Sorts by order position, deepest first: variables at positions 0, 2 and 1 are taken in the
    // order 1, 2, 0 of their places in vars.
    std::stable_sort(order.get(), order.get() + n, [manager, &indices](int a, int b) {
        return manager->perm[indices.get()[a]] > manager->perm[indices.get()[b]];
    });
    DdNode* result = manager->true_leaf;
    Quarl_Ref(result);
    for (int k = 0; k < n; k++) {
        int i = order.get()[k];
        // Anything but 1 gives a negative literal, so variables left free by the cube become 0 and
        // the same f and variable order give the same minterm.
        DdNode* literal = complement_if(vars[i], s[indices.get()[i]] != 1);
        if (!conjoinLiteral(manager, &result, literal)) {
            return nullptr;
        }
    }
    // Confirms that the minterm lies inside f, which can fail when vars leaves out a variable that
    // f depends on. Null is then returned.
    if (!Quarl_bddLeq(manager, result, f)) {
        Quarl_RecursiveDeref(manager, result);
        return nullptr;
    }
    Quarl_Deref(result);
    return result;
}

// Writes one minterm over vars for each completion of each cube of f. Unlike most functions here
// it returns 0 on success and 1 on failure. result needs room for all the terms, and each one
// written carries a reference that the caller must release.
int Quarl_PickAllTerms(DecisionDiagramManager* manager, DdNode* f, DdNode** vars, int n,
                       DdNode** result) {
    FILE* err = manager->err;
    if (result == nullptr) {
        fprintf(err, "Quarl_PickAllTerms: result == NULL\n");
        return 1;
    }
    int method;
    int wasEnabled = Quarl_ReorderingStatus(manager, &method);
    if (wasEnabled) {
        // The generator keeps a path of node pointers between steps, and a reordering during a
        // conjunction could change the nodes on it.
        Quarl_AutodynDisable(manager);
    }
    int filled = 0;
    CubeGenerator* gen = nullptr;
    Matrix matrix;
    // Every return from here on restores reordering and frees the generator;
    // a failure also releases every term written.
    struct Cleanup {
        DecisionDiagramManager* manager;
        int wasEnabled;
        int method;
        // Held by reference because the generator is created only later, in the loop header, and
        // the destructor must see that value.
        CubeGenerator*& gen;
        ~Cleanup() {
            Quarl_GenFree(gen);
            if (wasEnabled) {
                Quarl_AutodynEnable(manager, method);
            }
        }
    } cleanup{manager, wasEnabled, method, gen};
    auto fail = [&]() {
        matrix.clear();
        for (int k = 0; k < filled; k++) {
            Quarl_RecursiveDeref(manager, result[k]);
        }
        return 1;
    };
    int* cube;
    void* value;
    for (gen = Quarl_FirstCube(manager, f, &cube, &value); !Quarl_IsGenEmpty(gen);
         Quarl_NextCube(gen, &cube, &value)) {
        int expanded = 0;
        for (int i = 0; i < n; i++) {
            if (cube[regular(vars[i])->index] >= 2) {
                expanded++;
            }
        }
        // Each free variable doubles the number of rows: a cube with two free variables among vars
        // expands into 4 terms.
        int rows = 1 << expanded;
        matrix.rows = allocArray<int*>((size_t)rows + 1);
        if (matrix.rows == nullptr) {
            fprintf(err, "Quarl_PickAllTerms: Unable to allocate matrix[]\n");
            return fail();
        }
        for (int j = 0; j <= rows; j++) {
            matrix.rows[j] = allocArray<int>((size_t)n + 1);
            if (matrix.rows[j] == nullptr) {
                fprintf(err, "Quarl_PickAllTerms: Unable to allocate matrix[%d][]\n", j);
                return fail();
            }
            matrix.count = j + 1;
        }
        int k = 0;
        for (int i = 0; i < n; i++) {
            int v = cube[regular(vars[i])->index];
            if (v == 0 || v == 1) {
                for (int j = 0; j < rows; j++) {
                    matrix.rows[j][i] = v;
                }
            } else if (v == 2) {
                k++;
                // The k-th free variable alternates in runs of 2^(k-1) rows. With two of them and
                // 4 rows, the first column reads 1, 0, 1, 0 and the second 1, 1, 0, 0, so the rows
                // cover each combination once.
                int block = 1 << (k - 1);
                for (int j = 0; j < rows; j++) {
                    matrix.rows[j][i] = ((j / block) % 2) == 0 ? 1 : 0;
                }
            } else {
                fprintf(err, "\nQuarl_PickAllTerms: unexpected switch value %d\n", v);
                return fail();
            }
        }
        for (int j = 0; j < rows; j++) {
            result[filled] = manager->true_leaf;
            Quarl_Ref(result[filled]);
            // Counted before the literals are conjoined, so that a failure midway also releases
            // this unfinished term.
            filled++;
            for (int i = n - 1; i >= 0; i--) {
                int v = matrix.rows[j][i];
                if (v != 0 && v != 1) {
                    fprintf(err, "Quarl_PickAllTerms: unexpected switch value %d\n", v);
                    return fail();
                }
                DdNode* term =
                    Quarl_bddAnd(manager, result[filled - 1], complement_if(vars[i], v == 0));
                if (term == nullptr) {
                    return fail();
                }
                Quarl_Ref(term);
                Quarl_RecursiveDeref(manager, result[filled - 1]);
                result[filled - 1] = term;
            }
        }
        matrix.clear();
    }
    return 0;
}

// Conjoins from the last index to the first, which is cheapest when array follows the variable
// order. With n equal to 0 the result is the true leaf.
DdNode* Quarl_IndicesToCube(DecisionDiagramManager* manager, const int* array, int n) {
    DdNode* cube = manager->true_leaf;
    Quarl_Ref(cube);
    for (int i = n - 1; i >= 0; i--) {
        DdNode* var = Quarl_bddIthVar(manager, array[i]);
        if (var == nullptr) {
            // This failure must release the cube itself, whereas conjoinLiteral does so on its
            // own.
            Quarl_RecursiveDeref(manager, cube);
            return nullptr;
        }
        if (!conjoinLiteral(manager, &cube, var)) {
            return nullptr;
        }
    }
    Quarl_Deref(cube);
    return cube;
}

void Quarl_Srandom(long seed) {
    // Zero is replaced because a multiplicative generator would stay at 0 forever, and because 0
    // marks the state as unseeded. A seed and its negative give the same sequence.
    randomFirst = seed < 0 ? -seed : seed == 0 ? 1 : seed;
    randomSecond = randomFirst;
    // Runs 75 steps over 64 slots, so each slot is filled and the first 11 are overwritten with
    // later values.
    for (int i = 0; i < STAB_SIZE + 11; i++) {
        randomFirst = schrage(randomFirst, LEQA1, LEQQ1, LEQR1, MODULUS1);
        shuffleTable[i % STAB_SIZE] = randomFirst;
    }
    shuffleSelect = shuffleTable[1];
}

// Combines two generators through a shuffle table and returns 0 to MODULUS1 - 2. The state is
// shared by the whole process, so each call, including those made by the pick functions, shifts
// what later calls return.
long Quarl_Random(void) {
    if (randomFirst == 0) {
        Quarl_Srandom(1);
    }
    randomFirst = schrage(randomFirst, LEQA1, LEQQ1, LEQR1, MODULUS1);
    randomSecond = schrage(randomSecond, LEQA2, LEQQ2, LEQR2, MODULUS2);
    // The slot is chosen by the previous output, so this must happen before shuffleSelect is
    // replaced.
    long i = shuffleSelect / STAB_DIV;
    shuffleSelect = shuffleTable[i] - randomSecond;
    shuffleTable[i] = randomFirst;
    if (shuffleSelect < 1) {
        // Brings the difference back to between 1 and MODULUS1 - 1. One addition is enough, since
        // randomSecond is below MODULUS2, which is smaller than MODULUS1.
        shuffleSelect += MODULUS1 - 1;
    }
    return shuffleSelect - 1;
}

// Averages the distance in bytes between each node and its children and its chain successor, as a
// measure of memory locality. A node with a successor gives 3 measurements, the last in a chain
// gives 2.
double Quarl_AverageDistance(DecisionDiagramManager* manager) {
    if (manager->size == 0) {
        return 0.0;
    }
    double total = 0.0;
    double measurements = 0.0;
    DdNode* sentinel = &manager->chain_end;
    auto distance = [](const void* a, const void* b) {
        // Addresses are compared as numbers, because subtracting pointers to unrelated blocks is
        // undefined in C++.
        return fabs((double)(intptr_t)a - (double)(intptr_t)b);
    };
    for (int level = 0; level < manager->size; level++) {
        UniqueSubtable* subtable = &manager->subtables[level];
        for (unsigned int j = 0; j < subtable->slots; j++) {
            for (DdNode* node = subtable->buckets[j]; node != sentinel; node = node->next) {
                total += distance(node, node->then_child);
                total += distance(node, regular(node->else_child));
                measurements += 2;
                if (node->next != sentinel) {
                    total += distance(node, node->next);
                    measurements += 1;
                }
            }
        }
    }
    UniqueSubtable* constants = &manager->constants;
    for (unsigned int j = 0; j < constants->slots; j++) {
        // Chains of constants end in null, unlike the variable subtables, which end at the
        // sentinel. Constants have no children, so only chain links are measured.
        for (DdNode* node = constants->buckets[j]; node != nullptr; node = node->next) {
            if (node->next != nullptr) {
                total += distance(node, node->next);
                measurements += 1;
            }
        }
    }
    return measurements > 0 ? total / measurements : 0.0;
}

void Quarl_PrintVersion(FILE* stream) {
    fprintf(stream, "%s\n", VERSION);
}

// Returns 0 both for a null f and when memory runs out, so a caller that needs to tell them apart
// must check f first.
int quarlCollectNodes(DdNode* f, st_table* visited) {
    if (f == nullptr) {
        return 0;
    }
    return collectRecur(regular(f), visited);
}

// Returns an array of all nodes below f, the root last, which the caller frees with MMfree. n is
// written only on success.
DdNode** quarlNodeArray(DdNode* f, int* n) {
    DdNode* F = regular(f);
    int count = nodeCountRecur(F);
    DdNode** array = allocArray<DdNode*>((size_t)count);
    if (array == nullptr) {
        // The count left every node marked, and with no array nodeFill will not run to clear them.
        ddClearFlag(F);
        return nullptr;
    }
    int k = 0;
    nodeFill(F, array, &k);
    *n = count;
    return array;
}

int Quarl_bddPrintCover(DecisionDiagramManager*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_PrintDebug(DecisionDiagramManager*, DdNode*, int, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

double Quarl_EstimateCofactor(DecisionDiagramManager*, DdNode*, int, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_EstimateCofactorSimple(DdNode*, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_SharingSize(DdNode**, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

double Quarl_CountPath(DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

double Quarl_CountPathsToNonZero(DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int* Quarl_SupportIndex(DecisionDiagramManager*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_SupportSize(DecisionDiagramManager*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int* Quarl_VectorSupportIndex(DecisionDiagramManager*, DdNode**, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_VectorSupportSize(DecisionDiagramManager*, DdNode**, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_CountLeaves(DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode** Quarl_bddPickArbitraryMinterms(DecisionDiagramManager*, DdNode*, DdNode**, int, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_SubsetWithMaskVars(DecisionDiagramManager*, DdNode*, DdNode**, int, DdNode**, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

CubeGenerator* Quarl_FirstPrime(DecisionDiagramManager*, DdNode*, DdNode*, int**) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_NextPrime(CubeGenerator*, int**) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_bddComputeCube(DecisionDiagramManager*, DdNode**, int*, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_addComputeCube(DecisionDiagramManager*, DdNode**, int*, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_CubeArrayToBdd(DecisionDiagramManager*, int*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_BddToCubeArray(DecisionDiagramManager*, DdNode*, int*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}
