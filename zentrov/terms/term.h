// Hash-consed terms and the bank that stores them.
#ifndef ZENTROV_TERMS_TERM_H
#define ZENTROV_TERMS_TERM_H

#include "zentrov/terms/symbol.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/memorypool.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zent {

class TermManager;

// The application of a symbol to its children, which are stored inline
// behind the header. A stored term never changes, and its id is greater than
// the ids of its children.
class Term {
public:
    std::uint64_t get_id() const { return id; }
    const Symbol* get_symbol() const { return symbol; }
    std::uint64_t get_arity() const { return symbol->get_arity(); }
    const Term* get_child(std::uint64_t i) const { return children()[i]; }

    std::string to_str() const;
    // Children as " _": (g _ _).
    std::string to_shallow_str() const;

private:
    friend class TermBank;
    Term(std::uint64_t id, const Symbol* symbol) : id(id), symbol(symbol) {}
    Term(const Term&) = delete;
    Term& operator=(const Term&) = delete;

    const Term* const* children() const { return reinterpret_cast<const Term* const*>(this + 1); }
    void set_child(std::uint64_t i, const Term* child) {
        reinterpret_cast<const Term**>(this + 1)[i] = child;
    }
    void write(std::ostream& out) const;

    std::uint64_t id;
    const Symbol* symbol;
};

static_assert(sizeof(Term) == 2 * sizeof(void*), "children follow the two header words");

std::ostream& operator<<(std::ostream& out, const Term* t);

// Written through the manager's literal printer.
struct outshallowterm {
    const TermManager* mgr;
    const Term* term;
};

std::ostream& operator<<(std::ostream& out, const outshallowterm& t);

namespace hsh {
// Terms hash to their ids: hash-consing makes the id the term's identity.
template <> struct hash<Term*> {
    std::size_t operator()(const Term* t) const { return t->get_id(); }
};
template <> struct hash<const Term*> {
    std::size_t operator()(const Term* t) const { return t->get_id(); }
};
} // namespace hsh

class TermBank {
public:
    struct Term_hash {
        std::size_t operator()(const Term* t) const;
    };
    // The stored term first, the candidate second.
    struct Term_eq {
        bool operator()(const Term* stored, const Term* candidate) const;
    };

    using TermSet = hsh::HashSet<Term*, Term_hash, Term_eq>;

    TermBank();
    TermBank(const TermBank&) = delete;
    TermBank& operator=(const TermBank&) = delete;
    ~TermBank();

    // args holds at least the symbol's arity entries (null for arity 0);
    // nothing about them is checked.
    const Term* make_term(const Symbol* symbol, const Term* const* args);
    std::size_t size() const { return terms_.size(); }
    TermSet::ConstIter begin() const { return terms_.begin(); }
    TermSet::ConstIter end() const { return terms_.end(); }
    // Removes every term whose flag in seen (indexed by id) is not set; the
    // children of a survivor must survive too.
    std::size_t remove_unseen(const std::vector<bool>& seen);

private:
    void* allocate(std::uint64_t arity);
    void release(Term* t);

    MemoryPool<sizeof(Term)> pool0_;
    MemoryPool<sizeof(Term) + sizeof(Term*)> pool1_;
    MemoryPool<sizeof(Term) + 2 * sizeof(Term*)> pool2_;
    MemoryPool<sizeof(Term) + 3 * sizeof(Term*)> pool3_;
    TermSet terms_;
    std::uint64_t next_id_;
};

} // namespace zent

#endif
