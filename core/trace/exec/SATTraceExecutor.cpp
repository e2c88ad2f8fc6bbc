/*
 * Checks or completes traces by asking an incremental SAT solver whether the model allows them.
 * The complete executor tests the start and then each transition as a small formula of its own,
 * since both ends of a transition are known. The partial executor lays the steps out over time
 * points in a growing formula and reads the completed trace from the solver's model; with restart
 * it cuts the formula at fully assigned states and joins the pieces. Each run opens its own solver
 * and passes its count to the finish functions of the base.
 */
#include "core/trace/exec/SATTraceExecutor.h"

#include "core/bmc/bmc_held.h"
#include "core/bmc/bmc_model.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/enc/be/BeEnc.h"
#include "core/fsm/be/BeFsm.h"
#include "core/opt/opt.h"
#include "core/sat/SatIncSolver.h"
#include "core/sat/sat.h"
#include "core/trace/TraceUtils.h"
#include "core/trace/exec/BaseTraceExecutor_private.h"
#include "core/utils/error_mgr.h"
#include "core/utils/olist.h"
#include "core/utils/stream_mgr.h"
#include "quarl/mm.h"

// The parent has to stay the first member, because the casts between executor types reuse the same
// address. The machine and the encodings are borrowed and must outlive the executor.
typedef struct SATCompleteTraceExecutor_TAG {
    CompleteTraceExecutor __parent__;

    BeFsm_ptr fsm;
    BeEnc_ptr be_enc;
    BddEnc_ptr bdd_enc;
} SATCompleteTraceExecutor;

typedef struct SATPartialTraceExecutor_TAG {
    PartialTraceExecutor __parent__;

    BeFsm_ptr fsm;
    BeEnc_ptr be_enc;
    BddEnc_ptr bdd_enc;
    // When set, the unrolling begins afresh at each step whose frozen and state variables are all
    // assigned, so the formula grows only with the distance between such steps.
    bool restart;
} SATPartialTraceExecutor;

namespace {

BrannocEnv_ptr env_of(BeEnc_ptr enc) {
    return EnvObject_get_environment(ENV_OBJECT(enc));
}

StreamMgr_ptr streams_of(BrannocEnv_ptr env) {
    return (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
}

// The incremental solver of option sat_solver, destroyed on every way out.
struct IncSolver {
    // Null after construction means that no solver could be created. The message has been printed
    // by then, so callers only test for null and leave.
    SatIncSolver_ptr solver = nullptr;
    explicit IncSolver(BrannocEnv_ptr env) {
        const char* name =
            get_sat_solver((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER));
        solver = Sat_CreateIncSolver(env, name);
        if (solver == nullptr) {
            StreamMgr_print_error(streams_of(env),
                                  "Incremental sat solver '%s' is not available.\n", name);
        }
    }
    IncSolver(const IncSolver&) = delete;
    IncSolver& operator=(const IncSolver&) = delete;
    ~IncSolver() { release(); }
    // May be called before the end of the scope; clearing the pointer makes the destructor's later
    // call do nothing.
    void release() {
        if (solver != nullptr) {
            SatIncSolver_destroy(solver);
            solver = nullptr;
        }
    }
    SatSolver_ptr plain() const { return (SatSolver_ptr)solver; }
};

// Solves the permanent group with the one given.
bool solve_with(BrannocEnv_ptr env, SatIncSolver_ptr solver, SatSolverGroup group) {
    // The list carries the group number itself in place of a pointer, so only the list has to be
    // destroyed.
    Olist_ptr groups = Olist_create();
    Olist_append(groups, (void*)(intptr_t)group);
    SatSolverResult answer = SatIncSolver_solve_groups(solver, groups);
    Olist_destroy(groups);
    return bmc_detail::satisfiable(env, answer, "SAT trace execution");
}

// INVAR and TRANS and next(INVAR), untimed.
be_ptr transition_constraint(BeFsm_ptr fsm, BeEnc_ptr enc) {
    // INVAR is needed on the next side too, because TRANS alone could lead into a state that
    // breaks it.
    Be_Manager_ptr mgr = BeEnc_get_be_manager(enc);
    be_ptr invar = BeFsm_get_invar(fsm);
    return Be_And(mgr, Be_And(mgr, invar, BeFsm_get_trans(fsm)),
                  BeEnc_shift_curr_to_next(enc, invar));
}

// The step's input and combinatorial views and its state view on next-state variables.
be_ptr step_constraint(Trace_ptr trace, TraceIter step, BeEnc_ptr be_enc, BddEnc_ptr bdd_enc) {
    // A step holds the inputs that lead into it beside the state reached. For step 2 this
    // therefore constrains the move from state 1 to state 2, with the inputs on the current side;
    // state 1 itself has to come from the caller's formula.
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    be_ptr input = TraceUtils_fetch_as_be(trace, step, TRACE_FILTER_INPUT, be_enc, bdd_enc);
    be_ptr comb = TraceUtils_fetch_as_be(trace, step, TRACE_FILTER_COMBINATORIAL, be_enc, bdd_enc);
    be_ptr state = TraceUtils_fetch_as_be(trace, step, TRACE_FILTER_STATE, be_enc, bdd_enc);
    return Be_And(mgr, Be_And(mgr, comb, input), BeEnc_shift_curr_to_next(be_enc, state));
}

bool sat_complete_execute(const CompleteTraceExecutor_ptr executor, const Trace_ptr trace,
                          int* n_steps) {
    auto self = (SATCompleteTraceExecutor*)executor;
    auto base = BASE_TRACE_EXECUTOR(executor);
    BrannocEnv_ptr env = env_of(self->be_enc);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(self->be_enc);
    FILE* err = BaseTraceExecutor_get_error_stream(base);
    IncSolver held(env);
    if (held.solver == nullptr) {
        if (n_steps != nullptr) {
            *n_steps = 0;
        }
        return false;
    }
    // An open variable would be left for the solver to choose, and the answer would then hold for
    // some completion and not for this very trace.
    if (!Trace_is_complete(trace, Trace_get_sf_vars(trace), false) ||
        !Trace_is_complete(trace, Trace_get_i_vars(trace), false)) {
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "%s:%d:%s: This executor does not support partial traces.",
                                __FILE__, __LINE__, __func__);
    }
    int count = 0;
    TraceIter step = Trace_first_iter(trace);
    be_ptr previous =
        TraceUtils_fetch_as_be(trace, step, TRACE_FILTER_STATE, self->be_enc, self->bdd_enc);
    SatSolverGroup group = SatIncSolver_create_group(held.solver);
    // The start gets a group of its own so that it can be withdrawn. All formulas here share the
    // same untimed variables, so INIT left in place would bind the source state of each later
    // transition.
    be_ptr start =
        Be_And(mgr, previous, Be_And(mgr, BeFsm_get_init(self->fsm), BeFsm_get_invar(self->fsm)));
    Bmc_Utils_add_be_into_inc_solver_positively(held.solver, group, start, self->be_enc);
    bool initial = solve_with(env, held.solver, group);
    SatIncSolver_destroy_group(held.solver, group);
    if (!initial) {
        std::fprintf(err, "Error: starting state is not initial state\n");
        // Sets this case apart from a failing first transition, which ends with 0; as no trace has
        // this length, the finish function refuses it.
        count = -1;
    } else {
        // Added only after the start was tested, since with it an initial state without a
        // successor would be refused. In the permanent group it is stated once and takes part in
        // each later solve.
        Bmc_Utils_add_be_into_inc_solver_positively(
            held.solver, SatSolver_get_permanent_group(held.plain()),
            transition_constraint(self->fsm, self->be_enc), self->be_enc);
        step = TraceIter_get_next(step);
        if (TraceIter_is_end(step)) {
            // Not a failure: the loop is skipped and the finish function judges a count of 0.
            std::fprintf(err, "Warning: trace has no transitions.\n");
        }
        for (; !TraceIter_is_end(step); step = TraceIter_get_next(step)) {
            trace_executor_announce_step(base, count + 1);
            // Each transition reuses the same current and next variables, so the states of the one
            // before must be gone. For four states whose last transition fails, steps 1 to 3 are
            // announced and the count ends at 2.
            group = SatIncSolver_create_group(held.solver);
            be_ptr problem =
                Be_And(mgr, previous, step_constraint(trace, step, self->be_enc, self->bdd_enc));
            Bmc_Utils_add_be_into_inc_solver_positively(held.solver, group, problem, self->be_enc);
            bool passed = solve_with(env, held.solver, group);
            SatIncSolver_destroy_group(held.solver, group);
            if (!passed) {
                trace_executor_step_outcome(base, "failed!\n");
                break;
            }
            trace_executor_step_outcome(base, "ok\n");
            ++count;
            previous = TraceUtils_fetch_as_be(trace, step, TRACE_FILTER_STATE, self->be_enc,
                                              self->bdd_enc);
        }
    }
    // The verdict needs no model from the solver, so it can go before the finishing checks.
    held.release();
    return complete_trace_executor_finish(executor, trace, count, n_steps);
}

// Runs the unrolling; the result is the completed trace (possibly in pieces) or null. The count
// is -1 when the start is not initial.
Trace_ptr sat_partial_run(SATPartialTraceExecutor* self, Trace_ptr trace, NodeList_ptr language,
                          int* count) {
    // The count must be 0 on entry, as passed steps are added to it. On a null result for a
    // failing step it tells how many passed before.
    auto base = BASE_TRACE_EXECUTOR(self);
    BrannocEnv_ptr env = env_of(self->be_enc);
    StreamMgr_ptr streams = streams_of(env);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(self->be_enc);
    IncSolver held(env);
    if (held.solver == nullptr) {
        return nullptr;
    }
    // A restart has to throw constraints away, which takes a group of its own; without restarts
    // nothing is withdrawn and the permanent group will do.
    SatSolverGroup group = self->restart ? SatIncSolver_create_group(held.solver)
                                         : SatSolver_get_permanent_group(held.plain());
    TraceIter step = Trace_first_iter(trace);
    // Only assigned variables constrain the start, so the question is whether some initial state
    // agrees with them.
    be_ptr first =
        TraceUtils_fetch_as_be(trace, step, TRACE_FILTER_STATE, self->be_enc, self->bdd_enc);
    Bmc_Utils_add_be_into_inc_solver_positively(
        held.solver, group,
        Be_And(mgr, BeEnc_untimed_expr_to_timed(self->be_enc, first, 0),
               Bmc_Model_GetInit0(self->fsm)),
        self->be_enc);
    if (!solve_with(env, held.solver, group)) {
        StreamMgr_print_error(streams, "Error: starting state is not initial state\n");
        *count = -1;
        return nullptr;
    }
    be_ptr transition = transition_constraint(self->fsm, self->be_enc);
    // Holds the pieces taken so far, so that a failing step can return at once and still have them
    // destroyed.
    TraceExecutorHeldTrace result;
    int time = 0;
    step = TraceIter_get_next(step);
    if (TraceIter_is_end(step)) {
        StreamMgr_print_error(streams, "Warning: trace has no transitions.\n");
    }
    for (; !TraceIter_is_end(step); step = TraceIter_get_next(step)) {
        trace_executor_announce_step(base, *count + 1);
        be_ptr problem =
            Be_And(mgr, transition, step_constraint(trace, step, self->be_enc, self->bdd_enc));
        // Placed at this time, the formula links it with the next one. Earlier steps stay in the
        // group, so the solver may revise values it chose for them when a later step demands it.
        Bmc_Utils_add_be_into_inc_solver_positively(
            held.solver, group, BeEnc_untimed_expr_to_timed(self->be_enc, problem, time),
            self->be_enc);
        if (!solve_with(env, held.solver, group)) {
            trace_executor_step_outcome(base, "failed!\n");
            return nullptr;
        }
        trace_executor_step_outcome(base, "ok\n");
        ++time;
        // With the whole state fixed by the trace, no choice made earlier can matter to later
        // steps, so the piece can be settled now.
        if (self->restart &&
            partial_trace_executor_is_complete_state(PARTIAL_TRACE_EXECUTOR(self), trace, step)) {
            trace_executor_step_outcome(base, "-- complete state found, performing restart.\n");
            // The model has to be read before its group is destroyed. Only the first piece gets a
            // description, as later ones are merged into it.
            result.append(Bmc_Utils_generate_cntexample(
                self->be_enc, held.plain(), nullptr, time,
                result.trace == nullptr ? "BMC Execution" : nullptr, language));
            SatIncSolver_destroy_group(held.solver, group);
            group = SatIncSolver_create_group(held.solver);
            be_ptr state = TraceUtils_fetch_as_be(trace, step, TRACE_FILTER_STATE, self->be_enc,
                                                  self->bdd_enc);
            // The state is put at time 0 without INIT, since a state in the middle of a run need
            // not be initial.
            Bmc_Utils_add_be_into_inc_solver_positively(
                held.solver, group, BeEnc_untimed_expr_to_timed(self->be_enc, state, 0),
                self->be_enc);
            // With five states of which only the third is complete after the start, time reaches 2
            // and gives a piece of two transitions, then runs from 0 to 2 again for the rest.
            // Joined at the shared third state, the pieces have four transitions.
            time = 0;
        }
        // Unlike time, the count runs on across restarts, because it is compared with the length
        // of the whole trace.
        ++*count;
    }
    if (!self->restart) {
        // The last solve succeeded over all times from 0 up to this one, so its model yields the
        // whole trace at once.
        Trace_ptr completed = Bmc_Utils_generate_cntexample(self->be_enc, held.plain(), nullptr,
                                                            time, "BMC Execution", language);
        Trace_set_type(completed, TRACE_TYPE_EXECUTION);
        return completed;
    }
    // Takes the steps after the last restart. If the final step was itself complete, its piece is
    // already stored and time is 0; the new group has not been solved, so there is no model to
    // read.
    if (time > 0) {
        result.append(Bmc_Utils_generate_cntexample(
            self->be_enc, held.plain(), nullptr, time,
            result.trace == nullptr ? "BMC Execution" : nullptr, language));
    }
    // Empties the holder, so that its destructor does not destroy the trace being returned.
    return result.take();
}

Trace_ptr sat_partial_execute(const PartialTraceExecutor_ptr executor, const Trace_ptr trace,
                              const NodeList_ptr language, int* n_steps) {
    auto self = (SATPartialTraceExecutor*)executor;
    int count = 0;
    Trace_ptr result = sat_partial_run(self, trace, language, &count);
    // The finish function takes the result over, null included, and may destroy it, so only its
    // return value is passed on.
    return partial_trace_executor_finish(executor, trace, result, count, n_steps);
}

} // namespace

SATCompleteTraceExecutor_ptr SATCompleteTraceExecutor_create(const BeFsm_ptr be_fsm,
                                                             const BeEnc_ptr be_enc,
                                                             const BddEnc_ptr bdd_enc) {
    auto self = (SATCompleteTraceExecutor_ptr)MMalloc(sizeof(SATCompleteTraceExecutor));
    complete_trace_executor_init(COMPLETE_TRACE_EXECUTOR(self), env_of(be_enc));
    // Has to follow the init, which puts the placeholder in this slot. The inherited finalizer
    // stays, because the record owns nothing beyond itself.
    COMPLETE_TRACE_EXECUTOR(self)->execute = sat_complete_execute;
    self->fsm = be_fsm;
    self->be_enc = be_enc;
    self->bdd_enc = bdd_enc;
    return self;
}

void SATCompleteTraceExecutor_destroy(SATCompleteTraceExecutor_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

SATPartialTraceExecutor_ptr SATPartialTraceExecutor_create(const BeFsm_ptr be_fsm,
                                                           const BeEnc_ptr be_enc,
                                                           const BddEnc_ptr bdd_enc, bool restart) {
    auto self = (SATPartialTraceExecutor_ptr)MMalloc(sizeof(SATPartialTraceExecutor));
    // The environment is the encoding's own, so the encoding must be valid already at creation.
    partial_trace_executor_init(PARTIAL_TRACE_EXECUTOR(self), env_of(be_enc));
    PARTIAL_TRACE_EXECUTOR(self)->execute = sat_partial_execute;
    self->fsm = be_fsm;
    self->be_enc = be_enc;
    self->bdd_enc = bdd_enc;
    self->restart = restart;
    return self;
}

void SATPartialTraceExecutor_destroy(SATPartialTraceExecutor_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}
