// Functional composition, renaming of variables by a permutation, a swap of
// two variable lists or the stored variable map, and the generalised
// cofactors constrain and restrict.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"

#include <initializer_list>
#include <memory>

namespace {

// Both tags are even because bit 0 is not stored. The part that goes into the second operand, 46
// >> 4 = 2 and 66 >> 4 = 4, also leaves bit 0 clear, so the complement mark of g stays part of the
// key.
const uintptr_t BDD_COMPOSE_TAG = 46;
const uintptr_t ADD_COMPOSE_TAG = 66;

inline unsigned int levelOf(DecisionDiagramManager* manager, DdNode* f) {
    return quarlNodeLevel(manager, regular(f));
}

// Cofactors of a handle (its mark applied) at a level at or above its top.
inline void cofactorsAt(DecisionDiagramManager* manager, DdNode* f, unsigned int top, DdNode** t,
                        DdNode** e) {
    // A function whose top lies deeper does not depend on the variable at this level, so both
    // cofactors are the function itself.
    if (levelOf(manager, f) == top) {
        quarlGetBranches(f, t, e);
    } else {
        *t = *e = f;
    }
}

// Uses De Morgan's law: f or g is the complement of (not f and not g). A null result must be
// returned before complementing, since marking it would turn failure into a pointer that no longer
// compares equal to null.
DdNode* bddOr(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result = quarlBddAndRecur(manager, complement(f), complement(g));
    return result != nullptr ? complement(result) : nullptr;
}

// Releases a private memo table however the operation ends.
struct MemoQuit {
    void operator()(NodeHashTable* table) const { quarlHashTableQuit(table); }
};
typedef std::unique_ptr<NodeHashTable, MemoQuit> Memo;

// The retry loop of the operations that memoise in a private table: one
// table per pass, the result held while the table is released.
template <class Recur> DdNode* withMemo(DecisionDiagramManager* manager, Recur recur) {
    DdNode* result;
    do {
        // Cleared before each pass, so that a value of 1 afterwards means this pass was
        // interrupted by reordering. The memo is rebuilt as well, because results gathered in an
        // interrupted pass must not be reused.
        manager->reordered = 0;
        Memo memo(quarlHashTableInit(manager, 1, 2));
        if (memo == nullptr) {
            return nullptr;
        }
        result = recur(memo.get());
        if (result != nullptr) {
            Quarl_Ref(result);
        }
    } while (manager->reordered == 1);
    // Drops the protecting reference without freeing the node, so the caller receives an
    // unreferenced result and must reference it before doing further work.
    if (result != nullptr) {
        Quarl_Deref(result);
    }
    return result;
}

// Memoises r for N when N will be met again; a failed insertion releases r.
DdNode* remember(NodeHashTable* memo, DdNode* N, DdNode* r,
                 void (*release)(DecisionDiagramManager*, DdNode*)) {
    // The last argument is the number of further visits expected: a node with 3 references has
    // used one now and may be met 2 more times. With a single reference it will not be met again,
    // so storing it would waste space.
    if (N->ref_count != 1 && !quarlHashTableInsert1(memo, N, r, (intptr_t)N->ref_count - 1)) {
        Quarl_Ref(r);
        release(memo->manager, r);
        return nullptr;
    }
    return r;
}

// Replaces every variable of f through a projection chosen by its index.
template <class Projection>
DdNode* bddRenameRecur(DecisionDiagramManager* manager, NodeHashTable* memo, DdNode* f,
                       Projection projection) {
    // Renaming commutes with complement, so the work is done on the regular node and the mark put
    // back at the end. One memo entry thus serves both f and its complement.
    DdNode* N = regular(f);
    if (N->index == CONST_INDEX) {
        return f;
    }
    if (N->ref_count != 1) {
        DdNode* hit = quarlHashTableLookup1(memo, N);
        if (hit != nullptr) {
            return complement_if(hit, is_complement(f));
        }
    }
    // The branches are joined by if-then-else rather than by a plain node, since the new variable
    // may belong below variables in t or e. Renaming x0 to x5 above a child on x2 is such a case.
    DdNode* r = quarlRecurStep<false>(
        manager, Quarl_IterDerefBdd,
        [&] { return bddRenameRecur(manager, memo, N->then_child, projection); },
        [&](DdNode*) { return bddRenameRecur(manager, memo, N->else_child, projection); },
        [&](DdNode* t, DdNode* e) { return quarlBddIteRecur(manager, projection(N), t, e); });
    if (r == nullptr) {
        return nullptr;
    }
    r = remember(memo, N, r, Quarl_IterDerefBdd);
    return r != nullptr ? complement_if(r, is_complement(f)) : nullptr;
}

DdNode* addPermuteRecur(DecisionDiagramManager* manager, NodeHashTable* memo, DdNode* f,
                        const int* permutation) {
    if (quarlIsConstant(f)) {
        return f;
    }
    if (f->ref_count != 1) {
        DdNode* hit = quarlHashTableLookup1(memo, f);
        if (hit != nullptr) {
            return hit;
        }
    }
    DdNode* r = quarlRecurStep<false>(
        manager, Quarl_RecursiveDeref,
        [&] { return addPermuteRecur(manager, memo, f->then_child, permutation); },
        [&](DdNode*) { return addPermuteRecur(manager, memo, f->else_child, permutation); },
        [&](DdNode* t, DdNode* e) {
            // An ADD has no complement marks, so the selector is built as a node with the true and
            // false leaves as children instead of being taken from the BDD projections.
            DdNode* var = quarlUniqueInter(manager, permutation[f->index], manager->true_leaf,
                                           manager->false_leaf);
            if (var == nullptr) {
                return var;
            }
            // The selector may be new and unreferenced, so it is held while the if-then-else runs.
            // The result is referenced before the selector is released, because the two may share
            // nodes, and then handed back unreferenced.
            Quarl_Ref(var);
            DdNode* ite = quarlAddIteRecur(manager, var, t, e);
            if (ite != nullptr) {
                Quarl_Ref(ite);
            }
            Quarl_RecursiveDeref(manager, var);
            if (ite != nullptr) {
                Quarl_Deref(ite);
            }
            return ite;
        });
    return r != nullptr ? remember(memo, f, r, Quarl_RecursiveDeref) : nullptr;
}

DdNode* vectorComposeRecur(DecisionDiagramManager* manager, NodeHashTable* memo, DdNode* f,
                           DdNode** vector, int deepest) {
    DdNode* F = regular(f);
    // Nothing below the deepest replaced level changes, so the subgraph there is returned as it
    // is. This bound saves walking the lower part of a large diagram.
    if (F->index == CONST_INDEX || manager->perm[F->index] > deepest) {
        return f;
    }
    DdNode* hit = quarlHashTableLookup1(memo, F);
    if (hit != nullptr) {
        return complement_if(hit, is_complement(f));
    }
    DdNode* r = quarlRecurStep<false>(
        manager, Quarl_IterDerefBdd,
        [&] { return vectorComposeRecur(manager, memo, F->then_child, vector, deepest); },
        [&](DdNode*) { return vectorComposeRecur(manager, memo, F->else_child, vector, deepest); },
        [&](DdNode* t, DdNode* e) { return quarlBddIteRecur(manager, vector[F->index], t, e); });
    if (r == nullptr) {
        return nullptr;
    }
    r = remember(memo, F, r, Quarl_IterDerefBdd);
    return r != nullptr ? complement_if(r, is_complement(f)) : nullptr;
}

// An identity permutation of size entries, or null (ERROR_OUT_OF_MEMORY).
int* identityPermutation(DecisionDiagramManager* manager) {
    // At least one entry is requested, so that a null from a zero-size request is not mistaken for
    // lack of memory when the manager has no variables.
    int* permutation = (int*)MMalloc(sizeof(int) * (size_t)(manager->size > 0 ? manager->size : 1));
    if (permutation == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    for (int i = 0; i < manager->size; i++) {
        permutation[i] = i;
    }
    return permutation;
}

// Writes both directions, but only these two entries. Starting from the identity, the pairs (1,2)
// and (2,3) give 1 to 2, 2 to 3 and 3 to 2, so overlapping pairs do not yield a true exchange.
void swapPair(int* permutation, DdNode* x, DdNode* y) {
    permutation[regular(x)->index] = (int)regular(y)->index;
    permutation[regular(y)->index] = (int)regular(x)->index;
}

// Permutes f by the identity with x[k] and y[k] exchanged for k = 0, stride,
// ... below n, a later pair overriding an earlier one.
DdNode* permuteByPairs(DecisionDiagramManager* manager, DdNode* f, DdNode** x, DdNode** y, int n,
                       int stride,
                       DdNode* (*permute)(DecisionDiagramManager*, DdNode*, const int*)) {
    int* permutation = identityPermutation(manager);
    if (permutation == nullptr) {
        return nullptr;
    }
    // The array is read throughout the permutation, including any retry after reordering, so it is
    // freed only once permute has returned.
    std::unique_ptr<int, decltype(&MMfree)> owner(permutation, MMfree);
    for (int k = 0; k < n; k += stride) {
        swapPair(permutation, x[k], y[k]);
    }
    return permute(manager, f, permutation);
}

DdNode* varMapRecur(DecisionDiagramManager* manager, DdNode* f) {
    DdNode* N = regular(f);
    if (N->index == CONST_INDEX) {
        return f;
    }
    // Decided once, before the recursion, so that lookup and insertion agree even if new nodes add
    // references to N meanwhile. Results go into the shared cache and outlive the call, unlike
    // those of the memo-based renamings.
    int cached = N->ref_count != 1;
    if (cached) {
        DdNode* hit = quarlCacheLookup1(manager, QUARL_OP_ID(&Quarl_bddVarMap), N);
        if (hit != nullptr) {
            return complement_if(hit, is_complement(f));
        }
    }
    DdNode* r = quarlRecurStep<false>(
        manager, Quarl_IterDerefBdd, [&] { return varMapRecur(manager, N->then_child); },
        [&](DdNode*) { return varMapRecur(manager, N->else_child); },
        [&](DdNode* t, DdNode* e) {
            return quarlBddIteRecur(manager, manager->vars[manager->variable_map[N->index]], t, e);
        });
    if (r == nullptr) {
        return nullptr;
    }
    if (cached) {
        quarlCacheInsert1(manager, QUARL_OP_ID(&Quarl_bddVarMap), N, r);
    }
    return complement_if(r, is_complement(f));
}

// Terminal cases shared by constrain and restrict; null when none applies.
DdNode* cofactorTerminal(DecisionDiagramManager* manager, DdNode* f, DdNode* c) {
    DdNode* one = manager->true_leaf;
    if (c == one) {
        return f;
    }
    // This must come before the test for a constant f: with an empty care set the result is zero
    // even when f is one.
    if (c == complement(one)) {
        return c;
    }
    if (quarlIsConstant(f)) {
        return f;
    }
    // Wherever c holds, f equals c and is therefore one, and values outside c are free to choose.
    // By the same reasoning the complement of c gives zero.
    if (f == c) {
        return one;
    }
    if (f == complement(c)) {
        return complement(one);
    }
    return nullptr;
}

// Lets constrain and restrict share cofactorBranches: each passes itself, so deeper levels keep
// using the operation that was started.
typedef DdNode* (*CofactorRecur)(DecisionDiagramManager* manager, DdNode* f, DdNode* c);

// Steps 4 to 6 of constrain, shared by restrict, for a regular F cofactored
// at index: the branches of a constant care-set cofactor need no recursion.
// The result is for F; built and stored under (id, F, c) when both branches
// were computed.
DdNode* cofactorBranches(DecisionDiagramManager* manager, CofactorRecur recur, uintptr_t id,
                         DdNode* F, DdNode* c, int index, DdNode* fv, DdNode* fnv, DdNode* cv,
                         DdNode* cnv) {
    DdNode* one = manager->true_leaf;
    DdNode* t;
    if (!quarlIsConstant(cv)) {
        t = recur(manager, fv, cv);
    } else if (cv == one) {
        t = fv;
    } else {
        // The care set is empty on the then side, so the else side alone decides the result and no
        // node for this variable is made. cnv cannot be zero as well, since c would then have been
        // constant.
        return cnv == one ? fnv : recur(manager, fnv, cnv);
    }
    if (t == nullptr) {
        return nullptr;
    }
    // Mirror case: an empty care set on the else side leaves t as the whole answer. Like the other
    // shortcut, it returns without storing a cache entry at this level.
    if (quarlIsConstant(cnv) && cnv != one) {
        return t;
    }
    // t is already computed but still unreferenced, so it is passed straight in as the first
    // branch; no other operation may run between computing it and this call.
    DdNode* r = quarlBddStep(
        manager, index, [&] { return t; },
        [&] { return cnv == one ? fnv : recur(manager, fnv, cnv); });
    if (r != nullptr) {
        quarlCacheInsert2(manager, id, F, c, r);
    }
    return r;
}

// Splits f into one part per variable whose conjunction is f. The top variable is abstracted, the
// rest is decomposed, and constraining f by the rest gives the top part. For f = a and b with a on
// top, the rest is b and the parts are a and b. The return value only signals success.
DdNode* decompose(DecisionDiagramManager* manager, DdNode* f, DdNode** parts) {
    DdNode* F = regular(f);
    if (F->index == CONST_INDEX) {
        return manager->true_leaf;
    }
    DdNode *fv, *fnv;
    quarlGetBranches(f, &fv, &fnv);
    DdNode* abstracted = bddOr(manager, fv, fnv);
    if (abstracted == nullptr) {
        return nullptr;
    }
    Quarl_Ref(abstracted);
    DdNode* part = decompose(manager, abstracted, parts) != nullptr
                       ? quarlBddConstrainRecur(manager, f, abstracted)
                       : nullptr;
    // The array owns a reference on each part, which keeps it alive while upper levels go on
    // computing and until Quarl_bddConstrainDecomp releases it or hands it over.
    if (part != nullptr) {
        Quarl_Ref(part);
        parts[F->index] = part;
    }
    Quarl_IterDerefBdd(manager, abstracted);
    return part;
}

} // namespace

// Cofactors of a complemented function are the complements of its children, so the mark is pushed
// down to both. f must not be a constant, which has no children to read.
void quarlGetBranches(DdNode* f, DdNode** thenBranch, DdNode** elseBranch) {
    DdNode* F = regular(f);
    *thenBranch = complement_if(F->then_child, is_complement(f));
    *elseBranch = complement_if(F->else_child, is_complement(f));
}

DdNode* quarlBddComposeRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* proj) {
    DdNode* F = regular(f);
    unsigned int topf = quarlNodeLevel(manager, F);
    // Below the level of proj its variable cannot occur, so substitution leaves f unchanged. The
    // comparison uses current levels, not indices, and so follows reordering.
    if (topf > (unsigned int)manager->perm[proj->index]) {
        return f;
    }
    DdNode* r = quarlCacheLookup(manager, BDD_COMPOSE_TAG, F, g, proj);
    if (r != nullptr) {
        return complement_if(r, is_complement(f));
    }
    // At the replaced variable, g chooses between the two children, which lie deeper and cannot
    // contain that variable again. This ends the recursion on the path.
    if (F->index == proj->index) {
        r = quarlBddIteRecur(manager, g, F->then_child, F->else_child);
    } else {
        unsigned int topg = levelOf(manager, g);
        unsigned int top = topf < topg ? topf : topg;
        // The split follows whichever of f and g is on top. With f at level 2 and g at level 1,
        // the variable comes from g, and f goes unchanged into both branches while g is
        // cofactored.
        int index = (int)(topf == top ? F->index : regular(g)->index);
        DdNode *ft, *fe, *gt, *ge;
        cofactorsAt(manager, F, top, &ft, &fe);
        cofactorsAt(manager, g, top, &gt, &ge);
        r = quarlRecurStep<false>(
            manager, Quarl_IterDerefBdd,
            [&] { return quarlBddComposeRecur(manager, ft, gt, proj); },
            [&](DdNode*) { return quarlBddComposeRecur(manager, fe, ge, proj); },
            [&](DdNode* t, DdNode* e) {
                return quarlBddIteRecur(manager, manager->vars[index], t, e);
            });
    }
    if (r == nullptr) {
        return nullptr;
    }
    quarlCacheInsert(manager, BDD_COMPOSE_TAG, F, g, proj, r);
    return complement_if(r, is_complement(f));
}

DdNode* quarlAddComposeRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* proj) {
    unsigned int topf = quarlNodeLevel(manager, f);
    if (topf > (unsigned int)manager->perm[proj->index]) {
        return f;
    }
    DdNode* r = quarlCacheLookup(manager, ADD_COMPOSE_TAG, f, g, proj);
    if (r != nullptr) {
        return r;
    }
    if (f->index == proj->index) {
        // g acts as the selector of an ADD if-then-else, so it is expected to be a diagram with
        // only zero and one leaves. Otherwise the steps match the BDD version, without marks to
        // strip or restore.
        r = quarlAddIteRecur(manager, g, f->then_child, f->else_child);
    } else {
        unsigned int topg = quarlNodeLevel(manager, g);
        unsigned int top = topf < topg ? topf : topg;
        int index = (int)(topf == top ? f->index : g->index);
        DdNode* ft = topf == top ? f->then_child : f;
        DdNode* fe = topf == top ? f->else_child : f;
        DdNode* gt = topg == top ? g->then_child : g;
        DdNode* ge = topg == top ? g->else_child : g;
        r = quarlAddStep(
            manager, index, [&] { return quarlAddComposeRecur(manager, ft, gt, proj); },
            [&] { return quarlAddComposeRecur(manager, fe, ge, proj); });
    }
    if (r != nullptr) {
        quarlCacheInsert(manager, ADD_COMPOSE_TAG, f, g, proj, r);
    }
    return r;
}

DdNode* Quarl_bddCompose(DecisionDiagramManager* manager, DdNode* f, DdNode* g, int v) {
    if (v < 0 || v >= manager->size) {
        return nullptr;
    }
    // The projection is found by variable index, which reordering does not change, so it can be
    // fetched once outside the retry. An index out of range returned null above without setting
    // error_code.
    DdNode* proj = manager->vars[v];
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddComposeRecur(manager, f, g, proj));
    return result;
}

DdNode* Quarl_addCompose(DecisionDiagramManager* manager, DdNode* f, DdNode* g, int v) {
    if (v < 0 || v >= manager->size) {
        return nullptr;
    }
    DdNode* proj = manager->vars[v];
    DdNode* result;
    QUARL_RETRY(manager, result, quarlAddComposeRecur(manager, f, g, proj));
    return result;
}

DdNode* Quarl_bddVectorCompose(DecisionDiagramManager* manager, DdNode* f, DdNode** vector) {
    return withMemo(manager, [&](NodeHashTable* memo) {
        // Recomputed on every pass because reordering changes inv_perm. With four variables in
        // index order and only vector[1] replaced, deepest stops at 1; if nothing is replaced it
        // reaches -1 and f comes back unchanged. The vector needs an entry for each variable.
        int deepest = manager->size - 1;
        while (deepest >= 0) {
            int index = manager->inv_perm[deepest];
            if (vector[index] != manager->vars[index]) {
                break;
            }
            deepest--;
        }
        return vectorComposeRecur(manager, memo, f, vector, deepest);
    });
}

// permutation[i] is the index that replaces variable i, not its level. All replacements happen at
// once, so exchanging two variables needs no temporary one.
DdNode* Quarl_bddPermute(DecisionDiagramManager* manager, DdNode* f, const int* permutation) {
    return withMemo(manager, [&](NodeHashTable* memo) {
        return bddRenameRecur(manager, memo, f,
                              [&](DdNode* N) { return manager->vars[permutation[N->index]]; });
    });
}

DdNode* Quarl_addPermute(DecisionDiagramManager* manager, DdNode* f, const int* permutation) {
    if (quarlIsConstant(f)) {
        return f;
    }
    return withMemo(manager, [&](NodeHashTable* memo) {
        return addPermuteRecur(manager, memo, f, permutation);
    });
}

DdNode* Quarl_bddSwapVariables(DecisionDiagramManager* manager, DdNode* f, DdNode** x, DdNode** y,
                               int n) {
    return permuteByPairs(manager, f, x, y, n, 1, Quarl_bddPermute);
}

DdNode* Quarl_addSwapVariables(DecisionDiagramManager* manager, DdNode* f, DdNode** x, DdNode** y,
                               int n) {
    return permuteByPairs(manager, f, x, y, n, 1, Quarl_addPermute);
}

// With n = 6 the bound is 4 and k takes 0 and 3, so x[0] is exchanged with x[1] and x[3] with
// x[4], while x[2] and x[5] stay in place.
DdNode* Quarl_bddAdjPermuteX(DecisionDiagramManager* manager, DdNode* f, DdNode** x, int n) {
    // The pairs (x[i], x[i + 1]) for i = 0, 3, 6, ... while i < n - 2.
    return permuteByPairs(manager, f, x, x + 1, n - 2, 3, Quarl_bddPermute);
}

int Quarl_SetVarMap(DecisionDiagramManager* manager, DdNode** x, DdNode** y, int n) {
    if (manager->variable_map != nullptr) {
        // Cached Quarl_bddVarMap results do not record which map they used, so replacing a map
        // must empty the cache. The first map needs no flush, since without one Quarl_bddVarMap
        // returns null before caching anything.
        quarlCacheFlush(manager);
    } else {
        manager->variable_map = (int*)MMalloc(sizeof(int) * (size_t)manager->max_size);
        if (manager->variable_map == nullptr) {
            manager->error_code = ERROR_OUT_OF_MEMORY;
            return 0;
        }
        manager->memory_in_use += sizeof(int) * (uint64_t)manager->max_size;
    }
    // Resetting to the identity discards the pairs of an earlier call, so maps replace one another
    // and do not accumulate.
    for (int i = 0; i < manager->size; i++) {
        manager->variable_map[i] = i;
    }
    for (int k = 0; k < n; k++) {
        swapPair(manager->variable_map, x[k], y[k]);
    }
    return 1;
}

DdNode* Quarl_bddVarMap(DecisionDiagramManager* manager, DdNode* f) {
    if (manager->variable_map == nullptr) {
        return nullptr;
    }
    DdNode* result;
    QUARL_RETRY(manager, result, varMapRecur(manager, f));
    return result;
}

DdNode* quarlBddConstrainRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* c) {
    DdNode* terminal = cofactorTerminal(manager, f, c);
    if (terminal != nullptr) {
        return terminal;
    }
    int negate = is_complement(f);
    // Constraining the complement of f gives the complement of the result, so the cache is keyed
    // on the regular F. c keeps its mark in the key, because c and its complement are different
    // care sets.
    DdNode* F = regular(f);
    uintptr_t id = QUARL_OP_ID(&Quarl_bddConstrain);
    DdNode* r = quarlCacheLookup2(manager, id, F, c);
    if (r == nullptr) {
        unsigned int topf = quarlNodeLevel(manager, F);
        unsigned int topc = levelOf(manager, c);
        unsigned int top = topf <= topc ? topf : topc;
        // When c is on top, its variable becomes the split variable, so the result can contain
        // variables that f lacks. quarlBddRestrictRecur avoids this.
        int index = (int)(topf <= topc ? F->index : regular(c)->index);
        DdNode *fv, *fnv, *cv, *cnv;
        cofactorsAt(manager, F, top, &fv, &fnv);
        cofactorsAt(manager, c, top, &cv, &cnv);
        r = cofactorBranches(manager, quarlBddConstrainRecur, id, F, c, index, fv, fnv, cv, cnv);
    }
    return r != nullptr ? complement_if(r, negate) : nullptr;
}

DdNode* quarlBddRestrictRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* c) {
    DdNode* terminal = cofactorTerminal(manager, f, c);
    if (terminal != nullptr) {
        return terminal;
    }
    int negate = is_complement(f);
    DdNode* F = regular(f);
    uintptr_t id = QUARL_OP_ID(&Quarl_bddRestrict);
    DdNode* r = quarlCacheLookup2(manager, id, F, c);
    if (r == nullptr) {
        unsigned int topf = quarlNodeLevel(manager, F);
        unsigned int topc = levelOf(manager, c);
        DdNode *cv, *cnv;
        if (topc < topf) {
            quarlGetBranches(c, &cv, &cnv);
            // The top variable of c does not occur in F, so it is abstracted by joining both
            // branches of c and the recursion goes on with that. The last step only passes the
            // restricted result through, once the intermediate care set is no longer needed.
            r = quarlRecurStep<false>(
                manager, Quarl_IterDerefBdd, [&] { return bddOr(manager, cv, cnv); },
                [&](DdNode* d) { return quarlBddRestrictRecur(manager, F, d); },
                [&](DdNode*, DdNode* restricted) { return restricted; });
            if (r != nullptr) {
                quarlCacheInsert2(manager, id, F, c, r);
            }
        } else {
            cofactorsAt(manager, c, topf, &cv, &cnv);
            r = cofactorBranches(manager, quarlBddRestrictRecur, id, F, c, (int)F->index,
                                 F->then_child, F->else_child, cv, cnv);
        }
    }
    return r != nullptr ? complement_if(r, negate) : nullptr;
}

DdNode* Quarl_bddConstrain(DecisionDiagramManager* manager, DdNode* f, DdNode* c) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddConstrainRecur(manager, f, c));
    return result;
}

DdNode* Quarl_bddRestrict(DecisionDiagramManager* manager, DdNode* f, DdNode* c) {
    DdNode* terminal = cofactorTerminal(manager, f, c);
    if (terminal != nullptr) {
        return terminal;
    }
    DdNode *common, *onlyF, *onlyC;
    if (!Quarl_ClassifySupport(manager, f, c, &common, &onlyF, &onlyC)) {
        return nullptr;
    }
    // All three are referenced before any is released, because they may share nodes. onlyF is not
    // needed further and goes at once.
    Quarl_Ref(common);
    Quarl_Ref(onlyC);
    Quarl_Ref(onlyF);
    Quarl_IterDerefBdd(manager, onlyF);
    // Without common variables the care set says nothing about f that could simplify it, so f is
    // returned.
    if (common == manager->true_leaf) {
        Quarl_IterDerefBdd(manager, common);
        Quarl_IterDerefBdd(manager, onlyC);
        return f;
    }
    Quarl_IterDerefBdd(manager, common);
    // Variables found only in c are abstracted in one go, so the recursion works with a care set
    // over variables of f.
    DdNode* cPlus = Quarl_bddExistAbstract(manager, c, onlyC);
    if (cPlus == nullptr) {
        Quarl_IterDerefBdd(manager, onlyC);
        return nullptr;
    }
    Quarl_Ref(cPlus);
    Quarl_IterDerefBdd(manager, onlyC);
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddRestrictRecur(manager, f, cPlus));
    if (result == nullptr) {
        Quarl_IterDerefBdd(manager, cPlus);
        return nullptr;
    }
    // The result may share nodes with cPlus, so it is protected before cPlus is released.
    Quarl_Ref(result);
    Quarl_IterDerefBdd(manager, cPlus);
    // Restricting can make a diagram larger. Only a strictly smaller result is kept, so the caller
    // gets nothing bigger than f; on a tie f itself is returned.
    if (Quarl_DagSize(result) >= Quarl_DagSize(f)) {
        Quarl_IterDerefBdd(manager, result);
        return f;
    }
    Quarl_Deref(result);
    return result;
}

DdNode* quarlAddRestrictRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* c) {
    DdNode* trueLeaf = manager->true_leaf;
    DdNode* falseLeaf = manager->false_leaf;
    if (c == trueLeaf) {
        return f;
    }
    if (c == falseLeaf) {
        return falseLeaf;
    }
    if (quarlIsConstant(f)) {
        return f;
    }
    if (f == c) {
        return trueLeaf;
    }
    // The care set must be an ADD with only zero and one leaves. Both were handled above, so any
    // other constant here is a type error.
    if (quarlIsConstant(c)) {
        return quarlAddTypeError(manager, c);
    }
    uintptr_t id = QUARL_OP_ID(&Quarl_addRestrict);
    DdNode* r = quarlCacheLookup2(manager, id, f, c);
    if (r != nullptr) {
        return r;
    }
    unsigned int topf = quarlNodeLevel(manager, f);
    unsigned int topc = quarlNodeLevel(manager, c);
    if (topc < topf) {
        r = quarlRecurStep<false>(
            manager, Quarl_RecursiveDeref,
            [&] { return quarl_addOrRecur(manager, c->then_child, c->else_child); },
            [&](DdNode* d) { return quarlAddRestrictRecur(manager, f, d); },
            [&](DdNode*, DdNode* restricted) { return restricted; });
        if (r != nullptr) {
            quarlCacheInsert2(manager, id, f, c, r);
        }
        return r;
    }
    DdNode* fv = f->then_child;
    DdNode* fnv = f->else_child;
    DdNode* cv = topc == topf ? c->then_child : c;
    DdNode* cnv = topc == topf ? c->else_child : c;
    // Both cofactors are checked before any recursion. Otherwise a wrong leaf on the else side
    // would be noticed only after the then side had been worked out.
    for (DdNode* branch : {cv, cnv}) {
        if (quarlIsConstant(branch) && branch != trueLeaf && branch != falseLeaf) {
            return quarlAddTypeError(manager, branch);
        }
    }
    // An empty then side is skipped, and the test after t does the same for the else side. Both
    // cannot be empty at once, since c would then be constant.
    if (cv == falseLeaf) {
        return quarlAddRestrictRecur(manager, fnv, cnv);
    }
    DdNode* t = quarlAddRestrictRecur(manager, fv, cv);
    if (t == nullptr || cnv == falseLeaf) {
        return t;
    }
    r = quarlAddStep(
        manager, (int)f->index, [&] { return t; },
        [&] { return quarlAddRestrictRecur(manager, fnv, cnv); });
    if (r != nullptr) {
        quarlCacheInsert2(manager, id, f, c, r);
    }
    return r;
}

DdNode* Quarl_addRestrict(DecisionDiagramManager* manager, DdNode* f, DdNode* c) {
    DdNode* supportF = Quarl_Support(manager, f);
    if (supportF == nullptr) {
        return nullptr;
    }
    Quarl_Ref(supportF);
    DdNode* supportC = Quarl_Support(manager, c);
    if (supportC == nullptr) {
        Quarl_IterDerefBdd(manager, supportF);
        return nullptr;
    }
    Quarl_Ref(supportC);
    // The supports are BDD cubes even though f and c are ADDs, which is why they are released with
    // the BDD routine. An intersection equal to one means no shared variable.
    DdNode* common = Quarl_bddLiteralSetIntersection(manager, supportF, supportC);
    if (common != nullptr) {
        Quarl_Ref(common);
    }
    Quarl_IterDerefBdd(manager, supportF);
    Quarl_IterDerefBdd(manager, supportC);
    if (common == nullptr) {
        return nullptr;
    }
    int disjoint = common == manager->true_leaf;
    Quarl_IterDerefBdd(manager, common);
    if (disjoint) {
        return f;
    }
    DdNode* result;
    QUARL_RETRY(manager, result, quarlAddRestrictRecur(manager, f, c));
    if (result == nullptr) {
        return nullptr;
    }
    if (Quarl_DagSize(result) < Quarl_DagSize(f)) {
        return result;
    }
    // The rejected result is unreferenced; taking a reference and releasing it recursively lets go
    // of its nodes before f is returned.
    Quarl_Ref(result);
    Quarl_RecursiveDeref(manager, result);
    return f;
}

// Returns an array with one entry per variable index, or null on failure. Each entry carries its
// own reference, so the caller has to dereference the parts and free the array. Variables that
// contribute nothing hold one.
DdNode** Quarl_bddConstrainDecomp(DecisionDiagramManager* manager, DdNode* f) {
    int size = manager->size;
    DdNode** parts = (DdNode**)MMalloc(sizeof(DdNode*) * (size_t)(size > 0 ? size : 1));
    if (parts == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return nullptr;
    }
    for (int i = 0; i < size; i++) {
        parts[i] = nullptr;
    }
    // Used before each pass and after failure. Entries are set back to null, so a second call
    // cannot release the same part twice.
    auto releaseParts = [&] {
        for (int i = 0; i < size; i++) {
            if (parts[i] != nullptr) {
                Quarl_IterDerefBdd(manager, parts[i]);
                parts[i] = nullptr;
            }
        }
    };
    DdNode* done;
    do {
        // A pass stopped by reordering may have stored some parts already. They are released here,
        // because the next pass overwrites entries without looking at them.
        releaseParts();
        manager->reordered = 0;
        done = decompose(manager, f, parts);
    } while (manager->reordered == 1);
    if (done == nullptr) {
        releaseParts();
        MMfree(parts);
        return nullptr;
    }
    // Zero is no conjunction of ones: its first part is zero.
    if (f == complement(manager->true_leaf) && size > 0) {
        parts[0] = f;
        Quarl_Ref(f);
    }
    for (int i = 0; i < size; i++) {
        if (parts[i] == nullptr) {
            parts[i] = manager->true_leaf;
            Quarl_Ref(parts[i]);
        }
    }
    return parts;
}

// Equal bounds leave a single function in the interval, so l is returned without taking a
// reference.
DdNode* Quarl_bddSqueeze(DecisionDiagramManager*, DdNode* l, DdNode* u) {
    if (l == u) {
        return l;
    }
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_bddNPAnd(DecisionDiagramManager* manager, DdNode* f, DdNode* c) {
    return quarlBddNPAndRecur(manager, f, c);
}

DdNode* quarlBddNPAndRecur(DecisionDiagramManager*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_addConstrain(DecisionDiagramManager* manager, DdNode* f, DdNode* c) {
    return quarlAddConstrainRecur(manager, f, c);
}

DdNode* quarlAddConstrainRecur(DecisionDiagramManager*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode** Quarl_bddCharToVect(DecisionDiagramManager*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_bddLICompaction(DecisionDiagramManager* manager, DdNode* f, DdNode* c) {
    return quarlBddLICompaction(manager, f, c);
}

DdNode* quarlBddLICompaction(DecisionDiagramManager*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_bddMinimize(DecisionDiagramManager*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_SubsetCompress(DecisionDiagramManager*, DdNode*, int, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_SupersetCompress(DecisionDiagramManager*, DdNode*, int, int) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}

DdNode* Quarl_Cofactor(DecisionDiagramManager*, DdNode*, DdNode*) {
    quarlNotProvided(__FILE__, __LINE__, __func__);
}
