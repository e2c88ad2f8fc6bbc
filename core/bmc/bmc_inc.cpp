/*
 * Checks LTL properties and invariants bound by bound on incremental SAT solvers, so that clauses
 * of one bound serve the next. The procedures prepare a rewritten property, assert the initial
 * states once and lengthen the path as the bound grows. Facts that stay true for later bounds go
 * into the permanent group, while the violation sought at the current bound sits in a volatile
 * group that is dropped afterwards. A violation that can be satisfied gives a false verdict and a
 * trace; ZigZag and Dual can also prove an invariant. Verdicts reach the original property when
 * IncPrepared is destroyed.
 */
#include "core/bmc/bmc_inc.h"

#include "core/bmc/bmc_conv.h"
#include "core/bmc/bmc_held.h"
#include "core/bmc/bmc_model.h"
#include "core/bmc/bmc_tableau.h"
#include "core/bmc/bmc_utils.h"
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
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/olist.h"
#include "core/utils/stream_mgr.h"
#include "core/wff/wff.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using bmc_detail::env_value;
using bmc_detail::RewriterHeld;

// Says that the state at time to differs from each state at from .. to - 1. Only pairs with to are
// built: for 0 and 2 these are (0, 2) and (1, 2), and (0, 1) must come from an earlier call. An
// empty range gives true.
be_ptr bmc_build_uniqueness(const BeFsm_ptr be_fsm, node_ptr state_vars, int from, int to) {
    BeEnc_ptr be_enc = BeFsm_get_be_encoding(be_fsm);
    Be_Manager_ptr mgr = BeEnc_get_be_manager(be_enc);
    be_ptr result = Be_Truth(mgr);
    for (int a = from; a < to; ++a) {
        // Two states differ when at least one variable does, so the disjunction starts from false.
        // With an empty variable list it stays false, since no two states could then be told
        // apart.
        be_ptr differ = Be_Falsity(mgr);
        for (node_ptr v = state_vars; v != nullptr; v = cdr(v)) {
            be_ptr var = (be_ptr)car(v);
            be_ptr at_a = BeEnc_untimed_expr_to_timed(be_enc, var, a);
            differ =
                Be_Or(mgr, differ, Be_Xor(mgr, at_a, BeEnc_untimed_expr_to_timed(be_enc, var, to)));
        }
        result = Be_And(mgr, result, differ);
    }
    return result;
}

void bmc_add_be_into_solver_positively(SatIncSolver_ptr solver, SatSolverGroup group, be_ptr prob,
                                       BeEnc_ptr be_enc) {
    Bmc_Utils_add_be_into_inc_solver_positively(solver, group, prob, be_enc);
}

using bmc_detail::satisfiable;

namespace {

// Owns a solver that may be null. The procedures declare it before the groups made on it, so those
// groups are destroyed while the solver still exists.
struct IncSolverHeld {
    SatIncSolver_ptr solver = nullptr;
    IncSolverHeld() = default;
    IncSolverHeld(const IncSolverHeld&) = delete;
    IncSolverHeld& operator=(const IncSolverHeld&) = delete;
    ~IncSolverHeld() {
        if (solver != nullptr) {
            SatIncSolver_destroy(solver);
        }
    }
    SatSolver_ptr plain() const { return ((SatSolver_ptr)(solver)); }
    // Clauses in this group take part in the checks of all later bounds, so only facts that remain
    // true as the path grows belong here.
    SatSolverGroup permanent() const { return SatSolver_get_permanent_group(plain()); }
};

// A volatile group, destroyed when it goes out of scope unless destroyed before.
struct VolatileGroup {
    SatIncSolver_ptr solver;
    SatSolverGroup group;
    // Lets destroy() be called early and again by the destructor without destroying the group
    // twice.
    bool live = true;
    explicit VolatileGroup(SatIncSolver_ptr s) : solver(s), group(SatIncSolver_create_group(s)) {}
    VolatileGroup(const VolatileGroup&) = delete;
    VolatileGroup& operator=(const VolatileGroup&) = delete;
    void destroy() {
        if (live) {
            SatIncSolver_destroy_group(solver, group);
            live = false;
        }
    }
    ~VolatileGroup() { destroy(); }
};

// Lets a unique_ptr release a CNF, so that it is freed on each way out of a loop and can be kept
// in a vector.
struct CnfDeleter {
    void operator()(std::remove_pointer_t<Be_Cnf_ptr>* cnf) const { Be_Cnf_Delete(cnf); }
};
using CnfHeld = std::unique_ptr<std::remove_pointer_t<Be_Cnf_ptr>, CnfDeleter>;

// Frees the cells of the list with the node manager that is stored beside it; an aggregate, so
// both are given in braces.
struct ListHeld {
    NodeMgr_ptr nodes;
    node_ptr list;
    ListHeld(const ListHeld&) = delete;
    ListHeld& operator=(const ListHeld&) = delete;
    ~ListHeld() { free_list(nodes, list); }
};

// An incremental solver by the name in option sat_solver; null after the message.
SatIncSolver_ptr create_solver(BrannocEnv_ptr env) {
    const char* name = get_sat_solver(env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER));
    SatIncSolver_ptr solver = Sat_CreateIncSolver(env, name);
    if (solver == nullptr) {
        StreamMgr_print_error(env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                              "Incremental sat solver '%s' is not available.\n", name);
    }
    return solver;
}

// The property on its ground BE machine, rewritten; the rewriter copies status and trace back
// when this goes.
struct IncPrepared {
    // Members are initialised in the order of declaration, and each one from held on needs those
    // before it: the rewriter yields the property, the property its machine, the machine its
    // encoding and the encoding its manager. Reordering the fields would read uninitialised ones.
    BrannocEnv_ptr env;
    RewriterHeld held;
    Prop_ptr prop;
    BeFsm_ptr be_fsm;
    BeEnc_ptr be_enc;
    Be_Manager_ptr mgr;
    IncPrepared(BrannocEnv_ptr e, Prop_ptr original)
        : env(e), held(prepare(e, original)), prop(Prop_Rewriter_rewrite(held.rewriter)),
          be_fsm(Prop_get_be_fsm(prop)), be_enc(BeFsm_get_be_encoding(be_fsm)),
          mgr(BeEnc_get_be_manager(be_enc)) {}
    // Static because it runs while the object is still being built. The machine is computed on the
    // original property before the rewriter is created for that kind of machine.
    static Prop_Rewriter_ptr prepare(BrannocEnv_ptr env, Prop_ptr original) {
        Prop_compute_ground_be_fsm(env, original);
        return Prop_Rewriter_create(env, original, 1, 0, PROP_REWRITER_BE_FSM,
                                    env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER));
    }
    // The core expression made Boolean, negated when asked, in negation normal form.
    node_ptr nnf(bool negated) const {
        node_ptr bexp = Compile_detexpr2bexpr(env_value<BddEnc_ptr>(env, ENV_BDD_ENCODER),
                                              Prop_get_expr_core(prop));
        if (negated) {
            bexp = Wff_make_not(env_value<NodeMgr_ptr>(env, ENV_NODE_MGR), bexp);
        }
        return Wff2Nnf(env, bexp);
    }
    // A property without a Boolean machine of its own falls back to the one of the environment.
    BoolSexpFsm_ptr bool_fsm() const {
        BoolSexpFsm_ptr fsm = Prop_get_bool_sexp_fsm(prop);
        return fsm != nullptr ? fsm : env_value<BoolSexpFsm_ptr>(env, ENV_BOOL_FSM);
    }
    // The list belongs to the caller, which frees it through ListHeld.
    node_ptr uniqueness_vars() const {
        return Bmc_Utils_get_vars_list_for_uniqueness_fsm(be_enc, SEXP_FSM(bool_fsm()));
    }
    be_ptr at(be_ptr untimed, int t) const {
        return BeEnc_untimed_expr_to_timed(be_enc, untimed, t);
    }
    void assert_be(SatIncSolver_ptr solver, SatSolverGroup group, be_ptr be) const {
        bmc_add_be_into_solver_positively(solver, group, be, be_enc);
    }
    // P(t) converted with polarity 0, its clauses added to the group.
    CnfHeld add_at(SatIncSolver_ptr solver, SatSolverGroup group, be_ptr p, int t) const {
        CnfHeld cnf(Be_ConvertToCnf(mgr, at(p, t), 0));
        SatSolver_add(((SatSolver_ptr)(solver)), cnf.get(), group);
        return cnf;
    }

    void print_property(OStream_ptr stream, Prop_ptr original) const {
        int method = get_prop_print_method(env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER));
        if (Prop_get_type(original) == Prop_Invar) {
            print_invar(stream, original, method);
        } else {
            print_spec(stream, original, method);
        }
    }
    // "-- ", the property as given, the verdict; the status of the rewritten property.
    void verdict(Prop_ptr original, bool holds) const {
        auto streams = env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
        StreamMgr_print_output(streams, "-- ");
        print_property(StreamMgr_get_output_ostream(streams), original);
        StreamMgr_print_output(streams, holds ? "  is true\n" : "  is false\n");
        Prop_set_status(prop, holds ? Prop_True : Prop_False);
    }
    // Reads the model of the solver's last answer, so it has to follow a satisfiable check
    // directly, before another solve or the removal of a group. With counterexamples switched off
    // no trace is made and the verdict stands alone.
    void counterexample(SatIncSolver_ptr solver, be_ptr be, int k) const {
        if (!opt_counter_examples(env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER))) {
            return;
        }
        Trace_ptr trace = Bmc_Utils_generate_and_print_cntexample(
            be_enc, env_value<TraceMgr_ptr>(env, ENV_TRACE_MGR), ((SatSolver_ptr)(solver)), be, k,
            "BMC Counterexample", SexpFsm_get_symbols_list(SEXP_FSM(bool_fsm())));
        Prop_set_trace(prop, Trace_get_id(trace));
    }
    // The line of a bound without a decision: the head, " for " and the property on the logger
    // above verbosity 2, the newline.
    void inconclusive(Prop_ptr original, const std::string& head) const {
        auto streams = env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
        StreamMgr_print_output(streams, "%s", head.c_str());
        if (verbose(2)) {
            auto logger = env_value<Logger_ptr>(env, ENV_LOGGER);
            Logger_log(logger, " for ");
            print_property(Logger_get_ostream(logger), original);
        }
        StreamMgr_print_output(streams, "\n");
    }
    bool verbose(int above) const {
        return opt_verbose_level_gt(env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER), above);
    }
};

// The arguments after the level are evaluated only when the message is logged. The do-while makes
// the macro a single statement, so it can stand before an else.
#define log_above(env, level, ...)                                                                 \
    do {                                                                                           \
        if (opt_verbose_level_gt(env_value<OptsHandler_ptr>(env, ENV_OPTS_HANDLER), level)) {      \
            Logger_log(env_value<Logger_ptr>(env, ENV_LOGGER), __VA_ARGS__);                       \
        }                                                                                          \
    } while (0)

std::string bound_line(int k) {
    return "-- no proof or counterexample found with bound " + std::to_string(k);
}

} // namespace

// The error cases have neither break nor return and rely on ErrorMgr_internal_error not coming
// back. A timeout or memory limit therefore ends the check and is never read as "no
// counterexample", which could prove an invariant wrongly.
bool bmc_detail::satisfiable(BrannocEnv_ptr env, SatSolverResult answer, const char* procedure) {
    auto errors = env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER);
    switch (answer) {
    case SAT_SOLVER_SATISFIABLE_PROBLEM:
        return true;
    case SAT_SOLVER_UNSATISFIABLE_PROBLEM:
        return false;
    case SAT_SOLVER_INTERNAL_ERROR:
        ErrorMgr_internal_error(errors, "Sorry, solver answered with a fatal Internal Failure "
                                        "during problem solving.\n");
    case SAT_SOLVER_TIMEOUT:
    case SAT_SOLVER_MEMOUT:
        ErrorMgr_internal_error(errors,
                                "Sorry, solver ran out of resources and aborted the execution.\n");
    default:
        ErrorMgr_internal_error(errors, "%s:%d:%s: Unexpected value in satResult (%d)", __FILE__,
                                __LINE__, procedure, (int)answer);
    }
}

// Looks for a path that satisfies the negated formula, at bound k alone or at 0 .. k when
// must_inc_length is set. Finding none up to k proves nothing, so the status then stays unchecked.
// The result is 1 only when the solver is missing; a property that was decided before returns 0 at
// once.
int Bmc_GenSolveLtlInc(BrannocEnv_ptr env, Prop_ptr ltlprop, const int k, const int relative_loop,
                       const bool must_inc_length) {
    if (Prop_get_status(ltlprop) != Prop_Unchecked) {
        return 0;
    }
    IncSolverHeld solver;
    solver.solver = create_solver(env);
    if (solver.solver == nullptr) {
        return 1;
    }
    IncPrepared p(env, ltlprop);
    // Only the tableau uses this machine, as it is the part that deals with loops; the initial
    // states and the unrolling come from the property's own.
    bmc_detail::LoopingFsm looping(env, p.be_fsm);
    auto streams = env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER);
    node_ptr formula = p.nnf(true);
    be_ptr init = Bmc_Model_GetInit0(p.be_fsm);
    p.assert_be(solver.solver, solver.permanent(), init);
    // The time up to which transitions are already in the solver.
    int reached = 0;
    char loop_text[BMC_LOOP_TEXT_SIZE];
    Bmc_Utils_ConvertLoopFromInteger(relative_loop, loop_text, BMC_LOOP_TEXT_SIZE);
    for (int bound = must_inc_length ? 0 : k; bound <= k; ++bound) {
        VolatileGroup group(solver.solver);
        // The loopback is given relative to the bound, so its absolute position is worked out anew
        // for each one.
        int l = Bmc_Utils_RelLoop2AbsLoop(relative_loop, bound);
        if (Bmc_Utils_IsNoLoopback(l)) {
            log_above(env, 0, "\nGenerating problem with bound %d, no loopback...\n", bound);
        } else if (Bmc_Utils_IsAllLoopbacks(l)) {
            log_above(env, 0, "\nGenerating problem with bound %d, all possible loopbacks...\n",
                      bound);
        } else if (l >= 0 && l < bound) {
            log_above(env, 0, "\nGenerating problem with bound %d, loopback %s...\n", bound,
                      loop_text);
        }
        // A single loopback has to lie in 0 .. bound - 1, so bound 0 admits none. If l is 2
        // throughout, the bounds 0, 1 and 2 are skipped.
        if (Bmc_Utils_IsSingleLoopback(l) && (l < 0 || l >= bound)) {
            StreamMgr_print_error(
                streams,
                "\nWarning: problem with bound %d and loopback %s is not allowed: skipped\n", bound,
                loop_text);
            continue;
        }
        // Adds just the missing transitions. After skipped bounds, or when the search starts at k,
        // several are added at once: with reached 0 and bound 3 the steps from 0 to 3. Adding them
        // permanently is right because longer paths contain them too.
        if (reached < bound) {
            p.assert_be(solver.solver, solver.permanent(),
                        Bmc_Model_GetUnrolling(p.be_fsm, reached, bound));
            reached = bound;
        }
        // The tableau is tied to this bound and loop, so it goes into the volatile group; left in
        // the solver it would constrain the next bound.
        be_ptr tableau = Bmc_Tableau_GetLtlTableau(looping.get(), formula, bound, l);
        p.assert_be(solver.solver, group.group, tableau);
        if (satisfiable(env, SatSolver_solve_all_groups(solver.plain()), "Bmc_GenSolveLtlInc")) {
            p.verdict(ltlprop, false);
            p.counterexample(solver.solver, Be_And(p.mgr, init, tableau), bound);
            break;
        }
        std::string line = "-- no counterexample found with bound " + std::to_string(bound);
        if (Bmc_Utils_IsNoLoopback(l)) {
            line += " and no loop";
        } else if (!Bmc_Utils_IsAllLoopbacks(l)) {
            line += std::string(" and loop at ") + loop_text;
        }
        p.inconclusive(ltlprop, line);
    }
    return 0;
}

// Alternates an induction step and a base check on one solver. If P cannot fail at k after holding
// at 0 .. k - 1 on a path of distinct earlier states, it is proved, as the earlier base checks
// found no violation. If it can fail at k from an initial state, it is false. Otherwise the path
// grows by one transition.
int Bmc_GenSolveInvarZigzag(BrannocEnv_ptr env, Prop_ptr invarprop, const int max_k) {
    log_above(env, 2, "The invariant solving algorithm is ZigZag\n");
    if (Prop_get_status(invarprop) != Prop_Unchecked) {
        return 0;
    }
    IncPrepared p(env, invarprop);
    node_ptr invariant = p.nnf(false);
    log_above(env, 0, "\nSolving invariant problem (ZigZag)\n");
    IncSolverHeld solver;
    solver.solver = create_solver(env);
    if (solver.solver == nullptr) {
        return 1;
    }
    ListHeld vars{env_value<NodeMgr_ptr>(env, ENV_NODE_MGR), p.uniqueness_vars()};
    be_ptr prop_be = Bmc_Conv_Bexp2Be(p.be_enc, invariant);
    struct OlistHeld {
        Olist_ptr list = Olist_create();
        ~OlistHeld() { Olist_destroy(list); }
    } excluded;
    // The initial states get a group of their own, so that the step check can leave them out while
    // the base check uses them. In the permanent group they would turn the step into a second base
    // check.
    SatSolverGroup init_group = SatIncSolver_create_group(solver.solver);
    Olist_append(excluded.list, (void*)init_group);
    p.assert_be(solver.solver, init_group, Bmc_Model_GetInit0(p.be_fsm));
    for (int k = 0; k <= max_k; ++k) {
        log_above(env, 0, "\nExtending the step to k=%d\n", k);
        VolatileGroup group(solver.solver);
        CnfHeld pk = p.add_at(solver.solver, solver.permanent(), prop_be, k);
        // The negation of P(k) is volatile, as it is only a question about this bound.
        SatSolver_set_polarity(solver.plain(), pk.get(), -1, group.group);
        // Without the initial states the path may start anywhere. An unsatisfiable answer also
        // settles the base check at k, which has the same clauses and one group more, so true can
        // be reported before that check is made.
        if (!satisfiable(env, SatIncSolver_solve_without_groups(solver.solver, excluded.list),
                         "Bmc_GenSolveInvarZigzag")) {
            p.verdict(invarprop, true);
            break;
        }
        log_above(env, 0, "\nExtending the base to k=%d\n", k);
        if (satisfiable(env, SatSolver_solve_all_groups(solver.plain()),
                        "Bmc_GenSolveInvarZigzag")) {
            p.verdict(invarprop, false);
            p.counterexample(solver.solver, p.at(prop_be, k), k);
            break;
        }
        log_above(env, 0, "No counter-example path of length %d found\n", k);
        // The negated P(k) has to go before P(k) is asserted permanently; with both in force each
        // later check would be unsatisfiable and the invariant would seem proved.
        group.destroy();
        SatSolver_set_polarity(solver.plain(), pk.get(), 1, solver.permanent());
        p.assert_be(solver.solver, solver.permanent(), Bmc_Model_GetUnrolling(p.be_fsm, k, k + 1));
        // Adds the pairs of state k with 0 .. k - 1. At k = 2 these are (0, 2) and (1, 2), as (0,
        // 1) came at k = 1. Without distinct states the step could go round a loop of good states
        // at each bound and never become unsatisfiable.
        p.assert_be(solver.solver, solver.permanent(),
                    bmc_build_uniqueness(p.be_fsm, vars.list, 0, k));
        p.inconclusive(invarprop, bound_line(k));
    }
    return 0;
}

// Splits the work between two solvers: base looks for a violation reachable from the initial
// states, closure asks whether a path that ignores them can still matter. The property is proved
// when closure has no solution after base found no violation up to the same k.
int Bmc_GenSolveInvarDual(BrannocEnv_ptr env, Prop_ptr invarprop, const int max_k,
                          const int strategy) {
    log_above(env, 2, "The invariant solving algorithm is Dual\n");
    if (strategy == BMC_DUAL_BACKWARD) {
        log_above(env, 2, "using backward closure strategy\n");
    } else if (strategy == BMC_DUAL_FORWARD) {
        log_above(env, 2, "using forward closure strategy\n");
    } else {
        // The strategy is a precondition: any other value counts as a programming error, not as
        // bad user input.
        error_unreachable_code();
    }
    if (Prop_get_status(invarprop) != Prop_Unchecked) {
        return 0;
    }
    IncPrepared p(env, invarprop);
    // This test needs the encoding and so comes after the preparation. Leaving here still destroys
    // p, which copies the untouched status back to the original.
    if (strategy == BMC_DUAL_BACKWARD && BeEnc_get_input_vars_num(p.be_enc) > 0) {
        StreamMgr_print_error(env_value<StreamMgr_ptr>(env, ENV_STREAM_MANAGER),
                              "Dual algorithm with backward closure strategy\n"
                              "can not be used when the model being checked\n"
                              "contains input variables. Use forward strategy\n"
                              "instead.\n");
        return 1;
    }
    node_ptr invariant = p.nnf(false);
    log_above(env, 0, "\nSolving invariant problem (Dual)\n");
    IncSolverHeld base;
    base.solver = create_solver(env);
    if (base.solver == nullptr) {
        return 1;
    }
    IncSolverHeld closure;
    closure.solver = create_solver(env);
    if (closure.solver == nullptr) {
        return 1;
    }
    ListHeld vars{env_value<NodeMgr_ptr>(env, ENV_NODE_MGR), p.uniqueness_vars()};
    be_ptr prop_be = Bmc_Conv_Bexp2Be(p.be_enc, invariant);
    p.assert_be(base.solver, base.permanent(), Bmc_Model_GetInit0(p.be_fsm));
    if (strategy == BMC_DUAL_BACKWARD) {
        // The backward closure starts from a state at time 0 that violates P. The claim is
        // permanent, because each longer path still ends in this state.
        CnfHeld bad = p.add_at(closure.solver, closure.permanent(), prop_be, 0);
        SatSolver_set_polarity(closure.plain(), bad.get(), -1, closure.permanent());
    }
    for (int k = 0; k <= max_k; ++k) {
        log_above(env, 0, "\nExtending the base to k=%d\n", k);
        VolatileGroup group(base.solver);
        CnfHeld pk = p.add_at(base.solver, base.permanent(), prop_be, k);
        SatSolver_set_polarity(base.plain(), pk.get(), -1, group.group);
        // The base is checked before the closure at the same k, since an unsatisfiable closure
        // proves the invariant only together with the absence of violations up to k.
        if (satisfiable(env, SatSolver_solve_all_groups(base.plain()), "Bmc_GenSolveInvarDual")) {
            p.verdict(invarprop, false);
            p.counterexample(base.solver, p.at(prop_be, k), k);
            break;
        }
        log_above(env, 0, "No counter-example path of length %d found\n", k);
        group.destroy();
        SatSolver_set_polarity(base.plain(), pk.get(), 1, base.permanent());
        p.assert_be(base.solver, base.permanent(), Bmc_Model_GetUnrolling(p.be_fsm, k, k + 1));
        log_above(env, 0, "\nExtending the step to k=%d\n", k);
        if (strategy == BMC_DUAL_FORWARD) {
            p.assert_be(closure.solver, closure.permanent(),
                        Bmc_Model_Invar_Dual_forward_unrolling(p.be_fsm, prop_be, k));
            if (k > 0) {
                p.assert_be(closure.solver, closure.permanent(),
                            bmc_build_uniqueness(p.be_fsm, vars.list, 0, k));
            }
            // In the forward strategy the violation sits at the end of the path, which moves with
            // k, so it needs a volatile group. The group goes at the end of this block, before the
            // next bound extends the path.
            VolatileGroup last(closure.solver);
            CnfHeld bad = p.add_at(closure.solver, last.group, prop_be, k);
            SatSolver_set_polarity(closure.plain(), bad.get(), -1, last.group);
            if (!satisfiable(env, SatSolver_solve_all_groups(closure.plain()),
                             "Bmc_GenSolveInvarDual")) {
                p.verdict(invarprop, true);
                break;
            }
        } else {
            // At k = 0 this asks whether any state violates P at all; later, whether a violating
            // state can be reached through k good, distinct enough predecessors.
            if (!satisfiable(env, SatSolver_solve_all_groups(closure.plain()),
                             "Bmc_GenSolveInvarDual")) {
                p.verdict(invarprop, true);
                break;
            }
            // The closure path runs backwards: the state at k + 1 leads to the state at k.
            be_ptr back = BeEnc_untimed_expr_to_times(p.be_enc, BeFsm_get_trans(p.be_fsm), k + 1,
                                                      k + 1, k + 1, k);
            // The invariants of the machine are added at both ends of the step, next to the bare
            // transition relation from BeFsm_get_trans.
            be_ptr invar_k = Bmc_Model_GetInvarAtTime(p.be_fsm, k);
            back = Be_And(p.mgr, back,
                          Be_And(p.mgr, invar_k, Bmc_Model_GetInvarAtTime(p.be_fsm, k + 1)));
            p.assert_be(closure.solver, closure.permanent(), back);
            // The new predecessor must satisfy P, so time 0 remains the only violation on the
            // path. At k = 0 the path becomes a good state at time 1 that leads to the bad one at
            // time 0.
            p.assert_be(closure.solver, closure.permanent(), p.at(prop_be, k + 1));
            if (k > 1) {
                p.assert_be(closure.solver, closure.permanent(),
                            bmc_build_uniqueness(p.be_fsm, vars.list, 1, k + 1));
            }
        }
        p.inconclusive(invarprop, bound_line(k));
    }
    return 0;
}

// Looks for violations in windows of step bounds with one solver call each, and never proves the
// invariant. With max_k = 10 and step = 4 the windows are 0 .. 3, 4 .. 7 and 8 .. 10.
int Bmc_GenSolveInvarFalsification(BrannocEnv_ptr env, Prop_ptr invarprop, const int max_k,
                                   const int step) {
    log_above(env, 2, "The invariant solving algorithm is Falsification\n");
    if (step < 1) {
        // A window of no bound would never move on.
        ErrorMgr_rpterr(env_value<ErrorMgr_ptr>(env, ENV_ERROR_MANAGER),
                        "Falsification step %d is not allowed: the step must be at least 1\n",
                        step);
    }
    if (Prop_get_status(invarprop) != Prop_Unchecked) {
        return 0;
    }
    IncPrepared p(env, invarprop);
    node_ptr invariant = p.nnf(false);
    log_above(env, 0, "\nSolving invariant problem (Falsification)\n");
    IncSolverHeld solver;
    solver.solver = create_solver(env);
    if (solver.solver == nullptr) {
        return 1;
    }
    be_ptr prop_be = Bmc_Conv_Bexp2Be(p.be_enc, invariant);
    p.assert_be(solver.solver, solver.permanent(), Bmc_Model_GetInit0(p.be_fsm));
    // Keeps the CNFs of P for the current window, because they are needed again after the solver's
    // answer to assert P at each of its times.
    std::vector<CnfHeld> window;
    window.reserve((size_t)step);
    for (int k = 0; k <= max_k; k += step) {
        // One past the last bound of the window, cut so that max_k is not exceeded: for k = 8,
        // step = 4 and max_k = 10 it is 11.
        const int stop = std::min(k + step, max_k + 1);
        if (step == 1) {
            log_above(env, 0, "\nExtending the base to k=%d\n", k);
        } else {
            log_above(env, 0, "\nExtending the base to k in [%d:%d]\n", k, stop);
        }
        VolatileGroup group(solver.solver);
        be_ptr bad = Be_Falsity(p.mgr);
        window.clear();
        for (int i = k; i < stop; ++i) {
            window.push_back(p.add_at(solver.solver, solver.permanent(), prop_be, i));
            // The disjunction lets the solver choose the time of the violation. Asserting each
            // negation by itself would demand that P fails at all times of the window.
            bad = Be_Or(p.mgr, bad, Be_Not(p.mgr, p.at(prop_be, i)));
        }
        // Transitions inside the window only; a window of one bound has none. The step leading
        // into it was added at the end of the previous round.
        if (stop - k > 1) {
            p.assert_be(solver.solver, solver.permanent(),
                        Bmc_Model_GetUnrolling(p.be_fsm, k, stop - 1));
        }
        p.assert_be(solver.solver, group.group, bad);
        if (satisfiable(env, SatSolver_solve_all_groups(solver.plain()),
                        "Bmc_GenSolveInvarFalsification")) {
            p.verdict(invarprop, false);
            // The trace is asked for up to the last bound of the window, even when P already fails
            // earlier in it.
            p.counterexample(solver.solver, bad, stop - 1);
            break;
        }
        if (step == 1) {
            log_above(env, 0, "No counter-example path of length %d found\n", k);
        } else {
            log_above(env, 0, "No counter-example path of length between %d and %d found\n", k,
                      stop - 1);
        }
        // The volatile group with the violation is removed before P is asserted at the window's
        // times, as the two contradict each other.
        group.destroy();
        for (CnfHeld& cnf : window) {
            SatSolver_set_polarity(solver.plain(), cnf.get(), 1, solver.permanent());
        }
        window.clear();
        // Links this window to the next. For the window 0 .. 3 this adds the step from 3 to 4, and
        // the next round adds those from 4 to 7.
        p.assert_be(solver.solver, solver.permanent(),
                    Bmc_Model_GetUnrolling(p.be_fsm, stop - 1, stop));
        p.inconclusive(invarprop, step == 1
                                      ? bound_line(k)
                                      : "-- no proof or counterexample found with bound "
                                        "between " +
                                            std::to_string(k) + " and " + std::to_string(stop - 1));
    }
    return 0;
}
