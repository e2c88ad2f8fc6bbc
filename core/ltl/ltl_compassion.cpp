// Fair paths under justice and compassion over the monolithic transition relation: the feasible
// states and a fair lasso through them.

#include "core/ltl/ltl.h"

#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/mc/mc_private.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"

#include <vector>

namespace {

DDMgr_ptr dd_of(BddEnc_ptr enc) {
    return BddEnc_get_dd_manager(enc);
}

BrannocEnv_ptr env_of(BddEnc_ptr enc) {
    return EnvObject_get_environment(ENV_OBJECT(dd_of(enc)));
}

bool verbose(BddEnc_ptr enc) {
    return opt_verbose_level_gt(mc_env_value<OptsHandler_ptr>(env_of(enc), ENV_OPTS_HANDLER), 0);
}

void log(BddEnc_ptr enc, const char* text) {
    if (verbose(enc)) {
        Logger_ptr logger = mc_env_value<Logger_ptr>(env_of(enc), ENV_LOGGER);
        Logger_log(logger, "%s", text);
        Logger_log(logger, "\n");
    }
}

// The successors of the states under the relation, over current-state variables.
bdd_ptr image(BddEnc_ptr enc, bdd_ptr states, bdd_ptr trans) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld cube(dd, BddEnc_get_state_vars_cube(enc));
    DdHeld next(dd, bdd_and_abstract(dd, trans, states, cube.get()));
    return BddEnc_next_state_var_to_state_var(enc, next.get());
}

// The predecessors of the states under the relation.
bdd_ptr preimage(BddEnc_ptr enc, bdd_ptr trans, bdd_ptr states) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld cube(dd, BddEnc_get_next_state_vars_cube(enc));
    DdHeld next(dd, BddEnc_state_var_to_next_state_var(enc, states));
    return bdd_and_abstract(dd, trans, next.get(), cube.get());
}

// The transitions between legal states, inputs quantified away, and the legal initial states.
bdd_ptr relation(BddFsm_ptr fsm, BddEnc_ptr enc) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld trans(dd, BddFsm_get_monolithic_trans_bdd(fsm));
    DdHeld invar(dd, BddFsm_get_state_constraints(fsm));
    DdHeld next_invar(dd, BddEnc_state_var_to_next_state_var(enc, invar.get()));
    DdHeld inputs(dd, BddFsm_get_input_constraints(fsm));
    trans.reset(bdd_and(dd, trans.get(), invar.get()));
    trans.reset(bdd_and(dd, trans.get(), next_invar.get()));
    trans.reset(bdd_and(dd, trans.get(), inputs.get()));
    DdHeld cube(dd, BddEnc_get_input_vars_cube(enc));
    return bdd_forsome(dd, trans.get(), cube.get());
}

bdd_ptr initial_states(BddFsm_ptr fsm, BddEnc_ptr enc) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld init(dd, BddFsm_get_init(fsm));
    DdHeld invar(dd, BddFsm_get_state_constraints(fsm));
    return bdd_and(dd, init.get(), invar.get());
}

// The relation restricted to transitions into the states.
void restrict_targets(BddEnc_ptr enc, DdHeld* trans, bdd_ptr states) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld next(dd, BddEnc_state_var_to_next_state_var(enc, states));
    trans->reset(bdd_and(dd, trans->get(), next.get()));
}

// The states of a list in time order, from a path list given target end first.
std::vector<bdd_ptr> in_time_order(node_ptr list) {
    std::vector<bdd_ptr> states;
    for (node_ptr cell = list; cell != nullptr; cell = cdr(cell)) {
        states.insert(states.begin(), (bdd_ptr)car(cell));
    }
    return states;
}

// Appends the path from the last state of the states to the target, without its first state
// (the last one already there): every step of the result is a transition.
void extend(BddEnc_ptr enc, std::vector<bdd_ptr>* states, bdd_ptr target, bdd_ptr trans) {
    NodeMgr_ptr nodes = mc_env_value<NodeMgr_ptr>(env_of(enc), ENV_NODE_MGR);
    node_ptr found = path(enc, states->back(), target, trans);
    if (found == nullptr) {
        ErrorMgr_internal_error(mc_env_value<ErrorMgr_ptr>(env_of(enc), ENV_ERROR_MANAGER),
                                "witness: no path inside the fair component");
    }
    std::vector<bdd_ptr> piece = in_time_order(found);
    free_list(nodes, found);
    bdd_free(dd_of(enc), piece.front());
    states->insert(states->end(), piece.begin() + 1, piece.end());
}

bool meets(DDMgr_ptr dd, const std::vector<bdd_ptr>& states, bdd_ptr set) {
    for (bdd_ptr s : states) {
        if (bdd_intersected(dd, s, set)) {
            return true;
        }
    }
    return false;
}

} // namespace

bdd_ptr successors(BddEnc_ptr enc, bdd_ptr states, bdd_ptr trans) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld y(dd, bdd_dup(states));
    while (true) {
        DdHeld next(dd, image(enc, y.get(), trans));
        DdHeld grown(dd, bdd_or(dd, y.get(), next.get()));
        if (grown.get() == y.get()) {
            return y.take();
        }
        y.reset(grown.take());
    }
}

bdd_ptr predecessors(BddEnc_ptr enc, bdd_ptr trans, bdd_ptr states) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld y(dd, bdd_dup(states));
    while (true) {
        DdHeld previous(dd, preimage(enc, trans, y.get()));
        DdHeld grown(dd, bdd_or(dd, y.get(), previous.get()));
        if (grown.get() == y.get()) {
            return y.take();
        }
        y.reset(grown.take());
    }
}

node_ptr path(BddEnc_ptr enc, bdd_ptr source, bdd_ptr target, bdd_ptr trans) {
    DDMgr_ptr dd = dd_of(enc);
    NodeMgr_ptr nodes = mc_env_value<NodeMgr_ptr>(env_of(enc), ENV_NODE_MGR);
    // The first backward layer from the target that meets the states; null when the layers
    // repeat without meeting them.
    auto layer_meeting = [&](bdd_ptr states) -> bdd_ptr {
        DdHeld layer(dd, preimage(enc, trans, target));
        DdHeld seen(dd, bdd_dup(layer.get()));
        while (!bdd_intersected(dd, layer.get(), states)) {
            layer.reset(preimage(enc, trans, layer.get()));
            DdHeld grown(dd, bdd_or(dd, seen.get(), layer.get()));
            if (grown.get() == seen.get()) {
                return nullptr;
            }
            seen.reset(grown.take());
        }
        return layer.take();
    };
    DdHeld layer(dd, layer_meeting(source));
    if (layer.get() == nullptr) {
        return nullptr;
    }
    DdHeld start(dd, bdd_and(dd, source, layer.get()));
    bdd_ptr x = BddEnc_pick_one_state(enc, start.get());
    node_ptr list = NodeMgr_cons(nodes, (node_ptr)x, nullptr);
    DdHeld reached(dd, image(enc, x, trans));
    while (!bdd_intersected(dd, reached.get(), target)) {
        layer.reset(layer_meeting(reached.get()));
        DdHeld candidates(dd, bdd_and(dd, reached.get(), layer.get()));
        bdd_ptr y = BddEnc_pick_one_state(enc, candidates.get());
        list = NodeMgr_cons(nodes, (node_ptr)y, list);
        reached.reset(image(enc, y, trans));
    }
    DdHeld end(dd, bdd_and(dd, reached.get(), target));
    return NodeMgr_cons(nodes, (node_ptr)BddEnc_pick_one_state(enc, end.get()), list);
}

bdd_ptr feasible(BddFsm_ptr fsm, BddEnc_ptr enc) {
    DDMgr_ptr dd = dd_of(enc);
    if (verbose(enc)) {
        Logger_ptr logger = mc_env_value<Logger_ptr>(env_of(enc), ENV_LOGGER);
        Logger_log(logger, "checking feasability...");
        Logger_log(logger, "\n");
    }
    DdHeld init(dd, initial_states(fsm, enc));
    DdHeld restricted(dd, relation(fsm, enc));
    DdHeld current(dd, successors(enc, init.get(), restricted.get()));
    DdHeld old(dd, bdd_false(dd));
    JusticeList_ptr justice = BddFsm_get_justice(fsm);
    CompassionList_ptr compassion = BddFsm_get_compassion(fsm);
    while (current.get() != old.get()) {
        old.reset(bdd_dup(current.get()));
        for (FairnessListIterator_ptr iter = FairnessList_begin(justice);
             !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
            log(enc, "evaluating justice constraint");
            DdHeld p(dd, JusticeList_get_p(justice, iter));
            DdHeld from(dd, bdd_and(dd, p.get(), current.get()));
            current.reset(successors(enc, from.get(), restricted.get()));
            restrict_targets(enc, &restricted, current.get());
        }
        for (FairnessListIterator_ptr iter = FairnessList_begin(compassion);
             !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
            log(enc, "evaluating compassion constraint");
            DdHeld p(dd, CompassionList_get_p(compassion, iter));
            DdHeld q(dd, CompassionList_get_q(compassion, iter));
            DdHeld not_p(dd, bdd_not(dd, p.get()));
            DdHeld avoiding(dd, bdd_and(dd, current.get(), not_p.get()));
            DdHeld from(dd, bdd_and(dd, q.get(), current.get()));
            DdHeld reached(dd, successors(enc, from.get(), restricted.get()));
            current.reset(bdd_or(dd, avoiding.get(), reached.get()));
            restrict_targets(enc, &restricted, current.get());
        }
        // Only the states with a predecessor among them.
        while (true) {
            DdHeld entered(dd, image(enc, current.get(), restricted.get()));
            DdHeld kept(dd, bdd_and(dd, current.get(), entered.get()));
            if (kept.get() == current.get()) {
                break;
            }
            current.reset(kept.take());
        }
    }
    return current.take();
}

node_ptr witness(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr feasible_states) {
    DDMgr_ptr dd = dd_of(enc);
    NodeMgr_ptr nodes = mc_env_value<NodeMgr_ptr>(env_of(enc), ENV_NODE_MGR);
    DdHeld init(dd, initial_states(fsm, enc));
    DdHeld trans(dd, relation(fsm, enc));
    DdHeld within(dd, bdd_and(dd, trans.get(), feasible_states));
    // A strongly connected set that no other feasible state leads to.
    DdHeld s(dd, BddEnc_pick_one_state(enc, feasible_states));
    DdHeld forward(dd, nullptr);
    DdHeld backward(dd, nullptr);
    while (true) {
        forward.reset(successors(enc, s.get(), within.get()));
        backward.reset(predecessors(enc, within.get(), s.get()));
        DdHeld outside(dd, bdd_not(dd, forward.get()));
        DdHeld above(dd, bdd_and(dd, backward.get(), outside.get()));
        if (bdd_is_false(dd, above.get())) {
            break;
        }
        s.reset(BddEnc_pick_one_state(enc, above.get()));
    }
    DdHeld component(dd, bdd_and(dd, forward.get(), backward.get()));
    DdHeld next_component(dd, BddEnc_state_var_to_next_state_var(enc, component.get()));
    within.reset(bdd_and(dd, within.get(), component.get()));
    within.reset(bdd_and(dd, within.get(), next_component.get()));

    node_ptr to_component = path(enc, init.get(), component.get(), trans.get());
    std::vector<bdd_ptr> prefix = in_time_order(to_component);
    free_list(nodes, to_component);
    bdd_ptr entry = prefix.back();
    std::vector<bdd_ptr> period = {bdd_dup(entry)};
    JusticeList_ptr justice = BddFsm_get_justice(fsm);
    for (FairnessListIterator_ptr iter = FairnessList_begin(justice);
         !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
        log(enc, "evaluating ");
        DdHeld p(dd, JusticeList_get_p(justice, iter));
        if (!meets(dd, period, p.get())) {
            DdHeld target(dd, bdd_and(dd, component.get(), p.get()));
            extend(enc, &period, target.get(), within.get());
        }
    }
    CompassionList_ptr compassion = BddFsm_get_compassion(fsm);
    for (FairnessListIterator_ptr iter = FairnessList_begin(compassion);
         !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
        DdHeld p(dd, CompassionList_get_p(compassion, iter));
        DdHeld q(dd, CompassionList_get_q(compassion, iter));
        if (!meets(dd, period, q.get()) && bdd_intersected(dd, component.get(), p.get())) {
            DdHeld target(dd, bdd_and(dd, component.get(), q.get()));
            extend(enc, &period, target.get(), within.get());
        }
    }
    extend(enc, &period, entry, within.get());
    // The lasso: the prefix, then the period after its first state (the prefix's last).
    std::vector<bdd_ptr> lasso = prefix;
    lasso.insert(lasso.end(), period.begin() + 1, period.end());
    bdd_free(dd, period.front());
    node_ptr result = nullptr;
    for (size_t k = lasso.size(); k-- > 0;) {
        result = NodeMgr_cons(nodes, (node_ptr)lasso[k], result);
        if (k > 0) {
            DdHeld inputs(dd, BddFsm_states_to_states_get_inputs(fsm, lasso[k - 1], lasso[k]));
            result = NodeMgr_cons(nodes, (node_ptr)BddEnc_pick_one_input(enc, inputs.get()),
                                  result);
        }
    }
    return result;
}
