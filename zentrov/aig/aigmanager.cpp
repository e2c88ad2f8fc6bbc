/*
 * Builds and-inverter graphs in which structurally equal nodes are stored once. aig_and first
 * tries to express the conjunction through edges that already exist; failing that, aig_nosimpl_and
 * orders the operands and insert finds or creates the record in the store. The other connectives
 * are reduced to aig_and and sign flips. The constructor inserts the constant before anything
 * else, so it has id 1, and true_ and false_ are the two signs of that one node. Ids grow in
 * creation order, so a child has a smaller id than its parent.
 */
#include "zentrov/aig/aigmanager.h"

#include <utility>

namespace zent {

namespace {

using edge = AigManager::edge;

// The operand view of an edge: its sign and its parts, which are the two
// children of an AND node or the edge itself for a leaf.
struct Operand {
    // A leaf is its own single part with its sign kept, so the rules can compare it like a child:
    // for not v3, parts[0] is not v3. The children of an AND are taken without regard to the outer
    // sign, which the rules check separately. is_and must be declared before parts and count,
    // whose initialisers read it.
    explicit Operand(edge e)
        : sign(AigManager::aig_sign(e)),
          is_and(AigManager::aig_is_and(e)), parts{is_and ? AigManager::aig_first(e) : e,
                                                   is_and ? AigManager::aig_second(e) : 0},
          count(is_and ? 2 : 1) {}

    bool has_part(edge x) const {
        for (int i = 0; i < count; ++i) {
            if (parts[i] == x) {
                return true;
            }
        }
        return false;
    }

    // Whether a part of this operand is the negation of a part of other.
    bool has_negated_part_of(const Operand& other) const {
        for (int i = 0; i < count; ++i) {
            if (other.has_part(AigManager::aig_not(parts[i]))) {
                return true;
            }
        }
        return false;
    }

    bool sign;
    bool is_and;
    edge parts[2];
    int count;
};

edge edge_of(const AigManager::Aig_* record) {
    return reinterpret_cast<edge>(record);
}

} // namespace

AigManager::AigManager() : next_id_(1), true_(0), false_(0), sop_data_(nullptr) {
    // These are also the words that aig_var(0) would store, so that call returns true_.
    Aig_ constant{0, 0, 0};
    true_ = insert(&constant);
    false_ = aig_not(true_);
}

AigManager::~AigManager() {
    delete sop_data_;
}

void AigManager::set_sop_data(SopData* data) {
    // The manager owns the data, so setting the pointer it already holds must not delete it.
    if (data != sop_data_) {
        delete sop_data_;
        sop_data_ = data;
    }
}

AigManager::edge AigManager::insert(const Aig_* r) {
    Aig_ record{next_id_, r->first, r->second};
    std::size_t bucket;
    Store::Bucket* node;
    // For a duplicate, node is the bucket of the earlier record and the id is not used up, so ids
    // stay consecutive.
    if (store_.do_insert(record, &bucket, &node)) {
        ++next_id_;
    }
    return edge_of(&node->value);
}

AigManager::edge AigManager::aig_var(int n) {
    Aig_ record{0, static_cast<std::uint64_t>(static_cast<std::int64_t>(n)), 0};
    return insert(&record);
}

AigManager::edge AigManager::aig_nosimpl_and(edge a, edge b) {
    Aig_ record{0, a, b};
    // Ordering by id makes a AND b and b AND a one record: operands with ids 5 and 3 are stored as
    // 3, 5 whichever comes first.
    if (aig_node(a)->id > aig_node(b)->id) {
        std::swap(record.first, record.second);
    }
    return insert(&record);
}

AigManager::edge AigManager::aig_and(edge a, edge b) {
    // Each round of simplify_3 replaces a complemented AND by the negation of one of its children,
    // so the loop ends, and the new pair may match an earlier rule. With a = p AND q and b = not
    // a, for distinct variables p and q, b first becomes not p; the next round finds p among the
    // parts of a and returns false_.
    for (;;) {
        edge r = simplify_1(a, b);
        if (r != 0) {
            return r;
        }
        r = simplify_2(a, b);
        if (r != 0) {
            return r;
        }
        if (!simplify_3(a, b)) {
            return aig_nosimpl_and(a, b);
        }
    }
}

AigManager::edge AigManager::aig_ite(edge c, edge t, edge e) {
    edge p = aig_and(aig_not(c), e);
    edge q = aig_and(c, t);
    // De Morgan: the negated AND of the two negations is the OR of q and p.
    return aig_not(aig_and(aig_not(q), aig_not(p)));
}

AigManager::edge AigManager::aig_iff(edge a, edge b) {
    edge p = aig_and(aig_not(a), aig_not(b));
    edge q = aig_and(a, b);
    return aig_not(aig_and(aig_not(q), aig_not(p)));
}

void AigManager::aig_get_components(edge e, bool* sign, const Aig_** node, edge* first,
                                    const Aig_** first_node, bool* first_sign, edge* second,
                                    const Aig_** second_node, bool* second_sign) const {
    *sign = aig_sign(e);
    *node = aig_node(e);
    // For a leaf, first repeats e with its sign, and the second outputs are cleared so that
    // callers can tell it from an AND.
    if (aig_is_and(e)) {
        *first = aig_first(e);
        *second = aig_second(e);
        *second_node = aig_node(*second);
        *second_sign = aig_sign(*second);
    } else {
        *first = e;
        *second = 0;
        *second_node = nullptr;
        *second_sign = false;
    }
    *first_node = aig_node(*first);
    *first_sign = aig_sign(*first);
}

AigManager::edge AigManager::simplify_1(edge a, edge b) const {
    if (a == b) {
        return a;
    }
    if (a == false_ || b == false_) {
        return false_;
    }
    if (a == true_) {
        return b;
    }
    if (b == true_) {
        return a;
    }
    return 0;
}

AigManager::edge AigManager::simplify_2(edge a, edge b) const {
    Operand x(a);
    Operand y(b);
    if (!x.sign) {
        // For a leaf a this tests a == not b; for an AND, whether a child contradicts b.
        if (x.has_part(aig_not(b))) {
            return false_;
        }
        if (y.sign) {
            if (!x.is_and && y.has_part(aig_not(a))) {
                return a;
            }
            // a = p AND q implies b = not(not p AND r), because p makes the inner AND false, so b
            // adds nothing.
            if (x.is_and && y.is_and && x.has_negated_part_of(y)) {
                return a;
            }
            if (x.has_part(b)) {
                return a;
            }
            return 0;
        }
    }
    if (!y.sign) {
        if (y.has_part(aig_not(a))) {
            return false_;
        }
        if (!x.sign) {
            // Both conjunctions are positive here, so p in one and not p in the other exclude each
            // other.
            if (x.is_and && y.is_and && x.has_negated_part_of(y)) {
                return false_;
            }
            if (x.has_part(b)) {
                return a;
            }
            if (y.has_part(a)) {
                return b;
            }
            return 0;
        }
        if (!y.is_and && x.has_part(aig_not(b))) {
            return b;
        }
        if (x.is_and && y.is_and && x.has_negated_part_of(y)) {
            return b;
        }
        if (y.has_part(a)) {
            return b;
        }
        return 0;
    }
    // Both complemented.
    if (!x.is_and || !y.is_and) {
        return 0;
    }
    edge a1 = x.parts[0];
    edge a2 = x.parts[1];
    edge b1 = y.parts[0];
    edge b2 = y.parts[1];
    // Resolution: not(p AND q) AND not(p AND not q) is not p. The four tests cover each position
    // the shared child p can have in the two nodes.
    if (a1 == b1 && a2 == aig_not(b2)) {
        return aig_not(a1);
    }
    if (a1 == b2 && a2 == aig_not(b1)) {
        return aig_not(a1);
    }
    if (a2 == b1 && a1 == aig_not(b2)) {
        return aig_not(a2);
    }
    if (a2 == b2 && a1 == aig_not(b1)) {
        return aig_not(a2);
    }
    return 0;
}

bool AigManager::simplify_3(edge& a, edge& b) const {
    Operand x(a);
    Operand y(b);
    bool positive_b = !y.sign;
    if (x.sign && x.is_and) {
        edge a1 = x.parts[0];
        edge a2 = x.parts[1];
        // Where b holds, not(a1 AND b) is just not a1, so a shrinks to that and b stays as it is.
        if (a2 == b) {
            a = aig_not(a1);
            return true;
        }
        if (a1 == b) {
            a = aig_not(a2);
            return true;
        }
        if (positive_b) {
            // a = not(a1 and a2), b positive.
            if (!y.is_and) {
                return false;
            }
            // A positive AND b makes both its children true, so a child that a shares with it can
            // be dropped from a.
            if (a2 == y.parts[0] || a2 == y.parts[1]) {
                a = aig_not(a1);
                return true;
            }
            if (a1 == y.parts[0] || a1 == y.parts[1]) {
                a = aig_not(a2);
                return true;
            }
            return false;
        }
    } else if (positive_b) {
        // Only a complemented AND can be shrunk, and here neither operand is one.
        return false;
    }
    // b complemented.
    if (y.is_and) {
        edge b1 = y.parts[0];
        edge b2 = y.parts[1];
        if (b2 == a) {
            b = aig_not(b1);
            return true;
        }
        if (b1 == a) {
            b = aig_not(b2);
            return true;
        }
    }
    // The last rule needs the children of a to be true, which a complemented a does not give.
    if (x.sign) {
        return false;
    }
    if (x.is_and && y.is_and) {
        edge b1 = y.parts[0];
        edge b2 = y.parts[1];
        if (b2 == x.parts[0] || b2 == x.parts[1]) {
            b = aig_not(b1);
            return true;
        }
        if (b1 == x.parts[0] || b1 == x.parts[1]) {
            b = aig_not(b2);
            return true;
        }
    }
    return false;
}

std::string AigManager::aig2str(edge a) const {
    // An explicit stack of pending edges and closing texts, so that deep
    // graphs do not use the call stack.
    struct Item {
        edge e;
        const char* text;
    };
    std::string out;
    std::vector<Item> stack;
    stack.push_back({a, nullptr});
    // Each node is written again wherever it is reached, so shared subgraphs are repeated in the
    // text. The constant appears as v0, and false as (not v0).
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        if (item.text) {
            out += item.text;
            continue;
        }
        edge e = item.e;
        if (aig_sign(e)) {
            out += "(not ";
            stack.push_back({0, ")"});
        }
        if (aig_is_and(e)) {
            out += "(and ";
            // Pushed in reverse, since the last item pushed is written first: the first child, a
            // blank, the second child, then the bracket. The bracket of an enclosing not lies
            // deeper in the stack and so closes last.
            stack.push_back({0, ")"});
            stack.push_back({aig_second(e), nullptr});
            stack.push_back({0, " "});
            stack.push_back({aig_first(e), nullptr});
        } else {
            out += "v";
            out += std::to_string(aig_var_number(e));
        }
    }
    return out;
}

} // namespace zent
