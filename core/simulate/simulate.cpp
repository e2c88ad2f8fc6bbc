/*
 * Walks a finite state machine one state at a time and records the walk as a trace. A walk starts
 * from a chosen initial state or from a labelled step of an earlier trace, and further steps are
 * computed as constrained forward images, each narrowed to one state and input by a deterministic,
 * random or interactive choice. The current state and its trace label live in the environment, and
 * picking, jumping and simulating all replace them, so a state has to be set before steps can be
 * made. Sets and states are referenced BDDs: DdHeld releases local ones, while results returned or
 * stored through pointers belong to the caller. Trace and state numbers are zero-based inside and
 * shown plus one.
 */
#include "core/simulate/simulate.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/dd/dd.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/mc/mc_trace.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/parser/parser.h"
#include "core/set/set.h"
#include "core/simulate/SimulateState.h"
#include "core/simulate/SimulateTransSet.h"
#include "core/simulate/simulate_prompt.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceOpt.h"
#include "core/trace/TraceUtils.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"

#include <csignal>
#include <string>

#define SIMULATION_DESCRIPTION "Simulation Trace"

namespace {

// The cast is unchecked, so T has to be the type that was stored under the key.
template <typename T> T env_value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

StreamMgr_ptr streams_of(BrannocEnv_ptr env) {
    return env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
}

OptsHandler_ptr opts_of(BrannocEnv_ptr env) {
    return env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
}

NodeMgr_ptr nodes_of(BrannocEnv_ptr env) {
    return env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
}

SimulateState_ptr simulation_state(BrannocEnv_ptr env) {
    return BrannocEnv_has_value(env, ENV_SIMULATE_STATE)
               ? env_value<SimulateState_ptr>(env, ENV_SIMULATE_STATE)
               : nullptr;
}

// The referenced current state, or null after the message that a state must be picked first.
bdd_ptr required_state(BrannocEnv_ptr env) {
    SimulateState_ptr state = simulation_state(env);
    bdd_ptr bdd = state != nullptr ? SimulateState_get_bdd(state) : nullptr;
    if (bdd == nullptr) {
        StreamMgr_print_error(streams_of(env), "No simulation trace: pick a state first.\n");
    }
    return bdd;
}

SexpFsm_ptr scalar_fsm(BrannocEnv_ptr env) {
    return env_value<SexpFsm_ptr>(env, ENV_SEXP_FSM);
}

// The states of f restricted to state and frozen variables, one code per value.
bdd_ptr states_only(BddEnc_ptr enc, bdd_ptr f) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    // Inputs are quantified away because an image can hold the same state under several inputs.
    // Two transitions reaching one state by different inputs become a single state, so later
    // counts are counts of states.
    DdHeld inputs(dd, BddEnc_get_input_vars_cube(enc));
    DdHeld states(dd, bdd_forsome(dd, f, inputs.get()));
    return BddEnc_apply_state_frozen_vars_mask_bdd(enc, states.get());
}

// Covers both ways a choice can fail: null when nothing was chosen, for instance after an
// interrupt, and false when the pick came from an empty set.
bool is_empty_state(DDMgr_ptr dd, bdd_ptr f) {
    return f == nullptr || bdd_is_false(dd, f) != 0;
}

// Copies the labelled trace up to the labelled step as a simulation trace, registers it and
// makes it current; its number.
int register_copy(TraceMgr_ptr traces, TraceLabel label) {
    // The label's step number stays valid in the copy, because the copy holds the source trace
    // from its start up to that step. Callers rely on this when they pair the new trace number
    // with the old position.
    Trace_ptr from = TraceMgr_get_trace_at_index(traces, TraceLabel_get_trace(label));
    Trace_ptr copy = Trace_copy(from, TraceMgr_get_iterator_from_label(traces, label), false);
    Trace_set_desc(copy, SIMULATION_DESCRIPTION);
    Trace_set_type(copy, TRACE_TYPE_SIMULATION);
    int number = TraceMgr_register_trace(traces, copy);
    TraceMgr_set_current_trace_number(traces, number);
    return number;
}

// The state and frozen values of the labelled step as a referenced BDD.
bdd_ptr labelled_state(BrannocEnv_ptr env, TraceMgr_ptr traces, TraceLabel label) {
    // The label must already be valid, since nothing here checks it. The result is a new
    // reference, which callers put into a DdHeld.
    Trace_ptr trace = TraceMgr_get_trace_at_index(traces, TraceLabel_get_trace(label));
    return TraceUtils_fetch_as_bdd(trace, TraceMgr_get_iterator_from_label(traces, label),
                                   TRACE_FILTER_SF_VARS,
                                   env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER));
}

void print_state(BrannocEnv_ptr env, bdd_ptr state, bool changes_only) {
    auto enc = env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER);
    OStream_ptr out = StreamMgr_get_output_ostream(streams_of(env));
    NodeList_ptr vars = SexpFsm_get_vars_list(scalar_fsm(env));
    BddEnc_print_bdd_begin(enc, vars, changes_only);
    BddEnc_print_bdd(enc, state, nullptr, out, nullptr);
    BddEnc_print_bdd_end(enc);
    // The list is released after the closing call because the encoder was given it at the begin
    // call.
    NodeList_destroy(vars);
}

// The interrupt handler of the interactive choice only raises this flag; the pending read then
// returns and the choice ends.
volatile sig_atomic_t choice_interrupted = 0;

// A handler may interrupt any code, so it does no more than write a volatile sig_atomic_t, which
// the language allows there. The prompts receive the flag's address and the choice tests it again
// after its loop.
extern "C" void simulate_sigterm(int signal_number) {
    (void)signal_number;
    choice_interrupted = 1;
}

// Installs the handler without restarting reads, and restores the previous one on every way out.
class InterruptScope {
public:
    InterruptScope() {
        // Cleared before the handler is installed, so an interrupt left over from an earlier
        // choice cannot end this one and a new one is not lost.
        choice_interrupted = 0;
        struct sigaction action = {};
        action.sa_handler = simulate_sigterm;
        sigemptyset(&action.sa_mask);
        // Without SA_RESTART a blocked read fails with EINTR instead of resuming, which gives the
        // prompt a chance to see the flag.
        action.sa_flags = 0;
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptScope() { sigaction(SIGINT, &previous_, nullptr); }
    // A copy would restore the previous handler a second time, possibly over one installed later.
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

private:
    struct sigaction previous_;
};

// Restores option input_file on every way out.
class InputFileScope {
public:
    explicit InputFileScope(OptsHandler_ptr opts) : opts_(opts) {
        const char* saved = get_input_file(opts);
        // An unset option is remembered apart from its text: a std::string cannot be built from
        // null, and the destructor must reset the option in that case rather than set it to an
        // empty name.
        had_ = saved != nullptr;
        if (had_) {
            // The text is copied because the option is about to be overwritten, and the old
            // pointer need not outlive that.
            saved_ = saved;
        }
        set_input_file(opts, "<command-line>");
    }
    ~InputFileScope() {
        if (had_) {
            set_input_file(opts_, saved_.c_str());
        } else {
            reset_input_file(opts_);
        }
    }
    InputFileScope(const InputFileScope&) = delete;
    InputFileScope& operator=(const InputFileScope&) = delete;

private:
    OptsHandler_ptr opts_;
    bool had_;
    std::string saved_;
};

// Withdraws a recovery point of the error manager unless it was used.
class RecoveryPoint {
public:
    explicit RecoveryPoint(ErrorMgr_ptr errors) : errors_(errors) { ErrorMgr_new_long_jmp(errors); }
    ~RecoveryPoint() {
        if (active_) {
            ErrorMgr_cancel_long_jmp(errors_);
        }
    }
    // Call this in the handler that caught the error. The raised error has already consumed the
    // point, and cancelling it again would unbalance the error manager.
    void used() { active_ = false; }
    RecoveryPoint(const RecoveryPoint&) = delete;
    RecoveryPoint& operator=(const RecoveryPoint&) = delete;

private:
    ErrorMgr_ptr errors_;
    bool active_ = true;
};

const char* simple_expressions_error =
    "Parsing error: constraints must be \"simple expressions\".\n";

bool contains_next(node_ptr expr) {
    if (expr == nullptr) {
        return false;
    }
    if (node_get_type(expr) == NEXT) {
        return true;
    }
    // These node types end the descent; car and cdr are followed as children for the other types
    // only. A null child counts as holding no next, so lists and unary nodes need no special case.
    switch (node_get_type(expr)) {
    case ATOM:
    case NUMBER:
    case FAILURE:
        return false;
    default:
        return contains_next(car(expr)) || contains_next(cdr(expr));
    }
}

// The interactive choice.
void choose_interactively(BrannocEnv_ptr env, BddFsm_ptr fsm, bdd_ptr from_state,
                          bdd_ptr next_states, bool display_all, bdd_ptr* input, bdd_ptr* state) {
    // The early returns leave *state and *input as they were. simulate_choose_next nulls both
    // beforehand, and that is how its callers learn that nothing was chosen.
    BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    StreamMgr_ptr streams = streams_of(env);
    InterruptScope interrupt;
    int limit = opt_shown_states_level(opts_of(env));
    DdHeld candidates(dd, states_only(enc, next_states));
    double count = BddEnc_count_states_of_bdd(enc, candidates.get());
    // True is neutral for conjunction, so if the candidates already fit within the limit, the
    // final set is simply all of them.
    DdHeld accumulated(dd, bdd_true(dd));
    // No count equals -1, so the first pass announces. A rejected line leaves the count unchanged
    // and the message is not repeated: with a limit of 100, 500 states are announced once, and
    // again only when a constraint brings them to, say, 200.
    double announced = -1;
    // On each pass count is the size of the candidates under the constraints accepted so far. The
    // loop ends once that is at most the limit; a count equal to the limit is listed.
    while (count > limit) {
        if (count != announced) {
            StreamMgr_print_output(
                streams,
                "Too many (%.0g) future states to visualize. Please specify further "
                "constraints: \n",
                count);
            announced = count;
        }
        std::string line;
        if (!Simulate_prompt_line(streams, line, &choice_interrupted)) {
            return;
        }
        // Nexts and inputs are both refused, because the constraint is intersected with a set from
        // which inputs have been removed and which describes single states. Null means the line
        // was rejected and the user may retry.
        DdHeld constraint(
            dd, simulate_get_constraints_from_string(env, line.c_str(), enc, false, false));
        if (constraint.get() == nullptr) {
            StreamMgr_print_error(streams, "Try again\n");
            continue;
        }
        if (bdd_is_false(dd, constraint.get()) != 0) {
            StreamMgr_print_error(streams,
                                  "Entered constraints are equivalent to the empty set. Try "
                                  "again.\n");
            continue;
        }
        // The three tests go from the constraint alone, to its conjunction with the earlier ones,
        // to the candidates left, so that each failure gets its own message.
        DdHeld both(dd, bdd_and(dd, accumulated.get(), constraint.get()));
        if (bdd_is_false(dd, both.get()) != 0) {
            StreamMgr_print_error(streams, "Entered expression is incompatible with old "
                                           "constraints. Try again.\n");
            continue;
        }
        DdHeld restricted(dd, bdd_and(dd, candidates.get(), both.get()));
        if (bdd_is_false(dd, restricted.get()) != 0) {
            StreamMgr_print_error(streams, "Set of future states is EMPTY: constraints too "
                                           "strong? Try again.\n");
            continue;
        }
        // Reached only after all tests have passed, so a rejected line cannot spoil the earlier
        // constraints. take hands the reference over, and both no longer releases it.
        accumulated.reset(both.take());
        count = BddEnc_count_states_of_bdd(enc, restricted.get());
    }
    // The loop may not have run at all, or the signal may have come after its last read, so the
    // flag is tested once more before the list is printed.
    if (choice_interrupted != 0) {
        return;
    }
    DdHeld chosen_set(dd, bdd_and(dd, candidates.get(), accumulated.get()));
    SimulateTransSet_ptr set = SimulateTransSet_create(
        fsm, enc, from_state, chosen_set.get(), BddEnc_count_states_of_bdd(enc, chosen_set.get()));
    // A local owner destroys the set on a normal return, on a cancelled choice and when printing
    // or prompting throws.
    struct SetHeld {
        SimulateTransSet_ptr set;
        ~SetHeld() { SimulateTransSet_destroy(set); }
    } held{set};
    // The printed numbers run from 0 to highest and are the same pair indices used for the lookup
    // below. A state with 3 inputs followed by one without takes 0 to 2 and then 3, so highest is
    // 3.
    int highest = SimulateTransSet_print(set, !display_all, StreamMgr_get_output_ostream(streams));
    int choice = Simulate_prompt_choice(streams, highest, &choice_interrupted);
    if (choice < 0) {
        return;
    }
    SimulateTransSet_get_state_input_at(set, choice, state, input);
}

} // namespace

// Turns text into a BDD by parsing, type checking, rejecting inputs and nexts that are not
// allowed, and then encoding. Rejections at the earlier stages return null, while an encoding
// failure goes on to the error manager as a type system violation. A non-null result is a
// reference the caller must release.
bdd_ptr simulate_get_constraints_from_string(BrannocEnv_ptr env, const char* text, BddEnc_ptr enc,
                                             bool allow_nexts, bool allow_inputs) {
    StreamMgr_ptr streams = streams_of(env);
    auto errors = env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
    InputFileScope input_file(opts_of(env));
    node_ptr parsed = nullptr;
    int status = 1;
    {
        // The inner block withdraws this point as soon as parsing is over, before the second one
        // is set for the encoding. An error raised by the parser is turned into a nonzero status
        // and reported like any other syntax error.
        RecoveryPoint point(errors);
        try {
            status = Parser_ReadNextExprFromString(env, text, &parsed);
        } catch (const BrannocError&) {
            point.used();
            status = 1;
        }
    }
    // The parser wraps an expression in a NEXTWFF node, whose car is the expression itself.
    // Anything else it may have read is refused, and the null test has to come before the node
    // type is read.
    if (status != 0 || parsed == nullptr || node_get_type(parsed) != NEXTWFF) {
        StreamMgr_print_error(streams, "%s", simple_expressions_error);
        return nullptr;
    }
    node_ptr constraint = car(parsed);
    TypeChecker_ptr checker = BaseEnc_get_type_checker(BASE_ENC(enc));
    if (!TypeChecker_is_expression_wellformed(checker, constraint, nullptr)) {
        return nullptr;
    }
    SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
    Set_t vars = Formula_GetDependenciesByType(st, constraint, nullptr, VFT_CNIF, true);
    // The set is released by a destructor because the checks below return from several places.
    struct SetRelease {
        Set_t set;
        ~SetRelease() { Set_ReleaseSet(set); }
    } release{vars};
    bool has_input = false;
    // A next is looked for in the parsed tree and also among the dependencies; finding it in
    // either is enough.
    bool has_next = contains_next(constraint);
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
        auto var = (node_ptr)Set_GetMember(vars, it);
        has_next = has_next || node_get_type(var) == NEXT;
        has_input = has_input || SymbTable_is_symbol_input_var(st, var);
    }
    // The returns for forbidden inputs and nexts, as well as a successful conversion, leave the
    // point active, so its destructor withdraws it.
    RecoveryPoint point(errors);
    if (!allow_inputs && has_input) {
        StreamMgr_print_error(streams, "Parsing error: constraints cannot contain input "
                                       "variables.\n");
        return nullptr;
    }
    if (!allow_nexts && has_next) {
        StreamMgr_print_error(streams, "%s", simple_expressions_error);
        return nullptr;
    }
    try {
        return BddEnc_expr_to_bdd(enc, constraint, nullptr);
    } catch (const BrannocError&) {
        // Has to precede the error call below: leaving by an exception runs the destructor, which
        // would otherwise cancel a point that is already gone.
        point.used();
        StreamMgr_print_error(streams, "%s", simple_expressions_error);
        ErrorMgr_error_type_system_violation(errors);
    }
}

// Mode 2 asks the user, 1 picks at random and any other value picks deterministically. Both
// outputs are nulled first, and whatever is stored in them afterwards is a reference owned by the
// caller.
void simulate_choose_next(BrannocEnv_ptr env, BddFsm_ptr fsm, bdd_ptr from_state,
                          bdd_ptr next_states, int mode, bool display_all, bdd_ptr* input,
                          bdd_ptr* state) {
    *input = nullptr;
    *state = nullptr;
    if (mode == 2) {
        choose_interactively(env, fsm, from_state, next_states, display_all, input, state);
        return;
    }
    BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    bool random_mode = mode == 1;
    *state = random_mode ? BddEnc_pick_one_state_rand(enc, next_states)
                         : BddEnc_pick_one_state(enc, next_states);
    // The input is picked after the state, from the inputs that lead from from_state to that very
    // state, so the pair is a real transition. Two independent picks could give an input that
    // leads elsewhere. Without a starting state, or with an empty pick, the input stays null.
    if (from_state != nullptr && *state != nullptr && bdd_is_false(dd, *state) == 0) {
        DdHeld inputs(dd, BddFsm_states_to_states_get_inputs(fsm, from_state, *state));
        *input = random_mode ? BddEnc_pick_one_input_rand(enc, inputs.get())
                             : BddEnc_pick_one_input(enc, inputs.get());
    }
}

bdd_ptr Simulate_ChooseOneState(BrannocEnv_ptr env, BddFsm_ptr fsm, bdd_ptr states, int mode,
                                bool display_all) {
    bdd_ptr input = nullptr;
    bdd_ptr state = nullptr;
    simulate_choose_next(env, fsm, nullptr, states, mode, display_all, &input, &state);
    // With a null starting state no input is expected, but one handed back would be a reference
    // owned here.
    if (input != nullptr) {
        bdd_free(BddEnc_get_dd_manager(BddFsm_get_bdd_encoding(fsm)), input);
    }
    return state;
}

void Simulate_ChooseOneStateInput(BrannocEnv_ptr env, BddFsm_ptr fsm, bdd_ptr from_state,
                                  bdd_ptr next_states, int mode, bool display_all, bdd_ptr* input,
                                  bdd_ptr* state) {
    simulate_choose_next(env, fsm, from_state, next_states, mode, display_all, input, state);
}

// Returns the zero-based number of the new trace, or -1 if no state was chosen. On failure the
// current state and the registered traces are left untouched.
int Simulate_CmdPickOneState(BrannocEnv_ptr env, BddFsm_ptr fsm, int mode, bool display_all,
                             bdd_ptr constraint) {
    BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    StreamMgr_ptr streams = streams_of(env);
    DdHeld init(dd, BddFsm_get_init(fsm));
    DdHeld invar(dd, BddFsm_get_state_constraints(fsm));
    // An initial state must also satisfy the state constraints. The user's constraint is applied
    // afterwards, so it can narrow this set but not add to it.
    DdHeld both(dd, bdd_and(dd, init.get(), invar.get()));
    DdHeld candidates(dd, states_only(enc, both.get()));
    if (constraint != nullptr) {
        candidates.reset(bdd_and(dd, candidates.get(), constraint));
    }
    if (bdd_is_false(dd, candidates.get()) != 0) {
        StreamMgr_print_error(streams,
                              "The set of initial states is EMPTY. No state can be chosen.\n");
        return -1;
    }
    DdHeld chosen(dd, Simulate_ChooseOneState(env, fsm, candidates.get(), mode, display_all));
    if (is_empty_state(dd, chosen.get())) {
        StreamMgr_print_error(streams,
                              "Chosen state is the EMPTY set. No state has been chosen.\n");
        return -1;
    }
    auto traces = env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR);
    // The label is made before the trace is registered, using the manager's size as the number the
    // trace will get. With 3 traces registered it is trace 3, position 0, shown as 4.1. No other
    // trace may be registered in between.
    SimulateState_set_in_env(env, chosen.get(),
                             TraceLabel_create(nodes_of(env), TraceMgr_get_size(traces), 0));
    SexpFsm_ptr sexp = scalar_fsm(env);
    Trace_ptr trace = Trace_create(SexpFsm_get_symb_table(sexp), SIMULATION_DESCRIPTION,
                                   TRACE_TYPE_SIMULATION, SexpFsm_get_symbols_list(sexp), false);
    Mc_trace_step_put_state_from_bdd(trace, Trace_first_iter(trace), enc, chosen.get());
    int number = TraceMgr_register_trace(traces, trace);
    TraceMgr_set_current_trace_number(traces, number);
    return number;
}

// With a label the walk resumes from that step, and mode, display_all and constraint play no part;
// without one an initial state is chosen. Returns 0 on success and 1 if no trace was made.
int Simulate_pick_state(BrannocEnv_ptr env, TraceLabel label, int mode, bool display_all,
                        bool print, bdd_ptr constraint) {
    auto traces = env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR);
    int number;
    if (label != nullptr) {
        DDMgr_ptr dd = env_value<DDMgr_ptr>(env, ENV_DD_MGR);
        DdHeld state(dd, labelled_state(env, traces, label));
        int position = TraceMgr_get_abs_index_from_label(traces, label);
        number = register_copy(traces, label);
        // The trace number changes and the position stays. Label 2.5 is trace 1, position 4;
        // copied as trace 3 it becomes trace 3, position 4, shown as 4.5.
        SimulateState_set_in_env(env, state.get(),
                                 TraceLabel_create(nodes_of(env), number, position));
    } else {
        number = Simulate_CmdPickOneState(env, env_value<BddFsm_ptr>(env, ENV_BDD_FSM), mode,
                                          display_all, constraint);
    }
    if (number == -1) {
        StreamMgr_print_error(streams_of(env),
                              constraint != nullptr
                                  ? "No trace: constraint and initial state are inconsistent\n"
                                  : "No trace: initial state is inconsistent\n");
        return 1;
    }
    if (print) {
        TraceMgr_execute_plugin(traces, nullptr, -1, -1);
    }
    return 0;
}

TraceLabel Simulate_get_new_trace_no_from_label(BrannocEnv_ptr env, TraceMgr_ptr trace_mgr,
                                                const char* text, int* trace_no) {
    TraceLabel label = TraceLabel_create_from_string(nodes_of(env), text);
    // The null test comes first, so a text that is no label at all does not reach the validity
    // check.
    if (label == nullptr || !TraceMgr_is_label_valid(trace_mgr, label)) {
        StreamMgr_print_error(streams_of(env), "Label \"%s\" is invalid\n", text);
        *trace_no = -1;
        return nullptr;
    }
    *trace_no = register_copy(trace_mgr, label);
    // The label returned still names the step in the source trace; the copy is known by *trace_no
    // alone.
    return label;
}

// Expects a valid label. The source trace is left as it is, and the walk goes on in a copy that
// ends at the labelled step.
int Simulate_goto_state(BrannocEnv_ptr env, TraceLabel label) {
    auto traces = env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR);
    DDMgr_ptr dd = env_value<DDMgr_ptr>(env, ENV_DD_MGR);
    StreamMgr_ptr streams = streams_of(env);
    DdHeld state(dd, labelled_state(env, traces, label));
    // Built before the copy is registered, because the size read here is the number the copy will
    // receive. After registration it would be one too high.
    TraceLabel new_label = TraceLabel_create(nodes_of(env), TraceMgr_get_size(traces),
                                             TraceMgr_get_abs_index_from_label(traces, label));
    register_copy(traces, label);
    SimulateState_set_in_env(env, state.get(), new_label);
    StreamMgr_print_output(streams, "The current state for new trace is:\n");
    StreamMgr_print_output(streams, "-> State %d.%d <-\n", TraceLabel_get_trace(new_label) + 1,
                           TraceLabel_get_state(new_label) + 1);
    StreamMgr_inc_indent_size(streams);
    StreamMgr_inc_indent_size(streams);
    print_state(env, state.get(), true);
    StreamMgr_dec_indent_size(streams);
    StreamMgr_dec_indent_size(streams);
    return 0;
}

int Simulate_print_current_state(BrannocEnv_ptr env, bool only_label) {
    DDMgr_ptr dd = env_value<DDMgr_ptr>(env, ENV_DD_MGR);
    DdHeld state(dd, required_state(env));
    if (state.get() == nullptr) {
        return 1;
    }
    TraceLabel label = SimulateState_get_trace_label(simulation_state(env));
    StreamMgr_print_output(streams_of(env), "Current state is %d.%d\n",
                           TraceLabel_get_trace(label) + 1, TraceLabel_get_state(label) + 1);
    if (!only_label) {
        print_state(env, state.get(), false);
    }
    return 0;
}

// Returns the walk as a list that starts with the current state and continues with an input and a
// state per step: two full steps give s0, i1, s1, i2, s2. The list holds a reference to each BDD,
// which the caller must release along with the cells. Null means there was no current state. The
// environment's state is not advanced here.
node_ptr Simulate_MultipleSteps(BrannocEnv_ptr env, BddFsm_ptr fsm, bdd_ptr constraint,
                                bool time_shift, int mode, int steps, bool display_all) {
    BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
    DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
    NodeMgr_ptr nodes = nodes_of(env);
    StreamMgr_ptr streams = streams_of(env);
    bdd_ptr current = required_state(env);
    if (current == nullptr) {
        return nullptr;
    }
    // The reference from required_state passes to this first cell, so current is from now on
    // borrowed from the list, here and after every step.
    node_ptr result = NodeMgr_cons(nodes, (node_ptr)current, nullptr);
    node_ptr last = result;
    auto append = [&](bdd_ptr f) {
        node_ptr cell = NodeMgr_cons(nodes, (node_ptr)f, nullptr);
        setcdr(last, cell);
        last = cell;
    };
    // With time_shift a constraint written over current variables is moved to the next ones, so it
    // restricts the state each step reaches; otherwise it is applied to the transition as given.
    // The duplicate gives DdHeld its own reference and leaves the caller's alone.
    DdHeld shifted(dd, constraint == nullptr ? bdd_true(dd)
                       : time_shift          ? BddEnc_state_var_to_next_state_var(enc, constraint)
                                             : bdd_dup(constraint));
    Logger_ptr logger = env_value<Logger_ptr>(env, ENV_LOGGER);
    // A library error while choosing releases the walk made so far.
    try {
        for (int step = 1; step <= steps; ++step) {
            const char* header =
                mode == 1   ? "**********  Random mode Simulation step %d  **********\n"
                : mode == 2 ? "********  Interactive mode Simulation step %d  *********\n"
                            : "*******  Deterministic mode Simulation step %d  *******\n";
            Logger_vlog(logger, opts_of(env), 2, header, step);
            DdHeld image(dd, BddFsm_get_constrained_forward_image(fsm, current, shifted.get()));
            DdHeld next_states(dd, states_only(enc, image.get()));
            // A dead end is not an error for the caller: the list keeps the steps already made,
            // which at step 1 is the starting state alone.
            if (bdd_is_false(dd, next_states.get()) != 0) {
                StreamMgr_print_error(streams, "No future state exists");
                StreamMgr_print_error(streams, step == 1 ? ": trace not built.\n" : ".");
                StreamMgr_print_error(streams, "Simulation stopped at step %d.\n", step);
                break;
            }
            bdd_ptr input = nullptr;
            bdd_ptr state = nullptr;
            Simulate_ChooseOneStateInput(env, fsm, current, next_states.get(), mode, display_all,
                                         &input, &state);
            if (is_empty_state(dd, state)) {
                if (state != nullptr) {
                    bdd_free(dd, state);
                }
                if (input != nullptr) {
                    bdd_free(dd, input);
                }
                StreamMgr_print_error(
                    streams, "\nCan't find a future state. Simulation stopped at step %d.\n", step);
                break;
            }
            // True stands in for a missing input so that states and inputs keep alternating, an
            // order the trace builder and the search for the last state both depend on.
            append(input != nullptr ? input : bdd_true(dd));
            append(state);
            current = state;
        }
    } catch (...) {
        // The BDDs are released before the cells, since freeing the list first would lose the
        // pointers to them.
        for (node_ptr cell = result; cell != nullptr; cell = cdr(cell)) {
            bdd_free(dd, (bdd_ptr)car(cell));
        }
        free_list(nodes, result);
        throw;
    }
    return result;
}

int Simulate_simulate(BrannocEnv_ptr env, bool time_shift, int mode, int steps, bool display_all,
                      bool print, bool changes_only, bdd_ptr constraint) {
    SimulateState_ptr sim = simulation_state(env);
    DDMgr_ptr dd = env_value<DDMgr_ptr>(env, ENV_DD_MGR);
    {
        // Stops with the message before anything is printed. It also proves that sim is not null
        // for the label read below; the reference itself is not needed and goes at the end of the
        // block.
        DdHeld check(dd, required_state(env));
        if (check.get() == nullptr) {
            return 1;
        }
    }
    StreamMgr_ptr streams = streams_of(env);
    auto traces = env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR);
    NodeMgr_ptr nodes = nodes_of(env);
    TraceLabel label = SimulateState_get_trace_label(sim);
    StreamMgr_print_output(streams, "********  Simulation Starting From State %d.%d   ********\n",
                           TraceLabel_get_trace(label) + 1, TraceLabel_get_state(label) + 1);
    auto fsm = env_value<BddFsm_ptr>(env, ENV_BDD_FSM);
    BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
    node_ptr path =
        Simulate_MultipleSteps(env, fsm, constraint, time_shift, mode, steps, display_all);
    // The list remains owned here while the trace is built from it, and is released on return or
    // when a later call throws.
    struct PathRelease {
        DDMgr_ptr dd;
        NodeMgr_ptr nodes;
        node_ptr path;
        ~PathRelease() {
            for (node_ptr cell = path; cell != nullptr; cell = cdr(cell)) {
                bdd_free(dd, (bdd_ptr)car(cell));
            }
            free_list(nodes, path);
        }
    } release{dd, nodes, path};
    // The steps are added to the manager's current trace, so that must be the trace the walk is
    // in. Picking a state and jumping to one both make their new trace current.
    int current = TraceMgr_get_current_trace_number(traces);
    Trace_ptr trace = TraceMgr_get_trace_at_index(traces, current);
    // Read before the concatenation, so that printing can begin where the new steps do.
    int length = Trace_get_length(trace);
    Trace_ptr steps_trace = Mc_create_trace_from_bdd_state_input_list(
        enc, SexpFsm_get_symbols_list(scalar_fsm(env)), nullptr, TRACE_TYPE_UNSPECIFIED, path);
    // The new part begins with the state the current trace already ends in, since the path starts
    // at the current state; the two traces meet there.
    Trace_concat(trace, &steps_trace);
    if (print) {
        Logger_vlog(env_value<Logger_ptr>(env, ENV_LOGGER), opts_of(env), 2, "%s",
                    "#####################################################\n"
                    "######         Print Of Current Trace         #######\n"
                    "#####################################################\n");
        TraceOpt_ptr options = TraceOpt_create_from_env(env);
        TraceOpt_set_from_here(options, length);
        TraceMgr_execute_plugin(traces, options, changes_only ? 0 : 1, current);
        TraceOpt_destroy(options);
    }
    node_ptr last = path;
    // The path is not null here because a current state was found above. Its last cell is a state
    // even after a walk cut short, as each input is appended together with its state.
    while (cdr(last) != nullptr) {
        last = cdr(last);
    }
    DdHeld last_state(dd, states_only(enc, (bdd_ptr)car(last)));
    // The length is read again after the concatenation, so the label points at the new end. If no
    // step could be made, this stores the starting state again, and the function still returns 0.
    SimulateState_set_in_env(env, last_state.get(),
                             TraceLabel_create(nodes, current, Trace_get_length(trace)));
    return 0;
}
