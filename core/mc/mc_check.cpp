// The CTL and COMPUTE checks of properties, their verdict lines and the PSL entry points.

#include "core/mc/mc.h"
#include "core/mc/mc_explain.h"
#include "core/mc/mc_private.h"
#include "core/mc/mc_trace.h"

#include "core/compile/cmp_struct.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/trans/trans.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/output_stream.h"
#include "core/utils/stream_mgr.h"

#include <string>

namespace {

// Decides CTL, COMPUTE and PSL properties, printing the outcome for the first two and storing it
// in the property. The CTL and COMPUTE checks follow one path: gather the environment's services
// here, obtain the property's machine, evaluate the core formula, print the line and record the
// result. A false CTL property goes on to a counterexample, grown from a violating initial state,
// registered with the trace manager and linked to the property by its id. PSL properties are
// handed to the property's own verification, with raised errors turned into a return code.
struct CheckEnv {
    explicit CheckEnv(BrannocEnv_ptr env)
        : env(env), opts(mc_env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER)),
          streams(mc_env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER)),
          logger(mc_env_value<Logger_ptr>(env, ENV_LOGGER)),
          errors(mc_env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER)) {}

    void log_evaluating(Prop_ptr prop) const {
        if (opt_verbose_level_gt(opts, 0)) {
            Logger_log(logger, "evaluating ");
            print_spec(Logger_get_ostream(logger), prop, get_prop_print_method(opts));
            Logger_log(logger, "\n");
        }
    }

    // Plain pointers looked up at construction; the struct has no destructor, so it releases none
    // of them.
    BrannocEnv_ptr env;
    OptsHandler_ptr opts;
    StreamMgr_ptr streams;
    Logger_ptr logger;
    ErrorMgr_ptr errors;
};

// The symbols a counterexample of the property shows: those of its scalar machine, or of the
// environment's.
NodeList_ptr trace_symbols(BrannocEnv_ptr env, Prop_ptr prop) {
    SexpFsm_ptr fsm = MC_PROP(Prop_get_scalar_sexp_fsm)(prop);
    if (fsm == nullptr) {
        fsm = mc_env_value<SexpFsm_ptr>(env, ENV_SEXP_FSM);
    }
    return SexpFsm_get_symbols_list(fsm);
}

// Expects a non-empty bad_initial, since one state is picked from it as the start of the path. The
// caller has already printed "is false" and stored the status, so a failure in here does not lose
// the verdict.
void build_counterexample(const CheckEnv& c, Prop_ptr prop, BddFsm_ptr fsm, BddEnc_ptr enc,
                          bdd_ptr bad_initial, node_ptr formula) {
    NodeMgr_ptr nodes = mc_env_value<NodeMgr_ptr>(c.env, ENV_NODE_MGR);
    node_ptr start = NodeMgr_cons(nodes, (node_ptr)BddEnc_pick_one_state(enc, bad_initial),
                                  nullptr);
    // The null context is the one the formula was evaluated in, so its names resolve alike in both
    // places.
    node_ptr explained = explain(fsm, enc, start, formula, nullptr);
    // The trace is built from a list that begins with the initial state, hence the reversal. When
    // explain has nothing to add, the path is the start state alone.
    node_ptr path = reverse(explained != nullptr ? explained : start);
    std::string description = std::string(MC_PROP(Prop_get_type_as_string)(prop)) +
                              " Counterexample";
    Trace_ptr trace = Mc_create_trace_from_bdd_state_input_list(
        enc, trace_symbols(c.env, prop), description.c_str(), TRACE_TYPE_CNTEXAMPLE, path);
    // The path can be released only now, because the trace is built from its states.
    mc_path_free_until(enc, path, nullptr);
    StreamMgr_print_output(c.streams, "-- as demonstrated by the following execution sequence\n");
    TraceMgr_ptr traces = mc_env_value<TraceMgr_ptr>(c.env, ENV_TRACE_MGR);
    TraceMgr_register_trace(traces, trace);
    // A trace that cannot be printed fails the check; the printing has reported why.
    if (TraceMgr_execute_plugin(traces, nullptr, -1, -1) != 0) {
        ErrorMgr_long_jmp(c.errors);
    }
    // Reached only when the trace was printed; after a printing failure the property keeps its
    // false status but gets no trace number from here.
    MC_PROP(Prop_set_trace)(prop, Trace_get_id(trace));
}

} // namespace

void print_spec(OStream_ptr stream, Prop_ptr prop, int print_method) {
    OStream_printf(stream, "specification ");
    MC_PROP(Prop_print)(prop, stream, print_method);
    OStream_printf(stream, " ");
}

void print_compute(OStream_ptr stream, Prop_ptr prop, int print_method) {
    OStream_printf(stream, "the result of ");
    MC_PROP(Prop_print)(prop, stream, print_method);
}

// A property is false when some initial state is fair, meets the state constraints and lies
// outside the satisfying set. With initial states s0 and s1 and only s0 satisfying, the verdict is
// false if s1 is fair and within the constraints, but true if s1 has no fair path.
void Mc_CheckCTLSpec(BrannocEnv_ptr env, Prop_ptr prop) {
    CheckEnv c(env);
    c.log_evaluating(prop);
    BddFsm_ptr fsm = MC_PROP(Prop_compute_ground_bdd_fsm)(env, prop);
    BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    node_ptr formula = MC_PROP(Prop_get_expr_core)(prop);
    DdHeld satisfying(dd, eval_ctl_spec(fsm, enc, formula, nullptr));
    DdHeld constraints(dd, BddFsm_get_state_constraints(fsm));
    DdHeld violating(dd, bdd_not(dd, satisfying.get()));
    DdHeld bad(dd, bdd_and(dd, constraints.get(), violating.get()));
    DdHeld fair(dd, BddFsm_get_fair_states(fsm));
    // With no fair states the intersections below are empty, so any formula is reported true; the
    // warning tells the user that this verdict is vacuous.
    if (bdd_is_false(dd, fair.get())) {
        ErrorMgr_warning_fsm_fairness_empty(c.errors);
    }
    // The new conjunction is computed from the old set before reset replaces it.
    bad.reset(bdd_and(dd, bad.get(), fair.get()));
    DdHeld init(dd, BddFsm_get_init(fsm));
    DdHeld bad_initial(dd, bdd_and(dd, init.get(), bad.get()));
    OStream_ptr out = StreamMgr_get_output_ostream(c.streams);
    OStream_printf(out, "-- ");
    print_spec(out, prop, get_prop_print_method(c.opts));
    if (bdd_is_false(dd, bad_initial.get())) {
        OStream_printf(out, "is true\n");
        MC_PROP(Prop_set_status)(prop, MC_PROP_TRUE);
        return;
    }
    OStream_printf(out, "is false\n");
    MC_PROP(Prop_set_status)(prop, MC_PROP_FALSE);
    if (opt_counter_examples(c.opts)) {
        build_counterexample(c, prop, fsm, enc, bad_initial.get(), formula);
    }
}

// Distances are zero or more, which leaves the negative results free as markers: 3 prints "is 3",
// while -1 and -2 select the wording for infinity and undefined.
void Mc_CheckCompute(BrannocEnv_ptr env, Prop_ptr prop) {
    CheckEnv c(env);
    c.log_evaluating(prop);
    BddFsm_ptr fsm = MC_PROP(Prop_compute_ground_bdd_fsm)(env, prop);
    BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    DdHeld reachable(dd, BddFsm_get_reachable_states(fsm));
    int result = eval_compute(fsm, enc, MC_PROP(Prop_get_expr_core)(prop), nullptr);
    OStream_ptr out = StreamMgr_get_output_ostream(c.streams);
    OStream_printf(out, "-- ");
    print_compute(out, prop, get_prop_print_method(c.opts));
    if (result == -1) {
        OStream_printf(out, "is infinity\n");
        MC_PROP(Prop_set_number_infinite)(prop);
    } else if (result == -2) {
        OStream_printf(out, "is undefined\n");
        MC_PROP(Prop_set_number_undefined)(prop);
    } else {
        OStream_printf(out, "is %d\n", result);
        MC_PROP(Prop_set_number)(prop, result);
    }
    // The same status covers all three outcomes; which one it was is told by the number setters
    // above.
    MC_PROP(Prop_set_status)(prop, MC_PROP_NUMBER);
    StreamMgr_flush_streams(c.streams);
}

// A return of 0 means that verification ran to its end without a caught error, not that the
// property holds: the verdict is not consulted here. Without a built model or the cone of
// influence option, nothing is verified and the user is told which command to run.
int Mc_check_psl_property(BrannocEnv_ptr env, Prop_ptr prop) {
    CheckEnv c(env);
    if (cmp_struct_get_build_model(cmps) != 0 || opt_cone_of_influence(c.opts)) {
        ErrorMgr_new_long_jmp(c.errors);
        try {
            MC_PROP(Prop_verify)(prop);
            ErrorMgr_cancel_long_jmp(c.errors);
        } catch (const BrannocError&) {
            return 1;
        }
        return 0;
    }
    const char* method = TransType_to_string((TransType)get_partition_method(c.opts));
    StreamMgr_print_error(c.streams, "The current partition method %s has not yet be computed.\n",
                          method);
    StreamMgr_print_error(c.streams,
                          "Use \t \"build_model -f -m %s\"\nto build the transition relation.\n",
                          method);
    return 1;
}

// An explicit index must name an existing PSL property, otherwise the result is 1 with no message.
// The LTL fragment test applies only to the walk over the database, so an indexed property outside
// it is still passed on.
int Mc_check_psl_spec(BrannocEnv_ptr env, int index) {
    PropDb_ptr db = mc_env_value<PropDb_ptr>(env, ENV_PROP_DB);
    if (index != -1) {
        Prop_ptr prop = MC_PROP(PropDb_get_prop_at_index)(db, index);
        if (prop == nullptr || MC_PROP(Prop_check_type)(prop, MC_PROP_PSL) != 0) {
            return 1;
        }
        return Mc_check_psl_property(env, prop);
    }
    lsList props = MC_PROP(PropDb_prepare_prop_list)(db, MC_PROP_PSL);
    int result = 0;
    lsGen gen = lsStart(props);
    lsGeneric item;
    // The result is tested first, so a failure stops the walk before another item is fetched.
    // Properties outside the fragment are skipped and leave the result alone; an empty list gives
    // 0.
    while (result == 0 && lsNext(gen, &item, nullptr) == LS_OK) {
        Prop_ptr prop = (Prop_ptr)item;
        if (MC_PROP(Prop_is_psl_ltl)(prop)) {
            result = Mc_check_psl_property(env, prop);
        }
    }
    lsFinish(gen);
    // The generator is finished before its list is destroyed. The null destructor frees the list
    // cells but not the properties they point to.
    lsDestroy(props, nullptr);
    return result;
}
