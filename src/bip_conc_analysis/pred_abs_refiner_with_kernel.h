#ifndef TARNWICK_BIP_CONC_ANALYSIS_PRED_ABS_REFINER_WITH_KERNEL_H
#define TARNWICK_BIP_CONC_ANALYSIS_PRED_ABS_REFINER_WITH_KERNEL_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "src/bip_conc_analysis/conc_abstract_state.h"
#include "src/utils/stat.h"

namespace brannoc {
class Expression;
}

namespace tarnwick {

class CExWithKernel;
class ConcPrecision;
class ConcPredAbsPrecision;
class Predicate;
class TransitionBuilder;

class RefinerWithKernelStat : public vostrel::Stat {};

class ItpRefinerWithKernelStat : public RefinerWithKernelStat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t generations = 0;
    double generation_time = 0.0;
};

// Learns from a spurious counterexample; true when the engine should rebuild the tree from the
// counterexample's backtrack point.
class RefinerWithKernel {
public:
    RefinerWithKernel() = default;
    RefinerWithKernel(const RefinerWithKernel&) = delete;
    RefinerWithKernel& operator=(const RefinerWithKernel&) = delete;

    virtual bool refine(CExWithKernel& cex, ConcPrecision& precision) const = 0;
    // Whether a path that yields no new predicate where the precision rule puts them may still
    // lend its predicates to the global ones (on by default): a search that can still restart
    // its tree turns this off and restarts first.
    void set_global_last_resort(bool allowed) { global_last_resort_ = allowed; }
    bool global_last_resort() const { return global_last_resort_; }
    virtual const RefinerWithKernelStat& stat() const = 0;
    virtual ~RefinerWithKernel() = default;

private:
    bool global_last_resort_ = true;
};

class ItpRefinerWithKernel : public RefinerWithKernel {};

// Turns the atoms of an interpolant into predicates.
class PredicateExtractorWithKernel {
public:
    explicit PredicateExtractorWithKernel(TransitionBuilder& transition_builder)
        : transition_builder_(&transition_builder) {}
    virtual ~PredicateExtractorWithKernel() = default;

    // Appends one new predicate per atom that is not a constant.
    virtual void extract_predicates(const brannoc::Expression& interpolant,
                                    std::vector<Predicate*>& predicates) const;

private:
    TransitionBuilder* transition_builder_;
};

// Interpolants of the infeasible suffix of a counterexample become predicates of the component
// they speak of (or global predicates), at the component's node in the step's location.
class PredAbsRefinerWithKernel : public ItpRefinerWithKernel {
public:
    // `precision_update_mode`: 0 every predicate global, 1 component predicates unless a
    // predicate mentions a port-exported variable or variables of two components.
    PredAbsRefinerWithKernel(TransitionBuilder& transition_builder, std::int32_t direction,
                             std::int32_t precision_update_mode, std::int32_t backtrack_rule = 1);

    // Dispatches on the direction (0 suffix, 1 prefix).
    bool refine(CExWithKernel& cex, ConcPrecision& precision) const override;
    const RefinerWithKernelStat& stat() const override { return stat_; }

    virtual bool refine_suffix(CExWithKernel& cex, ConcPrecision& precision) const;
    // Not supported: stops with a failed assertion.
    virtual bool refine_prefix(CExWithKernel& cex, ConcPrecision& precision) const;
    // True when the precision took at least one predicate of the interpolant.
    virtual bool refine_precision(ConcPredAbsPrecision& precision, const ConcLoc& location,
                                  const brannoc::Expression& interpolant) const;
    virtual void extract_predicates(const brannoc::Expression& interpolant,
                                    std::vector<Predicate*>& predicates) const;

    // Backtrack point: the parent of the first node of the path whose step index is listed.
    void set_highest_backtrack_point(CExWithKernel& cex, const std::vector<int>& steps) const;
    // Whether the path runs through the locations of the last refined path (a shorter path
    // agreeing on its whole length counts); locations are kept as copies, compared by content.
    bool equals_last_cex_path(const CExWithKernel& cex) const;
    void set_last_cex_path(const CExWithKernel& cex) const;

    // Port data or variables of two components make a predicate global.
    bool is_predicate_global(const Predicate& predicate) const;
    // The text after the first "$" of the predicate's first variable.
    std::string find_component_name(const Predicate& predicate) const;

    std::int32_t direction() const { return direction_; }
    std::int32_t precision_update_mode() const { return precision_update_mode_; }
    std::int32_t backtrack_rule() const { return backtrack_rule_; }
    const std::vector<ConcLoc>& last_cex_path() const { return last_cex_path_; }

private:
    TransitionBuilder* transition_builder_;
    std::int32_t direction_;
    std::int32_t precision_update_mode_;
    std::int32_t backtrack_rule_;
    mutable std::vector<ConcLoc> last_cex_path_;
    mutable ItpRefinerWithKernelStat stat_;
};

} // namespace tarnwick

#endif
