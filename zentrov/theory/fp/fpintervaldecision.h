// Decisions of the interval search: the order in which terms are offered
// (terms that no equality defines first) and the bound chosen for one.
#ifndef ZENTROV_THEORY_FP_FPINTERVALDECISION_H
#define ZENTROV_THEORY_FP_FPINTERVALDECISION_H

#include "zentrov/terms/theorylit.h"
#include "zentrov/theory/fp/fpboundstrail.h"
#include "zentrov/theory/fp/fpintervaldomain.h"
#include "zentrov/theory/fp/fpintervalsearch.h"
#include "zentrov/utils/hashmap.h"

#include <cstdint>
#include <vector>

namespace zent {

class TermManager;

namespace fp {

class FpDecDepManager {
public:
    using TermSet = hsh::HashSet<const Term*>;

    struct Order_lt {
        explicit Order_lt(const FpDecDepManager& m) : manager(m) {}
        bool operator()(const Term* a, const Term* b) const;
        const FpDecDepManager& manager;
    };

    struct Partition_pred {
        explicit Partition_pred(const hsh::HashMap<const Term*, hsh::HashMap<TheoryLit, TermSet, LitIdHash>>& d)
            : deps(d) {}
        bool operator()(const Term* t) const { return deps.find(t) == deps.end(); }
        const hsh::HashMap<const Term*, hsh::HashMap<TheoryLit, TermSet, LitIdHash>>& deps;
    };

    explicit FpDecDepManager(TermManager* tm) : tm(tm), num_independent(0) {}
    FpDecDepManager(const FpDecDepManager&) = delete;
    FpDecDepManager& operator=(const FpDecDepManager&) = delete;

    void tell_atom(const Term* atom);
    void compute_order();
    // Whether t is defined through s under an active literal.
    bool depends_on(const Term* t, const Term* s) const;
    void get_dependencies(const Term* t, TermSet& out) const;

    TermManager* tm;
    hsh::HashMap<const Term*, hsh::HashMap<TheoryLit, TermSet, LitIdHash>> deps;
    hsh::HashSet<TheoryLit, LitIdHash> active_lits;
    TermSet terms;
    std::vector<const Term*> order;
    std::size_t num_independent;

private:
    class TermDepCallback;
    bool is_leaf(const Term* t) const;
    void collect(const Term* t, TermSet& into);
};

class FpIntervalDecisionHeuristic {
public:
    FpIntervalDecisionHeuristic(FpIntervalDomain& domain, FpBoundsTrail& trail,
                                FpDecDepManager& dep_manager)
        : domain(domain), trail(trail), dep_manager(dep_manager), seed(42) {}
    FpIntervalDecisionHeuristic(const FpIntervalDecisionHeuristic&) = delete;
    FpIntervalDecisionHeuristic& operator=(const FpIntervalDecisionHeuristic&) = delete;

    // A new element, or the domain's top when every term is a single value.
    const FpBoundElement* decide();
    bool singleton(const Term* t);
    IEEEFloat pick_mid_point(const Term* t);
    // Advances the generator and returns its 32-bit draw.
    std::uint32_t next_draw();

    FpIntervalDomain& domain;
    FpBoundsTrail& trail;
    FpDecDepManager& dep_manager;
    std::uint64_t seed;
    std::vector<const Term*> candidates;
    TheoryLit last_decision;
};

} // namespace fp
} // namespace zent

#endif
