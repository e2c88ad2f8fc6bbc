/*
 * Keeps one occurrence list per literal and answers ghost queries from the solver's current values
 * and trail positions, so the answers change with the assignment while the lists stay put. Telling
 * a clause enters it under each of its literals, and each entry owns one reference. While a
 * backtrack point is open, told clauses and new never-ghost marks also go to a single undo log,
 * which a pop reads backwards to the nearest marker. The log only starts with a marker, so a
 * non-empty log means an open point.
 */
#include "zentrov/dpll/ghostfilter.h"

#include "zentrov/dpll/dpllsolver.h"

#include <cstdint>

namespace zent {
namespace dpll {

namespace {

// Cannot collide with a told clause, which would need a null address to encode to 1.
const GhostFilter::UndoInfo MARKER = 1;

// Relies on clause addresses being even: 0x1000 is logged as 0x1001, and told_clause masks the bit
// off again.
GhostFilter::UndoInfo told(Clause* c) {
    return static_cast<GhostFilter::UndoInfo>(reinterpret_cast<std::uintptr_t>(c)) | 1;
}

Clause* told_clause(GhostFilter::UndoInfo u) {
    return reinterpret_cast<Clause*>(static_cast<std::uintptr_t>(u & ~GhostFilter::UndoInfo(1)));
}

} // namespace

GhostFilter::GhostFilter(DpllSolver* solver) : solver_(solver) {}

GhostFilter::~GhostFilter() {
    for (std::vector<Clause*>& list : occs_) {
        for (Clause* c : list) {
            c->release();
        }
    }
    for (Clause* c : retracted_) {
        c->release();
    }
}

bool GhostFilter::is_ghost(int v) const {
    if (never_ghost_.find(v) != never_ghost_.end()) {
        return false;
    }
    for (Lit l : {make_lit(v), make_lit(v, true)}) {
        // The table reaches only as far as the largest literal ever told, so a literal beyond it
        // is in no told clause.
        if (static_cast<std::size_t>(l) >= occs_.size()) {
            return true;
        }
        for (const Clause* c : occs_[l]) {
            bool satisfied = false;
            for (std::uint32_t k = 0; k < c->size() && !satisfied; ++k) {
                satisfied = solver_->value((*c)[k]) == l_True;
            }
            if (!satisfied) {
                return false;
            }
        }
    }
    return true;
}

bool GhostFilter::is_ghost(Lit p, bool check_never) const {
    if (check_never && never_ghost_.find(lit_var(p)) != never_ghost_.end()) {
        return false;
    }
    if (static_cast<std::size_t>(p) >= occs_.size()) {
        return true;
    }
    const int t = solver_->trail_position(lit_var(p));
    for (const Clause* c : occs_[p]) {
        bool earlier = false;
        for (std::uint32_t k = 0; k < c->size() && !earlier; ++k) {
            const Lit q = (*c)[k];
            // p is true itself and must not count. With p at trail position 7, another true
            // literal at 4 satisfies the clause earlier, one at 9 does not.
            earlier =
                q != p && solver_->value(q) == l_True && solver_->trail_position(lit_var(q)) < t;
        }
        if (!earlier) {
            return false;
        }
    }
    return true;
}

const std::vector<Clause*>* GhostFilter::get_clauses_of(Lit p) const {
    // Points into occs_, so telling a clause may invalidate it. A literal whose clauses have all
    // left gives an empty list, not null.
    return static_cast<std::size_t>(p) < occs_.size() ? &occs_[p] : nullptr;
}

void GhostFilter::tell_clause(Clause* c) {
    for (std::uint32_t k = 0; k < c->size(); ++k) {
        const Lit l = (*c)[k];
        if (static_cast<std::size_t>(l) >= occs_.size()) {
            occs_.resize(static_cast<std::size_t>(l) + 1);
        }
        c->acquire();
        occs_[l].push_back(c);
    }
    // Without an open point nothing is logged, and the clause stays until it is retracted or the
    // filter is destroyed.
    if (point_open()) {
        undo_.push_back(told(c));
    }
}

void GhostFilter::retract_lemma(Clause* c) {
    // Kept referenced, so that the address stays this clause's until the
    // point that told it is popped.
    const bool held = point_open() && retracted_.insert(c).second;
    if (held) {
        c->acquire();
    }
    bool found = false;
    for (std::uint32_t k = 0; k < c->size(); ++k) {
        const Lit l = (*c)[k];
        if (static_cast<std::size_t>(l) >= occs_.size()) {
            continue;
        }
        std::vector<Clause*>& list = occs_[l];
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == c) {
                // The last entry fills the gap, so the order within a list is not kept.
                list[i] = list.back();
                list.pop_back();
                c->release();
                found = true;
                break;
            }
        }
    }
    if (!found && point_open() && retracted_.erase(c)) {
        c->release();
    }
}

void GhostFilter::set_never_ghost(int v) {
    // A mark set before the open point must survive its pop: only a new mark
    // is undone.
    if (never_ghost_.insert(v).second && point_open()) {
        undo_.push_back(2 * static_cast<UndoInfo>(v));
    }
}

void GhostFilter::push_backtrack_point() {
    undo_.push_back(MARKER);
}

void GhostFilter::pop_backtrack_point() {
    hsh::HashSet<Clause*> dropped;
    while (!undo_.empty()) {
        const UndoInfo u = undo_.back();
        undo_.pop_back();
        if (u == MARKER) {
            break;
        }
        if ((u & 1) != 0) {
            Clause* c = told_clause(u);
            // A retracted clause is out of the lists already; only the reference held for its log
            // entry remains to be given back.
            if (retracted_.erase(c)) {
                c->release();
            } else {
                dropped.insert(c);
            }
        } else {
            never_ghost_.erase(static_cast<int>(u / 2));
        }
    }
    if (dropped.empty()) {
        return;
    }
    // The dropped clauses are gathered first so that one sweep over the lists removes them all,
    // releasing one reference per entry.
    for (std::vector<Clause*>& list : occs_) {
        std::size_t j = 0;
        for (Clause* c : list) {
            if (dropped.find(c) != dropped.end()) {
                c->release();
            } else {
                list[j++] = c;
            }
        }
        list.resize(j);
    }
}

} // namespace dpll
} // namespace zent
