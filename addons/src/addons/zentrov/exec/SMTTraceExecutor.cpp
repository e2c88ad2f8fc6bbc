/*
 * Runs a given trace against the machine through the SMT encoder, either to check it or to fill in
 * its missing values. A complete trace can be checked one transition at a time, so the transition
 * is asserted once and each step is tried on top of it and then dropped. Completion keeps the
 * steps since the last restart asserted together, each at its own time, because the chosen values
 * must fit all of them, and then reads the trace from the model. Both modes test the starting
 * state first, and accept a run only when the count of passed steps equals the trace's length and
 * the loopbacks hold.
 */
#include "addons/src/addons/zentrov/exec/SMTTraceExecutor.h"

#include "addons/src/addons/zentrov/bmc/zent_bmc_model.h"
#include "addons/src/addons/zentrov/models/zent_models.h"
#include "core/cinit/brannoc_env.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/trace/TraceMgr.h"
#include "core/trace/TraceUtils.h"
#include "core/trace/exec/BaseTraceExecutor_private.h"
#include "core/utils/error_mgr.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"
#include "zentrov/api/zentrov.h"

#include <cstdio>

// The parent has to stay the first field, because the code casts between this struct and its base
// types and relies on both starting at the same address.
typedef struct SMTCompleteTraceExecutor_TAG {
    CompleteTraceExecutor __parent__;

    SexpFsm_ptr fsm;
    ZentEnc_ptr enc;
} SMTCompleteTraceExecutor;

typedef struct SMTPartialTraceExecutor_TAG {
    PartialTraceExecutor __parent__;

    SexpFsm_ptr fsm;
    ZentEnc_ptr enc;
    // When set, the unrolling begins again at time 0 after each step with a fully assigned state,
    // and the result is joined from several pieces. When unset, one unrolling spans the whole
    // trace.
    bool restart;
} SMTPartialTraceExecutor;

namespace {

BrannocEnv_ptr env_of(ZentEnc_ptr enc) {
    return EnvObject_get_environment(ENV_OBJECT(ZentEnc_get_bdd_enc(enc)));
}

bool satisfiable(ZentEnc_ptr enc) {
    return ZentEnc_solve(enc) == ZENT_SAT;
}

// A missing section of the machine counts as TRUE.
node_ptr or_true(ExprMgr_ptr exprs, node_ptr expr) {
    return expr != nullptr ? expr : ExprMgr_true(exprs);
}

node_ptr init_of(ExprMgr_ptr exprs, SexpFsm_ptr fsm) {
    return or_true(exprs, SexpFsm_get_init(fsm));
}

node_ptr invar_of(ExprMgr_ptr exprs, SexpFsm_ptr fsm) {
    return or_true(exprs, SexpFsm_get_invar(fsm));
}

// INVAR and TRANS and next(INVAR), untimed.
node_ptr transition_of(ExprMgr_ptr exprs, SexpFsm_ptr fsm) {
    // INVAR is required on both sides, so a step can neither leave from nor arrive at a state that
    // breaks it.
    node_ptr invar = invar_of(exprs, fsm);
    return ExprMgr_and(exprs, ExprMgr_and(exprs, invar, or_true(exprs, SexpFsm_get_trans(fsm))),
                       ZentBmc_shift_curr_to_next(exprs, invar));
}

// The parts of one step of the trace.
struct StepParts {
    node_ptr input;
    node_ptr comb;
    node_ptr state;
};

// A step stores the inputs of the transition that enters it. Callers therefore leave the input and
// combinatorial parts unshifted, next to the previous state, and shift the state part alone to
// next.
StepParts parts_of(Trace_ptr trace, TraceIter step) {
    return {TraceUtils_fetch_as_sexp(trace, step, TRACE_FILTER_INPUT),
            TraceUtils_fetch_as_sexp(trace, step, TRACE_FILTER_COMBINATORIAL),
            TraceUtils_fetch_as_sexp(trace, step, TRACE_FILTER_STATE)};
}

// Works on untimed formulas: the source state is written over current variables and the target
// state over next ones. The count ends as the number of transitions that passed, or -1 when the
// first state is refused, and goes to n_steps if that is not null.
bool smt_complete_execute(const CompleteTraceExecutor_ptr executor, const Trace_ptr trace,
                          int* n_steps) {
    auto self = (SMTCompleteTraceExecutor*)executor;
    auto base = BASE_TRACE_EXECUTOR(executor);
    BrannocEnv_ptr env = env_of(self->enc);
    ExprMgr_ptr exprs = zent_bmc_exprs(self->enc);
    FILE* out = BaseTraceExecutor_get_output_stream(base);
    FILE* err = BaseTraceExecutor_get_error_stream(base);
    // State, frozen and input variables must all have values, since each step is judged by itself
    // and a gap could be filled differently on the two sides of a state.
    if (!Trace_is_complete(trace, Trace_get_sf_vars(trace), false) ||
        !Trace_is_complete(trace, Trace_get_i_vars(trace), false)) {
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "%s:%d:%s: This executor does not support partial traces.",
                                __FILE__, __LINE__, __func__);
    }
    int count = 0;
    ZentEnc_reset_assertions(self->enc);
    TraceIter step = Trace_first_iter(trace);
    node_ptr previous = TraceUtils_fetch_as_sexp(trace, step, TRACE_FILTER_STATE);
    ZentEnc_assert_expr(
        self->enc,
        ExprMgr_and(exprs, ExprMgr_and(exprs, init_of(exprs, self->fsm), invar_of(exprs, self->fsm)),
                    previous));
    if (!satisfiable(self->enc)) {
        std::fprintf(err, "Error: starting state is not initial state\n");
        count = -1;
    } else {
        ZentEnc_reset_assertions(self->enc);
        ZentEnc_assert_expr(self->enc, transition_of(exprs, self->fsm));
        // The point is set after the transition is asserted, so that a pop removes a step's own
        // constraints and leaves the transition in place for the next step.
        ZentEnc_push_backtrack_point(self->enc);
        step = TraceIter_get_next(step);
        for (; !TraceIter_is_end(step); step = TraceIter_get_next(step)) {
            trace_executor_announce_step(base, count + 1);
            StepParts parts = parts_of(trace, step);
            node_ptr next_state = ZentBmc_shift_curr_to_next(exprs, parts.state);
            ZentEnc_assert_expr(
                self->enc,
                ExprMgr_and(exprs, previous,
                            ExprMgr_and(exprs, parts.input,
                                        ExprMgr_and(exprs, parts.comb, next_state))));
            bool passed = satisfiable(self->enc);
            // The pop comes before the outcome is looked at, so a failed step is dropped as well.
            // The push that follows opens a fresh level for the next step.
            ZentEnc_pop_backtrack_point(self->enc);
            ZentEnc_push_backtrack_point(self->enc);
            if (!passed) {
                trace_executor_step_outcome(base, "failed!\n");
                break;
            }
            trace_executor_step_outcome(base, "ok\n");
            ++count;
            // The unshifted form is kept: the state that was the target of this step is the source
            // of the next one.
            previous = parts.state;
        }
        // A failure on the first step also leaves the count at 0, but breaks out before the end of
        // the trace. Testing the iterator keeps the warning for a trace with nothing after its
        // first state.
        if (count == 0 && TraceIter_is_end(step)) {
            std::fprintf(err, "Warning: trace has no transitions.\n");
        }
    }
    bool success = false;
    // The -1 of a refused first state cannot equal a length, so that case also ends in the failure
    // message.
    if (count == Trace_get_length(trace)) {
        if (complete_trace_executor_check_loopbacks(executor, trace)) {
            std::fprintf(out, "-- Trace execution completed succesfully(%d steps performed).\n",
                         count);
            success = true;
        }
    } else {
        std::fprintf(out, "-- Trace execution failed!(%d steps performed).\n", count);
    }
    if (n_steps != nullptr) {
        *n_steps = count;
    }
    return success;
}

// The run of either mode; the completed trace or null. The count is -1 when the first state is
// not initial.
Trace_ptr smt_partial_run(SMTPartialTraceExecutor* self, Trace_ptr trace, NodeList_ptr language,
                          int* count) {
    auto base = BASE_TRACE_EXECUTOR(self);
    ExprMgr_ptr exprs = zent_bmc_exprs(self->enc);
    FILE* err = BaseTraceExecutor_get_error_stream(base);
    ZentEnc_reset_assertions(self->enc);
    TraceIter step = Trace_first_iter(trace);
    // The first state may be partly assigned. It is joined with the initial condition at time 0,
    // and the solver is free to choose what the trace leaves open.
    node_ptr first = TraceUtils_fetch_as_sexp(trace, step, TRACE_FILTER_STATE);
    ZentEnc_assert_expr(self->enc,
                        ExprMgr_and(exprs, ZentBmc_untimed_expr_to_time(exprs, first, 0),
                                    ZentBmc_Model_GetInit0(self->enc, self->fsm)));
    if (!satisfiable(self->enc)) {
        std::fprintf(err, "Error: starting state is not initial state\n");
        *count = -1;
        return nullptr;
    }
    node_ptr transition = transition_of(exprs, self->fsm);
    TraceExecutorHeldTrace result;
    // Counts the steps since the last restart, while *count runs over the whole trace. With 5
    // transitions and a complete state after the third, time goes 1, 2, 3, back to 0, then 1, 2,
    // and the pieces have 3 and 2 steps.
    int time = 0;
    for (step = TraceIter_get_next(step); !TraceIter_is_end(step);
         step = TraceIter_get_next(step)) {
        trace_executor_announce_step(base, *count + 1);
        std::fflush(BaseTraceExecutor_get_output_stream(base));
        StepParts parts = parts_of(trace, step);
        node_ptr problem =
            ExprMgr_and(exprs,
                        ExprMgr_and(exprs, parts.input,
                                    ZentBmc_shift_curr_to_next(exprs, parts.state)),
                        ExprMgr_and(exprs, transition, parts.comb));
        // Nothing is popped here, so the constraints of earlier times stay. At time 2 the inputs
        // are placed at 2 and the reached state at 3.
        ZentEnc_assert_expr(self->enc, ZentBmc_untimed_expr_to_time(exprs, problem, time));
        if (!satisfiable(self->enc)) {
            trace_executor_step_outcome(base, "failed!\n");
            std::fflush(BaseTraceExecutor_get_output_stream(base));
            return nullptr;
        }
        trace_executor_step_outcome(base, "ok\n");
        std::fflush(BaseTraceExecutor_get_output_stream(base));
        ++time;
        ++*count;
        if (self->restart &&
            partial_trace_executor_is_complete_state(PARTIAL_TRACE_EXECUTOR(self), trace, step)) {
            trace_executor_step_outcome(base, "-- complete state found, performing restart.\n");
            // The model belongs to the check just passed, so the piece has to be read before the
            // assertions are reset.
            result.append(Zent_create_trace_from_zent_model(self->enc, language,
                                                            TRACE_TYPE_UNSPECIFIED, nullptr, time));
            ZentEnc_reset_assertions(self->enc);
            // The complete state alone links the two pieces: it fixes time 0 of the new unrolling,
            // and the initial condition is not asserted again.
            ZentEnc_assert_expr(self->enc, ZentBmc_untimed_expr_to_time(exprs, parts.state, 0));
            time = 0;
        }
    }
    if (*count == 0) {
        std::fprintf(err, "Warning: trace has no transitions.\n");
    }
    // Without restarts, time equals *count, and the last check that passed covers the whole
    // unrolling. With no transitions that is the check of the first state, and the trace has one
    // state.
    if (!self->restart) {
        return Zent_create_trace_from_zent_model(self->enc, language, TRACE_TYPE_EXECUTION,
                                                 "SMT Execution", time);
    }
    // A restart on the last step leaves time at 0, and its piece has already been appended. A
    // positive time means that steps passed since then and their model is still to be read.
    if (time > 0) {
        result.append(Zent_create_trace_from_zent_model(self->enc, language,
                                                        TRACE_TYPE_UNSPECIFIED, nullptr, time));
    }
    if (result.trace != nullptr) {
        Trace_set_type(result.trace, TRACE_TYPE_EXECUTION);
        Trace_set_desc(result.trace, "SMT Execution");
    }
    return result.take();
}

Trace_ptr smt_partial_execute(const PartialTraceExecutor_ptr executor, const Trace_ptr trace,
                              const NodeList_ptr language, int* n_steps) {
    auto self = (SMTPartialTraceExecutor*)executor;
    int count = 0;
    Trace_ptr completed = smt_partial_run(self, trace, language, &count);
    // A completed trace that is too short or breaks a loopback is destroyed here, so the caller
    // gets either an accepted trace or null.
    if (completed != nullptr &&
        (count != Trace_get_length(trace) ||
         !partial_trace_executor_check_loopbacks(executor, trace, completed))) {
        Trace_destroy(completed);
        completed = nullptr;
    }
    const char* success = self->restart ? "-- Trace was succesfully completed.\n"
                                        : "-- Trace was successfully completed.\n";
    std::fputs(completed != nullptr ? success : "-- Trace could not be completed.\n",
               BaseTraceExecutor_get_output_stream(BASE_TRACE_EXECUTOR(executor)));
    if (n_steps != nullptr) {
        *n_steps = count;
    }
    return completed;
}

void smt_complete_finalize(Object_ptr object, void* arg) {
    (void)arg;
    complete_trace_executor_deinit(COMPLETE_TRACE_EXECUTOR(object));
    MMfree(object);
}

void smt_partial_finalize(Object_ptr object, void* arg) {
    (void)arg;
    partial_trace_executor_deinit(PARTIAL_TRACE_EXECUTOR(object));
    MMfree(object);
}

} // namespace

SMTCompleteTraceExecutor_ptr SMTCompleteTraceExecutor_create(SexpFsm_ptr fsm, ZentEnc_ptr enc) {
    auto self = (SMTCompleteTraceExecutor_ptr)MMalloc(sizeof(SMTCompleteTraceExecutor));
    complete_trace_executor_init(COMPLETE_TRACE_EXECUTOR(self), env_of(enc));
    // The handlers are set after the base initialiser has run, so that it cannot overwrite them.
    OBJECT(self)->finalize = smt_complete_finalize;
    COMPLETE_TRACE_EXECUTOR(self)->execute = smt_complete_execute;
    self->fsm = fsm;
    self->enc = enc;
    return self;
}

void SMTCompleteTraceExecutor_destroy(SMTCompleteTraceExecutor_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

SMTPartialTraceExecutor_ptr SMTPartialTraceExecutor_create(SexpFsm_ptr fsm, ZentEnc_ptr enc,
                                                           bool restart) {
    auto self = (SMTPartialTraceExecutor_ptr)MMalloc(sizeof(SMTPartialTraceExecutor));
    partial_trace_executor_init(PARTIAL_TRACE_EXECUTOR(self), env_of(enc));
    OBJECT(self)->finalize = smt_partial_finalize;
    PARTIAL_TRACE_EXECUTOR(self)->execute = smt_partial_execute;
    self->fsm = fsm;
    self->enc = enc;
    self->restart = restart;
    return self;
}

void SMTPartialTraceExecutor_destroy(SMTPartialTraceExecutor_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

void Zentrov_register_executors(BrannocEnv_ptr env) {
    // The machine and the encoder are looked up once and stored in all three executors, which go
    // on using these pointers for as long as they are registered.
    auto fsm = (SexpFsm_ptr)BrannocEnv_get_value(env, ENV_SEXP_FSM);
    ZentEnc_ptr enc = Zent_get_zent_encoding(env);
    auto mgr = (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR);
    TraceMgr_register_complete_trace_executor(
        mgr, "smt", "SMT complete trace execution",
        COMPLETE_TRACE_EXECUTOR(SMTCompleteTraceExecutor_create(fsm, enc)));
    TraceMgr_register_partial_trace_executor(
        mgr, "smt", "SMT partial trace execution (no restart)",
        PARTIAL_TRACE_EXECUTOR(SMTPartialTraceExecutor_create(fsm, enc, false)));
    TraceMgr_register_partial_trace_executor(
        mgr, "smt_r", "SMT partial trace execution (restart)",
        PARTIAL_TRACE_EXECUTOR(SMTPartialTraceExecutor_create(fsm, enc, true)));
}
