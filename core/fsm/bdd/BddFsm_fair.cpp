// Fair states of the BDD machine: the greatest fixpoint of Emerson and Lei over state-input
// pairs, backward for the fair states and forward for the reverse-fair states; under compassion
// the fair states come from the pairs of fair cycles.

#include "core/fsm/bdd/BddFsm_private.h"

#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/opt/opt.h"
#include "core/utils/logger.h"

namespace {

bool use_reachable(const BddFsm_ptr self) {
    return opt_use_reachable_states(bdd_fsm_options(self));
}

// The pairs with a successor in the states of the pairs (backward), or the successor pairs of
// the pairs (forward); within the reachable states when the option says so.
bdd_ptr step(BddFsm_ptr self, bdd_ptr pairs, bool forward) {
    DDMgr_ptr dd = self->dd;
    DdHeld result(dd, nullptr);
    if (forward) {
        result.reset(BddFsm_get_forward_image_states_inputs(self, pairs));
    } else {
        DdHeld states(dd, BddFsm_states_inputs_to_states(self, pairs));
        result.reset(BddFsm_get_weak_backward_image(self, states.get()));
    }
    if (use_reachable(self)) {
        DdHeld reachable(dd, BddFsm_get_reachable_states(self));
        result.reset(bdd_and(dd, result.get(), reachable.get()));
    }
    return result.take();
}

// The pairs within the constraint from which (backward), or to which (forward), the steps within
// it reach the target; a logger, when given, gets the size of each approximation.
bdd_ptr reaching_within(BddFsm_ptr self, bdd_ptr within, bdd_ptr target, bool forward,
                        Logger_ptr logger) {
    DDMgr_ptr dd = self->dd;
    DdHeld reaching(dd, bdd_dup(target));
    DdHeld frontier(dd, bdd_dup(target));
    int i = 0;
    while (!bdd_is_false(dd, frontier.get())) {
        if (logger != nullptr) {
            Logger_log(logger, "    size of Y%d = %g <states>x<inputs>, %d BDD nodes\n", i++,
                       BddEnc_count_states_inputs_of_bdd(self->enc, reaching.get()),
                       bdd_size(dd, reaching.get()));
        }
        DdHeld stepped(dd, step(self, frontier.get(), forward));
        stepped.reset(bdd_and(dd, within, stepped.get()));
        DdHeld grown(dd, bdd_or(dd, reaching.get(), stepped.get()));
        DdHeld known(dd, bdd_not(dd, reaching.get()));
        frontier.reset(bdd_and(dd, grown.get(), known.get()));
        reaching.reset(grown.take());
    }
    return reaching.take();
}

// The pairs of the constraint from which (backward), or to which (forward), a path runs through
// every justice set infinitely often.
bdd_ptr emerson_lei(BddFsm_ptr self, bdd_ptr constraint, bool forward) {
    DDMgr_ptr dd = self->dd;
    bool verbose = opt_verbose_level_gt(bdd_fsm_options(self), 5);
    Logger_ptr logger = bdd_fsm_logger(self);
    DdHeld reachable(dd, use_reachable(self) ? BddFsm_get_reachable_states(self) : bdd_true(dd));
    DdHeld result(dd, bdd_true(dd));
    DdHeld old(dd, bdd_false(dd));
    int iteration = 0;
    while (result.get() != old.get()) {
        if (verbose) {
            Logger_log(logger, "  size of res%d = %g <states>x<input>, %d BDD nodes\n", iteration++,
                       BddEnc_count_states_inputs_of_bdd(self->enc, result.get()),
                       bdd_size(dd, result.get()));
        }
        old.reset(bdd_dup(result.get()));
        DdHeld all(dd, bdd_dup(result.get()));
        for (FairnessListIterator_ptr iter = FairnessList_begin(self->justice);
             !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
            DdHeld p(dd, JusticeList_get_p(self->justice, iter));
            DdHeld visits(dd, bdd_and(dd, result.get(), p.get()));
            visits.reset(bdd_and(dd, visits.get(), reachable.get()));
            DdHeld reaching(dd, reaching_within(self, constraint, visits.get(), forward,
                                                verbose ? logger : nullptr));
            all.reset(bdd_and(dd, all.get(), reaching.get()));
        }
        DdHeld continued(dd, step(self, all.get(), forward));
        continued.reset(bdd_and(dd, continued.get(), constraint));
        result.reset(bdd_and(dd, result.get(), continued.get()));
    }
    return result.take();
}

// The pairs of the constraint from which a path meets every justice set infinitely often and,
// for each compassion pair (p, q), meets q infinitely often or p finitely often. The core keeps
// the pairs with a successor in it that reach every justice set within it and, when they meet p,
// reach q within it; each of its final components closed under the steps is a fair cycle, and
// the pairs visited infinitely often by a fair path never leave it. The result is the pairs
// that reach the core.
bdd_ptr fair_core_pairs(BddFsm_ptr self, bdd_ptr constraint) {
    DDMgr_ptr dd = self->dd;
    DdHeld core(dd, bdd_dup(constraint));
    DdHeld old(dd, bdd_false(dd));
    while (core.get() != old.get()) {
        old.reset(bdd_dup(core.get()));
        DdHeld continued(dd, step(self, core.get(), false));
        core.reset(bdd_and(dd, core.get(), continued.get()));
        for (FairnessListIterator_ptr iter = FairnessList_begin(self->justice);
             !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
            DdHeld p(dd, JusticeList_get_p(self->justice, iter));
            DdHeld visits(dd, bdd_and(dd, core.get(), p.get()));
            core.reset(reaching_within(self, core.get(), visits.get(), false, nullptr));
        }
        for (FairnessListIterator_ptr iter = FairnessList_begin(self->compassion);
             !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
            DdHeld p(dd, CompassionList_get_p(self->compassion, iter));
            DdHeld q(dd, CompassionList_get_q(self->compassion, iter));
            DdHeld visits(dd, bdd_and(dd, core.get(), q.get()));
            DdHeld reaching(dd, reaching_within(self, core.get(), visits.get(), false, nullptr));
            DdHeld not_p(dd, bdd_not(dd, p.get()));
            DdHeld avoiding(dd, bdd_and(dd, core.get(), not_p.get()));
            core.reset(bdd_or(dd, avoiding.get(), reaching.get()));
        }
    }
    return reaching_within(self, constraint, core.get(), false, nullptr);
}

bdd_ptr fair_pairs(BddFsm_ptr self, bool forward) {
    DDMgr_ptr dd = self->dd;
    Logger_ptr logger = bdd_fsm_logger(self);
    bool verbose = opt_verbose_level_gt(bdd_fsm_options(self), 1);
    DdHeld constraint(dd, BddFsm_get_states_inputs_constraints(self, forward));
    if (use_reachable(self)) {
        DdHeld reachable(dd, BddFsm_get_reachable_states(self));
        constraint.reset(bdd_and(dd, constraint.get(), reachable.get()));
    }
    if (verbose) {
        Logger_log(logger, forward ? "Computing the set of reverse fair <state>x<input> pairs\n"
                                   : "Computing the set of fair <state>x<input> pairs\n");
    }
    bool compassion = !forward && !FairnessList_is_empty(FAIRNESS_LIST(self->compassion));
    bdd_ptr result = compassion ? fair_core_pairs(self, constraint.get())
                                : emerson_lei(self, constraint.get(), forward);
    if (verbose) {
        Logger_log(logger, "done\n");
    }
    return result;
}

bdd_ptr cached(bdd_ptr* field, bdd_ptr (*compute)(BddFsm_ptr), BddFsm_ptr self) {
    if (*field == nullptr) {
        *field = compute(self);
    }
    return bdd_dup(*field);
}

bdd_ptr compute_fair_states_inputs(BddFsm_ptr self) {
    return fair_pairs(self, false);
}

bdd_ptr compute_revfair_states_inputs(BddFsm_ptr self) {
    return fair_pairs(self, true);
}

bdd_ptr compute_fair_states(BddFsm_ptr self) {
    DdHeld pairs(self->dd, BddFsm_get_fair_states_inputs(self));
    return BddFsm_states_inputs_to_states(self, pairs.get());
}

bdd_ptr compute_revfair_states(BddFsm_ptr self) {
    DdHeld pairs(self->dd, BddFsm_get_revfair_states_inputs(self));
    return BddFsm_states_inputs_to_states(self, pairs.get());
}

} // namespace

bdd_ptr BddFsm_get_fair_states_inputs(BddFsm_ptr self) {
    return cached(&self->cache->fair_states_inputs, compute_fair_states_inputs, self);
}

bdd_ptr BddFsm_get_fair_states(BddFsm_ptr self) {
    return cached(&self->cache->fair_states, compute_fair_states, self);
}

bdd_ptr BddFsm_get_revfair_states_inputs(BddFsm_ptr self) {
    return cached(&self->cache->revfair_states_inputs, compute_revfair_states_inputs, self);
}

bdd_ptr BddFsm_get_revfair_states(BddFsm_ptr self) {
    return cached(&self->cache->revfair_states, compute_revfair_states, self);
}

bool BddFsm_is_fair_states(BddFsm_ptr self, bdd_ptr states) {
    DdHeld fair(self->dd, BddFsm_get_fair_states(self));
    return bdd_entailed(self->dd, states, fair.get()) != 0;
}
