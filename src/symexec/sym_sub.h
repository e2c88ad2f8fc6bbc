#ifndef TARNWICK_SYMEXEC_SYM_SUB_H
#define TARNWICK_SYMEXEC_SYM_SUB_H

#include <string>
#include <vector>

#include "src/frontend/ast_visitor.h"

namespace brannoc {
class Environment;
class Expression;
} // namespace brannoc

namespace tarnwick {

class ASTBinaryExpression;
class ASTExpressionList;
class ASTIdExpression;
class ASTLiteralExpression;
class ASTQualifiedIdExpression;
class ASTUnaryExpression;
class DataVariable;
class LvalMap;
class Scope;

// The logic name of the data variable `variable` of component instance `component`:
// variable "_global_" component for a port parameter, variable "$" component otherwise.
std::string logic_variable_name(const std::string& variable, const std::string& component,
                                bool global);

// Reads the variable of that logic name over the map: its value there, or else the variable
// itself, declared in the environment with the integer type and entered in the map.
brannoc::Expression* read_variable(brannoc::Environment& env, LvalMap& map,
                                   const std::string& name);

// Symbolic substitution: turns a BIP expression into a formula in which every variable stands
// for the value the lvalue map holds for it. Expressions without a translation into the logic raise
// a ModelError.
class SymSub : public ASTVisitor {
public:
    explicit SymSub(brannoc::Environment& env);
    ~SymSub() override;

    // A new expression owned by the caller.
    brannoc::Expression* substitute(const Scope& scope, LvalMap& map, const ASTExpression& e);
    void reset();

    int visit(const ASTExpression* node) override;
    int leave(const ASTExpression* node) override;

    int visit_binary_expression(const ASTBinaryExpression* node);
    int visit_expression_list(const ASTExpressionList* node);
    int visit_id_expression(const ASTIdExpression* node);
    int visit_qualified_id_expression(const ASTQualifiedIdExpression* node);
    int visit_literal_expression(const ASTLiteralExpression* node);
    int visit_unary_expression(const ASTUnaryExpression* node);
    int leave_binary_expression(const ASTBinaryExpression* node);
    int leave_expression_list(const ASTExpressionList* node);
    int leave_id_expression(const ASTIdExpression* node);
    int leave_qualified_id_expression(const ASTQualifiedIdExpression* node);
    int leave_literal_expression(const ASTLiteralExpression* node);
    int leave_unary_expression(const ASTUnaryExpression* node);

    // The text without its trailing non-digit characters; the first character always stays.
    static std::string remove_arith_literal_suffix(const std::string& text);
    // The decimal text of an integer literal: hexadecimal by value, anything else as decimal
    // digits without suffix or leading zeros.
    static std::string integer_literal_text(const std::string& literal);
    // Whether the literal's value is within the integers the logic carries (a wider literal
    // would turn into a real and change what its operators mean).
    static bool integer_literal_fits(const std::string& literal);
    static constexpr unsigned long long max_integer_literal = 2147483646;
    // Six significant digits in the stream's general notation; empty when out of range.
    static std::string float_literal_text(const std::string& literal);

private:
    // Pops an operand; the stack holds at least one.
    brannoc::Expression* pop();
    void push_checked(brannoc::Expression* result, const ASTExpression& node);

    brannoc::Environment& env_;
    const Scope* scope_ = nullptr;
    LvalMap* lval_map_ = nullptr;
    std::vector<brannoc::Expression*> expressions_;
};

} // namespace tarnwick

#endif
