/*
 * Drives simulation of a model through SAT queries on its BE machine, with one current simulation
 * trace per environment as the shared state. Picking a state solves the initial condition,
 * registers a fresh trace and makes it current; the simulating functions then conjoin the trace's
 * last state with the transition relation, solve, and append the model's steps to that same trace.
 * A state must therefore be picked before simulating. Interactive choice sits below both: it lists
 * states by solving again with the earlier ones excluded, and hands back the chosen one.
 */
#include "core/bmc/bmc_simulate.h"

#include "core/bmc/bmc_held.h"
#include "core/bmc/bmc_model.h"
#include "core/bmc/bmc_trace.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/enc/be/BeEnc.h"
#include "core/fsm/be/BeFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/opt/opt.h"
#include "core/sat/SatIncSolver.h"
#include "core/sat/sat.h"
#include "core/simulate/simulate_prompt.h"
#include "core/trace/TraceMgr.h"
#include "core/trace/TraceUtils.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/object.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

using bmc_detail::env_value;

// Environment keys of the current simulation trace. The flag, the trace and the index are written
// together by bmc_simulate_set_curr_sim_trace and must stay in step, because the getters read them
// separately.
#define BMC_SIM_HAS_TRACE "ebmcht"
#define BMC_SIM_TRACE "ebmcsimtr"
#define BMC_SIM_TRACE_INDEX "ebmcsimtridx"
#define BMC_SIM_DESCRIPTION "BMC Simulation"

namespace {

StreamMgr_ptr streams_of(BrannocEnv_ptr env) {
    return env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
}

ErrorMgr_ptr errors_of(BrannocEnv_ptr env) {
    return env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
}

OptsHandler_ptr opts_of(BrannocEnv_ptr env) {
    return env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
}

BrannocEnv_ptr env_of(BeEnc_ptr enc) {
    return EnvObject_get_environment(ENV_OBJECT(enc));
}

void log_at(BrannocEnv_ptr env, int level, const char* fmt, int value) {
    Logger_vlog(env_value<Logger_ptr>(env, ENV_LOGGER), opts_of(env), level, fmt, value);
}

// The current simulation trace, or null after the message that a state must be picked first.
Trace_ptr required_trace(BrannocEnv_ptr env) {
    Trace_ptr trace = bmc_simulate_get_curr_sim_trace(env);
    if (trace == nullptr) {
        StreamMgr_print_error(streams_of(env), "No simulation trace: pick a state first.\n");
    }
    return trace;
}

// The state and frozen values of the step as an untimed BE.
be_ptr state_of(Trace_ptr trace, TraceIter step, BeEnc_ptr be_enc, BddEnc_ptr bdd_enc) {
    return TraceUtils_fetch_as_be(trace, step, TRACE_FILTER_SF_VARS, be_enc, bdd_enc);
}

NodeList_ptr fsm_symbols(BrannocEnv_ptr env) {
    return SexpFsm_get_symbols_list(SEXP_FSM(BrannocEnv_get_value(env, ENV_BOOL_FSM)));
}

// Seeds the solver's random mode in mode 1.
void seed_random(SatSolver_ptr solver, int mode) {
    // The seed comes from the process id, so random choices normally differ from one run of the
    // tool to the next. In other modes the solver keeps its default behaviour.
    if (mode == 1) {
        srandom((unsigned)getpid());
        SatSolver_set_random_mode(solver, (double)random());
    }
}

// Answers other than satisfiable and unsatisfiable are internal errors.
[[noreturn]] void solver_failure(BrannocEnv_ptr env, SatSolverResult answer, const char* where) {
    // The function is declared noreturn, so it relies on ErrorMgr_internal_error leaving by an
    // exception or jump; the three calls are alternatives, not a sequence.
    ErrorMgr_ptr errors = errors_of(env);
    if (answer == SAT_SOLVER_TIMEOUT || answer == SAT_SOLVER_MEMOUT) {
        ErrorMgr_internal_error(errors,
                                "Sorry, solver ran out of resources and aborted the execution.\n");
    }
    if (answer == SAT_SOLVER_INTERNAL_ERROR) {
        ErrorMgr_internal_error(errors, "Sorry, solver answered with a fatal Internal Failure "
                                        "during problem solving.\n");
    }
    ErrorMgr_internal_error(errors, " %s: Unexpected value in sat result", where);
}

// Owns a non-incremental solver for the length of a scope, so that early returns and errors thrown
// half-way still destroy it. Copying is deleted because two holders would destroy the same solver
// twice.
struct NonIncSolver {
    SatSolver_ptr solver = nullptr;
    NonIncSolver() = default;
    NonIncSolver(const NonIncSolver&) = delete;
    NonIncSolver& operator=(const NonIncSolver&) = delete;
    ~NonIncSolver() {
        if (solver != nullptr) {
            SatSolver_destroy(solver);
        }
    }
};

// The same ownership for incremental solvers, which have their own destroy function and so need a
// separate holder.
struct IncSolver {
    SatIncSolver_ptr solver = nullptr;
    IncSolver() = default;
    IncSolver(const IncSolver&) = delete;
    IncSolver& operator=(const IncSolver&) = delete;
    ~IncSolver() {
        if (solver != nullptr) {
            SatIncSolver_destroy(solver);
        }
    }
};

// Prints the variables of the filter at the step under a header line.
void print_candidate(BrannocEnv_ptr env, Trace_ptr trace, TraceIter step, int index,
                     bool in_simulation, hash_ptr memory) {
    StreamMgr_ptr streams = streams_of(env);
    StreamMgr_print_output(streams, "\n================= State =================\n");
    StreamMgr_print_output(streams, "%d) -------------------------\n", index);
    bmc_simulate_trace_step_print(env, trace, step, TRACE_FILTER_SF_VARS, memory);
    // Inputs label the transition into a state, so they are shown just for a simulation step; an
    // initial state has no incoming transition. The same memory serves both filters.
    if (in_simulation && NodeList_get_length(Trace_get_i_vars(trace)) > 0) {
        StreamMgr_print_output(streams, "\nThis state is reachable through:\n");
        bmc_simulate_trace_step_print(env, trace, step, TRACE_FILTER_INPUT_VARS, memory);
    }
    StreamMgr_print_output(streams, "\n");
}

} // namespace

// The current simulation trace.

void bmc_simulate_set_curr_sim_trace(BrannocEnv_ptr env, Trace_ptr trace, int index) {
    // The flag records whether a trace exists, so that readers need not interpret a null stored
    // value. The index is stored as a pointer shifted by 2: -1 becomes 1 and 0 becomes 2, so no
    // index from -1 upwards is stored as a null pointer. The getter subtracts the same 2, and the
    // two must change together.
    BrannocEnv_set_flag(env, BMC_SIM_HAS_TRACE, trace != nullptr);
    BrannocEnv_set_or_replace_value(env, BMC_SIM_TRACE, trace);
    BrannocEnv_set_or_replace_value(env, BMC_SIM_TRACE_INDEX, (void*)(intptr_t)(index + 2));
}

Trace_ptr bmc_simulate_get_curr_sim_trace(BrannocEnv_ptr env) {
    // An environment in which no trace was ever set lacks the flag altogether, which is why its
    // presence is tested before its value.
    if (!BrannocEnv_has_flag(env, BMC_SIM_HAS_TRACE) ||
        !BrannocEnv_get_flag(env, BMC_SIM_HAS_TRACE)) {
        return nullptr;
    }
    return (Trace_ptr)BrannocEnv_get_value(env, BMC_SIM_TRACE);
}

int bmc_simulate_get_curr_sim_trace_index(BrannocEnv_ptr env) {
    // Before the first set there is no stored index; -1 is then the same answer as after a set
    // with no trace.
    if (!BrannocEnv_has_value(env, BMC_SIM_TRACE_INDEX)) {
        return -1;
    }
    return (int)(intptr_t)BrannocEnv_get_value(env, BMC_SIM_TRACE_INDEX) - 2;
}

// Picking a state.

int Bmc_pick_state_from_constr(BrannocEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc,
                               be_ptr constraint, int mode, bool display_all) {
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    const char* name = get_sat_solver(opts_of(env));
    NonIncSolver held;
    held.solver = Sat_CreateNonIncSolver(env, name);
    if (held.solver == nullptr) {
        ErrorMgr_internal_error(errors_of(env), "Non-incremental sat solver '%s' is not available.",
                                name);
    }
    if (mode < 0 || mode > 2) {
        ErrorMgr_internal_error(errors_of(env), "%s: Invalid mode given", __func__);
    }
    seed_random(held.solver, mode);
    // The problem is about time 0 alone: the initial condition and, when given, the constraint
    // instantiated at time 0. No transition is unrolled, so a deadlocked initial state can still
    // be picked.
    be_ptr problem = Bmc_Model_GetInit0(be_fsm);
    if (constraint != nullptr) {
        problem = Be_And(mgr, problem, BeEnc_untimed_expr_to_timed(be_enc, constraint, 0));
    }
    Bmc_Utils_add_be_into_non_inc_solver_positively(held.solver, problem, be_enc);
    SatSolverResult answer = SatSolver_solve_all_groups(held.solver);
    if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
        // A failed pick also clears the former current trace, so a later simulation asks for a new
        // state instead of silently continuing from the old one.
        bmc_simulate_set_curr_sim_trace(env, nullptr, -1);
        return -1;
    }
    if (answer != SAT_SOLVER_SATISFIABLE_PROBLEM) {
        ErrorMgr_internal_error(errors_of(env), "%s: Unexpected value in sat result", __func__);
    }
    // Interactive mode lets the user choose among several models and reuses this solver to find
    // them. Modes 0 and 1 take the model already found; length 0 turns it into a trace of a single
    // state.
    Trace_ptr trace =
        mode == 2 ? bmc_simulate_interactive_step(held.solver, be_enc, bdd_enc, fsm_symbols(env),
                                                  false, display_all)
                  : Bmc_create_trace_from_cnf_model(be_enc, fsm_symbols(env), BMC_SIM_DESCRIPTION,
                                                    TRACE_TYPE_SIMULATION,
                                                    SatSolver_get_model(held.solver), 0);
    auto traces = env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR);
    // Registration yields the index, so it has to come before both the trace manager's current
    // number and the simulation's current trace are set.
    int index = TraceMgr_register_trace(traces, trace);
    TraceMgr_set_current_trace_number(traces, index);
    bmc_simulate_set_curr_sim_trace(env, trace, index);
    return index;
}

int Bmc_Simulate_bmc_pick_state(BrannocEnv_ptr env, TraceLabel label, be_ptr constraint,
                                int ignored, int mode, bool display_all, bool print) {
    (void)ignored;
    auto traces = env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR);
    int index;
    if (label != nullptr) {
        Trace_ptr from = TraceMgr_get_trace_at_index(traces, TraceLabel_get_trace(label));
        // Simulation later appends steps to the current trace, so it works on a copy cut at the
        // labelled step; the trace the label points to keeps its own length.
        Trace_ptr trace = Trace_copy(from, TraceMgr_get_iterator_from_label(traces, label), false);
        Trace_set_desc(trace, BMC_SIM_DESCRIPTION);
        Trace_set_type(trace, TRACE_TYPE_SIMULATION);
        index = TraceMgr_register_trace(traces, trace);
        TraceMgr_set_current_trace_number(traces, index);
        bmc_simulate_set_curr_sim_trace(env, trace, index);
    } else {
        index = Bmc_pick_state_from_constr(env, env_value<BeFsm_ptr>(env, ENV_BE_FSM),
                                           env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER), constraint,
                                           mode, display_all);
    }
    // The label was not involved here: -1 is how Bmc_pick_state_from_constr reports an
    // unsatisfiable problem, and the presence of the constraint decides which message applies.
    if (index == -1) {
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

// Simulating.

int Bmc_Simulate(BrannocEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc, be_ptr constraint,
                 bool time_shift, int k, bool print, bool changes_only, int mode) {
    Trace_ptr trace = required_trace(env);
    if (trace == nullptr) {
        return 1;
    }
    int index = bmc_simulate_get_curr_sim_trace_index(env);
    log_at(env, 1, "Simulation of length %d (no loopback)\n", k);
    const char* name = get_sat_solver(opts_of(env));
    NonIncSolver held;
    held.solver = Sat_CreateNonIncSolver(env, name);
    if (held.solver == nullptr) {
        StreamMgr_print_error(streams_of(env),
                              "Non-incremental sat solver '%s' is not available.\n", name);
        return 1;
    }
    // Interactive choice goes state by state, while this function solves all k steps as one
    // problem, so mode 2 is refused here and served by Bmc_StepWiseSimulation.
    if (mode == 2) {
        ErrorMgr_internal_error(errors_of(env), "%s: Interactive mode not supported yet",
                                "Bmc_Simulate");
    }
    if (mode != 0 && mode != 1) {
        ErrorMgr_internal_error(errors_of(env), "%s: Invalid mode given", "Bmc_Simulate");
    }
    seed_random(held.solver, mode);
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    // The path is built without the initial condition because simulation resumes from wherever the
    // trace ends. That last state, fixed at time 0, takes the place of INIT.
    be_ptr start = state_of(trace, Trace_last_iter(trace), be_enc, bdd_enc);
    be_ptr path = Bmc_Model_GetPathNoInit(be_fsm, k);
    be_ptr problem = Be_And(mgr, path, BeEnc_untimed_expr_to_timed(be_enc, start, 0));
    // A constraint that is trivially true adds nothing and is left out. Otherwise it is repeated
    // over the interval of times; with time_shift its current-state variables are first turned
    // into next-state ones, so that it speaks of the states being entered.
    if (constraint != nullptr && !Be_IsTrue(mgr, constraint) && k >= 0) {
        be_ptr c = time_shift ? BeEnc_shift_curr_to_next(be_enc, constraint) : constraint;
        problem = Be_And(mgr, problem, BeEnc_untimed_to_timed_and_interval(be_enc, c, 0, k));
    }
    Bmc_Utils_add_be_into_non_inc_solver_positively(held.solver, problem, be_enc);
    SatSolverResult answer = SatSolver_solve_all_groups(held.solver);
    if (answer == SAT_SOLVER_SATISFIABLE_PROBLEM) {
        // The new piece starts in the state the trace already ends with, since that state was
        // fixed at time 0. It gets no description or type of its own because it is merged straight
        // into the current trace.
        Trace_ptr steps = Bmc_create_trace_from_cnf_model(be_enc, fsm_symbols(env), nullptr,
                                                          TRACE_TYPE_UNSPECIFIED,
                                                          SatSolver_get_model(held.solver), k);
        Trace_concat(trace, &steps);
        if (print) {
            TraceMgr_execute_plugin(env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR), nullptr,
                                    changes_only ? 0 : 1, index);
        }
    } else if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
        // No satisfying path of length k exists, so nothing is appended, not even a shorter
        // prefix, and the function still returns 0. The constraint is part of the problem too, so
        // the message can also appear when the model alone could go on.
        StreamMgr_print_output(streams_of(env), "The model deadlocks before requested length %d!\n",
                               k);
    } else {
        solver_failure(env, answer, "Bmc_Simulate");
    }
    return 0;
}

int Bmc_StepWiseSimulation(BrannocEnv_ptr env, BeFsm_ptr be_fsm, BddEnc_ptr bdd_enc,
                           TraceMgr_ptr trace_mgr, int steps, be_ptr constraint, bool time_shift,
                           bool print, bool changes_only, int mode, bool display_all) {
    Trace_ptr trace = required_trace(env);
    if (trace == nullptr) {
        return -1;
    }
    int index = bmc_simulate_get_curr_sim_trace_index(env);
    std::clock_t clock_start = std::clock();
    // At least one step is required, because the loop below tests its bound after a step has been
    // done.
    if (steps < 1) {
        return -1;
    }
    StreamMgr_ptr streams = streams_of(env);
    const char* name = get_sat_solver(opts_of(env));
    IncSolver held;
    held.solver = Sat_CreateIncSolver(env, name);
    if (held.solver == nullptr) {
        StreamMgr_print_error(streams, "Incremental sat solver '%s' is not available.\n", name);
        return -1;
    }
    if (mode < 0 || mode > 2) {
        ErrorMgr_internal_error(errors_of(env), "%s: Invalid mode given", __func__);
    }
    auto solver = (SatSolver_ptr)held.solver;
    seed_random(solver, mode);
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    be_ptr invar = BeFsm_get_invar(be_fsm);
    // A null constraint becomes the true BE, so the conjunction below and the later Be_IsTrue test
    // need no special case.
    if (constraint == nullptr) {
        constraint = Be_Truth(mgr);
    }
    be_ptr c = time_shift ? BeEnc_shift_curr_to_next(be_enc, constraint) : constraint;
    // One transition is all the solver ever sees: the transition relation, the invariant on both
    // its sides and the constraint, placed at time 0 so that next-state variables fall at time 1.
    // It goes into the permanent group because it is the same for each step; the start state is
    // what changes.
    be_ptr moved = Be_And(mgr, BeFsm_get_trans(be_fsm), invar);
    be_ptr permanent = Be_And(mgr, moved, Be_And(mgr, BeEnc_shift_curr_to_next(be_enc, invar), c));
    Bmc_Utils_add_be_into_inc_solver_positively(held.solver, SatSolver_get_permanent_group(solver),
                                                BeEnc_untimed_expr_to_timed(be_enc, permanent, 0),
                                                be_enc);
    int step = 1;
    bool succeeded = false;
    for (;; ++step) {
        log_at(env, 2, "Performing simulation step %d ...", step);
        // The start state gets a group of its own, destroyed at the end of the iteration. If it
        // stayed, the next iteration would demand two different states at time 0 and the problem
        // would be unsatisfiable.
        SatSolverGroup group = SatIncSolver_create_group(held.solver);
        be_ptr start = state_of(trace, Trace_last_iter(trace), be_enc, bdd_enc);
        Bmc_Utils_add_be_into_inc_solver_positively(
            held.solver, group, BeEnc_untimed_expr_to_timed(be_enc, start, 0), be_enc);
        SatSolverResult answer = SatSolver_solve_all_groups(solver);
        succeeded = answer == SAT_SOLVER_SATISFIABLE_PROBLEM;
        if (succeeded) {
            // Both branches need the start state still in the solver or its model still current,
            // so they run before the group is destroyed. Interactive choice solves again from this
            // state; the other modes read the model just found and append its inputs and next
            // state.
            if (mode == 2) {
                Trace_ptr chosen = bmc_simulate_interactive_step(
                    solver, be_enc, bdd_enc, Trace_get_symbols(trace), true, display_all);
                Trace_concat(trace, &chosen);
            } else {
                bmc_trace_utils_append_input_state(trace, be_enc, SatSolver_get_model(solver));
            }
        } else if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
            // A deadlock ends the loop but keeps the states added so far. With steps 5 and no
            // successor at the third step, the message says iteration 2, two states have been
            // appended and 3 is returned.
            StreamMgr_print_error(streams, "The model reached a deadlock state: iteration %d.\n",
                                  step - 1);
            if (!Be_IsTrue(mgr, constraint)) {
                StreamMgr_print_error(
                    streams, "This might be due to the constraints that are too strong.\n");
            }
        } else {
            // Unlike Bmc_Simulate, an unusable answer such as a timeout is just reported;
            // succeeded is false, so the loop ends and the steps already made are kept.
            StreamMgr_print_error(streams,
                                  "At iteration %d, the solver returned an unexpected value: %d\n",
                                  step - 1, (int)answer);
        }
        SatIncSolver_destroy_group(held.solver, group);
        Logger_vlog(env_value<Logger_ptr>(env, ENV_LOGGER), opts_of(env), 2, "... done\n");
        std::clock_t now = std::clock();
        // std::clock measures processor time, so waiting for the user in interactive mode hardly
        // counts. This message numbers steps from 0, whereas the one at the top of the loop
        // numbers them from 1.
        Logger_vlog(env_value<Logger_ptr>(env, ENV_LOGGER), opts_of(env), 1,
                    " -- simulation of step %d has finished in %2.1f seconds\n", step - 1,
                    (double)(now - clock_start) * 1000.0 / CLOCKS_PER_SEC / 1000.0);
        clock_start = now;
        if (!succeeded || step >= steps) {
            break;
        }
    }
    // The trace is printed when the last step tried succeeded; after a deadlock the extended trace
    // is kept but not shown.
    if (succeeded && print) {
        TraceMgr_execute_plugin(trace_mgr, nullptr, changes_only ? 0 : 1, index);
    }
    return step;
}

// Feasibility.

Olist_ptr Bmc_simulate_check_feasible_constraints(BrannocEnv_ptr env, BeFsm_ptr be_fsm,
                                                  BddEnc_ptr bdd_enc, Olist_ptr constraints,
                                                  be_ptr from_state) {
    (void)bdd_enc;
    const char* name = get_sat_solver(opts_of(env));
    IncSolver held;
    held.solver = Sat_CreateIncSolver(env, name);
    if (held.solver == nullptr) {
        ErrorMgr_internal_error(errors_of(env), "Incremental sat solver '%s' is not available.\n",
                                name);
    }
    auto solver = (SatSolver_ptr)held.solver;
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    be_ptr invar = BeFsm_get_invar(be_fsm);
    // A null from_state asks about transitions out of the initial states. In either case the
    // invariant is required of the starting state and of its successor.
    be_ptr start = from_state != nullptr ? from_state : BeFsm_get_init(be_fsm);
    be_ptr first = Be_And(mgr, start, invar);
    // This part is shared by all queries and loaded once, so each constraint costs one small group
    // and one solver call. If the state has no successor at all, it is already unsatisfiable and
    // all constraints come out false.
    be_ptr permanent = Be_And(
        mgr, first, Be_And(mgr, BeFsm_get_trans(be_fsm), BeEnc_shift_curr_to_next(be_enc, invar)));
    Bmc_Utils_add_be_into_inc_solver_positively(held.solver, SatSolver_get_permanent_group(solver),
                                                BeEnc_untimed_expr_to_timed(be_enc, permanent, 0),
                                                be_enc);
    Olist_ptr result = Olist_create();
    for (Oiter it = Olist_first(constraints); !Oiter_is_end(it); it = Oiter_next(it)) {
        auto constraint = (be_ptr)Oiter_element(it);
        // Constraints are judged independently: each lives in a group that is removed before the
        // next. Two that exclude each other, such as next(x) = 0 and next(x) = 1, can therefore
        // both be reported as feasible.
        SatSolverGroup group = SatIncSolver_create_group(held.solver);
        Bmc_Utils_add_be_into_inc_solver_positively(
            held.solver, group, BeEnc_untimed_expr_to_timed(be_enc, constraint, 0), be_enc);
        SatSolverResult answer = SatSolver_solve_all_groups(solver);
        if (answer == SAT_SOLVER_SATISFIABLE_PROBLEM) {
            // The list holds pointers, so true is stored as a non-null element and false as null.
            // Readers test the element against null, as the printing code below does.
            Olist_append(result, (void*)(intptr_t) true);
        } else if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
            Olist_append(result, (void*)(intptr_t) false);
        } else {
            // The list has no owner object, so it is freed by hand before the error call leaves
            // the function; the solver is freed by its holder.
            Olist_destroy(result);
            error_unreachable_code();
        }
        SatIncSolver_destroy_group(held.solver, group);
    }
    return result;
}

int Bmc_Simulate_bmc_simulate_check_feasible_constraints(BrannocEnv_ptr env, Olist_ptr texts,
                                                         Olist_ptr be_constraints,
                                                         Olist_ptr expr_constraints,
                                                         bool human_readable) {
    StreamMgr_ptr streams = streams_of(env);
    ErrorMgr_ptr errors = errors_of(env);
    auto be_fsm = env_value<BeFsm_ptr>(env, ENV_BE_FSM);
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    auto bdd_enc = env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER);
    // All texts are parsed before the trace is looked up, so the two output lists are filled even
    // when the function then returns 1 for lack of a trace. On the first bad text the loop stops:
    // earlier results stay in the output lists, and texts not yet reached stay in theirs.
    while (!Olist_is_empty(texts)) {
        auto text = (char*)Olist_delete_first(texts);
        node_ptr expr = nullptr;
        be_ptr be = nullptr;
        ErrorMgr_new_long_jmp(errors);
        try {
            be = Bmc_Utils_next_costraint_from_string(be_enc, bdd_enc, text, &expr);
            ErrorMgr_cancel_long_jmp(errors);
        } catch (const BrannocError&) {
            StreamMgr_print_error(streams, "In constraint: %s\n", text);
            StreamMgr_print_error(streams, "Parsing error: expected a next expression.\n");
            MMfree(text);
            return 1;
        }
        Olist_append(be_constraints, be);
        Olist_append(expr_constraints, expr);
        MMfree(text);
    }
    Trace_ptr trace = required_trace(env);
    if (trace == nullptr) {
        return 1;
    }
    be_ptr start = state_of(trace, Trace_last_iter(trace), be_enc, bdd_enc);
    // The check runs over the whole of be_constraints, not just the entries added above. The
    // caller must hand in both lists empty or already matching, because rows are paired with
    // expressions by position.
    Olist_ptr truths =
        Bmc_simulate_check_feasible_constraints(env, be_fsm, bdd_enc, be_constraints, start);
    auto printer = env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER);
    if (human_readable && !Olist_is_empty(truths)) {
        StreamMgr_print_output(streams, "#num\ttruth\tconstraint\n");
    }
    int row = 0;
    Oiter expr_it = Olist_first(expr_constraints);
    for (Oiter it = Olist_first(truths); !Oiter_is_end(it);
         it = Oiter_next(it), expr_it = Oiter_next(expr_it), ++row) {
        int truth = Oiter_element(it) != nullptr ? 1 : 0;
        if (human_readable) {
            StreamMgr_print_output(streams, "%d\t%d\t", row, truth);
            StreamMgr_nprint_output(streams, printer, "%N", (node_ptr)Oiter_element(expr_it));
            StreamMgr_print_output(streams, "\n");
        } else {
            // The machine-readable form is one digit per constraint with nothing between them:
            // true, false, true prints as 101, followed by the newline after the loop.
            StreamMgr_print_output(streams, "%d", truth);
        }
    }
    StreamMgr_print_output(streams, "\n");
    Olist_destroy(truths);
    return 0;
}

// Interactive choice.

Trace_ptr bmc_simulate_interactive_step(SatSolver_ptr solver, BeEnc_ptr be_enc, BddEnc_ptr bdd_enc,
                                        NodeList_ptr symbols, bool in_simulation,
                                        bool display_all) {
    BrannocEnv_ptr env = env_of(be_enc);
    StreamMgr_ptr streams = streams_of(env);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    int limit = opt_shown_states_level(opts_of(env));
    // In simulation, time 0 holds the current state and the states to choose from are at time 1;
    // for an initial state the choice itself is at time 0.
    int time = in_simulation ? 1 : 0;
    std::vector<Trace_ptr> candidates;
    std::vector<SatSolverGroup> groups;
    // Reads the solver's present model into a new trace. The caller must have just obtained a
    // satisfiable answer, since the first candidate is taken without solving; this also means at
    // least one state is offered even when the limit is 0.
    auto candidate = [&]() {
        Trace_ptr trace = Trace_create(BaseEnc_get_symb_table(BASE_ENC(be_enc)),
                                       BMC_SIM_DESCRIPTION, TRACE_TYPE_SIMULATION, symbols, true);
        candidates.push_back(
            Bmc_fill_trace_from_cnf_model(be_enc, SatSolver_get_model(solver), time, trace));
    };
    // A simulation candidate has two steps and the last one is the choice; an initial candidate
    // has one step.
    auto chosen_step = [&](Trace_ptr trace) {
        return in_simulation ? Trace_last_iter(trace) : Trace_first_iter(trace);
    };
    // Frees the candidates not chosen and the exclusion groups on any exit, including a solver
    // failure. Leaving the groups in place would bar these states from later steps that use the
    // same incremental solver. It is declared after the vectors it refers to, so it is destroyed
    // before them.
    struct Cleanup {
        std::vector<Trace_ptr>& candidates;
        std::vector<SatSolverGroup>& groups;
        SatSolver_ptr solver;
        ~Cleanup() {
            for (Trace_ptr t : candidates) {
                if (t != nullptr) {
                    Trace_destroy(t);
                }
            }
            for (SatSolverGroup g : groups) {
                SatIncSolver_destroy_group((SatIncSolver_ptr)solver, g);
            }
        }
    } cleanup{candidates, groups, solver};
    candidate();
    while ((int)candidates.size() < limit) {
        // Excluding the last candidate is enough, as the earlier exclusions are still in the
        // solver. The exclusion covers state and frozen variables but not inputs, so a state
        // reachable through several inputs is listed once. With limit 3 and two possible states,
        // the second exclusion is unsatisfiable, the loop stops, and the user chooses 0 or 1.
        Trace_ptr last = candidates.back();
        be_ptr excluded = BeEnc_untimed_expr_to_timed(
            be_enc, Be_Not(mgr, state_of(last, chosen_step(last), be_enc, bdd_enc)), time);
        if (in_simulation) {
            SatSolverGroup group = SatIncSolver_create_group((SatIncSolver_ptr)solver);
            groups.push_back(group);
            Bmc_Utils_add_be_into_inc_solver_positively((SatIncSolver_ptr)solver, group, excluded,
                                                        be_enc);
        } else {
            // A non-incremental solver has no removable groups here, so these exclusions stay in
            // it; the solver should not be asked about the same states afterwards.
            Bmc_Utils_add_be_into_non_inc_solver_positively(solver, excluded, be_enc);
        }
        SatSolverResult answer = SatSolver_solve_all_groups(solver);
        if (answer == SAT_SOLVER_UNSATISFIABLE_PROBLEM) {
            break;
        }
        if (answer != SAT_SOLVER_SATISFIABLE_PROBLEM) {
            solver_failure(env, answer, "Bmc_Simulate");
        }
        candidate();
    }
    StreamMgr_print_output(streams, "\n***************  AVAILABLE STATES  *************\n");
    // One memory is shared across the candidates, so from the second on, just the differing values
    // are printed. After x = 1, y = 0, a candidate with x = 1, y = 1 shows y = 1 alone. With
    // display_all there is no memory and complete states are printed.
    hash_ptr memory = display_all ? nullptr : new_assoc();
    for (size_t i = 0; i < candidates.size(); ++i) {
        print_candidate(env, candidates[i], chosen_step(candidates[i]), (int)i, in_simulation,
                        memory);
    }
    if (memory != nullptr) {
        free_assoc(memory);
    }
    int choice = Simulate_prompt_choice(streams, (int)candidates.size() - 1, nullptr);
    // The chosen trace passes to the caller, and its slot is set to null so that the cleanup skips
    // it. The answer is used as an index unchecked, which relies on the prompt staying between 0
    // and the maximum it was given.
    Trace_ptr result = candidates[(size_t)choice];
    candidates[(size_t)choice] = nullptr;
    return result;
}

void bmc_simulate_trace_step_print(BrannocEnv_ptr env, Trace_ptr trace, TraceIter step,
                                   TraceIteratorType filter, hash_ptr memory) {
    StreamMgr_ptr streams = streams_of(env);
    auto printer = env_value<MasterPrinter_ptr>(env, ENV_WFF_PRINTER);
    TraceStepIter iter = Trace_step_iter(trace, step, filter);
    node_ptr symbol;
    node_ptr value;
    while (Trace_step_iter_fetch(&iter, &symbol, &value)) {
        if (memory != nullptr) {
            // Values are compared by node address, not by structure. The memory keeps the last
            // value printed for a symbol, so one that goes 0, 1, 0 over three calls is printed all
            // three times.
            if (find_assoc(memory, symbol) == value) {
                continue;
            }
            insert_assoc(memory, symbol, value);
        }
        StreamMgr_print_output(streams, "   ");
        StreamMgr_nprint_output(streams, printer, "%N", symbol);
        StreamMgr_print_output(streams, " = ");
        StreamMgr_nprint_output(streams, printer, "%N", value);
        StreamMgr_print_output(streams, "\n");
    }
}
