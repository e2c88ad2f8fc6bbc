/*
 * Answers satisfiability questions by two routes. A BDD expression is decided by comparing its
 * diagram with the constants, while anything else goes to an SMT encoder that a ConstraintImpl
 * borrows from the environment's pool and gives back in its destructor. The static one-shot
 * functions build such a constraint for a single question, so nothing they assert outlives the
 * call. On a longer-lived constraint, callers assert and push first, then solve, and then read
 * model values or an abstraction from the same encoder.
 */
#include "expression_api/constraint.h"

#include "addons/src/addons/zentrov/models/zent_models.h"
#include "core/dd/dd.h"
#include "core/utils/node_list.h"
#include "expression_api/equivalences.h"
#include "expression_api/expression_builder.h"

#include <memory>

namespace brannoc {

namespace {

using ExpressionPtr = std::unique_ptr<Expression>;

bool is_bdd(const Expression& expression) {
    return BddExpression::is_expression_bdd(expression);
}

DdNode* bdd_of(const Expression& expression) {
    return BddExpressionImpl::get(expression).body();
}

DDMgr_ptr dd_manager(const Environment& env) {
    return EnvironmentImpl::get(env).get_dd_manager();
}

// The answer of a fresh constraint holding only the expression.
SolverResult::ResultKind check_alone(Environment& env, const Expression& expression) {
    // The local constraint gives its encoder back on return, and the environment clears the
    // assertions at that point, so one question cannot influence the next.
    ConstraintImpl constraint(env, false);
    constraint.assert_expression(expression);
    std::unique_ptr<SolverResult> result(constraint.solve());
    return result->result_kind();
}

} // namespace

// One-shot questions.

Constraint* Constraint::new_instance(Environment& env) {
    return new ConstraintImpl(env, false);
}

bool Constraint::is_satisfiable(Environment& env, const Expression& expression) {
    if (is_bdd(expression)) {
        // A BDD is canonical, so an expression has a model exactly when its diagram is not the
        // constant false. No solver is needed and the answer cannot be undecided.
        return bdd_is_false(dd_manager(env), bdd_of(expression)) == 0;
    }
    return check_alone(env, expression) == SolverResult::SATISFIABLE;
}

bool Constraint::is_unsatisfiable(Environment& env, const Expression& expression) {
    if (is_bdd(expression)) {
        return bdd_is_false(dd_manager(env), bdd_of(expression)) != 0;
    }
    // This is not the negation of is_satisfiable: an UNDECIDED check makes both functions return
    // false.
    return check_alone(env, expression) == SolverResult::UNSATISFIABLE;
}

bool Constraint::is_valid(Environment& env, const Expression& expression) {
    if (is_bdd(expression)) {
        return bdd_is_true(dd_manager(env), bdd_of(expression)) != 0;
    }
    // An expression is valid exactly when its negation has no model. For "p or not p" the negation
    // is unsatisfiable, so the answer is true. If the solver gives up on the negation, the answer
    // is false.
    ExpressionPtr negation(ExpressionBuilder::get_instance().expression_not(env, expression));
    return check_alone(env, *negation) == SolverResult::UNSATISFIABLE;
}

bool Constraint::entails(Environment& env, const Expression& premise,
                         const Expression& conclusion) {
    // The diagram test needs both sides as BDDs. A mixed pair becomes one implication, and
    // is_valid then picks the route for that expression.
    if (is_bdd(premise) && is_bdd(conclusion)) {
        return bdd_entailed(dd_manager(env), bdd_of(premise), bdd_of(conclusion)) != 0;
    }
    ExpressionPtr implication(
        ExpressionBuilder::get_instance().expression_implies(env, premise, conclusion));
    return is_valid(env, *implication);
}

SolverResult* Constraint::solve(Environment& env, const Expression& expression) {
    if (is_bdd(expression)) {
        bool empty = bdd_is_false(dd_manager(env), bdd_of(expression)) != 0;
        return new SolverResult(empty ? SolverResult::UNSATISFIABLE : SolverResult::SATISFIABLE);
    }
    return new SolverResult(check_alone(env, expression));
}

// The constraint over a borrowed encoder.

ConstraintImpl::ConstraintImpl(Environment& env, bool interpolating)
    : env_(EnvironmentImpl::get(env)), encoder_(env_.new_zentrov_encoder(interpolating)) {
    // This resets the solver environment and adds its theories again, so an encoder that served an
    // earlier constraint starts from the same configuration as a new one.
    env_.configure_zentrov_encoder_for_general_solving(encoder_);
    // A search under a time limit stops at the library's deadline.
    ZentEnc_stop_at_deadline(encoder_);
}

ConstraintImpl::~ConstraintImpl() {
    // The encoder is returned to the pool, not freed, so the environment must outlive the
    // constraints made over it.
    env_.destroy_zentrov_encoder(encoder_);
}

SolverResult* ConstraintImpl::solve() {
    switch (zent_solve(ZentEnc_get_environment(encoder_))) {
    case ZENT_SAT:
        return new SolverResult(SolverResult::SATISFIABLE);
    case ZENT_UNSAT:
        return new SolverResult(SolverResult::UNSATISFIABLE);
    default:
        // A search the deadline stopped is the library's interruption, not an answer; nor is
        // one that ran out of memory.
        ZentEnc_fail_when_out_of_memory();
        ZentEnc_interrupt_when_out_of_time(encoder_);
        return new SolverResult(SolverResult::UNDECIDED);
    }
}

bool ConstraintImpl::is_satisfiable() {
    // solve() allocates its result, so the pointer is held here just long enough to read the kind.
    std::unique_ptr<SolverResult> result(solve());
    return result->result_kind() == SolverResult::SATISFIABLE;
}

bool ConstraintImpl::is_unsatisfiable() {
    std::unique_ptr<SolverResult> result(solve());
    return result->result_kind() == SolverResult::UNSATISFIABLE;
}

bool ConstraintImpl::assert_expression(const Expression& expression) {
    // Symbols declared since the last encoding sit in a layer that the encoder has not been given
    // yet. They must be committed before an expression that names them is asserted.
    env_.encode_variables();
    ZentEnc_assert_expr(encoder_, operand_node(env_, expression));
    return true;
}

void ConstraintImpl::push() {
    ZentEnc_push_backtrack_point(encoder_);
}

void ConstraintImpl::pop() {
    ZentEnc_pop_backtrack_point(encoder_);
}

void ConstraintImpl::reset() {
    // Drops the assertions but keeps the encoder borrowed, so the constraint can be used again.
    ZentEnc_reset_assertions(encoder_);
}

Expression* ConstraintImpl::theory_lemmas() {
    return ExpressionBuilder::get_instance().new_ScalarExpressionImpl(
        ZentEnc_get_theory_lemmas(encoder_));
}

ExpressionMap* ConstraintImpl::get_satisfying_values(const ExpressionSet& expressions) {
    const ExpressionBuilder& builder = ExpressionBuilder::get_instance();
    std::unique_ptr<ExpressionMap> values(new ExpressionMap());
    for (const Expression* element : expressions) {
        ExpressionPtr key(element->clone());
        // An equal key must be skipped before the emplace below: the map would refuse the second
        // pair, and both released handles would leak.
        if (values->count(key.get()) != 0) {
            continue;
        }
        node_ptr value = Zent_get_timed_var_value(encoder_, operand_node(env_, *element), 0);
        ExpressionPtr value_handle(builder.new_ScalarExpressionImpl(value));
        values->emplace(key.release(), value_handle.release());
    }
    return values.release();
}

Expression* ConstraintImpl::eq_m(const ExpressionMap& predicates) const {
    return ExpressionBuilder::get_instance().new_ScalarExpressionImpl(
        brannoc_internal::conjoin_equivalences(env_, predicates));
}

Expression* ConstraintImpl::abstract_constraint(const ExpressionMap& predicates) {
    const ExpressionBuilder& builder = ExpressionBuilder::get_instance();
    // With no predicates the abstraction can only be true or false. An undecided check gives true,
    // which excludes no state.
    if (predicates.empty()) {
        // Only a proof of unsatisfiability gives the empty abstraction.
        return is_unsatisfiable() ? builder.bdd_expression_false(env_)
                                  : builder.bdd_expression_true(env_);
    }
    // The keys are the variables over which models are enumerated. With p mapped to x > 0, q
    // mapped to x > 5 and x = 3 asserted, the one model over p and q is "p and not q".
    NodeList_ptr variables = NodeList_create();
    for (const auto& entry : predicates) {
        NodeList_append(variables, operand_node(env_, *entry.first));
    }
    ExpressionPtr equivalences(eq_m(predicates));
    // The equivalences tie each key to its value for this enumeration only. The pop below removes
    // them, so the caller's own assertions stay as they were.
    push();
    assert_expression(*equivalences);
    bdd_ptr models = Zent_get_all_models_as_bdd_timed_var_list(encoder_, variables);
    pop();
    NodeList_destroy(variables);
    return builder.new_BddExpressionImpl(models);
}

} // namespace brannoc
