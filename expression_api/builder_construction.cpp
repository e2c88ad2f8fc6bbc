/*
 * Builds the expression handles of the API: constants, parsed text, variables, function
 * applications, operators and the operations on diagrams. Most operators reduce their operands to
 * library nodes through operand_node and pass them to the expression manager. The Boolean family
 * stays in BDD form as long as every operand is a BDD, and one scalar operand makes the result
 * scalar. Text goes through read_expression, which parses, shares, flattens and type-checks it and
 * turns failure into null. The builder also remembers the variables that stand in for function
 * applications, and these must be forgotten through forget_uif_variables, which owns their
 * deletion.
 */
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/compile/compile_flatten.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/compile/type_checking/TypeChecker.h"
#include "core/enc/bdd/BddEnc.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/set/set.h"
#include "core/utils/error_mgr.h"
#include "expression_api/builder_nodes.h"
#include "expression_api/environment.h"
#include "expression_api/expression_builder.h"
#include "expression_api/expression_util.h"
#include "expression_api/internal.h"
#include "expression_api/manager.h"

#include <climits>
#include <iostream>
#include <memory>
#include <sstream>

namespace brannoc {

// Gives any operand as a library node, so the scalar operators need no case for BDDs. Both forms
// are accepted, and a BDD is converted at each call.
node_ptr operand_node(Environment& env, const Expression& expression) {
    if (ScalarExpression::is_expression_scalar(expression)) {
        return ScalarExpressionImpl::get(expression).body();
    }
    // The handle made for the conversion is deleted on return while its node is passed on. The
    // callers rely on the node not being owned by the handle.
    std::unique_ptr<ScalarExpression> scalar(BddExpressionImpl::get(expression).to_scalar(env));
    return ScalarExpressionImpl::get(*scalar).body();
}

namespace {

// A mixed pair counts as not both, which sends it down the scalar path.
bool both_bdd(const Expression& a, const Expression& b) {
    return BddExpression::is_expression_bdd(a) && BddExpression::is_expression_bdd(b);
}

DdNode* bdd_body(const Expression& expression) {
    return BddExpressionImpl::get(expression).body();
}

// The diagram manager is taken from the environment held by Manager and not from an argument. This
// is what lets for_some_vars and for_all_vars work without an environment parameter.
DDMgr_ptr api_dd_manager() {
    return Manager::environment()->get_dd_manager();
}

ExprMgr_ptr expr_manager(Environment& env) {
    return EnvironmentImpl::get(env).get_expr_manager();
}

// A well-typed shared node of a parsed expression, or null.
node_ptr checked(EnvironmentImpl& env, node_ptr expression) {
    // A null input is passed through as null, so read_expression can call this without testing
    // first whether the earlier steps succeeded.
    if (expression == nullptr ||
        !TypeChecker_is_expression_wellformed(env.brannoc_type_checker(), expression, nullptr)) {
        return nullptr;
    }
    return expression;
}

// The expression under the parser's SIMPWFF or NEXTWFF head and its CONTEXT.
node_ptr parsed_body(node_ptr parsed) {
    // For SIMPWFF(CONTEXT(c, e)) the first step gives CONTEXT(c, e) and the second gives e. The
    // order matters, since the context lies under the head. A tree without these wrappers comes
    // back unchanged, and null stays null.
    node_ptr body = parsed;
    if (body != nullptr && (node_get_type(body) == SIMPWFF || node_get_type(body) == NEXTWFF)) {
        body = car(body);
    }
    if (body != nullptr && node_get_type(body) == CONTEXT) {
        body = cdr(body);
    }
    return body;
}

// Gives the normaliser's node for a tree, which no longer depends on the parse tree it was made
// from.
node_ptr shared_copy(EnvironmentImpl& env, node_ptr expression) {
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(env.get_brannoc_environment(),
                                                                 ENV_NODE_NORMALIZER);
    return MasterNormalizer_normalize_node(normalizer, expression);
}

// Whether a literal without point or underscore is a decimal in the range the solver's
// decoder keeps as integers.
bool is_integer_literal(const std::string& text) {
    // A number too large even for long long makes the extraction fail, and so does text that does
    // not start with a number; both count as not an integer. "2147483646" is accepted, while
    // "2147483647" lies just beyond the upper bound.
    std::istringstream in(text);
    long long value = 0;
    in >> value;
    return !in.fail() && !in.bad() && value >= -2147483647LL && value <= 2147483646LL;
}

} // namespace

Expression* ExpressionBuilder::scalar_binary(Environment& env, const Expression& a,
                                             const Expression& b, ScalarBinaryOp scalar) const {
    // The operands are fetched in separate statements so that the left one is converted first. As
    // arguments of one call their order would be unspecified.
    node_ptr left = operand_node(env, a);
    node_ptr right = operand_node(env, b);
    return new_ScalarExpressionImpl(scalar(expr_manager(env), left, right));
}

// Chooses between the two forms of an operator. Two BDDs are combined by the diagram function and
// give a BDD; any other pair goes to scalar_binary, where a single BDD is converted to a node. The
// two functions passed in must therefore mean the same operation.
Expression* ExpressionBuilder::boolean_binary(Environment& env, const Expression& a,
                                              const Expression& b, ScalarBinaryOp scalar,
                                              BddBinaryOp bdd) const {
    if (both_bdd(a, b)) {
        return new_BddExpressionImpl(bdd(api_dd_manager(), bdd_body(a), bdd_body(b)));
    }
    return scalar_binary(env, a, b, scalar);
}

// Constants.

ScalarExpression* ExpressionBuilder::scalar_expression_true(Environment& env) const {
    return new_ScalarExpressionImpl(ExprMgr_true(expr_manager(env)));
}

ScalarExpression* ExpressionBuilder::scalar_expression_false(Environment& env) const {
    return new_ScalarExpressionImpl(ExprMgr_false(expr_manager(env)));
}

// The general constants are scalar. Conjoining one with a BDD gives a scalar result, so code that
// has to stay in diagrams starts from bdd_expression_true or bdd_expression_false.
Expression* ExpressionBuilder::expression_true(Environment& env) const {
    return scalar_expression_true(env);
}

Expression* ExpressionBuilder::expression_false(Environment& env) const {
    return scalar_expression_false(env);
}

BddExpression* ExpressionBuilder::bdd_expression_true(Environment& env) const {
    return new_BddExpressionImpl(bdd_true(EnvironmentImpl::get(env).get_dd_manager()));
}

BddExpression* ExpressionBuilder::bdd_expression_false(Environment& env) const {
    return new_BddExpressionImpl(bdd_false(EnvironmentImpl::get(env).get_dd_manager()));
}

namespace {

// Parses a simple expression and makes it a well-typed shared node; `real` also passes it
// through the solver's normal form. Null when the text does not parse or is ill-typed: the
// parser and the type checker report through the error manager, whose error ends here.
node_ptr read_expression(EnvironmentImpl& env, const std::string& text, bool real) {
    auto errors =
        (ErrorMgr_ptr)BrannocEnv_get_value(env.get_brannoc_environment(), ENV_ERROR_MANAGER);
    node_ptr result = nullptr;
    // From here until the matching cancel, an error reported by the parser, the flattener or the
    // type checker arrives as a BrannocError and is turned into null below.
    ErrorMgr_new_long_jmp(errors);
    try {
        node_ptr parsed = nullptr;
        // Any return value but zero leaves the result null and skips all the later steps.
        if (env.read_simple_expression_from_string(text.c_str(), &parsed) == 0) {
            node_ptr body = parsed_body(parsed);
            // Parse nodes are private to the parse: the shared copy is kept, with every name
            // resolved as declared, so that a text and the same expression built by operators
            // make equal handles.
            result = body != nullptr ? shared_copy(env, body) : nullptr;
            // The body points into the parse tree, so the copy has to be made before the tree is
            // freed. The whole tree is freed here, including the wrappers that parsed_body stepped
            // over.
            brannoc_internal::free_parse_tree(env.get_node_manager(), parsed);
            if (result != nullptr) {
                // Flattening yields a new expression, so it is brought into shared form once more
                // before it goes into a handle.
                result = shared_copy(
                    env, Compile_FlattenSexp(env.brannoc_symbol_table(), result, nullptr));
            }
            if (real && result != nullptr) {
                result = ZentEnc_normalize_expr(env.global_zentrov_encoder(), result);
            }
            // The type check comes last so that it covers the very node that is returned, after
            // flattening and any normalisation.
            result = checked(env, result);
        }
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        result = nullptr;
    }
    return result;
}

} // namespace

// Text with a point or an underscore goes to the parser as it is. Plain "12" stays an integer,
// while "3000000000" is outside the integer range and is read as the real "3000000000.0". Returns
// null when the parser or the type checker rejects the text.
Expression* ExpressionBuilder::expression_number(Environment& env, const std::string& text) const {
    std::string literal = text;
    bool real = false;
    if (literal.find('.') == std::string::npos && literal.find('_') == std::string::npos &&
        !is_integer_literal(literal)) {
        // Beyond the 32-bit integers: the exact value as a real "N.0".
        literal += ".0";
        real = true;
    }
    node_ptr number = read_expression(EnvironmentImpl::get(env), literal, real);
    return number != nullptr ? new_ScalarExpressionImpl(number) : nullptr;
}

Expression* ExpressionBuilder::build_expression(Environment& env, const std::string& text) const {
    // The flag false leaves out the solver's normal form, which is meant for the large numbers of
    // expression_number.
    node_ptr expression = read_expression(EnvironmentImpl::get(env), text, false);
    return expression != nullptr ? new_ScalarExpressionImpl(expression) : nullptr;
}

Expression* ExpressionBuilder::expression_constant(Environment& env,
                                                   const std::string& text) const {
    // The text is parsed with double quotes around it, so red is read as "red". The result is null
    // under the same conditions as in build_expression.
    return build_expression(env, "\"" + text + "\"");
}

// Variables and applications.

Expression* ExpressionBuilder::expression_variable(Environment&,
                                                   const Declaration& declaration) const {
    // The declaration keeps its own identifier expression, and the caller owns the copy.
    return declaration.identifier_expression()->clone();
}

Expression* ExpressionBuilder::expression_definition(Environment&,
                                                     const Definition& definition) const {
    return definition.identifier_expression()->clone();
}

Expression* ExpressionBuilder::expression_assoc_variable(Environment& env,
                                                         const Expression& predicate) const {
    // The new variable has the type of the predicate and a name derived from it. The type and
    // declaration handles are dropped on return, and the caller receives a separate copy of the
    // identifier.
    std::unique_ptr<Type> type(env.expression_type(predicate));
    std::string name = BrannocExpressionUtil::predicate_name(predicate);
    std::unique_ptr<Declaration> declaration(env.declare_variable(name, *type));
    return expression_variable(env, *declaration);
}

Expression*
ExpressionBuilder::expression_uif(Environment& env, const UIFDeclaration& declaration,
                                  const std::vector<const Expression*>& arguments) const {
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    NodeMgr_ptr nodes = impl.get_node_manager();
    node_ptr list = nullptr;
    // Walking backwards builds the list in the order of the arguments: for a and b it first makes
    // CONS(b, null) and then CONS(a, CONS(b, null)).
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
        list = NodeMgr_find_node(nodes, CONS, operand_node(env, **it), list);
    }
    node_ptr identifier = static_cast<const UIFDeclarationImpl&>(declaration).brannoc_identifier();
    node_ptr application = NodeMgr_find_node(nodes, NFUNCTION, identifier, list);
    // An application without arguments, or any application when use_uf is set, is returned as it
    // is. In the other cases a plain variable of the same type takes its place.
    if (arguments.empty() || Manager::options().get_bool_option("use_uf")) {
        return new_ScalarExpressionImpl(application);
    }
    // Nodes from find_node are shared, so the same function with the same arguments gives the same
    // pointer, and the pointer can serve as the key. Asking twice for f(x) therefore yields the
    // same variable instead of two unrelated ones.
    auto known = uif_vars_.find(application);
    if (known != uif_vars_.end()) {
        return known->second->clone();
    }
    // The handle is needed only to ask for the type and the hash code of the application, from
    // which the variable is declared.
    std::unique_ptr<Expression> temporary(new_ScalarExpressionImpl(application));
    std::unique_ptr<Type> type(env.expression_type(*temporary));
    std::string name = "__UIF_" + std::to_string(temporary->hash_code());
    std::unique_ptr<Declaration> variable(env.declare_variable(name, *type));
    Expression* result = expression_variable(env, *variable);
    // The table gets a copy of its own, as the caller will delete the one returned.
    uif_vars_.emplace(application, result->clone());
    return result;
}

// The table holds owning raw pointers, so each one is deleted before the entries are cleared.
// Afterwards the next use of an application declares its variable anew.
void ExpressionBuilder::forget_uif_variables() const {
    for (auto& entry : uif_vars_) {
        delete entry.second;
    }
    uif_vars_.clear();
}

// The Boolean family.

Expression* ExpressionBuilder::expression_not(Environment& env, const Expression& a) const {
    if (BddExpression::is_expression_bdd(a)) {
        return new_BddExpressionImpl(bdd_not(api_dd_manager(), bdd_body(a)));
    }
    return new_ScalarExpressionImpl(ExprMgr_not(expr_manager(env), operand_node(env, a)));
}

Expression* ExpressionBuilder::expression_and(Environment& env, const Expression& a,
                                              const Expression& b) const {
    return boolean_binary(env, a, b, ExprMgr_and, bdd_and);
}

Expression* ExpressionBuilder::expression_or(Environment& env, const Expression& a,
                                             const Expression& b) const {
    return boolean_binary(env, a, b, ExprMgr_or, bdd_or);
}

Expression* ExpressionBuilder::expression_xor(Environment& env, const Expression& a,
                                              const Expression& b) const {
    return boolean_binary(env, a, b, ExprMgr_xor, bdd_xor);
}

Expression* ExpressionBuilder::expression_xnor(Environment& env, const Expression& a,
                                               const Expression& b) const {
    // On diagrams xnor and iff are the same function. They differ in the scalar form, where each
    // has its own operator in the expression manager.
    return boolean_binary(env, a, b, ExprMgr_xnor, bdd_iff);
}

Expression* ExpressionBuilder::expression_iff(Environment& env, const Expression& a,
                                              const Expression& b) const {
    return boolean_binary(env, a, b, ExprMgr_iff, bdd_iff);
}

Expression* ExpressionBuilder::expression_implies(Environment& env, const Expression& a,
                                                  const Expression& b) const {
    return boolean_binary(env, a, b, ExprMgr_implies, bdd_imply);
}

Expression* ExpressionBuilder::expression_ite(Environment& env, const Expression& c,
                                              const Expression& t, const Expression& e) const {
    // All three operands must be BDDs for a diagram result. A single scalar operand, even just the
    // condition, makes the whole expression scalar.
    if (both_bdd(c, t) && BddExpression::is_expression_bdd(e)) {
        return new_BddExpressionImpl(
            bdd_ite(api_dd_manager(), bdd_body(c), bdd_body(t), bdd_body(e)));
    }
    node_ptr condition = operand_node(env, c);
    node_ptr then_branch = operand_node(env, t);
    node_ptr else_branch = operand_node(env, e);
    return new_ScalarExpressionImpl(
        ExprMgr_ite(expr_manager(env), condition, then_branch, else_branch, nullptr));
}

namespace {

// The comparisons without a symbol table, so that only the simplifications that need none are
// tried.
node_ptr equal_without_table(ExprMgr_ptr exprs, node_ptr a, node_ptr b) {
    return ExprMgr_equal(exprs, a, b, nullptr);
}

node_ptr notequal_without_table(ExprMgr_ptr exprs, node_ptr a, node_ptr b) {
    return ExprMgr_notequal(exprs, a, b, nullptr);
}

node_ptr le_without_table(ExprMgr_ptr exprs, node_ptr a, node_ptr b) {
    return ExprMgr_le(exprs, a, b, nullptr);
}

node_ptr ge_without_table(ExprMgr_ptr exprs, node_ptr a, node_ptr b) {
    return ExprMgr_ge(exprs, a, b, nullptr);
}

// Has the shape boolean_binary expects of a diagram operator, since inequality is put together
// from two steps. The intermediate diagram is freed here because only its negation is handed out.
// For a true and b false, iff is false and the result is true.
bdd_ptr bdd_differ(DDMgr_ptr dd, bdd_ptr a, bdd_ptr b) {
    bdd_ptr same = bdd_iff(dd, a, b);
    bdd_ptr different = bdd_not(dd, same);
    bdd_free(dd, same);
    return different;
}

} // namespace

Expression* ExpressionBuilder::expression_equal(Environment& env, const Expression& a,
                                                const Expression& b) const {
    // Two BDDs are Boolean functions, so being equal means being equivalent, and bdd_iff serves as
    // equality.
    return boolean_binary(env, a, b, equal_without_table, bdd_iff);
}

Expression* ExpressionBuilder::expression_not_equal(Environment& env, const Expression& a,
                                                    const Expression& b) const {
    return boolean_binary(env, a, b, notequal_without_table, bdd_differ);
}

// Scalar operators.

Expression* ExpressionBuilder::expression_lt(Environment& env, const Expression& a,
                                             const Expression& b) const {
    // Order comparisons and arithmetic have no diagram form here. BDD operands are converted to
    // nodes and the result is scalar.
    return scalar_binary(env, a, b, ExprMgr_lt);
}

Expression* ExpressionBuilder::expression_le(Environment& env, const Expression& a,
                                             const Expression& b) const {
    // The wrapper is needed because ExprMgr_le takes a symbol table as a fourth argument, while
    // scalar_binary calls its operator with three. ExprMgr_lt and ExprMgr_gt fit without one.
    return scalar_binary(env, a, b, le_without_table);
}

Expression* ExpressionBuilder::expression_gt(Environment& env, const Expression& a,
                                             const Expression& b) const {
    return scalar_binary(env, a, b, ExprMgr_gt);
}

Expression* ExpressionBuilder::expression_ge(Environment& env, const Expression& a,
                                             const Expression& b) const {
    return scalar_binary(env, a, b, ge_without_table);
}

Expression* ExpressionBuilder::expression_plus(Environment& env, const Expression& a,
                                               const Expression& b) const {
    return scalar_binary(env, a, b, ExprMgr_plus);
}

Expression* ExpressionBuilder::expression_minus(Environment& env, const Expression& a,
                                                const Expression& b) const {
    return scalar_binary(env, a, b, ExprMgr_minus);
}

Expression* ExpressionBuilder::expression_times(Environment& env, const Expression& a,
                                                const Expression& b) const {
    return scalar_binary(env, a, b, ExprMgr_times);
}

Expression* ExpressionBuilder::expression_div(Environment& env, const Expression& a,
                                              const Expression& b) const {
    return scalar_binary(env, a, b, ExprMgr_divide);
}

Expression* ExpressionBuilder::expression_mod(Environment& env, const Expression& a,
                                              const Expression& b) const {
    return scalar_binary(env, a, b, ExprMgr_mod);
}

Expression* ExpressionBuilder::expression_uminus(Environment& env, const Expression& a) const {
    return new_ScalarExpressionImpl(ExprMgr_unary_minus(expr_manager(env), operand_node(env, a)));
}

Expression* ExpressionBuilder::expression_word_lsh(Environment& env, const Expression& a,
                                                   const Expression& b) const {
    return scalar_binary(env, a, b, ExprMgr_word_left_shift);
}

Expression* ExpressionBuilder::expression_word_lrsh(Environment& env, const Expression& a,
                                                    const Expression& b) const {
    return scalar_binary(env, a, b, ExprMgr_word_right_shift);
}

Expression* ExpressionBuilder::expression_word_lrot(Environment& env, const Expression& a,
                                                    const Expression& b) const {
    return scalar_binary(env, a, b, ExprMgr_word_left_rotate);
}

Expression* ExpressionBuilder::expression_word_rrot(Environment& env, const Expression& a,
                                                    const Expression& b) const {
    return scalar_binary(env, a, b, ExprMgr_word_right_rotate);
}

Expression* ExpressionBuilder::expression_word_concat(Environment& env, const Expression& a,
                                                      const Expression& b) const {
    return scalar_binary(env, a, b, ExprMgr_word_concatenate);
}

Expression* ExpressionBuilder::expression_word_resize(Environment& env, const Expression& a,
                                                      unsigned int width) const {
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    node_ptr word = operand_node(env, a);
    // The width becomes a NUMBER node because the library expects it as an operand of the resize.
    // It is stored as an int, so it has to fit in one.
    node_ptr size = NodeMgr_find_node(impl.get_node_manager(), NUMBER,
                                      NODE_FROM_INT(static_cast<int>(width)), nullptr);
    // Unlike the comparisons above, this passes the symbol table along with the operands.
    return new_ScalarExpressionImpl(ExprMgr_simplify_word_resize(
        impl.get_expr_manager(), impl.brannoc_symbol_table(), word, size));
}

Expression* ExpressionBuilder::expression_word1_to_bool(Environment& env,
                                                        const Expression& a) const {
    return new_ScalarExpressionImpl(ExprMgr_word1_to_bool(expr_manager(env), operand_node(env, a)));
}

Expression* ExpressionBuilder::expression_bool_to_word1(Environment& env,
                                                        const Expression& a) const {
    return new_ScalarExpressionImpl(ExprMgr_bool_to_word1(expr_manager(env), operand_node(env, a)));
}

Expression* ExpressionBuilder::expression_signed_word_to_unsigned(Environment& env,
                                                                  const Expression& a) const {
    return new_ScalarExpressionImpl(
        ExprMgr_signed_word_to_unsigned(expr_manager(env), operand_node(env, a)));
}

Expression* ExpressionBuilder::expression_unsigned_word_to_signed(Environment& env,
                                                                  const Expression& a) const {
    return new_ScalarExpressionImpl(
        ExprMgr_unsigned_word_to_signed(expr_manager(env), operand_node(env, a)));
}

// State forms.

Expression* ExpressionBuilder::expression_next(Environment& env, const Expression& a) const {
    // The result is scalar even for a BDD operand. To move a diagram to next-state variables and
    // keep it a diagram, use current_to_next.
    return new_ScalarExpressionImpl(ExprMgr_next(expr_manager(env), operand_node(env, a), nullptr));
}

Expression* ExpressionBuilder::expression_shift(Environment& env, const Expression& a) const {
    return expression_next(env, a);
}

Expression* ExpressionBuilder::expression_init(Environment& env, const Expression& a) const {
    node_ptr operand = operand_node(env, a);
    // The node is built directly, without a simplifying constructor, so the operand is kept under
    // SMALLINIT exactly as given.
    return new_ScalarExpressionImpl(NodeMgr_find_node(EnvironmentImpl::get(env).get_node_manager(),
                                                      SMALLINIT, operand, nullptr));
}

Expression* ExpressionBuilder::expression_eqdef(Environment& env, const Expression& lhs,
                                                const Expression& rhs) const {
    // Two BDDs are refused with null, so callers must test the result. One BDD next to a scalar
    // operand is accepted and converted to a node.
    if (both_bdd(lhs, rhs)) {
        return nullptr;
    }
    node_ptr left = operand_node(env, lhs);
    node_ptr right = operand_node(env, rhs);
    return new_ScalarExpressionImpl(
        NodeMgr_find_node(EnvironmentImpl::get(env).get_node_manager(), EQDEF, left, right));
}

// BDD-only operations.

BddExpression* ExpressionBuilder::current_to_next(Environment& env,
                                                  const BddExpression& bdd) const {
    // The casts are to references, so an environment or expression of another implementation
    // raises std::bad_cast instead of yielding a null pointer.
    EnvironmentImpl& impl = dynamic_cast<EnvironmentImpl&>(env);
    const BddExpressionImpl& handle = dynamic_cast<const BddExpressionImpl&>(bdd);
    return new_BddExpressionImpl(
        BddEnc_state_var_to_next_state_var(impl.bdd_encoder(), handle.body()));
}

// Works directly on the diagram, so the result remains a BDD without a detour through nodes. It is
// the reverse renaming of current_to_next.
BddExpression* ExpressionBuilder::next_to_current(Environment& env,
                                                  const BddExpression& bdd) const {
    EnvironmentImpl& impl = dynamic_cast<EnvironmentImpl&>(env);
    const BddExpressionImpl& handle = dynamic_cast<const BddExpressionImpl&>(bdd);
    return new_BddExpressionImpl(
        BddEnc_next_state_var_to_state_var(impl.bdd_encoder(), handle.body()));
}

// The cube is the conjunction of the variables to quantify, as vars_cube builds it. For x & y and
// the cube x, the result is y, while for_all_vars gives false because the formula fails when x is
// false.
BddExpression* ExpressionBuilder::for_some_vars(const BddExpression& bdd,
                                                const BddExpression& cube) const {
    return new_BddExpressionImpl(bdd_forsome(api_dd_manager(), bdd_body(bdd), bdd_body(cube)));
}

BddExpression* ExpressionBuilder::for_all_vars(const BddExpression& bdd,
                                               const BddExpression& cube) const {
    return new_BddExpressionImpl(bdd_forall(api_dd_manager(), bdd_body(bdd), bdd_body(cube)));
}

// The variables may be in current-state or next-state form, and the cube is requested for exactly
// the forms given.
BddExpression* ExpressionBuilder::vars_cube(Environment& env,
                                            const ExpressionSet& variables) const {
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    SymbTable_ptr table = impl.brannoc_symbol_table();
    Set_t members = Set_MakeEmpty();
    for (const Expression* variable : variables) {
        node_ptr name = operand_node(env, *variable);
        members = Set_AddMember(members, name);
        // Types are recorded for the declared name, so next(x) is looked up as x. The set above
        // still receives next(x), which keeps the cube on the next-state variable.
        node_ptr plain = node_get_type(name) == NEXT ? car(name) : name;
        SymbType_ptr type = SymbTable_get_var_type(table, plain);
        // Enumerations, Booleans and words are accepted as types with a Boolean encoding. A name
        // without a type in the table is reported like one of another type.
        bool booleanizable =
            type != nullptr &&
            (SymbType_is_enum(type) || SymbType_is_boolean(type) || SymbType_is_word(type));
        if (!booleanizable) {
            // This only reports: the loop goes on, and the variable is already a member of the set
            // from which the cube is requested.
            std::cerr << "Error : variable " << *variable << " is not booleanizable" << std::endl;
        }
    }
    bdd_ptr cube = BddEnc_get_unfiltered_vars_cube(impl.bdd_encoder(), members);
    // The set is needed just for the request above and is released once the cube exists.
    Set_ReleaseSet(members);
    return new_BddExpressionImpl(cube);
}

// The stored function variables are owned by the builder and are deleted, whereas the three tables
// that follow are simply emptied.
ExpressionBuilder::~ExpressionBuilder() {
    // Every BDD handle is gone before the library stops; diagrams still listed here would
    // belong to a manager that no longer exists, so they are not released.
    forget_uif_variables();
    bdd_ids_.clear();
    bdd_live_handles_.clear();
    scalar_ids_.clear();
}

} // namespace brannoc
