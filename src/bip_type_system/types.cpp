/*
 * Copies, compares and fills the types and bindings of the type system. Cloning a type also clones
 * its formals and their types, but the scope pointers in them are carried over unchanged, since
 * they serve as identities. Comparison descends the same way: a connector type compares its ports,
 * a port its type, a port type its parameters, down to the kind of a data type. The add methods
 * take ownership and append, and equality depends on the resulting order.
 */
#include "src/bip_type_system/types.h"

#include "src/frontend/ast.h"

namespace tarnwick {

namespace {

// Two nulls are equal, a null and a type are not. Otherwise the class of a picks the comparison.
bool equal_types(const Type* a, const Type* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->equals(*b);
}

// Formals are equal when they are the same formal: same name, same scope
// (identity) and equal types.
bool equal_formals(const Binding* a, const Binding* b) {
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return a->name() == b->name() && a->scope() == b->scope() && equal_types(a->type(), b->type());
}

// Position counts: (x, y) and (y, x) have equal sizes but fail at i = 0, where the names differ.
// The size check must come first, as the loop indexes b by the size of a.
bool equal_parameters(const std::vector<std::unique_ptr<DataVariable>>& a,
                      const std::vector<std::unique_ptr<DataVariable>>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!equal_formals(a[i].get(), b[i].get())) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<Type> clone_or_null(const Type* type) {
    return type != nullptr ? type->clone() : nullptr;
}

// A copy of the formal with a cloned type; the global flag is not copied.
std::unique_ptr<DataVariable> copy_variable(const DataVariable& variable) {
    // Keeps the scope pointer, because equal_formals would treat a formal with another scope as a
    // different one.
    return std::make_unique<DataVariable>(variable.name(), variable.scope(),
                                          clone_or_null(variable.type()));
}

std::vector<std::unique_ptr<DataVariable>>
copy_parameters(const std::vector<std::unique_ptr<DataVariable>>& parameters) {
    std::vector<std::unique_ptr<DataVariable>> copies;
    copies.reserve(parameters.size());
    for (const auto& parameter : parameters) {
        // copy_variable needs an object, so null entries are left out and the copy can be shorter
        // than its source.
        if (parameter != nullptr) {
            copies.push_back(copy_variable(*parameter));
        }
    }
    return copies;
}

} // namespace

Type::~Type() = default;

std::unique_ptr<Type> DataType::clone() const {
    return std::make_unique<DataType>(kind_);
}

bool DataType::equals(const Type& other) const {
    // The pointer form of dynamic_cast gives null for another class, which makes the result false
    // instead of throwing.
    const auto* data = dynamic_cast<const DataType*>(&other);
    return data != nullptr && data->kind_ == kind_;
}

std::unique_ptr<Type> PortType::clone() const {
    auto copy = std::make_unique<PortType>(name_);
    copy->parameters_ = copy_parameters(parameters_);
    return copy;
}

bool PortType::equals(const Type& other) const {
    const auto* port = dynamic_cast<const PortType*>(&other);
    return port != nullptr && port->name_ == name_ &&
           equal_parameters(parameters_, port->parameters_);
}

void PortType::add_parameter(std::unique_ptr<DataVariable> parameter) {
    parameters_.push_back(std::move(parameter));
}

std::unique_ptr<Type> ComponentType::clone() const {
    auto copy = std::make_unique<ComponentType>(name_);
    // equals compares the tag, so a copy without it could differ from its source.
    copy->tag_ = tag_;
    copy->parameters_ = copy_parameters(parameters_);
    return copy;
}

bool ComponentType::equals(const Type& other) const {
    const auto* component = dynamic_cast<const ComponentType*>(&other);
    return component != nullptr && component->name_ == name_ && component->tag_ == tag_ &&
           equal_parameters(parameters_, component->parameters_);
}

void ComponentType::add_parameter(std::unique_ptr<DataVariable> parameter) {
    parameters_.push_back(std::move(parameter));
}

std::unique_ptr<Type> ConnectorType::clone() const {
    auto copy = std::make_unique<ConnectorType>(name_);
    for (const auto& port : ports_) {
        if (port != nullptr) {
            // The variables of a formal port are not copied.
            copy->ports_.push_back(
                std::make_unique<Port>(port->name(), port->scope(), clone_or_null(port->type())));
        }
    }
    return copy;
}

bool ConnectorType::equals(const Type& other) const {
    const auto* connector = dynamic_cast<const ConnectorType*>(&other);
    if (connector == nullptr || connector->name_ != name_ ||
        connector->ports_.size() != ports_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < ports_.size(); ++i) {
        const Port* a = ports_[i].get();
        const Port* b = connector->ports_[i].get();
        if (a == nullptr || b == nullptr) {
            if (a != b) {
                return false;
            }
            continue;
        }
        // The carried variables count too: a port with one variable differs from the same formal
        // with none.
        if (!equal_formals(a, b) || !equal_parameters(a->variables(), b->variables())) {
            return false;
        }
    }
    return true;
}

void ConnectorType::add_port(std::unique_ptr<Port> port) {
    ports_.push_back(std::move(port));
}

Binding::~Binding() = default;

void Port::add_variable(std::unique_ptr<DataVariable> variable) {
    variables_.push_back(std::move(variable));
}

// component_scope_ is built last, so its constructor receives a component whose name, scope, type
// and empty argument list already exist.
Component::Component(std::string name, const Scope* scope, std::unique_ptr<Type> type)
    : Binding(std::move(name), scope, std::move(type)), component_scope_(*this) {}

// Defined here because destroying arguments_ needs the complete ASTExpression, which the header
// only declares.
Component::~Component() = default;

void Component::add_argument(std::unique_ptr<ASTExpression> argument) {
    arguments_.push_back(std::move(argument));
}

} // namespace tarnwick
