#ifndef TARNWICK_BIP_CONC_ANALYSIS_CEX_WITH_KERNEL_H
#define TARNWICK_BIP_CONC_ANALYSIS_CEX_WITH_KERNEL_H

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <vector>

#include "src/bip_conc_analysis/art_with_kernel.h"
#include "src/bip_type_system/symbol.h"
#include "src/utils/stat.h"

namespace brannoc {
class Constraint;
class Expression;
} // namespace brannoc

namespace tarnwick {

class Transition;
class TransitionBuilder;

// A path of the tree: the labels from `start` down to `end`. Neither nodes nor labels are owned.
class ARTWithKernelPath {
public:
    using labels_t = std::deque<const Label*>;

    ARTWithKernelPath(ARTWithKernel::ARTNode* start, ARTWithKernel::ARTNode* end)
        : start(start), end(end) {}

    int length() const { return static_cast<int>(labels.size()); }

    ARTWithKernel::ARTNode* start;
    ARTWithKernel::ARTNode* end;
    labels_t labels;
};

// A path from the root to an error node with one formula and one interpolation group per step
// and the solver's verdict on the path formula. Valid while the path's nodes stay in the tree.
class CExWithKernel : public ARTWithKernelPath {
public:
    enum Status : std::int32_t {
        CONCRETE = 0,  // the path formula is satisfiable
        SPURIOUS = 1,  // unsatisfiable
        UNCHECKED = 2, // no formula was decided (a path without steps)
        UNDECIDED = 3, // the solver gave no answer: neither concrete nor spurious
    };

    CExWithKernel(ARTWithKernel::ARTNode* start, ARTWithKernel::ARTNode* end)
        : ARTWithKernelPath(start, end) {}
    CExWithKernel(const CExWithKernel&) = delete;
    CExWithKernel& operator=(const CExWithKernel&) = delete;
    // Deletes the path formulas and the constraint; nodes and labels stay.
    ~CExWithKernel();

    // Each sets the node reached after k labels, or does nothing when k exceeds the length.
    void set_pivot(int k);
    void set_bt_point(int k);
    void add_refined_node(int k);
    // The labels after the pivot (or backtrack point); `labels` end when it is not on the path.
    labels_t::const_iterator pivot_begin() const;
    labels_t::const_iterator bt_point_begin() const;

    // Each does nothing unless the vector has one entry per step; expressions are cloned.
    void set_path_expressions(const std::vector<brannoc::Expression*>& expressions);
    void set_itp_ids(const std::vector<int>& ids);
    // Takes the constraint over, deleting the former one.
    void set_constraint(brannoc::Constraint* constraint);
    void set_status(Status status) { status_ = status; }

    // Locations and transitions along the path, from the start.
    void print_cex(std::ostream& out) const;

    ARTWithKernel::ARTNode* pivot() const { return pivot_; }
    int pivot_index() const { return pivot_index_; }
    ARTWithKernel::ARTNode* bt_point() const { return bt_point_; }
    int bt_point_index() const { return bt_point_index_; }
    const std::vector<brannoc::Expression*>& path_expressions() const { return path_expressions_; }
    const std::vector<int>& itp_ids() const { return itp_ids_; }
    const std::vector<ARTWithKernel::ARTNode*>& refined_nodes() const { return refined_nodes_; }
    brannoc::Constraint* constraint() const { return constraint_; }
    Status status() const { return status_; }

    // The node reached after k labels from the start; null when k is out of range or a label
    // leads nowhere.
    ARTWithKernel::ARTNode* node_at(int k) const;

private:
    labels_t::const_iterator begin_after(const ARTWithKernel::ARTNode* node) const;

    ARTWithKernel::ARTNode* pivot_ = nullptr;
    int pivot_index_ = -1;
    ARTWithKernel::ARTNode* bt_point_ = nullptr;
    int bt_point_index_ = -1;
    std::vector<brannoc::Expression*> path_expressions_;
    std::vector<int> itp_ids_;
    std::vector<ARTWithKernel::ARTNode*> refined_nodes_;
    brannoc::Constraint* constraint_ = nullptr;
    Status status_ = UNCHECKED;
};

std::ostream& operator<<(std::ostream& out, const CExWithKernel& cex);

class CExWithKernelBuilderStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t solving = 0;
    double solving_time = 0.0;
};

// Builds the counterexample of an error node and decides its path formula with one solver call.
class CExWithKernelBuilder {
public:
    // 0 prefix, 1 suffix, 3 non-incremental (the only one built).
    CExWithKernelBuilder(TransitionBuilder& transition_builder, std::uint32_t kind);
    CExWithKernelBuilder(const CExWithKernelBuilder&) = delete;
    CExWithKernelBuilder& operator=(const CExWithKernelBuilder&) = delete;

    // The counterexample of the path from the root to the node, owned by the caller.
    virtual CExWithKernel* build_cex(ARTWithKernel::ARTNode& node) const;
    virtual ~CExWithKernelBuilder() = default;

    // The path alone, unchecked.
    CExWithKernel* create_cex_path(ARTWithKernel::ARTNode& node) const;
    CExWithKernel* build_noinc_cex(ARTWithKernel::ARTNode& node) const;

    const CExWithKernelBuilderStat& stat() const { return stat_; }
    std::uint32_t kind() const { return kind_; }

private:
    TransitionBuilder* transition_builder_;
    std::uint32_t kind_;
    mutable CExWithKernelBuilderStat stat_;
};

// What the steps of a path update.
class PathUtilWithKernel {
public:
    using symbols_t = BucketSet<const Symbol*, HashSymbol, EqSymbol>;

    explicit PathUtilWithKernel(TransitionBuilder& transition_builder)
        : transition_builder_(&transition_builder) {}

    // One new set per step, in path order: the Symbols of the variables the step updates (an
    // interaction step updates none). The caller owns the sets.
    void collect_transition_domains(const ARTWithKernelPath& path,
                                    std::deque<symbols_t*>& domains) const;
    void extract_domain_symbols(const Transition& transition, symbols_t& symbols) const;

private:
    TransitionBuilder* transition_builder_;
};

} // namespace tarnwick

#endif
