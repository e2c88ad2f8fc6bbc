/*
 * Executes the guards and actions of control-flow edges symbolically and turns the outcome into
 * transitions. An LvalMap carries the state: assignments store their value in it, conditions and
 * right-hand sides are substituted through it, and complete_transition finally reads it out as
 * equations over next values. The statement methods recurse through process_statement and return a
 * formula beside the map they changed. Formulas travel between them as raw pointers owned by the
 * receiver, and sit in an ExpressionPtr while later steps may still throw. Finished transitions of
 * single edges stay in a cache that owns them.
 */
#include "src/symexec/transition_builder.h"

#include <cassert>
#include <memory>
#include <ostream>
#include <string>

#include "expression_api/declaration.h"
#include "expression_api/environment.h"
#include "expression_api/expression_builder.h"
#include "expression_api/type.h"
#include "src/bip_type_system/scope.h"
#include "src/bip_type_system/types.h"
#include "src/frontend/ast_expression.h"
#include "src/frontend/ast_statement.h"
#include "src/symexec/lval_map.h"
#include "src/symexec/model_error.h"
#include "src/utils/util.h"

namespace tarnwick {

namespace {

using ExpressionPtr = std::unique_ptr<brannoc::Expression>;

const brannoc::ExpressionBuilder& builder() {
    return brannoc::ExpressionBuilder::get_instance();
}

const char* const no_form = "the expression has no form in the logic";

// A builder result, refused when the builder could not form it.
ExpressionPtr checked(brannoc::Expression* result, const ASTNode& node) {
    if (result == nullptr) {
        throw ModelError(node, no_form);
    }
    return ExpressionPtr(result);
}

// The accumulated formula first; `node` is what the conjunct came from, when there is one.
ExpressionPtr conjoin(brannoc::Environment& env, const brannoc::Expression& accumulated,
                      const brannoc::Expression& next, const ASTNode* node) {
    // Both operands are only read and stay with the caller, so a loop can assign the result over
    // the accumulated formula it was built from.
    brannoc::Expression* result = builder().expression_and(env, accumulated, next);
    if (result == nullptr) {
        // An edge without an action has no syntax node to report, so the error then gets an empty
        // name and 0 instead.
        throw node != nullptr ? ModelError(*node, no_form) : ModelError("", 0, no_form);
    }
    return ExpressionPtr(result);
}

} // namespace

void TransitionBuilderStat::reset() {
    built = 0;
    total_time = 0;
}

void TransitionBuilderStat::print(std::ostream& out) const {
    // With nothing built the quotient would be 0/0, a NaN, so the average is given as 0. For 4
    // transitions in 2 seconds it is 0.5.
    const double average = built == 0 ? 0 : total_time / static_cast<double>(built);
    out << "Transition builder : " << std::endl;
    out << "  Number of transition building : " << built << std::endl;
    out << "  Total time for transition building : " << total_time << "s" << std::endl;
    out << "  Average time for transition building : " << average << "s" << std::endl;
}

TransitionBuilder::TransitionBuilder(brannoc::Environment& env, const Scope& global_scope)
    : env_(env), global_scope_(global_scope), sym_sub_(env), sym_up_(env) {}

TransitionBuilder::~TransitionBuilder() {
    clear_cache();
}

// The CFA of the edge's source node decides the scope: an empty name means the global scope, and
// any other name must be that of a Component found in the global scope.
const Scope& TransitionBuilder::scope_of(const CFAEdge& edge) const {
    const std::string& name = edge.from().cfa().name();
    if (name.empty()) {
        return global_scope_;
    }
    auto* component = dynamic_cast<Component*>(global_scope_.lookup(name));
    assert(component != nullptr && "comp != 0");
    return component->component_scope();
}

// The cache compares edges by id, and it reads the id through the stored pointer, so an edge must
// stay alive while it has an entry. The cache keeps the built transition and the caller gets a
// clone, which later removals from the cache don't touch.
Transition* TransitionBuilder::build_transition(const CFAEdge& edge) {
    const auto cached = cache_.find(&edge);
    if (cached != cache_.end()) {
        assert(cached->second != nullptr && "result_tran != 0");
        return cached->second->clone();
    }
    // The clock starts after the lookup, so a cache hit neither counts as built nor adds time.
    const double start = vostrel::get_cpu_time();
    const Scope& scope = scope_of(edge);
    LvalMap map;
    const auto result = process_cfa_edge(edge, scope, map);
    ExpressionPtr guard(result.first);
    ExpressionPtr action(result.second);
    assert(guard != nullptr && "result.first != 0");
    assert(action != nullptr && "result.second != 0");
    // Only the action goes into the update formula; the guard is attached to the transition
    // separately.
    std::unique_ptr<Transition> transition(complete_transition(map, *action));
    transition->set_guard(guard.release());
    stat_.built++;
    stat_.total_time += vostrel::get_cpu_time() - start;
    Transition* stored = transition.release();
    cache_.emplace(&edge, stored);
    return stored->clone();
}

// Two passes over one shared map. The guards come first, while no action has written to it; the
// actions then run in list order, each seeing what the earlier ones stored.
Transition* TransitionBuilder::build_transition(const edge_list_t& edges) {
    LvalMap map;
    ExpressionPtr guard(builder().expression_true(env_));
    ExpressionPtr formula(builder().expression_true(env_));
    const double start = vostrel::get_cpu_time();
    for (const CFAEdge* edge : edges) {
        if (edge->guard() != nullptr) {
            ExpressionPtr g(substitute_condition(*edge->guard(), scope_of(*edge), map));
            guard = conjoin(env_, *guard, *g, edge->guard());
        }
    }
    for (const CFAEdge* edge : edges) {
        // This substitutes the guard a second time, over values that earlier actions have changed,
        // so that guard is dropped in favour of the one from the first pass. With x := x + 1 on
        // the first edge and the guard x < 5 on the second, it would read x + 1 < 5 here, where
        // the first pass formed x < 5.
        const auto result = process_cfa_edge(*edge, scope_of(*edge), map);
        delete result.first;
        ExpressionPtr action(result.second);
        formula = conjoin(env_, *formula, *action, edge->action());
    }
    // Completing once, after the last edge, gives each map entry a single equation with its final
    // value: x := x + 1 followed by x := x * 2 ends as next(x) = (x + 1) * 2.
    std::unique_ptr<Transition> transition(complete_transition(map, *formula));
    transition->set_guard(guard.release());
    stat_.built++;
    stat_.total_time += vostrel::get_cpu_time() - start;
    return transition.release();
}

std::pair<brannoc::Expression*, brannoc::Expression*>
TransitionBuilder::process_cfa_edge(const CFAEdge& edge, const Scope& scope, LvalMap& map) {
    // The guard is substituted before the action runs, so it reads the values from before its own
    // edge's assignments.
    ExpressionPtr guard(edge.guard() != nullptr ? substitute_condition(*edge.guard(), scope, map)
                                                : builder().expression_true(env_));
    if (edge.action() == nullptr) {
        return {guard.release(), builder().expression_true(env_)};
    }
    brannoc::Expression* action = process_statement(*edge.action(), scope, map);
    return {guard.release(), action};
}

brannoc::Expression* TransitionBuilder::process_statement(const ASTStatement& s, const Scope& scope,
                                                          LvalMap& map) {
    if (const auto* expression = dynamic_cast<const ASTExpressionStatement*>(&s)) {
        return process_expression_statement(*expression, scope, map);
    }
    if (const auto* branch = dynamic_cast<const ASTIfStatement*>(&s)) {
        return process_if_statement(*branch, scope, map);
    }
    if (const auto* compound = dynamic_cast<const ASTCompoundStatement*>(&s)) {
        return process_compound_statement(*compound, scope, map);
    }
    throw ModelError(s, "a statement of this kind has no translation");
}

// The form of the condition is checked before substitution: x < 1 passes, while a bare x or x + 1
// raises a ModelError.
brannoc::Expression* TransitionBuilder::substitute_condition(const ASTExpression& condition,
                                                             const Scope& scope, LvalMap& map) {
    if (!condition.is_boolean_expression()) {
        throw ModelError(condition, "a condition must be a comparison or a connective");
    }
    return bounded(sym_sub_.substitute(scope, map, condition), condition);
}

brannoc::Expression* TransitionBuilder::bounded(brannoc::Expression* e, const ASTNode& node) {
    ExpressionPtr owned(e);
    // A null formula passes through unchanged for the caller to deal with. The comparison is
    // strict, so a depth of exactly 1000 is accepted and 1001 is refused.
    if (owned != nullptr && builder().depth(env_, *owned, depths_) > max_depth) {
        throw ModelError(node, "the formula nests deeper than " + std::to_string(max_depth) +
                                   " operators");
    }
    return owned.release();
}

brannoc::Expression*
TransitionBuilder::process_expression_statement(const ASTExpressionStatement& s, const Scope& scope,
                                                LvalMap& map) {
    // The statement must be an assignment; other expressions break a precondition here and do not
    // raise a ModelError.
    const auto* assignment = dynamic_cast<const ASTBinaryExpression*>(s.expression());
    assert(assignment != nullptr && "binary_expr != 0");
    assert(assignment->bin_operator() == ASTBinaryExpression::OP_ASSIGN &&
           "binary_expr->bin_operator() == ASTBinaryExpression::OP_ASSIGN");
    if (assignment->right()->is_boolean_expression()) {
        throw ModelError(s, "a condition is assigned to a variable");
    }
    ValueKind kind = ValueKind::Int;
    // The right side is substituted before the map is updated, so it reads the old value of the
    // variable being assigned. Starting from x, running x = x + 1 twice stores x + 1 and then (x +
    // 1) + 1. The substitution also reports through `kind` whether the value is an int or a float.
    ExpressionPtr value(bounded(sym_sub_.substitute(scope, map, *assignment->right(), &kind),
                                *assignment->right()));
    // An int widens to a float; a float never narrows to an int.
    if (kind == ValueKind::Float && variable_kind(scope, *assignment->left()) != ValueKind::Float) {
        throw ModelError(s, "a float value is assigned to an int variable");
    }
    sym_up_.update(scope, map, *assignment->left(), value.release());
    // The effect lives in the map and becomes an equation in complete_transition, so the statement
    // itself constrains nothing.
    return builder().expression_true(env_);
}

// Statements run in order over the same map, so each one reads what those before it assigned. An
// empty list gives true.
brannoc::Expression* TransitionBuilder::process_compound_statement(const ASTCompoundStatement& s,
                                                                   const Scope& scope,
                                                                   LvalMap& map) {
    ExpressionPtr formula(builder().expression_true(env_));
    for (const auto& statement : s.statements()) {
        if (statement == nullptr) {
            continue;
        }
        ExpressionPtr step(process_statement(*statement, scope, map));
        assert(step != nullptr && "temp_res != 0");
        formula = conjoin(env_, *formula, *step, statement.get());
        // Measuring after every step stops the growth at the statement that crosses the limit, and
        // the error points at that statement.
        formula.reset(bounded(formula.release(), *statement));
    }
    return formula.release();
}

// Runs both branches and folds their maps back into `map`. For if (c > 0) x = 1; else y = 2; with
// nothing assigned before, x becomes ite(c > 0, 1, x) and y becomes ite(c > 0, y, 2).
brannoc::Expression* TransitionBuilder::process_if_statement(const ASTIfStatement& s,
                                                             const Scope& scope, LvalMap& map) {
    const brannoc::ExpressionBuilder& b = builder();
    // The condition is substituted before the map is copied, so it reads the values from before
    // the branches, and whatever its reads record is in both copies.
    ExpressionPtr condition(s.condition() != nullptr
                                ? substitute_condition(*s.condition(), scope, map)
                                : b.expression_true(env_));
    // A missing branch leaves the map as it was and constrains nothing.
    LvalMap then_map(map);
    ExpressionPtr then_formula(s.then_clause() != nullptr
                                   ? process_statement(*s.then_clause(), scope, then_map)
                                   : b.expression_true(env_));
    LvalMap else_map(map);
    ExpressionPtr else_formula(s.else_clause() != nullptr
                                   ? process_statement(*s.else_clause(), scope, else_map)
                                   : b.expression_true(env_));

    // The value of an lvalue after a branch: what the branch's map holds, or else the variable
    // itself (the branch neither read nor wrote it, and neither did anything before).
    auto value_after = [this](const LvalMap& branch, const Lval& lval,
                              const brannoc::Type& type) -> ExpressionPtr {
        if (branch.values().count(const_cast<Lval*>(&lval)) != 0) {
            const brannoc::Expression* value = branch.select(lval);
            // The branch map keeps its own value, so a clone is handed out. A null means the
            // variable has no known value.
            return ExpressionPtr(value != nullptr ? value->clone() : nullptr);
        }
        // The read goes through a throwaway map because merge is called while the branch maps are
        // being iterated, and they must not gain entries then.
        LvalMap scratch;
        return ExpressionPtr(read_variable(env_, scratch, lval.symbol().name(), type.is_real()));
    };
    auto merge = [&](const Lval& lval) {
        // The lvalue comes from one of the two maps, but the other may not know it, so the type is
        // taken from whichever has it.
        const brannoc::Type* type =
            then_map.type(lval) != nullptr ? then_map.type(lval) : else_map.type(lval);
        ExpressionPtr then_value = value_after(then_map, lval, *type);
        ExpressionPtr else_value = value_after(else_map, lval, *type);
        ExpressionPtr merged;
        // If either branch leaves the variable without value, `merged` stays null, and
        // complete_transition then leaves its next value unconstrained.
        if (then_value != nullptr && else_value != nullptr) {
            // Equal values need no choice on the condition, which keeps the formula from growing
            // with variables that the branches treat alike.
            merged = then_value->equals(*else_value)
                         ? std::move(then_value)
                         : checked(b.expression_ite(env_, *condition, *then_value, *else_value), s);
            merged.reset(bounded(merged.release(), s));
        }
        // The type must go along with the value, since complete_transition needs one for every
        // entry to declare the variable.
        map.set_type(lval.clone(), type->clone());
        map.update(lval.clone(), merged.release());
    };
    for (const auto& entry : then_map) {
        merge(*entry.first);
    }
    for (const auto& entry : else_map) {
        // Lvalues in both maps were merged by the first loop. If the first branch has x and y and
        // the second has y and z, only z is left to do here.
        if (then_map.values().count(entry.first) == 0) {
            merge(*entry.first);
        }
    }
    return bounded(
        checked(b.expression_ite(env_, *condition, *then_formula, *else_formula), s).release(), s);
}

// Builds the update formula and the set of variables from the map. For x holding x + 1 and y
// without value, the variables are x and y, and the formula is the action and next(x) = x + 1. A
// variable missing from the map gets no equation here. `action` is cloned and stays with the
// caller.
Transition* TransitionBuilder::complete_transition(const LvalMap& map,
                                                   const brannoc::Expression& action) {
    const brannoc::ExpressionBuilder& b = builder();
    ExpressionPtr formula(action.clone());
    Transition::variables_t variables;
    try {
        for (const auto& entry : map) {
            const Lval& lval = *entry.first;
            const std::string& name = lval.symbol().name();
            const brannoc::Type* type = map.type(lval);
            assert(type != nullptr && "type != 0");
            std::unique_ptr<brannoc::Declaration> declaration(env_.declare_variable(name, *type));
            assert(declaration != nullptr && "org_var_decl != 0");
            ExpressionPtr variable(b.expression_variable(env_, *declaration));
            assert(variable != nullptr && "org_var != 0");
            brannoc::Expression* member = variable->clone();
            // The set holds owning raw pointers, so a member it turns down as already present has
            // to be deleted here.
            if (!variables.insert(member).second) {
                delete member;
            }
            // A variable without value is left unconstrained.
            if (entry.second == nullptr) {
                continue;
            }
            ExpressionPtr next(b.expression_shift(env_, *variable));
            assert(next != nullptr && "next_var != 0");
            brannoc::Expression* equation = b.expression_equal(env_, *next, *entry.second);
            if (equation == nullptr) {
                // At this point there is only the map and no syntax node, so the error names the
                // variable.
                throw ModelError(name, 0, "its next value has no form in the logic");
            }
            ExpressionPtr q(equation);
            brannoc::Expression* conjunction = b.expression_and(env_, *formula, *q);
            if (conjunction == nullptr) {
                throw ModelError(name, 0, "its next value has no form in the logic");
            }
            formula.reset(conjunction);
        }
    } catch (...) {
        // `formula` frees itself during unwinding, but the raw pointers in the set do not.
        for (brannoc::Expression* variable : variables) {
            delete variable;
        }
        throw;
    }
    return new Transition(formula.release(), std::move(variables));
}

// The empty map makes variables stand for themselves, and it is dropped afterwards, so nothing
// read here reaches a transition. The caller owns the result.
brannoc::Expression* TransitionBuilder::evaluate(const ASTExpression& expression,
                                                 const Scope& scope) {
    LvalMap map;
    return sym_sub_.substitute(scope, map, expression);
}

brannoc::Expression* TransitionBuilder::evaluate(const ASTExpression& expression) {
    return evaluate(expression, global_scope_);
}

void TransitionBuilder::remove_from_cache(const CFAEdge& edge) {
    const auto it = cache_.find(&edge);
    if (it != cache_.end()) {
        // Erasing the entry drops only the pointer, so the transition is deleted first.
        delete it->second;
        cache_.erase(it);
    }
}

// Covers the edges that leave the node; transitions of edges leading into it stay cached.
void TransitionBuilder::remove_from_cache(const CFANode& node) {
    for (const CFAEdge* edge : node.out_edges()) {
        remove_from_cache(*edge);
    }
}

void TransitionBuilder::clear_cache() {
    for (const auto& entry : cache_) {
        delete entry.second;
    }
    cache_.clear();
}

} // namespace tarnwick
