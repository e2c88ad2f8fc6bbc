/*
 * Turns one constraint at a time into new bounds: the ICP propagator runs on the trail's current
 * intervals, and the intervals it leaves are compared with those of the trail. The bounds found go
 * to the caller as elements of the domain's pool. A second manager records, for each leaf term,
 * the constraints that mention it.
 */
#include "zentrov/theory/fp/fpintervaldeduction.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"

namespace zent {
namespace fp {

FpIntervalDeductionManager::FpIntervalDeductionManager(Logger* logger, FpIntervalDomain& domain,
                                                       int limit)
    : logger(logger), domain(domain), icp(logger, domain, true, 1), stats(nullptr) {
    icp.set_single_propoagation_limit(limit);
}

void FpIntervalDeductionManager::set_stats(FpIcp::stats& s) {
    stats = &s;
    icp.stats_target = &s;
}

void FpIntervalDeductionManager::set_rounding_value(const Term* rm, IEEEFloat::rounding_mode mode) {
    icp.set_rounding_value(rm, mode);
}

bool FpIntervalDeductionManager::deduce(FpBoundsTrail& trail, const FpConstraint* c,
                                        std::vector<const FpBoundElement*>& out) {
    if (stats)
        ++stats->calls;
    // Both early returns leave out as the caller passed it, so its content counts only after a
    // true result.
    if (trail.conflict)
        return false;
    if (!icp.check_sat(trail.values, *c, 1, true))
        return false;
    out.clear();
    for (const auto& entry : icp.working_domains) {
        const Term* t = entry.first;
        if (!utils::is_terminal(*domain.tm, t, false))
            continue;
        // Numerals can be leaves too, but their value is fixed, so a bound on one would say
        // nothing new.
        if (domain.tm->is_number(t->get_symbol(), nullptr))
            continue;
        const FpValueInterval& w = entry.second;
        const FpValueInterval& v = trail.get_interval(t);
        // The trail keeps the tighter bound of each side: when the two meet
        // empty, c conflicts with the trail here, not at the next constraint.
        const IEEEFloat& lo = packed_lt(v.lower(), w.lower()) ? w.lower() : v.lower();
        const IEEEFloat& hi = packed_lt(w.upper(), v.upper()) ? w.upper() : v.upper();
        // With the trail at [1, 2] and the propagator at [3, 5], lo is 3 and hi is 2, which is a
        // conflict. Elements made for earlier terms go back to the pool here, as the caller gets
        // none.
        if (packed_lt(hi, lo)) {
            for (const FpBoundElement* e : out)
                domain.free_element(e);
            out.clear();
            return false;
        }
        if (!packed_eq(w.lower(), v.lower()))
            out.push_back(domain.new_element(TheoryLit(t, true), w.lower()));
        if (!packed_eq(w.upper(), v.upper()))
            out.push_back(domain.new_element(TheoryLit(t, false), w.upper()));
    }
    return true;
}

bool FpIntervalDeductionManager::is_unit(FpBoundsTrail& trail, const FpConstraint* c) {
    if (trail.conflict)
        return false;
    return icp.is_unit(trail.values, c);
}

int FpIntervalConstraintDepManager::DepVisitor::visit(const Term* t, bool entering) {
    if (!entering)
        return VISIT_CHILDREN;
    if (utils::is_terminal(*manager_.tm, t, false)) {
        manager_.deps[t].push_back(constraint_);
        return SKIP_CHILDREN;
    }
    return VISIT_CHILDREN;
}

void FpIntervalConstraintDepManager::register_constraint(const FpConstraint* c) {
    // A clause is listed once per bound, so a term bounded twice in it gets it twice. Anything
    // else must be an FpTLitConstraint, since the cast below is unchecked.
    if (const auto* clause = dynamic_cast<const FpBoundsConstraint*>(c)) {
        for (const FpBoundElement& e : *clause)
            deps[e.get_term()].push_back(c);
        return;
    }
    DepVisitor dv(*this, c);
    TermVisitor<DepVisitor> visitor(&dv, true);
    visitor.visit(static_cast<const FpTLitConstraint*>(c)->lit.get_term(), true);
}

} // namespace fp
} // namespace zent
