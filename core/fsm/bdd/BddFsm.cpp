// The BDD machine: creation, copies, images, reachable states in layers, distances, states
// without successors and products.

#include "core/fsm/bdd/BddFsm_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <cstdint>

namespace {

// The intermediate product belongs to the holder and is released on return, so the caller has just
// one new reference to give back.
bdd_ptr and3(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b, bdd_ptr c) {
    DdHeld ab(dd, bdd_and(dd, a, b));
    return bdd_and(dd, ab.get(), c);
}

// Stores a result in an empty cache field and hands out a new reference to it.
bdd_ptr remember(bdd_ptr* field, bdd_ptr f) {
    *field = f;
    // The field keeps the original reference and the caller gets a second one, so freeing the
    // result never empties the cache.
    return bdd_dup(f);
}

// The successors of the states under the constraint, over current-state variables.
bdd_ptr successors(const BddFsm_ptr self, bdd_ptr states, bdd_ptr constraints) {
    DDMgr_ptr dd = self->dd;
    // The sources are cut down to legal states and legal inputs before the image, so a transition
    // that starts outside the invariant or uses a forbidden input contributes no successor.
    DdHeld constrained(dd, and3(dd, states, self->invar, self->input));
    constrained.reset(bdd_and(dd, constrained.get(), constraints));
    // The relation may be able to answer directly over current-state variables. A null answer
    // means it cannot, and then the image comes back over next-state variables and has to be
    // renamed.
    DdHeld current(dd, BddTrans_get_forward_image_state_current(self->trans, constrained.get()));
    if (current.get() == nullptr) {
        DdHeld image(dd, BddTrans_get_forward_image_state(self->trans, constrained.get()));
        current.reset(BddEnc_next_state_var_to_state_var(self->enc, image.get()));
    }
    // Only the sources were constrained so far, so targets that violate the invariant are removed
    // here.
    return bdd_and(dd, current.get(), self->invar);
}

// next(states ∧ invariant) ∧ input constraints, ready for a backward image.
bdd_ptr next_targets(const BddFsm_ptr self, bdd_ptr states) {
    DDMgr_ptr dd = self->dd;
    // The invariant speaks of current-state variables, so it has to be conjoined before the
    // renaming. The input constraint joins afterwards, beside the next-state variables, and so
    // restricts the inputs of the very step that is walked backwards.
    DdHeld legal(dd, bdd_and(dd, states, self->invar));
    DdHeld next(dd, BddEnc_state_var_to_next_state_var(self->enc, legal.get()));
    return bdd_and(dd, next.get(), self->input);
}

// The backward image (of kind 2, or 3 with the inputs) of the legal states where the relation
// computes it over current-state variables: there are no input constraints to meet. NULL
// otherwise.
bdd_ptr backward_current(const BddFsm_ptr self, bdd_ptr states, bool with_inputs) {
    DDMgr_ptr dd = self->dd;
    // A null result is not an empty set: the callers take it as the signal to build their targets
    // with next_targets and ask the relation again.
    if (!bdd_is_true(dd, self->input)) {
        return nullptr;
    }
    DdHeld legal(dd, bdd_and(dd, states, self->invar));
    return with_inputs ? BddTrans_get_backward_image_state_input_current(self->trans, legal.get())
                       : BddTrans_get_backward_image_state_current(self->trans, legal.get());
}

bool verbose_gt(const BddFsm_ptr self, int level) {
    return opt_verbose_level_gt(bdd_fsm_options(self), level);
}

// With neither a step nor a time limit the expansion stops only at an empty frontier, so its
// result need not be looked at. Afterwards the last layer holds all states reachable from the
// initial ones. The expansion hands the cache a new set of layers, so callers read the layer array
// after this call, not before it.
void complete_layers(BddFsm_ptr self) {
    if (!self->cache->reachable.computed) {
        BddFsm_expand_cached_reachable_states(self, -1, -1);
    }
}

} // namespace

// The environment is not stored in the machine but found through its DD manager; the options,
// logger, error manager and streams below are all looked up this way.
BrannocEnv_ptr bdd_fsm_environment(const BddFsm_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self->dd));
}

OptsHandler_ptr bdd_fsm_options(const BddFsm_ptr self) {
    return (OptsHandler_ptr)BrannocEnv_get_value(bdd_fsm_environment(self), ENV_OPTS_HANDLER);
}

Logger_ptr bdd_fsm_logger(const BddFsm_ptr self) {
    return (Logger_ptr)BrannocEnv_get_value(bdd_fsm_environment(self), ENV_LOGGER);
}

ErrorMgr_ptr bdd_fsm_errors(const BddFsm_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(bdd_fsm_environment(self), ENV_ERROR_MANAGER);
}

StreamMgr_ptr bdd_fsm_streams(const BddFsm_ptr self) {
    return (StreamMgr_ptr)BrannocEnv_get_value(bdd_fsm_environment(self), ENV_STREAM_MANAGER);
}

// Creation and ownership.

BddFsm_ptr BddFsm_create_factor(BddEnc_ptr enc, bdd_ptr init, bdd_ptr state_constraints,
                                bdd_ptr input_constraints, BddTrans_ptr trans,
                                JusticeList_ptr justice, CompassionList_ptr compassion) {
    auto self = (BddFsm_ptr)MMalloc(sizeof(BddFsm));
    // The manager, symbol table and encoding are borrowed: destroying the machine does not free
    // them, so they have to outlive it.
    self->dd = BddEnc_get_dd_manager(enc);
    self->symb_table = BaseEnc_get_symb_table(BASE_ENC(enc));
    self->enc = enc;
    self->init = bdd_dup(init);
    self->invar = bdd_dup(state_constraints);
    self->input = bdd_dup(input_constraints);
    self->trans = trans;
    self->justice = justice;
    self->compassion = compassion;
    self->cache = BddFsmCache_create(self->dd);
    return self;
}

BddFsm_ptr BddFsm_create(BddEnc_ptr enc, bdd_ptr init, bdd_ptr state_constraints,
                         bdd_ptr input_constraints, BddTrans_ptr trans, JusticeList_ptr justice,
                         CompassionList_ptr compassion) {
    BddFsm_ptr self = BddFsm_create_factor(enc, init, state_constraints, input_constraints, trans,
                                           justice, compassion);
    // The tests are independent, so both warnings can appear for one machine, and the machine is
    // returned in either case.
    if (bdd_is_false(self->dd, init)) {
        ErrorMgr_warning_fsm_init_empty(bdd_fsm_errors(self));
    }
    if (bdd_is_false(self->dd, state_constraints)) {
        ErrorMgr_warning_fsm_invar_empty(bdd_fsm_errors(self));
    }
    return self;
}

// This has to run while the DD manager is still alive, as the references are given back to it. The
// cache may be shared with copies of this machine, so it goes through its own destroy function
// instead of being freed here.
void BddFsm_destroy(BddFsm_ptr self) {
    bdd_free(self->dd, self->init);
    bdd_free(self->dd, self->invar);
    bdd_free(self->dd, self->input);
    BddTrans_destroy(self->trans);
    FairnessList_destroy(self->justice);
    FairnessList_destroy(self->compassion);
    BddFsmCache_destroy(self->cache);
    MMfree(self);
}

BddFsm_ptr BddFsm_copy(const BddFsm_ptr self) {
    auto copy = (BddFsm_ptr)MMalloc(sizeof(BddFsm));
    copy->dd = self->dd;
    copy->symb_table = self->symb_table;
    copy->enc = self->enc;
    copy->init = bdd_dup(self->init);
    copy->invar = bdd_dup(self->invar);
    copy->input = bdd_dup(self->input);
    copy->trans = BddTrans_copy(self->trans);
    copy->justice = FairnessList_copy(self->justice);
    copy->compassion = FairnessList_copy(self->compassion);
    // What one machine computes later can be seen by the other through the shared cache. This
    // holds only while both describe the same machine, so code that changes the sets or the
    // relation must first give its machine a cache of its own, as the product does.
    copy->cache = BddFsmCache_soft_copy(self->cache);
    return copy;
}

void BddFsm_copy_cache(BddFsm_ptr self, const BddFsm_ptr other, bool keep_family) {
    // The new cache is obtained before the old one is given up, so the call also works when both
    // machines already share a cache.
    BddFsmCache_ptr cache =
        keep_family ? BddFsmCache_soft_copy(other->cache) : BddFsmCache_hard_copy(other->cache);
    BddFsmCache_destroy(self->cache);
    self->cache = cache;
}

void BddFsm_copy_reachable_states(BddFsm_ptr self, const BddFsm_ptr other, bool keep_family,
                                  bool force) {
    // Without force, an unfinished reachability is copied as it stands, with the layers found so
    // far.
    if (!other->cache->reachable.computed && force) {
        BddFsm_expand_cached_reachable_states(other, -1, -1);
    }
    // A family counter above 1 means that other machines use this cache as well. Writing into it
    // directly would change their reachable states too, which is wanted only with keep_family.
    if (!keep_family && *self->cache->family_counter > 1) {
        BddFsmCache_ptr own = BddFsmCache_hard_copy(self->cache);
        BddFsmCache_destroy(self->cache);
        self->cache = own;
    }
    BddFsmCache_copy_reachables(self->cache, other->cache);
}

bdd_ptr BddFsm_get_init(const BddFsm_ptr self) {
    return bdd_dup(self->init);
}

bdd_ptr BddFsm_get_state_constraints(const BddFsm_ptr self) {
    return bdd_dup(self->invar);
}

bdd_ptr BddFsm_get_input_constraints(const BddFsm_ptr self) {
    return bdd_dup(self->input);
}

BddTrans_ptr BddFsm_get_trans(const BddFsm_ptr self) {
    return self->trans;
}

JusticeList_ptr BddFsm_get_justice(const BddFsm_ptr self) {
    return self->justice;
}

CompassionList_ptr BddFsm_get_compassion(const BddFsm_ptr self) {
    return self->compassion;
}

BddEnc_ptr BddFsm_get_bdd_encoding(const BddFsm_ptr self) {
    return self->enc;
}

// Images.

bdd_ptr BddFsm_get_constrained_forward_image(const BddFsm_ptr self, bdd_ptr states,
                                             bdd_ptr constraints) {
    return successors(self, states, constraints);
}

bdd_ptr BddFsm_get_sins_constrained_forward_image(const BddFsm_ptr self, bdd_ptr states,
                                                  bdd_ptr constraints) {
    return successors(self, states, constraints);
}

bdd_ptr BddFsm_get_forward_image(const BddFsm_ptr self, bdd_ptr states) {
    DdHeld yes(self->dd, bdd_true(self->dd));
    return successors(self, states, yes.get());
}

bdd_ptr BddFsm_get_constrained_forward_image_states_inputs(const BddFsm_ptr self, bdd_ptr states,
                                                           bdd_ptr constraints) {
    DdHeld next(self->dd, successors(self, states, constraints));
    // The inputs of the step just taken were constrained inside successors; this conjunction
    // restricts the inputs paired with the states arrived at.
    return bdd_and(self->dd, next.get(), self->input);
}

bdd_ptr BddFsm_get_forward_image_states_inputs(const BddFsm_ptr self, bdd_ptr states) {
    DdHeld yes(self->dd, bdd_true(self->dd));
    return BddFsm_get_constrained_forward_image_states_inputs(self, states, yes.get());
}

bdd_ptr BddFsm_get_constrained_backward_image(const BddFsm_ptr self, bdd_ptr states,
                                              bdd_ptr constraints) {
    DDMgr_ptr dd = self->dd;
    // The short way takes no constraint, so it is tried only when the constraint is TRUE.
    // Otherwise the constraint, which may mention next-state variables, has to be conjoined with
    // the targets before the relation quantifies those variables away.
    DdHeld image(dd,
                 bdd_is_true(dd, constraints) ? backward_current(self, states, false) : nullptr);
    if (image.get() == nullptr) {
        DdHeld targets(dd, next_targets(self, states));
        targets.reset(bdd_and(dd, targets.get(), constraints));
        image.reset(BddTrans_get_backward_image_state(self->trans, targets.get()));
    }
    // Both ways restrict only the target side, so predecessors outside the invariant are dropped
    // here.
    return bdd_and(dd, image.get(), self->invar);
}

bdd_ptr BddFsm_get_backward_image(const BddFsm_ptr self, bdd_ptr states) {
    DdHeld yes(self->dd, bdd_true(self->dd));
    return BddFsm_get_constrained_backward_image(self, states, yes.get());
}

bdd_ptr BddFsm_get_weak_backward_image(const BddFsm_ptr self, bdd_ptr states) {
    DDMgr_ptr dd = self->dd;
    // The inputs are kept in the result, which is what separates this from the plain backward
    // image.
    DdHeld image(dd, backward_current(self, states, true));
    if (image.get() == nullptr) {
        DdHeld targets(dd, next_targets(self, states));
        image.reset(BddTrans_get_backward_image_state_input(self->trans, targets.get()));
    }
    return bdd_and(dd, image.get(), self->invar);
}

bdd_ptr BddFsm_get_strong_backward_image(const BddFsm_ptr self, bdd_ptr states) {
    DDMgr_ptr dd = self->dd;
    // The pairs with at least one legal successor do not depend on the argument, so they are
    // computed once and kept in the cache.
    if (self->cache->legal_state_input == nullptr) {
        DdHeld yes(dd, bdd_true(dd));
        self->cache->legal_state_input = BddFsm_get_weak_backward_image(self, yes.get());
    }
    // The complement also contains states outside the invariant, but the weak image intersects its
    // targets with the invariant, so they do not count as ways out.
    DdHeld outside(dd, bdd_not(dd, states));
    DdHeld leaving(dd, BddFsm_get_weak_backward_image(self, outside.get()));
    DdHeld staying(dd, bdd_not(dd, leaving.get()));
    // A pair whose successors are a and b is rejected for the set {a}, because b makes it leaving.
    // A pair with no successor at all is never leaving, so only the cached set keeps it out.
    return bdd_and(dd, staying.get(), self->cache->legal_state_input);
}

bdd_ptr BddFsm_get_k_backward_image(const BddFsm_ptr self, bdd_ptr states, int k) {
    DDMgr_ptr dd = self->dd;
    DdHeld legal(dd, bdd_and(dd, states, self->invar));
    // Only encodings of legal values may count as successors.
    legal.reset(BddEnc_apply_state_frozen_vars_mask_bdd(self->enc, legal.get()));
    DdHeld next(dd, BddEnc_state_var_to_next_state_var(self->enc, legal.get()));
    DdHeld image(dd, BddTrans_get_k_backward_image_state_input(self->trans, next.get(), k));
    // The targets carried no input constraint here, unlike those of the other backward images, so
    // inputs and source states are both restricted after the count.
    return and3(dd, image.get(), self->input, self->invar);
}

bdd_ptr BddFsm_states_inputs_to_states(const BddFsm_ptr self, bdd_ptr states_inputs) {
    DdHeld inputs(self->dd, BddEnc_get_input_vars_cube(self->enc));
    // The inputs are quantified existentially: a state stays when at least one input is paired
    // with it.
    return bdd_forsome(self->dd, states_inputs, inputs.get());
}

bdd_ptr BddFsm_states_inputs_to_inputs(const BddFsm_ptr self, bdd_ptr states_inputs) {
    DdHeld states(self->dd, BddEnc_get_state_frozen_vars_cube(self->enc));
    return bdd_forsome(self->dd, states_inputs, states.get());
}

bdd_ptr BddFsm_states_to_states_get_inputs(const BddFsm_ptr self, bdd_ptr states, bdd_ptr targets) {
    DdHeld pairs(self->dd, BddFsm_get_weak_backward_image(self, targets));
    // The weak image holds the pairs that can reach a target from anywhere, so it is cut to the
    // given states before they are quantified away. An input in the result works from at least one
    // of the states, not necessarily from each.
    pairs.reset(bdd_and(self->dd, pairs.get(), states));
    return BddFsm_states_inputs_to_inputs(self, pairs.get());
}

bdd_ptr BddFsm_get_monolithic_trans_bdd(BddFsm_ptr self) {
    if (self->cache->monolithic_trans == nullptr) {
        return remember(&self->cache->monolithic_trans, BddTrans_get_monolithic_bdd(self->trans));
    }
    return bdd_dup(self->cache->monolithic_trans);
}

bdd_ptr BddFsm_get_states_inputs_constraints(BddFsm_ptr self, bool forward) {
    DDMgr_ptr dd = self->dd;
    // With the option set this may run the whole reachability computation first.
    DdHeld from(dd, opt_use_reachable_states(bdd_fsm_options(self))
                        ? BddFsm_get_reachable_states(self)
                        : bdd_true(dd));
    if (forward) {
        return BddFsm_get_forward_image_states_inputs(self, from.get());
    }
    // The pairs are taken straight from the relation; neither the invariant nor the input
    // constraint is conjoined on this path.
    bdd_ptr current = BddTrans_get_backward_image_state_input_current(self->trans, from.get());
    if (current != nullptr) {
        return current;
    }
    DdHeld next(dd, BddEnc_state_var_to_next_state_var(self->enc, from.get()));
    return BddTrans_get_backward_image_state_input(self->trans, next.get());
}

// Reachability.

bool BddFsm_expand_cached_reachable_states(BddFsm_ptr self, int k, int max_seconds) {
    DDMgr_ptr dd = self->dd;
    BddFsmCache_ptr cache = self->cache;
    // The CPU time is compared in milliseconds, hence the factor 1000 on the limit below.
    int64_t start = util_cpu_time();
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(bdd_fsm_environment(self), ENV_NODE_MGR);
    Logger_ptr logger = bdd_fsm_logger(self);
    // The layers, newest first.
    node_ptr layers = nullptr;
    int count = 0;
    DdHeld reached(dd, nullptr);
    DdHeld frontier(dd, nullptr);
    if (cache->reachable.diameter <= 0) {
        // No layers are cached yet, so the search starts from the legal initial states. If there
        // are none, no layer is made, the loop is skipped and the search counts as complete with a
        // diameter of 0.
        reached.reset(bdd_and(dd, self->init, self->invar));
        frontier.reset(bdd_dup(reached.get()));
        if (!bdd_is_false(dd, reached.get())) {
            layers = NodeMgr_cons(nodes, (node_ptr)bdd_dup(reached.get()), nullptr);
            count = 1;
        }
    } else {
        if (cache->reachable.computed) {
            return true;
        }
        count = cache->reachable.diameter;
        // Going from the oldest layer to the newest leaves the newest at the head of the list.
        // Each layer gets a new reference, because the list's references are handed over to the
        // cache at the end.
        for (int i = 0; i < count; ++i) {
            layers = NodeMgr_cons(nodes, (node_ptr)bdd_dup(cache->reachable.layers[i]), layers);
        }
        // Layers are cumulative: layer i holds all states reached in at most i steps. The frontier
        // to resume from is therefore the last layer minus the one before; layers {a} and {a, b}
        // give {b}.
        bdd_ptr last = cache->reachable.layers[count - 1];
        reached.reset(bdd_dup(last));
        if (count > 1) {
            DdHeld older(dd, bdd_not(dd, cache->reachable.layers[count - 2]));
            frontier.reset(bdd_and(dd, last, older.get()));
        } else {
            frontier.reset(bdd_dup(last));
        }
    }
    if (verbose_gt(self, 1)) {
        Logger_log(logger, "\ncomputing reachable state space\n");
    }
    // Guards the trimming below: if the loop never runs, as with no initial states, there is no
    // repeated layer to remove.
    bool stepped = false;
    // A negative k is never decremented, so it never reaches 0 and sets no limit, while k = 0 adds
    // nothing. The time is looked at only between steps, so a single long image can overrun it; a
    // limit of 0 seconds allows no step.
    while (!bdd_is_false(dd, frontier.get()) && k != 0 &&
           (max_seconds == -1 || util_cpu_time() - start < (int64_t)max_seconds * 1000)) {
        if (verbose_gt(self, 2)) {
            Logger_log(logger, "  iteration %d: BDD size = %d, frontier size = %d, states = %g\n",
                       count, bdd_size(dd, reached.get()), bdd_size(dd, frontier.get()),
                       BddEnc_count_states_of_bdd(self->enc, reached.get()));
        }
        // Only the frontier is expanded, since the successors of older states are already in the
        // reached set.
        DdHeld image(dd, BddFsm_get_forward_image(self, frontier.get()));
        DdHeld grown(dd, bdd_or(dd, reached.get(), image.get()));
        if (verbose_gt(self, 2)) {
            Logger_log(logger, "  forward step done, size = %d\n", bdd_size(dd, grown.get()));
        }
        DdHeld before(dd, bdd_not(dd, reached.get()));
        // The new frontier is taken against the old reached set, so this has to come before that
        // set is replaced.
        frontier.reset(bdd_and(dd, grown.get(), before.get()));
        if (verbose_gt(self, 2)) {
            Logger_log(logger, "  new frontier computed, size = %d\n",
                       bdd_size(dd, frontier.get()));
        }
        reached.reset(grown.take());
        // A layer is added even if nothing new was found. With a → b and b → b from {a}, the steps
        // give {a}, {a, b} and again {a, b}, and the empty frontier then ends the loop at a count
        // of 3, trimmed to 2 below.
        layers = NodeMgr_cons(nodes, (node_ptr)bdd_dup(reached.get()), layers);
        ++count;
        stepped = true;
        if (k > 0) {
            --k;
        }
    }
    // Completion is known only after a step that finds nothing new. With k = 1 in that example the
    // layers already hold a and b, yet the frontier is {b}, so the result is false until a later
    // call takes one more step.
    bool completed = bdd_is_false(dd, frontier.get());
    if (completed && stepped) {
        // The last layer repeats the one before it.
        node_ptr repeated = layers;
        // The list moves on before its old head is released, as the tail can be read only while
        // the cell exists.
        layers = cdr(layers);
        bdd_free(dd, (bdd_ptr)car(repeated));
        NodeMgr_free_node(nodes, repeated);
        --count;
    }
    // Unfinished layers are stored too, which lets a later call resume where this one stopped.
    BddFsmCache_set_reachables(cache, layers, count, completed);
    if (verbose_gt(self, 1)) {
        Logger_log(logger, "done\n");
    }
    return completed;
}

// The diameter counts all layers in the cache, including those of earlier calls, not just the ones
// added now.
bool BddFsm_compute_reachable(BddFsm_ptr self, int k, int max_seconds, int* diameter) {
    bool completed = BddFsm_expand_cached_reachable_states(self, k, max_seconds);
    *diameter = self->cache->reachable.diameter;
    return completed;
}

bdd_ptr BddFsm_get_reachable_states(BddFsm_ptr self) {
    BddFsmCache_ptr cache = self->cache;
    // An explicitly set result takes precedence, and no layers are computed for it.
    if (cache->reachable.reachable_states != nullptr) {
        return bdd_dup(cache->reachable.reachable_states);
    }
    complete_layers(self);
    // As layers are cumulative, the last one is the whole reachable set. Without layers there was
    // no legal initial state, and the answer is FALSE.
    if (cache->reachable.diameter > 0) {
        return bdd_dup(cache->reachable.layers[cache->reachable.diameter - 1]);
    }
    return bdd_false(self->dd);
}

// This changes what BddFsm_get_reachable_states returns, but distances and the diameter are still
// worked out from the layers.
void BddFsm_set_reachable_states(BddFsm_ptr self, bdd_ptr states) {
    BddFsmCache_set_reachable_states(self->cache, states);
}

// Tells only of an explicitly set result; computed layers do not count here.
bool BddFsm_has_cached_reachable_states(const BddFsm_ptr self) {
    return self->cache->reachable.reachable_states != nullptr;
}

bool BddFsm_get_cached_reachable_states(const BddFsm_ptr self, bdd_ptr** layers, int* count) {
    *layers = self->cache->reachable.layers;
    *count = self->cache->reachable.diameter;
    // The layers handed out belong to the cache and must not be freed by the caller. When the flag
    // is false they may cover only part of the reachable states.
    return self->cache->reachable.computed;
}

void BddFsm_update_cached_reachable_states(BddFsm_ptr self, node_ptr layers, int count,
                                           bool completed) {
    BddFsmCache_set_reachables(self->cache, layers, count, completed);
}

bool BddFsm_reachable_states_computed(const BddFsm_ptr self) {
    return self->cache->reachable.computed;
}

bdd_ptr BddFsm_get_reachable_states_at_distance(BddFsm_ptr self, int distance) {
    DDMgr_ptr dd = self->dd;
    if (distance < 0) {
        return bdd_false(dd);
    }
    complete_layers(self);
    BddFsmCache_ptr cache = self->cache;
    // The diameter is a number of layers, so the greatest valid distance is one less. With layers
    // {a} and {a, b}, distance 1 gives {b} and distance 2 gives FALSE.
    if (distance >= cache->reachable.diameter) {
        return bdd_false(dd);
    }
    if (distance == 0) {
        return bdd_dup(cache->reachable.layers[0]);
    }
    DdHeld older(dd, bdd_not(dd, cache->reachable.layers[distance - 1]));
    return bdd_and(dd, cache->reachable.layers[distance], older.get());
}

int BddFsm_get_distance_of_states(BddFsm_ptr self, bdd_ptr states) {
    DDMgr_ptr dd = self->dd;
    DdHeld legal(dd, bdd_and(dd, states, self->invar));
    complete_layers(self);
    for (int d = 0; d < self->cache->reachable.diameter; ++d) {
        DdHeld ring(dd, BddFsm_get_reachable_states_at_distance(self, d));
        // All the legal states have to lie in one ring: with rings {a} and {b}, the set {a, b}
        // gives -1. A set with no legal state is contained in any ring and gives 0 if there is a
        // layer.
        if (bdd_entailed(dd, legal.get(), ring.get())) {
            return d;
        }
    }
    return -1;
}

int BddFsm_get_minimum_distance_of_states(BddFsm_ptr self, bdd_ptr states) {
    DDMgr_ptr dd = self->dd;
    DdHeld legal(dd, bdd_and(dd, states, self->invar));
    complete_layers(self);
    for (int d = 0; d < self->cache->reachable.diameter; ++d) {
        DdHeld ring(dd, BddFsm_get_reachable_states_at_distance(self, d));
        // One common state is enough here, so {a, b} with rings {a} and {b} gives 0. A set with no
        // legal state meets no ring and gives -1.
        if (bdd_intersected(dd, legal.get(), ring.get())) {
            return d;
        }
    }
    return -1;
}

int BddFsm_get_diameter(BddFsm_ptr self) {
    complete_layers(self);
    // This is the number of layers, one more than the greatest distance of a reachable state.
    return self->cache->reachable.diameter;
}

bdd_ptr BddFsm_get_not_successor_states(BddFsm_ptr self) {
    DDMgr_ptr dd = self->dd;
    if (self->cache->not_successor_states == nullptr) {
        DdHeld yes(dd, bdd_true(dd));
        // The backward image of TRUE holds the legal states with at least one legal successor
        // under a legal input. The rest of the invariant is stuck, whether reachable or not.
        DdHeld with_successor(dd, BddFsm_get_backward_image(self, yes.get()));
        DdHeld without(dd, bdd_not(dd, with_successor.get()));
        return remember(&self->cache->not_successor_states,
                        bdd_and(dd, self->invar, without.get()));
    }
    return bdd_dup(self->cache->not_successor_states);
}

// Looks at every legal state, so an unreachable state without successors is enough to make the
// machine not total. BddFsm_is_deadlock_free asks only about the reachable ones, so a machine can
// be free of deadlocks without being total.
bool BddFsm_is_total(BddFsm_ptr self) {
    DdHeld stuck(self->dd, BddFsm_get_not_successor_states(self));
    return bdd_is_false(self->dd, stuck.get()) != 0;
}

bdd_ptr BddFsm_get_deadlock_states(BddFsm_ptr self) {
    DDMgr_ptr dd = self->dd;
    if (self->cache->deadlock_states == nullptr) {
        // This uses the explicitly set reachable states when there are any, and otherwise may run
        // the whole reachability computation.
        DdHeld reachable(dd, BddFsm_get_reachable_states(self));
        DdHeld stuck(dd, BddFsm_get_not_successor_states(self));
        return remember(&self->cache->deadlock_states, bdd_and(dd, reachable.get(), stuck.get()));
    }
    return bdd_dup(self->cache->deadlock_states);
}

bool BddFsm_is_deadlock_free(BddFsm_ptr self) {
    DdHeld deadlocks(self->dd, BddFsm_get_deadlock_states(self));
    return bdd_is_false(self->dd, deadlocks.get()) != 0;
}

// Products.

void BddFsm_apply_synchronous_product_custom_varsets(BddFsm_ptr self, const BddFsm_ptr other,
                                                     bdd_ptr state_vars_cube,
                                                     bdd_ptr input_vars_cube,
                                                     bdd_ptr next_state_vars_cube) {
    (void)state_vars_cube;
    (void)input_vars_cube;
    (void)next_state_vars_cube;
    // The other machine's sets are conjoined using this machine's manager, so both machines have
    // to live on the same one.
    DDMgr_ptr dd = self->dd;
    bdd_and_accumulate(dd, &self->init, other->init);
    bdd_and_accumulate(dd, &self->invar, other->invar);
    BddTrans_apply_synchronous_product(self->trans, other->trans);
    JusticeList_apply_synchronous_product(self->justice, other->justice);
    CompassionList_apply_synchronous_product(self->compassion, other->compassion);
    // The cache may be shared with copies that are not changed by the product. Resetting it in
    // place would drop their results and later mix theirs with the product's, so the reset is done
    // on a separate copy, which then replaces the shared one.
    BddFsmCache_ptr own = BddFsmCache_hard_copy(self->cache);
    BddFsmCache_reset_not_reusable_fields_after_product(own);
    BddFsmCache_destroy(self->cache);
    self->cache = own;
}

// The product is built in place: self becomes the composed machine, while other stays with the
// caller.
void BddFsm_apply_synchronous_product(BddFsm_ptr self, const BddFsm_ptr other) {
    DDMgr_ptr dd = self->dd;
    DdHeld state(dd, BddEnc_get_state_vars_cube(self->enc));
    DdHeld input(dd, BddEnc_get_input_vars_cube(self->enc));
    DdHeld next(dd, BddEnc_get_next_state_vars_cube(self->enc));
    BddFsm_apply_synchronous_product_custom_varsets(self, other, state.get(), input.get(),
                                                    next.get());
}
