#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_PRECISION_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_PRED_ABS_PRECISION_H

#include <cstdint>
#include <iosfwd>
#include <unordered_map>

#include "src/analysis/conc_program_analysis.h"
#include "src/analysis/pred_abs_precision.h"
#include "src/analysis/predicate.h"
#include "src/bip_type_system/symbol.h"
#include "src/utils/stat.h"

namespace tarnwick {

class CFANode;

class ConcPredAbsPrecisionStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t local_predicates = 0;
    std::uint64_t average = 0;
    std::uint64_t max = 0;
    std::uint64_t global_predicates = 0;
};

// One PredAbsPrecision per component and the system-wide global predicates; owns both.
class ConcPredAbsPrecision : public ConcPrecision {
public:
    using thread_precisions_t =
        std::unordered_map<const Symbol*, PredAbsPrecision*, HashSymbol, EqSymbol>;
    using predicate_set_t = PredAbsPrecision::predicate_set_t;

    ConcPredAbsPrecision() = default;
    // Deletes the thread precisions and the global predicates.
    ~ConcPredAbsPrecision() override;

    // Takes the precision over and returns true unless the component has one already (then the
    // caller keeps it).
    bool add_thread_precision(const Symbol& component, PredAbsPrecision* precision);
    // False, the caller keeping p, when the component has no precision; otherwise the result of
    // its add_predicate.
    bool add_thread_predicate(const Symbol& component, const CFANode& node, Predicate* p);
    // Takes p over and returns true unless an equal global predicate is there (then the caller
    // keeps p).
    bool add_global_predicate(Predicate* p);

    // Null when the component has none.
    PredAbsPrecision* thread_precision(const Symbol& component) const;
    const thread_precisions_t& thread_precisions() const { return thread_precisions_; }
    // Owned by this precision: an inserted predicate is taken over.
    predicate_set_t& global_predicates() { return global_predicates_; }
    const predicate_set_t& global_predicates() const { return global_predicates_; }

    // Recomputes the record, which stays owned by the precision.
    const ConcPredAbsPrecisionStat* stat() const;
    // The text of the .prec dump.
    void print(std::ostream& out) const;

private:
    thread_precisions_t thread_precisions_;
    predicate_set_t global_predicates_;
    mutable ConcPredAbsPrecisionStat stat_;
};

std::ostream& operator<<(std::ostream& out, const ConcPredAbsPrecision& precision);

} // namespace tarnwick

#endif
