/*
 * Replays a trace on a BDD model, starting from the initial states and taking one constrained
 * forward image per transition. The complete executor requires a fully assigned trace and tests
 * that each recorded state lies in the image of the one before. The partial executor accepts open
 * values: it keeps the set of states reachable at each step, then walks backwards through those
 * sets to pick one concrete run and build a new trace from it. Both count the transitions that
 * succeeded, with -1 for a bad starting state, and pass the count to a shared finishing function.
 */
#include "core/trace/exec/BDDTraceExecutor.h"

#include "core/cinit/brannoc_env.h"
#include "core/dd/dd_held.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/fsm/bdd/BddFsm.h"
#include "core/mc/mc_trace.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/trace/TraceUtils.h"
#include "core/trace/exec/BaseTraceExecutor_private.h"
#include "core/utils/error_mgr.h"
#include "quarl/mm.h"

#include <vector>

// The parent must stay the first member, because pointers to this record and to its base are cast
// into each other.
typedef struct BDDCompleteTraceExecutor_TAG {
    CompleteTraceExecutor __parent__;

    BddFsm_ptr fsm;
    BddEnc_ptr enc;
} BDDCompleteTraceExecutor;

typedef struct BDDPartialTraceExecutor_TAG {
    PartialTraceExecutor __parent__;

    BddFsm_ptr fsm;
    BddEnc_ptr enc;
} BDDPartialTraceExecutor;

namespace {

BrannocEnv_ptr env_of(BddEnc_ptr enc) {
    return EnvObject_get_environment(ENV_OBJECT(enc));
}

// The referenced BDD of the step's values in the filter's sections.
DdNode* view(Trace_ptr trace, TraceIter step, TraceIteratorType filter, BddEnc_ptr enc) {
    return TraceUtils_fetch_as_bdd(trace, step, filter, enc);
}

// The initial states under the state constraints.
DdNode* initial_set(BddFsm_ptr fsm, DDMgr_ptr dd) {
    DdHeld init(dd, BddFsm_get_init(fsm));
    DdHeld invar(dd, BddFsm_get_state_constraints(fsm));
    // The result carries a reference that passes to the caller, while the two operands are
    // released on return.
    return bdd_and(dd, init.get(), invar.get());
}

void conjoin(DDMgr_ptr dd, DdHeld& held, DdNode* f) {
    // The conjunction is computed before reset lets go of the old BDD. The reference to f stays
    // with the caller.
    held.reset(bdd_and(dd, held.get(), f));
}

bool is_complete_trace(Trace_ptr trace) {
    // State and frozen variables and inputs are what must be assigned; values of defines are not
    // asked for.
    return Trace_is_complete(trace, Trace_get_sf_vars(trace), false) &&
           Trace_is_complete(trace, Trace_get_i_vars(trace), false);
}

bool bdd_complete_execute(const CompleteTraceExecutor_ptr executor, const Trace_ptr trace,
                          int* n_steps) {
    auto self = (BDDCompleteTraceExecutor*)executor;
    auto base = BASE_TRACE_EXECUTOR(executor);
    BrannocEnv_ptr env = env_of(self->enc);
    if (!is_complete_trace(trace)) {
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                                "%s:%d:%s: This executor does not support partial traces.",
                                __FILE__, __LINE__, __func__);
    }
    DDMgr_ptr dd = BddEnc_get_dd_manager(self->enc);
    FILE* err = BaseTraceExecutor_get_error_stream(base);
    int count = 0;
    TraceIter step = Trace_first_iter(trace);
    DdHeld current(dd, view(trace, step, TRACE_FILTER_STATE, self->enc));
    DdHeld init(dd, initial_set(self->fsm, dd));
    // Entailment means inclusion here: the recorded state has to lie within the initial set.
    if (bdd_entailed(dd, current.get(), init.get()) == 0) {
        std::fprintf(err, "Error: starting state is not initial state.\n");
        count = -1;
    } else {
        step = TraceIter_get_next(step);
        if (TraceIter_is_end(step)) {
            std::fprintf(err, "Warning: trace has no transitions.\n");
        }
        for (; !TraceIter_is_end(step); step = TraceIter_get_next(step)) {
            // The inputs and combinatorial values stored at a step belong to the transition that
            // enters it, so they constrain the image taken from the previous state.
            DdHeld constraint(dd, view(trace, step, TRACE_FILTER_INPUT, self->enc));
            DdHeld combinatorial(dd, view(trace, step, TRACE_FILTER_COMBINATORIAL, self->enc));
            conjoin(dd, constraint, combinatorial.get());
            DdHeld state(dd, view(trace, step, TRACE_FILTER_STATE, self->enc));
            trace_executor_announce_step(base, count + 1);
            DdHeld image(dd, BddFsm_get_constrained_forward_image(self->fsm, current.get(),
                                                                  constraint.get()));
            if (bdd_entailed(dd, state.get(), image.get()) == 0) {
                trace_executor_step_outcome(base, "failed!\n");
                // The count keeps the transitions done so far: if the second of three fails, it is
                // 1.
                break;
            }
            trace_executor_step_outcome(base, "done\n");
            ++count;
            // The reference moves from state to current without being released, so this has to
            // come after the entailment test.
            current.reset(state.take());
        }
    }
    return complete_trace_executor_finish(executor, trace, count, n_steps);
}

// Releases every BDD of the list on every way out.
struct BddList {
    DDMgr_ptr dd;
    std::vector<DdNode*> items;
    // The list owns one reference for each item, which is why copying is disabled: a copy would
    // release them twice.
    explicit BddList(DDMgr_ptr m) : dd(m) {}
    BddList(const BddList&) = delete;
    BddList& operator=(const BddList&) = delete;
    ~BddList() {
        for (DdNode* f : items) {
            bdd_free(dd, f);
        }
    }
};

// Picks a run through the kept sets: the last state at random, the earlier ones and the inputs
// deterministically, each input meeting the step's own constraint. The path is state, input,
// state, ...; null when no state can be picked.
node_ptr pick_path(BDDPartialTraceExecutor* self, const std::vector<DdNode*>& reached,
                   const std::vector<DdNode*>& constraints, BddList& picked) {
    DDMgr_ptr dd = BddEnc_get_dd_manager(self->enc);
    NodeMgr_ptr nodes = (NodeMgr_ptr)BrannocEnv_get_value(env_of(self->enc), ENV_NODE_MGR);
    DdNode* later = BddEnc_pick_one_state_rand(self->enc, reached.back());
    picked.items.push_back(later);
    node_ptr path = NodeMgr_cons(nodes, (node_ptr)later, nullptr);
    DdHeld others(dd, BddEnc_get_state_next_state_frozen_vars_cube(self->enc));
    // The set reached[i] holds the states after i transitions, and constraints[i - 1] belongs to
    // the transition from i - 1 to i. With two transitions, the loop runs for i = 2 and i = 1.
    for (size_t i = reached.size() - 1; i > 0; --i) {
        DdHeld before(dd,
                      BddFsm_get_constrained_backward_image(self->fsm, later, constraints[i - 1]));
        // The backward image can include states that the forward run did not reach, so it is cut
        // down to the kept set. Something remains, because later was picked from the image of that
        // set under the same constraint.
        conjoin(dd, before, reached[i - 1]);
        DdNode* state = BddEnc_pick_one_state(self->enc, before.get());
        picked.items.push_back(state);
        DdHeld inputs(dd, BddFsm_states_to_states_get_inputs(self->fsm, state, later));
        // Both picked states are expressed over current-state variables, so the later one is moved
        // to the next-state variables before the two are conjoined.
        DdHeld next_later(dd, BddEnc_state_var_to_next_state_var(self->enc, later));
        DdHeld pair(dd, bdd_and(dd, state, next_later.get()));
        // The constraint may relate inputs to current and next values. Fixing both states and then
        // quantifying out the state, next-state and frozen variables leaves just the inputs that
        // the constraint permits between them.
        DdHeld allowed(dd, bdd_and_abstract(dd, pair.get(), constraints[i - 1], others.get()));
        conjoin(dd, inputs, allowed.get());
        DdNode* input = BddEnc_pick_one_input(self->enc, inputs.get());
        picked.items.push_back(input);
        // The path grows from its tail, input first and then state, so two transitions end up as
        // s0, i1, s1, i2, s2. The cells hold bare BDD pointers, whose references are owned by
        // picked.
        path = NodeMgr_cons(nodes, (node_ptr)input, path);
        path = NodeMgr_cons(nodes, (node_ptr)state, path);
        later = state;
    }
    return path;
}

Trace_ptr bdd_partial_execute(const PartialTraceExecutor_ptr executor, const Trace_ptr trace,
                              const NodeList_ptr language, int* n_steps) {
    auto self = (BDDPartialTraceExecutor*)executor;
    auto base = BASE_TRACE_EXECUTOR(executor);
    DDMgr_ptr dd = BddEnc_get_dd_manager(self->enc);
    FILE* err = BaseTraceExecutor_get_error_stream(base);
    int count = 0;
    Trace_ptr result = nullptr;
    TraceIter step = Trace_first_iter(trace);
    BddList reached(dd);
    BddList constraints(dd);
    DdHeld first(dd, view(trace, step, TRACE_FILTER_STATE, self->enc));
    reached.items.push_back(initial_set(self->fsm, dd));
    // The item is replaced in place, so the list still owns the result.
    bdd_and_accumulate(dd, &reached.items.back(), first.get());
    bool passed = true;
    // It is enough that some initial state agrees with the given values, whereas the complete
    // executor demands inclusion.
    if (bdd_is_false(dd, reached.items.back()) != 0) {
        std::fprintf(err, "Error: starting state is not initial state.\n");
        count = -1;
        passed = false;
    } else {
        step = TraceIter_get_next(step);
        for (; !TraceIter_is_end(step); step = TraceIter_get_next(step)) {
            trace_executor_announce_step(base, count + 1);
            DdNode* constraint = view(trace, step, TRACE_FILTER_INPUT, self->enc);
            constraints.items.push_back(constraint);
            DdHeld part(dd, view(trace, step, TRACE_FILTER_COMBINATORIAL, self->enc));
            bdd_and_accumulate(dd, &constraints.items.back(), part.get());
            part.reset(view(trace, step, TRACE_FILTER_STATE, self->enc));
            // Moving the step's state values to next-state variables makes them part of the
            // transition constraint. If the trace gives x = 1 and leaves y open, the image holds
            // the successors with x = 1 and whatever y the model allows.
            DdHeld next(dd, BddEnc_state_var_to_next_state_var(self->enc, part.get()));
            bdd_and_accumulate(dd, &constraints.items.back(), next.get());
            DdNode* image = BddFsm_get_constrained_forward_image(self->fsm, reached.items.back(),
                                                                 constraints.items.back());
            if (bdd_is_false(dd, image) != 0) {
                // The empty image has not been put in the list, so it is released by hand. The
                // constraints are now as many as the reached sets instead of one fewer, which does
                // no harm because no path is picked after a failure.
                bdd_free(dd, image);
                trace_executor_step_outcome(base, "failed!\n");
                passed = false;
                break;
            }
            trace_executor_step_outcome(base, "done\n");
            reached.items.push_back(image);
            ++count;
        }
    }
    if (passed) {
        // The count is also 0 when the first transition fails, so the warning is given just for a
        // run that passed.
        if (count == 0) {
            std::fprintf(err, "Warning: trace has no transitions.\n");
        }
        // This list must outlive the use of the path, whose cells point to the BDDs it holds.
        BddList picked(dd);
        node_ptr path = pick_path(self, reached.items, constraints.items, picked);
        result = Mc_create_trace_from_bdd_state_input_list(self->enc, language, "BDD Execution",
                                                           TRACE_TYPE_EXECUTION, path);
        // This frees the list cells; the BDDs are released when picked goes out of scope.
        free_list((NodeMgr_ptr)BrannocEnv_get_value(env_of(self->enc), ENV_NODE_MGR), path);
    }
    return partial_trace_executor_finish(executor, trace, result, count, n_steps);
}

} // namespace

BDDCompleteTraceExecutor_ptr BDDCompleteTraceExecutor_create(const BddFsm_ptr fsm,
                                                             const BddEnc_ptr enc) {
    auto self = (BDDCompleteTraceExecutor_ptr)MMalloc(sizeof(BDDCompleteTraceExecutor));
    complete_trace_executor_init(COMPLETE_TRACE_EXECUTOR(self), env_of(enc));
    // The slot is set after the base initialisation, and finalisation is left as the base set it
    // up. The model and the encoding are kept by pointer, so they have to outlive the executor.
    COMPLETE_TRACE_EXECUTOR(self)->execute = bdd_complete_execute;
    self->fsm = fsm;
    self->enc = enc;
    return self;
}

void BDDCompleteTraceExecutor_destroy(BDDCompleteTraceExecutor_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

BDDPartialTraceExecutor_ptr BDDPartialTraceExecutor_create(const BddFsm_ptr fsm,
                                                           const BddEnc_ptr enc) {
    auto self = (BDDPartialTraceExecutor_ptr)MMalloc(sizeof(BDDPartialTraceExecutor));
    partial_trace_executor_init(PARTIAL_TRACE_EXECUTOR(self), env_of(enc));
    PARTIAL_TRACE_EXECUTOR(self)->execute = bdd_partial_execute;
    self->fsm = fsm;
    self->enc = enc;
    return self;
}

void BDDPartialTraceExecutor_destroy(BDDPartialTraceExecutor_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

void Trace_register_bdd_executors(BrannocEnv_ptr env, BddFsm_ptr fsm, BddEnc_ptr enc) {
    // The trace manager must already be in the environment. Both executors can share the name
    // "bdd" because complete and partial ones are registered through separate calls. No pointer to
    // them is kept here, so later access goes through the manager.
    auto mgr = (TraceMgr_ptr)BrannocEnv_get_value(env, ENV_TRACE_MGR);
    TraceMgr_register_complete_trace_executor(
        mgr, "bdd", "BDD complete trace execution",
        COMPLETE_TRACE_EXECUTOR(BDDCompleteTraceExecutor_create(fsm, enc)));
    TraceMgr_register_partial_trace_executor(
        mgr, "bdd", "BDD partial trace execution",
        PARTIAL_TRACE_EXECUTOR(BDDPartialTraceExecutor_create(fsm, enc)));
}
