/*
 * Extends one shared trace by asking the SMT solver for successor states. Picking a state comes
 * first and stores a registered trace in the engine; simulation needs that trace, asserts its last
 * state as the starting point and appends what the model gives. Step mode fixes one state at a
 * time, while look-ahead mode unrolls the steps and takes one model at the end. A property becomes
 * a monitor machine whose variables live in a temporary layer, replaced at the next set-up.
 * Feasibility checks only read the trace, through an encoder of their own.
 */
#include "addons/src/addons/zentrov/simulate/zent_simulate.h"

#include "addons/src/addons/zentrov/bmc/zent_bmc_model.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_utils.h"
#include "addons/src/addons/zentrov/models/zent_models.h"
#include "addons/src/addons/zentrov/zentrov.h"
#include "core/bmc/bmc_simulate.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/base/BoolEncClient.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/ltl/ltl.h"
#include "core/ltl/ltl2smv/ltl2smv.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/parser/psl/psl_node.h"
#include "core/prop/Prop.h"
#include "core/simulate/simulate.h"
#include "core/simulate/simulate_prompt.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/trace/TraceUtils.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"
#include "core/utils/olist.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/wff/expr_mgr.h"
#include "zentrov/api/zentrov.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The engine state, one per process.
struct Engine {
    // Borrowed: set from the trace manager or by the setter, and dropped without being destroyed.
    Trace_ptr trace = nullptr;
    // Owned here; destroy_monitor releases it.
    SexpFsm_ptr monitor = nullptr;
    node_ptr monitor_var = nullptr;
    // Null when no monitor has been set up. Set together with the two fields below, so that
    // removal knows which table and encodings to clean.
    SymbLayer_ptr layer = nullptr;
    // Where the layer lives and is committed.
    SymbTable_ptr layer_table = nullptr;
    ZentEnc_ptr layer_enc = nullptr;
};

Engine engine;
// The numbers of the simulation layers made so far, per mode.
int step_layers = 0;
// Kept outside Engine, so init and quit do not restart the numbering.
int look_ahead_layers = 0;

// The cast is unchecked: T has to be the type stored under the key.
template <typename T> T env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

BrannocEnv_ptr env_of(ZentEnc_ptr enc) {
    return EnvObject_get_environment(ENV_OBJECT(ZentEnc_get_bdd_enc(enc)));
}

StreamMgr_ptr streams_of(BrannocEnv_ptr env) {
    return env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
}

OptsHandler_ptr opts_of(BrannocEnv_ptr env) {
    return env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
}

ErrorMgr_ptr errors_of(BrannocEnv_ptr env) {
    return env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
}

TraceMgr_ptr traces_of(BrannocEnv_ptr env) {
    return env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR);
}

SymbTable_ptr table_of(ZentEnc_ptr enc) {
    return BaseEnc_get_symb_table(BASE_ENC(enc));
}

// A missing section of a machine counts as TRUE.
node_ptr or_true(ExprMgr_ptr exprs, node_ptr expr) {
    return expr != nullptr ? expr : ExprMgr_true(exprs);
}

// (INVAR and TRANS) and next(INVAR), untimed.
node_ptr transition_of(ExprMgr_ptr exprs, SexpFsm_ptr fsm) {
    // INVAR is needed on both sides of the step. With INVAR x < 5 and TRANS next(x) = x + 1, the
    // result also demands next(x) < 5, so x = 4 has no successor.
    node_ptr invar = or_true(exprs, SexpFsm_get_invar(fsm));
    return ExprMgr_and(exprs, ExprMgr_and(exprs, invar, or_true(exprs, SexpFsm_get_trans(fsm))),
                       ZentBmc_shift_curr_to_next(exprs, invar));
}

// The frozen and state variables of the step, as a conjunction of equalities.
node_ptr state_of(Trace_ptr trace, TraceIter step) {
    return TraceUtils_fetch_as_sexp(trace, step, TRACE_FILTER_SF_VARS);
}

node_ptr last_state(Trace_ptr trace) {
    return state_of(trace, Trace_last_iter(trace));
}

// Prints the message that a state must be picked first when there is no simulation trace.
bool has_simulation_trace(BrannocEnv_ptr env) {
    if (engine.trace == nullptr) {
        StreamMgr_print_error(streams_of(env), "No simulation trace: pick a state first.\n");
        return false;
    }
    return true;
}

// The constraint flattened with its defines expanded; TRUE for none.
node_ptr flat_constraint(ZentEnc_ptr enc, node_ptr constraint) {
    if (constraint == nullptr) {
        return ExprMgr_true(zent_bmc_exprs(enc));
    }
    return Compile_FlattenSexpExpandDefine(table_of(enc), constraint, nullptr);
}

// K of both modes: the flat constraint, its state variables shifted to the next state when it is
// a simple expression.
node_ptr step_constraint(ZentEnc_ptr enc, node_ptr constraint, bool simple) {
    // Defines are expanded before the shift because the shift moves only symbols that the table
    // knows as state variables; a define's name would stay in the current state.
    node_ptr k = flat_constraint(enc, constraint);
    return simple ? zent_simulate_shift_state_to_next(enc, k) : k;
}

// The simulation layer.

void remove_simulation_layer() {
    if (engine.layer == nullptr) {
        return;
    }
    // Copied first, since the name is still needed for the encodings and belongs to the layer
    // being removed.
    std::string name = SymbLayer_get_name(engine.layer);
    BaseEnc_ptr encodings[3] = {nullptr, nullptr, nullptr};
    if (engine.layer_enc != nullptr) {
        BddEnc_ptr bdd_enc = ZentEnc_get_bdd_enc(engine.layer_enc);
        // Listed in the reverse of the commit order in set_up_monitor: the SMT encoder, then the
        // BDD encoder, then the Boolean one.
        encodings[0] = BASE_ENC(engine.layer_enc);
        encodings[1] = BASE_ENC(bdd_enc);
        encodings[2] = BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc)));
    }
    for (BaseEnc_ptr enc : encodings) {
        // The layer may exist without being committed, for instance when building the tableau
        // threw after the layer was created, so each encoding is asked first.
        if (enc != nullptr && BaseEnc_layer_occurs(enc, name.c_str())) {
            BaseEnc_remove_layer(enc, name.c_str());
        }
    }
    // The symbol table gives up the layer only after the encodings have. Clearing the fields then
    // makes a second call do nothing.
    SymbTable_remove_layer(engine.layer_table, engine.layer);
    engine.layer = nullptr;
    engine.layer_table = nullptr;
    engine.layer_enc = nullptr;
}

// Clears the pointer after the release, so repeated calls are harmless.
void destroy_monitor() {
    if (engine.monitor != nullptr) {
        SexpFsm_destroy(engine.monitor);
        engine.monitor = nullptr;
    }
}

node_ptr make_atom(BrannocEnv_ptr env, const std::string& name) {
    auto nodes = env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    auto strings = env_value<UStringMgr_ptr>(env, ENV_STRING_MGR);
    return NodeMgr_find_node(nodes, ATOM, (node_ptr)UStringMgr_find_string(strings, name.c_str()),
                             nullptr);
}

// The property the monitor follows from the next state on; a new partial property. A SERE
// gets a fresh state variable that marks the end of its match, declared in the layer.
Prop_ptr zent_simulate_rewrite_formula(BrannocEnv_ptr env, Prop_ptr prop, SymbLayer_ptr layer) {
    auto nodes = env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    ExprMgr_ptr exprs = env_value<ExprMgr_ptr>(env, ENV_EXPR_MANAGER);
    PropType kind = Prop_get_type(prop);
    node_ptr formula = Prop_get_expr(prop);
    // Zentrov_simulate wraps every formula other than TRUE in a CONTEXT node, so the cases below
    // must look at the body under it.
    if (formula != nullptr && node_get_type(formula) == CONTEXT) {
        formula = cdr(formula);
    }
    engine.monitor_var = nullptr;
    node_ptr rewritten;
    // TRUE says nothing about any state, so it needs no shift to the next one.
    if (formula == nullptr || ExprMgr_is_true(exprs, formula)) {
        rewritten = ExprMgr_true(exprs);
    } else if (psl_node_is_sere(PslNode_convert_from_node_ptr(formula))) {
        node_ptr end = nullptr;
        // Tries __sere_end_0__, __sere_end_1__ and so on until the layer accepts a name, so a
        // model that already declares one of them causes no clash.
        for (int n = 0;; ++n) {
            end = NodeMgr_find_node(nodes, DOT, nullptr,
                                    make_atom(env, "__sere_end_" + std::to_string(n) + "__"));
            if (SymbLayer_can_declare_var(layer, end)) {
                break;
            }
        }
        SymbLayer_declare_state_var(layer, end, SymbTablePkg_boolean_type(env));
        engine.monitor_var = end;
        PslNode_ptr e = PslNode_convert_from_node_ptr(formula);
        PslNode_ptr s = PslNode_convert_from_node_ptr(end);
        // A leading step that accepts anything delays the match by one: the current state is
        // already fixed in the trace, and the SERE starts at its successor.
        PslNode_ptr start = psl_node_make_sere_concat(
            nodes, psl_node_make_sere_propositional(nodes, psl_node_make_true(nodes)), e);
        // Reads as "the marker is false for any number of steps, then true", which puts the first
        // true marker at the last step of the sequence.
        PslNode_ptr until_end = psl_node_make_sere_concat(
            nodes,
            psl_node_make_sere_star(nodes, psl_node_make_sere_propositional(
                                               nodes, psl_new_node(nodes, NOT, s, nullptr))),
            psl_node_make_sere_propositional(nodes, s));
        // The length-matching conjunction makes both sequences end together. If the SERE takes two
        // steps, the delayed one takes three, and the marker must be 0, 0, 1 along them.
        PslNode_ptr match = psl_node_make_sere_2ampersand(nodes, start, until_end);
        PslNode_ptr implication =
            psl_new_node(nodes, PSL_OP_SUFFIX_OVERLAP,
                         psl_new_node(nodes, COLON, match, psl_node_make_false(nodes)),
                         psl_new_node(nodes, NOT, nullptr, nullptr));
        rewritten = PslNode_convert_to_node_ptr(psl_new_node(nodes, NOT, implication, nullptr));
    } else if (kind == Prop_Psl) {
        // PSL has its own next operator node; the other kinds use the LTL one. Either way the
        // formula is judged from the successor of the current state.
        rewritten = PslNode_convert_to_node_ptr(
            psl_new_node(nodes, PSL_OP_X, PslNode_convert_from_node_ptr(formula), nullptr));
    } else {
        rewritten = NodeMgr_find_node(nodes, X, formula, nullptr);
    }
    // The new property keeps the kind of the original and belongs to the caller, which destroys it
    // once the monitor is built.
    return Prop_create_partial(env, rewritten, kind);
}

// Steps 1 to 5 of the monitor set-up: a fresh layer of the mode, the tableau of the rewritten
// property declared in it, and the layer committed to the encodings.
void set_up_monitor(ZentEnc_ptr enc, Prop_ptr property, int& counter) {
    BrannocEnv_ptr env = env_of(enc);
    // Has to come before the new layer is made. Both modes use the same name prefix with separate
    // counters, so step run 1 and look-ahead run 1 get the same layer name and must not coexist.
    remove_simulation_layer();
    SymbTable_ptr st = table_of(enc);
    ++counter;
    std::string name = ZENT_SIMULATION_LAYER_PREFIX + std::to_string(counter);
    // Recorded in the engine at once, so that if a later step throws, the next set-up or quit can
    // still find and remove the layer.
    engine.layer = SymbTable_create_layer(st, name.c_str(), SYMB_LAYER_POS_DEFAULT);
    engine.layer_table = st;
    engine.layer_enc = enc;
    Prop_ptr rewritten = zent_simulate_rewrite_formula(env, property, engine.layer);
    destroy_monitor();
    // The rewritten property is needed only while the machine is built, so it is destroyed on the
    // failure path as well as on the normal one.
    try {
        engine.monitor = simulate_prop_to_fsm(rewritten, st, engine.layer);
    } catch (...) {
        Prop_destroy(rewritten);
        throw;
    }
    Prop_destroy(rewritten);
    // Commits come last, when the layer already holds the end marker and the tableau's variables.
    // They go from the Boolean encoding up through the BDD encoder to the SMT encoder.
    BddEnc_ptr bdd_enc = ZentEnc_get_bdd_enc(enc);
    BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc))),
                         name.c_str());
    BaseEnc_commit_layer(BASE_ENC(bdd_enc), name.c_str());
    BaseEnc_commit_layer(BASE_ENC(enc), name.c_str());
}

// The candidates of the interactive choice.

// Owns the candidate traces until one is taken.
struct Candidates {
    // A null slot marks a trace that was handed out; the destructor skips it.
    std::vector<Trace_ptr> traces;
    Candidates() = default;
    // Copying is ruled out because two copies would destroy the same traces.
    Candidates(const Candidates&) = delete;
    Candidates& operator=(const Candidates&) = delete;
    ~Candidates() {
        for (Trace_ptr trace : traces) {
            if (trace != nullptr) {
                Trace_destroy(trace);
            }
        }
    }
    // Passes ownership to the caller. The index must be within the list, and a second call for the
    // same index gives null.
    Trace_ptr take(size_t index) {
        Trace_ptr trace = traces[index];
        traces[index] = nullptr;
        return trace;
    }
};

void print_candidates(BrannocEnv_ptr env, const std::vector<Trace_ptr>& candidates,
                      bool in_simulation, bool display_all) {
    StreamMgr_ptr streams = streams_of(env);
    StreamMgr_print_output(streams, "\n***************  AVAILABLE STATES  *************\n");
    // One table is shared by all the candidates, so what is printed for one can depend on those
    // before it. With display_all there is no table to consult.
    hash_ptr printed = display_all ? nullptr : new_assoc();
    for (size_t i = 0; i < candidates.size(); ++i) {
        Trace_ptr trace = candidates[i];
        TraceIter step = Trace_last_iter(trace);
        StreamMgr_print_output(streams, "\n================= State =================\n");
        StreamMgr_print_output(streams, "%d) -------------------------\n", (int)i);
        bmc_simulate_trace_step_print(env, trace, step, TRACE_FILTER_SF_VARS, printed);
        // Inputs are shown only for a next state, where they label the step leading into it; a
        // first state has no such step.
        if (in_simulation && NodeList_get_length(Trace_get_i_vars(trace)) > 0) {
            StreamMgr_print_output(streams, "\nThis state is reachable through:\n");
            bmc_simulate_trace_step_print(env, trace, step, TRACE_FILTER_INPUT_VARS, printed);
        }
        StreamMgr_print_output(streams, "\n");
    }
    if (printed != nullptr) {
        free_assoc(printed);
    }
}

// Lists up to "shown_states" distinct states at the time (0 for a first state, 1 for a next
// one) from the encoder's satisfiable assertions, asks for one and returns it; the others are
// destroyed. The blocking constraints go with the backtrack point.
Trace_ptr choose_interactively(SexpFsm_ptr fsm, ZentEnc_ptr enc, int time, bool display_all) {
    // The caller must have just had a satisfiable answer, because the first candidate is read from
    // the current model before any further check.
    BrannocEnv_ptr env = env_of(enc);
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    NodeList_ptr symbols = SexpFsm_get_symbols_list(fsm);
    int limit = opt_shown_states_level(opts_of(env));
    Candidates candidates;
    candidates.traces.push_back(Zent_create_trace_from_zent_model(
        enc, symbols, TRACE_TYPE_SIMULATION, ZENT_SIMULATION_DESCRIPTION, time));
    // The exclusions below pile up above this point, so the pop after the choice leaves the
    // caller's own assertions as they were.
    ZentEnc_push_backtrack_point(enc);
    // The first candidate is already in the list, so a limit of 3 leads to at most two more
    // checks, and a limit of 1 or less still offers one state.
    while ((int)candidates.traces.size() < limit) {
        Trace_ptr last = candidates.traces.back();
        // Only frozen and state variables are compared, so two models that differ just in their
        // inputs count as the same state. After finding A, not A is asserted; after B, not B as
        // well; when no third state exists, the list is A, B.
        node_ptr excluded = ExprMgr_not(exprs, last_state(last));
        ZentEnc_assert_expr(enc, ZentEnc_expr_to_timed_expr(enc, excluded, time));
        if (ZentEnc_solve(enc) != 1) {
            break;
        }
        candidates.traces.push_back(Zent_create_trace_from_zent_model(
            enc, symbols, TRACE_TYPE_SIMULATION, ZENT_SIMULATION_DESCRIPTION, time));
    }
    print_candidates(env, candidates.traces, time == 1, display_all);
    // Choices are numbered from 0 as printed, so two candidates give 1 as the highest answer.
    int choice = zent_simulate_ask_for_state(streams_of(env), (int)candidates.traces.size() - 1);
    ZentEnc_pop_backtrack_point(enc);
    return candidates.take((size_t)choice);
}

// Expects a piece whose first state is the one the trace ends in. Trace_concat gets the address of
// the local copy, and callers must not use their own pointer after this call.
void append(Trace_ptr piece) {
    Trace_concat(engine.trace, &piece);
}

} // namespace

// Engine state.

void zent_simulate_init(BrannocEnv_ptr env) {
    (void)env;
    // Only clears the pointers and releases nothing, so it belongs before any set-up;
    // zent_simulate_quit does the releasing.
    engine = Engine();
}

void zent_simulate_quit(BrannocEnv_ptr env) {
    (void)env;
    // The trace is just forgotten, while the monitor and its layer, which the engine made itself,
    // are really removed.
    engine.trace = nullptr;
    engine.monitor_var = nullptr;
    destroy_monitor();
    remove_simulation_layer();
}

// Takes no ownership, and the trace set before is not destroyed.
void zent_simulate_set_curr_sim_trace(Trace_ptr trace) {
    engine.trace = trace;
}

Trace_ptr zent_simulate_get_curr_sim_trace() {
    return engine.trace;
}

// Picking a state.

int Zentrov_simulate_pick_state(BrannocEnv_ptr env, TraceMgr_ptr trace_mgr, const char* label,
                                const char* constraint, int mode, bool display_all, bool print) {
    // Returns 0 on success and 1 on failure. A label selects a state of a known trace and then the
    // constraint, mode and display_all are ignored; otherwise a new trace is started from the
    // initial states.
    StreamMgr_ptr streams = streams_of(env);
    int index;
    if (label != nullptr) {
        Simulate_get_new_trace_no_from_label(env, trace_mgr, label, &index);
        if (index == -1) {
            return 1;
        }
        zent_simulate_set_curr_sim_trace(TraceMgr_get_trace_at_index(trace_mgr, index));
    } else {
        ZentEnc_ptr enc = Zent_get_zent_encoding(env);
        if (enc == nullptr) {
            Zentrov_check_if_model_was_built(env, StreamMgr_get_error_stream(streams));
            return 1;
        }
        // Failing up to this point leaves the previous simulation trace in use. Once
        // zent_pick_state_from_constr runs, the previous one is dropped even if no state is found.
        node_ptr parsed = Compile_compile_simpwff_from_string(env, table_of(enc), constraint);
        if (parsed == nullptr) {
            return 1;
        }
        // Flattened here too because the error message below depends on whether the constraint
        // comes down to TRUE.
        node_ptr flat = flat_constraint(enc, parsed);
        index = zent_pick_state_from_constr(env_value<SexpFsm_ptr>(env, ENV_SEXP_FSM), enc, flat,
                                            mode, display_all);
        if (index == -1) {
            StreamMgr_print_error(
                streams, ExprMgr_is_true(zent_bmc_exprs(enc), flat)
                             ? "No trace: initial state is inconsistent\n"
                             : "No trace: constraint and initial state are inconsistent\n");
            return 1;
        }
    }
    // A failing plugin gives 1 although the picked trace is already the current one. The index
    // refers to the environment's trace manager when a constraint was used, so trace_mgr has to be
    // that same manager.
    if (print && TraceMgr_execute_plugin(trace_mgr, nullptr, -1, index) != 0) {
        return 1;
    }
    return 0;
}

int zent_pick_state_from_constr(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr constraint, int mode,
                                bool display_all) {
    // Accepts a null constraint as TRUE. Returns the index of the new trace, or -1 if the solver
    // does not answer satisfiable.
    BrannocEnv_ptr env = env_of(enc);
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    node_ptr start = ExprMgr_and(exprs, or_true(exprs, SexpFsm_get_init(fsm)),
                                 ExprMgr_and(exprs, or_true(exprs, SexpFsm_get_invar(fsm)),
                                             flat_constraint(enc, constraint)));
    // Cleared before the check, so a failed pick leaves no trace and a later simulation reports
    // that a state must be picked.
    zent_simulate_set_curr_sim_trace(nullptr);
    ZentEnc_reset_assertions(enc);
    ZentEnc_assert_expr(enc, ZentBmc_untimed_expr_to_time(exprs, start, 0));
    if (ZentEnc_solve(enc) != 1) {
        return -1;
    }
    TraceMgr_ptr traces = traces_of(env);
    int index;
    // Only mode 2 asks the user; any other value takes the first model. Both branches give a trace
    // of one state at time 0, registered with the manager.
    if (mode != 2) {
        index = Zent_Bmc_Utils_extract_register_trace(fsm, enc, TRACE_TYPE_SIMULATION,
                                                      ZENT_SIMULATION_DESCRIPTION, 0);
    } else {
        index = TraceMgr_register_trace(traces, choose_interactively(fsm, enc, 0, display_all));
    }
    // The manager and the engine must agree on the current trace, since printing goes by the
    // manager's number and simulation by the engine's pointer.
    TraceMgr_set_current_trace_number(traces, index);
    zent_simulate_set_curr_sim_trace(TraceMgr_get_trace_at_index(traces, index));
    return index;
}

// Simulating.

int Zentrov_simulate(BrannocEnv_ptr env, void* unused, const char* property, const char* constraint,
                     int mode, int steps, bool no_property, bool look_ahead, bool simple,
                     bool display_all, bool print) {
    (void)unused;
    StreamMgr_ptr streams = streams_of(env);
    ZentEnc_ptr enc = Zent_get_zent_encoding(env);
    if (enc == nullptr) {
        Zentrov_check_if_model_was_built(env, StreamMgr_get_error_stream(streams));
        return 1;
    }
    if (!has_simulation_trace(env)) {
        return 1;
    }
    SymbTable_ptr st = table_of(enc);
    // A simple constraint may not use next and is later moved to the successor state as a whole.
    // Otherwise the user may write next and decides which side of the step each variable refers
    // to.
    node_ptr parsed = simple ? Compile_compile_simpwff_from_string(env, st, constraint)
                             : Compile_compile_nextwff_from_string(env, st, constraint);
    if (parsed == nullptr) {
        StreamMgr_print_error(streams, "Parsing error: expected a simple expression.\n");
        return 1;
    }
    // Parsed even when no_property is set, so an invalid property ends the command in both cases.
    node_ptr formula = Compile_compile_spec_from_string(env, st, property, Prop_Ltl);
    if (formula == nullptr) {
        return 1;
    }
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    if (!ExprMgr_is_true(exprs, formula)) {
        auto nodes = env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
        PslNode_ptr context = nullptr;
        PslNode_ptr body = PslNode_convert_from_node_ptr(formula);
        if (node_get_type(formula) == CONTEXT) {
            context = PslNode_convert_from_node_ptr(
                CompileFlatten_concat_contexts(env, nullptr, car(formula)));
            body = PslNode_convert_from_node_ptr(cdr(formula));
        }
        formula = PslNode_convert_to_node_ptr(PslNode_new_context(nodes, context, body));
    }
    // A null property makes the engines below run without a monitor.
    Prop_ptr prop = no_property ? nullptr : Prop_create_partial(env, formula, Prop_Ltl);
    auto fsm = env_value<SexpFsm_ptr>(env, ENV_SEXP_FSM);
    // The engines only borrow the property, so it is destroyed here whether they return or throw.
    try {
        if (look_ahead) {
            zent_simulate_look_ahead(fsm, enc, parsed, simple, prop, steps);
        } else {
            zent_simulate(fsm, enc, parsed, simple, prop, steps, mode, display_all);
        }
    } catch (...) {
        if (prop != nullptr) {
            Prop_destroy(prop);
        }
        throw;
    }
    if (prop != nullptr) {
        Prop_destroy(prop);
    }
    // Reached after a deadlock too, because the engines report that only as a message. Step mode
    // may then have added some states, while look-ahead mode has added none; the result is 0
    // either way.
    if (print) {
        TraceMgr_ptr traces = traces_of(env);
        TraceMgr_execute_plugin(traces, nullptr, -1, TraceMgr_get_current_trace_number(traces));
    }
    return 0;
}

void zent_simulate(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr constraint, bool simple,
                   Prop_ptr property, int steps, int mode, bool display_all) {
    // Extends the trace greedily: each chosen state is final, and no earlier choice is taken back.
    // If the start has successors a and b and only b can continue, choosing a ends the run with a
    // deadlock at step 2, where look-ahead over two steps would find b.
    BrannocEnv_ptr env = env_of(enc);
    if (!has_simulation_trace(env)) {
        return;
    }
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    StreamMgr_ptr streams = streams_of(env);
    node_ptr start = last_state(engine.trace);
    if (property != nullptr) {
        set_up_monitor(enc, property, step_layers);
        start = ExprMgr_and(exprs, or_true(exprs, SexpFsm_get_init(engine.monitor)), start);
    }
    node_ptr k = step_constraint(enc, constraint, simple);
    // The step relation goes below the backtrack point and stays for the whole run, while the
    // start state goes above it and is replaced at every step. The same relation from current to
    // next variables thus serves all the steps.
    ZentEnc_reset_assertions(enc);
    ZentEnc_assert_expr(enc, ExprMgr_and(exprs, k, transition_of(exprs, fsm)));
    ZentEnc_push_backtrack_point(enc);
    ZentEnc_assert_expr(enc, start);
    NodeList_ptr symbols = SexpFsm_get_symbols_list(fsm);
    // With no steps to do, no check is made and the closing SAT message is still printed.
    for (int step = 1; step <= steps; ++step) {
        if (ZentEnc_solve(enc) != 1) {
            StreamMgr_print_error(streams, "Simulation is UNSAT (deadlock found at step %d)\n",
                                  step);
            return;
        }
        Trace_ptr piece;
        if (mode == 2) {
            piece = choose_interactively(fsm, enc, 1, display_all);
        } else {
            if (opt_verbose_level_gt(opts_of(env), 0)) {
                Logger_log(env_value<Logger_ptr>(env, ENV_LOGGER), "-- Simulated step %d of %d\n",
                           step, steps);
            }
            // The piece covers times 0 and 1: the state the trace ended in and its successor.
            piece =
                Zent_create_trace_from_zent_model(enc, symbols, TRACE_TYPE_UNSPECIFIED, nullptr, 1);
        }
        append(piece);
        // Removes the old start state before the new last state of the trace is asserted. Without
        // the pop, both states would be required of the same variables and the next check could
        // fail for no real deadlock.
        ZentEnc_pop_backtrack_point(enc);
        ZentEnc_push_backtrack_point(enc);
        ZentEnc_assert_expr(enc, last_state(engine.trace));
    }
    StreamMgr_print_error(streams, "Simulation is SAT (can be extended)\n");
}

void zent_simulate_look_ahead(SexpFsm_ptr fsm, ZentEnc_ptr enc, node_ptr constraint, bool simple,
                              Prop_ptr property, int steps) {
    // Keeps all the states between the start and the end open, so the solver may revise earlier
    // ones as steps are added. Nothing is appended until the last check has succeeded.
    BrannocEnv_ptr env = env_of(enc);
    if (!has_simulation_trace(env)) {
        return;
    }
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    StreamMgr_ptr streams = streams_of(env);
    node_ptr start = last_state(engine.trace);
    node_ptr invar = or_true(exprs, SexpFsm_get_invar(fsm));
    node_ptr trans = or_true(exprs, SexpFsm_get_trans(fsm));
    if (property != nullptr) {
        set_up_monitor(enc, property, look_ahead_layers);
        start = ExprMgr_and(exprs, or_true(exprs, SexpFsm_get_init(engine.monitor)), start);
        // The monitor's sections join those of the model, so they are repeated at each unrolled
        // step.
        invar = ExprMgr_and(exprs, invar, or_true(exprs, SexpFsm_get_invar(engine.monitor)));
        trans = ExprMgr_and(exprs, trans, or_true(exprs, SexpFsm_get_trans(engine.monitor)));
    }
    // INVAR enters shifted, so the copy at time i covers it at time i + 1. Time 0 is covered by
    // the separate assertion below.
    node_ptr step_formula =
        ExprMgr_and(exprs, step_constraint(enc, constraint, simple),
                    ExprMgr_and(exprs, trans, ZentBmc_shift_curr_to_next(exprs, invar)));
    ZentEnc_reset_assertions(enc);
    // For two steps the assertions are: start and INVAR at 0, the step formula at 0 for the move
    // to 1, and the step formula at 1 for the move to 2. None is withdrawn, so each check extends
    // the one before.
    ZentEnc_assert_expr(enc,
                        ZentBmc_untimed_expr_to_time(exprs, ExprMgr_and(exprs, start, invar), 0));
    // The solver is asked directly because its own answer tells "unknown" from "unsatisfiable",
    // and only the latter may be reported as a deadlock.
    zent_env solver = ZentEnc_get_environment(enc);
    for (int step = 1; step <= steps; ++step) {
        ZentEnc_assert_expr(enc, ZentBmc_untimed_expr_to_time(exprs, step_formula, step - 1));
        zent_result answer = zent_solve(solver);
        // This relies on the error call not returning; otherwise control would go on to the
        // deadlock message.
        if (answer == ZENT_UNKNOWN) {
            // Undecided is no deadlock.
            ErrorMgr_internal_error(errors_of(env), "Solver replied UNKNOWN");
        }
        if (answer != ZENT_SAT) {
            // The trace keeps its old length here, even when earlier steps were satisfiable.
            StreamMgr_print_error(streams, "Simulation is UNSAT (deadlock found at step %d)\n",
                                  step);
            return;
        }
        if (opt_verbose_level_gt(opts_of(env), 0)) {
            StreamMgr_print_output(streams, "-- Simulated step %d of %d\n", step, steps);
        }
    }
    // The model of the last check holds the whole path. For 3 steps the piece has states 0 to 3,
    // of which state 0 is the one the trace ended in. With 0 steps there was no check and so no
    // model to read.
    if (steps > 0) {
        append(Zent_create_trace_from_zent_model(enc, SexpFsm_get_symbols_list(fsm),
                                                 TRACE_TYPE_UNSPECIFIED, nullptr, steps));
    }
    StreamMgr_print_error(streams, "Simulation is SAT (can be extended)\n");
}

// Feasibility.

int Zentrov_simulate_check_feasable_constraints(BrannocEnv_ptr env, Olist_ptr constraints,
                                                StreamMgr_ptr streams, bool verbose) {
    // A separate encoder keeps these checks from disturbing assertions in the encoder used for
    // simulation. It is destroyed on both the normal and the throwing path.
    ZentEnc_ptr enc = zent_bmc_new_encoder(env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER));
    Olist_ptr truths = nullptr;
    try {
        // Without a simulation trace the state is null, and the check starts from the initial
        // states instead.
        node_ptr state = engine.trace != nullptr
                             ? TraceUtils_fetch_as_sexp(engine.trace, Trace_last_iter(engine.trace),
                                                        TRACE_FILTER_STATE)
                             : nullptr;
        truths = zent_simulate_check_feasible_constraints(env_value<SexpFsm_ptr>(env, ENV_SEXP_FSM),
                                                          enc, constraints, state);
    } catch (...) {
        ZentEnc_destroy(enc);
        throw;
    }
    auto printer = env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER);
    StreamMgr_print_output(streams, "\n");
    int row = 0;
    // The two lists are walked in step, since the check returns one truth value per constraint in
    // the same order.
    Oiter constraint = Olist_first(constraints);
    for (Oiter it = Olist_first(truths); !Oiter_is_end(it);
         it = Oiter_next(it), constraint = Oiter_next(constraint), ++row) {
        // The values are stored as pointers, not pointers to values: null is false and anything
        // else is true.
        int truth = Oiter_element(it) != nullptr ? 1 : 0;
        if (verbose) {
            // Printed with the first row, so an empty list gives no heading.
            if (row == 0) {
                StreamMgr_print_output(streams, "#num\ttruth\tconstraint\n");
            }
            StreamMgr_print_output(streams, "%d\t%d\t", row, truth);
            StreamMgr_nprint_output(streams, printer, "%N", (node_ptr)Oiter_element(constraint));
            StreamMgr_print_output(streams, "\n");
        } else {
            // Digits follow each other without a separator: three constraints of which the second
            // is infeasible give 101.
            StreamMgr_print_output(streams, "%d", truth);
        }
    }
    StreamMgr_print_output(streams, "\n");
    Olist_destroy(truths);
    ZentEnc_destroy(enc);
    return 0;
}

Olist_ptr zent_simulate_check_feasible_constraints(SexpFsm_ptr fsm, ZentEnc_ptr enc,
                                                   Olist_ptr constraints, node_ptr state) {
    BrannocEnv_ptr env = env_of(enc);
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    // A constraint is feasible if the given state, or some initial state, has a step that
    // satisfies it together with INVAR and TRANS.
    node_ptr start = state != nullptr ? state : or_true(exprs, SexpFsm_get_init(fsm));
    ZentEnc_reset_assertions(enc);
    ZentEnc_assert_expr(enc, ZentBmc_untimed_expr_to_time(
                                 exprs, ExprMgr_and(exprs, start, transition_of(exprs, fsm)), 0));
    zent_env solver = ZentEnc_get_environment(enc);
    Olist_ptr result = Olist_create();
    for (Oiter it = Olist_first(constraints); !Oiter_is_end(it); it = Oiter_next(it)) {
        node_ptr constraint = flat_constraint(enc, (node_ptr)Oiter_element(it));
        // Each constraint is tested alone. Without this point they would add up, and one
        // infeasible constraint would make all the later ones infeasible too.
        ZentEnc_push_backtrack_point(enc);
        ZentEnc_assert_expr(enc, ZentBmc_untimed_expr_to_time(exprs, constraint, 0));
        zent_result answer = zent_solve(solver);
        // Popped before the answer is examined, so the error path also leaves the assertions
        // balanced.
        ZentEnc_pop_backtrack_point(enc);
        if (answer != ZENT_SAT && answer != ZENT_UNSAT) {
            // Freed before the error is raised, because control does not come back here to return
            // the list.
            Olist_destroy(result);
            ErrorMgr_internal_error(errors_of(env), "%s:%d:%s: reached invalid code", __FILE__,
                                    __LINE__, __func__);
        }
        // Satisfiable is stored as 1 and unsatisfiable as null. The elements own no memory, so the
        // caller has only the list to destroy.
        Olist_append(result, (void*)(intptr_t)(answer == ZENT_SAT));
    }
    return result;
}

// Expressions and the monitor.

node_ptr zent_simulate_shift_state_to_next(ZentEnc_ptr enc, node_ptr expr) {
    // Ends the recursion at an absent child, such as the second operand of a unary operator. For a
    // state variable x and an input i, x = i + 1 becomes next(x) = i + 1.
    if (expr == nullptr) {
        return nullptr;
    }
    BrannocEnv_ptr env = env_of(enc);
    ExprMgr_ptr exprs = zent_bmc_exprs(enc);
    SymbTable_ptr st = table_of(enc);
    switch (node_get_type(expr)) {
    // Only untimed expressions without next are accepted; a next here would otherwise end up
    // nested once the variables below it were shifted.
    case ATTIME:
        ErrorMgr_internal_error(errors_of(env), "%s:%d:%s: invalid ATTIME node", __FILE__, __LINE__,
                                __func__);
    case NEXT:
        ErrorMgr_internal_error(errors_of(env), "%s:%d:%s: invalid NEXT node", __FILE__, __LINE__,
                                __func__);
    case ATOM:
    case DOT:
    case BIT:
        // A DOT or BIT node is looked up as one symbol and not taken apart. Symbols that are not
        // state variables, such as inputs, stay in the current step, where they label the move.
        return SymbTable_is_symbol_state_var(st, expr) ? ExprMgr_next(exprs, expr, st) : expr;
    // Returned whole without a descent into car and cdr, where a constant may keep its value
    // rather than a subexpression.
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case WORDARRAY:
    case UWCONST:
    case SWCONST:
        return expr;
    default:
        // Other operators are rebuilt with the same type from their shifted operands, so the input
        // expression itself is not changed.
        return ExprMgr_resolve(exprs, st, node_get_type(expr),
                               zent_simulate_shift_state_to_next(enc, car(expr)),
                               zent_simulate_shift_state_to_next(enc, cdr(expr)));
    }
}

SexpFsm_ptr simulate_prop_to_fsm(Prop_ptr prop, SymbTable_ptr symb_table, SymbLayer_ptr layer) {
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(prop));
    FlatHierarchy_ptr hierarchy = FlatHierarchy_create(symb_table);
    // Destroys the hierarchy on each way out, including an exception from the tableau steps, which
    // set_up_monitor passes on. The machine is created before this runs and must not need the
    // hierarchy afterwards.
    struct Held {
        FlatHierarchy_ptr hierarchy;
        ~Held() { FlatHierarchy_destroy(hierarchy); }
    } held{hierarchy};
    // The context is split off because the translation takes it as a separate argument; it stays
    // null for a formula without one.
    node_ptr formula = Prop_get_expr_core(prop);
    node_ptr context = nullptr;
    if (formula != nullptr && node_get_type(formula) == CONTEXT) {
        context = car(formula);
        formula = cdr(formula);
    }
    // The translation fills the hierarchy and declares its new variables in the layer, so this
    // must precede the check and the creation of the machine.
    Ltl_spec_to_hierarchy(env, formula, context, ltl2smv, layer, hierarchy);
    Ltl_check_tableau_hierarchy(env, hierarchy);
    return SexpFsm_create(hierarchy, FlatHierarchy_get_vars(hierarchy));
}

// The highest number that may be chosen is last itself, not the number of candidates.
int zent_simulate_ask_for_state(StreamMgr_ptr streams, int last) {
    return Simulate_prompt_choice(streams, last, nullptr);
}
