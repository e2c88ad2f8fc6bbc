// Inlining results, their cache in the manager, and the walk that finds the assignments.

#include "core/rbc/rbc_inline_private.h"

#include "core/opt/opt.h"
#include "core/rbc/rbc_private.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "quarl/mm.h"

namespace {

struct InlineData {
    Rbc_Manager_ptr rbcm;
    InlineResult_ptr result;
    // Each callback that finishes a conjunct leaves its result here, and the next one overwrites
    // it.
    Rbc_ptr current; // the conjunction rebuilt under the reference just handled
};

enum { ENTER = -1, SKIP = 1 };

// The positive ANDs of the top-level conjunction are entered; every other conjunct stays as it
// is, an equivalence with a variable son recording an assignment on the way.
int inline_set(Rbc_ptr f, char* data, int sign) {
    InlineData* cd = (InlineData*)data;
    Rbc_ptr ref = rbc_not_if(f, sign);
    // The lookup uses the signed reference, so a formula and its negation have separate results.
    // On a hit the assignments are copied and the subgraph is not walked again.
    InlineResult_ptr cached = rbc_inlining_cache_lookup_result(cd->rbcm, ref);
    if (cached != nullptr) {
        ConjSet_inherit_from(cd->result->conjSet, cached->conjSet);
        cd->current = cached->rewrittenF;
        return SKIP;
    }
    if (f->symbol > RBCITE) {
        error_unreachable_code();
    }
    // A negated AND is a disjunction: !(a & b) fixes neither a nor b, so it is kept whole instead
    // of being entered.
    if ((f->symbol == RBCAND && !sign) || f->symbol == RBCVAR || f->symbol == RBCTOP) {
        return ENTER;
    }
    if (f->symbol == RBCIFF) {
        Rbc_ptr first = f->sons[0];
        Rbc_ptr second = f->sons[1];
        if (Rbc_is_var(first)) {
            // The sign moves to the other side: a negated x <-> e records x := !e. If both sons
            // are variables, only the first gets an assignment.
            ConjSet_add_var_assign(cd->result->conjSet, first, rbc_not_if(second, sign));
        } else if (Rbc_is_var(second)) {
            ConjSet_add_var_assign(cd->result->conjSet, second, rbc_not_if(first, sign));
        }
    }
    // The equivalence itself also stays in the rewritten formula; its variable is replaced there
    // later by ConjSet_substitute.
    cd->current = ref;
    return SKIP;
}

void inline_first(Rbc_ptr f, char*, int) {
    if (f->symbol == RBCAND) {
        // Two slots for the rebuilt sons, filled by inline_back and freed by inline_last.
        f->scratchRef = (char*)MMalloc(sizeof(Rbc_ptr) * 2);
        f->scratchNum = 0;
    }
}

void inline_back(Rbc_ptr f, char* data, int) {
    if (f->symbol == RBCAND) {
        // Saves the son's result before the walk of the next son overwrites current.
        if (f->scratchNum < 2) {
            ((Rbc_ptr*)f->scratchRef)[f->scratchNum] = ((InlineData*)data)->current;
        }
        f->scratchNum++;
    }
}

void inline_last(Rbc_ptr f, char* data, int sign) {
    InlineData* cd = (InlineData*)data;
    if (f->symbol == RBCVAR) {
        // A variable standing as a conjunct must be true, or false when negated, so it is assigned
        // a constant.
        ConjSet_add_var_assign(cd->result->conjSet, f,
                               sign ? Rbc_GetZero(cd->rbcm) : Rbc_GetOne(cd->rbcm));
        cd->current = rbc_not_if(f, sign);
    } else if (f->symbol == RBCAND) {
        Rbc_ptr* sons = (Rbc_ptr*)f->scratchRef;
        f->scratchRef = nullptr;
        Rbc_ptr left = sons[0];
        Rbc_ptr right = sons[1];
        MMfree(sons);
        // Rebuilt from the saved results instead of the original sons, since a cached son may have
        // been replaced by its rewritten form.
        cd->current = Rbc_MakeAnd(cd->rbcm, left, right, sign);
    } else {
        error_unreachable_code();
    }
}

// Takes over conjSet. The null formulas c and inlinedFAndC mean "not computed yet" to their
// getters.
InlineResult_ptr new_result(Rbc_Manager_ptr rbcm, ConjSet_ptr conjSet) {
    InlineResult_ptr self = (InlineResult_ptr)MMalloc(sizeof(struct InlineResult_TAG));
    self->manager = rbcm;
    self->conjSet = conjSet;
    self->inputF = nullptr;
    self->rewrittenF = nullptr;
    self->inlinedF = nullptr;
    self->inlinedFAndC = nullptr;
    self->c = nullptr;
    return self;
}

StVisitResult destroy_cached(void*, void* value, void*) {
    InlineResult_destroy((InlineResult_ptr)value);
    return ST_CONTINUE;
}

} // namespace

// Only adds logging around InlineResult_create. The result is not put in the cache here, so the
// caller has to destroy it or hand it to rbc_inlining_cache_add_result.
InlineResult_ptr RbcInline_apply_inlining(Rbc_Manager_ptr rbcm, Rbc_ptr f) {
    const bool verbose = opt_verbose_level_gt(rbc_options(rbcm), 2);
    if (verbose) {
        Logger_log(rbc_logger(rbcm), "Rbc: starting inlining ... \n");
    }
    InlineResult_ptr result = InlineResult_create(rbcm, f);
    if (verbose) {
        Logger_log(rbc_logger(rbcm), "RBC: end of inlining\n");
    }
    return result;
}

InlineResult_ptr InlineResult_create(Rbc_Manager_ptr rbcm, Rbc_ptr f) {
    InlineResult_ptr self = new_result(rbcm, ConjSet_create(rbcm));
    self->inputF = f;
    // The callbacks count sons in the scratch fields, so leftovers from an earlier traversal are
    // cleared first.
    Rbc_Dfs_clean_exported(f, rbcm);
    InlineData cd = {rbcm, self, nullptr};
    Dag_DfsCallbacks callbacks = {inline_set, inline_first, inline_back, inline_last};
    Dag_Dfs(f, &callbacks, (char*)&cd);
    // Must come before the substitution, which does nothing without the array built here. For (x
    // <-> (a & b)) & (d | x), x := a & b is recorded and the second conjunct becomes d | (a & b).
    ConjSet_flattenize(self->conjSet);
    self->rewrittenF = cd.current;
    self->inlinedF = ConjSet_substitute(self->conjSet, self->rewrittenF);
    return self;
}

InlineResult_ptr InlineResult_copy(InlineResult_ptr self) {
    // The assignments are duplicated, so both results can be destroyed; the formulas are shared.
    InlineResult_ptr copy = new_result(self->manager, ConjSet_copy(self->conjSet));
    copy->inputF = self->inputF;
    copy->rewrittenF = self->rewrittenF;
    copy->inlinedF = self->inlinedF;
    copy->inlinedFAndC = self->inlinedFAndC;
    copy->c = self->c;
    return copy;
}

void InlineResult_destroy(InlineResult_ptr self) {
    ConjSet_destroy(self->conjSet);
    MMfree(self);
}

Rbc_ptr InlineResult_get_original_f(InlineResult_ptr self) {
    return self->inputF;
}

Rbc_ptr InlineResult_get_inlined_f(InlineResult_ptr self) {
    return self->inlinedF;
}

// The equivalences that inlining used, built on first request and then kept. The inlined formula
// alone no longer ties the replaced variables to their values.
Rbc_ptr InlineResult_get_c(InlineResult_ptr self) {
    if (self->c == nullptr) {
        self->c = ConjSet_conjoin(self->conjSet, Rbc_GetOne(self->manager));
    }
    return self->c;
}

Rbc_ptr InlineResult_get_inlined_f_and_c(InlineResult_ptr self) {
    if (self->inlinedFAndC == nullptr) {
        self->inlinedFAndC =
            Rbc_MakeAnd(self->manager, InlineResult_get_c(self), self->inlinedF, 0);
    }
    return self->inlinedFAndC;
}

void rbc_inlining_cache_init(Rbc_Manager_ptr rbcm) {
    rbcm->inlineCache = rbc_new_vertex_assoc();
}

void rbc_inlining_cache_quit(Rbc_Manager_ptr rbcm) {
    if (rbcm->inlineCache == nullptr) {
        return;
    }
    // The cache owns its results, so one that was added must not be destroyed by the caller too.
    assoc_foreach(rbcm->inlineCache, destroy_cached, nullptr);
    free_assoc(rbcm->inlineCache);
    // With the null, a second call returns at once and later lookups find nothing.
    rbcm->inlineCache = nullptr;
}

InlineResult_ptr rbc_inlining_cache_lookup_result(Rbc_Manager_ptr rbcm, Rbc_ptr f) {
    if (rbcm->inlineCache == nullptr) {
        return nullptr;
    }
    return (InlineResult_ptr)find_assoc(rbcm->inlineCache, (node_ptr)f);
}

void rbc_inlining_cache_add_result(Rbc_Manager_ptr rbcm, Rbc_ptr f, InlineResult_ptr result) {
    InlineResult_ptr old = rbc_inlining_cache_lookup_result(rbcm, f);
    // Adding the stored result again must do nothing, as the code below would destroy it and then
    // store the dead pointer.
    if (old == result) {
        return;
    }
    if (old != nullptr) {
        // Pointers obtained earlier from a lookup of this formula become invalid here.
        InlineResult_destroy(old);
    }
    insert_assoc(rbcm->inlineCache, (node_ptr)f, (node_ptr)result);
}
