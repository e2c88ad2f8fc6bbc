// Nodes of the congruence-closure graph. Every application is curried into
// pair nodes, so that congruence only ever compares two components.
#ifndef ZENTROV_THEORY_EUF_EQNODE_H
#define ZENTROV_THEORY_EUF_EQNODE_H

#include "zentrov/terms/term.h"
#include "zentrov/utils/memorypool.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace zent {
namespace euf {

// An asserted disequality seen from one of its classes. The elements of a
// class form a ring through `next`.
struct DiseqElement {
    // Representative of the opposite side when the disequality was asserted.
    struct EqNode* other;
    const Term* atom;
    // The ring is doubly linked, so that an element leaves it in constant time.
    DiseqElement* next;
    DiseqElement* prev;
};

// Joins the rings of a and b into one, or splits a ring joined by the same
// call: the operation is its own inverse.
inline void splice_diseq_rings(DiseqElement* a, DiseqElement* b) {
    DiseqElement* an = a->next;
    DiseqElement* bn = b->next;
    a->next = bn;
    bn->prev = a;
    b->next = an;
    an->prev = b;
}

// A plain record: the solver links and relinks the fields directly. Only
// the fields of representatives are meaningful for class size, uses, class
// id and disequalities.
struct EqNode {
    enum NodeKind : std::uint32_t {
        TERM = 0, // cons(symbol node, argument list), carrying the term
        SYMB = 1, // a function symbol, or one term-ite term; a leaf
        CONS = 2, // an argument-list cell: cons(argument, rest of the list)
    };

    // The empty argument list: never merged, never in a table, no uses.
    static EqNode nil_node;

    // Makes an unlinked node of one kind: a class of its own, no uses, no
    // forest edge, no disequality.
    void init(std::int32_t node_id, const Term* term, EqNode* first, EqNode* second, NodeKind kind);
    // A node from the pool, initialised as an unlinked TERM node.
    static EqNode* create(ObjectPool<EqNode>& pool, std::int32_t node_id);

    NodeKind get_kind() const { return static_cast<NodeKind>((flags >> 1) & 3); }
    std::uint32_t get_size() const { return flags >> 3; }
    void set_size(std::uint32_t size) { flags = (flags & 7) | (size << 3); }
    std::uint32_t get_num_uses() const { return use_count >> 1; }
    void set_num_uses(std::uint32_t n) { use_count = (use_count & 1) | (n << 1); }
    bool is_marked() const { return (use_count & 1) != 0; }
    void set_mark(bool on) { use_count = (use_count & ~1u) | (on ? 1u : 0u); }

    const Term* get_term() const { return get_kind() == TERM ? payload.term : nullptr; }
    std::int32_t get_symbol_key() const { return static_cast<std::int32_t>(payload.key); }
    // The link of this node in the uses ring of a class: classes of CONS
    // cells are used as `cdr`, all others as `car`.
    EqNode*& use_link(const EqNode* used_class) {
        return used_class->get_kind() == CONS ? next_cdr_use : next_car_use;
    }

    std::string to_str() const;

    std::int32_t class_id;
    std::int32_t id;
    // Bits 1-2: the kind; bits 3-31: the class size.
    std::uint32_t flags;
    EqNode* root;
    EqNode* next;
    EqNode* sig_node;
    EqNode* uses;
    // Bit 0: the scratch mark of explanations; bits 1-31: the number of uses.
    std::uint32_t use_count;
    EqNode* car;
    EqNode* cdr;
    EqNode* next_car_use;
    EqNode* next_cdr_use;
    union {
        const Term* term;  // TERM
        std::intptr_t key; // SYMB: symbol id, or the negated id of a term-ite
    } payload;
    EqNode* proof_parent;
    DiseqElement* diseqs;
};

std::ostream& operator<<(std::ostream& out, const EqNode* n);

} // namespace euf
} // namespace zent

#endif
