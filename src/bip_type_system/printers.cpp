// Text forms of the type system: types, bindings, scopes and symbols.
#include <ostream>

#include "src/bip_type_system/scope.h"
#include "src/bip_type_system/symbol.h"
#include "src/bip_type_system/types.h"

namespace tarnwick {

namespace {

// A binding may lack a type, as a component does when its atom type is undeclared. Nothing is
// written then, and the stream comes back so that the caller can go on chaining.
std::ostream& print_optional_type(std::ostream& out, const Type* type) {
    return type != nullptr ? type->print_type(out) : out;
}

} // namespace

std::ostream& DataType::print_type(std::ostream& out) const {
    switch (kind_) {
    case FLOAT:
        return out << "float";
    case INT:
        return out << "int";
    case BOOL:
        return out << "bool";
    default:
        return out << "unspecified type";
    }
}

std::ostream& PortType::print_type(std::ostream& out) const {
    return out << "port type " << name_;
}

std::ostream& ComponentType::print_type(std::ostream& out) const {
    return out << "atomic type " << name_;
}

std::ostream& ConnectorType::print_type(std::ostream& out) const {
    return out << "connector type " << name_;
}

std::ostream& DataVariable::print_binding(std::ostream& out) const {
    out << (global_ ? "global " : "local ") << "variable " << name() << " : ";
    return print_optional_type(out, type());
}

std::ostream& Port::print_binding(std::ostream& out) const {
    out << "port " << name() << " : ";
    return print_optional_type(out, type());
}

// Printing is recursive: the scope operator prints each binding, and a component prints its own
// scope through that same operator. The nesting ends at variables and ports, which hold no scope
// to print.
std::ostream& Component::print_binding(std::ostream& out) const {
    out << "component " << name() << " : ";
    print_optional_type(out, type()) << std::endl;
    out << "-- BEGIN component scope --" << std::endl;
    out << component_scope_;
    return out << "-- END component scope --" << std::endl;
}

std::ostream& operator<<(std::ostream& out, const Type& type) {
    return type.print_type(out);
}

std::ostream& operator<<(std::ostream& out, const Binding& binding) {
    return binding.print_binding(out);
}

std::ostream& operator<<(std::ostream& out, const Scope& scope) {
    out << "BEGIN SCOPE" << std::endl << "===========" << std::endl;
    // This follows table order, not the insertion order of names(), so a change to the hash or the
    // bucket counts reorders the output.
    for (const auto& entry : scope.bindings()) {
        if (entry.value == nullptr) {
            continue;
        }
        out << entry.key << " --> " << std::endl << "--------------" << std::endl;
        // A component's text already ends with a line break, so the one added here leaves a blank
        // line after it; variables and ports just get their line ended.
        entry.value->print_binding(out) << std::endl;
    }
    return out << "END SCOPE" << std::endl << "=========" << std::endl;
}

std::ostream& operator<<(std::ostream& out, const Symbol& symbol) {
    return out << symbol.name();
}

} // namespace tarnwick
