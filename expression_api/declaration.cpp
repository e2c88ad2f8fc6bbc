/*
 * Turns declared and defined names into library nodes and carries out the deep copying of
 * declarations. A name is parsed, resolved in the symbol table and, on the first request for its
 * expression, cached; later requests read the cache.
 */
#include "expression_api/declaration.h"

#include "core/compile/symb_table/ResolveSymbol.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/utils/error_mgr.h"
#include "expression_api/environment.h"
#include "expression_api/expression_builder.h"
#include "expression_api/internal.h"
#include "expression_api/manager.h"

namespace brannoc {

// Each cache deletes its own expression, so a copy needs a clone. An empty cache stays empty in
// the copy and is filled on demand.
IdentifierCache::IdentifierCache(const IdentifierCache& other)
    : expression_(other.expression_ != nullptr ? other.expression_->clone() : nullptr) {}

IdentifierCache::~IdentifierCache() {
    delete expression_;
}

node_ptr IdentifierCache::brannoc_identifier(const std::string& name) const {
    EnvironmentImpl& env = *Manager::environment();
    if (expression_ != nullptr) {
        if (ScalarExpression::is_expression_scalar(expression_)) {
            return ScalarExpressionImpl::get(expression_)->body();
        }
        // The scalar handle is only a temporary wrapper: the node taken from it is shared and
        // stays valid after the delete.
        Expression* scalar = BddExpressionImpl::get(expression_)->to_scalar(env);
        node_ptr body = ScalarExpressionImpl::get(scalar)->body();
        delete scalar;
        return body;
    }
    node_ptr parsed = nullptr;
    // A non-zero status and a null tree both count as a failed parse.
    if (env.read_simple_expression_from_string(name.c_str(), &parsed) != 0 || parsed == nullptr) {
        ErrorMgr_ptr errors =
            (ErrorMgr_ptr)BrannocEnv_get_value(env.get_brannoc_environment(), ENV_ERROR_MANAGER);
        ErrorMgr_internal_error(errors, "cannot parse the declared name \"%s\"", name.c_str());
    }
    // The parser puts an outer node around the expression; car steps inside it to reach the name
    // itself.
    ResolveSymbol_ptr resolved =
        SymbTable_resolve_symbol(env.brannoc_symbol_table(), car(parsed), nullptr);
    node_ptr identifier = ResolveSymbol_get_resolved_name(resolved);
    // Resolving reads the tree, so it is freed only after the resolved name has been fetched.
    brannoc_internal::free_parse_tree(env.get_node_manager(), parsed);
    return identifier;
}

const Expression* IdentifierCache::identifier_expression(const std::string& name) const {
    if (expression_ == nullptr) {
        expression_ =
            ExpressionBuilder::get_instance().new_ScalarExpressionImpl(brannoc_identifier(name));
    }
    return expression_;
}

// The base copies the name and result type. The argument types are cloned here because both
// objects delete theirs.
UIFDeclaration::UIFDeclaration(const UIFDeclaration& other) : Declaration(other) {
    for (const Type* type : other.arguments_) {
        arguments_.push_back(type->clone());
    }
}

UIFDeclaration::~UIFDeclaration() {
    for (Type* type : arguments_) {
        delete type;
    }
}

UIFDeclaration& UIFDeclaration::add_argument_type(Type* type) {
    if (type != nullptr) {
        arguments_.push_back(type);
    }
    return *this;
}

Definition* Definition::clone() const {
    // The cast holds only while every Definition object is a DefinitionImpl; another subclass
    // would need its own way to clone.
    return new DefinitionImpl(*static_cast<const DefinitionImpl*>(this));
}

} // namespace brannoc
