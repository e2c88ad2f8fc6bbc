#ifndef TARNWICK_SYMEXEC_LVAL_MAP_H
#define TARNWICK_SYMEXEC_LVAL_MAP_H

#include <unordered_map>

#include "src/symexec/lval.h"

namespace brannoc {
class Expression;
class Type;
} // namespace brannoc

namespace tarnwick {

// The store of a symbolic execution: for every lvalue met, the expression it holds (possibly
// null: no value) and the type under which it is declared. Keys, values and types are owned,
// and each table keeps its own key objects.
class LvalMap {
public:
    using values_t = std::unordered_map<Lval*, brannoc::Expression*, HashLval, EqLval>;
    using types_t = std::unordered_map<Lval*, brannoc::Type*, HashLval, EqLval>;

    LvalMap() = default;
    // A deep copy.
    LvalMap(const LvalMap& other);
    LvalMap& operator=(const LvalMap&) = delete;
    ~LvalMap();

    // Null when the lvalue has no entry or no value; owned by the map.
    brannoc::Expression* select(const Lval& lval) const;
    // Null when the lvalue has no type; owned by the map.
    brannoc::Type* type(const Lval& lval) const;
    // Take both arguments over, replacing (and deleting) an entry of an equal lvalue.
    void update(Lval* lval, brannoc::Expression* value);
    void set_type(Lval* lval, brannoc::Type* type);

    // The value table, in its own order.
    values_t::const_iterator begin() const { return values_.begin(); }
    values_t::const_iterator end() const { return values_.end(); }
    const values_t& values() const { return values_; }
    const types_t& types() const { return types_; }

private:
    values_t values_;
    types_t types_;
};

// The single-static-assignment index of every lvalue after a step, with its type.
class SSALvalMap {
public:
    using indices_t = std::unordered_map<Lval*, int, HashLval, EqLval>;
    using types_t = LvalMap::types_t;

    SSALvalMap() = default;
    SSALvalMap(const SSALvalMap& other);
    SSALvalMap& operator=(const SSALvalMap&) = delete;
    ~SSALvalMap();

    // -1 when the lvalue has no entry.
    int select(const Lval& lval) const;
    brannoc::Type* type(const Lval& lval) const;
    void update(Lval* lval, int index);
    void set_type(Lval* lval, brannoc::Type* type);

    const indices_t& indices() const { return indices_; }
    const types_t& types() const { return types_; }

private:
    indices_t indices_;
    types_t types_;
};

} // namespace tarnwick

#endif
