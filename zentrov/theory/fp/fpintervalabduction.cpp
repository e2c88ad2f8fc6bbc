/*
 * Explains why a constraint yields a bound or a conflict, and weakens that explanation. abduce
 * copies the trail's current bounds into value_elem, generalize rewrites the map, and what remains
 * goes to out. Clauses are weakened by comparing bounds; atoms by a search that loosens one bound
 * at a time and keeps the change while icp still refutes the atom together with the complement of
 * the deduced bound. The working state lives in members, so one call to abduce has to finish
 * before the next begins.
 */
#include "zentrov/theory/fp/fpintervalabduction.h"

#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/termvisitor.h"
#include "zentrov/utils/rusage.h"

#include <algorithm>

namespace zent {
namespace fp {

namespace {

// Gathers the leaves of an atom for get_dependencies. Numerals are taken too, as
// exclude_interpreted is false here; abduce drops them later with its own is_terminal test.
class AtomLeafCollector {
public:
    AtomLeafCollector(const TermManager& tm, hsh::HashSet<const Term*>& into)
        : tm_(tm), into_(into) {}
    int visit(const Term* x, bool entering) {
        if (!entering)
            return VISIT_CHILDREN;
        if (utils::is_terminal(tm_, x, false)) {
            into_.insert(x);
            return SKIP_CHILDREN;
        }
        return VISIT_CHILDREN;
    }

private:
    const TermManager& tm_;
    hsh::HashSet<const Term*>& into_;
};

bool is_plus_inf(const IEEEFloat& v) {
    return v.is_inf() && !v.get_sign();
}

} // namespace

// A limit of 0 becomes -1, which reaches the frames as a budget that try_relaxing never counts
// down. Statistics go to own_stats until set_stats redirects them.
FpIntervalAbductionManager::FpIntervalAbductionManager(Logger* logger, FpIntervalDomain& domain,
                                                       int mode, bool generalize_final,
                                                       bool linear, int limit, bool unfair)
    : logger(logger), domain(domain), tm(domain.tm), mode(mode),
      generalize_final(generalize_final), linear(linear), limit(limit == 0 ? -1 : limit),
      unfair(unfair), icp(logger, domain, mode > 1, 1), conflict_constraint(nullptr),
      conflict_elem(nullptr), cur_stats(&own_stats) {}

Logger& FpIntervalAbductionManager::log(int level) {
    Logger& l = (*logger)("FPACDCL") << loglevel(level);
    return l << "FPABD - ";
}

// Moves the value by one packed step and flips the side: t >= 1 becomes t <= the largest value
// below 1, and t >= -inf becomes t <= NaN, which says that t is NaN.
FpBoundElement FpIntervalAbductionManager::complement(const FpBoundElement& b) {
    FpBoundElement c(TheoryLit(b.get_term(), !b.is_lower()), b.value);
    c.value.packed_next(!b.is_lower());
    return c;
}

const FpIntervalAbductionManager::TermSet&
FpIntervalAbductionManager::get_dependencies(const FpConstraint* c) {
    // An atom's leaves do not change, so they are collected once per atom, whatever the sign of
    // the literal.
    if (const auto* lc = dynamic_cast<const FpTLitConstraint*>(c)) {
        const Term* atom = lc->lit.get_term();
        auto it = dep_cache.find(atom);
        if (it != dep_cache.end())
            return it->second;
        TermSet& s = dep_cache[atom];
        AtomLeafCollector cb(*tm, s);
        TermVisitor<AtomLeafCollector> visitor(&cb, true);
        visitor.visit(atom, true);
        return s;
    }
    // For a clause the result is the shared set clause_terms, which the next call with a clause
    // overwrites.
    clause_terms.clear();
    for (const FpBoundElement& b : *static_cast<const FpBoundsConstraint*>(c))
        clause_terms.insert(b.get_term());
    return clause_terms;
}

void FpIntervalAbductionManager::abduce(FpIntervalChoiceHeuristic& ch, FpBoundsTrail& trail,
                                        unsigned long, const FpBoundElement* const& e,
                                        const FpConstraint& c, bool final,
                                        std::vector<const FpBoundElement*>& out) {
    ++cur_stats->calls;
    const TermSet& deps = get_dependencies(&c);
    const Term* t0 = e == &domain.bottom ? nullptr : e->get_term();
    const bool go = final ? generalize_final : mode != 0;
    if (!go) {
        // Without generalisation a clause explains e by the failure of its other bounds. Those
        // that already imply e are passed over, and the complement of each remaining one is a
        // reason.
        if (const auto* clause = dynamic_cast<const FpBoundsConstraint*>(&c)) {
            for (const FpBoundElement& b : *clause) {
                if (domain.leq(&b, e))
                    continue;
                const FpBoundElement n = complement(b);
                out.push_back(domain.new_element(n.lit, n.value));
            }
            return;
        }
    }
    value_elem.clear();
    for (const auto& entry : trail.values) {
        const Term* t = entry.first;
        // Interpreted constants are left out, since their values need no explanation.
        if (!entry.second.is_init() || !utils::is_terminal(*tm, t, true))
            continue;
        // The term of e is kept even if it is not among the dependencies, because its earlier
        // bounds may have helped to derive e.
        if (t != t0 && deps.find(t) == deps.end())
            continue;
        // Only the current bounds are read; the trail's history can be long.
        FpValueInterval& iv = value_elem[t];
        iv.lowers.assign(1, entry.second.lower());
        iv.uppers.assign(1, entry.second.upper());
        // One flag for two bounds is the same shape that init leaves.
        iv.infos.assign(1, FpValueInterval::INFO_UPPER);
    }
    if (go) {
        // Both pointers refer to the caller's objects and are meaningful only during this call.
        conflict_constraint = &c;
        conflict_elem = e;
        generalize(ch, final);
    }
    for (const auto& entry : value_elem) {
        const FpValueInterval& iv = entry.second;
        // A lower bound of NaN or an upper bound of +inf holds for every value and would add
        // nothing to the explanation.
        if (!iv.lower().is_nan())
            out.push_back(domain.new_element(TheoryLit(entry.first, true), iv.lower()));
        if (!is_plus_inf(iv.upper()))
            out.push_back(domain.new_element(TheoryLit(entry.first, false), iv.upper()));
    }
}

void FpIntervalAbductionManager::generalize(FpIntervalChoiceHeuristic& ch, bool final) {
    const double start = get_cpu_time_sec();
    if (dynamic_cast<const FpTLitConstraint*>(conflict_constraint))
        generalize_with_search(ch, final);
    else
        generalize_syntactically();
    cur_stats->time += get_cpu_time_sec() - start;
}

// Weakens the reasons for a clause without calling icp. A clause bound t <= v already fails once t
// >= the successor of v, so a stronger trail bound can be lowered to that value.
void FpIntervalAbductionManager::generalize_syntactically() {
    const auto& clause = *static_cast<const FpBoundsConstraint*>(conflict_constraint);
    // The value clause.size() means that no bound is skipped, as for a conflict.
    std::size_t skip = clause.size();
    if (conflict_elem != &domain.bottom) {
        // The interval iv holds the values that contradict the deduced bound. A clause bound on
        // the same term that is false throughout iv is the one that was propagated, so it needs no
        // reason.
        const FpBoundElement ne = complement(*conflict_elem);
        FpValueInterval iv;
        iv.init(ne.value.get_format());
        if (ne.is_lower())
            iv.lowers.back() = ne.value;
        else
            iv.uppers.back() = ne.value;
        for (std::size_t i = 0; i < clause.size(); ++i) {
            const FpBoundElement& b = clause[i];
            if (b.get_term() != ne.get_term())
                continue;
            const bool is_false = b.is_lower() ? packed_lt(iv.upper(), b.value)
                                               : packed_lt(b.value, iv.lower());
            if (is_false) {
                skip = i;
                break;
            }
        }
    }
    FpValueElement v;
    for (std::size_t i = 0; i < clause.size(); ++i) {
        if (i == skip)
            continue;
        const FpBoundElement& b = clause[i];
        const Term* t = b.get_term();
        FpValueInterval& k = value_elem[t];
        // A term without a trail bound gets the full range, from which abduce later emits nothing.
        if (!k.is_init())
            k.init(b.value.get_format());
        FpValueInterval& j = v[t];
        if (!j.is_init())
            j.init(k.lower().get_format());
        IEEEFloat w = b.value;
        if (!b.is_lower()) {
            if (packed_lt(j.lower(), k.lower()))
                j.lowers.back() = k.lower();
            // With positions, for the bound t <= 3 and a trail lower bound of 7, w is 4, and 4
            // replaces 7. If the trail bound is itself 4, it stays.
            w.packed_next(true);
            if (packed_lt(w, k.lower())) {
                ++cur_stats->syntactic_generalizations;
                j.lowers.back() = w;
            }
        } else {
            if (packed_lt(k.upper(), j.upper()))
                j.uppers.back() = k.upper();
            w.packed_next(false);
            if (packed_lt(k.upper(), w)) {
                ++cur_stats->syntactic_generalizations;
                j.uppers.back() = w;
            }
        }
    }
    // Replacing the whole map also drops terms that occur in no bound the loop handled.
    value_elem = v;
}

// Pushes only a strictly tighter bound, with exactly one undo entry for each push; undo_to_marker
// relies on this pairing. The initial full range gets no entry, so it survives the undo and
// constrains nothing.
void FpIntervalAbductionManager::push_bound(FpValueElement& w, const FpBoundElement& b) {
    const Term* t = b.get_term();
    FpValueInterval& iv = w[t];
    if (!iv.is_init()) {
        unsigned long e = 0;
        unsigned long s = 0;
        tm->is_fp_type(t->get_symbol()->get_output_type(), &e, &s);
        iv.init(IEEEFloat::format(e, s));
    }
    if (!b.is_lower()) {
        if (packed_lt(b.value, iv.upper())) {
            iv.infos.push_back(FpValueInterval::INFO_UPPER);
            iv.uppers.push_back(b.value);
            undo_stack.push_back(t);
        }
    } else if (packed_lt(iv.lower(), b.value)) {
        iv.infos.push_back(FpValueInterval::INFO_LOWER);
        iv.lowers.push_back(b.value);
        undo_stack.push_back(t);
    }
}

// Pops back to the latest null marker and removes the marker as well. The flag in infos tells
// which of the two vectors grew, so flags and bounds have to be popped together.
void FpIntervalAbductionManager::undo_to_marker(FpValueElement& w) {
    while (!undo_stack.empty() && undo_stack.back() != nullptr) {
        FpValueInterval& iv = w[undo_stack.back()];
        undo_stack.pop_back();
        const bool lower = iv.infos.back();
        iv.infos.pop_back();
        if (lower == FpValueInterval::INFO_LOWER)
            iv.lowers.pop_back();
        else
            iv.uppers.pop_back();
    }
    if (!undo_stack.empty())
        undo_stack.pop_back();
}

bool FpIntervalAbductionManager::refuted(FpValueElement& w) {
    return !icp.check_sat(w, *conflict_constraint, 1, false);
}

// Tests whether the frames' bounds, on top of what w already holds, are refuted. The marker takes
// the pushed bounds off again. Besides debugging, it guards the start of the search.
bool FpIntervalAbductionManager::debug_is_conflict(std::vector<FpIntervalSearchFrame>& frames,
                                                   FpValueElement& w) {
    push_marker();
    for (const FpIntervalSearchFrame& f : frames)
        push_bound(w, f.bound);
    const bool result = refuted(w);
    undo_to_marker(w);
    return result;
}

// True if the bound of each frame follows from v: t >= 2 follows from [3:5] but not from [1:5]. A
// term that v lacks implies nothing, hence false.
bool FpIntervalAbductionManager::debug_is_generalization(
    std::vector<FpIntervalSearchFrame>& frames, FpValueElement& v) {
    for (const FpIntervalSearchFrame& f : frames) {
        auto it = v.find(f.bound.get_term());
        if (it == v.end() || !it->second.is_init())
            return false;
        if (f.is_lower() ? packed_lt(it->second.lower(), f.bound.value)
                         : packed_lt(f.bound.value, it->second.upper()))
            return false;
    }
    return true;
}

void FpIntervalAbductionManager::generalize_with_search(FpIntervalChoiceHeuristic& ch,
                                                        bool final) {
    FpValueElement w;
    undo_stack.clear();
    const Term* keep_term = nullptr;
    if (conflict_elem != &domain.bottom) {
        const FpBoundElement ne = complement(*conflict_elem);
        // Pushed before the first marker, so no later undo removes it and every query in the
        // search includes it.
        push_bound(w, ne);
        const auto* lc = static_cast<const FpTLitConstraint*>(conflict_constraint);
        // For a negated atom, the trail's lower bound on this term is exempt from removal below,
        // though it can still be relaxed.
        if (ne.is_lower() && lc->lit.is_negated())
            keep_term = ne.get_term();
    }
    // The list belongs to the heuristic; the search reorders and shortens it in place.
    std::vector<FpIntervalSearchFrame>& frames = ch.get_search_candidates(value_elem);
    // A limit of 3 and four entries in limits allow 12 splits; after that try_relaxing jumps
    // straight to its target.
    for (FpIntervalSearchFrame& f : frames)
        f.budget = limit < 1 ? -1 : limit * static_cast<std::int32_t>(f.limits.size());
    if (!unfair)
        std::make_heap(frames.begin(), frames.end(), frame_lt);
    if (frames.empty())
        return;
    // If icp cannot reproduce the refutation from the starting bounds, later answers would say
    // nothing about a weakening. Returning here keeps the bounds in value_elem as the explanation.
    if (!final && !debug_is_conflict(frames, w))
        return;

    // Removal of bounds that no root fact limits.
    for (std::size_t u = 0; u < frames.size();) {
        const FpIntervalSearchFrame& f = frames[u];
        // The index advances only when a frame stays. After a removal the last frame moves into
        // this slot and is tested next, against the bounds that are still left.
        if (!f.max_limit_inf() || (f.is_lower() && f.bound.get_term() == keep_term)) {
            ++u;
            continue;
        }
        push_marker();
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (i != u)
                push_bound(w, frames[i].bound);
        ++cur_stats->search_attempts;
        const bool ok = refuted(w);
        undo_to_marker(w);
        if (!ok) {
            ++u;
            continue;
        }
        ++cur_stats->search_generalizations;
        if (logger->get_verbosity() >= 3)
            log(3) << "REMOVED: " << u << ", " << f.bound.to_str() << endlog;
        frames[u] = frames.back();
        frames.pop_back();
    }

    // Relaxation of the rest.
    std::size_t n = frames.size();
    // The first n frames can still be relaxed. Finished ones move behind them but stay in the
    // vector, because their bounds remain part of every query.
    while (n > 0) {
        FpIntervalSearchFrame& f = frames[0];
        const IEEEFloat& b = f.limits.back().second;
        const bool used_up = f.is_lower() ? packed_le(f.bound.value, b) : packed_le(b, f.bound.value);
        if (used_up && f.limits.size() < 2) {
            std::swap(frames[0], frames[n - 1]);
            --n;
            if (!unfair)
                std::make_heap(frames.begin(), frames.begin() + static_cast<long>(n), frame_lt);
        } else if (used_up) {
            // The nearest limit is reached, so the next entry becomes the goal.
            f.limits.pop_back();
            if (!unfair)
                std::make_heap(frames.begin(), frames.begin() + static_cast<long>(n), frame_lt);
        } else {
            try_relaxing(w, frames, 0);
        }
    }

    // Rebuilt from the surviving frames, so removed bounds disappear. A term with only one frame
    // keeps the full range on its other side.
    value_elem.clear();
    for (const FpIntervalSearchFrame& f : frames) {
        FpValueInterval& iv = value_elem[f.bound.get_term()];
        if (!iv.is_init())
            iv.init(f.bound.value.get_format());
        if (f.is_lower())
            iv.lowers.back() = f.bound.value;
        else
            iv.uppers.back() = f.bound.value;
    }
}

// Tries one weaker value for frame k with all other bounds in place. Success keeps it; failure
// restores the old value and moves the nearest limit, so that the next attempt aims elsewhere.
void FpIntervalAbductionManager::try_relaxing(FpValueElement& w,
                                              std::vector<FpIntervalSearchFrame>& frames,
                                              unsigned long k) {
    ++cur_stats->search_attempts;
    push_marker();
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (i != k)
            push_bound(w, frames[i].bound);
    FpIntervalSearchFrame& f = frames[k];
    const IEEEFloat target = linear ? f.limits.back().second : f.limits.front().second;
    IEEEFloat x = target;
    if (!linear && f.budget != 0) {
        x = utils::pick_mid_avg(f.bound.value, target);
        // The average rounds downward and can fall back on the current value, notably for an upper
        // bound close to its target; the packed midpoint then moves at least one step up.
        if (packed_eq(x, f.bound.value))
            x = utils::pick_mid_packed(f.bound.value, target);
        // Neighbouring values leave no split point: take the target.
        if (packed_eq(x, f.bound.value))
            x = target;
    }
    if (logger->get_verbosity() >= 3)
        log(3) << "Try relaxing from: " << f.bound.to_str() << " to: " << x.to_str()
           << ", constr: " << static_cast<const void*>(conflict_constraint) << endlog;
    // Saves the current value for the restoration on failure.
    f.max_limit = f.bound.value;
    f.bound.value = x;
    if (f.budget > 0)
        --f.budget;
    push_bound(w, f.bound);
    const bool ok = refuted(w);
    undo_to_marker(w);
    if (logger->get_verbosity() >= 3)
        log(3) << "   " << (ok ? "OK" : "FAIL") << endlog;
    if (ok) {
        ++cur_stats->search_generalizations;
        return;
    }
    // If the limit itself was refused, it becomes the old bound value, which marks this entry as
    // used up for the caller's loop.
    if (packed_eq(x, f.limits.back().second))
        x = f.max_limit;
    // With one limit of 0 and a lower bound of 8, the first try is 4. If that fails, the limit
    // becomes 4 and the next try is 6; if 6 holds, 5 follows.
    f.limits.back().second = x;
    f.bound.value = f.max_limit;
}

} // namespace fp
} // namespace zent
