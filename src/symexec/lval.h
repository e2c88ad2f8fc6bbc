#ifndef TARNWICK_SYMEXEC_LVAL_H
#define TARNWICK_SYMEXEC_LVAL_H

#include <cstddef>

#include "src/bip_type_system/symbol.h"

namespace tarnwick {

// An assignable location, named by the interned symbol of its variable in the logic. Lvalues
// are compared by value.
class Lval {
public:
    Lval(const Lval&) = delete;
    Lval& operator=(const Lval&) = delete;

    virtual const Symbol& symbol() const = 0;
    virtual std::size_t hash_code() const = 0;
    virtual bool equals(const Lval& other) const = 0;
    // A new equal lvalue owned by the caller.
    virtual Lval* clone() const = 0;
    virtual ~Lval() = default;

protected:
    Lval() = default;
};

// The lvalue of a plain variable.
class SimpLval : public Lval {
public:
    explicit SimpLval(const Symbol& symbol) : symbol_(&symbol) {}

    const Symbol& symbol() const override { return *symbol_; }
    std::size_t hash_code() const override { return static_cast<std::size_t>(symbol_->id()); }
    bool equals(const Lval& other) const override;
    Lval* clone() const override { return new SimpLval(*symbol_); }

private:
    const Symbol* symbol_;
};

struct HashLval {
    std::size_t operator()(const Lval* lval) const { return lval->hash_code(); }
};

struct EqLval {
    bool operator()(const Lval* a, const Lval* b) const { return a->equals(*b); }
};

// Orders lvalues of different classes by their type information, `SimpLval`s by symbol id.
// A null pointer raises std::bad_typeid.
struct LvalPtrComp {
    bool operator()(const Lval* a, const Lval* b) const;
};

} // namespace tarnwick

#endif
