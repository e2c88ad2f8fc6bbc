// Quantification: existential and universal abstraction, conjunction with
// abstraction (the relational product) and the Boolean difference.
#include "quarl/quarl_int.h"

namespace {

// Tag for the three-operand cache, which the if-then-else code also uses with its own ITE_TAG; the
// two must differ or their results would mix.
const uintptr_t AND_ABSTRACT_TAG = 6;

// Uses De Morgan's law: f or g is the complement of (not f and not g). A null result is passed on
// unchanged, because complementing it would hide the failure from the callers' null tests.
DdNode* bddOrRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result = quarlBddAndRecur(manager, complement(f), complement(g));
    return result != nullptr ? complement(result) : nullptr;
}

} // namespace

// Follows the then-children down to the constant one. The complement test comes first, since a
// complemented pointer must not be dereferenced. The constant one itself passes as the empty cube,
// while zero is rejected.
int quarlBddIsPositiveCube(DecisionDiagramManager* manager, DdNode* cube) {
    DdNode* one = manager->true_leaf;
    DdNode* zero = complement(one);
    while (cube != one) {
        if (is_complement(cube) || cube->index == CONST_INDEX || cube->else_child != zero) {
            return 0;
        }
        cube = cube->then_child;
    }
    return 1;
}

namespace {

// Shared by both quantifiers, so that the cube is checked once before the recursion, which follows
// then-children without looking at the else side.
DdNode* checkedExist(DecisionDiagramManager* manager, DdNode* f, DdNode* cube) {
    if (!quarlBddIsPositiveCube(manager, cube)) {
        fprintf(manager->err, "Error: Can only abstract positive cubes\n");
        manager->error_code = ERROR_INVALID_ARGUMENT;
        return nullptr;
    }
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddExistAbstractRecur(manager, f, cube));
    return result;
}

} // namespace

// Removes the variables of cube from f by joining the two cofactors with "or" at each quantified
// level, and rebuilds the node at the others. Returns null on failure; the result carries no
// reference for the caller.
DdNode* quarlBddExistAbstractRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* cube) {
    DdNode* one = manager->true_leaf;
    DdNode* F = regular(f);
    if (cube == one || F->index == CONST_INDEX) {
        return f;
    }
    // Cube variables above the top of f do not occur in f, so dropping them changes nothing. With
    // f starting at level 5 and cube levels 2, 5, 7, level 2 is skipped. It also brings calls with
    // different cubes to the same cache key.
    unsigned int topf = (unsigned int)manager->perm[F->index];
    while (topf > (unsigned int)manager->perm[cube->index]) {
        cube = cube->then_child;
        if (cube == one) {
            return f;
        }
    }
    int cached = F->ref_count != 1;
    if (cached) {
        DdNode* result = quarlCacheLookup2(manager, QUARL_OP_ID(&Quarl_bddExistAbstract), f, cube);
        if (result != nullptr) {
            return result;
        }
    }
    // The complement of f is pushed onto its children, so T and E are the true cofactors.
    DdNode* T = complement_if(F->then_child, is_complement(f));
    DdNode* E = complement_if(F->else_child, is_complement(f));
    DdNode* result;
    if (F->index == cube->index) {
        // The "or" of the cofactors is already one, and quantifying the remaining variables cannot
        // change that. No recursion or cache entry is needed.
        if (T == one || E == one || T == complement(E)) {
            return one;
        }
        DdNode* r1 = quarlBddExistAbstractRecur(manager, T, cube->then_child);
        if (r1 == nullptr) {
            return nullptr;
        }
        // One absorbs whatever the else side would give, so that recursion is skipped.
        if (r1 == one) {
            if (cached) {
                quarlCacheInsert2(manager, QUARL_OP_ID(&Quarl_bddExistAbstract), f, cube, one);
            }
            return one;
        }
        // r1 is already computed, so the first callback merely hands it over; the else side is
        // then quantified over the rest of the cube and joined to it.
        result = quarlRecurStep<false>(
            manager, Quarl_IterDerefBdd, [&] { return r1; },
            [&](DdNode*) { return quarlBddExistAbstractRecur(manager, E, cube->then_child); },
            [&](DdNode* t, DdNode* e) { return bddOrRecur(manager, t, e); });
        if (result == nullptr) {
            return nullptr;
        }
        if (cached) {
            quarlCacheInsert2(manager, QUARL_OP_ID(&Quarl_bddExistAbstract), f, cube, result);
        }
        return result;
    }
    // The top variable of f is not quantified and stays. If-then-else on its projection rebuilds
    // the node and also copes with a complemented t, which a direct node creation would have to
    // normalise first.
    result = quarlRecurStep(
        manager, Quarl_IterDerefBdd, [&] { return quarlBddExistAbstractRecur(manager, T, cube); },
        [&](DdNode*) { return quarlBddExistAbstractRecur(manager, E, cube); },
        [&](DdNode* t, DdNode* e) {
            return quarlBddIteRecur(manager, manager->vars[F->index], t, e);
        });
    if (result == nullptr) {
        return nullptr;
    }
    if (cached) {
        quarlCacheInsert2(manager, QUARL_OP_ID(&Quarl_bddExistAbstract), f, cube, result);
    }
    return result;
}

DdNode* Quarl_bddExistAbstract(DecisionDiagramManager* manager, DdNode* f, DdNode* cube) {
    return checkedExist(manager, f, cube);
}

// "For all" is computed as not exists not f, so both quantifiers share the same cache entries.
DdNode* Quarl_bddUnivAbstract(DecisionDiagramManager* manager, DdNode* f, DdNode* cube) {
    DdNode* result = checkedExist(manager, complement(f), cube);
    return result != nullptr ? complement(result) : nullptr;
}

// Quantifies f and g while conjoining them, so the full conjunction, often much larger than the
// result, is never built as a whole. The early cases hand over to plain conjunction or plain
// quantification as soon as one operand or the cube drops out.
DdNode* quarlBddAndAbstractRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g,
                                 DdNode* cube) {
    DdNode* one = manager->true_leaf;
    DdNode* zero = complement(one);
    if (f == zero || g == zero || f == complement(g)) {
        return zero;
    }
    if (f == one && g == one) {
        return one;
    }
    if (cube == one) {
        return quarlBddAndRecur(manager, f, g);
    }
    if (f == one || f == g) {
        return quarlBddExistAbstractRecur(manager, g, cube);
    }
    if (g == one) {
        return quarlBddExistAbstractRecur(manager, f, cube);
    }
    // Conjunction is commutative; ordering the operands by address gives both orders one cache
    // entry. F and G must be taken after the swap.
    if ((uintptr_t)f > (uintptr_t)g) {
        DdNode* swap = f;
        f = g;
        g = swap;
    }
    DdNode* F = regular(f);
    DdNode* G = regular(g);
    unsigned int topf = (unsigned int)manager->perm[F->index];
    unsigned int topg = (unsigned int)manager->perm[G->index];
    unsigned int top = topf < topg ? topf : topg;
    unsigned int topcube = (unsigned int)manager->perm[cube->index];
    // Variables above both operands occur in neither and are dropped. If the cube runs out, only a
    // conjunction is left.
    while (topcube < top) {
        cube = cube->then_child;
        if (cube == one) {
            return quarlBddAndRecur(manager, f, g);
        }
        topcube = (unsigned int)manager->perm[cube->index];
    }
    int cached = F->ref_count != 1 || G->ref_count != 1;
    if (cached) {
        DdNode* result = quarlCacheLookup(manager, AND_ABSTRACT_TAG, f, g, cube);
        if (result != nullptr) {
            return result;
        }
    }
    int index;
    DdNode *ft, *fe, *gt, *ge;
    // An operand that starts below the top level does not depend on the top variable and stands
    // for both of its own cofactors.
    if (topf == top) {
        index = (int)F->index;
        ft = complement_if(F->then_child, is_complement(f));
        fe = complement_if(F->else_child, is_complement(f));
    } else {
        index = (int)G->index;
        ft = fe = f;
    }
    if (topg == top) {
        gt = complement_if(G->then_child, is_complement(g));
        ge = complement_if(G->else_child, is_complement(g));
    } else {
        gt = ge = g;
    }
    DdNode* result;
    if (topcube == top) {
        DdNode* rest = cube->then_child;
        // t no longer holds any variable of rest. If it equals fe, the else part is the quantified
        // conjunction of fe and ge, which lies inside fe and so adds nothing; the same goes for
        // ge.
        DdNode* t = quarlBddAndAbstractRecur(manager, ft, gt, rest);
        if (t == nullptr) {
            return nullptr;
        }
        // The then-result alone decides the disjunction.
        if (t == one || t == fe || t == ge) {
            if (cached) {
                quarlCacheInsert(manager, AND_ABSTRACT_TAG, f, g, cube, t);
            }
            return t;
        }
        // Keeps t alive while the else side creates nodes.
        Quarl_Ref(t);
        DdNode* e;
        // When t is not fe, "t or (fe and X)" equals "t or X". As fe is free of the rest
        // variables, quantifying ge alone gives that X and saves a conjunction; the next case
        // mirrors it.
        if (t == complement(fe)) {
            e = quarlBddExistAbstractRecur(manager, ge, rest);
        } else if (t == complement(ge)) {
            e = quarlBddExistAbstractRecur(manager, fe, rest);
        } else {
            e = quarlBddAndAbstractRecur(manager, fe, ge, rest);
        }
        if (e == nullptr) {
            Quarl_IterDerefBdd(manager, t);
            return nullptr;
        }
        // Both sides agree, so the result is t and only the local reference is given up.
        if (t == e) {
            result = t;
            Quarl_Deref(t);
        } else {
            Quarl_Ref(e);
            result = bddOrRecur(manager, t, e);
            if (result == nullptr) {
                Quarl_IterDerefBdd(manager, t);
                Quarl_IterDerefBdd(manager, e);
                return nullptr;
            }
            // The result may share nodes with t and e, so it is referenced before they are
            // released.
            Quarl_Ref(result);
            Quarl_DelayedDerefBdd(manager, t);
            Quarl_DelayedDerefBdd(manager, e);
            Quarl_Deref(result);
        }
    } else {
        // The top variable is kept, and cube is passed on whole because its first variable lies
        // deeper.
        result = quarlBddStep(
            manager, index, [&] { return quarlBddAndAbstractRecur(manager, ft, gt, cube); },
            [&] { return quarlBddAndAbstractRecur(manager, fe, ge, cube); });
        if (result == nullptr) {
            return nullptr;
        }
    }
    if (cached) {
        quarlCacheInsert(manager, AND_ABSTRACT_TAG, f, g, cube, result);
    }
    return result;
}

// The cube is not checked here: the caller must pass a positive cube, as the recursion follows
// only its then-children.
DdNode* Quarl_bddAndAbstract(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* cube) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddAndAbstractRecur(manager, f, g, cube));
    return result;
}

// Here limit counts nodes beyond those live at the call. With 800 live BDD nodes, 40 live ZDD
// nodes and a limit of 500, max_live becomes 1340 for the duration.
DdNode* Quarl_bddAndAbstractLimit(DecisionDiagramManager* manager, DdNode* f, DdNode* g,
                                  DdNode* cube, unsigned int limit) {
    unsigned int savedLimit = manager->max_live;
    manager->max_live =
        (manager->keys - manager->dead) + (manager->zdd_keys - manager->zdd_dead) + limit;
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddAndAbstractRecur(manager, f, g, cube));
    // Restored on failure as well, otherwise later operations would inherit the tight bound.
    manager->max_live = savedLimit;
    return result;
}

// Needs a regular f, because its children are read directly. The result is the "xor" of the two
// cofactors of f by var, built below the variables that lie above var.
DdNode* quarlBddBooleanDiffRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* var) {
    unsigned int varLevel = (unsigned int)manager->perm[var->index];
    // f starts below var and so does not depend on it: the difference is zero.
    if (varLevel < quarlNodeLevel(manager, f)) {
        return complement(manager->true_leaf);
    }
    if (var->index == f->index) {
        return quarlBddXorRecur(manager, f->then_child, f->else_child);
    }
    DdNode* result = quarlCacheLookup2(manager, QUARL_OP_ID(&quarlBddBooleanDiffRecur), f, var);
    if (result != nullptr) {
        return result;
    }
    result = quarlRecurStep(
        manager, Quarl_IterDerefBdd,
        [&] { return quarlBddBooleanDiffRecur(manager, f->then_child, var); },
        [&](DdNode*) { return quarlBddBooleanDiffRecur(manager, regular(f->else_child), var); },
        [&](DdNode* t, DdNode* e) {
            return quarlBddIteRecur(manager, manager->vars[f->index], t, e);
        });
    if (result == nullptr) {
        return nullptr;
    }
    quarlCacheInsert2(manager, QUARL_OP_ID(&quarlBddBooleanDiffRecur), f, var, result);
    return result;
}

DdNode* Quarl_bddBooleanDiff(DecisionDiagramManager* manager, DdNode* f, int x) {
    // No function depends on a variable that does not exist, so an index out of range gives zero.
    if (x < 0 || x >= manager->size) {
        return complement(manager->true_leaf);
    }
    DdNode* var = manager->vars[x];
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddBooleanDiffRecur(manager, regular(f), var));
    return result;
}
