/*
 * Implements the scalar and BDD handles and the operations on sets that own their elements. Clones
 * and conversions come from the ExpressionBuilder singleton, so handles of one node share an
 * identifier and count as one set element. A scalar handle only points at its node, while a BDD
 * handle holds a reference that its destructor gives back through the builder. Printing and
 * diagram management use the global Manager environment; conversions use the one passed in.
 */
#include "expression_api/expression.h"

#include "core/compile/compile_booleanize.h"
#include "core/enc/bdd/BddEnc.h"
#include "expression_api/environment.h"
#include "expression_api/expression_builder.h"
#include "expression_api/internal.h"
#include "expression_api/manager.h"
#include "quarl/mm.h"
#include "quarl/quarl.h"

#include <cassert>
#include <sstream>

namespace brannoc {

size_t Expression::hash_code() const {
    // The builder assigns the identifier after construction, so a handle made without it still has
    // 0 and fails the assertion.
    assert(id_ > 0);
    return id_;
}

bool ScalarExpression::is_expression_scalar(const Expression& expression) {
    return dynamic_cast<const ScalarExpression*>(&expression) != nullptr;
}

bool ScalarExpression::is_expression_scalar(const Expression* expression) {
    return dynamic_cast<const ScalarExpression*>(expression) != nullptr;
}

bool BddExpression::is_expression_bdd(const Expression& expression) {
    return dynamic_cast<const BddExpression*>(&expression) != nullptr;
}

bool BddExpression::is_expression_bdd(const Expression* expression) {
    return dynamic_cast<const BddExpression*>(expression) != nullptr;
}

// Scalar handles.

Expression* ScalarExpressionImpl::clone() const {
    return ExpressionBuilder::get_instance().new_ScalarExpressionImpl(body_);
}

void ScalarExpressionImpl::print(std::ostream& out) const {
    brannoc_internal::print_node_to_stream(Manager::environment()->get_brannoc_environment(), out,
                                           body_);
}

std::string ScalarExpressionImpl::to_string() const {
    std::ostringstream text;
    print(text);
    return text.str();
}

// Nodes are hash-consed, so comparing pointers is enough. The kind is tested first because get
// casts without a check.
bool ScalarExpressionImpl::equals(const Expression& other) const {
    return is_expression_scalar(other) && get(other).body_ == body_;
}

size_t ScalarExpressionImpl::size() const {
    return brannoc_internal::node_size(body_);
}

size_t ScalarExpressionImpl::tree_size() const {
    return brannoc_internal::node_tree_size(body_);
}

BddExpression* ScalarExpressionImpl::to_bdd(const Environment& env) const {
    // bdd_encoder is not const, as asking for an encoder can commit pending symbols, so constness
    // is cast away.
    EnvironmentImpl& impl = const_cast<EnvironmentImpl&>(EnvironmentImpl::get(env));
    if (!Compile_is_expr_booleanizable(impl.brannoc_symbol_table(), body_, true, nullptr)) {
        return nullptr;
    }
    bdd_ptr result = BddEnc_expr_to_bdd(impl.bdd_encoder(), body_, nullptr);
    return ExpressionBuilder::get_instance().new_BddExpressionImpl(result);
}

const ScalarExpressionImpl& ScalarExpressionImpl::get(const Expression& expression) {
    return static_cast<const ScalarExpressionImpl&>(expression);
}

const ScalarExpressionImpl* ScalarExpressionImpl::get(const Expression* expression) {
    return static_cast<const ScalarExpressionImpl*>(expression);
}

// BDD handles.

BddExpressionImpl::~BddExpressionImpl() {
    ExpressionBuilder::get_instance().dispose_BddExpressionImpl(body_);
}

Expression* BddExpressionImpl::clone() const {
    // The clone needs a reference of its own; without bdd_dup two handles would give back the same
    // one.
    return ExpressionBuilder::get_instance().new_BddExpressionImpl(bdd_dup(body_));
}

void BddExpressionImpl::print(std::ostream& out) const {
    out << to_string();
}

std::string BddExpressionImpl::to_string() const {
    int flag = 0;
    char* text = Quarl_PrintMintermString(DDMgr_get_dd_manager(get_manager()), body_, &flag);
    if (text == nullptr) {
        return std::string();
    }
    std::string result(text);
    // The text was allocated by the library, so it is copied and then released with MMfree.
    MMfree(text);
    return result;
}

// A diagram is canonical within its manager, so equal functions have one node.
bool BddExpressionImpl::equals(const Expression& other) const {
    return is_expression_bdd(other) && get(other).body_ == body_;
}

size_t BddExpressionImpl::size() const {
    return static_cast<size_t>(::bdd_size(get_manager(), body_));
}

// Fixed at 0 for a diagram, whatever its size.
size_t BddExpressionImpl::tree_size() const {
    return 0;
}

ScalarExpression* BddExpressionImpl::to_scalar(const Environment& env) const {
    EnvironmentImpl& impl = const_cast<EnvironmentImpl&>(EnvironmentImpl::get(env));
    node_ptr expression = BddEnc_bdd_to_expr(impl.bdd_encoder(), body_);
    return ExpressionBuilder::get_instance().new_ScalarExpressionImpl(expression);
}

size_t BddExpressionImpl::bdd_size() const {
    return size();
}

// Counts over the given number of variables: the function x has 1 minterm over one variable and 4
// over three.
double BddExpressionImpl::count_minterm(unsigned long variables) const {
    return bdd_count_minterm(get_manager(), body_, static_cast<int>(variables));
}

DDMgr_ptr BddExpressionImpl::get_manager() const {
    return Manager::environment()->get_dd_manager();
}

const BddExpressionImpl& BddExpressionImpl::get(const Expression& expression) {
    return static_cast<const BddExpressionImpl&>(expression);
}

const BddExpressionImpl* BddExpressionImpl::get(const Expression* expression) {
    return static_cast<const BddExpressionImpl*>(expression);
}

// Printing and sets.

std::ostream& operator<<(std::ostream& out, const Expression& expression) {
    expression.print(out);
    return out;
}

std::ostream& operator<<(std::ostream& out, const ExpressionSet& set) {
    out << "{";
    const char* separator = "";
    for (const Expression* element : set) {
        out << separator << *element;
        separator = ", ";
    }
    return out << "}";
}

void set_union(ExpressionSet& a, const ExpressionSet& b) {
    for (Expression* element : b) {
        // Only missing elements are cloned, so b keeps its own handles: with identifiers {1, 2} in
        // a and {2, 3} in b, a gains a clone of 3.
        if (a.count(element) == 0) {
            a.insert(element->clone());
        }
    }
}

void set_intersection(ExpressionSet& a, const ExpressionSet& b) {
    for (auto it = a.begin(); it != a.end();) {
        if (b.count(*it) == 0) {
            // The set a owns the handle. Erasing by iterator does not call the comparator, so the
            // deleted handle is not read again.
            delete *it;
            it = a.erase(it);
        } else {
            ++it;
        }
    }
}

void set_difference(ExpressionSet& a, const ExpressionSet& b) {
    for (auto it = a.begin(); it != a.end();) {
        if (b.count(*it) != 0) {
            delete *it;
            it = a.erase(it);
        } else {
            ++it;
        }
    }
}

void set_union_move(ExpressionSet& a, ExpressionSet& b) {
    for (Expression* element : b) {
        // Ownership moves to a; when a already has the identifier, the duplicate from b is
        // deleted. The sets must not share handles, or a would keep a deleted pointer.
        if (!a.insert(element).second) {
            delete element;
        }
    }
    b.clear();
}

ExpressionSet* set_copy(const ExpressionSet& a) {
    ExpressionSet* copy = new ExpressionSet();
    for (Expression* element : a) {
        // Clones keep their identifiers and arrive in ascending order, so the end is the right
        // hint.
        copy->insert(copy->end(), element->clone());
    }
    return copy;
}

void set_clear(ExpressionSet& a) {
    for (Expression* element : a) {
        delete element;
    }
    a.clear();
}

// Empties the set but leaves the set object itself to the caller; a must not be null.
void set_clear(ExpressionSet* a) {
    set_clear(*a);
}

} // namespace brannoc
