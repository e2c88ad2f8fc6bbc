#ifndef TARNWICK_BIP_CONC_ANALYSIS_CEX_H
#define TARNWICK_BIP_CONC_ANALYSIS_CEX_H

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <unordered_map>
#include <vector>

#include "src/bip_conc_analysis/art.h"

namespace brannoc {
class Constraint;
class Expression;
} // namespace brannoc

namespace tarnwick {

class BIPInteraction;
class CFAEdge;

// A path of the tree from `start` to `end`: the interaction of every step and the CFA edges the
// step executed. Owns only its edge vectors.
class ARTPath {
public:
    using labels_t = std::deque<BIPInteraction*>;
    using edges_t = std::vector<const CFAEdge*>;
    // Step number (1 for the step leaving `start`) to the edges of that step.
    using transitions_t = std::unordered_map<std::uint64_t, edges_t*>;

    ARTPath(ART::ARTNode* start, ART::ARTNode* end);
    ARTPath(const ARTPath&) = delete;
    ARTPath& operator=(const ARTPath&) = delete;
    ~ARTPath();

    std::size_t length() const { return labels.size(); }
    BIPInteraction* label(std::size_t index) const { return labels[index]; }
    // The node reached after k steps from `start`; null when k is past the end. Several
    // children of one node may carry the same interaction, so the path keeps its nodes.
    ART::ARTNode* node_at(std::size_t k) const { return k < nodes.size() ? nodes[k] : nullptr; }
    // The edges of step k (from 1), recorded empty when the step has none yet.
    edges_t& step_edges(std::uint64_t k);

    ART::ARTNode* start;
    ART::ARTNode* end;
    labels_t labels;
    transitions_t transitions;
    // `start`, then the node after every label.
    std::deque<ART::ARTNode*> nodes;
};

// A counterexample: a path from the root to an error node with its path formula, one
// interpolation group per step, and the points from which the refiner cuts the tree.
class CEx : public ARTPath {
public:
    enum Status : std::int32_t { CONCRETE = 0, SPURIOUS = 1, UNCHECKED = 2 };

    CEx(ART::ARTNode* start, ART::ARTNode* end);
    // Deletes the path expressions and the constraint.
    ~CEx();

    // Each does nothing when k is greater than the length.
    void set_pivot(int k);
    void set_bt_point(int k);
    void add_refined_node(int k);
    // The first label after the pivot (the backtrack point); the end when it is unset.
    labels_t::const_iterator pivot_begin() const;
    labels_t::const_iterator bt_point_begin() const;

    // Each does nothing for a vector whose size differs from the length.
    void set_path_expressions(const std::vector<brannoc::Expression*>& expressions);
    void set_itp_ids(const std::vector<std::int32_t>& ids);

    void print_cex(std::ostream& out) const;

    ART::ARTNode* pivot() const { return pivot_; }
    std::int32_t pivot_index() const { return pivot_index_; }
    ART::ARTNode* bt_point() const { return bt_point_; }
    std::int32_t bt_point_index() const { return bt_point_index_; }
    const std::vector<brannoc::Expression*>& path_expressions() const { return path_expressions_; }
    const std::vector<std::int32_t>& itp_ids() const { return itp_ids_; }
    const std::vector<ART::ARTNode*>& refined_nodes() const { return refined_nodes_; }
    brannoc::Constraint* constraint() const { return constraint_; }
    // Takes the constraint over, deleting the former one.
    void set_constraint(brannoc::Constraint* constraint);
    std::int32_t status() const { return status_; }
    void set_status(std::int32_t status) { status_ = status; }
    // A non-empty path whose formula the solver left undecided: neither concrete nor spurious.
    bool undecided() const { return status_ == UNCHECKED && length() > 0 && undecided_; }
    void set_undecided(bool undecided) { undecided_ = undecided; }

private:
    labels_t::const_iterator label_after(const ART::ARTNode* node) const;

    ART::ARTNode* pivot_ = nullptr;
    std::int32_t pivot_index_ = -1;
    ART::ARTNode* bt_point_ = nullptr;
    std::int32_t bt_point_index_ = -1;
    std::vector<brannoc::Expression*> path_expressions_;
    std::vector<std::int32_t> itp_ids_;
    std::vector<ART::ARTNode*> refined_nodes_;
    brannoc::Constraint* constraint_ = nullptr;
    std::int32_t status_ = UNCHECKED;
    bool undecided_ = false;
};

std::ostream& operator<<(std::ostream& out, const CEx& cex);

} // namespace tarnwick

#endif
