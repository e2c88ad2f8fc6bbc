// Backtrack points: label variables decided true, one level each, under
// which the clauses added since the point hold.
#include "zentrov/dpll/dpllsolver.h"

#include "zentrov/dpll/dpllpreprocessor.h"
#include "zentrov/dpll/ghostfilter.h"
#include "zentrov/dpll/theorymanager.h"

#include <algorithm>
#include <utility>

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_var;

void DpllSolver::get_backtrack_points(std::vector<int>& out) const {
    out.clear();
    for (Lit l : bt_labels_) {
        out.push_back(lit_var(l));
    }
}

// Gives the next label its decision level. The result is 0 when a label was decided and needs
// propagation, 1 when a label is false and the conflict is recorded, and 2 when each label has its
// level. Level d + 1 belongs to label d, which is why the current level serves as the index.
int DpllSolver::search_btpoints() {
    for (;;) {
        const int d = decision_level();
        if (d >= static_cast<int>(bt_labels_.size())) {
            return 2;
        }
        const Lit a = bt_labels_[d];
        const lbool v = value(a);
        // The empty level keeps labels and levels in step although there is nothing to decide.
        if (v == l_True) {
            new_decision_level();
        } else if (v.is_undef()) {
            new_decision_level();
            unchecked_enqueue(a, nullptr);
            return 0;
        } else {
            analyze_final(lit_neg(a), conflict_);
            build_toplevel_conflict_proof(a);
            // Counts the points that must exist for the conflict to hold. If the third label is
            // false, d is 2 and the value 3; popping to two points then makes pop_backtrack_point
            // reset it to -1.
            unsat_level_ = d + 1;
            return 1;
        }
    }
}

namespace {

// Opens the levels of the labels from the current level up to `count`, as
// the search does: a true label gets an empty level, and a false one stops
// the opening, so that the search finds it false and records the unsat level.
void decide_labels(DpllSolver& s, const std::vector<Lit>& labels, std::size_t count) {
    for (std::size_t i = static_cast<std::size_t>(s.decision_level()); i < count; ++i) {
        const lbool v = s.value(labels[i]);
        if (v == l_False) {
            return;
        }
        s.new_decision_level();
        if (v.is_undef()) {
            s.unchecked_enqueue(labels[i], nullptr);
        }
    }
}

} // namespace

// Opens a point and returns its label variable. The k older labels get their levels first, then
// the bookkeeping and the theories record the point, and only then is the new label decided. Its
// assignment thus comes after the marks and is covered by the matching pop.
int DpllSolver::push_backtrack_point() {
    const int k = static_cast<int>(bt_labels_.size());
    if (solved_since_push_) {
        // After a solve the trail may hold search decisions. Going back to level k - 1 removes
        // them, and decide_labels reopens the rest; the maximum covers the first push, where k is
        // 0.
        cancel_until(static_cast<unsigned>(std::max(0, k - 1)));
        solved_since_push_ = false;
    }
    const int v = new_var();
    bt_labels_.push_back(dpll::make_lit(v));
    if (preprocessor_) {
        preprocessor_->set_frozen(v, true);
    }
    bt_label_vars_.insert(v);
    bt_clause_id_marks_.push_back(next_clause_id_);
    // The pair of -1 separates the entries of this point from older ones; close_decision_deps
    // stops at it.
    decision_deps_undo_.push_back(std::make_pair(-1, -1));
    if (unsat_level_ == -1) {
        decide_labels(*this, bt_labels_, static_cast<std::size_t>(k));
    }
    if (config_->store_tlemmas) {
        bt_tlemma_marks_.push_back(stored_tlemmas_.size());
    }
    if (ghost_filter_) {
        ghost_filter_->push_backtrack_point();
    }
    if (preprocessor_) {
        preprocessor_->push_backtrack_point();
    }
    push_theory_point();
    // The level differs from k when a false label stopped decide_labels. The new label then stays
    // undecided and search_btpoints reports the conflict.
    if (unsat_level_ == -1 && decision_level() == k) {
        new_decision_level();
        unchecked_enqueue(bt_labels_.back(), nullptr);
    }
    return v;
}

void DpllSolver::push_theory_point() {
    if (theory_manager_) {
        theory_manager_->push_backtrack_point();
        bt_theory_marks_.push_back(theory_head_);
    }
}

void DpllSolver::pop_theory_point() {
    if (theory_manager_) {
        theory_manager_->pop_backtrack_point();
        // The theories forget what they were told since the push: everything
        // on the trail beyond the point's mark is told again, also after a
        // later backtrack.
        const std::uint64_t mark = bt_theory_marks_.back();
        bt_theory_marks_.pop_back();
        retell_theories_from(mark);
    }
}

// Looks only at lemmas stored since the point and drops those containing the negated label. The
// others are compacted in place and stay above the next older mark, so the pop of that point tests
// them again.
void DpllSolver::pop_stored_tlemmas(Lit label) {
    if (!config_->store_tlemmas) {
        return;
    }
    const std::size_t mark = bt_tlemma_marks_.back();
    bt_tlemma_marks_.pop_back();
    std::size_t j = mark;
    for (std::size_t i = mark; i < stored_tlemmas_.size(); ++i) {
        Clause* c = stored_tlemmas_[i];
        bool labelled = false;
        for (std::uint32_t q = 0; q < c->size() && !labelled; ++q) {
            labelled = (*c)[q] == lit_neg(label);
        }
        if (labelled) {
            c->release();
        } else {
            stored_tlemmas_[j++] = c;
        }
    }
    stored_tlemmas_.resize(j);
}

// Undoes the dependencies recorded since the last marker, newest first, and removes the marker
// too. Entries that are already gone are tolerated, and a key whose set becomes empty is erased.
void DpllSolver::close_decision_deps() {
    while (!decision_deps_undo_.empty()) {
        const std::pair<int, int> dep = decision_deps_undo_.back();
        decision_deps_undo_.pop_back();
        if (dep.first == -1) {
            break;
        }
        auto it = decision_deps_.find(dep.first);
        if (it != decision_deps_.end()) {
            it->second.erase(dep.second);
            if (it->second.empty()) {
                decision_deps_.erase(dep.first);
            }
        }
    }
}

// Takes the label and everything after it off the level-0 trail, saving all but the label. The
// label must be on the trail, since it is what ends the loop.
void DpllSolver::take_root_trail_above(Lit label) {
    saved_root_trail_.clear();
    ++scan_epoch_; // unassigns without cancel_until
    while (lit_var(trail_.back()) != lit_var(label)) {
        const Lit l = trail_.back();
        const int x = lit_var(l);
        Clause* r = reason_[x];
        if (r) {
            r->acquire(); // keeps the address this clause's until the replay
        }
        saved_root_trail_.push_back(std::make_pair(l, r));
        trail_.pop_back();
        assigns_[x] = l_Undef;
        trail_pos_[x] = -1;
        reason_[x] = nullptr;
    }
    const int x = lit_var(label);
    trail_.pop_back();
    assigns_[x] = l_Undef;
    trail_pos_[x] = -1;
    reason_[x] = nullptr;
    // Literals were popped newest first. Replay needs the original order, so that the literals a
    // reason rests on are assigned before it is tested.
    std::reverse(saved_root_trail_.begin(), saved_root_trail_.end());
    // What is replayed reaches the theories again.
    limit_theory_head(trail_.size());
}

// Puts back the saved literals that are still justified. Literals whose variable was popped or is
// assigned again are skipped, and those without a reason return as they are.
void DpllSolver::replay_root_trail(const hsh::HashSet<Clause*>& removed) {
    for (const std::pair<Lit, Clause*>& saved : saved_root_trail_) {
        const Lit l = saved.first;
        Clause* r = saved.second;
        bool replay = lit_var(l) < num_vars() && value(l).is_undef();
        if (replay && r) {
            if (r == lazy_reason_ || removed.find(r) != removed.end()) {
                // A theory implication whose explanation may be gone waits
                // until the theory implies it again.
                replay = false;
            } else if (r->size() >= 2) {
                Clause& c = *r;
                if (c.size() == 2 && c[0] != l) {
                    std::swap(c[0], c[1]);
                }
                // The reason must still imply l, with all its other literals false. A literal that
                // was not replayed is unassigned here, so whatever depended on it is held back as
                // well.
                for (std::uint32_t k = 0; k < c.size() && replay; ++k) {
                    replay = c[k] == l || value(c[k]) == l_False;
                }
            }
        }
        if (replay) {
            unchecked_enqueue(l, r);
        } else if (lit_var(l) < num_vars()) {
            // A surviving variable left unassigned must be available for decisions again.
            insert_var_order(lit_var(l));
        }
    }
    // Balances the acquire made when the trail was saved, also for literals that were not
    // replayed.
    for (const std::pair<Lit, Clause*>& saved : saved_root_trail_) {
        if (saved.second) {
            saved.second->release();
        }
    }
    saved_root_trail_.clear();
}

// Removes the newest point with its clauses and variables and returns the label variable. At least
// one point must be open. The trail is cut first, so that no assignment of a vanishing variable is
// left.
int DpllSolver::pop_backtrack_point() {
    const int k = static_cast<int>(bt_labels_.size());
    cancel_until(static_cast<unsigned>(k - 1));
    const Lit lab = bt_labels_.back();
    const int v = lit_var(lab);
    bool root_false = false;
    if (value(lab) == l_False) {
        if (level_[v] <= 0) {
            cancel_until(0);
            root_false = true;
            // Level-0 literals after the label may depend on it: they are
            // taken off now and replayed below when their reasons hold.
            take_root_trail_above(lab);
        } else {
            // The label was forced false at the level of an older one; that level has to go too,
            // and decide_labels opens it again at the end.
            cancel_until(static_cast<unsigned>(level_[v] - 1));
        }
    }

    if (preprocessor_) {
        preprocessor_->pop_backtrack_point();
    }
    hsh::HashSet<Clause*> removed;
    // Removed clauses are recorded only when root literals wait for replay, which must not use
    // them as reasons. The set is local, so the pointer is reset right after the removal.
    removed_clauses_ = root_false ? &removed : nullptr;
    remove_clauses_containing(v);
    removed_clauses_ = nullptr;

    // Variables made after the label go newest first, then the label itself. With label 10 and 14
    // variables, 13, 12 and 11 are popped here and 10 below.
    while (num_vars() > v + 1) {
        const int w = pop_var();
        if (theory_manager_ && static_cast<std::size_t>(w) < var_terms_.size() && var_terms_[w]) {
            theory_manager_->retract_atom(var_terms_[w], w);
        }
        unproxy(w);
    }
    pop_var();
    if (config_->pop_btpoint_reset_var_order) {
        reset_var_order();
    }
    if (preprocessor_) {
        preprocessor_->flush_model_reconstruction_stack();
    }
    const int n = num_vars();
    preferred_vars_.erase(std::remove_if(preferred_vars_.begin(), preferred_vars_.end(),
                                         [n](int x) { return x >= n; }),
                          preferred_vars_.end());

    // The replayed literals are propagated again.
    qhead_ = trail_.size();
    if (root_false) {
        replay_root_trail(removed);
    }

    pop_stored_tlemmas(lab);

    bt_label_vars_.erase(v);
    bt_labels_.pop_back();
    bt_clause_id_marks_.pop_back();
    if (unsat_level_ > static_cast<int>(bt_labels_.size())) {
        unsat_level_ = -1;
    }

    close_decision_deps();
    pop_theory_point();
    // Labels are decided again only after the theories have popped their point, so these
    // assignments belong to the state that remains.
    if (unsat_level_ == -1) {
        decide_labels(*this, bt_labels_, bt_labels_.size());
    }
    if (ghost_filter_) {
        ghost_filter_->pop_backtrack_point();
    }
    solved_since_push_ = false;
    return v;
}

} // namespace zent
