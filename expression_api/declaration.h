/*
 * Defines the objects that pair a name with a type or an expression, and the cache that gives each
 * of them its library identifier. They own what they point to and copy it deeply, so a clone can
 * outlive the object it came from. The Impl classes add the cache and forward their identifier
 * calls to it with their own name.
 */
#ifndef EXPRESSION_API_DECLARATION_H
#define EXPRESSION_API_DECLARATION_H

#include "expression_api/expression.h"
#include "expression_api/type.h"

#include <string>
#include <vector>

namespace brannoc {

// A declared name and its type; the type is owned.
class Declaration {
public:
    // Takes over the type, which must not be null, because copying the declaration calls clone()
    // on it.
    Declaration(const std::string& name, Type* type) : name_(name), type_(type) {}
    Declaration(const Declaration& other) : name_(other.name_), type_(other.type_->clone()) {}
    // Assignment is disabled because a memberwise one would leave two declarations deleting the
    // same type.
    Declaration& operator=(const Declaration&) = delete;

    const std::string& name() const { return name_; }
    const Type* type() const { return type_; }

    // The expression of the name, lent: it lives as long as the declaration.
    virtual const Expression* identifier_expression() const = 0;
    // Returns a new object that the caller must delete.
    virtual Declaration* clone() const = 0;
    virtual ~Declaration() { delete type_; }

private:
    std::string name_;
    Type* type_;
};

// A state or input data variable.
class VariableDeclaration : public Declaration {
public:
    using Declaration::Declaration;
};

// The library node and cached expression of a declared or defined name.
class IdentifierCache {
public:
    IdentifierCache() = default;
    IdentifierCache(const IdentifierCache& other);
    IdentifierCache& operator=(const IdentifierCache&) = delete;
    ~IdentifierCache();

    // Parses and resolves the name on each call until identifier_expression() has filled the
    // cache; after that the name argument no longer matters. A cache must therefore be used with
    // one name only.
    node_ptr brannoc_identifier(const std::string& name) const;
    const Expression* identifier_expression(const std::string& name) const;

private:
    // Owned, and null until the first identifier_expression() call. It is mutable so that const
    // declarations can fill it.
    mutable Expression* expression_ = nullptr;
};

class VariableDeclarationImpl : public VariableDeclaration {
public:
    using VariableDeclaration::VariableDeclaration;

    node_ptr brannoc_identifier() const { return cache_.brannoc_identifier(name()); }
    const Expression* identifier_expression() const override {
        return cache_.identifier_expression(name());
    }
    // The implicit copy constructor is enough here, since the base clones the type and the cache
    // clones its expression.
    Declaration* clone() const override { return new VariableDeclarationImpl(*this); }

private:
    IdentifierCache cache_;
};

// An uninterpreted function; the declared type is its result type.
class UIFDeclaration : public Declaration {
public:
    using ArgumentTypes = std::vector<Type*>;

    using Declaration::Declaration;
    UIFDeclaration(const UIFDeclaration& other);
    ~UIFDeclaration() override;

    // Takes over the type; null is ignored.
    UIFDeclaration& add_argument_type(Type* type);
    // Counts only the types that were kept: after adding two types and one null, the arity is 2.
    size_t arity() const { return arguments_.size(); }
    ArgumentTypes::const_iterator arg_type_begin() const { return arguments_.begin(); }
    ArgumentTypes::const_iterator arg_type_end() const { return arguments_.end(); }

private:
    // Owned, in the order in which they were added, which is also the order of the parameters in
    // the function's signature.
    ArgumentTypes arguments_;
};

class UIFDeclarationImpl : public UIFDeclaration {
public:
    using UIFDeclaration::UIFDeclaration;

    node_ptr brannoc_identifier() const { return cache_.brannoc_identifier(name()); }
    const Expression* identifier_expression() const override {
        return cache_.identifier_expression(name());
    }
    Declaration* clone() const override { return new UIFDeclarationImpl(*this); }

private:
    IdentifierCache cache_;
};

// A named expression; the definition keeps its own copy of the expression.
class Definition {
public:
    // Clones the expression, so the caller keeps ownership of the one passed in and may free it
    // afterwards.
    Definition(const std::string& name, const Expression& expression)
        : name_(name), expression_(expression.clone()) {}
    Definition(const Definition& other)
        : name_(other.name_), expression_(other.expression_->clone()) {}
    Definition& operator=(const Definition&) = delete;

    const std::string& name() const { return name_; }
    const Expression* expression() const { return expression_; }
    // Not virtual, and defined in the source file because it needs the complete DefinitionImpl.
    Definition* clone() const;

    virtual const Expression* identifier_expression() const = 0;
    virtual ~Definition() { delete expression_; }

private:
    std::string name_;
    Expression* expression_;
};

class DefinitionImpl : public Definition {
public:
    using Definition::Definition;

    node_ptr brannoc_identifier() const { return cache_.brannoc_identifier(name()); }
    const Expression* identifier_expression() const override {
        return cache_.identifier_expression(name());
    }

private:
    IdentifierCache cache_;
};

} // namespace brannoc

#endif
