// Function symbols and the signature that owns them.
#ifndef ZENTROV_TERMS_SYMBOL_H
#define ZENTROV_TERMS_SYMBOL_H

#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zent {

class DataType;
class TypeUniverse;

// A constant (arity 0, type = value type) or a function (type = the
// application type, the argument types, the result type).
class Symbol {
public:
    std::uint64_t get_id() const { return id; }
    const char* get_name() const { return name; }
    std::uint64_t get_arity() const { return arity; }
    const DataType* get_type() const { return type; }
    // The type itself for a constant, else the result type.
    const DataType* get_output_type() const;

private:
    friend class Signature;
    Symbol(std::uint64_t id, const char* name, std::uint64_t arity, const DataType* type)
        : id(id), name(name), arity(arity), type(type) {}
    Symbol(const Symbol&) = delete;
    Symbol& operator=(const Symbol&) = delete;

    std::uint64_t id;
    // Owned by the signature, which releases it apart from the record.
    const char* name;
    std::uint64_t arity;
    const DataType* type;
};

class Signature {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    struct CStr_eq {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
    };

    using SymbolTable = hsh::HashMap<const char*, Symbol*, hsh::hash<const char*>, CStr_eq>;

    explicit Signature(const TypeUniverse* universe);
    Signature(const Signature&) = delete;
    Signature& operator=(const Signature&) = delete;
    ~Signature();

    // The symbol of that name and type: existing, brought back from the
    // removed ones, or new. Throws when a living one has another type.
    const Symbol* add_symbol(const char* name, const DataType* type);
    const Symbol* get_symbol(const char* name) const;
    // The record stays valid until the next gc, gc_removed or destruction.
    void remove_symbol(const char* name);
    std::uint64_t compute_arity(const DataType* type) const;

    std::uint64_t gc(const hsh::HashSet<const Symbol*>& live);
    std::uint64_t gc_removed();

    SymbolTable::ConstIter begin() const { return symbols_.begin(); }
    SymbolTable::ConstIter end() const { return symbols_.end(); }
    std::size_t size() const { return symbols_.size(); }

private:
    const TypeUniverse* universe_;
    SymbolTable symbols_;
    std::uint64_t next_id_;
    SymbolTable removed_;
    std::vector<Symbol*> dead_;
};

} // namespace zent

#endif
