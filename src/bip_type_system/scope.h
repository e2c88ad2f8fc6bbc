#ifndef TARNWICK_BIP_TYPE_SYSTEM_SCOPE_H
#define TARNWICK_BIP_TYPE_SYSTEM_SCOPE_H

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "src/bip_type_system/name_table.h"

namespace tarnwick {

class Binding;
class Component;

// Maps names to the bindings it owns. Only this scope is searched by lookup:
// scopes are not chained.
class Scope {
public:
    using BindingTable = NameTable<std::unique_ptr<Binding>>;

    Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    virtual ~Scope();

    // Takes the binding and binds its name. A binding with an empty name is
    // not stored and is handed back; otherwise the result is null. Binding a
    // name twice is a broken invariant: callers look the name up first.
    std::unique_ptr<Binding> add_binding(std::unique_ptr<Binding> binding);

    // The binding of name in this scope, or null.
    Binding* lookup(const std::string& name) const;

    // The bindings in table order.
    const BindingTable& bindings() const { return bindings_; }
    // The bound names in insertion order.
    const std::vector<std::string>& names() const { return names_; }
    const std::string& name() const { return name_; }

private:
    BindingTable bindings_;
    std::vector<std::string> names_;
    std::string name_;
};

// The scope of one component instance: its data variables, parameters and
// ports.
class ComponentScope : public Scope {
public:
    explicit ComponentScope(Component& component) : component_(component) {}

    Component& component() const { return component_; }

private:
    Component& component_;
};

std::ostream& operator<<(std::ostream& out, const Scope& scope);

} // namespace tarnwick

#endif
