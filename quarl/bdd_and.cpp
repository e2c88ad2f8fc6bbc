// Conjunction and the connectives derived from it.
#include "quarl/quarl_int.h"

// Splits both operands on the higher of their top variables, conjoins the cofactors and joins the
// two results under that variable. Returns null when a step fails.
DdNode* quarlBddAndRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* one = manager->true_leaf;
    DdNode* F = regular(f);
    DdNode* G = regular(g);
    // Same node: either f and f, which is f, or f and not f, which is zero.
    if (F == G) {
        return f == g ? f : complement(one);
    }
    // One is neutral and zero absorbs: if f is zero, f itself is the answer.
    if (F == one) {
        return f == one ? g : f;
    }
    if (G == one) {
        return g == one ? f : g;
    }
    // Gives (f, g) and (g, f) the same cache key. The regular pointers have to be taken again
    // after the swap.
    if ((uintptr_t)f > (uintptr_t)g) {
        DdNode* swap = f;
        f = g;
        g = swap;
        F = regular(f);
        G = regular(g);
    }
    // A node referenced once is unlikely to be met again: skip the cache.
    int cached = F->ref_count != 1 || G->ref_count != 1;
    if (cached) {
        DdNode* result = quarlCacheLookup2(manager, QUARL_OP_ID(&Quarl_bddAnd), f, g);
        if (result != nullptr) {
            return result;
        }
    }
    unsigned int topf = (unsigned int)manager->perm[F->index];
    unsigned int topg = (unsigned int)manager->perm[G->index];
    int index;
    DdNode *fv, *fnv, *gv, *gnv;
    // With f at level 3 and g at level 5 the split is on f's variable, and g serves as both of its
    // own cofactors. At equal levels both operands are split.
    if (topf <= topg) {
        index = (int)F->index;
        fv = complement_if(F->then_child, is_complement(f));
        fnv = complement_if(F->else_child, is_complement(f));
    } else {
        index = (int)G->index;
        fv = fnv = f;
    }
    if (topg <= topf) {
        gv = complement_if(G->then_child, is_complement(g));
        gnv = complement_if(G->else_child, is_complement(g));
    } else {
        gv = gnv = g;
    }
    DdNode* result = quarlBddStep(
        manager, index, [&] { return quarlBddAndRecur(manager, fv, gv); },
        [&] { return quarlBddAndRecur(manager, fnv, gnv); });
    if (result == nullptr) {
        return nullptr;
    }
    if (cached) {
        // Stored under the ordered operands, the same key the lookup used.
        quarlCacheInsert2(manager, QUARL_OP_ID(&Quarl_bddAnd), f, g, result);
    }
    return result;
}

DdNode* Quarl_bddAnd(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddAndRecur(manager, f, g));
    return result;
}

// Allows limit nodes on top of those live now by lowering or raising max_live for this one call;
// null means no result was obtained.
DdNode* Quarl_bddAndLimit(DecisionDiagramManager* manager, DdNode* f, DdNode* g,
                          unsigned int limit) {
    unsigned int savedLimit = manager->max_live;
    manager->max_live =
        (manager->keys - manager->dead) + (manager->zdd_keys - manager->zdd_dead) + limit;
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddAndRecur(manager, f, g));
    // Put back whether or not the conjunction succeeded.
    manager->max_live = savedLimit;
    return result;
}

// De Morgan: the operands go in complemented and the result comes out complemented, except for
// null, which must stay recognisable.
DdNode* Quarl_bddOr(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddAndRecur(manager, complement(f), complement(g)));
    return result != nullptr ? complement(result) : nullptr;
}

DdNode* Quarl_bddNand(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddAndRecur(manager, f, g));
    return result != nullptr ? complement(result) : nullptr;
}

// Not f and not g is already the answer, so null needs no special care here.
DdNode* Quarl_bddNor(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddAndRecur(manager, complement(f), complement(g)));
    return result;
}
