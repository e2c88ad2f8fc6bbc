/*
 * Declares the abstract type interface that callers of the expression API work with, and its
 * implementation over a library symbol type. Callers get a Type from one of the static factories
 * or from clone, both of which return a raw pointer that the caller has to delete. The
 * implementation holds one symbol type, answers the queries from it and settles its release in the
 * destructor.
 */
#ifndef EXPRESSION_API_TYPE_H
#define EXPRESSION_API_TYPE_H

#include "core/utils/handles.h"

#include <ostream>
#include <string>
#include <vector>

namespace brannoc {

class Environment;

// The type of a variable, function or expression of the model.
class Type {
public:
    virtual Type* clone() const = 0;
    virtual void print(std::ostream& out) const = 0;
    virtual std::string to_string() const = 0;
    virtual bool equals(const Type& other) const = 0;
    virtual bool is_signed_word() const = 0;
    virtual bool is_unsigned_word() const = 0;
    virtual bool is_boolean() const = 0;
    virtual bool is_real() const = 0;
    virtual bool is_integer() const = 0;
    virtual bool is_enumeration() const = 0;
    virtual bool is_range() const = 0;
    virtual bool is_error() const = 0;
    // -1 for a type that is not a word.
    virtual int get_word_width() const = 0;
    virtual int calculate_type_size() const = 0;
    // Virtual, so that deleting through a Type pointer reaches the TypeImpl destructor, which
    // releases the symbol type.
    virtual ~Type() = default;

    static Type* new_real_type(Environment& env);
    static Type* new_integer_type(Environment& env);
    static Type* new_boolean_type(Environment& env);
    static Type* new_enumeration_type(Environment& env, const std::vector<std::string>& names);
    static Type* new_range_type(Environment& env, int low, int high);
    static Type* new_signed_word_type(Environment& env, int width);
    static Type* new_unsigned_word_type(Environment& env, int width);

protected:
    // Construction and copying are reserved for derived classes, because copying through the base
    // would lose the symbol type. Use clone for a copy behind a Type pointer.
    Type() = default;
    Type(const Type&) = default;
    Type& operator=(const Type&) = default;
};

std::ostream& operator<<(std::ostream& out, const Type& type);

// A type over a library symbol type.
class TypeImpl : public Type {
public:
    // Takes over the symbol type; shared symbol types stay the library's.
    explicit TypeImpl(SymbType_ptr type) : type_(type) {}
    ~TypeImpl() override;
    // Two wrappers holding the same unshared symbol type would both destroy it, so plain copies
    // are ruled out.
    TypeImpl(const TypeImpl&) = delete;
    TypeImpl& operator=(const TypeImpl&) = delete;

    Type* clone() const override;
    void print(std::ostream& out) const override;
    std::string to_string() const override;
    bool equals(const Type& other) const override;
    bool is_signed_word() const override;
    bool is_unsigned_word() const override;
    bool is_boolean() const override;
    bool is_real() const override;
    bool is_integer() const override;
    bool is_enumeration() const override;
    bool is_range() const override;
    bool is_error() const override;
    int get_word_width() const override;
    int calculate_type_size() const override;

    // The pointer is lent, not given away: the wrapper still destroys an unshared symbol type at
    // the end of its life.
    SymbType_ptr get_brannoc_type() const { return type_; }
    void set_brannoc_type(SymbType_ptr type) { type_ = type; }

private:
    // Null is allowed for at destruction only; the queries hand the pointer to the library
    // unchecked.
    SymbType_ptr type_;
};

} // namespace brannoc

#endif
