/*
 * Computes formulas from expression trees with a stack of operands. substitute walks the tree: a
 * name or literal pushes one operand when it is left, a unary operator replaces the top one and a
 * binary operator the top two, so a finished walk leaves a single operand. An operand with a
 * constant can stay without a formula until formula() asks for one, which lets operators fold
 * constants first. Scope, map and stack serve one call and are cleared by reset, while the table
 * of constants lasts as long as the visitor.
 */
#include "src/symexec/sym_sub.h"

#include <cassert>
#include <cctype>
#include <memory>
#include <utility>

#include "expression_api/declaration.h"
#include "expression_api/environment.h"
#include "expression_api/expression_builder.h"
#include "expression_api/type.h"
#include "src/bip_type_system/scope.h"
#include "src/bip_type_system/symbol.h"
#include "src/bip_type_system/types.h"
#include "src/frontend/ast_expression.h"
#include "src/symexec/lval_map.h"
#include "src/symexec/model_error.h"

namespace tarnwick {

namespace {

const brannoc::ExpressionBuilder& builder() {
    return brannoc::ExpressionBuilder::get_instance();
}

// Whether an operand is a condition (a comparison or a connective) rather than a number.
bool is_condition(const ASTExpression* operand) {
    // A null operand counts as no condition.
    return operand != nullptr && operand->is_boolean_expression();
}

// The logic has no Boolean variables and keeps numbers and conditions apart: refuses an
// operand of the wrong kind.
void check_operands(const ASTBinaryExpression& node) {
    const bool left = is_condition(node.left());
    const bool right = is_condition(node.right());
    switch (node.bin_operator()) {
    case ASTBinaryExpression::OP_AND:
    case ASTBinaryExpression::OP_OR:
        if (!left || !right) {
            throw ModelError(node, "an operand of a connective is not a condition");
        }
        break;
    // Two conditions may be compared with each other, as in (a < b) == (c < d); only a mix of
    // condition and number is refused.
    case ASTBinaryExpression::OP_EQ:
    case ASTBinaryExpression::OP_NE:
        if (left != right) {
            throw ModelError(node, "a condition is compared with a number");
        }
        break;
    // Order comparisons and arithmetic need numbers on both sides, so (a < b) + 1 is refused here.
    default:
        if (left || right) {
            throw ModelError(node, "a condition is used as a number");
        }
        break;
    }
}

// Int is the fallback: it also stands for a type that is no DataType and for every DataType kind
// but FLOAT.
ValueKind kind_of(const DataVariable& variable) {
    const auto* type = dynamic_cast<const DataType*>(variable.type());
    return type != nullptr && type->kind() == DataType::FLOAT ? ValueKind::Float : ValueKind::Int;
}

// The number kind in which two operands meet: float when either is one.
ValueKind common_kind(ValueKind a, ValueKind b) {
    // Two Bool operands give Int, which does them no harm: constant_expression makes a Boolean
    // constant a truth value whatever kind is asked for.
    return a == ValueKind::Float || b == ValueKind::Float ? ValueKind::Float : ValueKind::Int;
}

// Picks the operators whose result is a number in the common kind of the operands;
// leave_binary_expression gives all others the kind Bool.
bool is_arithmetic(ASTBinaryExpression::Operator op) {
    return op == ASTBinaryExpression::OP_DIV || op == ASTBinaryExpression::OP_MINUS ||
           op == ASTBinaryExpression::OP_MULT || op == ASTBinaryExpression::OP_PLUS;
}

} // namespace

std::string logic_variable_name(const std::string& variable, const std::string& component,
                                bool global) {
    // Variable x of component c gives "x$c"; a port parameter p of c gives "p_global_c".
    return variable + (global ? "_global_" : "$") + component;
}

ValueKind variable_kind(const Scope& scope, const ASTExpression& name) {
    // Stays null when a lookup gives null or a binding of another class, since dynamic_cast turns
    // both into null; such a name then counts as Int.
    const DataVariable* variable = nullptr;
    if (const auto* id = dynamic_cast<const ASTIdExpression*>(&name)) {
        variable = dynamic_cast<const DataVariable*>(scope.lookup(id->name()->name()));
    } else if (const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(&name)) {
        // For k.v, only k is looked up in the given scope; v is looked up in the scope of the
        // component found.
        if (const auto* component =
                dynamic_cast<const Component*>(scope.lookup(qualified->qualifier()->name()))) {
            variable = dynamic_cast<const DataVariable*>(
                component->component_scope().lookup(qualified->name()->name()));
        }
    }
    return variable != nullptr ? kind_of(*variable) : ValueKind::Int;
}

brannoc::Expression* read_variable(brannoc::Environment& env, LvalMap& map, const std::string& name,
                                   bool real) {
    const SimpLval lval(*Symbol::symbol(name));
    if (const brannoc::Expression* value = map.select(lval)) {
        // The map keeps its own expression and the caller owns the clone, just as it owns the new
        // expression returned at the end.
        return value->clone();
    }
    brannoc::Type* type =
        real ? brannoc::Type::new_real_type(env) : brannoc::Type::new_integer_type(env);
    // Needed only while the two variable expressions below are built, and deleted on return.
    std::unique_ptr<brannoc::Declaration> declaration(env.declare_variable(name, *type));
    assert(declaration != nullptr && "var_decl != 0");
    brannoc::Expression* variable = builder().expression_variable(env, *declaration);
    assert(variable != nullptr && "lval_expr != 0");
    // The variable is entered as its own value, so that the next read of this name finds it in the
    // map and does not declare it a second time.
    map.set_type(lval.clone(), type);
    map.update(lval.clone(), variable);
    // The map has taken the first expression over, so the caller needs another one of its own.
    brannoc::Expression* result = builder().expression_variable(env, *declaration);
    assert(result != nullptr && "result != 0");
    return result;
}

SymSub::SymSub(brannoc::Environment& env)
    : ASTVisitor(true, false, false, false, false, false, false), env_(env) {}

SymSub::~SymSub() {
    reset();
}

// Clearing the stack also deletes the formulas its operands own. constants_ is kept, because the
// map may hold constants made in an earlier call that constant_of must still recognise.
void SymSub::reset() {
    scope_ = nullptr;
    lval_map_ = nullptr;
    operands_.clear();
}

brannoc::Expression* SymSub::substitute(const Scope& scope, LvalMap& map, const ASTExpression& e,
                                        ValueKind* kind) {
    scope_ = &scope;
    lval_map_ = &map;
    brannoc::Expression* result = nullptr;
    try {
        const bool accept = e.accept(*this);
        assert(accept && "accept");
        (void)accept;
        assert(operands_.size() == 1 && "expressions_.size() == 1");
        Operand& top = operands_.back();
        // A constant that is the whole expression arrives without a formula: 2 + 3 is folded to 5
        // and gets its formula only here, in its own kind Int.
        formula(top, top.kind);
        // The release must come before reset, which would delete the expression with the stack.
        result = top.expression.release();
        if (kind != nullptr) {
            *kind = top.kind;
        }
    } catch (...) {
        // A ModelError can leave operands and the pointers to scope and map behind; dropping them
        // lets the next call start with an empty stack. `kind` is not written in this case.
        reset();
        throw;
    }
    reset();
    return result;
}

// Dispatches on the run-time class of the node. The handlers build nothing on the way down; a
// list, or a class not tested here, gives 0 and has no handler that pushes an operand.
int SymSub::visit(const ASTExpression* node) {
    assert(scope_ != nullptr && "scope_ != 0");
    assert(lval_map_ != nullptr && "lval_map_ != 0");
    if (const auto* binary = dynamic_cast<const ASTBinaryExpression*>(node)) {
        return visit_binary_expression(binary);
    }
    if (const auto* list = dynamic_cast<const ASTExpressionList*>(node)) {
        return visit_expression_list(list);
    }
    if (const auto* id = dynamic_cast<const ASTIdExpression*>(node)) {
        return visit_id_expression(id);
    }
    if (const auto* literal = dynamic_cast<const ASTLiteralExpression*>(node)) {
        return visit_literal_expression(literal);
    }
    if (const auto* unary = dynamic_cast<const ASTUnaryExpression*>(node)) {
        return visit_unary_expression(unary);
    }
    if (const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(node)) {
        return visit_qualified_id_expression(qualified);
    }
    return 0;
}

// Formulas are built here, on the way up, when the operands of a node already lie on the stack
// with the rightmost on top.
int SymSub::leave(const ASTExpression* node) {
    assert(scope_ != nullptr && "scope_ != 0");
    assert(lval_map_ != nullptr && "lval_map_ != 0");
    if (const auto* binary = dynamic_cast<const ASTBinaryExpression*>(node)) {
        return leave_binary_expression(binary);
    }
    if (const auto* list = dynamic_cast<const ASTExpressionList*>(node)) {
        return leave_expression_list(list);
    }
    if (const auto* id = dynamic_cast<const ASTIdExpression*>(node)) {
        return leave_id_expression(id);
    }
    if (const auto* literal = dynamic_cast<const ASTLiteralExpression*>(node)) {
        return leave_literal_expression(literal);
    }
    if (const auto* unary = dynamic_cast<const ASTUnaryExpression*>(node)) {
        return leave_unary_expression(unary);
    }
    if (const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(node)) {
        return leave_qualified_id_expression(qualified);
    }
    return 0;
}

int SymSub::visit_binary_expression(const ASTBinaryExpression*) {
    return 1;
}
int SymSub::visit_expression_list(const ASTExpressionList*) {
    return 0;
}
int SymSub::visit_id_expression(const ASTIdExpression*) {
    return 1;
}
int SymSub::visit_qualified_id_expression(const ASTQualifiedIdExpression*) {
    return 1;
}
int SymSub::visit_literal_expression(const ASTLiteralExpression*) {
    return 1;
}
int SymSub::visit_unary_expression(const ASTUnaryExpression*) {
    return 1;
}
int SymSub::leave_expression_list(const ASTExpressionList*) {
    return 0;
}

int SymSub::leave_id_expression(const ASTIdExpression* node) {
    const std::string& name = node->name()->name();
    const Binding* binding = scope_->lookup(name);
    assert(binding != nullptr && "id_bind != 0");
    const auto* variable = dynamic_cast<const DataVariable*>(binding);
    assert(variable != nullptr && "data_var != 0");
    // The component is taken from the variable's own scope, not from scope_, so the logic name
    // does not depend on where the variable is looked up from.
    const auto* component_scope = dynamic_cast<const ComponentScope*>(variable->scope());
    assert(component_scope != nullptr && "comp_scope != 0");
    const std::string logic_name =
        logic_variable_name(name, component_scope->component().name(), variable->global());
    push_variable(logic_name, kind_of(*variable), *node);
    return 1;
}

int SymSub::leave_qualified_id_expression(const ASTQualifiedIdExpression* node) {
    // Always the global form: k.v gives "v_global_k", the name that a global v of component k also
    // gets as a plain name, so both spellings share one entry of the map.
    const std::string logic_name =
        logic_variable_name(node->name()->name(), node->qualifier()->name(), true);
    push_variable(logic_name, variable_kind(*scope_, *node), *node);
    return 1;
}

void SymSub::push_variable(const std::string& logic_name, ValueKind kind,
                           const ASTExpression& node) {
    std::unique_ptr<brannoc::Expression> value(
        read_variable(env_, *lval_map_, logic_name, kind == ValueKind::Float));
    Operand operand;
    // An operand can carry a formula and a constant at once: an int variable whose value in the
    // map is 5 keeps the clone and also the 5, so the operator above can fold it.
    operand.constant = constant_of(*value);
    operand.kind = kind;
    operand.origin = &node;
    // With the integer 2 in the map for a float variable, the clone is dropped and the operand
    // holds just the real 2, which formula() later builds as f'2/1.
    if (operand.constant && kind == ValueKind::Float &&
        operand.constant->kind() == ValueKind::Int) {
        // An int constant that a float variable holds is that float: its formula is made again
        // as one.
        operand.constant = operand.constant->as_real();
    } else {
        operand.expression = std::move(value);
    }
    operands_.push_back(std::move(operand));
}

int SymSub::leave_literal_expression(const ASTLiteralExpression* node) {
    if (node->literal_type() == ASTLiteralExpression::LIT_BOOL) {
        throw ModelError(*node, "a Boolean literal has no value in the logic");
    }
    // A FoldingError is turned into a ModelError so that the report names the literal and its
    // line.
    try {
        push_constant(literal_constant(*node), *node);
    } catch (const FoldingError& error) {
        throw ModelError(*node, error.what());
    }
    return 1;
}

int SymSub::leave_unary_expression(const ASTUnaryExpression* node) {
    assert(!operands_.empty() && "expressions_.size() >= 1");
    Operand operand = pop();
    // The kind is checked before folding, so that -(1 < 2) is refused even though its operand is a
    // constant.
    const bool condition = is_condition(node->operand());
    switch (node->un_operator()) {
    case ASTUnaryExpression::OP_MINUS:
        if (condition) {
            throw ModelError(*node, "a condition is used as a number");
        }
        break;
    case ASTUnaryExpression::OP_NOT:
        if (!condition) {
            throw ModelError(*node, "the operand of a negation is not a condition");
        }
        break;
    }
    if (operand.constant) {
        push_constant(fold_unary(node->un_operator(), *operand.constant), *node);
        return 1;
    }
    // The local operand owns this formula, so the reference must not outlive the call.
    const brannoc::Expression& op = formula(operand, operand.kind);
    if (node->un_operator() == ASTUnaryExpression::OP_MINUS) {
        push(builder().expression_uminus(env_, op), operand.kind, *node);
    } else {
        push(builder().expression_not(env_, op), ValueKind::Bool, *node);
    }
    return 1;
}

int SymSub::leave_binary_expression(const ASTBinaryExpression* node) {
    assert(operands_.size() >= 2 && "expressions_.size() >= 2");
    // The right operand was pushed last and comes off first; popping in the other order would turn
    // a - b into b - a.
    Operand right = pop();
    Operand left = pop();
    const ASTBinaryExpression::Operator op = node->bin_operator();
    assert(op != ASTBinaryExpression::OP_ASSIGN && "false");
    // Must come before folding, or two constants of the wrong kind, as in (1 < 2) + 3, would go to
    // fold_binary unchecked.
    check_operands(*node);
    // 2 * 3 pushes the constant 6 and builds no formula. The integer range is tested in
    // constant_expression, thus for a value that gets a formula and not for each step on the way
    // to it.
    if (left.constant && right.constant) {
        try {
            push_constant(fold_binary(op, *left.constant, *right.constant), *node);
        } catch (const FoldingError& error) {
            throw ModelError(*node, error.what());
        }
        return 1;
    }
    const bool connective = op == ASTBinaryExpression::OP_AND || op == ASTBinaryExpression::OP_OR;
    // Gives a literal the kind of its neighbour: beside a float variable x, the 1 of x + 1 is made
    // as the fraction f'1/1, beside an int variable as the integer 1.
    const ValueKind as = connective ? ValueKind::Bool : common_kind(left.kind, right.kind);
    const brannoc::Expression& l = formula(left, as);
    const brannoc::Expression& r = formula(right, as);
    const brannoc::ExpressionBuilder& b = builder();
    brannoc::Expression* result = nullptr;
    switch (op) {
    // An assignment that gets this far leaves the result null, which push turns into a ModelError.
    case ASTBinaryExpression::OP_ASSIGN:
        break;
    case ASTBinaryExpression::OP_EQ:
        result = b.expression_equal(env_, l, r);
        break;
    case ASTBinaryExpression::OP_NE:
        result = b.expression_not_equal(env_, l, r);
        break;
    case ASTBinaryExpression::OP_GE:
        result = b.expression_ge(env_, l, r);
        break;
    case ASTBinaryExpression::OP_GT:
        result = b.expression_gt(env_, l, r);
        break;
    case ASTBinaryExpression::OP_LE:
        result = b.expression_le(env_, l, r);
        break;
    case ASTBinaryExpression::OP_LT:
        result = b.expression_lt(env_, l, r);
        break;
    case ASTBinaryExpression::OP_AND:
        result = b.expression_and(env_, l, r);
        break;
    case ASTBinaryExpression::OP_OR:
        result = b.expression_or(env_, l, r);
        break;
    case ASTBinaryExpression::OP_DIV:
        result = b.expression_div(env_, l, r);
        break;
    case ASTBinaryExpression::OP_MINUS:
        result = b.expression_minus(env_, l, r);
        break;
    case ASTBinaryExpression::OP_MULT:
        result = b.expression_times(env_, l, r);
        break;
    case ASTBinaryExpression::OP_PLUS:
        result = b.expression_plus(env_, l, r);
        break;
    }
    // An int plus a float is a Float; a comparison of the same two is a Bool.
    push(result, is_arithmetic(op) ? as : ValueKind::Bool, *node);
    return 1;
}

SymSub::Operand SymSub::pop() {
    Operand top = std::move(operands_.back());
    operands_.pop_back();
    return top;
}

// Takes the result over. Null from the builder ends the translation here, so an operand pushed by
// this method has a formula.
void SymSub::push(brannoc::Expression* result, ValueKind kind, const ASTExpression& node) {
    if (result == nullptr) {
        throw ModelError(node, "the expression has no form in the logic");
    }
    Operand operand;
    operand.expression.reset(result);
    operand.kind = kind;
    operand.origin = &node;
    operands_.push_back(std::move(operand));
}

// No formula is made yet, because only the operator above, or substitute at the root, knows the
// kind it is needed in.
void SymSub::push_constant(const Constant& value, const ASTExpression& node) {
    Operand operand;
    operand.constant = value;
    operand.kind = value.kind();
    operand.origin = &node;
    operands_.push_back(std::move(operand));
}

// Makes the formula at the first request and keeps it in the operand; one that is already there is
// returned as it is, and `as` then has no effect. An operand without a formula must hold a
// constant, which push_constant and push_variable see to.
const brannoc::Expression& SymSub::formula(Operand& operand, ValueKind as) {
    if (operand.expression == nullptr) {
        operand.expression.reset(constant_expression(*operand.constant, as, *operand.origin));
    }
    return *operand.expression;
}

brannoc::Expression* SymSub::constant_expression(const Constant& value, ValueKind as,
                                                 const ASTExpression& origin) {
    const brannoc::ExpressionBuilder& b = builder();
    std::unique_ptr<brannoc::Expression> result;
    Constant made = value;
    if (value.kind() == ValueKind::Bool) {
        result.reset(value.is_true() ? b.expression_true(env_) : b.expression_false(env_));
    } else if (value.kind() == ValueKind::Int && as != ValueKind::Float) {
        if (!value.fits_logic_integer()) {
            throw ModelError(origin, "its value " + value.text() +
                                         " lies outside the integers of the logic (" +
                                         std::to_string(Constant::min_logic_integer) + " to " +
                                         std::to_string(Constant::max_logic_integer) + ")");
        }
        // An integer has the denominator 1, so its numerator is the whole value.
        result.reset(b.expression_number(env_, value.value().get_num().get_str()));
    } else {
        // The exact fraction, its sign outside: the library reads no signed fraction.
        made = value.as_real();
        const mpq_class magnitude = abs(value.value());
        // The integer 3 wanted as a float gives f'3/1; -0.5 gives f'1/2, and the minus is put
        // around it below.
        result.reset(b.build_expression(env_, "f'" + magnitude.get_num().get_str() + "/" +
                                                  magnitude.get_den().get_str()));
        if (result != nullptr && value.value() < 0) {
            // The argument is evaluated before reset deletes the old formula, so the magnitude
            // still exists while its negation is built.
            result.reset(b.expression_uminus(env_, *result));
        }
    }
    if (result == nullptr) {
        throw ModelError(origin, "the number " + value.text() + " cannot be read");
    }
    // Recorded for constant_of, whose fallback reads integers only and would miss a fraction.
    // `made` is the constant in the kind it was built in, so an integer built as a fraction is
    // found again as a float.
    constants_.emplace(result->hash_code(), made);
    return result.release();
}

std::optional<Constant> SymSub::constant_of(const brannoc::Expression& value) {
    const auto known = constants_.find(value.hash_code());
    if (known != constants_.end()) {
        return known->second;
    }
    // An integer constant the library made, such as the product of a variable and 0.
    if (builder().is_expression_number(env_, value)) {
        mpz_class number;
        // set_str returns 0 on success; a text that is no decimal integer, such as 1/2, falls
        // through and the value is treated as no constant.
        if (number.set_str(value.to_string(), 10) == 0) {
            return Constant::integer(number);
        }
    }
    return std::nullopt;
}

std::string SymSub::remove_arith_literal_suffix(const std::string& text) {
    std::size_t last = 0;
    // The test reads p before the decrement, so the body sees size - 1 down to 1 and never index
    // 0. "12ul" gives last = 1 and "12"; "abc" has no digit and gives "a"; an empty text skips the
    // loop and stays empty.
    for (std::size_t p = text.size(); p-- > 1;) {
        // isdigit is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast.
        if (std::isdigit(static_cast<unsigned char>(text[p])) != 0) {
            last = p;
            break;
        }
    }
    return text.substr(0, last + 1);
}

} // namespace tarnwick
