/*
 * Resolves names and checks types over a parsed unit, writing each violation to an error stream
 * and counting it. Visiting the unit records the atom types and turns the components of the last
 * compound into instances in scope_; checking the definitions then fills the port and connector
 * type lists and binds variables and ports into the instances' scopes. Flags and a current scope
 * or connector type, set by the enclosing check, tell how a name is resolved. Guards and actions
 * are first walked for bad names and then checked for kinds, which passes over those names.
 */
#include "src/bip_type_system/type_checker.h"

#include <algorithm>
#include <iostream>
#include <unordered_set>

#include "src/frontend/ast.h"

namespace tarnwick {

namespace {

// The identifier of a plain name, or "" for any other expression.
std::string name_of(const ASTExpression* expression) {
    // A dynamic_cast of a null pointer yields null, so a missing expression takes the same path as
    // one that is no plain name. Callers rely on this and pass optional slots unchecked.
    const auto* id = dynamic_cast<const ASTIdExpression*>(expression);
    if (id == nullptr || id->name() == nullptr) {
        return "";
    }
    return id->name()->name();
}

std::string text_of(const ASTName* name) {
    return name != nullptr ? name->name() : "";
}

// The items of a slot that holds one expression or a list of them.
std::vector<const ASTExpression*> items_of(const ASTExpression* expression) {
    std::vector<const ASTExpression*> items;
    if (const auto* list = dynamic_cast<const ASTExpressionList*>(expression)) {
        for (const auto& item : list->expressions()) {
            if (item != nullptr) {
                items.push_back(item.get());
            }
        }
    } else if (expression != nullptr) {
        items.push_back(expression);
    }
    return items;
}

// A binding without a type, or with one that is no component type, is simply no instance. An
// undeclared atom type leaves such a typeless component in the scope, so a null result of the cast
// is a normal case here.
bool is_instance_of(const Binding& binding, const std::string& atom_type_name) {
    const auto* type = dynamic_cast<const ComponentType*>(binding.type());
    return type != nullptr && type->name() == atom_type_name;
}

DataType data_type_of(ASTDataDeclaration::NativeType native) {
    switch (native) {
    case ASTDataDeclaration::TYPE_FLOAT:
        return DataType(DataType::FLOAT);
    case ASTDataDeclaration::TYPE_INT:
        return DataType(DataType::INT);
    case ASTDataDeclaration::TYPE_BOOL:
        return DataType(DataType::BOOL);
    default:
        return DataType(DataType::UNSPECIFIED);
    }
}

std::int32_t kind_of(const Type* type) {
    const auto* data = dynamic_cast<const DataType*>(type);
    return data != nullptr ? data->kind() : DataType::UNSPECIFIED;
}

const Port* find_port(const ConnectorType& type, const std::string& name) {
    for (const auto& port : type.ports()) {
        if (port != nullptr && port->name() == name) {
            return port.get();
        }
    }
    return nullptr;
}

} // namespace

TypeChecker::TypeChecker(std::ostream& errors)
    : ASTVisitor(true, true, true, true, true, true, true), errors_(errors) {}

TypeChecker::TypeChecker() : TypeChecker(std::cerr) {}

TypeChecker::~TypeChecker() = default;

std::unique_ptr<Scope> TypeChecker::create_symbol_table() {
    return std::make_unique<Scope>();
}

void TypeChecker::error(const ASTNode& node, const std::string& message, bool use_last_line) {
    ++error_count_;
    errors_ << node.file_name() << ":" << (use_last_line ? node.last_line() : node.first_line())
            << ": error: " << message << std::endl;
}

// Accepting null lets the checks pass optional parts, such as a missing guard, action or else
// clause, without testing each one.
void TypeChecker::walk(const ASTNode* node) {
    if (node != nullptr) {
        node->accept(*this);
    }
}

// Formal parameters and formal ports are built with a plain Scope pointer, so their scope needs an
// owner elsewhere. formal_scopes_ holds each one through a unique_ptr, which keeps the returned
// address valid when the container grows.
Scope* TypeChecker::formal_scope() {
    formal_scopes_.push_back(std::make_unique<Scope>());
    return formal_scopes_.back().get();
}

// Plain names of a transition are resolved in the scope of the first instance.
const ComponentScope* TypeChecker::first_instance_scope() const {
    // The instances of an atom receive the same declarations, so one can stand for all when names
    // are looked up. The list was filled in table order, so its front need not be the instance
    // declared first.
    return atom_instances_.empty() ? nullptr : &atom_instances_.front()->component_scope();
}

bool TypeChecker::is_control_location(const std::string& name) const {
    return std::find(temp_control_locations_.begin(), temp_control_locations_.end(), name) !=
           temp_control_locations_.end();
}

// ---------------------------------------------------------------------------
// Translation unit and definitions

int TypeChecker::visit(const ASTTranslationUnit* unit) {
    if (scope_ == nullptr) {
        scope_ = create_symbol_table();
    }
    // Only the last compound of the unit is instantiated: with compounds A and then B, the
    // components of B become instances and those of A do not.
    const ASTCompoundDefinition* last_compound = nullptr;
    for (const auto& definition : unit->definitions()) {
        if (const auto* atom = dynamic_cast<const ASTAtomDefinition*>(definition.get())) {
            // Each atom is recorded by name alone before the components are walked, so a component
            // may name an atom type defined anywhere in the unit. Parameters are added later, to
            // the clone that each instance carries.
            component_types_.push_back(std::make_unique<ComponentType>(name_of(atom->type_name())));
        } else if (const auto* compound =
                       dynamic_cast<const ASTCompoundDefinition*>(definition.get())) {
            last_compound = compound;
        }
    }
    // Every instance exists before any atom type is checked.
    if (last_compound != nullptr) {
        walk(last_compound->components());
    }
    return 1;
}

int TypeChecker::visit(const ASTDefinition* definition) {
    if (const auto* port = dynamic_cast<const ASTPortDefinition*>(definition)) {
        check_port_type(*port);
    } else if (const auto* atom = dynamic_cast<const ASTAtomDefinition*>(definition)) {
        check_atom_type(*atom);
    } else if (const auto* connector = dynamic_cast<const ASTConnectorDefinition*>(definition)) {
        check_connector_type(*connector);
    } else if (const auto* compound = dynamic_cast<const ASTCompoundDefinition*>(definition)) {
        walk(compound->connectors());
    } else {
        error(*definition, "unknown type definition.");
    }
    return 2;
}

void TypeChecker::check_port_type(const ASTPortDefinition& definition) {
    auto port_type = std::make_unique<PortType>(name_of(definition.type_name()));
    const ASTDeclaration* parameters = definition.parameters();
    std::vector<const ASTDeclaration*> entries;
    if (const auto* list = dynamic_cast<const ASTDeclarationList*>(parameters)) {
        for (const auto& entry : list->declarations()) {
            if (entry != nullptr) {
                entries.push_back(entry.get());
            }
        }
    } else if (parameters != nullptr) {
        entries.push_back(parameters);
    }
    std::vector<std::string> parameter_names;
    for (const ASTDeclaration* entry : entries) {
        const auto* data = dynamic_cast<const ASTDataDeclaration*>(entry);
        if (data == nullptr) {
            error(definition, "wrong variable declaration in port type definition");
            continue;
        }
        std::string name = name_of(data->variable());
        if (std::find(parameter_names.begin(), parameter_names.end(), name) !=
            parameter_names.end()) {
            error(*parameters, "redeclaration of port parameters");
            break;
        }
        parameter_names.push_back(name);
        port_type->add_parameter(std::make_unique<DataVariable>(
            name, formal_scope(), data_type_of(data->data_type()).clone()));
    }
    for (const auto& known : port_types_) {
        if (known->equals(*port_type)) {
            error(definition, "redeclaration of port type");
            return;
        }
    }
    port_types_.push_back(std::move(port_type));
}

void TypeChecker::check_atom_type(const ASTAtomDefinition& definition) {
    std::string atom_name = name_of(definition.type_name());
    // The instances are collected from the top scope in table order. The cast to Component relies
    // on the type test just before it: a binding whose type is a ComponentType is a component.
    atom_instances_.clear();
    for (const auto& entry : scope_->bindings()) {
        if (is_instance_of(*entry.value, atom_name)) {
            atom_instances_.push_back(static_cast<Component*>(entry.value.get()));
        }
    }
    bool instantiated = !atom_instances_.empty();
    // An atom that no component uses is still checked, against a placeholder that is not entered
    // in scope_. The member uninstantiated_atom_ owns it, so the raw pointer in atom_instances_
    // stays valid while the body is walked.
    if (!instantiated) {
        uninstantiated_atom_ = std::make_unique<Component>(
            atom_name, scope_.get(), std::make_unique<ComponentType>(atom_name));
        atom_instances_.push_back(uninstantiated_atom_.get());
    }

    // comps_ is the list check_data_declaration binds into. Parameters are walked before the data
    // declarations, so when a variable repeats a parameter's name, the variable is the one
    // reported.
    comps_ = atom_instances_;
    walk(definition.parameters());
    walk(definition.data_declarations());
    // Arguments can be compared only now, since walking the parameters has just added them to each
    // instance's type. The placeholder has no arguments and is left out. One argument for two
    // parameters is a count error; that instance's types are then not compared, which also keeps
    // the index below in range.
    if (instantiated) {
        for (Component* instance : comps_) {
            const auto* type = static_cast<const ComponentType*>(instance->type());
            if (instance->arguments().size() != type->parameters().size()) {
                error(definition, "mismatching between atom type definition and declaration "
                                  "(number of parameters).");
                continue;
            }
            for (std::size_t i = 0; i < type->parameters().size(); ++i) {
                // A non-literal argument was reported when the component was declared, so the null
                // result of the cast skips it here. An int literal fits a float parameter, while a
                // float literal for an int parameter is reported.
                const auto* argument =
                    dynamic_cast<const ASTLiteralExpression*>(instance->arguments()[i].get());
                if (argument != nullptr && !assignable(kind_of(type->parameters()[i]->type()),
                                                       expression_kind(argument))) {
                    error(*argument, "mismatching between atom type definition and declaration "
                                     "(type of parameters).");
                }
            }
        }
    }
    comps_.clear();

    temp_atom_def_ = &definition;
    // From here on port declarations are bound and plain names are resolved as names of the atom.
    // Ports come after the data because their arguments are looked up among the variables, and
    // before the transitions, which refer to ports by name.
    in_atom_ = true;
    port_names_.clear();
    walk(definition.port_declarations());

    temp_control_locations_.clear();
    // The places are gathered before any transition is walked, since source and target locations
    // are checked against this list. A repeated place is reported and entered once.
    for (const ASTExpression* place : items_of(definition.places())) {
        if (is_control_location(name_of(place))) {
            error(*place, "redeclaration of control location.");
            continue;
        }
        temp_control_locations_.push_back(name_of(place));
    }
    // Clearing the scope before and after the transitions keeps a name from being resolved in the
    // instances of another atom. The transition checks set it once they have a guard or an action
    // to resolve.
    current_component_scope_ = nullptr;
    walk(definition.initial_transition());
    walk(definition.transitions());
    in_atom_ = false;
    current_component_scope_ = nullptr;
}

void TypeChecker::check_connector_type(const ASTConnectorDefinition& definition) {
    auto owned = std::make_unique<ConnectorType>(name_of(definition.type_name()));
    ConnectorType* connector_type = owned.get();
    // The formal ports must be in place before the interaction is checked, since names such as p.x
    // in its guard and action are looked up among them.
    check_connector_formal_ports(definition, *connector_type);

    bool redeclared = false;
    for (const auto& known : connector_types_) {
        if (known->equals(*connector_type)) {
            redeclared = true;
            break;
        }
    }
    if (redeclared) {
        error(definition, "redeclaration of connector type");
        // Connector declarations cannot find a redeclared type, but its interaction is still
        // checked and temp_connector_type_ will point at it, so the object has to be kept alive.
        dropped_connector_types_.push_back(std::move(owned));
    } else {
        connector_types_.push_back(std::move(owned));
    }

    const ASTTransition* interaction = definition.interaction();
    if (interaction == nullptr) {
        return;
    }
    const auto* strong = dynamic_cast<const ASTInteraction*>(interaction);
    if (strong == nullptr) {
        error(*interaction,
              "error in interaction definition (we only support strong synchronization).");
        return;
    }
    const ASTExpression* ports = strong->ports();
    if (ports == nullptr || !ports->equals(definition.defined_ports())) {
        error(*strong, "unknown defined interaction.");
    }
    // The flag makes plain names illegal and has bad assignments reported as part of a down
    // action. It is raised after the early returns and lowered at the end, so no path through this
    // method leaves it set.
    in_interaction_ = true;
    temp_connector_type_ = connector_type;
    walk(strong->guard());
    walk(strong->down_action());
    check_condition_type(strong->guard(), "the guard is a number");
    check_statement_types(strong->down_action());
    in_interaction_ = false;
}

void TypeChecker::check_connector_formal_ports(const ASTConnectorDefinition& definition,
                                               ConnectorType& type) {
    const ASTDeclaration* parameters = definition.parameters();
    const ASTExpression* defined = definition.defined_ports();

    const auto* list = dynamic_cast<const ASTDeclarationList*>(parameters);
    // A parameter slot that is not a list must hold one port declaration, and the defined part
    // must then be that port's plain name. Even if it is not, the port is added, so that the
    // interaction can still be checked against it.
    if (list == nullptr) {
        const auto* port = dynamic_cast<const ASTPortDeclaration*>(parameters);
        if (port == nullptr) {
            error(definition, "error in port declaration in connector type definition");
            return;
        }
        std::string port_name = name_of(port->declared_name());
        if (name_of(defined).empty() || name_of(defined) != port_name) {
            error(defined != nullptr ? static_cast<const ASTNode&>(*defined) : definition,
                  "error in defining interaction.");
        }
        add_formal_port(*port, type);
        return;
    }

    std::unordered_set<std::string> port_names;
    for (const auto& entry : list->declarations()) {
        if (entry == nullptr) {
            continue;
        }
        const auto* port = dynamic_cast<const ASTPortDeclaration*>(entry.get());
        if (port == nullptr) {
            error(definition, "error in port declaration in connector type definition");
            continue;
        }
        std::string port_name = name_of(port->declared_name());
        // A repeated name or an unknown port type ends the loop. Later parameters then reach
        // neither port_names nor the type, so a defined part that names them is reported below as
        // well.
        if (!port_names.insert(port_name).second) {
            error(*list, "redeclaration of connector parameters");
            break;
        }
        if (!add_formal_port(*port, type)) {
            break;
        }
    }

    const auto* defined_list = dynamic_cast<const ASTExpressionList*>(defined);
    if (defined_list == nullptr) {
        error(definition, "error in defining interaction.");
        return;
    }
    std::unordered_set<std::string> defined_names;
    for (const auto& name : defined_list->expressions()) {
        if (name == nullptr) {
            continue;
        }
        if (dynamic_cast<const ASTIdExpression*>(name.get()) == nullptr) {
            error(*defined_list, "error in defining in interaction.");
            continue;
        }
        std::string defined_name = name_of(name.get());
        // The name must be a declared parameter and must not have been listed before. For
        // parameters p and q, the list p, r, p reports r as unknown and the second p as repeated.
        if (port_names.count(defined_name) == 0) {
            error(*name, "error in defining interaction.");
        } else if (!defined_names.insert(defined_name).second) {
            error(*defined_list, "error in interaction definition (redeclaration of ports).");
        }
    }
}

// Appends the formal port of declaration to type; false after reporting an
// unknown port type.
bool TypeChecker::add_formal_port(const ASTPortDeclaration& declaration, ConnectorType& type) {
    std::string type_name = name_of(declaration.type_name());
    for (const auto& port_type : port_types_) {
        if (port_type->name() == type_name) {
            type.add_port(std::make_unique<Port>(name_of(declaration.declared_name()),
                                                 formal_scope(), port_type->clone()));
            return true;
        }
    }
    error(declaration, "unknown reference to the port type");
    return false;
}

// ---------------------------------------------------------------------------
// Declarations

int TypeChecker::visit(const ASTDeclaration* declaration) {
    if (const auto* data = dynamic_cast<const ASTDataDeclaration*>(declaration)) {
        check_data_declaration(*data);
    } else if (const auto* component = dynamic_cast<const ASTAtomDeclaration*>(declaration)) {
        check_component_declaration(*component);
    } else if (const auto* connector = dynamic_cast<const ASTConnectorDeclaration*>(declaration)) {
        check_connector_declaration(*connector);
    } else if (const auto* port = dynamic_cast<const ASTPortDeclaration*>(declaration)) {
        check_port_declaration(*port);
    } else if (const auto* list = dynamic_cast<const ASTDeclarationList*>(declaration)) {
        for (const auto& entry : list->declarations()) {
            walk(entry.get());
        }
    }
    return 2;
}

void TypeChecker::check_data_declaration(const ASTDataDeclaration& declaration) {
    std::string name = name_of(declaration.variable());
    DataType type = data_type_of(declaration.data_type());
    // One declaration is bound once in each instance, with its own DataVariable and its own cloned
    // type, so no two scopes share an object. The lookup comes first because add_binding requires
    // a name that is not bound yet.
    for (Component* instance : comps_) {
        ComponentScope& instance_scope = instance->component_scope();
        if (instance_scope.lookup(name) != nullptr) {
            error(declaration, "redeclaration of variable (or parameter).");
            continue;
        }
        instance_scope.add_binding(
            std::make_unique<DataVariable>(name, &instance_scope, type.clone()));
        // A parameter exists twice: as a variable in the instance's scope and as a formal entry in
        // the instance's own component type, whose entries check_atom_type compares with the
        // arguments. The cast holds because comps_ contains only components that passed
        // is_instance_of, or the placeholder built with a ComponentType.
        if (declaration.parameter()) {
            auto* component_type = static_cast<ComponentType*>(instance->type());
            component_type->add_parameter(
                std::make_unique<DataVariable>(name, &instance_scope, type.clone()));
        }
    }
}

void TypeChecker::check_component_declaration(const ASTAtomDeclaration& declaration) {
    std::string type_name = name_of(declaration.type_name());
    std::string instance_name = name_of(declaration.declared_name());

    std::unique_ptr<Type> type;
    // An unknown type name leaves type null. The component is still built and, if its name is
    // free, bound, so that its arguments are checked and connectors that name it can find it.
    for (const auto& component_type : component_types_) {
        if (component_type->name() == type_name) {
            type = component_type->clone();
            break;
        }
    }
    auto component = std::make_unique<Component>(instance_name, scope_.get(), std::move(type));
    for (const ASTExpression* argument : items_of(declaration.arguments())) {
        // Arguments give the initial values of the parameters: only literals.
        if (dynamic_cast<const ASTLiteralExpression*>(argument) == nullptr) {
            error(*argument, "illegal component parameter found (only literals are allowed).");
        }
        // An illegal argument is kept too, so that the later comparison with the number of
        // parameters is not thrown off and adds no second error.
        component->add_argument(argument->clone());
    }
    if (component->type() == nullptr) {
        error(declaration, "undeclared atom component type.");
    }
    if (scope_->lookup(instance_name) != nullptr) {
        error(declaration, "redeclaration of atom component.");
        return;
    }
    scope_->add_binding(std::move(component));
}

void TypeChecker::check_connector_declaration(const ASTConnectorDeclaration& declaration) {
    std::string type_name = name_of(declaration.type_name());
    // formal_type stays null when the connector type is unknown or has no first port. The
    // arguments are checked even so, and each one that names an existing port is then reported as
    // a type mismatch.
    const Type* formal_type = nullptr;
    bool type_found = false;
    for (const auto& connector_type : connector_types_) {
        if (connector_type->name() == type_name) {
            type_found = true;
            if (!connector_type->ports().empty() && connector_type->ports()[0] != nullptr) {
                formal_type = connector_type->ports()[0]->type();
            }
            break;
        }
    }
    if (!type_found) {
        error(declaration, "connector type not found.");
    }

    std::string connector_name = name_of(declaration.declared_name());
    if (!connector_names_.insert(connector_name).second) {
        error(declaration, "redeclaration of connector name.");
    }

    const ASTExpression* arguments = declaration.arguments();
    if (const auto* single = dynamic_cast<const ASTQualifiedIdExpression*>(arguments)) {
        check_connector_argument(declaration, *single, formal_type);
        return;
    }
    const auto* list = dynamic_cast<const ASTExpressionList*>(arguments);
    if (list == nullptr) {
        error(declaration, "illegal connector parameter found.");
        return;
    }
    std::unordered_set<std::string> components;
    for (const auto& entry : list->expressions()) {
        if (entry == nullptr) {
            continue;
        }
        const auto* argument = dynamic_cast<const ASTQualifiedIdExpression*>(entry.get());
        if (argument == nullptr) {
            error(declaration, "illegal connector parameter found.");
            continue;
        }
        std::string component = text_of(argument->qualifier());
        // Only the qualifier goes into the set: a.p with b.p is accepted, while a.p with a.q is
        // reported. The repeated argument still has its own port checked below.
        if (!components.insert(component).second) {
            error(declaration, "illegal connector parameter found (connecting ports from the "
                               "same component).");
        }
        check_connector_argument(declaration, *argument, formal_type);
    }
}

void TypeChecker::check_connector_argument(const ASTConnectorDeclaration& declaration,
                                           const ASTQualifiedIdExpression& argument,
                                           const Type* formal_type) {
    const auto* component =
        dynamic_cast<const Component*>(scope_->lookup(text_of(argument.qualifier())));
    if (component == nullptr) {
        error(declaration, "illegal connector parameter found (component name not found).");
        return;
    }
    const Binding* port = component->component_scope().lookup(text_of(argument.name()));
    if (port == nullptr) {
        error(declaration, "illegal connector parameter found (port name not found).");
        return;
    }
    if (formal_type == nullptr || port->type() == nullptr || !formal_type->equals(*port->type())) {
        error(declaration, "illegal connector parameter found (port type mismatches).");
    }
}

void TypeChecker::check_port_declaration(const ASTPortDeclaration& declaration) {
    // Ports are bound only while check_atom_type has raised in_atom_. The formal ports of
    // connector types are handled by check_connector_formal_ports and must not be bound here. The
    // test for an empty list protects the call to front().
    if (!in_atom_ || atom_instances_.empty()) {
        return;
    }
    const ComponentScope& reference = atom_instances_.front()->component_scope();
    std::vector<const ASTExpression*> arguments = items_of(declaration.arguments());

    std::string type_name = name_of(declaration.type_name());
    const PortType* fitting = nullptr;
    for (const auto& port_type : port_types_) {
        // port_type_fits reports errors and marks variables as global, so it must run only for a
        // type of the right name; the order of the two tests matters. The first type that fits is
        // taken.
        if (port_type->name() == type_name && port_type_fits(*port_type, arguments)) {
            fitting = port_type.get();
            break;
        }
    }
    if (fitting == nullptr) {
        error(declaration, "unknown port type (or parameter error).");
        return;
    }
    std::string port_name = name_of(declaration.declared_name());
    // The name is recorded before the clash with a variable is tested, so transitions that use a
    // port rejected by that later test are not reported as well. A port refused above for its type
    // was not recorded, and transitions naming it are reported.
    if (!port_names_.insert(port_name).second) {
        error(declaration, "redeclaration of port name.");
        return;
    }
    if (reference.lookup(port_name) != nullptr) {
        error(declaration, "used name (we assume variables and ports use different names. "
                           "Please rename the port or variable to avoid conflicts).");
        return;
    }
    // Each instance gets its own port and its own clone of the port type. The arguments are looked
    // up again in that instance's scope, so a port refers to the data of its own instance.
    // Arguments that are no variable there are left out.
    for (Component* instance : atom_instances_) {
        ComponentScope& instance_scope = instance->component_scope();
        auto port = std::make_unique<Port>(port_name, &instance_scope, fitting->clone());
        for (const ASTExpression* argument : arguments) {
            const auto* variable =
                dynamic_cast<const DataVariable*>(instance_scope.lookup(name_of(argument)));
            if (variable != nullptr) {
                port->add_variable(std::make_unique<DataVariable>(
                    variable->name(), variable->scope(),
                    variable->type() != nullptr ? variable->type()->clone() : nullptr));
            }
        }
        instance_scope.add_binding(std::move(port));
    }
}

// A port type fits when its parameter count is the argument count and, with
// arguments, at least one argument is a variable of its parameter's type. Every
// variable passed that way becomes global in every instance.
bool TypeChecker::port_type_fits(const PortType& port_type,
                                 const std::vector<const ASTExpression*>& arguments) {
    // Besides ruling out the type, this test keeps the index into parameters() in range in the
    // loop below.
    if (port_type.parameters().size() != arguments.size()) {
        return false;
    }
    if (arguments.empty()) {
        return true;
    }
    const ComponentScope& reference = atom_instances_.front()->component_scope();
    bool fits = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = name_of(arguments[i]);
        const Binding* binding = reference.lookup(name);
        if (binding == nullptr) {
            error(*arguments[i], "unknown variable.");
            continue;
        }
        const auto* variable = dynamic_cast<const DataVariable*>(binding);
        const DataVariable* parameter = port_type.parameters()[i].get();
        if (variable == nullptr || variable->type() == nullptr || parameter->type() == nullptr ||
            !variable->type()->equals(*parameter->type())) {
            continue;
        }
        fits = true;
        for (Component* instance : atom_instances_) {
            if (auto* passed =
                    dynamic_cast<DataVariable*>(instance->component_scope().lookup(name))) {
                passed->set_global(true);
            }
        }
    }
    return fits;
}

// ---------------------------------------------------------------------------
// Transitions, statements and expressions

int TypeChecker::visit(const ASTTransition* transition) {
    if (const auto* initial = dynamic_cast<const ASTInitialTransition*>(transition)) {
        check_initial_transition(*initial);
    } else if (const auto* single = dynamic_cast<const ASTSingleTransition*>(transition)) {
        check_single_transition(*single);
    } else if (const auto* list = dynamic_cast<const ASTTransitionList*>(transition)) {
        for (const auto& entry : list->transitions()) {
            walk(entry.get());
        }
    }
    return 2;
}

void TypeChecker::check_initial_transition(const ASTInitialTransition& transition) {
    if (!is_control_location(name_of(transition.to_location()))) {
        error(transition, "undefined initial control location.");
    }
    // The scope has to be set before the walk, which looks plain names up in it. The kind check
    // comes last because it relies on the walk having reported the names that cannot be resolved.
    if (transition.action() != nullptr) {
        current_component_scope_ = first_instance_scope();
        walk(transition.action());
        check_statement_types(transition.action());
    }
}

void TypeChecker::check_single_transition(const ASTSingleTransition& transition) {
    if (!is_control_location(name_of(transition.from_location())) ||
        !is_control_location(name_of(transition.to_location()))) {
        error(transition, "undefined source or target control location.");
    }
    // An internal transition is exempt from naming a port. For the others only names recorded
    // while this atom's ports were walked count, since the set is cleared for each atom.
    if (!transition.internal() && port_names_.count(name_of(transition.port())) == 0) {
        error(transition, "undeclared of port name.");
    }
    if (transition.guard() != nullptr || transition.action() != nullptr) {
        current_component_scope_ = first_instance_scope();
        walk(transition.guard());
        walk(transition.action());
        check_condition_type(transition.guard(), "the guard is a number");
        check_statement_types(transition.action());
    }
}

int TypeChecker::visit(const ASTStatement* statement) {
    if (const auto* expression = dynamic_cast<const ASTExpressionStatement*>(statement)) {
        walk(expression->expression());
    } else if (const auto* conditional = dynamic_cast<const ASTIfStatement*>(statement)) {
        walk(conditional->condition());
        walk(conditional->then_clause());
        walk(conditional->else_clause());
    } else if (const auto* compound = dynamic_cast<const ASTCompoundStatement*>(statement)) {
        for (const auto& entry : compound->statements()) {
            walk(entry.get());
        }
    }
    return 2;
}

int TypeChecker::visit(const ASTExpression* expression) {
    if (const auto* name = dynamic_cast<const ASTIdExpression*>(expression)) {
        check_name(*name);
    } else if (const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(expression)) {
        check_qualified_name(*qualified);
    } else if (const auto* unary = dynamic_cast<const ASTUnaryExpression*>(expression)) {
        walk(unary->operand());
    } else if (const auto* binary = dynamic_cast<const ASTBinaryExpression*>(expression)) {
        // The left side of an assignment is a target and not a value, so it goes through
        // check_assignment; the left side of any other operator is walked as an ordinary operand.
        // The right side is walked in both cases.
        if (binary->bin_operator() == ASTBinaryExpression::OP_ASSIGN) {
            check_assignment(*binary);
        } else {
            walk(binary->left());
        }
        walk(binary->right());
    } else if (const auto* list = dynamic_cast<const ASTExpressionList*>(expression)) {
        for (const auto& entry : list->expressions()) {
            walk(entry.get());
        }
    }
    return 2;
}

void TypeChecker::check_name(const ASTIdExpression& name) {
    // The two flags say where the name stands. In an interaction only port variables such as p.x
    // are allowed, so a plain name is an error without any lookup. In an atom it must be a
    // variable of the current scope, and a null scope counts as a failed lookup. Outside both,
    // nothing is reported.
    if (in_interaction_) {
        error(name, "illegal expression in the down action.");
    } else if (in_atom_) {
        const Binding* binding = current_component_scope_ != nullptr
                                     ? current_component_scope_->lookup(name_of(&name))
                                     : nullptr;
        if (binding == nullptr) {
            error(name, "undeclared variable.");
        } else if (dynamic_cast<const DataVariable*>(binding) == nullptr) {
            // A port has no value to read or write.
            error(name, "illegal expression in the transition.");
        }
    }
}

void TypeChecker::check_qualified_name(const ASTQualifiedIdExpression& name) {
    // Transitions use plain names only, so any qualified name is rejected there. Elsewhere p.x
    // needs p among the formal ports of the connector type being checked and x among the
    // parameters of p's port type.
    if (in_atom_) {
        error(name, "illegal expression in the transition.");
        return;
    }
    const Port* port = temp_connector_type_ != nullptr
                           ? find_port(*temp_connector_type_, text_of(name.qualifier()))
                           : nullptr;
    if (port == nullptr) {
        error(name, "undeclared port.");
        return;
    }
    const auto* port_type = dynamic_cast<const PortType*>(port->type());
    std::string variable = text_of(name.name());
    bool found = port_type != nullptr &&
                 std::any_of(port_type->parameters().begin(), port_type->parameters().end(),
                             [&](const auto& parameter) {
                                 return parameter != nullptr && parameter->name() == variable;
                             });
    if (!found) {
        error(name, "undeclared variable (port type error or variable undefined).");
    }
}

// Only a variable can be assigned: a plain name in a transition, a port
// variable p.x in a down action. The names themselves are checked as anywhere
// else; any other left side is reported once.
void TypeChecker::check_assignment(const ASTBinaryExpression& assignment) {
    const ASTExpression* left = assignment.left();
    if (dynamic_cast<const ASTIdExpression*>(left) != nullptr ||
        dynamic_cast<const ASTQualifiedIdExpression*>(left) != nullptr) {
        walk(left);
        return;
    }
    // The left side may be missing, in which case the assignment itself gives the position. An
    // illegal left side is not walked, so names inside it bring no further errors: (a + b) = 1 is
    // reported once.
    const ASTNode& at = left != nullptr ? static_cast<const ASTNode&>(*left) : assignment;
    if (in_interaction_) {
        error(at, "illegal expression in the down action.");
    } else if (in_atom_) {
        error(at, "illegal expression in the transition.");
    }
}

// ---------------------------------------------------------------------------
// Types of guards and actions. An expression has the kind of a DataType: int and float operands
// make numbers (float when either is), comparisons and connectives make bool. A name the walk has
// already reported has no kind (UNSPECIFIED) and raises no further error.

namespace {

bool is_number(std::int32_t kind) {
    return kind == DataType::INT || kind == DataType::FLOAT;
}

// The default stands for BOOL: this is asked only about kinds that assignable has rejected, and
// assignable lets UNSPECIFIED pass.
const char* kind_name(std::int32_t kind) {
    switch (kind) {
    case DataType::FLOAT:
        return "a float";
    case DataType::INT:
        return "an int";
    default:
        return "a bool";
    }
}

} // namespace

// Follows the rules of check_name and check_qualified_name but returns UNSPECIFIED where those
// report an error, so a bad name is not reported again. Anything that is not a name, such as a
// literal on the left of an assignment, also has no kind here.
std::int32_t TypeChecker::variable_kind(const ASTExpression& name) const {
    if (const auto* id = dynamic_cast<const ASTIdExpression*>(&name)) {
        if (in_interaction_ || current_component_scope_ == nullptr) {
            return DataType::UNSPECIFIED;
        }
        const Binding* binding = current_component_scope_->lookup(name_of(id));
        return kind_of(binding != nullptr ? binding->type() : nullptr);
    }
    const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(&name);
    if (qualified == nullptr || in_atom_ || temp_connector_type_ == nullptr) {
        return DataType::UNSPECIFIED;
    }
    const Port* port = find_port(*temp_connector_type_, text_of(qualified->qualifier()));
    const auto* port_type = port != nullptr ? dynamic_cast<const PortType*>(port->type()) : nullptr;
    if (port_type == nullptr) {
        return DataType::UNSPECIFIED;
    }
    for (const auto& parameter : port_type->parameters()) {
        if (parameter != nullptr && parameter->name() == text_of(qualified->name())) {
            return kind_of(parameter->type());
        }
    }
    return DataType::UNSPECIFIED;
}

// Works from the bottom up: the operands give their kinds and errors first, then the operator is
// judged. For 1 + 2.5 < x with a bool x, the sum is FLOAT, the comparison is reported because of
// x, and the result is still BOOL.
std::int32_t TypeChecker::expression_kind(const ASTExpression* expression) {
    if (expression == nullptr) {
        return DataType::UNSPECIFIED;
    }
    if (const auto* literal = dynamic_cast<const ASTLiteralExpression*>(expression)) {
        switch (literal->literal_type()) {
        case ASTLiteralExpression::LIT_FLOAT:
            return DataType::FLOAT;
        case ASTLiteralExpression::LIT_INT:
            return DataType::INT;
        default:
            return DataType::BOOL;
        }
    }
    if (const auto* unary = dynamic_cast<const ASTUnaryExpression*>(expression)) {
        const std::int32_t operand = expression_kind(unary->operand());
        if (unary->un_operator() == ASTUnaryExpression::OP_NOT) {
            // The result is BOOL even after an error, so !3 && b with a bool b gives one error and
            // not two.
            if (operand != DataType::UNSPECIFIED && operand != DataType::BOOL) {
                error(*unary, "type mismatch in expression (the operand of ! is a number).");
            }
            return DataType::BOOL;
        }
        if (operand == DataType::BOOL) {
            error(*unary, "type mismatch in expression (the operand of - is a bool).");
            return DataType::UNSPECIFIED;
        }
        return operand;
    }
    const auto* binary = dynamic_cast<const ASTBinaryExpression*>(expression);
    if (binary == nullptr) {
        return variable_kind(*expression);
    }
    const std::int32_t left = expression_kind(binary->left());
    const std::int32_t right = expression_kind(binary->right());
    const bool known = left != DataType::UNSPECIFIED && right != DataType::UNSPECIFIED;
    switch (binary->bin_operator()) {
    case ASTBinaryExpression::OP_AND:
    case ASTBinaryExpression::OP_OR:
        // Each side is judged by itself, so a number is reported even when the kind of the other
        // side is unknown.
        if ((left != DataType::UNSPECIFIED && left != DataType::BOOL) ||
            (right != DataType::UNSPECIFIED && right != DataType::BOOL)) {
            error(*binary, "type mismatch in expression (an operand of a connective is a number).");
        }
        return DataType::BOOL;
    case ASTBinaryExpression::OP_EQ:
    case ASTBinaryExpression::OP_NE:
        // Int and float may be compared with each other, and bool with bool; only a mix is
        // reported, as in b == 1 for a bool b. One unknown side is enough to leave the question
        // open.
        if (known && is_number(left) != is_number(right)) {
            error(*binary, "type mismatch in expression (a bool is compared with a number).");
        }
        return DataType::BOOL;
    case ASTBinaryExpression::OP_GE:
    case ASTBinaryExpression::OP_GT:
    case ASTBinaryExpression::OP_LE:
    case ASTBinaryExpression::OP_LT:
        if (left == DataType::BOOL || right == DataType::BOOL) {
            error(*binary, "type mismatch in expression (an operand of an ordering is a bool).");
        }
        return DataType::BOOL;
    case ASTBinaryExpression::OP_ASSIGN:
        return DataType::UNSPECIFIED;
    default:
        // The bool test precedes the test of known, so b + y is reported for a bool b even if y
        // could not be resolved. Returning no kind then keeps the enclosing expression from
        // reporting the same cause. Otherwise 1 + 2 stays INT and 1 + 2.5 becomes FLOAT.
        if (left == DataType::BOOL || right == DataType::BOOL) {
            error(*binary,
                  "type mismatch in expression (an operand of an arithmetic operator is a bool).");
            return DataType::UNSPECIFIED;
        }
        if (!known) {
            return DataType::UNSPECIFIED;
        }
        return left == DataType::FLOAT || right == DataType::FLOAT ? DataType::FLOAT
                                                                   : DataType::INT;
    }
}

void TypeChecker::check_condition_type(const ASTExpression* condition, const std::string& what) {
    // A missing condition has no kind and passes, as does a name already reported. With an int x,
    // the guard x + 1 is an INT and gives an error, while x > 1 is a BOOL and does not.
    const std::int32_t kind = expression_kind(condition);
    if (condition != nullptr && is_number(kind)) {
        error(*condition, "type mismatch in expression (" + what + ").");
    }
}

void TypeChecker::check_statement_types(const ASTStatement* statement) {
    if (const auto* expression = dynamic_cast<const ASTExpressionStatement*>(statement)) {
        const auto* assignment = dynamic_cast<const ASTBinaryExpression*>(expression->expression());
        if (assignment == nullptr || assignment->bin_operator() != ASTBinaryExpression::OP_ASSIGN) {
            expression_kind(expression->expression());
            return;
        }
        // The target is read with variable_kind, which reports nothing, because the walk has
        // already judged the left side. For a bool b, b = 1 yields "an int value is assigned to a
        // bool variable". An illegal left side has no kind, and assignable lets it pass.
        const std::int32_t value = expression_kind(assignment->right());
        const std::int32_t target = assignment->left() != nullptr
                                        ? variable_kind(*assignment->left())
                                        : DataType::UNSPECIFIED;
        if (!assignable(target, value)) {
            error(*assignment, std::string("type mismatch in assignment (") + kind_name(value) +
                                   " value is assigned to " + kind_name(target) + " variable).");
        }
    } else if (const auto* conditional = dynamic_cast<const ASTIfStatement*>(statement)) {
        check_condition_type(conditional->condition(),
                             "the condition of an if statement is a number");
        check_statement_types(conditional->then_clause());
        check_statement_types(conditional->else_clause());
    } else if (const auto* compound = dynamic_cast<const ASTCompoundStatement*>(statement)) {
        for (const auto& entry : compound->statements()) {
            check_statement_types(entry.get());
        }
    }
}

// An int value widens to a float variable; nothing else changes kind.
bool TypeChecker::assignable(std::int32_t target, std::int32_t value) {
    // An unknown kind on either side fits, so a name reported earlier does not cause a second
    // error. Among known kinds FLOAT takes INT, INT does not take FLOAT, and BOOL mixes with
    // neither.
    if (target == DataType::UNSPECIFIED || value == DataType::UNSPECIFIED) {
        return true;
    }
    return target == value || (target == DataType::FLOAT && value == DataType::INT);
}

int TypeChecker::leave(const ASTTranslationUnit* unit) {
    const ASTExpression* target = unit->target();
    if (target == nullptr) {
        return 1;
    }
    // Each state has the form instance.location. A malformed state or an unknown component ends
    // the check of that state only; the remaining states are still examined.
    for (const ASTExpression* state : items_of(target)) {
        const auto* qualified = dynamic_cast<const ASTQualifiedIdExpression*>(state);
        if (qualified == nullptr) {
            // A target state names a control location of a component instance.
            error(*target, "unknown control location in the target state specification.");
            continue;
        }
        const Binding* component = scope_->lookup(text_of(qualified->qualifier()));
        if (component == nullptr) {
            error(*target, "unknown component in the target state specification.");
            continue;
        }
        const auto* type = dynamic_cast<const ComponentType*>(component->type());
        // A component without a type was reported at its declaration, so its location is passed
        // over.
        if (type == nullptr) {
            continue;
        }
        std::string location = text_of(qualified->name());
        // The places are read again from the definitions because temp_control_locations_ holds
        // only those of the atom checked last. The instance's type name selects the definition:
        // for a state c.s with c of type A, s must be among the places of A.
        for (const auto& definition : unit->definitions()) {
            const auto* atom = dynamic_cast<const ASTAtomDefinition*>(definition.get());
            if (atom == nullptr || atom->places() == nullptr ||
                name_of(atom->type_name()) != type->name()) {
                continue;
            }
            std::vector<const ASTExpression*> places = items_of(atom->places());
            if (std::none_of(places.begin(), places.end(), [&](const ASTExpression* place) {
                    return name_of(place) == location;
                })) {
                error(*target, "unknown control location in the target state specification.");
            }
        }
    }
    return 1;
}

} // namespace tarnwick
