/*
 * Decides invariant properties with non-incremental SAT solving, one new solver for each problem.
 * Two entry points skip properties that are already checked, then rewrite the property and build
 * Boolean problems over timed copies of its expression. An unsatisfiable induction problem proves
 * the property, while a satisfiable one refutes it only if the path starts in an initial state and
 * ends in a violation. The algorithms return result codes and hand back a trace. The entry points
 * turn these into printed verdicts, and write status and trace to the rewritten property, which
 * must stay alive until then.
 */
#include "core/bmc/bmc_invar.h"

#include "core/bmc/bmc_conv.h"
#include "core/bmc/bmc_dump.h"
#include "core/bmc/bmc_held.h"
#include "core/bmc/bmc_model.h"
#include "core/bmc/bmc_utils.h"
#include "core/compile/compile_booleanize.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/mc/mc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/prop/Prop.h"
#include "core/sat/sat.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/wff.h"

#include <string>
#include <vector>

using bmc_detail::env_value;
using bmc_detail::RewriterHeld;
using bmc_detail::Solved;
using bmc_detail::SolverHeld;

// Asserts the problem in a new solver and maps the solver's answer to Solved. The solver stays in
// held so that the caller can still read the model for a trace. Use a new held for each problem: a
// CNF already in it is taken as the CNF of this problem, and the problem argument is then not
// converted.
bmc_detail::Solved bmc_detail::solve_problem(BrannocEnv_ptr env, Be_Manager_ptr mgr, be_ptr problem,
                                             SolverHeld& held) {
    auto opts = env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
    auto errors = env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
    const char* solver_name = get_sat_solver(opts);
    held.solver = Sat_CreateNonIncSolver(env, solver_name);
    if (held.solver == nullptr) {
        StreamMgr_print_error(env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                              "Non-incremental sat solver '%s' is not available.\n", solver_name);
        return Solved::NO_SOLVER;
    }
    // A caller that dumped the problem has already converted it, so the conversion is not
    // repeated.
    if (held.cnf == nullptr) {
        held.cnf = Be_ConvertToCnf(mgr, problem, 1);
    }
    SatSolverGroup group = SatSolver_get_permanent_group(held.solver);
    SatSolver_add(held.solver, held.cnf, group);
    // Adding the clauses only defines the literal that stands for the formula. Fixing that literal
    // to true is what asserts the problem; without it the solver could satisfy the clauses with
    // the formula false.
    SatSolver_set_polarity(held.solver, held.cnf, 1, group);
    switch (SatSolver_solve_all_groups(held.solver)) {
    case SAT_SOLVER_SATISFIABLE_PROBLEM:
        return Solved::SATISFIABLE;
    case SAT_SOLVER_UNSATISFIABLE_PROBLEM:
        return Solved::UNSATISFIABLE;
    // The failure cases have no return or break: they depend on ErrorMgr_internal_error leaving
    // the function by a jump.
    case SAT_SOLVER_INTERNAL_ERROR:
        ErrorMgr_internal_error(errors, "Sorry, solver answered with a fatal Internal Failure "
                                        "during problem solving.\n");
    case SAT_SOLVER_TIMEOUT:
    case SAT_SOLVER_MEMOUT:
        ErrorMgr_internal_error(errors,
                                "Sorry, solver ran out of resources and aborted the execution.\n");
    default:
        ErrorMgr_internal_error(errors, "Bmc_GenSolveLtl: Unexpected value in sat result");
    }
}

namespace {

// A property prepared for checking: restricted to its cone when asked, with the environment's
// machines when it has none, and rewritten; the rewriter copies status and trace back at the end.
struct Prepared {
    // Members are initialized in the order of declaration, and each one needs those before it: the
    // rewriter gives prop, prop gives be_fsm and the expression behind bexp. Reordering the fields
    // would read uninitialized members.
    RewriterHeld held;
    Prop_ptr prop;
    BeFsm_ptr be_fsm;
    node_ptr bexp;
    Prepared(BrannocEnv_ptr env, Prop_ptr original)
        : held(prepare(env, original)), prop(Prop_Rewriter_rewrite(held.rewriter)),
          be_fsm(Prop_get_be_fsm(prop)),
          bexp(Wff2Nnf(env, Compile_detexpr2bexpr(env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER),
                                                  Prop_get_expr_core(prop)))) {}
    static Prop_Rewriter_ptr prepare(BrannocEnv_ptr env, Prop_ptr original) {
        if (opt_cone_of_influence(env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER))) {
            Prop_apply_coi_for_bmc(env, original);
        }
        // Tested after the cone reduction, so that a machine the property has by then is kept and
        // the environment's is taken only as a fallback.
        if (Prop_get_be_fsm(original) == nullptr) {
            Prop_set_environment_fsms(env, original);
        }
        return Prop_Rewriter_create(env, original, 1, 0, PROP_REWRITER_BE_FSM,
                                    env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER));
    }
    // The property's own Boolean machine if there is one, else the one of the environment.
    BoolSexpFsm_ptr bool_fsm(BrannocEnv_ptr env) const {
        BoolSexpFsm_ptr fsm = Prop_get_bool_sexp_fsm(prop);
        return fsm != nullptr ? fsm : env_value<BoolSexpFsm_ptr>(env, ENV_BOOL_FSM);
    }
};

// "-- ", the property as given and the rest.
void print_verdict(BrannocEnv_ptr env, const char* head, Prop_ptr prop, const char* tail) {
    auto streams = env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
    StreamMgr_print_output(streams, "%s", head);
    print_invar(StreamMgr_get_output_ostream(streams), prop,
                get_prop_print_method(env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER)));
    StreamMgr_print_output(streams, "%s", tail);
}

// Announces, registers and prints the trace; the property gets its id.
void show_trace(BrannocEnv_ptr env, Prop_ptr prop, Trace_ptr trace) {
    StreamMgr_print_output(env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                           "-- as demonstrated by the following execution sequence\n");
    auto traces = env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR);
    // Registration comes first because the plugin call below receives no trace, and because the id
    // stored in the property is read from the trace afterwards.
    TraceMgr_register_trace(traces, trace);
    // A trace that cannot be printed fails the check; the printing has reported why.
    if (TraceMgr_execute_plugin(traces, nullptr, -1, -1) != 0) {
        ErrorMgr_long_jmp(env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER));
    }
    Prop_set_trace(prop, Trace_get_id(trace));
}

// Owns a trace until it is handed on.
struct TraceHeld {
    // Stays null when no counterexample was generated. The destructor frees a trace that nobody
    // took, for instance one that is left on an early return.
    Trace_ptr trace = nullptr;
    ~TraceHeld() {
        if (trace != nullptr) {
            Trace_destroy(trace);
        }
    }
    Trace_ptr take() {
        // The field is cleared so that the destructor does not destroy a trace that now belongs to
        // the trace manager.
        Trace_ptr t = trace;
        trace = nullptr;
        return t;
    }
};

// The states at times 0 .. k - 1 pairwise different over the variables of the list.
be_ptr uniqueness(BeEnc_ptr be_enc, node_ptr vars, int k) {
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    be_ptr result = Be_Truth(mgr);
    // For k = 3 the pairs are (1,0), (2,0) and (2,1); for k = 0 or 1 there is none and the result
    // is true. Time k itself is left out: in the step problem that state violates the property
    // which the earlier ones satisfy, so it differs from them anyway.
    for (int m = 1; m < k; ++m) {
        for (int j = 0; j < m; ++j) {
            // Two states differ if at least one variable differs, so the disjunction starts from
            // false. With an empty variable list it stays false, and the whole result is false
            // from k = 2 on.
            be_ptr differ = Be_Falsity(mgr);
            for (node_ptr v = vars; v != nullptr; v = cdr(v)) {
                be_ptr var = (be_ptr)car(v);
                be_ptr at_m = BeEnc_untimed_expr_to_timed(be_enc, var, m);
                differ = Be_Or(mgr, differ,
                               Be_Xor(mgr, at_m, BeEnc_untimed_expr_to_timed(be_enc, var, j)));
            }
            result = Be_And(mgr, result, differ);
        }
    }
    return result;
}

std::string dump_name(const char* dump_fname_template, const char* suffix) {
    std::string name = dump_fname_template != nullptr ? dump_fname_template : "";
    // The template is cut before the suffix is added, so the suffix survives and the base and step
    // names stay distinct. A template "inv" gives "inv_base" and "inv_step"; a null one gives the
    // suffix alone.
    if (name.size() > 4094) {
        name.resize(4094);
    }
    return name + suffix;
}

} // namespace

// Plain induction in a single problem. It answers TRUE, UNDECIDED or NO_SOLVER but not FALSE,
// since a model may start the inductive step in a state that cannot be reached. The trace is
// written only for UNDECIDED with counterexamples enabled, so the caller must set it to null
// beforehand, and owns it afterwards.
int Bmc_induction_algorithm(BrannocEnv_ptr env, BeFsm_ptr be_fsm, node_ptr binvarspec,
                            Trace_ptr* trace, NodeList_ptr symbols) {
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    be_ptr problem = Bmc_Utils_apply_inlining(mgr, Bmc_Gen_InvarProblem(be_fsm, binvarspec));
    SolverHeld held;
    switch (bmc_detail::solve_problem(env, mgr, problem, held)) {
    case Solved::NO_SOLVER:
        return BMC_INVAR_NO_SOLVER;
    case Solved::UNSATISFIABLE:
        return BMC_INVAR_TRUE;
    case Solved::SATISFIABLE:
        if (opt_counter_examples(env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER))) {
            *trace = Bmc_Utils_generate_cntexample(be_enc, held.solver, problem, 1,
                                                   "BMC Failed Induction", symbols);
        }
        return BMC_INVAR_UNDECIDED;
    }
    error_unreachable_code();
}

// Induction of growing depth: each k first looks for a violation at time k from an initial state,
// then tries to prove that none can come later. If the first violation is at time 2, the bases for
// k = 0 and 1 are unsatisfiable and their steps satisfiable, and the base for k = 2 gives FALSE
// with a trace of length 2. UNDECIDED means that max_k was passed, or that it was negative and no
// problem was built.
int Bmc_een_sorensson_algorithm(BrannocEnv_ptr env, BeFsm_ptr be_fsm, BoolSexpFsm_ptr bool_fsm,
                                node_ptr binvarspec, int max_k, const int dump_type,
                                const char* dump_fname_template, Prop_ptr prop, bool print_steps,
                                bool use_extra_step, Trace_ptr* trace) {
    auto opts = env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
    auto streams = env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
    auto logger = env_value<Logger_ptr>(env, ENV_LOGGER);
    auto nodes = env_value<NodeMgr_ptr>(env, ENV_NODE_MGR);
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    if (opt_verbose_level_gt(opts, 0)) {
        Logger_log(logger, "\nGenerating invariant problem (Een/Sorensson)\n");
    }
    be_ptr p = Bmc_Conv_Bexp2Be(be_enc, binvarspec);
    be_ptr init0 = Bmc_Model_GetInit0(be_fsm);
    // Frees the variable list on each of the returns below.
    struct ListHeld {
        NodeMgr_ptr nodes;
        node_ptr list;
        ~ListHeld() { free_list(nodes, list); }
    } vars{nodes, Bmc_Utils_get_vars_list_for_uniqueness_fsm(be_enc, SEXP_FSM(bool_fsm))};
    const std::string base_name = dump_name(dump_fname_template, "_base");
    const std::string step_name = dump_name(dump_fname_template, "_step");

    // Dumps and solves one problem.
    auto solve = [&](be_ptr problem, const std::string& name, SolverHeld& held) {
        if (dump_type != BMC_DUMP_NONE) {
            // Stored in held so that solve_problem uses this same CNF instead of converting again.
            held.cnf = Be_ConvertToCnf(mgr, problem, 1);
            Bmc_Dump_WriteProblem(be_enc, held.cnf, prop, 1, Bmc_Utils_GetNoLoopback(), dump_type,
                                  name.c_str());
        }
        return bmc_detail::solve_problem(env, mgr, problem, held);
    };
    be_ptr valid_before = Be_Truth(mgr); // P[0] and .. and P[k - 1]
    for (int k = 0; k <= max_k; ++k) {
        be_ptr unrolling = Bmc_Model_GetUnrolling(be_fsm, 0, k);
        // p is untimed; shifting it to time k gives the violation that both the base and the step
        // ask for.
        be_ptr violated = Be_Not(mgr, BeEnc_untimed_expr_to_timed(be_enc, p, k));
        if (opt_verbose_level_gt(opts, 1)) {
            Logger_log(logger, "\nBuilding the base for k=%d\n", k);
        }
        // Base: a path of k transitions from an initial state, with the property true at times 0
        // to k - 1 and false at k. A model is therefore a real counterexample, and its violation
        // is the earliest one on that path.
        be_ptr started = Be_And(mgr, unrolling, init0);
        be_ptr base = Bmc_Utils_apply_inlining(
            mgr, Be_And(mgr, started, Be_And(mgr, valid_before, violated)));
        {
            SolverHeld held;
            switch (solve(base, base_name, held)) {
            case Solved::NO_SOLVER:
                return BMC_INVAR_NO_SOLVER;
            case Solved::SATISFIABLE:
                if (opt_counter_examples(opts)) {
                    *trace = Bmc_Utils_generate_cntexample(
                        be_enc, held.solver, base, k, "BMC Counterexample",
                        SexpFsm_get_symbols_list(SEXP_FSM(bool_fsm)));
                }
                return BMC_INVAR_FALSE;
            case Solved::UNSATISFIABLE:
                break;
            }
        }
        if (opt_verbose_level_gt(opts, 0)) {
            Logger_log(logger, "\nBuilding the step for k=%d\n", k);
        }
        // Without this condition the step could stay satisfiable at each depth by going round a
        // loop of valid but unreachable states, and a true property might never be proved.
        be_ptr unique = uniqueness(be_enc, vars.list, k);
        be_ptr valid_path = Be_And(mgr, unrolling, valid_before);
        // The step leaves out init0 on purpose, so the path may start anywhere. For k = 1,
        // unsatisfiable means that no transition leads from a valid state to a violating one; with
        // the base for k = 0 already refuted, this is ordinary induction.
        be_ptr step =
            Bmc_Utils_apply_inlining(mgr, Be_And(mgr, valid_path, Be_And(mgr, violated, unique)));
        std::vector<be_ptr> problems = {step};
        // The extra problem does not mention the property. It asks for a path from an initial
        // state that does not return to an initial state at times 1 to k and whose first k states
        // are all different. If there is none, a shortest path to a violation must be shorter than
        // k, and the bases have excluded those.
        if (use_extra_step) {
            be_ptr fresh = Be_Truth(mgr);
            // For k = 0 the loop does not run and fresh stays true.
            for (int i = 1; i <= k; ++i) {
                fresh = Be_And(mgr, fresh, Be_Not(mgr, Bmc_Model_GetInitI(be_fsm, i)));
            }
            be_ptr initial_path = Be_And(mgr, unrolling, init0);
            problems.push_back(Bmc_Utils_apply_inlining(
                mgr, Be_And(mgr, initial_path, Be_And(mgr, fresh, unique))));
        }
        for (be_ptr problem : problems) {
            // A new holder for each problem, because solve_problem would take a CNF left from the
            // previous one as its own.
            SolverHeld held;
            switch (solve(problem, step_name, held)) {
            case Solved::NO_SOLVER:
                return BMC_INVAR_NO_SOLVER;
            case Solved::UNSATISFIABLE:
                // One unsatisfiable problem is enough for a proof, but only because the bases up
                // to and including this k were refuted before. Solving the steps ahead of the base
                // would make this answer wrong.
                return BMC_INVAR_TRUE;
            case Solved::SATISFIABLE:
                break;
            }
            if (print_steps) {
                StreamMgr_print_output(streams, "-- no proof or counterexample found with bound %d",
                                       k);
                // prop may be null, as callers that neither dump nor print steps need not have
                // one.
                if (prop != nullptr && opt_verbose_level_gt(opts, 2)) {
                    Logger_log(logger, " for ");
                    print_invar(Logger_get_ostream(logger), prop, get_prop_print_method(opts));
                }
                StreamMgr_print_output(streams, "\n");
            }
        }
        // Extended only after both problems for k are solved. Adding P[k] earlier would contradict
        // the violation at time k, making base and step unsatisfiable, and the property would be
        // reported true whatever the model.
        valid_before = Be_And(mgr, valid_before, BeEnc_untimed_expr_to_timed(be_enc, p, k));
    }
    return BMC_INVAR_UNDECIDED;
}

int Bmc_een_sorensson_algorithm_without_dump(BrannocEnv_ptr env, BeFsm_ptr be_fsm,
                                             BoolSexpFsm_ptr bool_fsm, node_ptr binvarspec,
                                             int max_k, bool use_extra_step, Trace_ptr* trace) {
    // With no dump and no step printing, the null template and null property are not used for
    // output.
    return Bmc_een_sorensson_algorithm(env, be_fsm, bool_fsm, binvarspec, max_k, BMC_DUMP_NONE,
                                       nullptr, nullptr, false, use_extra_step, trace);
}

// Returns 0 also for a property that is already decided, and 1 only when no solver is available.
// Dumping and solving are independent: with must_solve false the problem is at most written out
// and the property stays unchecked.
int Bmc_GenSolveInvar(BrannocEnv_ptr env, Prop_ptr invarprop, const bool must_solve,
                      const int dump_type, const char* dump_fname_template) {
    if (Prop_get_status(invarprop) != Prop_Unchecked) {
        return 0;
    }
    auto opts = env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
    Prepared prepared(env, invarprop);
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(prepared.be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    if (opt_verbose_level_gt(opts, 0)) {
        Logger_log(env_value<Logger_ptr>(env, ENV_LOGGER), "\nGenerating invariant problem\n");
    }
    if (dump_type != BMC_DUMP_NONE) {
        be_ptr problem =
            Bmc_Utils_apply_inlining(mgr, Bmc_Gen_InvarProblem(prepared.be_fsm, prepared.bexp));
        // Polarity 0 converts for both signs of the formula, unlike the polarity 1 used for
        // solving, so this CNF is kept apart and not passed on to the solver.
        Be_Cnf_ptr cnf = Be_ConvertToCnf(mgr, problem, 0);
        struct CnfHeld {
            Be_Cnf_ptr cnf;
            ~CnfHeld() { Be_Cnf_Delete(cnf); }
        } cnf_held{cnf};
        // The property as given: the rewriter's copy has no index in the database.
        Bmc_Dump_WriteProblem(be_enc, cnf, invarprop, 1, Bmc_Utils_GetNoLoopback(), dump_type,
                              dump_fname_template);
    }
    if (!must_solve) {
        return 0;
    }
    TraceHeld trace;
    int result =
        Bmc_induction_algorithm(env, prepared.be_fsm, prepared.bexp, &trace.trace,
                                SexpFsm_get_symbols_list(SEXP_FSM(prepared.bool_fsm(env))));
    switch (result) {
    case BMC_INVAR_TRUE:
        print_verdict(env, "-- ", invarprop, "  is true\n");
        // The status goes to the rewritten property, from which it is copied back when prepared is
        // destroyed, whereas the verdict above names the property as the user gave it.
        Prop_set_status(prepared.prop, Prop_True);
        return 0;
    case BMC_INVAR_UNDECIDED:
        print_verdict(env, "-- cannot prove the ", invarprop,
                      " is true or false : the induction fails\n");
        // The trace shows why the induction fails and is no counterexample to the property, so the
        // status remains unchecked although a trace is attached.
        if (opt_counter_examples(opts) && trace.trace != nullptr) {
            show_trace(env, prepared.prop, trace.take());
        }
        return 0;
    case BMC_INVAR_NO_SOLVER:
        // The solver's absence is reported already; the property stays unchecked.
        return 1;
    default:
        error_unreachable_code();
    }
}

// Reports the result of the deepening algorithm. Here FALSE is possible and comes with a true
// counterexample, while UNDECIDED has no trace to show and leaves the status as it was.
int Bmc_GenSolveInvar_EenSorensson(BrannocEnv_ptr env, Prop_ptr invarprop, const int max_k,
                                   const int dump_type, const char* dump_fname_template,
                                   bool use_extra_step) {
    if (Prop_get_status(invarprop) != Prop_Unchecked) {
        return 0;
    }
    auto opts = env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER);
    Prepared prepared(env, invarprop);
    TraceHeld trace;
    int result = Bmc_een_sorensson_algorithm(env, prepared.be_fsm, prepared.bool_fsm(env),
                                             prepared.bexp, max_k, dump_type, dump_fname_template,
                                             invarprop, true, use_extra_step, &trace.trace);
    switch (result) {
    case BMC_INVAR_FALSE:
        print_verdict(env, "-- ", invarprop, "  is false\n");
        Prop_set_status(prepared.prop, Prop_False);
        // The trace is null when counterexamples are switched off, and the verdict then stands
        // alone.
        if (opt_counter_examples(opts) && trace.trace != nullptr) {
            show_trace(env, prepared.prop, trace.take());
        }
        return 0;
    case BMC_INVAR_UNDECIDED:
        print_verdict(env, "-- cannot prove the ", invarprop, " is true or false.\n");
        return 0;
    case BMC_INVAR_TRUE:
        print_verdict(env, "-- ", invarprop, "  is true\n");
        Prop_set_status(prepared.prop, Prop_True);
        return 0;
    case BMC_INVAR_NO_SOLVER:
        return 1;
    default:
        error_unreachable_code();
    }
}
