/*
 * Keeps a path of the tree together with its formulas, its constraint and the marked points on it.
 * The path stores labels but no inner nodes, so a position is turned into a node, and a node back
 * into a position, by following child links from the start. Positions run from 0, the start, to
 * the length, the end. Formulas are held as clones and the constraint is taken over, so both are
 * freed here.
 */
#include "src/bip_conc_analysis/cex_with_kernel.h"

#include <cassert>
#include <ostream>

#include "expression_api/constraint.h"
#include "expression_api/expression.h"

namespace tarnwick {

CExWithKernel::~CExWithKernel() {
    for (brannoc::Expression* expression : path_expressions_) {
        delete expression;
    }
    delete constraint_;
}

ARTWithKernel::ARTNode* CExWithKernel::node_at(int k) const {
    if (k < 0 || k > length()) {
        return nullptr;
    }
    ARTWithKernel::ARTNode* node = start;
    for (int i = 0; i < k && node != nullptr; ++i) {
        // A null label still counts towards k but does not move the walk. For labels a, b,
        // position 2 is the child by b of the child by a of the start.
        if (labels[i] != nullptr) {
            node = node->child(*labels[i]);
        }
    }
    return node;
}

void CExWithKernel::set_pivot(int k) {
    // Position k may equal the length, which marks the last node; a value out of range leaves the
    // former pivot in place.
    if (k < 0 || k > length()) {
        return;
    }
    pivot_ = node_at(k);
    pivot_index_ = k;
}

void CExWithKernel::set_bt_point(int k) {
    if (k < 0 || k > length()) {
        return;
    }
    bt_point_ = node_at(k);
    bt_point_index_ = k;
}

void CExWithKernel::add_refined_node(int k) {
    if (k < 0 || k > length()) {
        return;
    }
    refined_nodes_.push_back(node_at(k));
}

ARTWithKernelPath::labels_t::const_iterator
CExWithKernel::begin_after(const ARTWithKernel::ARTNode* node) const {
    if (node == nullptr) {
        return labels.end();
    }
    // The walk below compares nodes only after taking a label, so the start needs its own test.
    if (node == start) {
        return labels.begin();
    }
    const ARTWithKernel::ARTNode* walk = start;
    for (auto it = labels.begin(); it != labels.end() && walk != nullptr; ++it) {
        if (*it == nullptr) {
            continue;
        }
        walk = walk->child(**it);
        // For labels a, b, c and the node reached by b, the result points at c. For the last node
        // it is the end, the same as for a node off the path.
        if (walk == node) {
            return std::next(it);
        }
    }
    return labels.end();
}

ARTWithKernelPath::labels_t::const_iterator CExWithKernel::pivot_begin() const {
    return begin_after(pivot_);
}

ARTWithKernelPath::labels_t::const_iterator CExWithKernel::bt_point_begin() const {
    return begin_after(bt_point_);
}

void CExWithKernel::set_path_expressions(const std::vector<brannoc::Expression*>& expressions) {
    // The size is checked before anything is deleted, so a vector of the wrong size leaves the
    // former formulas intact.
    if (static_cast<int>(expressions.size()) != length()) {
        return;
    }
    for (brannoc::Expression* expression : path_expressions_) {
        delete expression;
    }
    path_expressions_.clear();
    for (const brannoc::Expression* expression : expressions) {
        // A null entry keeps its place, so that index i still means step i.
        path_expressions_.push_back(expression != nullptr ? expression->clone() : nullptr);
    }
}

void CExWithKernel::set_itp_ids(const std::vector<int>& ids) {
    if (static_cast<int>(ids.size()) != length()) {
        return;
    }
    itp_ids_ = ids;
}

void CExWithKernel::set_constraint(brannoc::Constraint* constraint) {
    // Handing in the constraint already held must not delete it; null drops the held one.
    if (constraint != constraint_) {
        delete constraint_;
        constraint_ = constraint;
    }
}

void CExWithKernel::print_cex(std::ostream& out) const {
    const ConcLoc* start_cfa_node = ARTWithKernel::location_of(start->state());
    assert(start_cfa_node != nullptr && "start_cfa_node != 0");
    out << "Control location " << 1 << " : " << std::endl;
    out << *start_cfa_node;
    out << std::endl;
    const ARTWithKernel::ARTNode* walk_art_node = start;
    const ConcLoc* before = start_cfa_node;
    int number = 2;
    for (const Label* label : labels) {
        assert(label != nullptr && "edge != 0");
        out << "Transition: " << label->to_string() << std::endl;
        out << std::endl;
        walk_art_node = walk_art_node->child(*label);
        assert(walk_art_node != nullptr && "walk_art_node != 0");
        const ConcLoc* walk_cfa_node = ARTWithKernel::location_of(walk_art_node->state());
        assert(walk_cfa_node != nullptr && "walk_cfa_node != 0");
        // After the first location, each lists what its step moved: a path costs its steps and
        // the components they touch, not every component at every step.
        out << "Control location " << number++ << " : " << std::endl;
        print_changes(out, *walk_cfa_node, *before);
        out << std::endl;
        // The next step is compared with this location, not with the first one.
        before = walk_cfa_node;
    }
}

std::ostream& operator<<(std::ostream& out, const CExWithKernel& cex) {
    cex.print_cex(out);
    return out;
}

} // namespace tarnwick
