#ifndef TARNWICK_BIP_TYPE_SYSTEM_TYPE_CHECKER_H
#define TARNWICK_BIP_TYPE_SYSTEM_TYPE_CHECKER_H

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "src/bip_type_system/scope.h"
#include "src/bip_type_system/types.h"
#include "src/frontend/ast_visitor.h"

namespace tarnwick {

class ASTAtomDeclaration;
class ASTAtomDefinition;
class ASTBinaryExpression;
class ASTConnectorDeclaration;
class ASTConnectorDefinition;
class ASTDataDeclaration;
class ASTIdExpression;
class ASTInitialTransition;
class ASTNode;
class ASTPortDeclaration;
class ASTPortDefinition;
class ASTQualifiedIdExpression;
class ASTSingleTransition;
class ASTStatement;

// Checks a parsed BIP model and builds its global scope: one Component per
// component instance, whose scope binds the instance's data variables,
// parameters and ports. Every error is reported on the error stream as
// "file:line: error: message" and counted; the walk always goes on. The model
// is well typed when the count is 0.
class TypeChecker : public ASTVisitor {
public:
    explicit TypeChecker(std::ostream& errors);
    TypeChecker();
    TypeChecker(const TypeChecker&) = delete;
    TypeChecker& operator=(const TypeChecker&) = delete;
    ~TypeChecker() override;

    static std::unique_ptr<Scope> create_symbol_table();

    // Reports message at node and counts it.
    void error(const ASTNode& node, const std::string& message, bool use_last_line = false);

    int visit(const ASTExpression* node) override;
    int visit(const ASTStatement* node) override;
    int visit(const ASTTransition* node) override;
    int visit(const ASTDeclaration* node) override;
    int visit(const ASTDefinition* node) override;
    int visit(const ASTTranslationUnit* node) override;
    int leave(const ASTTranslationUnit* node) override;

    std::int32_t error_count() const { return error_count_; }
    // Hands the global scope over to the caller (null once taken).
    std::unique_ptr<Scope> take_scope() { return std::move(scope_); }

private:
    void check_port_type(const ASTPortDefinition& definition);
    void check_atom_type(const ASTAtomDefinition& definition);
    void check_connector_type(const ASTConnectorDefinition& definition);
    void check_connector_formal_ports(const ASTConnectorDefinition& definition,
                                      ConnectorType& type);
    bool add_formal_port(const ASTPortDeclaration& declaration, ConnectorType& type);

    void check_data_declaration(const ASTDataDeclaration& declaration);
    void check_component_declaration(const ASTAtomDeclaration& declaration);
    void check_connector_declaration(const ASTConnectorDeclaration& declaration);
    void check_connector_argument(const ASTConnectorDeclaration& declaration,
                                  const ASTQualifiedIdExpression& argument,
                                  const Type* formal_type);
    void check_port_declaration(const ASTPortDeclaration& declaration);
    bool port_type_fits(const PortType& port_type,
                        const std::vector<const ASTExpression*>& arguments);

    void check_initial_transition(const ASTInitialTransition& transition);
    void check_single_transition(const ASTSingleTransition& transition);
    void check_name(const ASTIdExpression& name);
    void check_qualified_name(const ASTQualifiedIdExpression& name);
    void check_assignment(const ASTBinaryExpression& assignment);

    // The DataType kind of a variable or of an expression (UNSPECIFIED when unknown); the
    // latter reports operands of the wrong kind.
    std::int32_t variable_kind(const ASTExpression& name) const;
    std::int32_t expression_kind(const ASTExpression* expression);
    void check_condition_type(const ASTExpression* condition, const std::string& what);
    void check_statement_types(const ASTStatement* statement);
    static bool assignable(std::int32_t target, std::int32_t value);

    void walk(const ASTNode* node);
    bool is_control_location(const std::string& name) const;
    const ComponentScope* first_instance_scope() const;
    Scope* formal_scope();

    std::unique_ptr<Scope> scope_;
    std::int32_t error_count_ = 0;
    std::ostream& errors_;
    std::vector<std::unique_ptr<PortType>> port_types_;
    const ConnectorType* temp_connector_type_ = nullptr;
    std::vector<std::unique_ptr<ConnectorType>> connector_types_;
    bool in_interaction_ = false;
    std::vector<std::unique_ptr<ComponentType>> component_types_;
    std::vector<Component*> comps_;
    const ASTAtomDefinition* temp_atom_def_ = nullptr;
    std::unordered_set<std::string> port_names_;
    std::unordered_set<std::string> connector_names_;
    std::vector<std::string> temp_control_locations_;
    const ComponentScope* current_component_scope_ = nullptr;
    bool in_atom_ = false;

    // The instances of the atom type being checked, in table order. An atom
    // type without instances is checked against a private instance of its
    // own, so that its body is checked all the same.
    std::vector<Component*> atom_instances_;
    std::unique_ptr<Component> uninstantiated_atom_;
    // One scope per formal parameter of a port type and per formal port of a
    // connector type: formals are told apart by these identities.
    std::vector<std::unique_ptr<Scope>> formal_scopes_;
    // Connector types that redeclare another; kept while an interaction may
    // refer to them.
    std::vector<std::unique_ptr<ConnectorType>> dropped_connector_types_;
};

} // namespace tarnwick

#endif
