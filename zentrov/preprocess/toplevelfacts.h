// The facts of a formula under top-level propagation: the leaves of its
// conjunction skeleton, kept so that an iteration rewrites only the facts that
// mention its substituted terms and the conjunction is made once, at the end,
// as passes over the whole formula would have left it.
#ifndef ZENTROV_PREPROCESS_TOPLEVELFACTS_H
#define ZENTROV_PREPROCESS_TOPLEVELFACTS_H

#include "zentrov/terms/term.h"
#include "zentrov/utils/hashmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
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
    // Whether node n is a fact of the formula.
    bool is_fact(Id n) const { return nodes_[n].live && nodes_[n].left == none; }
    const Term* fact(Id n) const { return nodes_[n].term; }
    // Facts compare by position as they stand left to right.
    std::uint64_t position(Id n) const { return nodes_[n].position; }

    // The facts, left to right.
    void facts(std::vector<Id>& out) const;
    // The facts in the order in which one rewriting pass over the whole
    // formula, which handles the last argument of a conjunction first,
    // finishes them.
    void facts_in_pass_order(std::vector<Id>& out) const;
    // The facts that mention one of the terms.
    void facts_mentioning(const std::vector<const Term*>& terms, std::vector<Id>& out);

    // Rewrites a fact. A conjunction becomes a skeleton of new facts in its
    // place. The facts that are new are appended to changed.
    void replace(Id n, const Term* fact, std::vector<Id>& changed);
    // Conjoins a fact to the whole formula, as its last fact.
    void conjoin(const Term* fact, std::vector<Id>& changed);
    // Brings the conjunctions up to date with the facts replaced since the
    // last call, as construction-time simplification makes them again: a
    // conjunction left with one fact stands for that fact as the
    // simplifier gives it back, which may be a new fact (appended to
    // changed). The formula once false stays false.
    void settle(std::vector<Id>& changed);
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
        // A fact; for a conjunction not yet made again, the conjunction as it
        // was; for one made again that simplifies to one fact, that fact.
        const Term* term;
        Id left;
        Id right;
        Id parents;
        Shape shape;
        // Some fact below changed: the node stands for the make_term of its
        // children's terms.
        bool touched;
        bool watched;
        // A fact of the formula, in the doubly linked list of facts.
        bool live;
        Id prev;
        Id next;
        std::uint64_t position;
    };
    struct Edge {
        Id node;
        Id next;
    };

    bool is_leaf(Id n) const { return nodes_[n].left == none; }
    Shape leaf_shape(const Term* fact) const;
    Id make_node(const Term* t);
    void add_parent(Id child, Id parent);
    // Builds the skeleton below the conjunction that node top holds; the
    // new leaves are appended to out, left to right.
    void build(Id top, std::vector<Id>& out);
    void append(Id leaf);
    // Puts the leaves in the list in place of the fact at.
    void splice(Id at, const std::vector<Id>& leaves);
    void renumber();
    // The list of facts made again from the skeleton, left to right.
    void relist();

    // The shape of a touched conjunction from its children's, in the order
    // of the conjunction's simplifier.
    void combine(Id n);
    // Watches a conjunction of a negated conjunction and a conjunction.
    void watch(Id n);
    bool complementary(const Term* a, const Term* b) const;
    bool negated_conjunction(const Term* t) const;
    // Whether node n stands for the term t.
    bool stands_for(Id n, const Term* t);

    // The index from a term to the terms it is an argument of and to the
    // facts that it is; built at the first question.
    Id index(const Term* t);
    void index_fact(Id n);

    TermManager* mgr_;
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    Id root_ = none;
    Id first_ = none;
    Id last_ = none;
    bool false_ = false;
    std::vector<Id> pending_;
    std::vector<Id> watches_;
    std::vector<Id> renormalized_;
    std::vector<Id> work_;
    struct MatchHash {
        std::size_t operator()(const std::pair<Id, const Term*>& key) const {
            return key.first * std::size_t(0x9e3779b97f4a7c15) ^ key.second->get_id();
        }
    };
    hsh::HashMap<std::pair<Id, const Term*>, bool, MatchHash> matches_;
    std::vector<const Term*> images_;
    std::vector<const Term*> args_;

    // Per term: the terms it is an argument of, the facts that it is, and
    // the mark of the last walk that met it.
    struct Index {
        hsh::HashMap<const Term*, Id> slots;
        std::vector<const Term*> terms;
        std::vector<Id> parents;
        std::vector<Id> facts;
        std::vector<std::uint32_t> marks;
        std::vector<Edge> edges;
        std::vector<Id> work;
        std::vector<std::uint32_t> fact_marks;
        std::uint32_t epoch = 0;
    };
    std::unique_ptr<Index> index_;
};

} // namespace zent

#endif
