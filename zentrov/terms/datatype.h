// Data types of the SMT solver and the universe that owns them.
#ifndef ZENTROV_TERMS_DATATYPE_H
#define ZENTROV_TERMS_DATATYPE_H

#include "zentrov/utils/exception.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zent {

class TypeUniverse;

// A simple type is an atom with an id (2 and up; 1 is the application type);
// a compound type (id 0) is an ordered tuple of component types, unique in
// its universe, so types of one universe compare by pointer.
class DataType {
public:
    std::uint64_t get_id() const { return id; }
    // Throws TypeUniverse::error for a compound type.
    const std::string& get_name() const;
    std::uint64_t get_num_components() const { return components.size(); }
    // Throws TypeUniverse::error for a simple type or an index out of range.
    const DataType* get_component(std::uint64_t i) const;
    bool is_simple() const { return id != 0; }

    // Kept by the interned compound types, so that a type's hash costs its own components.
    std::uint64_t hash() const;
    // The type's text; past max_text_length characters it is cut and ends in "...", since
    // shared components make the text of nested types grow exponentially.
    std::string to_str() const;
    static constexpr std::size_t max_text_length = 4096;

private:
    friend class TypeUniverse;
    DataType(std::uint64_t id, const std::string& name) : id(id), name(name) {}
    explicit DataType(const std::vector<const DataType*>& components)
        : id(0), components(components) {}
    DataType(const DataType&) = delete;
    DataType& operator=(const DataType&) = delete;

    // Writes at most `budget` more characters, counting them off.
    void write(std::string& out, std::size_t& budget) const;

    std::uint64_t id;
    std::string name;
    std::vector<const DataType*> components;
    // The hash of an interned compound type; 0 until it is interned.
    std::uint64_t hash_ = 0;
};

std::ostream& operator<<(std::ostream& out, const DataType* type);

class TypeUniverse {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    struct DataType_hash {
        std::size_t operator()(const DataType* t) const { return t->hash(); }
    };
    // The type set's equality: datatype_equal for types whose components belong to one
    // universe, where structurally equal types are the same object.
    struct DataType_eq {
        bool operator()(const DataType* a, const DataType* b) const {
            return interned_equal(*a, *b);
        }
    };

    TypeUniverse();
    TypeUniverse(const TypeUniverse&) = delete;
    TypeUniverse& operator=(const TypeUniverse&) = delete;
    ~TypeUniverse();

    const DataType* get_application_type() const { return &application_type_; }

    // A new simple type with the next id; names are not looked up.
    const DataType* make_type(const std::string& name);
    // The unique compound type of exactly these components.
    const DataType* make_type(const std::vector<const DataType*>& components);

    bool is_subtype(const DataType* a, const DataType* b) const;
    void set_subtype(const DataType* super, const DataType* sub);

    // The type goes at the next gc; nothing may use it any more.
    void remove_type(const DataType* t);
    // Deletes every type outside live and every removed type; returns how
    // many. Components of kept types must be in live too.
    std::uint64_t gc(const hsh::HashSet<const DataType*>& live);

    std::size_t size() const { return types_.size(); }

    static bool datatype_equal(const DataType& a, const DataType& b);

private:
    // Compares components by identity, so nested types cost no walk down their depth.
    static bool interned_equal(const DataType& a, const DataType& b);

    using TypeSet =
        hsh::Hashtable<DataType*, hsh::GetKey_identity, DataType*, DataType_hash, DataType_eq>;

    TypeSet types_;
    hsh::HashMap<const DataType*, const DataType*> supertypes_;
    std::uint64_t next_id_;
    DataType application_type_;
    hsh::HashSet<const DataType*> removed_;
    // Holds the component list of a lookup, so that finding an existing
    // compound type allocates nothing once the list has grown.
    DataType probe_;
};

} // namespace zent

#endif
