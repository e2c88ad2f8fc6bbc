// Counterexamples through the layers of a forward and a backward search.

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd_held.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/mc/mc.h"
#include "core/mc/mc_private.h"
#include "core/mc/mc_trace.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"

namespace {

// From the state, one state of each older layer (the list is newest first), each with an input
// of the step between them: successors through a backward search's layers (forward), or
// predecessors through a forward search's. The path is built newest first, so that a walk back
// comes out in time order.
void walk_layers(BrannocEnv_ptr env, BddFsm_ptr fsm, bdd_ptr first, node_ptr layers, bool forward,
                 McBddList* path) {
    BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    path->push(bdd_dup(first));
    for (node_ptr layer = cdr(layers); layer != nullptr; layer = cdr(layer)) {
        if (car(layer) == nullptr) {
            ErrorMgr_internal_error(errors, forward ? "b_list == Nil" : "f_list == Nil");
        }
        bdd_ptr current = (bdd_ptr)car(path->get());
        DdHeld image(dd, forward ? BddFsm_get_forward_image(fsm, current)
                                 : BddFsm_get_backward_image(fsm, current));
        DdHeld within(dd, bdd_and(dd, image.get(), (bdd_ptr)car(layer)));
        if (bdd_is_false(dd, within.get())) {
            ErrorMgr_internal_error(errors, "Intersection == emptyset");
        }
        DdHeld state(dd, BddEnc_pick_one_state(enc, within.get()));
        DdHeld inputs(dd, forward ? BddFsm_states_to_states_get_inputs(fsm, current, state.get())
                                  : BddFsm_states_to_states_get_inputs(fsm, state.get(), current));
        path->push(BddEnc_pick_one_input(enc, inputs.get()));
        path->push(state.take());
    }
}

} // namespace

Trace_ptr McPaths::complete_path(BddFsm_ptr fsm, bdd_ptr start, bdd_ptr goal, node_ptr forward,
                                 node_ptr backward, NodeList_ptr symbols, Trace_ptr middle) {
    BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
    auto nodes = (NodeMgr_ptr)BrannocEnv_get_value(env_, ENV_NODE_MGR);
    McBddList suffix(nodes, dd_);
    if (backward != nullptr) {
        walk_layers(env_, fsm, goal, backward, true, &suffix);
        suffix.reverse_in_place();
    }
    McBddList prefix(nodes, dd_);
    walk_layers(env_, fsm, start, forward, false, &prefix);

    Trace_ptr result = Mc_create_trace_from_bdd_state_input_list(
        enc, symbols, "AG alpha Counterexample", TRACE_TYPE_CNTEXAMPLE, prefix.get());
    Trace_ptr rest = Mc_create_trace_from_bdd_state_input_list(
        enc, symbols, "AG alpha Counterexample", TRACE_TYPE_CNTEXAMPLE, suffix.get());
    TraceEntryPoints& traces = EntryPoints_trace();
    if (middle != nullptr) {
        ENTRY_POINT(traces, Trace_concat)(result, &middle);
    }
    if (rest != nullptr) {
        ENTRY_POINT(traces, Trace_concat)(result, &rest);
    }
    return result;
}
