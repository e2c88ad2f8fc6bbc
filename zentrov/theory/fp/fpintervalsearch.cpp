/*
 * Walks the bounds trail from its latest entry to its first and gathers, for each bound on a term
 * of the given element, the values it had at earlier steps. The heuristic builds one frame per
 * literal, fills it through push_limit and set_max_limit, and closes it with fix_limits, which has
 * to come last and only once because it shifts the stored values.
 */
#include "zentrov/theory/fp/fpintervalsearch.h"

#include <sstream>

namespace zent {
namespace fp {

FpIntervalSearchFrame::FpIntervalSearchFrame(bool lower, const Term* t, const IEEEFloat& v)
    : bound(TheoryLit(t, lower), v), budget(0) {
    max_limit = weakest();
}

IEEEFloat FpIntervalSearchFrame::weakest() const {
    IEEEFloat w(bound.value.get_format(), IEEEFloat::RNE);
    if (bound.is_lower())
        w.self_nan();
    else
        w.self_inf(false);
    return w;
}

void FpIntervalSearchFrame::set_max_limit_inf() {
    max_limit = weakest();
}

bool FpIntervalSearchFrame::max_limit_inf() const {
    const IEEEFloat& v = limits.front().second;
    if (bound.is_lower())
        return v.is_nan();
    return v.is_inf() && !v.get_sign();
}

void FpIntervalSearchFrame::push_limit(int position, const IEEEFloat& v) {
    limits.emplace_front(position, v);
    max_limit = v;
}

// Steps are pushed with the value they set, but must end up holding the one they fall back to, so
// values move one entry towards the back. Steps (7, 3) and (9, 5) over a max_limit of 1 become
// (-1, 1), (7, 1), (9, 3).
void FpIntervalSearchFrame::fix_limits() {
    limits.emplace_front(-1, weakest());
    limits.front().second = max_limit;
    // Runs from the back, since going forwards would copy the front value into every entry.
    for (std::size_t k = limits.size() - 1; k >= 1; --k)
        limits[k].second = limits[k - 1].second;
}

std::string FpIntervalSearchFrame::to_str() const {
    std::ostringstream out;
    out << "S[";
    bound.print(out);
    if (!limits.empty())
        out << ", " << limits.back().second.to_str() << ", " << limits.back().first;
    out << ", " << limits.size() << ", " << budget << "]";
    return out.str();
}

std::vector<FpIntervalSearchFrame>&
FpIntervalChoiceHeuristic::get_search_candidates(const FpValueElement& elem) {
    fixed.clear();
    frames.clear();
    const std::size_t n = trail.elements.size();
    for (std::size_t i = n; i >= 1; --i) {
        const FpBoundElement* e = trail.elements[i - 1];
        if (e == &domain.top || e == &domain.bottom)
            continue;
        const Term* t = e->get_term();
        if (elem.find(t) == elem.end())
            continue;
        const TheoryLit key = e->lit;
        auto it = frames.find(key);
        if (it == frames.end())
            it = frames.insert({key, FpIntervalSearchFrame(e->is_lower(), t, e->value)}).first;
        if (i > root_trail_size) {
            it->second.push_limit(static_cast<int>(i), e->value);
        } else if (fixed.find(key) == fixed.end()) {
            // The scan goes backwards, so this is the latest root entry; older ones are ignored.
            fixed.insert(key);
            it->second.set_max_limit(e->value);
        }
    }
    candidates.clear();
    for (const auto& entry : frames) {
        candidates.push_back(entry.second);
        // push_limit left max_limit at the earliest step's value, so without a root entry it is
        // reset to the weakest.
        if (fixed.find(entry.first) == fixed.end())
            candidates.back().set_max_limit_inf();
        candidates.back().fix_limits();
    }
    return candidates;
}

} // namespace fp
} // namespace zent
