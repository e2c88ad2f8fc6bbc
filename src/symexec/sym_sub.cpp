#include "src/symexec/sym_sub.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <memory>
#include <sstream>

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
    case ASTBinaryExpression::OP_EQ:
    case ASTBinaryExpression::OP_NE:
        if (left != right) {
            throw ModelError(node, "a condition is compared with a number");
        }
        break;
    default:
        if (left || right) {
            throw ModelError(node, "a condition is used as a number");
        }
        break;
    }
}

// Multiplies the decimal digits (most significant first) by `factor` and adds `carry`.
void multiply_add(std::string& digits, int factor, int carry) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const int value = (*it - '0') * factor + carry;
        *it = static_cast<char>('0' + value % 10);
        carry = value / 10;
    }
    while (carry != 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + carry % 10));
        carry /= 10;
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

} // namespace

std::string logic_variable_name(const std::string& variable, const std::string& component,
                                bool global) {
    return variable + (global ? "_global_" : "$") + component;
}

brannoc::Expression* read_variable(brannoc::Environment& env, LvalMap& map,
                                   const std::string& name) {
    const SimpLval lval(*Symbol::symbol(name));
    if (const brannoc::Expression* value = map.select(lval)) {
        return value->clone();
    }
    brannoc::Type* type = brannoc::Type::new_integer_type(env);
    std::unique_ptr<brannoc::Declaration> declaration(env.declare_variable(name, *type));
    assert(declaration != nullptr && "var_decl != 0");
    brannoc::Expression* variable = builder().expression_variable(env, *declaration);
    assert(variable != nullptr && "lval_expr != 0");
    map.set_type(lval.clone(), type);
    map.update(lval.clone(), variable);
    brannoc::Expression* result = builder().expression_variable(env, *declaration);
    assert(result != nullptr && "result != 0");
    return result;
}

SymSub::SymSub(brannoc::Environment& env)
    : ASTVisitor(true, false, false, false, false, false, false), env_(env) {}

SymSub::~SymSub() {
    reset();
}

void SymSub::reset() {
    scope_ = nullptr;
    lval_map_ = nullptr;
    for (brannoc::Expression* expression : expressions_) {
        delete expression;
    }
    expressions_.clear();
}

brannoc::Expression* SymSub::substitute(const Scope& scope, LvalMap& map, const ASTExpression& e) {
    scope_ = &scope;
    lval_map_ = &map;
    try {
        const bool accept = e.accept(*this);
        assert(accept && "accept");
        (void)accept;
    } catch (...) {
        reset();
        throw;
    }
    assert(expressions_.size() == 1 && "expressions_.size() == 1");
    brannoc::Expression* result = expressions_.back();
    expressions_.pop_back();
    reset();
    return result;
}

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
    const auto* component_scope = dynamic_cast<const ComponentScope*>(variable->scope());
    assert(component_scope != nullptr && "comp_scope != 0");
    const std::string logic_name =
        logic_variable_name(name, component_scope->component().name(), variable->global());
    expressions_.push_back(read_variable(env_, *lval_map_, logic_name));
    return 1;
}

int SymSub::leave_qualified_id_expression(const ASTQualifiedIdExpression* node) {
    const std::string logic_name =
        logic_variable_name(node->name()->name(), node->qualifier()->name(), true);
    expressions_.push_back(read_variable(env_, *lval_map_, logic_name));
    return 1;
}

int SymSub::leave_literal_expression(const ASTLiteralExpression* node) {
    std::string text;
    switch (node->literal_type()) {
    case ASTLiteralExpression::LIT_INT:
        if (!integer_literal_fits(node->value())) {
            throw ModelError(*node, "the integer is out of range");
        }
        text = integer_literal_text(node->value());
        break;
    case ASTLiteralExpression::LIT_FLOAT:
        text = float_literal_text(node->value());
        if (text.empty()) {
            throw ModelError(*node, "the number is out of range");
        }
        break;
    default:
        throw ModelError(*node, "a Boolean literal has no value in the logic");
    }
    brannoc::Expression* number = builder().expression_number(env_, text);
    if (number == nullptr) {
        throw ModelError(*node, "the number " + text + " cannot be read");
    }
    expressions_.push_back(number);
    return 1;
}

int SymSub::leave_unary_expression(const ASTUnaryExpression* node) {
    assert(!expressions_.empty() && "expressions_.size() >= 1");
    std::unique_ptr<brannoc::Expression> operand(pop());
    assert(operand != nullptr && "op != 0");
    const bool condition = is_condition(node->operand());
    brannoc::Expression* result = nullptr;
    switch (node->un_operator()) {
    case ASTUnaryExpression::OP_MINUS:
        if (condition) {
            throw ModelError(*node, "a condition is used as a number");
        }
        result = builder().expression_uminus(env_, *operand);
        break;
    case ASTUnaryExpression::OP_NOT:
        if (!condition) {
            throw ModelError(*node, "the operand of a negation is not a condition");
        }
        result = builder().expression_not(env_, *operand);
        break;
    }
    push_checked(result, *node);
    return 1;
}

int SymSub::leave_binary_expression(const ASTBinaryExpression* node) {
    assert(expressions_.size() >= 2 && "expressions_.size() >= 2");
    std::unique_ptr<brannoc::Expression> right(pop());
    assert(right != nullptr && "op2 != 0");
    std::unique_ptr<brannoc::Expression> left(pop());
    assert(left != nullptr && "op1 != 0");
    const brannoc::Expression& l = *left;
    const brannoc::Expression& r = *right;
    const brannoc::ExpressionBuilder& b = builder();
    brannoc::Expression* result = nullptr;
    switch (node->bin_operator()) {
    case ASTBinaryExpression::OP_ASSIGN:
        assert(false && "false");
        break;
    case ASTBinaryExpression::OP_EQ:
        check_operands(*node);
        result = b.expression_equal(env_, l, r);
        break;
    case ASTBinaryExpression::OP_NE:
        check_operands(*node);
        result = b.expression_not_equal(env_, l, r);
        break;
    case ASTBinaryExpression::OP_GE:
        check_operands(*node);
        result = b.expression_ge(env_, l, r);
        break;
    case ASTBinaryExpression::OP_GT:
        check_operands(*node);
        result = b.expression_gt(env_, l, r);
        break;
    case ASTBinaryExpression::OP_LE:
        check_operands(*node);
        result = b.expression_le(env_, l, r);
        break;
    case ASTBinaryExpression::OP_LT:
        check_operands(*node);
        result = b.expression_lt(env_, l, r);
        break;
    case ASTBinaryExpression::OP_AND:
        check_operands(*node);
        result = b.expression_and(env_, l, r);
        break;
    case ASTBinaryExpression::OP_OR:
        check_operands(*node);
        result = b.expression_or(env_, l, r);
        break;
    case ASTBinaryExpression::OP_DIV:
        check_operands(*node);
        result = b.expression_div(env_, l, r);
        break;
    case ASTBinaryExpression::OP_MINUS:
        check_operands(*node);
        result = b.expression_minus(env_, l, r);
        break;
    case ASTBinaryExpression::OP_MULT:
        check_operands(*node);
        result = b.expression_times(env_, l, r);
        break;
    case ASTBinaryExpression::OP_PLUS:
        check_operands(*node);
        result = b.expression_plus(env_, l, r);
        break;
    }
    push_checked(result, *node);
    return 1;
}

brannoc::Expression* SymSub::pop() {
    brannoc::Expression* top = expressions_.back();
    expressions_.pop_back();
    return top;
}

void SymSub::push_checked(brannoc::Expression* result, const ASTExpression& node) {
    if (result == nullptr) {
        throw ModelError(node, "the expression has no form in the logic");
    }
    expressions_.push_back(result);
}

std::string SymSub::remove_arith_literal_suffix(const std::string& text) {
    std::size_t last = 0;
    for (std::size_t p = text.size(); p-- > 1;) {
        if (std::isdigit(static_cast<unsigned char>(text[p])) != 0) {
            last = p;
            break;
        }
    }
    return text.substr(0, last + 1);
}

std::string SymSub::integer_literal_text(const std::string& literal) {
    if (literal.size() > 2 && literal[0] == '0' && (literal[1] == 'x' || literal[1] == 'X')) {
        std::string digits = "0";
        for (std::size_t i = 2;
             i < literal.size() && std::isxdigit(static_cast<unsigned char>(literal[i])) != 0;
             ++i) {
            multiply_add(digits, 16, hex_digit(literal[i]));
        }
        return digits;
    }
    std::string digits = remove_arith_literal_suffix(literal);
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return digits.empty() ? digits : "0";
    }
    return digits.substr(first);
}

bool SymSub::integer_literal_fits(const std::string& literal) {
    const bool hex =
        literal.size() > 2 && literal[0] == '0' && (literal[1] == 'x' || literal[1] == 'X');
    std::size_t begin = hex ? 2 : 0;
    std::size_t end = begin;
    while (end < literal.size() && (hex ? std::isxdigit(static_cast<unsigned char>(literal[end]))
                                        : std::isdigit(static_cast<unsigned char>(literal[end]))) !=
                                       0) {
        ++end;
    }
    while (begin < end && literal[begin] == '0') {
        ++begin;
    }
    // Wider than the solver's integers is decided by the number of digits alone.
    if (end - begin > (hex ? 8u : 10u)) {
        return false;
    }
    const unsigned long long value =
        begin == end ? 0 : std::stoull(literal.substr(begin, end - begin), nullptr, hex ? 16 : 10);
    return value <= max_integer_literal;
}

std::string SymSub::float_literal_text(const std::string& literal) {
    std::istringstream in(literal);
    long double value = 0;
    in >> value;
    if (in.fail() || !std::isfinite(value)) {
        return "";
    }
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace tarnwick
