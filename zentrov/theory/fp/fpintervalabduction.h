// Explanations of deduced bounds and conflicts for the analysis of the
// interval search, weakened while they still imply what they explain.
#ifndef ZENTROV_THEORY_FP_FPINTERVALABDUCTION_H
#define ZENTROV_THEORY_FP_FPINTERVALABDUCTION_H

#include "zentrov/theory/fp/fpboundstrail.h"
#include "zentrov/theory/fp/fpicp.h"
#include "zentrov/theory/fp/fpintervaldomain.h"
#include "zentrov/theory/fp/fpintervalsearch.h"
#include "zentrov/utils/hashmap.h"
#include "zentrov/utils/logger.h"

#include <cstdint>
#include <vector>

namespace zent {
namespace fp {

class FpIntervalAbductionManager {
public:
    struct stats {
        std::uint64_t calls = 0;
        std::uint64_t search_attempts = 0;
        std::uint64_t search_generalizations = 0;
        std::uint64_t syntactic_generalizations = 0;
        double time = 0.0;
    };

    using TermSet = hsh::HashSet<const Term*>;

    // mode 0: never generalise (unless final and generalize_final); linear:
    // relax one trail step at a time, else split towards the weakest value;
    // limit 0: unlimited splits; unfair: relax frames in list order.
    FpIntervalAbductionManager(Logger* logger, FpIntervalDomain& domain, int mode,
                               bool generalize_final, bool linear, int limit, bool unfair);
    FpIntervalAbductionManager(const FpIntervalAbductionManager&) = delete;
    FpIntervalAbductionManager& operator=(const FpIntervalAbductionManager&) = delete;

    void set_stats(stats& s) { cur_stats = &s; }
    void set_rounding_value(const Term* t, IEEEFloat::rounding_mode m) {
        icp.set_rounding_value(t, m);
    }
    // Appends to out bounds that the trail implies and from which c yields e
    // (the conflict when e is the domain's bottom).
    void abduce(FpIntervalChoiceHeuristic& ch, FpBoundsTrail& trail, unsigned long position,
                const FpBoundElement* const& e, const FpConstraint& c, bool final,
                std::vector<const FpBoundElement*>& out);
    void generalize(FpIntervalChoiceHeuristic& ch, bool final);
    const TermSet& get_dependencies(const FpConstraint* c);
    void generalize_syntactically();
    void generalize_with_search(FpIntervalChoiceHeuristic& ch, bool final);
    void try_relaxing(FpValueElement& w, std::vector<FpIntervalSearchFrame>& frames,
                      unsigned long k);
    void push_bound(FpValueElement& w, const FpBoundElement& b);
    bool debug_is_conflict(std::vector<FpIntervalSearchFrame>& frames, FpValueElement& w);
    bool debug_is_generalization(std::vector<FpIntervalSearchFrame>& frames, FpValueElement& v);

    Logger* logger;
    FpIntervalDomain& domain;
    TermManager* tm;
    int mode;
    bool generalize_final;
    bool linear;
    int limit;
    bool unfair;
    FpIcp icp;

    hsh::HashMap<const Term*, TermSet> dep_cache;
    TermSet clause_terms;
    FpValueElement value_elem;
    const FpConstraint* conflict_constraint;
    const FpBoundElement* conflict_elem;
    std::vector<const Term*> undo_stack;
    stats own_stats;
    stats* cur_stats;

private:
    Logger& log(int level);
    void push_marker() { undo_stack.push_back(nullptr); }
    void undo_to_marker(FpValueElement& w);
    // The complement of b: where b fails.
    static FpBoundElement complement(const FpBoundElement& b);
    // Whether icp refutes w with the atom of the generalisation in progress.
    bool refuted(FpValueElement& w);
};

} // namespace fp
} // namespace zent

#endif
