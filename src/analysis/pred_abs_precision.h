#ifndef TARNWICK_ANALYSIS_PRED_ABS_PRECISION_H
#define TARNWICK_ANALYSIS_PRED_ABS_PRECISION_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "src/analysis/predicate.h"
#include "src/analysis/program_analysis.h"
#include "src/cfa/cfa.h"
#include "src/utils/stat.h"

namespace tarnwick {

class PredAbsPrecisionStat : public vostrel::Stat {
public:
    void reset() override;
    void print(std::ostream& out) const override;

    std::uint64_t predicates = 0;
    std::uint64_t average = 0;
    std::uint64_t max = 0;
};

// The predicates one component tracks, per control node and component-wide. A predicate added
// at a node is also copied into the global set.
class PredAbsPrecision : public Precision {
public:
    enum PredicateUse : std::int32_t {
        // Only the node's own predicates.
        LOCAL_PREDICATES = 0,
        // The global set at every node.
        GLOBAL_PREDICATES = 1,
        // The global set together with the node's own predicates.
        GLOCAL_PREDICATES = 2
    };

    using predicate_set_t = std::unordered_set<Predicate*, HashPredicate, EqPredicate>;
    using const_iterator = predicate_set_t::const_iterator;
    using node_map_t = std::unordered_map<const CFANode*, predicate_set_t*, HashCFANode, EqCFANode>;
    using const_map_iterator = node_map_t::const_iterator;

    // Empty, with kind GLOBAL_PREDICATES.
    PredAbsPrecision();
    // Deletes the predicates of the node sets, the node sets and the global predicates.
    ~PredAbsPrecision() override;

    virtual PredicateUse predicate_use_kind() const { return predicate_use_kind_; }
    // Any value is stored.
    virtual void set_predicate_use_kind(PredicateUse kind) { predicate_use_kind_ = kind; }
    void set_predicate_use_kind(std::int32_t kind) {
        set_predicate_use_kind(static_cast<PredicateUse>(kind));
    }

    // The predicates to use at the node, by kind. For GLOCAL_PREDICATES begin fills a scratch
    // set that end then refers to: call begin first, one iteration at a time.
    virtual const_iterator begin(const CFANode& node) const;
    virtual const_iterator end(const CFANode& node) const;
    virtual const_iterator global_begin() const { return global_.begin(); }
    virtual const_iterator global_end() const { return global_.end(); }
    // The per-node sets.
    virtual const_map_iterator begin() const { return nodes_.begin(); }
    virtual const_map_iterator end() const { return nodes_.end(); }

    // Takes p over and returns true unless the node has an equal predicate already (then the
    // caller keeps p). A copy goes to the global set.
    virtual bool add_predicate(const CFANode& node, Predicate* p);
    // Takes p over and returns true unless the global set has an equal predicate already (then
    // the caller keeps p).
    virtual bool add_global_predicate(Predicate* p);

    // Recomputes the record, which stays owned by the precision.
    virtual const PredAbsPrecisionStat* stat() const;
    virtual void print(std::ostream& out) const;

private:
    predicate_set_t& node_set(const CFANode& node) const;

    mutable predicate_set_t scratch_;
    mutable node_map_t nodes_;
    predicate_set_t global_;
    PredicateUse predicate_use_kind_ = GLOBAL_PREDICATES;
    mutable PredAbsPrecisionStat stat_;
};

std::ostream& operator<<(std::ostream& out, const PredAbsPrecision& precision);

// Writes the predicate expressions of the set, each followed by "; ", five to a line, every line
// starting with the prefix. A newline (with a flush) separates the lines and, when asked, ends
// the last one. Nothing is written for an empty set.
void print_predicate_lines(std::ostream& out, const std::string& prefix,
                           const PredAbsPrecision::predicate_set_t& predicates,
                           bool newline_after_last);

} // namespace tarnwick

#endif
