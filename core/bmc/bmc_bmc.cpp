/*
 * Looks for counterexamples to LTL properties one bound at a time. A property is rewritten, made
 * Boolean, negated and put in negation normal form once; then, for each bound, its tableau is
 * conjoined with the path from the initial states, inlined, optionally dumped and given to a new
 * solver. A satisfiable problem is a counterexample and ends the search, while an unsatisfiable
 * one moves on to the next bound. The machine may first be replaced by a copy with a trivial
 * fairness constraint when its states might lack successors. PSL properties enter through a check
 * that picks this search or the incremental one.
 */
#include "core/bmc/bmc_bmc.h"

#include "core/bmc/bmc_dump.h"
#include "core/bmc/bmc_held.h"
#include "core/bmc/bmc_inc.h"
#include "core/bmc/bmc_model.h"
#include "core/bmc/bmc_opt.h"
#include "core/bmc/bmc_tableau.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/compile_booleanize.h"
#include "core/fsm/sexp/BoolSexpFsm.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/mc/mc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/prop/Prop.h"
#include "core/prop/Prop_Rewriter.h"
#include "core/sat/sat.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/error_mgr.h"
#include "core/utils/logger.h"
#include "core/utils/range_check.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/wff.h"

using bmc_detail::env_value;
using bmc_detail::RewriterHeld;

namespace {

// Whether a conjunction holds something else than TRUE.
bool constrains(node_ptr expr) {
    // A missing expression counts as TRUE. AND(TRUE, AND(TRUE, x)) constrains because of x,
    // whereas a conjunction of TRUEs does not. The test is syntactic, so a formula that is merely
    // equivalent to TRUE still counts as a constraint.
    if (expr == nullptr || node_get_type(expr) == TRUE) {
        return false;
    }
    if (node_get_type(expr) == AND) {
        return constrains(car(expr)) || constrains(cdr(expr));
    }
    return true;
}

// Whether a state of the model may have no successor: INVAR and TRANS constraints, an input
// constraint and assignments of values outside a variable's range can remove transitions.
bool may_deadlock(BrannocEnv_ptr env) {
    // Any one source is enough. The answer errs towards true: a constraint may be present and yet
    // leave every state a successor.
    auto hierarchy = env_value<FlatHierarchy_ptr>(env, ENV_FLAT_HIERARCHY);
    return constrains(FlatHierarchy_get_invar(hierarchy)) ||
           constrains(FlatHierarchy_get_trans(hierarchy)) ||
           constrains(FlatHierarchy_get_input(hierarchy)) || Utils_has_range_violations(env);
}

} // namespace

// The given machine is used as it is when it already has fairness constraints or when no
// constraint can remove transitions. Otherwise a copy with the same initial states, invariant and
// transitions gets a one-element fairness list holding TRUE.
bmc_detail::LoopingFsm::LoopingFsm(BrannocEnv_ptr env, BeFsm_ptr fsm)
    : nodes_(env_value<NodeMgr_ptr>(env, ENV_NODE_MGR)), fsm_(fsm) {
    if (BeFsm_get_fairness_list(fsm) != nullptr || !may_deadlock(env)) {
        return;
    }
    BeEnc_ptr enc = BeFsm_get_be_encoding(fsm);
    justice_ = NodeMgr_cons(nodes_, (node_ptr)Be_Truth(BeEnc_get_be_manager(enc)), nullptr);
    own_ = BeFsm_create(enc, BeFsm_get_init(fsm), BeFsm_get_invar(fsm), BeFsm_get_trans(fsm),
                        justice_);
    fsm_ = own_;
}

// own_ is set just when the constructor built a copy, so the caller's machine is never destroyed
// here. The copy goes before the list cell it was created with.
bmc_detail::LoopingFsm::~LoopingFsm() {
    if (own_ != nullptr) {
        BeFsm_destroy(own_);
        NodeMgr_free_node(nodes_, justice_);
    }
}

// The formula must already be negated, since a satisfying assignment is read as a counterexample.
// Both conjuncts use the same k, so the tableau speaks about exactly the steps that the path
// unrolls.
be_ptr Bmc_Gen_LtlProblem(const BeFsm_ptr be_fsm, const node_ptr ltl_wff, const int k,
                          const int l) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(BeFsm_get_be_encoding(be_fsm));
    be_ptr tableau = Bmc_Tableau_GetLtlTableau(be_fsm, ltl_wff, k, l);
    return Be_And(mgr, tableau, Bmc_Model_GetPathWithInit(be_fsm, k));
}

int Bmc_GenSolveLtl(BrannocEnv_ptr env, Prop_ptr ltlprop, const int k, const int relative_loop,
                    const bool must_inc_length, const bool must_solve, const int dump_type,
                    const char* dump_fname_template) {
    // A property that already has a verdict is left alone, and this counts as success.
    if (Prop_get_status(ltlprop) != Prop_Unchecked) {
        return 0;
    }
    auto opts = env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
    auto streams = env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
    auto logger = env_value<Logger_ptr>(env, ENV_LOGGER);
    auto nodes = env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    auto bdd_enc = env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER);
    if (opt_cone_of_influence(opts)) {
        Prop_apply_coi_for_bmc(env, ltlprop);
    }
    // Cone of influence reduction may have given the property its own machines; without them it
    // takes those of the environment.
    if (Prop_get_be_fsm(ltlprop) == nullptr) {
        Prop_set_environment_fsms(env, ltlprop);
    }
    // Declared before looping so that it is destroyed after it: the machine looping refers to may
    // come from the rewritten property.
    RewriterHeld held(Prop_Rewriter_create(env, ltlprop, 1, 0, PROP_REWRITER_BE_FSM, bdd_enc));
    Prop_ptr prop = Prop_Rewriter_rewrite(held.rewriter);
    bmc_detail::LoopingFsm looping(env, Prop_get_be_fsm(prop));
    BeFsm_ptr be_fsm = looping.get();
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    // The property is made Boolean first, because the conversion to BEs accepts no words or scalar
    // values. The negation is then pushed inwards once, and the same formula serves every bound.
    node_ptr bexp = Compile_detexpr2bexpr(bdd_enc, Prop_get_expr_core(prop));
    node_ptr formula = Wff2Nnf(env, Wff_make_not(nodes, bexp));
    char loop_text[BMC_LOOP_TEXT_SIZE];
    Bmc_Utils_ConvertLoopFromInteger(relative_loop, loop_text, BMC_LOOP_TEXT_SIZE);
    // Without must_inc_length the loop runs once, at k. With it, k = 3 tries bounds 0, 1, 2 and 3,
    // so the first counterexample found has the smallest bound that admits one for this loopback.
    for (int bound = must_inc_length ? 0 : k; bound <= k; ++bound) {
        int l = Bmc_Utils_RelLoop2AbsLoop(relative_loop, bound);
        if (opt_verbose_level_gt(opts, 0)) {
            if (Bmc_Utils_IsNoLoopback(l)) {
                Logger_log(logger, "\nGenerating problem with bound %d, no loopback...\n", bound);
            } else if (Bmc_Utils_IsAllLoopbacks(l)) {
                Logger_log(logger,
                           "\nGenerating problem with bound %d, all possible loopbacks...\n",
                           bound);
            } else if (l >= 0 && l < bound) {
                Logger_log(logger, "\nGenerating problem with bound %d, loopback %s...\n", bound,
                           loop_text);
            }
        }
        // A single loopback has to lie in 0 .. bound - 1. At bound 0 no value qualifies, so that
        // bound is skipped with a warning and the longer ones are still tried.
        if (Bmc_Utils_IsSingleLoopback(l) && (l < 0 || l >= bound)) {
            StreamMgr_print_error(
                streams,
                "\nWarning: problem with bound %d and loopback %s is not allowed: skipped\n", bound,
                loop_text);
            continue;
        }
        be_ptr problem =
            Bmc_Utils_apply_inlining(mgr, Bmc_Gen_LtlProblem(be_fsm, formula, bound, l));
        // Local to the iteration, so each bound starts with a fresh solver and CNF, and both are
        // released on every way out of the body. The solver has to stay alive until the
        // counterexample has been read from it.
        bmc_detail::SolverHeld step;
        if (dump_type != BMC_DUMP_NONE) {
            // Polarity 1 suffices because the problem is only ever asserted true.
            step.cnf = Be_ConvertToCnf(mgr, problem, 1);
            // The property as given: the rewriter's copy has no index in the database.
            Bmc_Dump_WriteProblem(be_enc, step.cnf, ltlprop, bound, l, dump_type,
                                  dump_fname_template);
        }
        if (!must_solve) {
            continue;
        }
        bmc_detail::Solved answer = bmc_detail::solve_problem(env, mgr, problem, step);
        if (answer == bmc_detail::Solved::NO_SOLVER) {
            return 1;
        }
        if (answer == bmc_detail::Solved::SATISFIABLE) {
            StreamMgr_print_output(streams, "-- ");
            print_spec(StreamMgr_get_output_ostream(streams), ltlprop, get_prop_print_method(opts));
            StreamMgr_print_output(streams, "  is false\n");
            // The verdict and the trace number are recorded on the rewriter's result, whereas the
            // messages print the property as the user gave it.
            Prop_set_status(prop, Prop_False);
            if (opt_counter_examples(opts)) {
                BoolSexpFsm_ptr bool_fsm = Prop_get_bool_sexp_fsm(prop);
                // A property without a Boolean machine of its own uses the one of the environment;
                // its symbols list is what the trace is generated for.
                if (bool_fsm == nullptr) {
                    bool_fsm = env_value<BoolSexpFsm_ptr>(env, ENV_BOOL_FSM);
                }
                Trace_ptr trace = Bmc_Utils_generate_and_print_cntexample(
                    be_enc, env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR), step.solver, problem,
                    bound, "BMC Counterexample", SexpFsm_get_symbols_list(SEXP_FSM(bool_fsm)));
                Prop_set_trace(prop, Trace_get_id(trace));
            }
            return 0;
        }
        // This is no proof: longer paths or other loopbacks may still violate the property, so its
        // status is not changed here.
        StreamMgr_print_output(streams, "-- no counterexample found with bound %d", bound);
        if (Bmc_Utils_IsNoLoopback(l)) {
            StreamMgr_print_output(streams, " and no loop");
        } else if (!Bmc_Utils_IsAllLoopbacks(l)) {
            StreamMgr_print_output(streams, " and loop at %s", loop_text);
        }
        if (opt_verbose_level_gt(opts, 2)) {
            Logger_log(logger, " for ");
            print_spec(Logger_get_ostream(logger), ltlprop, get_prop_print_method(opts));
        }
        StreamMgr_print_output(streams, "\n");
    }
    return 0;
}

// single_prob is the opposite of must_inc_length, hence the negation in both calls: a single
// problem means bound k alone. The dump flag has an effect on the non-incremental route only.
int Bmc_Gen_check_psl_property(BrannocEnv_ptr env, Prop_ptr prop, bool dump, bool inc_sat,
                               bool single_prob, int k, int rel_loop) {
    if (!Prop_is_psl_ltl(prop)) {
        StreamMgr_print_error(env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                              "BMC can be used only with Psl/ltl properties.\n");
        return 1;
    }
    if (inc_sat) {
        return Bmc_GenSolveLtlInc(env, prop, k, rel_loop, !single_prob);
    }
    return Bmc_GenSolveLtl(
        env, prop, k, rel_loop, !single_prob, true, dump ? BMC_DUMP_DIMACS : BMC_DUMP_NONE,
        get_bmc_dimacs_filename(env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER)));
}
