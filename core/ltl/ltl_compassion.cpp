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

// The current-state and input variables, quantified by an image.
bdd_ptr state_input_cube(BddEnc_ptr enc) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld states(dd, BddEnc_get_state_vars_cube(enc));
    DdHeld inputs(dd, BddEnc_get_input_vars_cube(enc));
    return bdd_and(dd, states.get(), inputs.get());
}

// The successors of the states under the relation, over current-state variables; the relation
// may hold input variables.
bdd_ptr image(BddEnc_ptr enc, bdd_ptr states, bdd_ptr trans) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld cube(dd, state_input_cube(enc));
    DdHeld next(dd, bdd_and_abstract(dd, trans, states, cube.get()));
    return BddEnc_next_state_var_to_state_var(enc, next.get());
}

// The predecessors of the states under the relation.
bdd_ptr preimage(BddEnc_ptr enc, bdd_ptr trans, bdd_ptr states) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld next_cube(dd, BddEnc_get_next_state_vars_cube(enc));
    DdHeld inputs(dd, BddEnc_get_input_vars_cube(enc));
    DdHeld cube(dd, bdd_and(dd, next_cube.get(), inputs.get()));
    DdHeld next(dd, BddEnc_state_var_to_next_state_var(enc, states));
    return bdd_and_abstract(dd, trans, next.get(), cube.get());
}

// The transitions between legal states under legal inputs (inputs kept: fairness conditions may
// read them), and the legal initial states.
bdd_ptr relation(BddFsm_ptr fsm, BddEnc_ptr enc) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld trans(dd, BddFsm_get_monolithic_trans_bdd(fsm));
    DdHeld invar(dd, BddFsm_get_state_constraints(fsm));
    DdHeld next_invar(dd, BddEnc_state_var_to_next_state_var(enc, invar.get()));
    DdHeld inputs(dd, BddFsm_get_input_constraints(fsm));
    trans.reset(bdd_and(dd, trans.get(), invar.get()));
    trans.reset(bdd_and(dd, trans.get(), next_invar.get()));
    return bdd_and(dd, trans.get(), inputs.get());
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

// Whether the condition is one on state-input pairs rather than on states.
bool reads_inputs(BddEnc_ptr enc, bdd_ptr condition) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld cube(dd, BddEnc_get_input_vars_cube(enc));
    DdHeld states(dd, bdd_forsome(dd, condition, cube.get()));
    return states.get() != condition;
}

// Whether some justice or compassion condition reads inputs.
bool fairness_reads_inputs(BddFsm_ptr fsm, BddEnc_ptr enc) {
    DDMgr_ptr dd = dd_of(enc);
    JusticeList_ptr justice = BddFsm_get_justice(fsm);
    for (FairnessListIterator_ptr iter = FairnessList_begin(justice);
         !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
        DdHeld p(dd, JusticeList_get_p(justice, iter));
        if (reads_inputs(enc, p.get())) {
            return true;
        }
    }
    CompassionList_ptr compassion = BddFsm_get_compassion(fsm);
    for (FairnessListIterator_ptr iter = FairnessList_begin(compassion);
         !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
        DdHeld p(dd, CompassionList_get_p(compassion, iter));
        DdHeld q(dd, CompassionList_get_q(compassion, iter));
        if (reads_inputs(enc, p.get()) || reads_inputs(enc, q.get())) {
            return true;
        }
    }
    return false;
}

// Where paths that meet the condition go on from, within the states: the states meeting it, or,
// for a condition on state-input pairs, the targets of the transitions from a pair meeting it.
bdd_ptr met_from(BddEnc_ptr enc, bdd_ptr condition, bdd_ptr states, bdd_ptr trans) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld meeting(dd, bdd_and(dd, condition, states));
    if (!reads_inputs(enc, condition)) {
        return meeting.take();
    }
    return image(enc, meeting.get(), trans);
}

// Narrows the states and the relation (transitions into the states) until every fairness step
// leaves both as they are. A compassion condition p on pairs removes the transitions from a pair
// meeting p that no path from q reaches; with conditions on states only the relation is always
// the original one restricted to the states.
void fair_fixpoint(BddFsm_ptr fsm, BddEnc_ptr enc, DdHeld* current, DdHeld* restricted,
                   bool logging) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld old(dd, bdd_false(dd));
    JusticeList_ptr justice = BddFsm_get_justice(fsm);
    CompassionList_ptr compassion = BddFsm_get_compassion(fsm);
    bool dropped = false;
    while (current->get() != old.get() || dropped) {
        old.reset(bdd_dup(current->get()));
        dropped = false;
        for (FairnessListIterator_ptr iter = FairnessList_begin(justice);
             !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
            if (logging) {
                log(enc, "evaluating justice constraint");
            }
            DdHeld p(dd, JusticeList_get_p(justice, iter));
            DdHeld from(dd, met_from(enc, p.get(), current->get(), restricted->get()));
            current->reset(successors(enc, from.get(), restricted->get()));
            restrict_targets(enc, restricted, current->get());
        }
        for (FairnessListIterator_ptr iter = FairnessList_begin(compassion);
             !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
            if (logging) {
                log(enc, "evaluating compassion constraint");
            }
            DdHeld p(dd, CompassionList_get_p(compassion, iter));
            DdHeld q(dd, CompassionList_get_q(compassion, iter));
            DdHeld from(dd, met_from(enc, q.get(), current->get(), restricted->get()));
            DdHeld reached(dd, successors(enc, from.get(), restricted->get()));
            if (!reads_inputs(enc, p.get())) {
                DdHeld not_p(dd, bdd_not(dd, p.get()));
                DdHeld avoiding(dd, bdd_and(dd, current->get(), not_p.get()));
                current->reset(bdd_or(dd, avoiding.get(), reached.get()));
                restrict_targets(enc, restricted, current->get());
                continue;
            }
            DdHeld not_p(dd, bdd_not(dd, p.get()));
            DdHeld kept(dd, bdd_or(dd, not_p.get(), reached.get()));
            DdHeld narrowed(dd, bdd_and(dd, restricted->get(), kept.get()));
            if (narrowed.get() != restricted->get()) {
                dropped = true;
                restricted->reset(narrowed.take());
            }
        }
        // Only the states with a predecessor among them.
        while (true) {
            DdHeld entered(dd, image(enc, current->get(), restricted->get()));
            DdHeld kept(dd, bdd_and(dd, current->get(), entered.get()));
            if (kept.get() == current->get()) {
                break;
            }
            current->reset(kept.take());
        }
    }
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
    fair_fixpoint(fsm, enc, &current, &restricted, true);
    return current.take();
}

namespace {

// A path in time order with the input of each step; a null input is picked at the end from the
// machine's transitions between the two states.
struct Steps {
    std::vector<bdd_ptr> states;
    std::vector<bdd_ptr> inputs;
};

// One input of a transition between the two states under the relation, and the condition.
bdd_ptr input_between(BddEnc_ptr enc, bdd_ptr from, bdd_ptr to, bdd_ptr trans, bdd_ptr condition) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld next(dd, BddEnc_state_var_to_next_state_var(enc, to));
    DdHeld edges(dd, bdd_and(dd, trans, from));
    edges.reset(bdd_and(dd, edges.get(), next.get()));
    edges.reset(bdd_and(dd, edges.get(), condition));
    DdHeld states(dd, BddEnc_get_state_frozen_vars_cube(enc));
    DdHeld next_states(dd, BddEnc_get_next_state_vars_cube(enc));
    DdHeld cube(dd, bdd_and(dd, states.get(), next_states.get()));
    DdHeld inputs(dd, bdd_forsome(dd, edges.get(), cube.get()));
    return BddEnc_pick_one_input(enc, inputs.get());
}

// Appends the path from the last state to the target under the relation (see extend); with
// picked inputs the steps take theirs from the relation.
void extend_steps(BddEnc_ptr enc, Steps* steps, bdd_ptr target, bdd_ptr trans, bool picked) {
    size_t first = steps->states.size();
    extend(enc, &steps->states, target, trans);
    DDMgr_ptr dd = dd_of(enc);
    DdHeld yes(dd, bdd_true(dd));
    for (size_t k = first; k < steps->states.size(); ++k) {
        steps->inputs.push_back(picked ? input_between(enc, steps->states[k - 1], steps->states[k],
                                                       trans, yes.get())
                                       : nullptr);
    }
}

// Whether a step of the path meets the condition on state-input pairs.
bool step_meets(DDMgr_ptr dd, const Steps& steps, bdd_ptr condition) {
    for (size_t k = 0; k < steps.inputs.size(); ++k) {
        DdHeld pair(dd, bdd_and(dd, steps.states[k], steps.inputs[k]));
        if (bdd_intersected(dd, pair.get(), condition)) {
            return true;
        }
    }
    return false;
}

// Extends the path inside the component to a transition from a pair meeting the condition, and
// takes it.
void take_transition(BddEnc_ptr enc, Steps* steps, bdd_ptr condition, bdd_ptr within) {
    DDMgr_ptr dd = dd_of(enc);
    DdHeld edges(dd, bdd_and(dd, within, condition));
    DdHeld next_inputs(dd, BddEnc_get_next_state_vars_cube(enc));
    DdHeld inputs(dd, BddEnc_get_input_vars_cube(enc));
    DdHeld cube(dd, bdd_and(dd, next_inputs.get(), inputs.get()));
    DdHeld sources(dd, bdd_forsome(dd, edges.get(), cube.get()));
    if (!bdd_intersected(dd, steps->states.back(), sources.get())) {
        extend_steps(enc, steps, sources.get(), within, true);
    }
    bdd_ptr from = steps->states.back();
    DdHeld leaving(dd, bdd_and(dd, edges.get(), from));
    DdHeld targets(dd, image(enc, from, leaving.get()));
    bdd_ptr to = BddEnc_pick_one_state(enc, targets.get());
    steps->inputs.push_back(input_between(enc, from, to, within, condition));
    steps->states.push_back(to);
}

// The period's extension that makes it meet the condition inside the component, unless it does.
void meet_in_period(BddEnc_ptr enc, Steps* period, bdd_ptr condition, bdd_ptr component,
                    bdd_ptr within, bool picked) {
    DDMgr_ptr dd = dd_of(enc);
    if (reads_inputs(enc, condition)) {
        if (!step_meets(dd, *period, condition)) {
            take_transition(enc, period, condition, within);
        }
        return;
    }
    if (!meets(dd, period->states, condition)) {
        DdHeld target(dd, bdd_and(dd, component, condition));
        extend_steps(enc, period, target.get(), within, picked);
    }
}

} // namespace

node_ptr witness(BddFsm_ptr fsm, BddEnc_ptr enc, bdd_ptr feasible_states) {
    DDMgr_ptr dd = dd_of(enc);
    NodeMgr_ptr nodes = mc_env_value<NodeMgr_ptr>(env_of(enc), ENV_NODE_MGR);
    DdHeld init(dd, initial_states(fsm, enc));
    DdHeld trans(dd, relation(fsm, enc));
    // With conditions on pairs the fixpoint's relation, whose transitions avoid the pairs that
    // compassion rules out; the loop then takes the inputs of its steps from it.
    const bool picked = fairness_reads_inputs(fsm, enc);
    DdHeld states(dd, bdd_dup(feasible_states));
    DdHeld within(dd, bdd_dup(trans.get()));
    if (picked) {
        restrict_targets(enc, &within, states.get());
        fair_fixpoint(fsm, enc, &states, &within, false);
    }
    within.reset(bdd_and(dd, within.get(), states.get()));
    // A strongly connected set that no other feasible state leads to.
    DdHeld s(dd, BddEnc_pick_one_state(enc, states.get()));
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
    Steps period;
    period.states.push_back(bdd_dup(entry));
    JusticeList_ptr justice = BddFsm_get_justice(fsm);
    for (FairnessListIterator_ptr iter = FairnessList_begin(justice);
         !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
        log(enc, "evaluating ");
        DdHeld p(dd, JusticeList_get_p(justice, iter));
        meet_in_period(enc, &period, p.get(), component.get(), within.get(), picked);
    }
    CompassionList_ptr compassion = BddFsm_get_compassion(fsm);
    for (FairnessListIterator_ptr iter = FairnessList_begin(compassion);
         !FairnessListIterator_is_end(iter); iter = FairnessListIterator_next(iter)) {
        DdHeld p(dd, CompassionList_get_p(compassion, iter));
        DdHeld q(dd, CompassionList_get_q(compassion, iter));
        // Whether the component holds a state, or a transition, meeting p.
        bool p_inside = bdd_intersected(dd, reads_inputs(enc, p.get()) ? within.get()
                                                                        : component.get(),
                                        p.get());
        if (p_inside) {
            meet_in_period(enc, &period, q.get(), component.get(), within.get(), picked);
        }
    }
    extend_steps(enc, &period, entry, within.get(), picked);
    // The lasso: the prefix, then the period after its first state (the prefix's last).
    std::vector<bdd_ptr> lasso = prefix;
    std::vector<bdd_ptr> inputs(prefix.size() - 1, nullptr);
    lasso.insert(lasso.end(), period.states.begin() + 1, period.states.end());
    inputs.insert(inputs.end(), period.inputs.begin(), period.inputs.end());
    bdd_free(dd, period.states.front());
    node_ptr result = nullptr;
    for (size_t k = lasso.size(); k-- > 0;) {
        result = NodeMgr_cons(nodes, (node_ptr)lasso[k], result);
        if (k > 0) {
            bdd_ptr input = inputs[k - 1];
            if (input == nullptr) {
                DdHeld choices(dd,
                               BddFsm_states_to_states_get_inputs(fsm, lasso[k - 1], lasso[k]));
                input = BddEnc_pick_one_input(enc, choices.get());
            }
            result = NodeMgr_cons(nodes, (node_ptr)input, result);
        }
    }
    return result;
}
