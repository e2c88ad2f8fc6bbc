// The interface equalities of an engine that hands its atoms to the main
// search engine: each equality has a Boolean variable there, which the
// equality's explanation implies, or which is false and then conflicts
// with it.
#ifndef ZENTROV_THEORY_BV_EAGERTEQS_H
#define ZENTROV_THEORY_BV_EAGERTEQS_H

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/theorysolver.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/utils/hashmap.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace zent {
namespace bv {
namespace eager {

class EagerTeqs {
public:
    // Not owned.
    explicit EagerTeqs(DpllSolver* dpll) : dpll_(dpll) {}
    EagerTeqs(const EagerTeqs&) = delete;
    EagerTeqs& operator=(const EagerTeqs&) = delete;
    ~EagerTeqs() {
        for (auto& entry : pending_) {
            entry.second.eq->destroy();
        }
        for (Implied& h : handed_) {
            h.eq->destroy();
        }
        if (conflict_eq_) {
            conflict_eq_->destroy();
        }
    }

    // Drops the pending conflict.
    void clear_conflict() {
        if (conflict_eq_) {
            conflict_eq_->destroy();
            conflict_eq_ = nullptr;
        }
        conflict_lit_ = tlit_Undef;
    }
    // A copy of eq conflicts, alone or (lit given) with lit false.
    void set_conflict(TheoryEq* eq, TheoryLit lit = tlit_Undef) {
        clear_conflict();
        conflict_eq_ = eq->new_copy();
        conflict_lit_ = lit;
    }
    // Forgets the implication of lit that is still to be handed out.
    void drop_pending(TheoryLit lit) {
        auto pending = pending_.find(lit);
        if (pending != pending_.end()) {
            pending->second.eq->destroy();
            pending_.erase(lit);
        }
    }
    // A copy of eq implies lit; it does not outlast a cancel.
    void imply(TheoryLit lit, TheoryEq* eq) { imply(lit, eq, INT_MAX); }
    // A copy of eq implies lit from the given decision level on: the
    // implication is handed out again after a cancel that keeps that level
    // (the equality is not sent again).
    void imply(TheoryLit lit, TheoryEq* eq, int level) {
        const std::uint64_t serial = made_++;
        auto old = pending_.find(lit);
        if (old != pending_.end()) {
            old->second.eq->destroy();
            old->second = Pending{eq->new_copy(), serial};
        } else {
            pending_[lit] = Pending{eq->new_copy(), serial};
        }
        queue_.push_back({lit, level, serial});
    }

    void push() { marks_.push_back(made_); }
    // Forgets the implications made since the push: their variables and the
    // atoms of their explanations may be gone, and the equalities that still
    // hold are sent again.
    void pop() {
        const std::uint64_t mark = marks_.back();
        marks_.pop_back();
        queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                    [mark](const Queued& q) { return q.serial >= mark; }),
                     queue_.end());
        std::vector<TheoryLit> newer;
        for (const auto& entry : pending_) {
            if (entry.second.serial >= mark) {
                newer.push_back(entry.first);
            }
        }
        for (TheoryLit lit : newer) {
            drop_pending(lit);
        }
        std::size_t kept = 0;
        for (Implied& h : handed_) {
            if (h.serial >= mark) {
                explanations_.erase(h.lit);
                h.eq->destroy();
            } else {
                handed_[kept++] = h;
            }
        }
        handed_.resize(kept);
        clear_conflict();
    }

    // False while a conflict stands: one without a variable, or one whose
    // variable is still false.
    bool check() {
        if (!conflict_eq_) {
            return true;
        }
        if (conflict_lit_ == tlit_Undef) {
            return false;
        }
        const int v = dpll_->proxy_for_term(conflict_lit_.get_term());
        if (v >= 0 && dpll_->var_value(v) == l_False) {
            return false;
        }
        clear_conflict();
        return true;
    }
    // Appends the conflict's explanation and the negated variable, and
    // drops the conflict.
    void get_conflict(std::vector<TheoryLit>& out) {
        if (!conflict_eq_) {
            return;
        }
        conflict_eq_->explain(out, nullptr);
        if (conflict_lit_ != tlit_Undef) {
            out.push_back(~conflict_lit_);
        }
        clear_conflict();
    }
    // The next implied variable, its explanation kept for get_explanation;
    // tlit_Undef when none is left.
    TheoryLit get_next_implied() {
        while (!queue_.empty()) {
            const TheoryLit lit = queue_.front().lit;
            const int level = queue_.front().level;
            const std::uint64_t serial = queue_.front().serial;
            queue_.pop_front();
            auto pending = pending_.find(lit);
            if (pending == pending_.end()) {
                continue; // queued twice: the first hand-out took the copy
            }
            TheoryEq* eq = pending->second.eq;
            pending_.erase(lit);
            const int v = dpll_->proxy_for_term(lit.get_term());
            const lbool value = v >= 0 ? dpll_->var_value(v) : l_Undef;
            if (value == l_False) {
                set_conflict(eq, lit);
                eq->destroy();
                continue;
            }
            if (level != INT_MAX) {
                handed_.push_back({lit, eq->new_copy(), level, serial});
            }
            if (value == l_True) {
                eq->destroy();
                continue;
            }
            std::vector<TheoryLit>& why = explanations_[lit];
            why.clear();
            eq->explain(why, nullptr);
            eq->destroy();
            return lit;
        }
        return tlit_Undef;
    }
    // Takes the kept explanation of lit; false when there is none.
    bool get_explanation(TheoryLit lit, std::vector<TheoryLit>& out) {
        auto found = explanations_.find(lit);
        if (found == explanations_.end()) {
            return false;
        }
        out = std::move(found->second);
        explanations_.erase(lit);
        return true;
    }
    void cancel() { cancel(-1); }
    // Implications made at a level the cancel keeps are handed out again.
    void cancel(int level) {
        std::deque<Queued> kept;
        for (const Queued& entry : queue_) {
            if (entry.level <= level) {
                kept.push_back(entry);
            }
        }
        queue_.swap(kept);
        std::vector<Implied> handed;
        handed.swap(handed_);
        for (Implied& h : handed) {
            if (h.level <= level && pending_.find(h.lit) == pending_.end()) {
                pending_[h.lit] = Pending{h.eq, h.serial};
                queue_.push_back({h.lit, h.level, h.serial});
            } else {
                h.eq->destroy();
            }
        }
        clear_conflict();
    }

private:
    DpllSolver* dpll_;
    // Each implication has a serial number: those made since a push go at
    // its pop.
    struct Implied {
        TheoryLit lit;
        TheoryEq* eq;
        int level;
        std::uint64_t serial;
    };
    struct Pending {
        TheoryEq* eq;
        std::uint64_t serial;
    };
    struct Queued {
        TheoryLit lit;
        int level;
        std::uint64_t serial;
    };

    hsh::HashMap<TheoryLit, Pending> pending_;
    std::deque<Queued> queue_;
    // The implications handed out, kept to be handed out again after a
    // cancel that undoes them.
    std::vector<Implied> handed_;
    TheoryEq* conflict_eq_ = nullptr;
    TheoryLit conflict_lit_ = tlit_Undef;
    hsh::HashMap<TheoryLit, std::vector<TheoryLit>> explanations_;
    std::uint64_t made_ = 0;
    std::vector<std::uint64_t> marks_;
};

} // namespace eager
} // namespace bv
} // namespace zent

#endif
