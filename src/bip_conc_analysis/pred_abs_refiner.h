#ifndef TARNWICK_BIP_CONC_ANALYSIS_PRED_ABS_REFINER_H
#define TARNWICK_BIP_CONC_ANALYSIS_PRED_ABS_REFINER_H

#include <cstdint>
#include <string>
#include <vector>

#include "src/bip_conc_analysis/conc_abstract_state.h"
#include "src/utils/stat.h"

namespace brannoc {
class Expression;
} // namespace brannoc

namespace tarnwick {

class CEx;
class ConcPrecision;
class ConcPredAbsPrecision;
class Predicate;
class TransitionBuilder;

class RefinerStat : public vostrel::Stat {};

class ItpRefinerStat : public RefinerStat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t generations = 0;
    // CPU seconds.
    double generation_time = 0;
};

// The abstract base of the engines' statistics.
class ConcCEGARStat : public vostrel::Stat {};

class Refiner {
public:
    Refiner() = default;
    Refiner(const Refiner&) = delete;
    Refiner& operator=(const Refiner&) = delete;

    // True when the tree is to be rebuilt from the counterexample's backtrack point.
    virtual bool refine(CEx& cex, ConcPrecision& precision) const = 0;
    // Whether a path that yields no new predicate where the precision rule puts them may still
    // lend its predicates to the global ones (on by default): a search that can still restart
    // its tree turns this off and restarts first.
    void set_global_last_resort(bool allowed) { global_last_resort_ = allowed; }
    bool global_last_resort() const { return global_last_resort_; }
    virtual const RefinerStat& stat() const = 0;
    virtual ~Refiner() = default;

private:
    bool global_last_resort_ = true;
};

class ItpRefiner : public Refiner {};

// Turns an interpolant into atomic predicates.
class PredicateExtractor {
public:
    explicit PredicateExtractor(TransitionBuilder& transition_builder)
        : transition_builder_(&transition_builder) {}
    virtual void extract_predicates(const brannoc::Expression& itp,
                                    std::vector<Predicate*>& out) const;
    virtual ~PredicateExtractor() = default;

private:
    TransitionBuilder* transition_builder_;
};

// Refines the predicate precision with interpolants of the counterexample's path formula and
// chooses the node from which the tree is rebuilt.
class PredAbsRefiner : public ItpRefiner {
public:
    // direction 0 suffix, 1 prefix; precision update mode 0 global, 1 glocal; backtrack rule 1.
    PredAbsRefiner(TransitionBuilder& transition_builder, std::int32_t direction,
                   std::int32_t precision_update_mode, std::int32_t backtrack_rule);
    ~PredAbsRefiner() override;

    bool refine(CEx& cex, ConcPrecision& precision) const override;
    const RefinerStat& stat() const override { return stat_; }
    virtual bool refine_suffix(CEx& cex, ConcPrecision& precision) const;
    virtual bool refine_prefix(CEx& cex, ConcPrecision& precision) const;
    // True when the precision grew.
    virtual bool refine_precision(ConcPredAbsPrecision& precision, const ConcLoc& location,
                                  const brannoc::Expression& itp) const;
    virtual void extract_predicates(const brannoc::Expression& itp,
                                    std::vector<Predicate*>& out) const;

    // The backtrack point becomes the parent of the first node on the path whose location
    // equals the first of `locations`; nothing for an empty vector.
    void set_highest_backtrack_point(CEx& cex, const std::vector<const ConcLoc*>& locations) const;
    // Whether the path runs through the locations of the last refined path.
    bool equals_last_cex_path(const CEx& cex) const;
    void set_last_cex_path(const CEx& cex) const;
    std::string find_component_name(const Predicate& predicate) const;
    // Port data or variables of two components make a predicate global.
    bool is_predicate_global(const Predicate& predicate) const;

    std::int32_t direction() const { return direction_; }
    std::int32_t precision_update_mode() const { return precision_update_mode_; }
    std::int32_t backtrack_rule() const { return backtrack_rule_; }

private:
    TransitionBuilder* transition_builder_;
    std::int32_t direction_;
    std::int32_t precision_update_mode_;
    std::int32_t backtrack_rule_;
    // Copies of the locations along the last refined path, start first: a location of a node
    // the repair deleted must not be read, and equal contents are the same place.
    mutable std::vector<ConcLoc*> last_cex_path_;
    mutable ItpRefinerStat stat_;
};

} // namespace tarnwick

#endif
