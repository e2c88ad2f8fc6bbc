// The SMT refiner: the concrete transition relation unrolled along an abstract counterexample,
// each step constrained by the concrete meaning of the abstract state, solved; a satisfiable
// lasso of a non-invariant property is tested against the concrete fairness constraints on its
// loop; an unsatisfiable one gives new predicates by interpolation, weakest preconditions or
// unsat cores.

#include "addons/src/addons/cegar/refzent/refzent.h"
#include "addons/src/addons/cegar/refzent/refzent_private.h"

#include "addons/src/addons/abstraction/utils/abstraction_utils.h"
#include "addons/src/addons/abstraction/utils/e2e.h"
#include "addons/src/addons/cegar/cegar.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_gen.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_model.h"
#include "addons/src/addons/zentrov/bmc/zent_bmc_utils.h"
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/bmc/bmc_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/compile/PredicateNormaliser.h"
#include "core/compile/compile_booleanize.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/symb_table/symb_table.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/dd/dd_held.h"
#include "core/enc/base/BaseEnc.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/fsm/sexp/SexpFsm.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/opt/opt.h"
#include "core/prop/Prop.h"
#include "core/prop/PropDb.h"
#include "core/set/set.h"
#include "core/trace/Trace.h"
#include "core/trace/TraceMgr.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/object.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"
#include "zentrov/api/zentrov.h"

#include <unordered_map>
#include <vector>

namespace {

#define INVALID_CODE(env) abstraction_invalid_code((env), __FILE__, __LINE__, __func__)

template <typename T> T value(BrannocEnv_ptr env, const char* key) {
    return (T)BrannocEnv_get_value(env, key);
}

SymbTable_ptr concrete_st(Refzent_ptr self) {
    return value<SymbTable_ptr>(self->concrete, ENV_SYMB_TABLE);
}
ExprMgr_ptr concrete_exprs(Refzent_ptr self) {
    return value<ExprMgr_ptr>(self->concrete, ENV_EXPR_MANAGER);
}
SexpFsm_ptr concrete_fsm(Refzent_ptr self) {
    return value<SexpFsm_ptr>(self->concrete, ENV_SEXP_FSM);
}
BddEnc_ptr concrete_bdd_enc(Refzent_ptr self) {
    return value<BddEnc_ptr>(self->concrete, ENV_BDD_ENCODER);
}
BoolEnc_ptr concrete_bool_enc(Refzent_ptr self) {
    return value<BoolEnc_ptr>(self->concrete, ENV_BOOL_ENCODER);
}
ErrorMgr_ptr concrete_errors(Refzent_ptr self) {
    return value<ErrorMgr_ptr>(self->concrete, ENV_ERROR_MANAGER);
}
// Usable only between Refzent_make and Refzent_unmake, while the encoder exists.
zent_env solver(Refzent_ptr self) {
    return ZentEnc_get_environment(self->encoder);
}

// A failed solver call: the deadline's interruption when it has passed, else an internal error
// with the solver's message.
[[noreturn]] void solver_failure(Refzent_ptr self, const char* call) {
    // The deadline comes first: a call cut short by it must end as an interruption and not as an
    // internal error.
    ZentEnc_interrupt_when_out_of_time(self->encoder);
    const char* message = zent_last_error_message(solver(self));
    ErrorMgr_internal_error(concrete_errors(self), "%s: %s", call,
                            message != nullptr ? message : "solver error");
}

bool is_boolean(SymbTable_ptr st, node_ptr expr) {
    SymbType_ptr type =
        TypeChecker_get_expression_type(SymbTable_get_type_checker(st), expr, nullptr);
    return type != nullptr && SymbType_is_boolean(type);
}

// An invariant is refuted by a finite path, so fairness plays no part for it; other properties go
// through test_fairness as well.
bool is_invariant(Refzent_ptr self) {
    return Prop_get_type(self->property) == Prop_Invar;
}

// Each table ends with a null pair. All three ask for models, since a genuine path is read back as
// a trace whatever the method, while interpolation and unsat cores are switched on only for the
// method that queries them.
const char* const kItpOptions[][2] = {
    {"model_generation", "true"}, {"interpolation", "true"},   {"theory.eq_propagation", "false"},
    {"theory.bv.eager", "false"}, {"theory.euf.dyn_ack", "0"}, {nullptr, nullptr}};
const char* const kWpOptions[][2] = {{"model_generation", "true"}, {nullptr, nullptr}};
const char* const kUcOptions[][2] = {
    {"model_generation", "true"}, {"unsat_core_generation", "1"}, {nullptr, nullptr}};

// The encoder belongs to self from Refzent_make on and is destroyed in Refzent_unmake. An unknown
// method stops here, before anything is asserted.
ZentEnc_ptr create_encoder(Refzent_ptr self) {
    BddEnc_ptr bdd_enc = concrete_bdd_enc(self);
    switch (self->method) {
    case REFZENT_ITP:
        return ZentEnc_create_ext(bdd_enc, true, true, kItpOptions);
    case REFZENT_WP:
        return ZentEnc_create_ext(bdd_enc, false, true, kWpOptions);
    case REFZENT_UC:
        return ZentEnc_create_ext(bdd_enc, false, true, kUcOptions);
    default:
        INVALID_CODE(self->concrete);
    }
}

// The abstract state of one trace step, concretised and asserted at time t.
void make_a2c_step(Refzent_ptr self, TraceIter step, int t) {
    SymbTable_ptr st = concrete_st(self);
    ExprMgr_ptr exprs = concrete_exprs(self);
    auto abs_st = value<SymbTable_ptr>(self->abstract, ENV_SYMB_TABLE);
    TraceStepIter iter = Trace_step_iter(self->trace, step, TRACE_FILTER_ALL_VARS);
    node_ptr var = nullptr;
    node_ptr val = nullptr;
    while (Trace_step_iter_fetch(&iter, &var, &val)) {
        node_ptr constraint;
        // A variable that is not Boolean can only be a mirror, so both it and its value are ported
        // and equated.
        if (!SymbTable_is_symbol_bool_var(abs_st, var)) {
            constraint = ExprMgr_equal(exprs, e2e_port_node(self->abstract, self->concrete, var),
                                       e2e_port_node(self->abstract, self->concrete, val), st);
        } else {
            // A Boolean variable stands for a predicate or is a mirror, and cegar_concretization
            // settles which. If v stands for x > 3 and the trace gives it FALSE at step 2, the
            // constraint is !(x > 3) with x taken at time 2.
            node_ptr concrete = cegar_concretization(self->manager, self->concretization_memo, var);
            constraint = node_get_type(val) == TRUE ? concrete : ExprMgr_not(exprs, concrete);
        }
        ZentEnc_assert_expr(self->encoder,
                            ZentEnc_expr_to_timed_expr(self->encoder, constraint, t));
    }
}

// Closes the loop on the concrete side: the condition relates the state variables at trace_length
// to those at loopback. It comes with its times already set, so it is asserted without the timing
// step that make_a2c_step needs.
void assert_loop_condition(Refzent_ptr self, int loopback) {
    NodeList_ptr vars = Zent_Bmc_Model_GetStateVars(self->encoder, concrete_fsm(self));
    node_ptr condition =
        ZentBmc_GetLoopCondition(concrete_st(self), vars, self->trace_length, loopback);
    NodeList_destroy(vars);
    ZentEnc_assert_expr(self->encoder, condition);
}

// The index of the first loopback step, or the no-loopback value.
int first_loopback(Trace_ptr trace) {
    int t = 0;
    for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
         step = TraceIter_get_next(step), ++t) {
        // The first marked step wins if several are marked. Refzent_make picks its loopback by the
        // same rule, and the two must agree, or fairness would be tested on another loop than the
        // one asserted.
        if (Trace_step_is_loopback(trace, step)) {
            return t;
        }
    }
    return Bmc_Utils_GetNoLoopback();
}

// The disjunction of the formula at every time from first to last; FALSE without a loop.
node_ptr somewhere_on_loop(Refzent_ptr self, node_ptr formula, int first, int last) {
    ExprMgr_ptr exprs = concrete_exprs(self);
    node_ptr result = ExprMgr_false(exprs);
    if (Bmc_Utils_IsNoLoopback(first)) {
        return result;
    }
    // With first 2 and last 4 this gives formula at 2, or at 3, or at 4, starting from FALSE.
    for (int t = first; t <= last; ++t) {
        result = ExprMgr_or(exprs, result, ExprMgr_attime(exprs, formula, t, concrete_st(self)));
    }
    return result;
}

// The size of the map serves as the index, so justice and compassion variables share one
// numbering; the entry must be pushed after each declaration or the next variable would ask for
// the same index. The fairness layer has to exist already.
void declare_fairness_var(Refzent_ptr self, node_ptr constraint, bool compassion) {
    node_ptr var = abstraction_make_fresh_indexed_symbol(
        concrete_st(self), REFZENT_FAIRNESS_VAR_PREFIX, (unsigned)self->fairness_map.size());
    SymbLayer_declare_state_var(self->fairness_layer, var,
                                SymbTablePkg_boolean_type(self->concrete));
    self->fairness_map.push_back(RefzentFairnessEntry{var, constraint, compassion});
}

// The fairness variable as the encoder sees it: at time 0.
node_ptr timed_fairness_var(Refzent_ptr self, node_ptr var) {
    return ZentEnc_expr_to_timed_expr(self->encoder, var, 0);
}

// Gives each fairness constraint a fresh Boolean variable that implies the constraint on the loop,
// then solves again with all these variables assumed true. If that fails, the solver can name the
// assumptions to blame, and fairness_refinement maps them back to constraints. Meant for a path
// whose plain check was satisfiable, as its assertions come on top of the unrolling.
int test_fairness(Refzent_ptr self) {
    SexpFsm_ptr fsm = concrete_fsm(self);
    SymbTable_ptr st = concrete_st(self);
    ExprMgr_ptr exprs = concrete_exprs(self);
    int l = first_loopback(self->trace);
    // The range used below is l to k - 1, that is, up to trace_length inclusive: for trace_length
    // 4 and a loop back to 2, k is 5 and the times are 2, 3 and 4.
    int k = self->trace_length + 1;

    self->fairness_layer =
        abstraction_create_temporary_layer(st, REFZENT_FAIRNESS_LAYER, SYMB_LAYER_POS_BOTTOM);
    for (node_ptr list = SexpFsm_get_justice(fsm); list != nullptr; list = cdr(list)) {
        declare_fairness_var(self, car(list), false);
    }
    for (node_ptr list = SexpFsm_get_compassion(fsm); list != nullptr; list = cdr(list)) {
        declare_fairness_var(self, car(list), true);
    }
    // The layer is committed once its variables are declared. Each flag is set after its commit
    // has returned, so release_fairness takes the layer only out of the encoders that hold it.
    BaseEnc_commit_layer(BASE_ENC(concrete_bool_enc(self)), REFZENT_FAIRNESS_LAYER);
    self->fairness_in_bool_enc = true;
    BaseEnc_commit_layer(BASE_ENC(concrete_bdd_enc(self)), REFZENT_FAIRNESS_LAYER);
    self->fairness_in_bdd_enc = true;
    BaseEnc_commit_layer(BASE_ENC(self->encoder), REFZENT_FAIRNESS_LAYER);
    self->fairness_in_encoder = true;

    for (const RefzentFairnessEntry& entry : self->fairness_map) {
        node_ptr holds;
        // A compassion pair (p, q) asks that q hold somewhere on the loop if p does. Without a
        // loop both sides are FALSE and the pair holds trivially, while a justice constraint
        // becomes FALSE, so its variable can't be assumed true.
        if (entry.compassion) {
            holds = ExprMgr_implies(exprs, somewhere_on_loop(self, car(entry.constraint), l, k - 1),
                                    somewhere_on_loop(self, cdr(entry.constraint), l, k - 1));
        } else {
            holds = somewhere_on_loop(self, entry.constraint, l, k - 1);
        }
        // The implication goes one way only: with a variable false its constraint binds nothing,
        // so the assertions alone leave the path satisfiable and just the assumptions enforce
        // fairness.
        ZentEnc_assert_expr(self->encoder,
                            ExprMgr_implies(exprs, timed_fairness_var(self, entry.var), holds));
    }
    // With no constraints there is nothing to assume and the plain answer stands without a second
    // solver call.
    if (self->fairness_map.empty()) {
        return self->plain_result;
    }
    std::vector<zent_term> assumptions;
    // One assumption per constraint, and not one conjunction, lets the unsatisfiable answer point
    // at single constraints.
    for (const RefzentFairnessEntry& entry : self->fairness_map) {
        assumptions.push_back(
            ZentEnc_expr_to_term(self->encoder, timed_fairness_var(self, entry.var)));
    }
    zent_result answer =
        zent_solve_with_assumptions(solver(self), assumptions.data(), assumptions.size());
    if (answer == ZENT_UNKNOWN) {
        // Undecided: neither genuine nor a source of predicates.
        ZentEnc_interrupt_when_out_of_time(self->encoder);
    }
    // Callers compare this number with 1 and 0, just as they do the result of ZentEnc_solve, so
    // the numeric values of the enum matter.
    return (int)answer;
}

// The constraints of the fairness variables the last unsatisfiable check blamed.
void fairness_refinement(Refzent_ptr self, NodeList_ptr result) {
    size_t size = 0;
    // Refers to the last solver call, so nothing may be solved between test_fairness and here. The
    // array is ours and goes back through zent_free below.
    zent_term* terms = zent_get_unsat_assumptions(solver(self), &size);
    if (terms == nullptr) {
        solver_failure(self, "zent_get_unsat_assumptions");
    }
    for (size_t i = 0; i < size; ++i) {
        // The assumption was built at time 0; taking the time off gives back the declared
        // variable. Nodes are shared, so comparing pointers is enough to find its entry.
        node_ptr var = ZentEnc_term_to_untimed_expr(self->encoder, terms[i]);
        for (const RefzentFairnessEntry& entry : self->fairness_map) {
            if (entry.var != var) {
                continue;
            }
            // Both halves of a compassion pair go in, p as well as q, since the implication speaks
            // of both. Constraints are added whole, not split into atoms.
            if (entry.compassion) {
                NodeList_append(result, car(entry.constraint));
                NodeList_append(result, cdr(entry.constraint));
            } else {
                NodeList_append(result, entry.constraint);
            }
            break;
        }
    }
    zent_free(terms);
}

// Cuts the unsatisfiable path at each group and collects the predicates of the interpolants. Cut i
// passes the first i groups as one side: with three groups, the calls take group 0, then 0 and 1,
// then all three. The predicates come out timed and are stripped of their times in a second pass.
void itp_refinement(Refzent_ptr self, NodeList_ptr result) {
    for (int i = 1; i <= self->group_count; ++i) {
        zent_term itp = zent_get_interpolant(solver(self), self->groups.data(), (size_t)i);
        if (ZENT_ERROR_TERM(itp)) {
            solver_failure(self, "zent_get_interpolant");
        }
        cegar_extract_predicates(concrete_st(self), ZentEnc_term_to_timed_expr(self->encoder, itp),
                                 result);
    }
    // Replaces each element in place by its untimed form. The next position is fetched first,
    // since removing the element ends the use of it; inserting before it keeps the order.
    // Predicates that differ only in time, such as x > 0 at 1 and at 2, become equal and both stay
    // in the list.
    for (ListIter_ptr it = NodeList_get_first_iter(result); !ListIter_is_end(it);) {
        ListIter_ptr next = ListIter_get_next(it);
        node_ptr untimed =
            ZentEnc_expr_to_untimed_expr(self->encoder, NodeList_get_elem_at(result, it));
        NodeList_insert_before(result, it, untimed);
        NodeList_remove_elem_at(result, it);
        it = next;
    }
}

// The property's atoms as the encoder writes them.
void initial_worklist(Refzent_ptr self) {
    SymbTable_ptr st = concrete_st(self);
    // Defines have to be expanded here: weakest_precondition works from the assignments of FSM
    // variables, and the name of a define has none, so its predicate would be dropped.
    node_ptr core =
        Compile_FlattenSexpExpandDefine(st, Prop_get_expr_core(self->property), nullptr);
    core = PredicateNormaliser_normalise_expr(self->normaliser, core);
    // An invariant has no temporal operator, so the encoder can normalise the formula as a whole.
    if (is_invariant(self)) {
        cegar_extract_predicates(st, ZentEnc_normalize_expr(self->encoder, core),
                                 self->precondition_worklist);
        return;
    }
    // Temporal operators have no solver term: the atoms are normalised one by one.
    NodeList_ptr atoms = NodeList_create();
    cegar_extract_predicates(st, core, atoms);
    for (ListIter_ptr it = NodeList_get_first_iter(atoms); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        cegar_extract_predicates(
            st, ZentEnc_normalize_expr(self->encoder, NodeList_get_elem_at(atoms, it)),
            self->precondition_worklist);
    }
    NodeList_destroy(atoms);
}

// Steps backwards from the atoms of the property, one round for each time from 0 to trace_length.
// A round replaces each worklist entry by its weakest precondition and adds the predicates of the
// changed ones to result. With next(x) := x + 1, the atom x > 3 turns into x + 1 > 3 and then into
// a form of x + 1 + 1 > 3, up to normalisation.
void wp_refinement(Refzent_ptr self, NodeList_ptr result) {
    SymbTable_ptr st = concrete_st(self);
    // Zero means the rounds have not begun since Refzent_make, so the worklist is seeded once.
    // After a full run the counter is past trace_length, and another call would add nothing.
    if (self->precondition_counter == 0) {
        initial_worklist(self);
    }
    NodeList_ptr worklist = self->precondition_worklist;
    while (self->precondition_counter <= self->trace_length) {
        for (ListIter_ptr it = NodeList_get_first_iter(worklist); !ListIter_is_end(it);) {
            // Taken before the entry is removed. As the precondition is inserted before the
            // current position, this round does not meet it again.
            ListIter_ptr next = ListIter_get_next(it);
            node_ptr e = NodeList_get_elem_at(worklist, it);
            node_ptr w = weakest_precondition(self, e);
            // Null says that some variable has no assignment to step back through; the entry then
            // leaves the worklist and later rounds do not try it.
            if (w != nullptr) {
                NodeList_insert_before(worklist, it, w);
            }
            NodeList_remove_elem_at(worklist, it);
            // An unchanged entry stays in the worklist but brings no new predicate. Pointers
            // suffice for the test because equal nodes are shared.
            if (w != nullptr && w != e) {
                cegar_extract_predicates(st, w, result);
            }
            it = next;
        }
        self->precondition_counter += 1;
    }
}

void uc_refinement(Refzent_ptr self, NodeList_ptr result) {
    SymbTable_ptr st = concrete_st(self);
    ExprMgr_ptr exprs = concrete_exprs(self);
    size_t size = 0;
    // The array is ours to free, while the atoms collected from its terms are nodes and outlive
    // it.
    zent_term* core = zent_get_unsat_core(solver(self), &size);
    if (core == nullptr) {
        solver_failure(self, "zent_get_unsat_core");
    }
    NodeList_ptr atoms = NodeList_create();
    for (size_t i = 0; i < size; ++i) {
        cegar_extract_predicates(st, ZentEnc_term_to_timed_expr(self->encoder, core[i]), atoms);
    }
    zent_free(core);
    for (ListIter_ptr it = NodeList_get_first_iter(atoms); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr atom = NodeList_get_elem_at(atoms, it);
        ExprTimeInterval* interval = ExprMgr_get_time_interval(exprs, st, atom);
        // Only an atom about a single time can be a predicate of a state. The equation x at 2 = x
        // at 1 + 1 spans 1 to 2 and is skipped; x at 2 > 3 has earliest and latest 2 and becomes x
        // > 3.
        bool one_time = interval->earliest == interval->latest;
        MMfree(interval);
        if (one_time) {
            node_ptr untimed = ZentEnc_expr_to_untimed_expr(self->encoder, atom);
            // The normal form matches the one in which abstract_atom looks up predicates, so the
            // same predicate is not written in two ways.
            NodeList_append(result, PredicateNormaliser_normalise_expr(self->normaliser, untimed));
        }
    }
    NodeList_destroy(atoms);
}

// Weakest preconditions.

// The leaf assignments of a predicate-normalised assignment and the path conditions of those
// under a case; a FAILURE leaf stands for an undefined value under its path.
void extract_assign_cases_recur(Refzent_ptr self, node_ptr expr, node_ptr path,
                                std::vector<node_ptr>& assigns, std::vector<node_ptr>& conditions) {
    ExprMgr_ptr exprs = concrete_exprs(self);
    switch (node_get_type(expr)) {
    case CASE:
    case IFTHENELSE: {
        // A case node holds condition and value under its car and the rest of the chain in its
        // cdr.
        node_ptr condition = car(car(expr));
        node_ptr branch = path == nullptr ? condition : ExprMgr_and(exprs, path, condition);
        extract_assign_cases_recur(self, cdr(car(expr)), branch, assigns, conditions);
        // The else part keeps the path as it is, without the negated condition: entries are read
        // in order and the first condition that holds wins. A case c1 : (d : a1; a2); a3 gives
        // assigns a1, a2, a3 and conditions c1 & d, c1, so a2 counts only where d has failed.
        // Reordering the entries would change the meaning.
        extract_assign_cases_recur(self, cdr(expr), path, assigns, conditions);
        return;
    }
    case EQDEF:
    case FAILURE:
        assigns.push_back(expr);
        if (path != nullptr) {
            conditions.push_back(path);
        }
        return;
    default:
        INVALID_CODE(self->concrete);
    }
}

// The value of a bit in a conjunct of a bit-level assignment: next(bit) <-> value.
bool bit_value_of_conjunct(Refzent_ptr self, node_ptr conjunct, node_ptr* bit, node_ptr* val) {
    ExprMgr_ptr exprs = concrete_exprs(self);
    int type = node_get_type(conjunct);
    // Only a NEXT on the left is recognised; value <-> next(bit) counts as another form and goes
    // to the BDD way.
    if ((type == IFF || type == EQDEF || type == EQUAL) && node_get_type(car(conjunct)) == NEXT) {
        *bit = car(car(conjunct));
        *val = cdr(conjunct);
        return true;
    }
    // A bare next(bit) stands for next(bit) <-> TRUE, and its negation below for next(bit) <->
    // FALSE.
    if (type == NEXT) {
        *bit = car(conjunct);
        *val = ExprMgr_true(exprs);
        return true;
    }
    if (type == NOT && node_get_type(car(conjunct)) == NEXT) {
        *bit = car(car(conjunct));
        *val = ExprMgr_false(exprs);
        return true;
    }
    return false;
}

// The values of a conjunction of equivalences next(bit) <-> value; false for another form.
bool collect_bit_values(Refzent_ptr self, node_ptr bexpr,
                        std::unordered_map<node_ptr, node_ptr>& values) {
    if (bexpr == nullptr || node_get_type(bexpr) == TRUE) {
        return true;
    }
    // If a later conjunct has another form, the entries found so far stay in values, so the caller
    // has to clear the map before using another way.
    if (node_get_type(bexpr) == AND || node_get_type(bexpr) == CONS) {
        return collect_bit_values(self, car(bexpr), values) &&
               collect_bit_values(self, cdr(bexpr), values);
    }
    node_ptr bit = nullptr;
    node_ptr val = nullptr;
    if (!bit_value_of_conjunct(self, bexpr, &bit, &val)) {
        return false;
    }
    values[bit] = val;
    return true;
}

// The values of the bits under a bit-level assignment of any shape (the booleaniser may
// interleave the next bits with tests on the current ones): next(bit) is forced true exactly
// where no next state without it satisfies the assignment.
void bit_values_by_bdd(Refzent_ptr self, node_ptr bexpr, NodeList_ptr bits,
                       std::unordered_map<node_ptr, node_ptr>& values) {
    BddEnc_ptr bdd_enc = concrete_bdd_enc(self);
    auto dd = value<DDMgr_ptr>(self->concrete, ENV_DD_MGR);
    ExprMgr_ptr exprs = concrete_exprs(self);
    DdHeld relation(dd, BddEnc_expr_to_bdd(bdd_enc, bexpr, nullptr));
    // Holds the next-state variables of the whole encoder, so quantifying over it leaves a
    // function without next variables. It is the same for each bit and is built once.
    DdHeld next_cube(dd, BddEnc_get_next_state_vars_cube(bdd_enc));
    for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr bit = NodeList_get_elem_at(bits, it);
        DdHeld next_bit(
            dd, BddEnc_expr_to_bdd(bdd_enc, ExprMgr_next(exprs, bit, concrete_st(self)), nullptr));
        DdHeld next_not_bit(dd, bdd_not(dd, next_bit.get()));
        // For one bit b with relation (c & next(b)) | (!c & !next(b)), the part without next(b) is
        // !c & !next(b). Quantifying the next variables leaves !c, where b may be false, and the
        // negation c is the value of b. A bit that the relation leaves free may be false
        // everywhere and gets FALSE.
        DdHeld without(dd, bdd_and(dd, relation.get(), next_not_bit.get()));
        DdHeld may_be_false(dd, bdd_forsome(dd, without.get(), next_cube.get()));
        DdHeld forced(dd, bdd_not(dd, may_be_false.get()));
        values[bit] = BddEnc_bdd_to_expr(bdd_enc, forced.get());
    }
}

// The preconditions of every bit of the scalar variable assigned by trans, into the memo.
void bit_preconditions(Refzent_ptr self, node_ptr var, node_ptr trans) {
    NodeMgr_ptr nodes = value<NodeMgr_ptr>(self->concrete, ENV_NODE_MGR);
    node_ptr normalised = PredicateNormaliser_normalise_expr(self->normaliser, trans);
    std::vector<node_ptr> assigns;
    std::vector<node_ptr> conditions;
    extract_assign_cases_recur(self, normalised, nullptr, assigns, conditions);
    node_ptr terminator =
        ErrorMgr_failure_make(concrete_errors(self), "case conditions are not exhaustive",
                              FAILURE_CASE_NOT_EXHAUSTIVE, node_get_lineno(trans));
    // From here on assigns must be one longer than conditions: the extra last entry is the default
    // of the chain.
    if (conditions.size() == assigns.size()) {
        assigns.push_back(terminator);
    }
    NodeList_ptr bits = BoolEnc_get_var_bits(concrete_bool_enc(self), var);
    std::unordered_map<node_ptr, std::vector<node_ptr>> bit_values;
    for (node_ptr assign : assigns) {
        std::unordered_map<node_ptr, node_ptr> values;
        if (node_get_type(assign) != FAILURE) {
            node_ptr bexpr = Compile_detexpr2bexpr(concrete_bdd_enc(self), assign);
            // The direct reading of conjunctions is tried first. When it fails the map may be half
            // filled and is emptied before the BDD way fills it for every bit.
            if (!collect_bit_values(self, bexpr, values)) {
                values.clear();
                bit_values_by_bdd(self, bexpr, bits, values);
            }
        }
        // Each bit gets exactly one value per assignment, also for a FAILURE leaf or a free bit.
        // This keeps bit_values[bit][i] in step with conditions[i]; skipping a bit would shift its
        // later values under the wrong conditions.
        for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            node_ptr bit = NodeList_get_elem_at(bits, it);
            auto found = values.find(bit);
            if (node_get_type(assign) == FAILURE) {
                bit_values[bit].push_back(assign);
            } else if (found != values.end()) {
                bit_values[bit].push_back(found->second);
            } else {
                // A bit the encoding of the value leaves free, as the BDD form gives it: any
                // value stands for the same scalar value.
                bit_values[bit].push_back(ExprMgr_false(concrete_exprs(self)));
            }
        }
    }
    for (ListIter_ptr it = NodeList_get_first_iter(bits); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        node_ptr bit = NodeList_get_elem_at(bits, it);
        const std::vector<node_ptr>& values = bit_values[bit];
        node_ptr result = values.back();
        // Built from the last condition to the first so that the first ends up outermost. With
        // conditions c0, c1 and values v0, v1, v2 the result starts as v2, becomes c1 : v1; v2 and
        // ends as c0 : v0; c1 : v1; v2.
        for (size_t i = conditions.size(); i-- > 0;) {
            result = NodeMgr_find_node(
                nodes, CASE, NodeMgr_find_node(nodes, COLON, conditions[i], values[i]), result);
        }
        (*self->precondition_memo)[bit] = result;
    }
    NodeList_destroy(bits);
}

// The expression normalised by the encoder when the solver has terms of its type; symbolic
// enumerations, sets and the like are taken only inside the Boolean formulas around them.
node_ptr encoder_normal_form(Refzent_ptr self, node_ptr expr) {
    SymbTable_ptr st = concrete_st(self);
    SymbType_ptr type =
        TypeChecker_get_expression_type(SymbTable_get_type_checker(st), expr, nullptr);
    // Expressions without a type or with a type not listed come back unchanged; a Boolean
    // comparison around them is normalised when the recursion reaches it.
    if (type == nullptr ||
        !(SymbType_is_boolean(type) || SymbType_is_pure_int_enum(type) ||
          SymbType_is_integer(type) || SymbType_is_real(type) || SymbType_is_word(type))) {
        return expr;
    }
    return ZentEnc_normalize_expr(self->encoder, expr);
}

// The assignment equation of a variable of the FSM, or null.
node_ptr assignment_of(Refzent_ptr self, node_ptr var) {
    SexpFsm_ptr fsm = concrete_fsm(self);
    if (!Set_IsMember(SexpFsm_get_vars(fsm), var)) {
        return nullptr;
    }
    node_ptr trans = SexpFsm_get_var_trans(fsm, var);
    return trans != nullptr && node_get_type(trans) == EQDEF ? trans : nullptr;
}

// Substitutes for each variable the right side of its next-state assignment and leaves constants
// alone: under next(x) := x + 1, x > 3 becomes x + 1 > 3. Null means that the expression has no
// precondition, because some variable in it lacks an assignment. Called through
// weakest_precondition, which stores the results.
node_ptr compute_precondition(Refzent_ptr self, node_ptr expr) {
    NodeMgr_ptr nodes = value<NodeMgr_ptr>(self->concrete, ENV_NODE_MGR);
    int type = node_get_type(expr);
    switch (type) {
    case ARRAY:
    case ATOM:
    case DOT: {
        // Tested before the assignment: a symbolic constant is an atom too, but it is no FSM
        // variable and would otherwise come out as null.
        if (SymbTable_is_symbol_constant(concrete_st(self), expr)) {
            return expr;
        }
        node_ptr trans = assignment_of(self, expr);
        return trans == nullptr ? nullptr : encoder_normal_form(self, cdr(trans));
    }
    case TRUE:
    case FALSE:
    case NUMBER:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
    case FAILURE:
        return expr;
    // A bit has no assignment of its own; that of its variable, the car, gives the values of all
    // its bits, and this one is then read from the memo.
    case BIT: {
        node_ptr var = car(expr);
        node_ptr trans = assignment_of(self, var);
        if (trans == nullptr) {
            return nullptr;
        }
        bit_preconditions(self, var, trans);
        // Looked up only after bit_preconditions, which inserts into this same map.
        auto found = self->precondition_memo->find(expr);
        return found != self->precondition_memo->end() ? found->second : nullptr;
    }
    default: {
        node_ptr left = car(expr);
        node_ptr right = cdr(expr);
        node_ptr left_wp = left == nullptr ? nullptr : weakest_precondition(self, left);
        // A missing child and a child without precondition both show as null, so the child itself
        // is tested as well: a unary operator with an empty cdr must not be given up.
        if (left != nullptr && left_wp == nullptr) {
            return nullptr;
        }
        node_ptr right_wp = right == nullptr ? nullptr : weakest_precondition(self, right);
        if (right != nullptr && right_wp == nullptr) {
            return nullptr;
        }
        // The operands go back under the same operator, with empty children kept empty. Going
        // through weakest_precondition for each child lets shared subterms be computed once.
        node_ptr rebuilt = NodeMgr_find_node(nodes, type, left_wp, right_wp);
        // The inner structure of cases and lists is no expression of its own.
        if (type == COLON || type == CONS) {
            return rebuilt;
        }
        return encoder_normal_form(self, rebuilt);
    }
    }
}

// Undoes test_fairness in the reverse order of its commits and removes the layer from the symbol
// table last, when no encoder holds it. The flags and the null layer make it harmless when
// fairness was not tested or was released before.
void release_fairness(Refzent_ptr self) {
    SymbTable_ptr st = concrete_st(self);
    if (self->fairness_in_encoder) {
        BaseEnc_remove_layer(BASE_ENC(self->encoder), REFZENT_FAIRNESS_LAYER);
        self->fairness_in_encoder = false;
    }
    if (self->fairness_in_bdd_enc) {
        BaseEnc_remove_layer(BASE_ENC(concrete_bdd_enc(self)), REFZENT_FAIRNESS_LAYER);
        self->fairness_in_bdd_enc = false;
    }
    if (self->fairness_in_bool_enc) {
        BaseEnc_remove_layer(BASE_ENC(concrete_bool_enc(self)), REFZENT_FAIRNESS_LAYER);
        self->fairness_in_bool_enc = false;
    }
    if (self->fairness_layer != nullptr) {
        SymbTable_remove_layer(st, self->fairness_layer);
        self->fairness_layer = nullptr;
    }
    self->fairness_map.clear();
    // -1 means not tested, so that Refzent_refinement does not take it for a failed test, which is
    // 0.
    self->fairness_result = -1;
}

} // namespace

void Refzent_cfg_init(RefzentCfg* cfg) {
    cfg->method = 0;
}

// Sets up what outlives a single trace: the property, the normaliser and the concretisation memo.
// For each trace the order is Refzent_make, Refzent_genuine, Refzent_refinement if the path is not
// genuine, and Refzent_unmake. A null encoder means that no trace is loaded, and -1 in a result
// means that nothing was solved.
Refzent_ptr Refzent_create(RefzentCfg cfg, AbstractionMgr_ptr mgr, int prop_index) {
    Refzent_ptr self = new Refzent_TAG();
    self->method = cfg.method;
    self->manager = mgr;
    self->concrete = AbstractionMgr_get_concrete_environment(mgr);
    self->abstract = AbstractionMgr_get_abstract_environment(mgr);
    self->property =
        PropDb_get_prop_at_index(value<PropDb_ptr>(self->concrete, ENV_PROP_DB), prop_index);
    self->encoder = nullptr;
    self->normaliser = PredicateNormaliser_create(concrete_st(self));
    self->trace = nullptr;
    self->plain_result = -1;
    self->trace_length = 0;
    // Shared by all traces this refiner looks at; Refzent_unmake leaves it in place.
    self->concretization_memo = new_assoc();
    self->group_count = -1;
    self->precondition_counter = 0;
    self->precondition_worklist = nullptr;
    self->precondition_memo = nullptr;
    self->fairness_result = -1;
    self->fairness_layer = nullptr;
    self->fairness_in_bool_enc = false;
    self->fairness_in_bdd_enc = false;
    self->fairness_in_encoder = false;
    return self;
}

// A trace still loaded is unmade first, as that needs the encoder and the environments. The
// manager, the property and the trace are only borrowed and are not freed.
void Refzent_destroy(Refzent_ptr self) {
    if (self->encoder != nullptr) {
        Refzent_unmake(self);
    }
    self->fairness_map.clear();
    free_assoc(self->concretization_memo);
    PredicateNormaliser_destroy(self->normaliser);
    delete self;
}

// Loads one abstract trace: builds the encoder and asserts, step by step, the concretised state
// and the unrolling, then the loop if there is one. Solving is left to Refzent_genuine.
// Refzent_unmake must come between two calls, since the encoder, the memo and the worklist are
// overwritten here.
void Refzent_make(Refzent_ptr self, int trace_index) {
    ZentEnc_ptr encoder = create_encoder(self);
    self->encoder = encoder;
    if (self->method == REFZENT_WP) {
        self->precondition_memo = new std::unordered_map<node_ptr, node_ptr>();
        self->precondition_worklist = NodeList_create();
        self->precondition_counter = 0;
    }
    // The variables of the model layers must be known to the encoder before the first expression
    // is converted.
    abstraction_commit_layer_class(concrete_st(self), ABSTRACTION_MODEL_CLASS, BASE_ENC(encoder));

    self->trace = TraceMgr_get_trace_at_index(value<TraceMgr_ptr>(self->abstract, ENV_TRACE_MGR),
                                              trace_index);
    self->trace_length = Trace_get_length(self->trace);

    SexpFsm_ptr fsm = concrete_fsm(self);
    bool itp = self->method == REFZENT_ITP;
    if (itp) {
        self->groups.clear();
        // Room for one group per time from 0 to trace_length and one more for a lasso: five for
        // trace_length 3.
        self->groups.reserve((size_t)self->trace_length + 2);
    }
    int loopback = Bmc_Utils_GetNoLoopback();
    int t = 0;
    for (TraceIter step = Trace_first_iter(self->trace); !TraceIter_is_end(step);
         step = TraceIter_get_next(step), ++t) {
        // A group is opened for each time, and what is asserted after zent_set_itp_group belongs
        // to it. As groups are pushed in time order, groups[t] is the one of time t, on which the
        // loop code below relies.
        if (itp) {
            int group = zent_create_itp_group(solver(self));
            if (group < 0) {
                solver_failure(self, "zent_create_itp_group");
            }
            self->groups.push_back(group);
            if (zent_set_itp_group(solver(self), group) != 0) {
                solver_failure(self, "zent_set_itp_group");
            }
        }
        make_a2c_step(self, step, t);
        // Goes into the same group as the state of step t, so that the cuts of itp_refinement fall
        // between times.
        ZentEnc_assert_expr(encoder, Zent_Bmc_Gen_unrolling_fragment(encoder, fsm, t));
        // Keeps the first loopback step only, as first_loopback does.
        if (Bmc_Utils_IsNoLoopback(loopback) && Trace_step_is_loopback(self->trace, step)) {
            loopback = t;
        }
    }
    if (itp) {
        self->group_count = (int)self->groups.size();
    }
    // A lasso is followed only by a concrete path that closes the same loop, whatever the method.
    if (!Bmc_Utils_IsNoLoopback(loopback)) {
        if (itp) {
            int group = zent_create_itp_group(solver(self));
            if (group < 0) {
                solver_failure(self, "zent_create_itp_group");
            }
            self->groups.push_back(group);
            self->group_count = (int)self->groups.size();
            // The loop condition goes into the group of the loopback step, not into the new last
            // one. With steps 0 to 3 and a loop to 1, the new group has index 4 and the condition
            // joins groups[1]; the extra group still adds one more cut in itp_refinement.
            if (zent_set_itp_group(solver(self), self->groups[(size_t)loopback]) != 0) {
                solver_failure(self, "zent_set_itp_group");
            }
        }
        assert_loop_condition(self, loopback);
    }
}

// True only if the concrete model has a path along the abstract one and, for a property that is no
// invariant, the fairness test passes too. Stores both answers, which Refzent_refinement then
// reads.
bool Refzent_genuine(Refzent_ptr self) {
    self->plain_result = ZentEnc_solve(self->encoder);
    int answer = self->plain_result;
    // Fairness is worth testing only on a path that exists: the added constraints can't make an
    // unsatisfiable problem satisfiable.
    if (!is_invariant(self) && self->plain_result == 1) {
        self->fairness_result = test_fairness(self);
        answer = self->fairness_result;
    }
    // An undecided check counts as not genuine, like an unsatisfiable one. Refzent_refinement
    // tells them apart: only 0 yields predicates, so an undecided check ends in an empty list.
    if (answer != 1) {
        return false;
    }
    if (opt_counter_examples(value<OptsHandler_ptr>(self->concrete, ENV_OPTS_HANDLER))) {
        Zent_Bmc_Utils_extract_register_trace(concrete_fsm(self), self->encoder, 0,
                                              REFZENT_TRACE_DESCRIPTION, self->trace_length);
    }
    return true;
}

// Call after Refzent_genuine, whose stored answers choose the source of predicates; before it
// plain_result is -1 and the list stays empty. The caller owns the list, which may be empty or
// hold duplicates.
NodeList_ptr Refzent_refinement(Refzent_ptr self) {
    NodeList_ptr result = NodeList_create();
    if (self->plain_result != 0) {
        // The path exists: only a failed fairness test names constraints.
        if (self->fairness_result == 0) {
            fairness_refinement(self, result);
        }
        return result;
    }
    switch (self->method) {
    case REFZENT_ITP:
        itp_refinement(self, result);
        break;
    case REFZENT_WP:
        wp_refinement(self, result);
        break;
    case REFZENT_UC:
        uc_refinement(self, result);
        break;
    default:
        NodeList_destroy(result);
        INVALID_CODE(self->concrete);
    }
    return result;
}

// Drops all that belongs to one trace and keeps the memo of concretisations and the normaliser, so
// that Refzent_make can follow.
void Refzent_unmake(Refzent_ptr self) {
    if (self->method != REFZENT_ITP && self->method != REFZENT_WP && self->method != REFZENT_UC) {
        INVALID_CODE(self->concrete);
    }
    // Must run while the encoder exists, since the fairness layer is removed from it.
    if (self->encoder != nullptr) {
        release_fairness(self);
    }
    self->plain_result = -1;
    if (self->method == REFZENT_ITP) {
        self->groups.clear();
        self->group_count = -1;
    }
    self->trace = nullptr;
    if (self->method == REFZENT_WP) {
        delete self->precondition_memo;
        self->precondition_memo = nullptr;
        if (self->precondition_worklist != nullptr) {
            NodeList_destroy(self->precondition_worklist);
            self->precondition_worklist = nullptr;
        }
    }
    // Destroyed last, after the fairness layer has left it. The null marks that no trace is loaded
    // and keeps Refzent_destroy from unmaking twice.
    if (self->encoder != nullptr) {
        ZentEnc_destroy(self->encoder);
        self->encoder = nullptr;
    }
}

// Appends the Boolean leaves and the Boolean operators with a non-Boolean argument, arguments
// before the expression around them. From (x + 1 > y) & b it takes x + 1 > y, as x + 1 and y are
// not Boolean, and b; the & has only Boolean arguments and is left out. Nothing filters
// duplicates.
void cegar_extract_predicates(SymbTable_ptr symb_table, node_ptr expr, NodeList_ptr list) {
    if (expr == nullptr) {
        return;
    }
    BrannocEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(symb_table));
    int arity = cegar_arity(env, node_get_type(expr));
    bool leaf = arity == 0;
    bool has_non_boolean_argument = false;
    if (!leaf) {
        int count = arity;
        if (arity == -1) {
            count = 0;
            node_ptr it = expr;
            for (; it != nullptr && node_get_type(it) == CONS; it = cdr(it)) {
                ++count;
            }
            // A tail that is no CONS counts as one element, as in list_elements, on which
            // cegar_argument relies: CONS(a, CONS(b, c)) has 3 and a null end adds none.
            count += it != nullptr ? 1 : 0;
        }
        for (int i = 0; i < count; ++i) {
            node_ptr argument = cegar_argument(env, expr, i);
            if (argument == nullptr) {
                continue;
            }
            // The descent goes on below a predicate too, so a Boolean condition inside an
            // arithmetic case is collected as well.
            cegar_extract_predicates(symb_table, argument, list);
            if (!is_boolean(symb_table, argument)) {
                has_non_boolean_argument = true;
            }
        }
    }
    // The terminator of a case without default is no predicate of a state.
    if (node_get_type(expr) == FAILURE) {
        return;
    }
    if ((leaf || has_non_boolean_argument) && is_boolean(symb_table, expr)) {
        NodeList_append(list, expr);
    }
}

// Turns an abstract formula into its concrete meaning, the way back from abstract_property: if v
// stands for x > 3 and b is a mirror, !v & b becomes !(x > 3) & b. Null stays null, which lets the
// recursion pass over empty children. The memo has abstract nodes as keys and concrete ones as
// values, so it must serve one manager only.
node_ptr cegar_concretization(AbstractionMgr_ptr mgr, hash_ptr memo, node_ptr expr) {
    if (expr == nullptr) {
        return nullptr;
    }
    node_ptr known = find_assoc(memo, expr);
    if (known != nullptr) {
        return known;
    }
    BrannocEnv_ptr concrete = AbstractionMgr_get_concrete_environment(mgr);
    BrannocEnv_ptr abstract = AbstractionMgr_get_abstract_environment(mgr);
    node_ptr result;
    int type = node_get_type(expr);
    // Asked before the switch, because a mirror can be an ATOM, whose predicate lookup below would
    // find nothing, or a BIT, which is rejected there.
    if (AbstractionMgr_has_mirror(mgr, expr)) {
        result = e2e_port_node(abstract, concrete, expr);
    } else {
        switch (type) {
        case ARRAY:
        case ATOM:
        case DOT:
            result = AbstractionMgr_get_predicate(mgr, expr);
            if (result == nullptr) {
                // A constant or a name the manager does not know.
                INVALID_CODE(concrete);
            }
            break;
        case FAILURE:
        case TRUE:
        case FALSE:
            result = e2e_port_node(abstract, concrete, expr);
            break;
        // Plain numbers and words are refused: the abstract side speaks of values only through its
        // mirrors and predicate variables.
        case NUMBER:
        case BIT:
        case NUMBER_UNSIGNED_WORD:
        case NUMBER_SIGNED_WORD:
        case NUMBER_FRAC:
        case NUMBER_REAL:
        case NUMBER_EXP:
        case UWCONST:
        case SWCONST:
            INVALID_CODE(concrete);
        default: {
            // Both children are taken as nodes, and the operator is rebuilt in the concrete node
            // manager, where the translated children live.
            node_ptr left = cegar_concretization(mgr, memo, car(expr));
            node_ptr right = cegar_concretization(mgr, memo, cdr(expr));
            result =
                NodeMgr_find_node(value<NodeMgr_ptr>(concrete, ENV_NODE_MGR), type, left, right);
        }
        }
    }
    insert_assoc(memo, expr, result);
    return result;
}

// The memoised entry to compute_precondition, which calls back here for its operands. The memo is
// set up and dropped with each trace.
node_ptr weakest_precondition(Refzent_ptr self, node_ptr expr) {
    if (self->precondition_memo == nullptr) {
        // Only a make with method wp sets up the memo.
        INVALID_CODE(self->concrete);
    }
    auto found = self->precondition_memo->find(expr);
    // The test is for presence and not for a null value, as null is a valid stored answer, no
    // precondition, and should not be computed again.
    if (found != self->precondition_memo->end()) {
        return found->second;
    }
    // The recursion inserts into the same map and may rehash it, so the result is stored by a
    // fresh lookup and not through found.
    node_ptr result = compute_precondition(self, expr);
    (*self->precondition_memo)[expr] = result;
    return result;
}
