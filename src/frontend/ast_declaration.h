#ifndef TARNWICK_FRONTEND_AST_DECLARATION_H
#define TARNWICK_FRONTEND_AST_DECLARATION_H

#include <cstdint>
#include <memory>
#include <vector>

#include "src/frontend/ast_expression.h"
#include "src/frontend/ast_node.h"

namespace tarnwick {

class ASTDeclaration : public ASTNode {
public:
    // A deep copy, owned by the caller; it keeps this node's parent until adopted.
    virtual std::unique_ptr<ASTDeclaration> clone() const = 0;
    // Structural equality: same class, scalars and children; locations and parents aside.
    virtual bool equals(const ASTDeclaration* other) const = 0;

protected:
    ASTDeclaration() = default;
    ASTDeclaration(const ASTDeclaration&) = default;
    ASTDeclaration& operator=(const ASTDeclaration&) = default;
};

// A typed variable: a data declaration of an atom type, or a parameter of a port type or an
// atom type (`parameter` set).
class ASTDataDeclaration : public ASTDeclaration {
public:
    enum NativeType : std::uint32_t { TYPE_NONE = 0, TYPE_FLOAT = 1, TYPE_INT = 2, TYPE_BOOL = 3 };

    // No type and not a parameter until told otherwise.
    explicit ASTDataDeclaration(ASTExpression* variable);
    ASTDataDeclaration(const ASTDataDeclaration& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTDeclaration> clone() const override;
    bool equals(const ASTDeclaration* other) const override;

    NativeType data_type() const { return data_type_; }
    const ASTExpression* variable() const { return variable_.get(); }
    bool parameter() const { return parameter_; }
    void set_data_type(NativeType data_type) { data_type_ = data_type; }
    void set_variable(ASTExpression* variable) { replace(variable_, variable); }
    void set_parameter(bool parameter) { parameter_ = parameter; }

private:
    NativeType data_type_ = TYPE_NONE;
    std::unique_ptr<ASTExpression> variable_;
    bool parameter_ = false;
};

// A named instance of a type with optional arguments: the common part of the port, component
// and connector declarations.
class ASTInstanceDeclaration : public ASTDeclaration {
public:
    bool accept(ASTVisitor& visitor) const override;

    const ASTExpression* type_name() const { return type_name_.get(); }
    const ASTExpression* declared_name() const { return declared_name_.get(); }
    // The arguments; absent when there are none.
    const ASTExpression* arguments() const { return arguments_.get(); }
    void set_type_name(ASTExpression* type_name) { replace(type_name_, type_name); }
    void set_declared_name(ASTExpression* declared_name) { replace(declared_name_, declared_name); }
    void set_arguments(ASTExpression* arguments) { replace(arguments_, arguments); }

protected:
    ASTInstanceDeclaration(ASTExpression* type_name, ASTExpression* declared_name,
                           ASTExpression* arguments);
    ASTInstanceDeclaration(const ASTInstanceDeclaration& other);

    // Same type name, declared name and arguments.
    bool same_instance(const ASTInstanceDeclaration& other) const;

private:
    std::unique_ptr<ASTExpression> type_name_;
    std::unique_ptr<ASTExpression> declared_name_;
    std::unique_ptr<ASTExpression> arguments_;
};

// A port of an atom type ("export" makes it `exported`), or a port parameter of a connector
// type (`parameter` set); the arguments are the variables the port carries.
class ASTPortDeclaration : public ASTInstanceDeclaration {
public:
    ASTPortDeclaration(ASTExpression* type_name, ASTExpression* declared_name,
                       ASTExpression* arguments);

    std::unique_ptr<ASTDeclaration> clone() const override;
    bool equals(const ASTDeclaration* other) const override;

    bool exported() const { return exported_; }
    bool parameter() const { return parameter_; }
    void set_exported(bool exported) { exported_ = exported; }
    void set_parameter(bool parameter) { parameter_ = parameter; }

private:
    bool exported_ = false;
    bool parameter_ = false;
};

// An instance declaration with nothing of its own: `Kind` is the class itself, which copies and
// compares as its own class only.
template <class Kind> class ASTPlainInstanceDeclaration : public ASTInstanceDeclaration {
public:
    ASTPlainInstanceDeclaration(ASTExpression* type_name, ASTExpression* declared_name,
                                ASTExpression* arguments)
        : ASTInstanceDeclaration(type_name, declared_name, arguments) {}

    std::unique_ptr<ASTDeclaration> clone() const override {
        return std::make_unique<Kind>(static_cast<const Kind&>(*this));
    }
    bool equals(const ASTDeclaration* other) const override {
        const auto* that = dynamic_cast<const Kind*>(other);
        return that != nullptr && same_instance(*that);
    }
};

// A component instance of a compound type.
class ASTAtomDeclaration : public ASTPlainInstanceDeclaration<ASTAtomDeclaration> {
public:
    using ASTPlainInstanceDeclaration::ASTPlainInstanceDeclaration;
};

// A connector instance of a compound type; `arguments` names the connected ports.
class ASTConnectorDeclaration : public ASTPlainInstanceDeclaration<ASTConnectorDeclaration> {
public:
    using ASTPlainInstanceDeclaration::ASTPlainInstanceDeclaration;
};

// Two or more declarations in source order.
class ASTDeclarationList : public ASTDeclaration {
public:
    ASTDeclarationList() = default;
    ASTDeclarationList(const ASTDeclarationList& other);
    ASTDeclarationList& operator=(const ASTDeclarationList& other);

    bool accept(ASTVisitor& visitor) const override;
    std::unique_ptr<ASTDeclaration> clone() const override;
    bool equals(const ASTDeclaration* other) const override;

    const std::vector<std::unique_ptr<ASTDeclaration>>& declarations() const {
        return declarations_;
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(declarations_.size()); }
    // Takes `declaration` as the last element; an absent one is ignored.
    void append(ASTDeclaration* declaration);

private:
    std::vector<std::unique_ptr<ASTDeclaration>> declarations_;
};

} // namespace tarnwick

#endif
