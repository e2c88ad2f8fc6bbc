/*
 * Initialises and prints the nodes of the congruence-closure graph. A new node is a class of size
 * one and its own representative; init stores its components but does not enter it in their uses
 * rings, so linking is left to the caller.
 */
#include "zentrov/theory/euf/eqnode.h"

#include <ostream>
#include <sstream>

namespace zent {
namespace euf {

// Root and next point back to the node itself, but car and cdr are null: a list walk has to stop
// at this address.
EqNode EqNode::nil_node = {
    0,       0,       EqNode::CONS << 1, &EqNode::nil_node, &EqNode::nil_node, nullptr, nullptr, 0,
    nullptr, nullptr, nullptr,           nullptr,           {nullptr},         nullptr, nullptr};

void EqNode::init(std::int32_t node_id, const Term* term, EqNode* first, EqNode* second,
                  NodeKind kind) {
    class_id = node_id;
    id = node_id;
    // The size sits above the kind bits, so a fresh CONS cell gets 4 | 8 = 12.
    flags = (static_cast<std::uint32_t>(kind) << 1) | (1u << 3);
    root = this;
    next = this;
    sig_node = this;
    uses = nullptr;
    use_count = 0;
    car = first;
    cdr = second;
    next_car_use = nullptr;
    next_cdr_use = nullptr;
    payload.term = term;
    proof_parent = nullptr;
    diseqs = nullptr;
}

EqNode* EqNode::create(ObjectPool<EqNode>& pool, std::int32_t node_id) {
    EqNode* n = static_cast<EqNode*>(pool.allocate());
    n->init(node_id, nullptr, nullptr, nullptr, TERM);
    return n;
}

std::string EqNode::to_str() const {
    std::ostringstream out;
    out << this;
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const EqNode* n) {
    // Printing nothing here ends the recursion through car and cdr.
    if (!n || n == &EqNode::nil_node) {
        return out;
    }
    out << "(" << static_cast<const void*>(n) << ")[" << n->class_id << "]";
    switch (n->get_kind()) {
    case EqNode::SYMB:
        out << "(SYMB: " << n->get_symbol_key() << ")";
        break;
    case EqNode::CONS:
        out << "(CONS:" << n->car << n->cdr << ")";
        break;
    case EqNode::TERM:
        out << "(TERM: " << n->get_term()->to_shallow_str() << ")";
        break;
    }
    return out;
}

} // namespace euf
} // namespace zent
