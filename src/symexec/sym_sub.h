#ifndef TARNWICK_SYMEXEC_SYM_SUB_H
#define TARNWICK_SYMEXEC_SYM_SUB_H

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/frontend/ast_visitor.h"
#include "src/symexec/constant_folding.h"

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

// The kind of the data variable that a plain name (in `scope`) or a qualified name k.v (v of the
// component k bound in `scope`) names: Float for float data, Int otherwise.
ValueKind variable_kind(const Scope& scope, const ASTExpression& name);

// Reads the variable of that logic name over the map: its value there, or else the variable
// itself, declared in the environment with the real type for float data and the integer type
// otherwise, and entered in the map.
brannoc::Expression* read_variable(brannoc::Environment& env, LvalMap& map, const std::string& name,
                                   bool real);

// Symbolic substitution: turns a BIP expression into a formula in which every variable stands
// for the value the lvalue map holds for it. Operations on constants (literals, and values of the
// map that are constants) are folded exactly; a folded integer reaches the logic only within the
// integers of its constants, and a float constant is the exact fraction. Expressions without a
// translation into the logic raise a ModelError.
class SymSub : public ASTVisitor {
public:
    explicit SymSub(brannoc::Environment& env);
    ~SymSub() override;

    // A new expression owned by the caller; `kind`, when given, receives the expression's kind.
    brannoc::Expression* substitute(const Scope& scope, LvalMap& map, const ASTExpression& e,
                                    ValueKind* kind = nullptr);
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

private:
    // An operand of the stack: a formula, or a constant whose formula is made once its context
    // is known (an integer constant among floats is made a float).
    struct Operand {
        std::unique_ptr<brannoc::Expression> expression;
        std::optional<Constant> constant;
        ValueKind kind = ValueKind::Int;
        const ASTExpression* origin = nullptr;
    };

    // Pops an operand; the stack holds at least one.
    Operand pop();
    void push(brannoc::Expression* result, ValueKind kind, const ASTExpression& node);
    void push_constant(const Constant& value, const ASTExpression& node);
    // The formula of an operand, made in the number kind `as` when it is a constant; owned by
    // the operand.
    const brannoc::Expression& formula(Operand& operand, ValueKind as);
    // The expression of a constant as a value of the given number kind (a Boolean whatever the
    // kind): an integer constant of the logic, refused beyond its range, or the exact fraction.
    // `origin` is the node the value is reported at. New, owned by the caller.
    brannoc::Expression* constant_expression(const Constant& value, ValueKind as,
                                             const ASTExpression& origin);
    // The value of a variable read over the map, when the map holds a constant for it.
    std::optional<Constant> constant_of(const brannoc::Expression& value);
    void push_variable(const std::string& logic_name, ValueKind kind, const ASTExpression& node);

    brannoc::Environment& env_;
    const Scope* scope_ = nullptr;
    LvalMap* lval_map_ = nullptr;
    std::vector<Operand> operands_;
    // The constants this visitor has made, by the identifier of their formulas.
    std::unordered_map<std::size_t, Constant> constants_;
};

} // namespace tarnwick

#endif
