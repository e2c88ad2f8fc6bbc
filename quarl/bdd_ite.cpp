// If-then-else, exclusive or and the implication test.
#include "quarl/quarl_int.h"

namespace {

// Keeps if-then-else entries apart from those of AND_ABSTRACT_TAG in the same three-operand cache.
const uintptr_t ITE_TAG = 14;

inline void swapNodes(DdNode*& a, DdNode*& b) {
    DdNode* swap = a;
    a = b;
    b = swap;
}

} // namespace

// Brings the operands to a standard form, ordered by address and with f regular, then splits on
// the higher top variable.
DdNode* quarlBddXorRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* one = manager->true_leaf;
    DdNode* zero = complement(one);
    if (f == g) {
        return zero;
    }
    if (f == complement(g)) {
        return one;
    }
    if ((uintptr_t)f > (uintptr_t)g) {
        swapNodes(f, g);
    }
    if (g == zero) {
        return f;
    }
    if (g == one) {
        return complement(f);
    }
    // Complementing both operands leaves "xor" unchanged, so the two forms share one cache entry.
    // It also turns a zero f into one: for zero and g the next test returns the complement of not
    // g, which is g.
    if (is_complement(f)) {
        f = complement(f);
        g = complement(g);
    }
    if (f == one) {
        return complement(g);
    }
    DdNode* result = quarlCacheLookup2(manager, QUARL_OP_ID(&Quarl_bddXor), f, g);
    if (result != nullptr) {
        return result;
    }
    // f is regular by now, so only g needs its complement carried to the children.
    DdNode* G = regular(g);
    unsigned int topf = (unsigned int)manager->perm[f->index];
    unsigned int topg = (unsigned int)manager->perm[G->index];
    int index;
    DdNode *fv, *fnv, *gv, *gnv;
    if (topf <= topg) {
        index = (int)f->index;
        fv = f->then_child;
        fnv = f->else_child;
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
    result = quarlBddStep(
        manager, index, [&] { return quarlBddXorRecur(manager, fv, gv); },
        [&] { return quarlBddXorRecur(manager, fnv, gnv); });
    if (result == nullptr) {
        return nullptr;
    }
    quarlCacheInsert2(manager, QUARL_OP_ID(&Quarl_bddXor), f, g, result);
    return result;
}

// Computes "f and g, or not f and h". Simple triples go to conjunction or "xor" and so use their
// caches; the rest are normalised, looked up and split on the highest top variable.
DdNode* quarlBddIteRecur(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* h) {
    DdNode* one = manager->true_leaf;
    DdNode* zero = complement(one);
    // Terminal cases and standard triples.
    if (f == one) {
        return g;
    }
    if (f == zero) {
        return h;
    }
    // Where f holds, g = f is the same as one, so both mean f or h, done by De Morgan.
    if (g == f || g == one) {
        if (h == zero) {
            return f;
        }
        DdNode* result = quarlBddAndRecur(manager, complement(f), complement(h));
        return result != nullptr ? complement(result) : nullptr;
    }
    // Where f holds the result is zero, which leaves not f and h.
    if (g == zero || g == complement(f)) {
        if (h == one) {
            return complement(f);
        }
        return quarlBddAndRecur(manager, complement(f), h);
    }
    if (h == f || h == zero) {
        return quarlBddAndRecur(manager, f, g);
    }
    // This is not f or g, written as the complement of (f and not g).
    if (h == one || h == complement(f)) {
        DdNode* result = quarlBddAndRecur(manager, f, complement(g));
        return result != nullptr ? complement(result) : nullptr;
    }
    if (g == h) {
        return h;
    }
    // The result is not h where f holds and h elsewhere, which is f xor h.
    if (g == complement(h)) {
        return quarlBddXorRecur(manager, f, h);
    }
    // Normalise so that f and g are regular.
    int negate = 0;
    // Choosing on not f is choosing on f with the branches exchanged.
    if (is_complement(f)) {
        f = complement(f);
        swapNodes(g, h);
    }
    // Complementing both branches complements the result, so negate must be applied on every later
    // return.
    if (is_complement(g)) {
        g = complement(g);
        h = complement(h);
        negate = 1;
    }
    DdNode* H = regular(h);
    unsigned int topf = (unsigned int)manager->perm[f->index];
    unsigned int topg = quarlNodeLevel(manager, g);
    unsigned int toph = quarlNodeLevel(manager, H);
    unsigned int v = topg < toph ? topg : toph;
    // f is a bare variable above g and h, so the node can be made directly. It is valid as it
    // stands: g is regular, and g == h was ruled out above.
    if (topf < v && f->then_child == one && f->else_child == zero) {
        DdNode* result = quarlUniqueInter(manager, (int)f->index, g, h);
        return result != nullptr ? complement_if(result, negate) : nullptr;
    }
    DdNode* result = quarlCacheLookup(manager, ITE_TAG, f, g, h);
    // The cache holds results for the normalised triple, so negate is applied after a hit and left
    // out of the stored value.
    if (result != nullptr) {
        return complement_if(result, negate);
    }
    unsigned int top = topf < v ? topf : v;
    int index = 0;
    DdNode *fv, *fnv, *gv, *gnv, *hv, *hnv;
    if (topf == top) {
        index = (int)f->index;
        fv = f->then_child;
        fnv = f->else_child;
    } else {
        fv = fnv = f;
    }
    if (topg == top) {
        index = (int)g->index;
        gv = g->then_child;
        gnv = g->else_child;
    } else {
        gv = gnv = g;
    }
    // Only h may still be complemented, hence the different handling of its children.
    if (toph == top) {
        index = (int)H->index;
        hv = complement_if(H->then_child, is_complement(h));
        hnv = complement_if(H->else_child, is_complement(h));
    } else {
        hv = hnv = h;
    }
    // t is regular: f and g are, so t is one where every variable is one, and
    // the canonical rule makes the node as it is.
    result = quarlBddStep(
        manager, index, [&] { return quarlBddIteRecur(manager, fv, gv, hv); },
        [&] { return quarlBddIteRecur(manager, fnv, gnv, hnv); });
    if (result == nullptr) {
        return nullptr;
    }
    quarlCacheInsert(manager, ITE_TAG, f, g, h, result);
    return complement_if(result, negate);
}

DdNode* Quarl_bddIte(DecisionDiagramManager* manager, DdNode* f, DdNode* g, DdNode* h) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddIteRecur(manager, f, g, h));
    return result;
}

DdNode* Quarl_bddXor(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddXorRecur(manager, f, g));
    return result;
}

// Complementing one operand complements the "xor", so a null result can be returned untouched.
DdNode* Quarl_bddXnor(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* result;
    QUARL_RETRY(manager, result, quarlBddXorRecur(manager, f, complement(g)));
    return result;
}

// Tests whether f implies g without building any node, so unlike the other entry points it needs
// no retry and has no failure value.
int Quarl_bddLeq(DecisionDiagramManager* manager, DdNode* f, DdNode* g) {
    DdNode* one = manager->true_leaf;
    DdNode* zero = complement(one);
    if (f == g) {
        return 1;
    }
    if (is_complement(g)) {
        // A regular f is one where every variable is one; a complemented g is zero there.
        if (!is_complement(f)) {
            return 0;
        }
        // Not a implies not b exactly when b implies a. With both complemented, this exchange
        // makes both regular.
        DdNode* swap = g;
        g = complement(f);
        f = complement(swap);
    } else if (is_complement(f) && (uintptr_t)g < (uintptr_t)f) {
        DdNode* swap = g;
        g = complement(f);
        f = complement(swap);
    }
    if (g == one) {
        return 1;
    }
    if (f == one) {
        return 0;
    }
    // f implies its own complement only when f is zero, but then g would be one, and that case has
    // already returned.
    if (complement(f) == g) {
        return 0;
    }
    if (f == zero) {
        return 1;
    }
    DdNode* cached = quarlCacheLookup2(manager, QUARL_OP_ID(&Quarl_bddLeq), f, g);
    if (cached != nullptr) {
        // The cache stores nodes, so the answer is kept as the constant one or zero; null still
        // means no entry.
        return cached == one;
    }
    DdNode* F = regular(f);
    unsigned int topf = (unsigned int)manager->perm[F->index];
    unsigned int topg = (unsigned int)manager->perm[g->index];
    DdNode *fv, *fnv, *gv, *gnv;
    if (topf <= topg) {
        fv = complement_if(F->then_child, is_complement(f));
        fnv = complement_if(F->else_child, is_complement(f));
    } else {
        fv = fnv = f;
    }
    if (topg <= topf) {
        gv = g->then_child;
        gnv = g->else_child;
    } else {
        gv = gnv = g;
    }
    // Implication must hold in both cofactors; a failure on the else side skips the then side.
    int result = Quarl_bddLeq(manager, fnv, gnv) && Quarl_bddLeq(manager, fv, gv);
    quarlCacheInsert2(manager, QUARL_OP_ID(&Quarl_bddLeq), f, g, result ? one : zero);
    return result;
}
