/*
 * Answers questions about an expression (its top operator, type, depth, operands, dependencies),
 * derives new expressions from it by time shifting or substitution, and writes a whole model to a
 * file. Most methods turn the handle into a library node with operand_node, read that node or pass
 * it to the library, and wrap resulting nodes with new_ScalarExpressionImpl. Expressions held as
 * decision diagrams take their own path in the constant tests, in depth and in the equality check.
 * The managers, symbol table, encoder and timing cache come from the environment passed to each
 * call.
 */
#include "addons/src/addons/zentrov/enc/ZentEnc.h"
#include "core/compile/FlatHierarchy.h"
#include "core/compile/dependency/FormulaDependency.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/set/set.h"
#include "core/utils/entry_points.h"
#include "core/utils/error_mgr.h"
#include "core/utils/utils.h"
#include "expression_api/builder_nodes.h"
#include "expression_api/environment.h"
#include "expression_api/expression_builder.h"
#include "expression_api/expression_util.h"
#include "expression_api/internal.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace brannoc {

namespace {

ExprMgr_ptr expr_manager(Environment& env) {
    return EnvironmentImpl::get(env).get_expr_manager();
}

// The node type of the top node, or -1 for a missing node.
int top_kind(Environment& env, const Expression& e) {
    // The null check must come before node_get_type, which reads the node. Callers compare the
    // result with a real kind, so a missing node fails those equality tests instead of crashing
    // them.
    node_ptr n = operand_node(env, e);
    return n != nullptr ? node_get_type(n) : -1;
}

// A new set of new scalar handles of the library set's members, in its order; the library set
// is released.
std::set<Expression*>* handles_of(const ExpressionBuilder& builder, Set_t members) {
    // Takes over the library set: it is released here, so the caller must not use it afterwards.
    // The std::set orders its elements by handle address, so walking the result need not follow
    // the order of insertion.
    auto* result = new std::set<Expression*>();
    for (Set_Iterator_t it = Set_GetFirstIter(members); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        result->insert(builder.new_ScalarExpressionImpl(Set_GetMember(members, it)));
    }
    Set_ReleaseSet(members);
    return result;
}

} // namespace

// Tests.

bool ExpressionBuilder::is_expression_true(Environment& env, const Expression& e) const {
    // The representation decides which accessor applies, so the diagram test must come first. A
    // diagram is true when its manager says so. A scalar expression is true only when its body is
    // the manager's own constant node; a larger formula that is merely valid, held as an OR node,
    // does not count.
    if (BddExpression::is_expression_bdd(e)) {
        return bdd_is_true(EnvironmentImpl::get(env).get_dd_manager(),
                           BddExpressionImpl::get(e).body()) != 0;
    }
    return ScalarExpressionImpl::get(e).body() == ExprMgr_true(expr_manager(env));
}

bool ExpressionBuilder::is_expression_false(Environment& env, const Expression& e) const {
    // Mirrors is_expression_true with the false constant, with the same limit: an unsimplified
    // contradiction held as an AND node is not reported as false.
    if (BddExpression::is_expression_bdd(e)) {
        return bdd_is_false(EnvironmentImpl::get(env).get_dd_manager(),
                            BddExpressionImpl::get(e).body()) != 0;
    }
    return ScalarExpressionImpl::get(e).body() == ExprMgr_false(expr_manager(env));
}

bool ExpressionBuilder::is_expression_variable(Environment& env, const Expression& e) const {
    return env.is_expression_variable(e);
}

bool ExpressionBuilder::is_expression_definition(Environment& env, const Expression& e) const {
    // The environment hands over the Definition it finds, so the unique_ptr frees it on return. A
    // null result means no definition was found, and the short circuit then avoids the
    // dereference. The comparison checks that the definition found has e itself as its expression.
    std::unique_ptr<Definition> found(env.definition(e));
    return found != nullptr && found->expression()->equals(e);
}

// Generates one member per kind. Only the top node is examined: for !(a & b) the NOT test holds
// and the AND test does not, because the AND lies one level down.
#define BRANNOC_KIND_TEST(name, kind)                                                              \
    bool ExpressionBuilder::name(Environment& env, const Expression& e) const {                    \
        return top_kind(env, e) == (kind);                                                         \
    }

BRANNOC_KIND_TEST(is_expression_number, NUMBER)
BRANNOC_KIND_TEST(is_expression_next, NEXT)
BRANNOC_KIND_TEST(is_expression_shift, NEXT)
BRANNOC_KIND_TEST(is_expression_not, NOT)
BRANNOC_KIND_TEST(is_expression_and, AND)
BRANNOC_KIND_TEST(is_expression_or, OR)
BRANNOC_KIND_TEST(is_expression_xor, XOR)
BRANNOC_KIND_TEST(is_expression_xnor, XNOR)
BRANNOC_KIND_TEST(is_expression_iff, IFF)
BRANNOC_KIND_TEST(is_expression_implies, IMPLIES)
BRANNOC_KIND_TEST(is_expression_eqdef, EQDEF)
BRANNOC_KIND_TEST(is_expression_equal, EQUAL)
BRANNOC_KIND_TEST(is_expression_not_equal, NOTEQUAL)
BRANNOC_KIND_TEST(is_expression_lt, LT)
BRANNOC_KIND_TEST(is_expression_le, LE)
BRANNOC_KIND_TEST(is_expression_gt, GT)
BRANNOC_KIND_TEST(is_expression_ge, GE)
BRANNOC_KIND_TEST(is_expression_plus, PLUS)
BRANNOC_KIND_TEST(is_expression_minus, MINUS)
BRANNOC_KIND_TEST(is_expression_times, TIMES)
BRANNOC_KIND_TEST(is_expression_div, DIVIDE)
BRANNOC_KIND_TEST(is_expression_mod, MOD)
BRANNOC_KIND_TEST(is_expression_uminus, UMINUS)
BRANNOC_KIND_TEST(is_expression_word_lsh, LSHIFT)
BRANNOC_KIND_TEST(is_expression_word_lrsh, RSHIFT)
BRANNOC_KIND_TEST(is_expression_word_lrot, LROTATE)
BRANNOC_KIND_TEST(is_expression_word_rrot, RROTATE)
BRANNOC_KIND_TEST(is_expression_word_bit_select, BIT_SELECTION)
BRANNOC_KIND_TEST(is_expression_word_concat, CONCATENATION)
BRANNOC_KIND_TEST(is_expression_uif, NFUNCTION)

#undef BRANNOC_KIND_TEST

bool ExpressionBuilder::is_expression_ite(Environment& env, const Expression& e) const {
    // A conditional can be held under either of two kinds, so both are accepted and the kind is
    // read only once.
    int kind = top_kind(env, e);
    return kind == CASE || kind == IFTHENELSE;
}

bool ExpressionBuilder::is_expression_signed_word(Environment& env, const Expression& e) const {
    // expression_type returns a Type that the caller must delete, hence the unique_ptr here and in
    // the other type tests.
    std::unique_ptr<Type> t(env.expression_type(e));
    return t->is_signed_word();
}

bool ExpressionBuilder::is_expression_unsigned_word(Environment& env, const Expression& e) const {
    std::unique_ptr<Type> t(env.expression_type(e));
    return t->is_unsigned_word();
}

bool ExpressionBuilder::is_expression_atom(Environment& env, const Expression& e) const {
    std::unique_ptr<Type> t(env.expression_type(e));
    // The type is checked first, so a word or integer term is rejected whatever its operator. For
    // boolean terms only the five connectives listed below disqualify: a < b is an atom, a & b is
    // not, and a XOR or CASE of boolean type still counts as one.
    if (!t->is_boolean()) {
        return false;
    }
    int kind = top_kind(env, e);
    return kind != AND && kind != NOT && kind != IMPLIES && kind != IFF && kind != OR;
}

bool ExpressionBuilder::is_expression_timed(Environment& env, const Expression& e) const {
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    // The timing cache belongs to the environment, so it is shared by successive queries.
    return ExprMgr_is_timed(impl.get_expr_manager(), operand_node(env, e), impl.get_timing_cache());
}

// Structure.

std::size_t ExpressionBuilder::depth(Environment& env, const Expression& e,
                                     std::unordered_map<const void*, std::size_t>& known) const {
    // Computes the depth with an explicit stack instead of recursion, so a deeply nested
    // expression cannot exhaust the call stack. The map is the caller's and outlives the call,
    // letting later calls reuse the depths of shared subterms. Its keys are node addresses, so it
    // is valid only while those nodes exist.
    if (!ScalarExpression::is_expression_scalar(e)) {
        return 1;
    }
    // Nodes that count as depth 1 without looking inside. The walk relies on this test before it
    // reads car and cdr, since the fields of a leaf need not hold child nodes.
    auto is_bottom = [](node_ptr n) {
        const auto kind = static_cast<NodeType>(node_get_type(n));
        return node_is_leaf(n) || Node_is_symbol(n) ||
               BrannocExpressionUtil::is_identifier_node(kind) ||
               BrannocExpressionUtil::is_constant_node(kind);
    };
    node_ptr top = operand_node(env, e);
    // A bottom node is never entered in the map, so it has to be answered here; the final lookup
    // of top relies on that.
    if (top == nullptr || is_bottom(top)) {
        return 1;
    }
    // Each node is pushed once unknown and taken down once its operands are known.
    std::vector<node_ptr> pending{top};
    while (!pending.empty()) {
        node_ptr n = pending.back();
        // A node can be on the stack twice, for instance when both operands are the same compound
        // term. The second copy finds its depth already recorded and is just dropped.
        if (known.count(n) != 0) {
            pending.pop_back();
            continue;
        }
        std::size_t deepest = 0;
        bool ready = true;
        // For a & (b | c), the OR is unknown at first, so it is pushed and the AND waits. The OR
        // sees two bottoms and is recorded as 1 + 1 = 2. Back at the AND, the deepest operand is
        // max(1, 2) = 2, so its depth is 3.
        for (node_ptr child : {car(n), cdr(n)}) {
            if (child == nullptr) {
                continue;
            }
            if (is_bottom(child)) {
                deepest = std::max<std::size_t>(deepest, 1);
                continue;
            }
            const auto found = known.find(child);
            if (found == known.end()) {
                pending.push_back(child);
                ready = false;
            } else {
                deepest = std::max(deepest, found->second);
            }
        }
        // A node stays on the stack until a pass finds all its operands known, so operands are
        // always recorded before the node that uses them.
        if (ready) {
            known.emplace(n, deepest + 1);
            pending.pop_back();
        }
    }
    return known.at(top);
}

unsigned int ExpressionBuilder::arity(Environment& env, const Expression& e) const {
    node_ptr n = operand_node(env, e);
    if (n == nullptr) {
        return 0;
    }
    auto kind = static_cast<NodeType>(node_get_type(n));
    // Identifiers and constants are ruled out before the operator tests, so a compound name is not
    // counted as having operands.
    if (BrannocExpressionUtil::is_identifier_node(kind) ||
        BrannocExpressionUtil::is_constant_node(kind)) {
        return 0;
    }
    if (BrannocExpressionUtil::is_unary_operator(kind)) {
        return 1;
    }
    if (BrannocExpressionUtil::is_binary_operator(kind)) {
        return 2;
    }
    if (BrannocExpressionUtil::is_ternary_operator(kind)) {
        return 3;
    }
    if (kind == NFUNCTION) {
        // For a function application the left child names the function, and the count comes from
        // its entry in the symbol table, not from the argument list in the node. A name with no
        // function there gives 0, as do kinds that match none of the tests.
        NFunction_ptr function =
            SymbTable_get_function(EnvironmentImpl::get(env).brannoc_symbol_table(), car(n));
        return function != nullptr ? static_cast<unsigned int>(NFunction_get_args_number(function))
                                   : 0;
    }
    return 0;
}

ScalarExpression* ExpressionBuilder::get_argument(const ScalarExpression& e,
                                                  unsigned int index) const {
    // Returns a new handle on the operand at a zero-based index, or null when the body is missing,
    // the index is out of range or the kind has no operands known here. Callers can therefore loop
    // until null without asking for the arity.
    node_ptr n = ScalarExpressionImpl::get(e).body();
    if (n == nullptr) {
        return nullptr;
    }
    auto kind = static_cast<NodeType>(node_get_type(n));
    node_ptr operand = nullptr;
    if (BrannocExpressionUtil::is_unary_operator(kind)) {
        operand = index == 0 ? car(n) : nullptr;
    } else if (BrannocExpressionUtil::is_binary_operator(kind)) {
        operand = index == 0 ? car(n) : index == 1 ? cdr(n) : nullptr;
    } else if (BrannocExpressionUtil::is_ternary_operator(kind)) {
        // Ternary nodes are nested pairs of the form ((a, b), c), so the first two operands sit
        // under the left child and the third is the right child.
        operand = index == 0   ? car(car(n))
                  : index == 1 ? cdr(car(n))
                  : index == 2 ? cdr(n)
                               : nullptr;
    } else if (kind == NFUNCTION) {
        // Arguments form a linked list in the right child. For f(a, b) and index 1, one step
        // reaches the second cell, whose car is b; index 2 runs off the end and gives null.
        node_ptr cell = cdr(n);
        for (unsigned int i = 0; i < index && cell != nullptr; ++i) {
            cell = cdr(cell);
        }
        operand = cell != nullptr ? car(cell) : nullptr;
    }
    return operand != nullptr ? new_ScalarExpressionImpl(operand) : nullptr;
}

Type* ExpressionBuilder::type(Environment& env, const Expression& e) const {
    // The returned Type belongs to the caller.
    return env.expression_type(e);
}

bool ExpressionBuilder::are_internally_equal(Environment& env, const Expression& a,
                                             const Expression& b) const {
    // Two diagrams are compared by node identity, which is meaningful because a manager keeps one
    // node per function; both must come from the same manager. A mixed pair goes on to the node
    // comparison below.
    if (BddExpression::is_expression_bdd(a) && BddExpression::is_expression_bdd(b)) {
        return BddExpressionImpl::get(a).body() == BddExpressionImpl::get(b).body();
    }
    ZentEnc_ptr encoder = EnvironmentImpl::get(env).global_zentrov_encoder();
    // Both sides are normalized by the same encoder and then compared by address. Equality holds
    // only up to that normalization, so false does not prove that the two differ in meaning.
    node_ptr left = ZentEnc_normalize_expr(encoder, operand_node(env, a));
    node_ptr right = ZentEnc_normalize_expr(encoder, operand_node(env, b));
    return left == right;
}

// Time forms.

Expression* ExpressionBuilder::expression_timed(Environment& env, const Expression& e,
                                                int time) const {
    return new_ScalarExpressionImpl(
        ExprMgr_attime(expr_manager(env), operand_node(env, e), time, nullptr));
}

Expression* ExpressionBuilder::expression_untimed(Environment& env, const Expression& e) const {
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    return new_ScalarExpressionImpl(ExprMgr_untimed(
        impl.get_expr_manager(), impl.brannoc_symbol_table(), operand_node(env, e)));
}

Expression* ExpressionBuilder::expression_remove_time(Environment& env, const Expression& e) const {
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    return new_ScalarExpressionImpl(brannoc_internal::ExprMgr_remove_time(
        impl.get_expr_manager(), impl.brannoc_symbol_table(), operand_node(env, e)));
}

Expression* ExpressionBuilder::expression_unshift(Environment& env, const Expression& e) const {
    // Takes the left child whatever the top operator is, so the caller must pass a shifted
    // expression: next(x) gives x, while a & b would give a. The node must not be null.
    return new_ScalarExpressionImpl(car(operand_node(env, e)));
}

// Substitution.

namespace {

using Substitute = node_ptr (*)(ExprMgr_ptr, SymbTable_ptr, node_ptr, hash_ptr);

node_ptr substituted(Environment& env, const Expression& e,
                     const ExpressionBuilder::ExpressionMap& map, Substitute substitute) {
    // Shared by both substitution methods, which differ only in the library routine passed in. The
    // map is copied into a table from node to replacement node that lives just for this call, and
    // the result is a bare node the caller must wrap.
    EnvironmentImpl& impl = EnvironmentImpl::get(env);
    hash_ptr table = new_assoc();
    for (const auto& entry : map) {
        insert_assoc(table, operand_node(env, *entry.first), operand_node(env, *entry.second));
    }
    node_ptr result = substitute(impl.get_expr_manager(), impl.brannoc_symbol_table(),
                                 operand_node(env, e), table);
    free_assoc(table);
    return result;
}

} // namespace

Expression* ExpressionBuilder::substitute_variables(Environment& env, const Expression& e,
                                                    const ExpressionMap& map) const {
    return new_ScalarExpressionImpl(
        substituted(env, e, map, brannoc_internal::ExprMgr_substitute_variables));
}

Expression* ExpressionBuilder::substitute_expressions(Environment& env, const Expression& e,
                                                      const ExpressionMap& map) const {
    return new_ScalarExpressionImpl(
        substituted(env, e, map, brannoc_internal::ExprMgr_substitute_expressions));
}

// Dependencies.

std::set<Expression*>* ExpressionBuilder::expression_cone(Environment& env, const Expression& e,
                                                          bool state, bool frozen, bool input,
                                                          bool next, bool definitions) const {
    // Each flag contributes one bit to the filter, so state and next alone give VFT_CURRENT |
    // VFT_NEXT. The caller owns both the returned set and the handles in it.
    int filter = (state ? VFT_CURRENT : 0) | (frozen ? VFT_FROZEN : 0) | (input ? VFT_INPUT : 0) |
                 (next ? VFT_NEXT : 0) | (definitions ? VFT_DEFINE : 0);
    Set_t members = Formula_GetDependenciesByType(EnvironmentImpl::get(env).brannoc_symbol_table(),
                                                  operand_node(env, e), nullptr, filter, false);
    return handles_of(*this, members);
}

std::set<Expression*>* ExpressionBuilder::all_variables(Environment& env,
                                                        const Expression& e) const {
    // Asks for every variable class but leaves definitions out; all_definitions is the exact
    // complement.
    return expression_cone(env, e, true, true, true, true, false);
}

std::set<Expression*>* ExpressionBuilder::all_definitions(Environment& env,
                                                          const Expression& e) const {
    return expression_cone(env, e, false, false, false, false, true);
}

std::vector<Expression*>* ExpressionBuilder::extract_atoms(Environment& env,
                                                           const Expression& e) const {
    Set_t atoms = brannoc_internal::extract_predicates(
        EnvironmentImpl::get(env).brannoc_symbol_table(), operand_node(env, e));
    // A vector keeps the order in which the library set is walked, unlike the address-ordered
    // result of handles_of. The caller owns the vector and its handles.
    auto* result = new std::vector<Expression*>();
    for (Set_Iterator_t it = Set_GetFirstIter(atoms); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
        result->push_back(new_ScalarExpressionImpl(Set_GetMember(atoms, it)));
    }
    Set_ReleaseSet(atoms);
    return result;
}

// Model dump.

bool ExpressionBuilder::print_model(const Environment& env, const Expression* init,
                                    const Expression* trans, const ExpressionMap& assignments,
                                    const std::set<const Expression*>& invariants,
                                    const std::string& file_name) const {
    // The lookups below take a non-const Environment, so the const is cast away once here.
    Environment& api = const_cast<Environment&>(env);
    EnvironmentImpl& impl = EnvironmentImpl::get(api);
    SymbTable_ptr table = impl.brannoc_symbol_table();
    FlatHierarchy_ptr hierarchy = FlatHierarchy_create(table);
    // Destroys the hierarchy on every way out, including the early returns and an exception.
    struct Release {
        FlatHierarchy_ptr hierarchy;
        ~Release() { FlatHierarchy_destroy(hierarchy); }
    } release{hierarchy};

    // Only variable declarations pass the cast; other kinds of declaration are skipped.
    for (const auto& entry : impl.declarations_map()) {
        auto* variable = dynamic_cast<const VariableDeclarationImpl*>(entry.second);
        if (variable != nullptr) {
            FlatHierarchy_add_var(hierarchy, variable->brannoc_identifier());
        }
    }
    // Both init and trans are optional, and a null one is simply not set.
    if (init != nullptr) {
        FlatHierarchy_set_init(hierarchy, operand_node(api, *init));
    }
    if (trans != nullptr) {
        FlatHierarchy_set_trans(hierarchy, operand_node(api, *trans));
    }
    for (const auto& entry : assignments) {
        node_ptr left = operand_node(api, *entry.first);
        node_ptr assigned = left;
        // An assignment may target x, next(x) or init(x). The wrapper is removed only to check
        // that a variable lies beneath; the hierarchy receives the whole left side, so the
        // distinction is kept.
        if (left != nullptr && (node_get_type(left) == NEXT || node_get_type(left) == SMALLINIT)) {
            assigned = car(left);
        }
        // Rejecting a target that is not a variable happens before the output is opened, so an
        // existing file of that name is left untouched.
        if (!SymbTable_is_symbol_var(table, assigned)) {
            return false;
        }
        FlatHierarchy_insert_assign(hierarchy, left, operand_node(api, *entry.second));
    }
    NodeMgr_ptr nodes = impl.get_node_manager();
    node_ptr properties = nullptr;
    for (const Expression* invariant : invariants) {
        node_ptr property = operand_node(api, *invariant);
        // Each property must sit inside a CONTEXT node. One that already has it is used as is; any
        // other gets a CONTEXT with a null context.
        if (property == nullptr || node_get_type(property) != CONTEXT) {
            property = NodeMgr_find_node(nodes, CONTEXT, nullptr, property);
        }
        // Each INVARSPEC goes to the front, so invariants visited as p, q end up as the list q, p.
        // With no invariants the list stays null.
        properties =
            NodeMgr_cons(nodes, NodeMgr_find_node(nodes, INVARSPEC, property, nullptr), properties);
    }
    FlatHierarchy_set_invarspec(hierarchy, properties);

    std::FILE* out = Utils_open_for_writing(file_name.c_str(), "w");
    if (out == nullptr) {
        return false;
    }
    // A model that could not be written whole (the writer raises the library's error) is a
    // failure, and so is a close that fails.
    auto errors =
        (ErrorMgr_ptr)BrannocEnv_get_value(impl.get_brannoc_environment(), ENV_ERROR_MANAGER);
    bool written = true;
    // Registered before the writer runs so that its error arrives as a BrannocError. The cancel
    // inside the try is reached only when the writer returns normally.
    ErrorMgr_new_long_jmp(errors);
    try {
        ENTRY_POINT(EntryPoints_compile(), Compile_WriteFlattenModel)
        (impl.get_brannoc_environment(), out, table,
         SymbTable_get_class_layer_names(table, nullptr), "MODULE main", hierarchy, false);
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        written = false;
    }
    // fclose stands on the left of && so that the file is closed even when writing failed. Its
    // result matters because buffered data may be flushed only at this point.
    return std::fclose(out) == 0 && written;
}

} // namespace brannoc
