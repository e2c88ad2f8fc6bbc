/*
 * Holds a counterexample as a path through the abstract reachability tree, with the data that
 * refinement attaches to its positions. Positions count nodes from the start, so step k leads from
 * node k to node k + 1. The setters ignore an index or list that does not fit the path's length
 * and keep what was there, without telling the caller.
 */
#include "src/bip_conc_analysis/cex.h"

#include <cassert>
#include <ostream>

#include "expression_api/constraint.h"
#include "expression_api/expression.h"
#include "src/bip_conc_analysis/conc_abstract_state.h"
#include "src/cfa/interaction.h"

namespace tarnwick {

ARTPath::ARTPath(ART::ARTNode* start, ART::ARTNode* end)
    : start(start), end(end), transitions(193) {}

ARTPath::~ARTPath() {
    // The path owns the edge lists that step_edges made, but not the edges in them.
    for (auto& entry : transitions) {
        delete entry.second;
    }
}

ARTPath::edges_t& ARTPath::step_edges(std::uint64_t k) {
    // The lookup inserts a null entry for a new step, which is then filled through the reference,
    // so asking for a step is enough to create its empty list.
    edges_t*& edges = transitions[k];
    if (edges == nullptr) {
        edges = new edges_t();
    }
    return *edges;
}

CEx::CEx(ART::ARTNode* start, ART::ARTNode* end) : ARTPath(start, end) {}

CEx::~CEx() {
    for (brannoc::Expression* e : path_expressions_) {
        delete e;
    }
    delete constraint_;
}

void CEx::set_constraint(brannoc::Constraint* constraint) {
    // Setting the same pointer again must not free the constraint that is about to be kept.
    if (constraint != constraint_) {
        delete constraint_;
    }
    constraint_ = constraint;
}

void CEx::set_pivot(int k) {
    // An index equal to the length is valid: a path of 3 steps has nodes 0 to 3.
    if (k < 0 || static_cast<std::size_t>(k) > length()) {
        return;
    }
    pivot_ = node_at(static_cast<std::size_t>(k));
    pivot_index_ = k;
}

void CEx::set_bt_point(int k) {
    if (k < 0 || static_cast<std::size_t>(k) > length()) {
        return;
    }
    bt_point_ = node_at(static_cast<std::size_t>(k));
    bt_point_index_ = k;
}

void CEx::add_refined_node(int k) {
    if (k < 0 || static_cast<std::size_t>(k) > length()) {
        return;
    }
    // Nodes are kept in call order, and a node added twice appears twice.
    refined_nodes_.push_back(node_at(static_cast<std::size_t>(k)));
}

ARTPath::labels_t::const_iterator CEx::label_after(const ART::ARTNode* node) const {
    if (node == nullptr) {
        return labels.end();
    }
    if (node == start) {
        return labels.begin();
    }
    // Label k leaves node k, so the index carries over unchanged. With 3 labels, node 2 gives the
    // last label and node 3, which no step leaves, gives the end. A node off the path, or null,
    // gives the end too.
    for (std::size_t k = 1; k < nodes.size() && k <= labels.size(); ++k) {
        if (nodes[k] == node) {
            return labels.begin() + static_cast<std::ptrdiff_t>(k);
        }
    }
    return labels.end();
}

ARTPath::labels_t::const_iterator CEx::pivot_begin() const {
    return label_after(pivot_);
}

ARTPath::labels_t::const_iterator CEx::bt_point_begin() const {
    return label_after(bt_point_);
}

void CEx::set_path_expressions(const std::vector<brannoc::Expression*>& expressions) {
    if (expressions.size() != length()) {
        return;
    }
    for (brannoc::Expression* e : path_expressions_) {
        delete e;
    }
    path_expressions_.clear();
    for (brannoc::Expression* e : expressions) {
        // The path keeps its own clones, so the caller still owns what it passed in. Null entries
        // stay null and hold the place of their step.
        path_expressions_.push_back(e != nullptr ? e->clone() : nullptr);
    }
}

void CEx::set_itp_ids(const std::vector<std::int32_t>& ids) {
    if (ids.size() != length()) {
        return;
    }
    itp_ids_ = ids;
}

void CEx::print_cex(std::ostream& out) const {
    const ConcLoc* start_cfa_node = &start->state()->conc_location();
    assert(start_cfa_node != nullptr && "start_cfa_node != 0");
    out << "Control location " << 1 << " : " << std::endl;
    out << *start_cfa_node;
    out << std::endl;
    // Printed locations count from 1 and the start took that number, so the node after label k is
    // printed as k + 2.
    std::size_t number = 2;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        const BIPInteraction* edge = labels[k];
        assert(edge != nullptr && "edge != 0");
        out << "Interaction: " << edge->name() << std::endl;
        out << std::endl;
        const ART::ARTNode* walk_art_node = node_at(k + 1);
        assert(walk_art_node != nullptr && "walk_art_node != 0");
        const ConcLoc* walk_cfa_node = &walk_art_node->state()->conc_location();
        assert(walk_cfa_node != nullptr && "walk_cfa_node != 0");
        out << "Control location " << number++ << " : " << std::endl;
        out << *walk_cfa_node;
        out << std::endl;
    }
}

std::ostream& operator<<(std::ostream& out, const CEx& cex) {
    cex.print_cex(out);
    return out;
}

} // namespace tarnwick
