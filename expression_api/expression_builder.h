#ifndef EXPRESSION_API_EXPRESSION_BUILDER_H
#define EXPRESSION_API_EXPRESSION_BUILDER_H

#include "core/utils/handles.h"
#include "core/wff/expr_mgr.h"
#include "expression_api/declaration.h"
#include "expression_api/expression.h"
#include "expression_api/type.h"

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace brannoc {

class Environment;

// The process-wide expression builder. It owns the identity registry through which every
// expression handle is made: handles of one node share one identifier.
class ExpressionBuilder {
public:
    static ExpressionBuilder& get_instance();

    ExpressionBuilder(const ExpressionBuilder&) = delete;
    ExpressionBuilder& operator=(const ExpressionBuilder&) = delete;

    ScalarExpressionImpl* new_ScalarExpressionImpl(void* node) const;
    // The node carries one reference, which the new handle takes over.
    BddExpressionImpl* new_BddExpressionImpl(void* dd_node) const;
    // Releases one handle's reference; an unknown node is left alone.
    void dispose_BddExpressionImpl(void* dd_node) const;

    struct ptr_lt {
        bool operator()(const void* a, const void* b) const {
            return std::less<const void*>()(a, b);
        }
    };

    // Construction. Every result is new and owned by the caller. Boolean operators give a BDD
    // only when every operand is a BDD; otherwise BDD operands are converted and the result
    // is scalar.
    Expression* expression_true(Environment& env) const;
    Expression* expression_false(Environment& env) const;
    ScalarExpression* scalar_expression_true(Environment& env) const;
    ScalarExpression* scalar_expression_false(Environment& env) const;
    BddExpression* bdd_expression_true(Environment& env) const;
    BddExpression* bdd_expression_false(Environment& env) const;
    // Null when the text does not parse or is ill-typed.
    Expression* expression_number(Environment& env, const std::string& text) const;
    Expression* expression_constant(Environment& env, const std::string& text) const;
    Expression* build_expression(Environment& env, const std::string& text) const;

    Expression* expression_variable(Environment& env, const Declaration& declaration) const;
    Expression* expression_definition(Environment& env, const Definition& definition) const;
    // The Boolean variable named after the predicate's printed text.
    Expression* expression_assoc_variable(Environment& env, const Expression& predicate) const;
    Expression* expression_uif(Environment& env, const UIFDeclaration& declaration,
                               const std::vector<const Expression*>& arguments) const;

    Expression* expression_not(Environment& env, const Expression& a) const;
    Expression* expression_and(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_or(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_xor(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_xnor(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_iff(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_implies(Environment& env, const Expression& a,
                                   const Expression& b) const;
    Expression* expression_ite(Environment& env, const Expression& c, const Expression& t,
                               const Expression& e) const;
    Expression* expression_equal(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_not_equal(Environment& env, const Expression& a,
                                     const Expression& b) const;

    Expression* expression_lt(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_le(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_gt(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_ge(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_plus(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_minus(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_times(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_div(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_mod(Environment& env, const Expression& a, const Expression& b) const;
    Expression* expression_uminus(Environment& env, const Expression& a) const;
    Expression* expression_word_lsh(Environment& env, const Expression& a,
                                    const Expression& b) const;
    Expression* expression_word_lrsh(Environment& env, const Expression& a,
                                     const Expression& b) const;
    Expression* expression_word_lrot(Environment& env, const Expression& a,
                                     const Expression& b) const;
    Expression* expression_word_rrot(Environment& env, const Expression& a,
                                     const Expression& b) const;
    Expression* expression_word_concat(Environment& env, const Expression& a,
                                       const Expression& b) const;
    Expression* expression_word_resize(Environment& env, const Expression& a,
                                       unsigned int width) const;
    Expression* expression_word1_to_bool(Environment& env, const Expression& a) const;
    Expression* expression_bool_to_word1(Environment& env, const Expression& a) const;
    Expression* expression_signed_word_to_unsigned(Environment& env, const Expression& a) const;
    Expression* expression_unsigned_word_to_signed(Environment& env, const Expression& a) const;

    Expression* expression_next(Environment& env, const Expression& a) const;
    Expression* expression_shift(Environment& env, const Expression& a) const;
    Expression* expression_init(Environment& env, const Expression& a) const;
    // Null when neither side is scalar.
    Expression* expression_eqdef(Environment& env, const Expression& lhs,
                                 const Expression& rhs) const;

    BddExpression* current_to_next(Environment& env, const BddExpression& bdd) const;
    BddExpression* next_to_current(Environment& env, const BddExpression& bdd) const;
    BddExpression* for_some_vars(const BddExpression& bdd, const BddExpression& cube) const;
    BddExpression* for_all_vars(const BddExpression& bdd, const BddExpression& cube) const;
    BddExpression* vars_cube(Environment& env, const ExpressionSet& variables) const;

    // Inspection.
    bool is_expression_true(Environment& env, const Expression& e) const;
    bool is_expression_false(Environment& env, const Expression& e) const;
    bool is_expression_variable(Environment& env, const Expression& e) const;
    bool is_expression_definition(Environment& env, const Expression& e) const;
    bool is_expression_number(Environment& env, const Expression& e) const;
    bool is_expression_next(Environment& env, const Expression& e) const;
    bool is_expression_shift(Environment& env, const Expression& e) const;
    bool is_expression_not(Environment& env, const Expression& e) const;
    bool is_expression_and(Environment& env, const Expression& e) const;
    bool is_expression_or(Environment& env, const Expression& e) const;
    bool is_expression_xor(Environment& env, const Expression& e) const;
    bool is_expression_xnor(Environment& env, const Expression& e) const;
    bool is_expression_iff(Environment& env, const Expression& e) const;
    bool is_expression_implies(Environment& env, const Expression& e) const;
    bool is_expression_ite(Environment& env, const Expression& e) const;
    bool is_expression_eqdef(Environment& env, const Expression& e) const;
    bool is_expression_equal(Environment& env, const Expression& e) const;
    bool is_expression_not_equal(Environment& env, const Expression& e) const;
    bool is_expression_lt(Environment& env, const Expression& e) const;
    bool is_expression_le(Environment& env, const Expression& e) const;
    bool is_expression_gt(Environment& env, const Expression& e) const;
    bool is_expression_ge(Environment& env, const Expression& e) const;
    bool is_expression_plus(Environment& env, const Expression& e) const;
    bool is_expression_minus(Environment& env, const Expression& e) const;
    bool is_expression_times(Environment& env, const Expression& e) const;
    bool is_expression_div(Environment& env, const Expression& e) const;
    bool is_expression_mod(Environment& env, const Expression& e) const;
    bool is_expression_uminus(Environment& env, const Expression& e) const;
    bool is_expression_word_lsh(Environment& env, const Expression& e) const;
    bool is_expression_word_lrsh(Environment& env, const Expression& e) const;
    bool is_expression_word_lrot(Environment& env, const Expression& e) const;
    bool is_expression_word_rrot(Environment& env, const Expression& e) const;
    bool is_expression_word_bit_select(Environment& env, const Expression& e) const;
    bool is_expression_word_concat(Environment& env, const Expression& e) const;
    bool is_expression_uif(Environment& env, const Expression& e) const;
    bool is_expression_signed_word(Environment& env, const Expression& e) const;
    bool is_expression_unsigned_word(Environment& env, const Expression& e) const;
    // A Boolean expression whose top is none of AND, NOT, IMPLIES, IFF and OR.
    bool is_expression_atom(Environment& env, const Expression& e) const;
    // An ATTIME outside every NEXT.
    bool is_expression_timed(Environment& env, const Expression& e) const;

    unsigned int arity(Environment& env, const Expression& e) const;
    // The number of operator levels from the top to the deepest leaf of a scalar expression (1
    // for a leaf, a symbol or a decision diagram), without recursion. `known` keeps the depths
    // of shared nodes met so far, so that calls over growing expressions cost only their new
    // nodes; it belongs to one environment.
    std::size_t depth(Environment& env, const Expression& e,
                      std::unordered_map<const void*, std::size_t>& known) const;
    // Null for an index out of range or a node without operands.
    ScalarExpression* get_argument(const ScalarExpression& e, unsigned int index) const;
    Type* type(Environment& env, const Expression& e) const;
    // Equal once both have been through the solver's encoding and back.
    bool are_internally_equal(Environment& env, const Expression& a, const Expression& b) const;

    Expression* expression_timed(Environment& env, const Expression& e, int time) const;
    Expression* expression_untimed(Environment& env, const Expression& e) const;
    Expression* expression_remove_time(Environment& env, const Expression& e) const;
    // The operand of a next-state expression.
    Expression* expression_unshift(Environment& env, const Expression& e) const;

    using ExpressionMap = std::map<const Expression*, const Expression*>;
    Expression* substitute_variables(Environment& env, const Expression& e,
                                     const ExpressionMap& map) const;
    Expression* substitute_expressions(Environment& env, const Expression& e,
                                       const ExpressionMap& map) const;

    std::set<Expression*>* expression_cone(Environment& env, const Expression& e, bool state,
                                           bool frozen, bool input, bool next,
                                           bool definitions) const;
    std::set<Expression*>* all_variables(Environment& env, const Expression& e) const;
    std::set<Expression*>* all_definitions(Environment& env, const Expression& e) const;
    std::vector<Expression*>* extract_atoms(Environment& env, const Expression& e) const;

    // Writes a small flat model; false for an assignment to a non-variable or a file that
    // cannot be opened.
    bool print_model(const Environment& env, const Expression* init, const Expression* trans,
                     const ExpressionMap& assignments,
                     const std::set<const Expression*>& invariants,
                     const std::string& file_name) const;

    // The variables that stand for applications of functions while uninterpreted functions
    // are off belong to one API environment; it drops them when it goes.
    void forget_uif_variables() const;

private:
    using ScalarBinaryOp = node_ptr (*)(ExprMgr_ptr, node_ptr, node_ptr);
    using BddBinaryOp = bdd_ptr (*)(DDMgr_ptr, bdd_ptr, bdd_ptr);

    ExpressionBuilder() = default;
    ~ExpressionBuilder();

    Expression* scalar_binary(Environment& env, const Expression& a, const Expression& b,
                              ScalarBinaryOp scalar) const;
    Expression* boolean_binary(Environment& env, const Expression& a, const Expression& b,
                               ScalarBinaryOp scalar, BddBinaryOp bdd) const;

    size_t fresh_identifier() const { return ++last_identifier_; }

    // The registry changes under const operations: it is bookkeeping, not the builder's value.
    mutable size_t last_identifier_ = 0;
    mutable std::unordered_map<void*, size_t> scalar_ids_;
    mutable std::unordered_map<void*, size_t> bdd_ids_;
    mutable std::unordered_map<void*, size_t> bdd_live_handles_;
    // Function application node to the variable that replaces it; the expressions are owned.
    mutable std::map<void*, Expression*, ptr_lt> uif_vars_;
};

} // namespace brannoc

#endif
