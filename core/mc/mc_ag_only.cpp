// The AG-only check: AG p, p without temporal operators, tested against the reachable states,
// with a shortest counterexample.

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd_held.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/mc/mc.h"
#include "core/mc/mc_private.h"
#include "core/mc/mc_trace.h"
#include "core/node/node.h"
#include "core/opt/opt.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"

namespace {

// Whether the formula has no temporal operator; an AG counts towards the limit of one.
bool is_state_formula(node_ptr f, int* ag_count) {
    if (f == nullptr) {
        return true;
    }
    switch (node_get_type(f)) {
    case CONTEXT:
        return is_state_formula(cdr(f), ag_count);
    case AND:
    case OR:
    case XOR:
    case XNOR:
    case IFF:
    case IMPLIES:
        return is_state_formula(car(f), ag_count) && is_state_formula(cdr(f), ag_count);
    case NOT:
        return is_state_formula(car(f), ag_count);
    case AG:
        ++*ag_count;
        return false;
    case EU:
    case AU:
    case EBU:
    case ABU:
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case EBF:
    case EBG:
    case ABF:
    case ABG:
        return false;
    default:
        return true;
    }
}

// What the check decides: conjunctions (in contexts) of a single AG over a state formula. AG
// under a negation or a disjunction, and a conjunct without AG, would be answered false whether
// or not they hold, so they are refused like two AG operators.
bool is_AG_only_formula_recur(node_ptr f, int* ag_count) {
    if (f == nullptr) {
        return false;
    }
    switch (node_get_type(f)) {
    case CONTEXT:
        return is_AG_only_formula_recur(cdr(f), ag_count);
    case AND:
        return is_AG_only_formula_recur(car(f), ag_count) &&
               is_AG_only_formula_recur(cdr(f), ag_count);
    case AG:
        ++*ag_count;
        return *ag_count <= 1 && is_state_formula(car(f), ag_count);
    default:
        return false;
    }
}

// A shortest path from an initial state to a bad state, or null when none is reachable.
node_ptr make_AG_counterexample(BrannocEnv_ptr env, BddFsm_ptr fsm, bdd_ptr bad) {
    BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    int distance = BddFsm_get_minimum_distance_of_states(fsm, bad);
    if (distance == -1) {
        return nullptr;
    }
    McBddList path((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR), dd);
    DdHeld ring(dd, BddFsm_get_reachable_states_at_distance(fsm, distance));
    DdHeld nearest(dd, bdd_and(dd, bad, ring.get()));
    path.push(BddEnc_pick_one_state(enc, nearest.get()));
    for (int k = distance - 1; k >= 0; --k) {
        bdd_ptr current = (bdd_ptr)car(path.get());
        DdHeld image(dd, BddFsm_get_backward_image(fsm, current));
        DdHeld layer(dd, BddFsm_get_reachable_states_at_distance(fsm, k));
        DdHeld previous(dd, bdd_and(dd, image.get(), layer.get()));
        DdHeld state(dd, BddEnc_pick_one_state(enc, previous.get()));
        DdHeld inputs(dd, BddFsm_states_to_states_get_inputs(fsm, state.get(), current));
        path.push(BddEnc_pick_one_input(enc, inputs.get()));
        path.push(state.take());
    }
    return path.take();
}

bool check_AG_only(BrannocEnv_ptr env, BddFsm_ptr fsm, BddEnc_ptr enc, node_ptr formula,
                   node_ptr context, NodeList_ptr symbols, Trace_ptr* trace_out) {
    if (formula == nullptr) {
        return false;
    }
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    switch (node_get_type(formula)) {
    case CONTEXT:
        return check_AG_only(env, fsm, enc, cdr(formula), car(formula), symbols, trace_out);
    case AND:
        return check_AG_only(env, fsm, enc, car(formula), context, symbols, trace_out) &&
               check_AG_only(env, fsm, enc, cdr(formula), context, symbols, trace_out);
    case AG: {
        // The operand has no temporal operator: its states are those of the plain encoding.
        DdHeld holds(dd, BddEnc_expr_to_bdd(enc, car(formula), context));
        DdHeld violates(dd, bdd_not(dd, holds.get()));
        DdHeld reachable(dd, BddFsm_get_reachable_states(fsm));
        DdHeld constraints(dd, BddFsm_get_state_constraints(fsm));
        DdHeld legal(dd, bdd_and(dd, reachable.get(), constraints.get()));
        DdHeld bad(dd, bdd_and(dd, legal.get(), violates.get()));
        if (bdd_is_false(dd, bad.get())) {
            return true;
        }
        if (opt_counter_examples((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER))) {
            McBddList path((NodeMgr_ptr)BrannocEnv_get_value(env, ENV_NODE_MGR), dd);
            path.adopt(make_AG_counterexample(env, fsm, bad.get()));
            *trace_out = Mc_create_trace_from_bdd_state_input_list(
                enc, symbols, "AG Only counterexample", TRACE_TYPE_CNTEXAMPLE, path.get());
        }
        return false;
    }
    default:
        // The filter lets nothing else through.
        error_unreachable_code();
    }
}

// Whether the reachable states answer as the fair CTL check does: without fairness constraints
// and deadlock states every reachable state has a fair path.
bool reachable_states_are_fair(BddFsm_ptr fsm) {
    if (!FairnessList_is_empty(FAIRNESS_LIST(BddFsm_get_justice(fsm))) ||
        !FairnessList_is_empty(FAIRNESS_LIST(BddFsm_get_compassion(fsm)))) {
        return false;
    }
    DDMgr_ptr dd = BddEnc_get_dd_manager(BddFsm_get_bdd_encoding(fsm));
    DdHeld deadlocks(dd, BddFsm_get_deadlock_states(fsm));
    return bdd_is_false(dd, deadlocks.get());
}

} // namespace

void Mc_CheckAGOnlySpec(BrannocEnv_ptr env, Prop_ptr prop) {
    auto opts = (OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    PropTraceEntryPoints& props = EntryPoints_prop_trace();
    int method = get_prop_print_method(opts);
    if (!reachable_states_are_fair(ENTRY_POINT(props, Prop_compute_ground_bdd_fsm)(env, prop))) {
        Mc_CheckCTLSpec(env, prop);
        return;
    }
    if (opt_verbose_level_gt(opts, 0)) {
        auto logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
        Logger_log(logger, "evaluating ");
        print_spec(Logger_get_ostream(logger), prop, method);
        Logger_log(logger, "\n");
    }
    BddFsm_ptr fsm = ENTRY_POINT(props, Prop_compute_ground_bdd_fsm)(env, prop);
    node_ptr formula = ENTRY_POINT(props, Prop_get_expr_core)(prop);
    int ag_count = 0;
    if (!is_AG_only_formula_recur(formula, &ag_count)) {
        ErrorMgr_warning_non_ag_only_spec(
            (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER), prop);
        return;
    }
    OStream_ptr out = StreamMgr_get_output_ostream(streams);
    OStream_printf(out, "-- ");
    print_spec(out, prop, method);
    SexpFsm_ptr sexp = ENTRY_POINT(props, Prop_get_scalar_sexp_fsm)(prop);
    if (sexp == nullptr) {
        sexp = (SexpFsm_ptr)BrannocEnv_get_value(env, ENV_SEXP_FSM);
    }
    NodeList_ptr symbols = sexp != nullptr ? SexpFsm_get_symbols_list(sexp) : nullptr;
    Trace_ptr trace = nullptr;
    auto enc = (BddEnc_ptr)BrannocEnv_get_value(env, ENV_BDD_ENCODER);
    if (check_AG_only(env, fsm, enc, formula, nullptr, symbols, &trace)) {
        OStream_printf(out, "is true\n");
        ENTRY_POINT(props, Prop_set_status)(prop, 2);
        return;
    }
    OStream_printf(out, "is false\n");
    ENTRY_POINT(props, Prop_set_status)(prop, 3);
    if (trace != nullptr) {
        TraceEntryPoints& traces = EntryPoints_trace();
        auto manager = (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR);
        OStream_printf(out, "-- as demonstrated by the following execution sequence\n");
        ENTRY_POINT(traces, TraceMgr_register_trace)(manager, trace);
        // A trace that cannot be printed fails the check; the printing has reported why.
        if (ENTRY_POINT(traces, TraceMgr_execute_plugin)(manager, nullptr, -1, -1) != 0) {
            ErrorMgr_long_jmp((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER));
        }
        ENTRY_POINT(props, Prop_set_trace)(prop, ENTRY_POINT(traces, Trace_get_id)(trace));
    }
}
