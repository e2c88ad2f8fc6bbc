// The facts of a formula under top-level propagation: the leaves of its
// conjunction skeleton, kept so that an iteration rewrites only the facts that
// mention its substituted terms and the conjunction is rebuilt once, at the
// end, as a pass over the whole formula after every iteration would have
// left it.
#ifndef ZENTROV_PREPROCESS_TOPLEVELFACTS_H
#define ZENTROV_PREPROCESS_TOPLEVELFACTS_H

#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zent {

class TermManager;

class ToplevelFacts {
public:
    using Id = std::uint32_t;

    explicit ToplevelFacts(TermManager* mgr) : mgr_(mgr) {}

    // Starts over with the skeleton of formula: one node per distinct
    // conjunction and per distinct fact below the top conjunctions.
    void reset(const Term* formula);
    void clear();

    // Nodes are numbered from 0; a node keeps its number for the whole call.
    std::size_t size() const { return nodes_.size(); }
    bool is_leaf(Id n) const { return nodes_[n].left == none; }
    const Term* fact(Id leaf) const { return nodes_[leaf].term; }
    // Leaves compare by position as their facts stand left to right.
    std::uint64_t position(Id leaf) const { return nodes_[leaf].position; }

    // The leaves, left to right.
    void leaves(std::vector<Id>& out) const;
    // The leaves in the order in which one rewriting pass over the whole
    // formula, which handles the last argument of a conjunction first,
    // finishes them.
    void leaves_in_pass_order(std::vector<Id>& out) const;
    // The leaves whose fact mentions one of the terms.
    void leaves_mentioning(const std::vector<const Term*>& terms, std::vector<Id>& out);

    // Gives a leaf a new fact. A conjunction becomes a skeleton of new
    // leaves in the leaf's place. The leaves whose fact is new are appended
    // to changed.
    void replace(Id leaf, const Term* fact, std::vector<Id>& changed);
    // Conjoins a fact to the whole formula, as its last leaf.
    void conjoin(const Term* fact, std::vector<Id>& changed);
    // Brings the shapes of the conjunctions up to date with the facts
    // replaced since the last call, as construction-time simplification
    // would leave them. The formula once false stays false.
    void settle();
    bool is_false() const { return false_; }

    // The formula: every conjunction above a replaced fact made again with
    // TermManager::make_term, the others as they were.
    const Term* formula();

private:
    static constexpr Id none = ~Id(0);

    // What construction-time simplification makes of a conjunction: true,
    // false, one fact, or a conjunction term.
    enum class Shape : std::uint8_t { True, False, Single, Conjunction };

    struct Node {
        // A leaf's fact; the conjunction as it was before any fact below it
        // changed for an inner node.
        const Term* term;
        Id left;
        Id right;
        Id parents;
        Shape shape;
        // Some fact below changed: the node stands for the make_term of its
        // children's terms.
        bool touched;
        bool watched;
        // The fact a Single shape stands for.
        const Term* single;
        // Leaf order: a doubly linked list with gapped positions.
        Id prev;
        Id next;
        std::uint64_t position;
    };
    struct Edge {
        Id node;
        Id next;
    };

    Id make_node(const Term* t);
    Shape leaf_shape(const Term* fact) const;
    void add_parent(Id child, Id parent);
    // Builds the skeleton below a conjunction term into node n, which
    // holds it; the new leaves are appended to out in left-to-right order.
    void build(Id n, std::vector<Id>& out);
    // Puts the leaves in place of the leaf at, which leaves the order.
    void splice(Id at, const std::vector<Id>& leaves);
    void renumber();

    // The shape of a touched conjunction from its children's, as
    // construction-time simplification decides it.
    void combine(Id n);
    // Whether node n stands for the term t (a conjunction term).
    bool stands_for(Id n, const Term* t);
    bool complementary(const Term* a, const Term* b) const;
    bool negated_conjunction(const Term* t) const;

    // The index from a term to the terms it is an argument of and to the
    // leaves whose fact it is; built at the first question.
    Id index(const Term* t);
    void index_leaf(Id leaf);

    TermManager* mgr_;
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    Id root_ = none;
    Id first_ = none;
    Id last_ = none;
    bool false_ = false;
    std::vector<Id> pending_;
    std::vector<Id> watches_;
    std::vector<Id> work_;
    struct MatchHash {
        std::size_t operator()(const std::pair<Id, const Term*>& key) const {
            return key.first * std::size_t(0x9e3779b97f4a7c15) ^ key.second->get_id();
        }
    };
    hsh::HashMap<std::pair<Id, const Term*>, bool, MatchHash> matches_;
    std::vector<const Term*> images_;

    bool indexed_ = false;
    hsh::HashMap<const Term*, Id> slots_;
    std::vector<const Term*> slot_terms_;
    std::vector<Id> slot_parents_;
    std::vector<Id> slot_leaves_;
    std::vector<std::uint32_t> slot_marks_;
    std::vector<Edge> slot_edges_;
    std::vector<Id> slot_work_;
    std::vector<std::uint32_t> leaf_marks_;
    std::uint32_t epoch_ = 0;
};

} // namespace zent

#endif
