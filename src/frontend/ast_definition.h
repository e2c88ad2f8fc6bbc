/*
 * Declares the nodes for the type definitions of a model, each tying a type name to the
 * declarations, places and transitions that make up the type. The abstract base lets callers clone
 * and compare a definition without knowing its class. The concrete classes own their children
 * through unique_ptr members: constructors and setters take raw pointers and become the owner, so
 * a node must not be given to two parents or deleted by the caller. Getters lend const pointers,
 * so a child is exchanged through its setter.
 */
#ifndef TARNWICK_FRONTEND_AST_DEFINITION_H
#define TARNWICK_FRONTEND_AST_DEFINITION_H

#include <memory>

#include "src/frontend/ast_declaration.h"
#include "src/frontend/ast_expression.h"
#include "src/frontend/ast_node.h"
#include "src/frontend/ast_transition.h"

namespace tarnwick {

// A type definition of a model: port, atom, connector or compound type.
class ASTDefinition : public ASTNode {
public:
    // A deep copy, owned by the caller; it keeps this node's parent until adopted.
    virtual std::unique_ptr<ASTDefinition> clone() const = 0;
    // Structural equality: same class, scalars and children; locations and parents aside.
    virtual bool equals(const ASTDefinition* other) const = 0;

protected:
    // Has to be spelled out, because the declared copy constructor suppresses the implicit default
    // constructor that the derived constructors use.
    ASTDefinition() = default;
    // Protected, so code outside the hierarchy cannot copy through a base reference and lose the
    // derived part; it has to use clone().
    ASTDefinition(const ASTDefinition&) = default;
    // Covers the base part only. The concrete classes declare no assignment, and their unique_ptr
    // members cause the implicit one to be deleted, so a definition is changed through its setters
    // or replaced by a clone.
    ASTDefinition& operator=(const ASTDefinition&) = default;
};

// A port type: a name and optional parameters. Several parameters sit in a single
// ASTDeclarationList, so one pointer is enough.
class ASTPortDefinition : public ASTDefinition {
public:
    // Both nodes must come from new and have no other owner, since the members will delete them.
    ASTPortDefinition(ASTExpression* type_name, ASTDeclaration* parameters);
    // Declaring this leaves the class without an implicit move constructor, so even a temporary is
    // deep-copied.
    ASTPortDefinition(const ASTPortDefinition& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTDefinition> clone() const override;
    bool equals(const ASTDefinition* other) const override;

    const ASTExpression* type_name() const { return type_name_.get(); }
    // Absent for a port type without parameters.
    const ASTDeclaration* parameters() const { return parameters_.get(); }
    void set_type_name(ASTExpression* type_name) { replace(type_name_, type_name); }
    void set_parameters(ASTDeclaration* parameters) { replace(parameters_, parameters); }

private:
    // Destroying the definition destroys both subtrees, and with them the nodes that the getters
    // have lent out.
    std::unique_ptr<ASTExpression> type_name_;
    std::unique_ptr<ASTDeclaration> parameters_;
};

// An atom type: variables, ports and control locations with the transitions between them. Data and
// port declarations share the type ASTDeclaration and are told apart by the member that holds
// them.
class ASTAtomDefinition : public ASTDefinition {
public:
    // Three ASTDeclaration pointers stand side by side and two ASTTransition pointers end the
    // list, so the compiler does not notice a swap; the caller must keep the order.
    ASTAtomDefinition(ASTExpression* type_name, ASTDeclaration* parameters,
                      ASTDeclaration* data_declarations, ASTDeclaration* port_declarations,
                      ASTExpression* places, ASTTransition* initial_transition,
                      ASTTransition* transitions);
    ASTAtomDefinition(const ASTAtomDefinition& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTDefinition> clone() const override;
    bool equals(const ASTDefinition* other) const override;

    // The getters lend pointers that are valid only while this definition lives and keeps that
    // child.
    const ASTExpression* type_name() const { return type_name_.get(); }
    const ASTDeclaration* parameters() const { return parameters_.get(); }
    const ASTDeclaration* data_declarations() const { return data_declarations_.get(); }
    const ASTDeclaration* port_declarations() const { return port_declarations_.get(); }
    // The control locations: one name or a list of names.
    const ASTExpression* places() const { return places_.get(); }
    // Held apart from transitions(), so code that goes through transitions() alone does not see
    // it.
    const ASTTransition* initial_transition() const { return initial_transition_.get(); }
    const ASTTransition* transitions() const { return transitions_.get(); }

    void set_type_name(ASTExpression* type_name) { replace(type_name_, type_name); }
    void set_parameters(ASTDeclaration* parameters) { replace(parameters_, parameters); }
    // Takes the same pointer type as set_port_declarations(), so only the choice of setter decides
    // the role of the declarations.
    void set_data_declarations(ASTDeclaration* data_declarations) {
        replace(data_declarations_, data_declarations);
    }
    void set_port_declarations(ASTDeclaration* port_declarations) {
        replace(port_declarations_, port_declarations);
    }
    void set_places(ASTExpression* places) { replace(places_, places); }
    void set_initial_transition(ASTTransition* initial_transition) {
        replace(initial_transition_, initial_transition);
    }
    void set_transitions(ASTTransition* transitions) { replace(transitions_, transitions); }

private:
    // The order of these members is also the order in which accept() visits and equals() compares
    // them.
    std::unique_ptr<ASTExpression> type_name_;
    std::unique_ptr<ASTDeclaration> parameters_;
    std::unique_ptr<ASTDeclaration> data_declarations_;
    std::unique_ptr<ASTDeclaration> port_declarations_;
    std::unique_ptr<ASTExpression> places_;
    std::unique_ptr<ASTTransition> initial_transition_;
    std::unique_ptr<ASTTransition> transitions_;
};

// A connector type: port parameters, the ports it defines and an optional interaction.
class ASTConnectorDefinition : public ASTDefinition {
public:
    // The interaction may be null; the other nodes become owned in the same way as for a port
    // type.
    ASTConnectorDefinition(ASTExpression* type_name, ASTDeclaration* parameters,
                           ASTExpression* defined_ports, ASTTransition* interaction);
    ASTConnectorDefinition(const ASTConnectorDefinition& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTDefinition> clone() const override;
    bool equals(const ASTDefinition* other) const override;

    const ASTExpression* type_name() const { return type_name_.get(); }
    // The port parameters: one port declaration or a list of them.
    const ASTDeclaration* parameters() const { return parameters_.get(); }
    // The names after "define".
    const ASTExpression* defined_ports() const { return defined_ports_.get(); }
    // Absent for a connector type without interaction.
    const ASTTransition* interaction() const { return interaction_.get(); }

    void set_type_name(ASTExpression* type_name) { replace(type_name_, type_name); }
    void set_parameters(ASTDeclaration* parameters) { replace(parameters_, parameters); }
    void set_defined_ports(ASTExpression* defined_ports) { replace(defined_ports_, defined_ports); }
    void set_interaction(ASTTransition* interaction) { replace(interaction_, interaction); }

private:
    std::unique_ptr<ASTExpression> type_name_;
    std::unique_ptr<ASTDeclaration> parameters_;
    std::unique_ptr<ASTExpression> defined_ports_;
    std::unique_ptr<ASTTransition> interaction_;
};

// A compound type: component instances and the connectors between them, each group held as one
// declaration or a list.
class ASTCompoundDefinition : public ASTDefinition {
public:
    // Components and connectors are both typed as ASTDeclaration, so the caller must pass the
    // components first.
    ASTCompoundDefinition(ASTExpression* type_name, ASTDeclaration* components,
                          ASTDeclaration* connectors);
    ASTCompoundDefinition(const ASTCompoundDefinition& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTDefinition> clone() const override;
    bool equals(const ASTDefinition* other) const override;

    const ASTExpression* type_name() const { return type_name_.get(); }
    const ASTDeclaration* components() const { return components_.get(); }
    const ASTDeclaration* connectors() const { return connectors_.get(); }
    void set_type_name(ASTExpression* type_name) { replace(type_name_, type_name); }
    // Leaves connectors_ as it is, so connectors that name ports of the old components have to be
    // replaced separately.
    void set_components(ASTDeclaration* components) { replace(components_, components); }
    void set_connectors(ASTDeclaration* connectors) { replace(connectors_, connectors); }

private:
    std::unique_ptr<ASTExpression> type_name_;
    std::unique_ptr<ASTDeclaration> components_;
    std::unique_ptr<ASTDeclaration> connectors_;
};

} // namespace tarnwick

#endif
