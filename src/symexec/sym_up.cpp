/*
 * Writes a value, or the absence of one, into the map under the logic name of an assignment
 * target. update and havoc each set one input, expression_ or havoc_, and call run, which sends
 * the target through visit to the handler for its form; both handlers end in store. The names come
 * from logic_variable_name, which SymSub uses for reading too, so both sides mean the same entry.
 * run clears the inputs after the walk, and the next call relies on that.
 */
#include "src/symexec/sym_up.h"

#include <cassert>

#include "expression_api/expression.h"
#include "expression_api/type.h"
#include "src/bip_type_system/scope.h"
#include "src/bip_type_system/symbol.h"
#include "src/bip_type_system/types.h"
#include "src/frontend/ast_expression.h"
#include "src/symexec/lval_map.h"
#include "src/symexec/sym_sub.h"

namespace tarnwick {

SymUp::SymUp(brannoc::Environment& env)
    : ASTVisitor(true, false, false, false, false, false, false), env_(env) {}

SymUp::~SymUp() {
    scope_ = nullptr;
    lval_map_ = nullptr;
    expression_ = nullptr;
    havoc_ = false;
}

void SymUp::run(const Scope& scope, LvalMap& map, const ASTExpression& target) {
    scope_ = &scope;
    lval_map_ = &map;
    const bool accept = target.accept(*this);
    assert(accept && "accept");
    (void)accept;
    // A havoc_ left set would make the next update store null in place of its value.
    scope_ = nullptr;
    lval_map_ = nullptr;
    expression_ = nullptr;
    havoc_ = false;
}

void SymUp::update(const Scope& scope, LvalMap& map, const ASTExpression& target,
                   brannoc::Expression* value) {
    expression_ = value;
    run(scope, map, target);
}

void SymUp::havoc(const Scope& scope, LvalMap& map, const ASTExpression& target) {
    havoc_ = true;
    run(scope, map, target);
}

int SymUp::visit(const ASTExpression* node) {
    assert(scope_ != nullptr && "scope_ != 0");
    assert(lval_map_ != nullptr && "lval_map_ != 0");
    assert((havoc_ || expression_ != nullptr) && "expression_ != 0");
    if (const auto* id = dynamic_cast<const ASTIdExpression*>(node)) {
        return visit_id_expression(id);
    }
    if (const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(node)) {
        return visit_qualified_id_expression(qualified);
    }
    return 0;
}

int SymUp::leave(const ASTExpression*) {
    return 2;
}

int SymUp::visit_id_expression(const ASTIdExpression* node) {
    const std::string& name = node->name()->name();
    const auto* variable = dynamic_cast<const DataVariable*>(scope_->lookup(name));
    assert(variable != nullptr && "var_bind != 0");
    const auto* component_scope = dynamic_cast<const ComponentScope*>(variable->scope());
    // A variable that belongs to no component scope is stored under its plain name.
    store(component_scope != nullptr
              ? logic_variable_name(name, component_scope->component().name(), variable->global())
              : name,
          variable_kind(*scope_, *node));
    return 2;
}

int SymUp::visit_qualified_id_expression(const ASTQualifiedIdExpression* node) {
    store(logic_variable_name(node->name()->name(), node->qualifier()->name(), true),
          variable_kind(*scope_, *node));
    return 2;
}

void SymUp::store(const std::string& name, ValueKind kind) {
    const SimpLval lval(*Symbol::symbol(name));
    // Null tells the map that the target has no value. The type is entered either way, from the
    // kind of the target and not from that of the value.
    brannoc::Expression* value = havoc_ ? nullptr : expression_;
    assert((havoc_ || value != nullptr) && "lval_expr != 0");
    lval_map_->set_type(lval.clone(), kind == ValueKind::Float
                                          ? brannoc::Type::new_real_type(env_)
                                          : brannoc::Type::new_integer_type(env_));
    lval_map_->update(lval.clone(), value);
}

} // namespace tarnwick
