// Counterexamples through the layers of a forward and a backward search.

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd_held.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/mc/mc.h"
#include "core/mc/mc_private.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"

Trace_ptr McPaths::complete_path(BddFsm_ptr fsm, bdd_ptr start, bdd_ptr goal, node_ptr forward,
                                 node_ptr backward, NodeList_ptr symbols, Trace_ptr middle) {
    BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env_, ENV_NODE_MGR);
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env_, ENV_ERROR_MANAGER);
    TraceEntryPoints& traces = EntryPoints_trace();

    // From goal forward, one state of each older backward layer; built newest first.
    McBddList suffix(nodes, dd_);
    if (backward != nullptr) {
        suffix.push(bdd_dup(goal));
        for (node_ptr layer = cdr(backward); layer != nullptr; layer = cdr(layer)) {
            if (car(layer) == nullptr) {
                ErrorMgr_internal_error(errors, "b_list == Nil");
            }
            bdd_ptr current = (bdd_ptr)car(suffix.get());
            DdHeld image(dd_, BddFsm_get_forward_image(fsm, current));
            DdHeld next(dd_, bdd_and(dd_, image.get(), (bdd_ptr)car(layer)));
            if (bdd_is_false(dd_, next.get())) {
                ErrorMgr_internal_error(errors, "Intersection == emptyset");
            }
            DdHeld state(dd_, BddEnc_pick_one_state(enc, next.get()));
            DdHeld inputs(dd_, BddFsm_states_to_states_get_inputs(fsm, current, state.get()));
            suffix.push(BddEnc_pick_one_input(enc, inputs.get()));
            suffix.push(state.take());
        }
        suffix.reverse_in_place();
    }

    // Back from start, one state of each older forward layer; built in time order.
    McBddList prefix(nodes, dd_);
    prefix.push(bdd_dup(start));
    for (node_ptr layer = cdr(forward); layer != nullptr; layer = cdr(layer)) {
        if (car(layer) == nullptr) {
            ErrorMgr_internal_error(errors, "f_list == Nil");
        }
        bdd_ptr current = (bdd_ptr)car(prefix.get());
        DdHeld image(dd_, BddFsm_get_backward_image(fsm, current));
        DdHeld previous(dd_, bdd_and(dd_, image.get(), (bdd_ptr)car(layer)));
        if (bdd_is_false(dd_, previous.get())) {
            ErrorMgr_internal_error(errors, "Intersection == emptyset");
        }
        DdHeld state(dd_, BddEnc_pick_one_state(enc, previous.get()));
        DdHeld inputs(dd_, BddFsm_states_to_states_get_inputs(fsm, state.get(), current));
        prefix.push(BddEnc_pick_one_input(enc, inputs.get()));
        prefix.push(state.take());
    }

    Trace_ptr result = Mc_create_trace_from_bdd_state_input_list(
        enc, symbols, "AG alpha Counterexample", 0, prefix.get());
    Trace_ptr rest = Mc_create_trace_from_bdd_state_input_list(
        enc, symbols, "AG alpha Counterexample", 0, suffix.get());
    if (middle != nullptr) {
        ENTRY_POINT(traces, Trace_concat)(result, &middle);
    }
    if (rest != nullptr) {
        ENTRY_POINT(traces, Trace_concat)(result, &rest);
    }
    return result;
}
