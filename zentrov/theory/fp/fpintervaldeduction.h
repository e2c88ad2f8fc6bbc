// Deduction of new bounds from one constraint, and the constraints that
// mention each term.
#ifndef ZENTROV_THEORY_FP_FPINTERVALDEDUCTION_H
#define ZENTROV_THEORY_FP_FPINTERVALDEDUCTION_H

#include "zentrov/theory/fp/fpboundstrail.h"
#include "zentrov/theory/fp/fpicp.h"
#include "zentrov/theory/fp/fpintervaldomain.h"
#include "zentrov/utils/hashmap.h"

#include <vector>

namespace zent {
namespace fp {

class FpIntervalDeductionManager {
public:
    // limit: the chain limit of the propagator.
    FpIntervalDeductionManager(Logger* logger, FpIntervalDomain& domain, int limit);

    void set_stats(FpIcp::stats& s);
    void set_rounding_value(const Term* rm, IEEEFloat::rounding_mode mode);
    // False on a conflict with the trail; else out holds the new bounds on
    // leaves, made from the domain's pool and not yet on the trail.
    bool deduce(FpBoundsTrail& trail, const FpConstraint* c,
                std::vector<const FpBoundElement*>& out);
    bool is_unit(FpBoundsTrail& trail, const FpConstraint* c);

    Logger* logger;
    FpIntervalDomain& domain;
    FpIcp icp;
    FpIcp::stats* stats;
};

class FpIntervalConstraintDepManager {
public:
    class DepVisitor {
    public:
        DepVisitor(FpIntervalConstraintDepManager& manager, const FpConstraint* c)
            : manager_(manager), constraint_(c) {}
        int visit(const Term* t, bool entering);

    private:
        FpIntervalConstraintDepManager& manager_;
        const FpConstraint* constraint_;
    };

    FpIntervalConstraintDepManager(TermManager* tm, FpIntervalDomain& domain)
        : tm(tm), domain(domain) {}

    void register_constraint(const FpConstraint* c);

    TermManager* tm;
    FpIntervalDomain& domain;
    hsh::HashMap<const Term*, std::vector<const FpConstraint*>> deps;
};

} // namespace fp
} // namespace zent

#endif
