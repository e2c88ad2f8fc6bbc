// Reading a BDD as a set of cubes: essential literals, intersection of
// literal sets, a largest cube, prime implicants and the monotonicity test.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <memory>

namespace {

// A cost above any real path length, given to the leaf value that cannot be reached. Adding one
// per level keeps it far from overflow and still larger than a true path.
const int NO_PATH = 1000000;

// Zero, or the FALSE leaf that some tests take for it.
inline int isZero(DecisionDiagramManager* manager, DdNode* f) {
    // Both spellings must be tested: the complemented true leaf is zero as a BDD handle, while
    // false_leaf is a separate leaf with another address.
    return f == complement(manager->true_leaf) || f == manager->false_leaf;
}

// Returns the cube of the literals that f implies, with one as the empty set; a constant f, zero
// included, gives one. For top variable x, the literal x joins when E is zero and not x joins when
// T is zero; otherwise only literals essential to both children survive. For example, x ? a AND b
// : a AND not b leaves a.
DdNode* findEssentialRecur(DecisionDiagramManager* manager, DdNode* f) {
    DdNode* one = manager->true_leaf;
    if (quarlIsConstant(f)) {
        return one;
    }
    uintptr_t id = QUARL_OP_ID(&Quarl_FindEssential);
    DdNode* result = quarlCacheLookup1(manager, id, f);
    if (result != nullptr) {
        return result;
    }
    DdNode *T, *E;
    quarlGetBranches(f, &T, &E);
    int index = (int)regular(f)->index;
    DdNode* var = manager->vars[index];
    // T is one here, so no lower variable can be essential; x itself is, but only if E is zero.
    if (quarlIsConstant(T) && !isZero(manager, T)) {
        result = isZero(manager, E) ? var : one;
    } else if (isZero(manager, T)) {
        if (quarlIsConstant(E)) {
            result = complement(var);
        } else {
            // The literal not x added to the essentials of E.
            result = quarlRecurStep(
                manager, Quarl_IterDerefBdd, [&] { return findEssentialRecur(manager, E); },
                [&](DdNode*) { return one; },
                [&](DdNode* r, DdNode*) {
                    // By De Morgan, the complement of x ? one : not r is not x AND r. Since r
                    // comes from E, x lies above all its variables and one node is enough.
                    DdNode* node = quarlUniqueInter(manager, index, one, complement(r));
                    return node != nullptr ? complement(node) : nullptr;
                });
        }
    } else if (isZero(manager, E)) {
        result = quarlRecurStep<false>(
            manager, Quarl_IterDerefBdd, [&] { return findEssentialRecur(manager, T); },
            [&](DdNode*) { return one; },
            [&](DdNode* r, DdNode*) { return quarlBddAndRecur(manager, var, r); });
    } else if (!quarlIsConstant(E)) {
        DdNode* essentialT = findEssentialRecur(manager, T);
        // Null passes a failure up. One is already the empty set, so no intersection with the
        // essentials of E could add to it and E need not be visited.
        if (essentialT == nullptr || essentialT == one) {
            return essentialT;
        }
        // Neither child is zero, so f can be satisfied with x at either value and x is not
        // essential; a lower literal must hold on both sides.
        result = quarlRecurStep<false>(
            manager, Quarl_IterDerefBdd, [&] { return essentialT; },
            [&](DdNode*) { return findEssentialRecur(manager, E); },
            [&](DdNode* rT, DdNode* rE) {
                return quarlBddLiteralSetIntersectionRecur(manager, rT, rE);
            });
    } else {
        // E is one and T is not constant: with x at zero the other variables are free, so nothing
        // is essential.
        result = one;
    }
    // Null means a failed step, not an answer, so it is kept out of the cache.
    if (result != nullptr) {
        quarlCacheInsert1(manager, id, f, result);
    }
    return result;
}

// The child of a cube node that is not zero, and its phase.
inline DdNode* cubeStep(DecisionDiagramManager* manager, DdNode* cube, int* phase) {
    DdNode *T, *E;
    quarlGetBranches(cube, &T, &E);
    *phase = !isZero(manager, T);
    return *phase ? T : E;
}

// Fewest literals on a path from a regular node to one (pos) and to zero (neg).
struct PathPair {
    int pos;
    int neg;
};

// Ties the records to the scope of largestCubePass, so its early returns release them too. The
// records are reached through the table and so must go before it.
struct PairTable {
    st_table* table;
    ~PairTable() {
        if (table == nullptr) {
            return;
        }
        st_foreach(table, quarlStCountfree, nullptr);
        st_free_table(table);
    }
};

// Works on regular nodes only, so a node shared by plain and complemented handles is solved once.
// A complemented edge swaps the child's pair, because reaching one through it means reaching zero
// in the child. For x ? one : not one, the children give {0, NO_PATH} and {NO_PATH, 0}, hence {1,
// 1}.
PathPair largestPaths(DecisionDiagramManager* manager, st_table* pairs, DdNode* node) {
    if (node->index == CONST_INDEX) {
        return node == manager->false_leaf ? PathPair{NO_PATH, 0} : PathPair{0, NO_PATH};
    }
    void* stored;
    if (st_lookup(pairs, node, &stored)) {
        return *(PathPair*)stored;
    }
    PathPair t = largestPaths(manager, pairs, regular(node->then_child));
    if (is_complement(node->then_child)) {
        t = PathPair{t.neg, t.pos};
    }
    PathPair e = largestPaths(manager, pairs, regular(node->else_child));
    if (is_complement(node->else_child)) {
        e = PathPair{e.neg, e.pos};
    }
    PathPair result{(t.pos < e.pos ? t.pos : e.pos) + 1, (t.neg < e.neg ? t.neg : e.neg) + 1};
    // The table only saves work: when a record can't be allocated or stored, the result is still
    // right and the node is just computed again on the next visit.
    PathPair* record = (PathPair*)MMalloc(sizeof(PathPair));
    if (record != nullptr) {
        *record = result;
        if (st_insert(pairs, node, record) == ST_NO_MEMORY) {
            MMfree(record);
        }
    }
    return result;
}

// Cost of the shortest path to one through a handle.
inline int pathCost(DecisionDiagramManager* manager, st_table* pairs, DdNode* handle) {
    PathPair pair = largestPaths(manager, pairs, regular(handle));
    return is_complement(handle) ? pair.neg : pair.pos;
}

// Computes the path costs first, then walks down from f, always taking a child that is one literal
// closer to one. For x ? y : one the cost is 1; T costs 1 and E costs 0, so the walk takes E and
// the cube is not x. On a tie the then child wins. f must not be zero.
DdNode* largestCubePass(DecisionDiagramManager* manager, DdNode* f, int* cost) {
    PairTable pairs{st_init_table(st_ptrcmp, st_ptrhash)};
    if (pairs.table == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    *cost = pathCost(manager, pairs.table, f);
    DdNode* cube = manager->true_leaf;
    Quarl_Ref(cube);
    int remaining = *cost;
    DdNode* node = f;
    while (!quarlIsConstant(node)) {
        DdNode *T, *E;
        quarlGetBranches(node, &T, &E);
        DdNode* var = manager->vars[regular(node)->index];
        DdNode* literal;
        if (pathCost(manager, pairs.table, T) == remaining - 1) {
            literal = var;
            node = T;
        } else if (pathCost(manager, pairs.table, E) == remaining - 1) {
            literal = complement(var);
            node = E;
        } else {
            // A node costs one more than its cheaper child, so one of the two tests has to match;
            // arriving here means the costs and the diagram disagree.
            fprintf(manager->err, "We shouldn't be here!\n");
            manager->error_code = ERROR_INTERNAL;
            Quarl_IterDerefBdd(manager, cube);
            return nullptr;
        }
        remaining--;
        DdNode* next = quarlBddAndRecur(manager, cube, literal);
        if (next == nullptr) {
            Quarl_IterDerefBdd(manager, cube);
            return nullptr;
        }
        // The new cube is referenced before the old one is released, since the two may share
        // nodes.
        Quarl_Ref(next);
        Quarl_IterDerefBdd(manager, cube);
        cube = next;
    }
    // Drops the reference without freeing, so the caller gets the cube unreferenced and must take
    // its own reference.
    Quarl_Deref(cube);
    return cube;
}

// Tries to drop each literal of the original cube once, top down, keeping a drop only if the wider
// cube still implies f. One pass is enough: a literal that could not go stays needed after others
// are dropped, as the cube only grows. With cube x AND y AND z and f = x AND y, only z goes. Where
// several primes exist, the variable order decides which is found.
DdNode* makePrimePass(DecisionDiagramManager* manager, DdNode* cube, DdNode* f) {
    DdNode* one = manager->true_leaf;
    DdNode* result = cube;
    Quarl_Ref(result);
    DdNode* scan = cube;
    while (!quarlIsConstant(scan)) {
        DdNode* projection = manager->vars[regular(scan)->index];
        DdNode* expanded = Quarl_bddExistAbstract(manager, result, projection);
        if (expanded == nullptr) {
            Quarl_IterDerefBdd(manager, result);
            return nullptr;
        }
        Quarl_Ref(expanded);
        if (Quarl_bddLeq(manager, expanded, f)) {
            Quarl_IterDerefBdd(manager, result);
            result = expanded;
        } else {
            Quarl_IterDerefBdd(manager, expanded);
        }
        DdNode *T, *E;
        quarlGetBranches(scan, &T, &E);
        if (isZero(manager, T)) {
            scan = E;
        } else if (isZero(manager, E)) {
            scan = T;
        } else {
            // Two non-zero children mean the argument is not a cube; null is returned without
            // setting an error code.
            Quarl_IterDerefBdd(manager, result);
            return nullptr;
        }
    }
    // A cube must end in one. This also rejects a zero cube, which skips the loop entirely.
    if (scan != one) {
        Quarl_IterDerefBdd(manager, result);
        return nullptr;
    }
    Quarl_Deref(result);
    return result;
}

} // namespace

// f and g must be cubes. Variables found in only one are skipped, and a shared variable is kept if
// its phase agrees. For a AND not b AND c with a AND b AND c, c is kept, b is dropped and a is
// kept, giving a AND c.
DdNode* quarlBddLiteralSetIntersectionRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* one = manager->true_leaf;
    if (f == g) {
        return f;
    }
    // Complementary cubes, such as x and not x, have no literal in common.
    if (regular(f) == regular(g)) {
        return one;
    }
    unsigned int topf = quarlNodeLevel(manager, regular(f));
    unsigned int topg = quarlNodeLevel(manager, regular(g));
    int phase;
    while (topf != topg) {
        if (topf < topg) {
            f = cubeStep(manager, f, &phase);
            topf = quarlNodeLevel(manager, regular(f));
        } else {
            g = cubeStep(manager, g, &phase);
            topg = quarlNodeLevel(manager, regular(g));
        }
    }
    // The levels are equal here, so a constant f means that g has run out of literals as well.
    if (f == one || quarlIsConstant(f)) {
        return one;
    }
    uintptr_t id = QUARL_OP_ID(&Quarl_bddLiteralSetIntersection);
    DdNode* result = quarlCacheLookup2(manager, id, f, g);
    if (result != nullptr) {
        return result;
    }
    int phaseF, phaseG;
    DdNode* fc = cubeStep(manager, f, &phaseF);
    DdNode* gc = cubeStep(manager, g, &phaseG);
    DdNode* rest = quarlBddLiteralSetIntersectionRecur(manager, fc, gc);
    if (rest == nullptr) {
        return nullptr;
    }
    if (phaseF != phaseG) {
        result = rest;
    } else {
        DdNode* var = manager->vars[regular(f)->index];
        DdNode* literal = complement_if(var, !phaseF);
        result = quarlRecurStep<false>(
            manager, Quarl_IterDerefBdd, [&] { return rest; }, [&](DdNode*) { return literal; },
            [&](DdNode* r, DdNode* l) { return quarlBddAndRecur(manager, l, r); });
        if (result == nullptr) {
            return nullptr;
        }
    }
    quarlCacheInsert2(manager, id, f, g, result);
    return result;
}

DdNode* Quarl_FindEssential(DecisionDiagramManager* manager, DdNode* f) {
    DdNode* result;
    QUARL_RETRY(manager, result, findEssentialRecur(manager, f));
    return result;
}

// A literal is essential exactly when f implies it. Zero implies everything, so both phases hold
// for it, although Quarl_FindEssential returns one there.
int Quarl_bddIsVarEssential(DecisionDiagramManager* manager, DdNode* f, int id, int phase) {
    DdNode* var = Quarl_bddIthVar(manager, id);
    return Quarl_bddLeq(manager, f, complement_if(var, !phase));
}

DdNode* Quarl_bddLiteralSetIntersection(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddLiteralSetIntersectionRecur(manager, f, g));
    return result;
}

DdNode* Quarl_LargestCube(DecisionDiagramManager* manager, DdNode* f, int* length) {
    // Zero has no cube, and this test guarantees largestCubePass a path to one.
    if (isZero(manager, f)) {
        *length = NO_PATH;
        return complement(manager->true_leaf);
    }
    DdNode* result;
    int cost = 0;
    QUARL_RETRY(manager, result, largestCubePass(manager, f, &cost));
    *length = cost;
    return result;
}

// Null has several meanings: cube does not imply f, the argument is not a cube, or a step failed.
DdNode* Quarl_bddMakePrime(DecisionDiagramManager* manager, DdNode* cube, DdNode* f) {
    if (!Quarl_bddLeq(manager, cube, f)) {
        return nullptr;
    }
    DdNode* result;
    QUARL_RETRY(manager, result, makePrimePass(manager, cube, f));
    return result;
}

// Returns one if raising variable i can never turn f from one to zero's opposite, that is, if f
// with i at one implies f with i at zero; otherwise zero. Only constants are returned, so no node
// is built.
DdNode* Quarl_Decreasing(DecisionDiagramManager* manager, DdNode* f, int i) {
    DdNode* one = manager->true_leaf;
    DdNode* zero = complement(one);
    DdNode* F = regular(f);
    // Variable i lies above the top of f, so f does not depend on it and is trivially decreasing.
    if ((unsigned int)manager->perm[i] < quarlNodeLevel(manager, F)) {
        return one;
    }
    uintptr_t id = QUARL_OP_ID(&Quarl_Decreasing);
    DdNode* var = manager->vars[i];
    DdNode* result = quarlCacheLookup2(manager, id, f, var);
    if (result != nullptr) {
        return result;
    }
    DdNode *fv, *fvn;
    quarlGetBranches(f, &fv, &fvn);
    if (F->index == (unsigned int)i) {
        // With then edges stored regular, a regular handle is one when all variables are one and a
        // complemented handle is zero there, so fv cannot imply fvn. For f = x this gives zero
        // without calling Quarl_bddLeq.
        if (!is_complement(fv) && is_complement(fvn)) {
            result = zero;
        } else {
            result = Quarl_bddLeq(manager, fv, fvn) ? one : zero;
        }
    } else {
        // Both children must be decreasing in i; the second is visited only if the first passes.
        result = Quarl_Decreasing(manager, fv, i);
        if (result == one) {
            result = Quarl_Decreasing(manager, fvn, i);
        }
    }
    quarlCacheInsert2(manager, id, f, var, result);
    return result;
}

int Quarl_ReadIthClause(DdTlcInfo* tlc, int i, int* var1, int* var2, int* phase1, int* phase2) {
    if (tlc == nullptr || tlc->vars == nullptr || tlc->phases == nullptr || i < 0 ||
        (unsigned int)i >= tlc->count) {
        return 0;
    }
    *var1 = tlc->vars[2 * i];
    *var2 = tlc->vars[2 * i + 1];
    // Each clause takes two adjacent bits, packed in 64-bit words. Clause 40 uses bits 80 and 81,
    // which are bits 16 and 17 of word 1.
    unsigned int bit = 2 * (unsigned int)i;
    *phase1 = (int)((tlc->phases[bit / 64] >> (bit % 64)) & 1);
    *phase2 = (int)((tlc->phases[(bit + 1) / 64] >> ((bit + 1) % 64)) & 1);
    return 1;
}

void Quarl_tlcInfoFree(DdTlcInfo* tlc) {
    if (tlc == nullptr) {
        return;
    }
    MMfree(tlc->vars);
    MMfree(tlc->phases);
    MMfree(tlc);
}

DdTlcInfo* Quarl_FindTwoLiteralClauses(DecisionDiagramManager*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_PrintTwoLiteralClauses(DecisionDiagramManager*, DdNode*, char**, FILE*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_Eval(DecisionDiagramManager*, DdNode*, int*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_ShortestPath(DecisionDiagramManager*, DdNode*, int*, int*, int*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_ShortestLength(DecisionDiagramManager*, DdNode*, int*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_Increasing(DecisionDiagramManager*, DdNode*, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_EquivDC(DecisionDiagramManager*, DdNode*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

int Quarl_bddLeqUnless(DecisionDiagramManager*, DdNode*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}
