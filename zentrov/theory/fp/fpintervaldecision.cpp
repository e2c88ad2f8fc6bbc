/*
 * Chooses the next bound on which the interval search branches. tell_atom records the terms that
 * occur and the equations that define one through others; compute_order sorts them, and decide
 * looks in that order for terms whose intervals are not yet singletons. The order uses active_lits
 * as they are when it is computed, so a change in terms, definitions or active literals reaches
 * decide only after compute_order has run again.
 */
#include "zentrov/theory/fp/fpintervaldecision.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/theory/fp/fpinterval.h"

#include <algorithm>

namespace zent {
namespace fp {

class FpDecDepManager::TermDepCallback {
public:
    TermDepCallback(const FpDecDepManager& m, TermSet& into) : manager_(m), into_(into) {}
    int visit(const Term* x, bool entering) {
        if (!entering)
            return VISIT_CHILDREN;
        // Leaves of other types are not collected, and their arguments are not visited either.
        if (manager_.is_leaf(x)) {
            if (manager_.tm->is_fp_type(x->get_symbol()->get_output_type(), nullptr, nullptr))
                into_.insert(x);
            return SKIP_CHILDREN;
        }
        return VISIT_CHILDREN;
    }

private:
    const FpDecDepManager& manager_;
    TermSet& into_;
};

// Numerals do not count as leaves, so x = 1.0 has one leaf side and is a definition of x with no
// dependencies.
bool FpDecDepManager::is_leaf(const Term* t) const {
    return utils::is_terminal(*tm, t, true);
}

void FpDecDepManager::collect(const Term* t, TermSet& into) {
    TermDepCallback cb(*this, into);
    TermVisitor<TermDepCallback> visitor(&cb, true);
    visitor.visit(t, true);
}

// An equation with exactly one leaf side defines that leaf: z = x + y stores {x, y} under z. With
// two leaves, as in x = y, there is no direction, and the terms are only collected.
void FpDecDepManager::tell_atom(const Term* atom) {
    const SymbolTag::tag tag = tm->get_tag(atom->get_symbol());
    bool definition = tag == SymbolTag::FP_EQ;
    if (tag == SymbolTag::EQ)
        definition = !tm->is_fprounding_type(atom->get_child(0)->get_symbol()->get_output_type());
    if (definition) {
        const Term* a = atom->get_child(0);
        const Term* b = atom->get_child(1);
        const bool la = is_leaf(a);
        const bool lb = is_leaf(b);
        if (la != lb) {
            const Term* t = la ? a : b;
            const Term* e = la ? b : a;
            hsh::HashMap<TheoryLit, TermSet, LitIdHash>& defs = deps[t];
            const TheoryLit key(atom, false);
            TermSet& s = defs[key];
            collect(e, s);
            terms.insert(t);
            for (const Term* x : s)
                terms.insert(x);
            // In x = x + y the term would depend on itself, so the definition is dropped while its
            // terms stay. This has to follow the loop above, because s refers into defs and ends
            // with the erased entry.
            if (s.find(t) != s.end())
                defs.erase(key);
            return;
        }
    }
    collect(atom, terms);
}

// Looks at direct dependencies only, and a definition counts only while its literal is active.
bool FpDecDepManager::depends_on(const Term* t, const Term* s) const {
    auto it = deps.find(t);
    if (it == deps.end())
        return false;
    for (const auto& entry : it->second)
        if (active_lits.find(entry.first) != active_lits.end() &&
            entry.second.find(s) != entry.second.end())
            return true;
    return false;
}

void FpDecDepManager::get_dependencies(const Term* t, TermSet& out) const {
    out.clear();
    auto it = deps.find(t);
    if (it == deps.end())
        return;
    for (const auto& entry : it->second)
        if (active_lits.find(entry.first) != active_lits.end())
            for (const Term* x : entry.second)
                out.insert(x);
}

bool FpDecDepManager::Order_lt::operator()(const Term* a, const Term* b) const {
    const bool ab = manager.depends_on(a, b);
    const bool ba = manager.depends_on(b, a);
    // If only b depends on a, then a comes first: with z = x + y active, x precedes z. Otherwise
    // the ids decide, which keeps the order reproducible.
    if (ab != ba)
        return ba;
    return a->get_id() < b->get_id();
}

void FpDecDepManager::compute_order() {
    order.clear();
    for (const Term* t : terms)
        order.push_back(t);
    // The two groups are sorted separately, so the first num_independent entries remain a group of
    // their own for decide.
    auto mid = std::partition(order.begin(), order.end(), Partition_pred(deps));
    num_independent = static_cast<std::size_t>(mid - order.begin());
    std::sort(order.begin(), mid, Order_lt(*this));
    std::sort(mid, order.end(), Order_lt(*this));
}

// A linear congruential step, so equal seeds give equal decisions. The lowest bits are left out,
// as they repeat with short periods in such generators.
std::uint32_t FpIntervalDecisionHeuristic::next_draw() {
    seed = (seed * 25214903917ULL + 11ULL) & 0xFFFDFFFFFFFFFFFFULL;
    return static_cast<std::uint32_t>(seed >> 16);
}

bool FpIntervalDecisionHeuristic::singleton(const Term* t) {
    return trail.get_interval(t).singleton();
}

IEEEFloat FpIntervalDecisionHeuristic::pick_mid_point(const Term* t) {
    const FpValueInterval& iv = trail.get_interval(t);
    return utils::pick_mid_avg(iv.lower(), iv.upper());
}

const FpBoundElement* FpIntervalDecisionHeuristic::decide() {
    candidates.clear();
    const std::vector<const Term*>& order = dep_manager.order;
    const std::size_t n = std::min(dep_manager.num_independent, order.size());
    for (std::size_t i = 0; i < n; ++i)
        if (!singleton(order[i]))
            candidates.push_back(order[i]);
    // The second group is considered only when every term of the first is a singleton.
    if (candidates.empty())
        for (std::size_t i = n; i < order.size(); ++i)
            if (!singleton(order[i]))
                candidates.push_back(order[i]);
    // With no term left to split, top tells the caller that there is nothing to decide.
    if (candidates.empty())
        return &domain.top;

    TheoryLit lit;
    IEEEFloat value;
    bool found = false;
    for (const Term* t : candidates) {
        const FpValueInterval& iv = trail.get_interval(t);
        // Open NaN questions come first: t >= -inf excludes exactly NaN, the one value below it.
        if (iv.get_nan() != l_False) {
            lit = TheoryLit(t, true);
            value = IEEEFloat::minus_inf(iv.lower().get_format());
            found = true;
            break;
        }
    }
    if (!found) {
        for (const Term* t : candidates) {
            const FpValueInterval& iv = trail.get_interval(t);
            // Infinite ends are cut off next, so [-inf:5] leads to t >= the least finite value.
            // The midpoint stage therefore starts from finite bounds.
            if (iv.lower().is_inf()) {
                lit = TheoryLit(t, true);
                value = iv.lower();
                value.packed_next(true);
                found = true;
                break;
            }
            if (iv.upper().is_inf()) {
                lit = TheoryLit(t, false);
                value = iv.upper();
                value.packed_next(false);
                found = true;
                break;
            }
        }
    }
    if (!found) {
        std::size_t pos = candidates.size();
        if (last_decision.get_term() != nullptr) {
            for (std::size_t k = 0; k < candidates.size(); ++k)
                if (candidates[k] == last_decision.get_term()) {
                    // Takes the candidate after the last decided term, wrapping at the end, so
                    // that splits rotate. A random one is drawn if that term is no longer a
                    // candidate.
                    pos = (k + 1) % candidates.size();
                    break;
                }
        }
        if (pos == candidates.size()) {
            const std::uint32_t r = next_draw();
            pos = r % static_cast<std::uint32_t>(candidates.size());
        }
        const Term* t = candidates[pos];
        value = pick_mid_point(t);
        // A random bit chooses which half to explore first.
        const bool lower = (next_draw() & 1U) != 0;
        lit = TheoryLit(t, lower);
    }
    last_decision = lit;
    return domain.new_element(lit, value);
}

} // namespace fp
} // namespace zent
