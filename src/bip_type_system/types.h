#ifndef TARNWICK_BIP_TYPE_SYSTEM_TYPES_H
#define TARNWICK_BIP_TYPE_SYSTEM_TYPES_H

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "src/bip_type_system/scope.h"

namespace tarnwick {

class ASTExpression;
class DataVariable;
class Port;

// The type of a binding. Every type has exactly one owner and is copied with
// clone.
class Type {
public:
    virtual std::unique_ptr<Type> clone() const = 0;
    // Structural equality; false for a type of another class.
    virtual bool equals(const Type& other) const = 0;
    virtual std::ostream& print_type(std::ostream& out) const = 0;
    virtual ~Type();
};

// clone() with the static type kept.
template <class T> std::unique_ptr<T> clone_of(const T& type) {
    return std::unique_ptr<T>(static_cast<T*>(type.clone().release()));
}

class DataType : public Type {
public:
    static constexpr std::int32_t UNSPECIFIED = 0;
    static constexpr std::int32_t FLOAT = 1;
    static constexpr std::int32_t INT = 2;
    static constexpr std::int32_t BOOL = 3;

    explicit DataType(std::int32_t kind) : kind_(kind) {}

    std::unique_ptr<Type> clone() const override;
    bool equals(const Type& other) const override;
    std::ostream& print_type(std::ostream& out) const override;

    std::int32_t kind() const { return kind_; }

private:
    std::int32_t kind_;
};

class PortType : public Type {
public:
    explicit PortType(std::string name) : name_(std::move(name)) {}

    std::unique_ptr<Type> clone() const override;
    bool equals(const Type& other) const override;
    std::ostream& print_type(std::ostream& out) const override;

    const std::string& name() const { return name_; }
    // The formal data parameters, in declaration order.
    const std::vector<std::unique_ptr<DataVariable>>& parameters() const { return parameters_; }
    void add_parameter(std::unique_ptr<DataVariable> parameter);

private:
    std::string name_;
    std::vector<std::unique_ptr<DataVariable>> parameters_;
};

class ComponentType : public Type {
public:
    explicit ComponentType(std::string name) : name_(std::move(name)) {}

    std::unique_ptr<Type> clone() const override;
    bool equals(const Type& other) const override;
    std::ostream& print_type(std::ostream& out) const override;

    // The atom type's name.
    const std::string& name() const { return name_; }
    std::int32_t tag() const { return tag_; }
    // The atom type's parameters, in declaration order.
    const std::vector<std::unique_ptr<DataVariable>>& parameters() const { return parameters_; }
    void add_parameter(std::unique_ptr<DataVariable> parameter);

private:
    std::string name_;
    std::int32_t tag_ = 0;
    std::vector<std::unique_ptr<DataVariable>> parameters_;
};

class ConnectorType : public Type {
public:
    explicit ConnectorType(std::string name) : name_(std::move(name)) {}

    std::unique_ptr<Type> clone() const override;
    bool equals(const Type& other) const override;
    std::ostream& print_type(std::ostream& out) const override;

    const std::string& name() const { return name_; }
    // The formal ports, in declaration order.
    const std::vector<std::unique_ptr<Port>>& ports() const { return ports_; }
    void add_port(std::unique_ptr<Port> port);

private:
    std::string name_;
    std::vector<std::unique_ptr<Port>> ports_;
};

// What a name stands for in a scope. The scope is the one the binding belongs
// to, or the scope the type checker made for a formal parameter or port; the
// latter is gone with the checker and is then only compared as an identity.
class Binding {
public:
    Binding(std::string name, const Scope* scope, std::unique_ptr<Type> type)
        : name_(std::move(name)), scope_(scope), type_(std::move(type)) {}
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    virtual std::ostream& print_binding(std::ostream& out) const = 0;
    virtual ~Binding();

    const std::string& name() const { return name_; }
    const Scope* scope() const { return scope_; }
    // May be null.
    const Type* type() const { return type_.get(); }
    Type* type() { return type_.get(); }

private:
    std::string name_;
    const Scope* scope_;
    std::unique_ptr<Type> type_;
};

class DataVariable : public Binding {
public:
    DataVariable(std::string name, const Scope* scope, std::unique_ptr<Type> type)
        : Binding(std::move(name), scope, std::move(type)) {}

    std::ostream& print_binding(std::ostream& out) const override;

    // Set for a component variable that some port of the component carries.
    bool global() const { return global_; }
    void set_global(bool global) { global_ = global; }

private:
    bool global_ = false;
};

class Port : public Binding {
public:
    Port(std::string name, const Scope* scope, std::unique_ptr<Type> type)
        : Binding(std::move(name), scope, std::move(type)) {}

    std::ostream& print_binding(std::ostream& out) const override;

    // Copies of the component variables the port carries, in argument order.
    const std::vector<std::unique_ptr<DataVariable>>& variables() const { return variables_; }
    void add_variable(std::unique_ptr<DataVariable> variable);

private:
    std::vector<std::unique_ptr<DataVariable>> variables_;
};

// A component instance, with the scope of its variables, parameters and ports.
class Component : public Binding {
public:
    Component(std::string name, const Scope* scope, std::unique_ptr<Type> type);
    ~Component() override;

    std::ostream& print_binding(std::ostream& out) const override;

    // Clones of the literal arguments of the instance declaration, in order.
    const std::vector<std::unique_ptr<ASTExpression>>& arguments() const { return arguments_; }
    void add_argument(std::unique_ptr<ASTExpression> argument);

    ComponentScope& component_scope() { return component_scope_; }
    const ComponentScope& component_scope() const { return component_scope_; }

private:
    std::vector<std::unique_ptr<ASTExpression>> arguments_;
    ComponentScope component_scope_;
};

std::ostream& operator<<(std::ostream& out, const Type& type);
std::ostream& operator<<(std::ostream& out, const Binding& binding);

} // namespace tarnwick

#endif
