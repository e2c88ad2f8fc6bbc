/*
 * Builds, deep-copies, visits and compares the four kinds of type definition: port, atom,
 * connector and compound. A constructor takes raw child pointers into owning members and then
 * adopts them; clone() goes through the copy constructor, which copies the children and adopts the
 * copies. accept() hands walk() a callback that visits the children in member order, and equals()
 * checks the class first and then the children in that same order. A child added to a class has to
 * be added to its constructors, accept() and equals() alike, while clone() follows by itself.
 */
#include "src/frontend/ast_definition.h"

#include "src/frontend/ast_tree.h"

namespace tarnwick {

using ast_tree::copy_child;
using ast_tree::same_child;
using ast_tree::walk;
using ast_tree::walk_child;

// ASTPortDefinition

ASTPortDefinition::ASTPortDefinition(ASTExpression* type_name, ASTDeclaration* parameters)
    : type_name_(type_name), parameters_(parameters) {
    // The initializer list has already made the members the owners, so the raw pointers still name
    // live nodes here.
    adopt(type_name);
    // Null for a port type without parameters, so adopt() is also called with an absent child.
    adopt(parameters);
}

// A copied child still names the old definition as its parent until the adopt() calls in the body
// link it to this one.
ASTPortDefinition::ASTPortDefinition(const ASTPortDefinition& other)
    : ASTDefinition(other), type_name_(copy_child(other.type_name_)),
      parameters_(copy_child(other.parameters_)) {
    adopt(type_name_.get());
    adopt(parameters_.get());
}

bool ASTPortDefinition::accept(ASTVisitor& visitor) const {
    // The && stops at the first child whose walk returns false: if type_name_ gives false,
    // parameters_ is not visited and walk() receives false.
    return walk<ASTDefinition>(visitor, this, [&] {
        return walk_child(visitor, type_name_) && walk_child(visitor, parameters_);
    });
}

std::unique_ptr<ASTDefinition> ASTPortDefinition::clone() const {
    // Copies by the concrete class, so the result keeps its type behind the base pointer; a class
    // derived from this one would need its own clone() to avoid being cut down to its port part.
    return std::make_unique<ASTPortDefinition>(*this);
}

bool ASTPortDefinition::equals(const ASTDefinition* other) const {
    // The cast gives null both for a null `other` and for a definition of a different class, so
    // either one compares unequal before a child is touched.
    const auto* that = dynamic_cast<const ASTPortDefinition*>(other);
    return that != nullptr && same_child(type_name_, that->type_name_) &&
           same_child(parameters_, that->parameters_);
}

// ASTAtomDefinition

ASTAtomDefinition::ASTAtomDefinition(ASTExpression* type_name, ASTDeclaration* parameters,
                                     ASTDeclaration* data_declarations,
                                     ASTDeclaration* port_declarations, ASTExpression* places,
                                     ASTTransition* initial_transition, ASTTransition* transitions)
    : type_name_(type_name), parameters_(parameters), data_declarations_(data_declarations),
      port_declarations_(port_declarations), places_(places),
      initial_transition_(initial_transition), transitions_(transitions) {
    // All seven children are adopted, in member order; one left out would be owned by this node
    // without being linked to it.
    adopt(type_name);
    adopt(parameters);
    adopt(data_declarations);
    adopt(port_declarations);
    adopt(places);
    adopt(initial_transition);
    adopt(transitions);
}

ASTAtomDefinition::ASTAtomDefinition(const ASTAtomDefinition& other)
    : ASTDefinition(other), type_name_(copy_child(other.type_name_)),
      parameters_(copy_child(other.parameters_)),
      data_declarations_(copy_child(other.data_declarations_)),
      port_declarations_(copy_child(other.port_declarations_)), places_(copy_child(other.places_)),
      initial_transition_(copy_child(other.initial_transition_)),
      transitions_(copy_child(other.transitions_)) {
    // Adopts the members and not the children of `other`, which still belong to the source and
    // must keep their parent.
    adopt(type_name_.get());
    adopt(parameters_.get());
    adopt(data_declarations_.get());
    adopt(port_declarations_.get());
    adopt(places_.get());
    adopt(initial_transition_.get());
    adopt(transitions_.get());
}

bool ASTAtomDefinition::accept(ASTVisitor& visitor) const {
    return walk<ASTDefinition>(visitor, this, [&] {
        // Data and port declarations come before places and transitions, so a visitor reaches the
        // declared variables and ports before the transitions.
        return walk_child(visitor, type_name_) && walk_child(visitor, parameters_) &&
               walk_child(visitor, data_declarations_) && walk_child(visitor, port_declarations_) &&
               walk_child(visitor, places_) && walk_child(visitor, initial_transition_) &&
               walk_child(visitor, transitions_);
    });
}

std::unique_ptr<ASTDefinition> ASTAtomDefinition::clone() const {
    return std::make_unique<ASTAtomDefinition>(*this);
}

bool ASTAtomDefinition::equals(const ASTDefinition* other) const {
    const auto* that = dynamic_cast<const ASTAtomDefinition*>(other);
    // The name is compared first, so two atom types with different names are told apart before
    // their larger declaration and transition subtrees are compared.
    return that != nullptr && same_child(type_name_, that->type_name_) &&
           same_child(parameters_, that->parameters_) &&
           same_child(data_declarations_, that->data_declarations_) &&
           same_child(port_declarations_, that->port_declarations_) &&
           same_child(places_, that->places_) &&
           same_child(initial_transition_, that->initial_transition_) &&
           same_child(transitions_, that->transitions_);
}

// ASTConnectorDefinition

ASTConnectorDefinition::ASTConnectorDefinition(ASTExpression* type_name, ASTDeclaration* parameters,
                                               ASTExpression* defined_ports,
                                               ASTTransition* interaction)
    : type_name_(type_name), parameters_(parameters), defined_ports_(defined_ports),
      interaction_(interaction) {
    adopt(type_name);
    adopt(parameters);
    adopt(defined_ports);
    // Null for a connector type without interaction.
    adopt(interaction);
}

// A unique_ptr cannot be copied, so each member gets a copy of its own; without this constructor
// the class would not be copyable and clone() would not compile.
ASTConnectorDefinition::ASTConnectorDefinition(const ASTConnectorDefinition& other)
    : ASTDefinition(other), type_name_(copy_child(other.type_name_)),
      parameters_(copy_child(other.parameters_)), defined_ports_(copy_child(other.defined_ports_)),
      interaction_(copy_child(other.interaction_)) {
    adopt(type_name_.get());
    adopt(parameters_.get());
    adopt(defined_ports_.get());
    adopt(interaction_.get());
}

bool ASTConnectorDefinition::accept(ASTVisitor& visitor) const {
    return walk<ASTDefinition>(visitor, this, [&] {
        // If parameters_ gives false, for example, defined_ports_ and interaction_ are both
        // skipped.
        return walk_child(visitor, type_name_) && walk_child(visitor, parameters_) &&
               walk_child(visitor, defined_ports_) && walk_child(visitor, interaction_);
    });
}

std::unique_ptr<ASTDefinition> ASTConnectorDefinition::clone() const {
    return std::make_unique<ASTConnectorDefinition>(*this);
}

bool ASTConnectorDefinition::equals(const ASTDefinition* other) const {
    const auto* that = dynamic_cast<const ASTConnectorDefinition*>(other);
    // Two connector types that differ only in their interaction pass the first three comparisons
    // and fail on the last.
    return that != nullptr && same_child(type_name_, that->type_name_) &&
           same_child(parameters_, that->parameters_) &&
           same_child(defined_ports_, that->defined_ports_) &&
           same_child(interaction_, that->interaction_);
}

// ASTCompoundDefinition

ASTCompoundDefinition::ASTCompoundDefinition(ASTExpression* type_name, ASTDeclaration* components,
                                             ASTDeclaration* connectors)
    : type_name_(type_name), components_(components), connectors_(connectors) {
    adopt(type_name);
    adopt(components);
    adopt(connectors);
}

// The copy shares no child with `other`, so either definition can be changed or destroyed without
// affecting the other.
ASTCompoundDefinition::ASTCompoundDefinition(const ASTCompoundDefinition& other)
    : ASTDefinition(other), type_name_(copy_child(other.type_name_)),
      components_(copy_child(other.components_)), connectors_(copy_child(other.connectors_)) {
    adopt(type_name_.get());
    adopt(components_.get());
    adopt(connectors_.get());
}

bool ASTCompoundDefinition::accept(ASTVisitor& visitor) const {
    return walk<ASTDefinition>(visitor, this, [&] {
        // Components are visited before connectors, so a visitor meets the instances before the
        // connectors that join their ports.
        return walk_child(visitor, type_name_) && walk_child(visitor, components_) &&
               walk_child(visitor, connectors_);
    });
}

std::unique_ptr<ASTDefinition> ASTCompoundDefinition::clone() const {
    return std::make_unique<ASTCompoundDefinition>(*this);
}

bool ASTCompoundDefinition::equals(const ASTDefinition* other) const {
    const auto* that = dynamic_cast<const ASTCompoundDefinition*>(other);
    // Parents play no part in the result, so a definition still equals its clone after the clone
    // has been adopted elsewhere.
    return that != nullptr && same_child(type_name_, that->type_name_) &&
           same_child(components_, that->components_) && same_child(connectors_, that->connectors_);
}

} // namespace tarnwick
