// Variables, decision flags, clause addition and removal.
#include "zentrov/dpll/dpllsolver.h"

#include "zentrov/dpll/dpllpreprocessor.h"
#include "zentrov/dpll/ghostfilter.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/utils/sortimpl.h"

#include <algorithm>
#include <utility>

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_Undef;
using dpll::lit_var;
using dpll::outlits;

namespace {

// Sorts literals by their integer code. The two literals of a variable have neighbouring codes, so
// after the sort both duplicates and a literal beside its negation lie next to each other, and
// do_add_clause finds them by looking at the previous literal only.
struct LitCodeLess {
    bool operator()(Lit a, Lit b) const { return a < b; }
};

} // namespace

// The new index is the old variable count, and each per-variable array must grow by one entry so
// that the index fits them all. Watches are kept per literal, hence two lists for one variable.
int DpllSolver::new_var() {
    const int v = num_vars();
    watches_.push_back(ReallocVector<Watch>());
    watches_.push_back(ReallocVector<Watch>());
    reason_.push_back(nullptr);
    assigns_.push_back(l_Undef);
    saved_phase_.push_back(static_cast<std::uint8_t>(initial_phase()));
    level_.push_back(-1);
    // Activities of popped variables are kept: stale entries of the order
    // heap still compare by them.
    if (activity_.size() > static_cast<std::size_t>(v)) {
        activity_[v] = 0.0;
    } else {
        activity_.push_back(0.0);
    }
    seen_.push_back(0);
    user_polarity_.push_back(l_Undef);
    decision_.push_back(1);
    trail_pos_.push_back(-1);
    // Bits of popped variables stay; a new variable starts cleared.
    if (problem_vars_.size() > static_cast<std::size_t>(v)) {
        problem_vars_[v] = false;
    } else {
        problem_vars_.push_back(false);
    }
    insert_var_order(v);
    // Comes after the arrays have grown: the preprocessor takes the new index as num_vars() - 1.
    if (preprocessor_) {
        preprocessor_->new_var();
    }
    return v;
}

// Undoes new_var for the highest index. The preprocessor goes first, because it too reads the
// index as num_vars() - 1 and still needs the variable to exist. activity_ and problem_vars_ are
// not shortened, which is why new_var tests their sizes before it writes.
int DpllSolver::pop_var() {
    if (preprocessor_) {
        preprocessor_->pop_var();
    }
    const int v = num_vars() - 1;
    watches_[2 * v].do_clear(true);
    watches_[2 * v + 1].do_clear(true);
    watches_.shrink_to(2 * static_cast<std::uint64_t>(v));
    reason_.pop_back();
    assigns_.pop_back();
    saved_phase_.pop_back();
    level_.pop_back();
    seen_.pop_back();
    user_polarity_.pop_back();
    decision_.pop_back();
    trail_pos_.pop_back();
    return v;
}

void DpllSolver::set_frozen(int var, bool frozen) {
    if (preprocessor_) {
        preprocessor_->set_frozen(var, frozen);
    }
}

// Switches a variable and everything that depends on it, directly or through others. Returns true
// if a variable that was off and has no value was switched on, so there is something new to
// decide. With dependents 3 -> 5 and 5 -> 3, a call for 3 handles 3, then 5, then meets 3 again in
// done and stops.
bool DpllSolver::set_decision_var(int var, bool b) {
    // Dependencies may form cycles: each variable is handled once per call.
    std::vector<int> work{var};
    hsh::HashSet<int> done;
    bool undecided = false;
    while (!work.empty()) {
        const int v = work.back();
        work.pop_back();
        if (!done.insert(v).second) {
            continue;
        }
        // Has to read decision_[v] before the next statement overwrites it.
        undecided = undecided || (b && decision_[v] == 0 && assigns_[v].is_undef());
        decision_[v] = b ? 1 : 0;
        // Switching off leaves the variable in the heap; switching on must put it back if it was
        // taken out meanwhile.
        if (b && !order_heap_.in_heap(v)) {
            order_heap_.insert(v);
        }
        auto it = decision_deps_.find(v);
        if (it != decision_deps_.end()) {
            for (int w : it->second) {
                work.push_back(w);
            }
        }
    }
    return undecided;
}

// Clearing the flag touches only the bit: a decision flag that was raised for the variable stays
// raised.
void DpllSolver::set_problem_var(int var, bool b) {
    problem_vars_[var] = b;
    if (b && theory_manager_) {
        theory_manager_->problem_atom(var);
    }
    if (b && decision_[var] == 0) {
        set_decision_var(var, true);
    }
}

// The dependent takes over the master's present flag at once, and later changes reach it through
// set_decision_var.
void DpllSolver::set_decision_var_dep(int dependent, int master) {
    set_decision_var(dependent, decision_[master] != 0);
    // Only the first insertion of a pair is noted for undoing, so a repeated call does not leave a
    // second entry for the same edge.
    if (decision_deps_[master].insert(dependent).second) {
        decision_deps_undo_.push_back(std::make_pair(master, dependent));
    }
}

void DpllSolver::reset_var_order() {
    if (var_order_fresh_) {
        return;
    }
    // The flag saves rebuilding an order nobody has disturbed; boolean_preprocessing_loop lowers
    // it after filtering the heap. The heap is emptied before the activities change, since it is
    // ordered by them.
    var_order_fresh_ = true;
    order_heap_.clear();
    for (int v = 0; v < num_vars(); ++v) {
        activity_[v] = 0.0;
        order_heap_.insert(v);
    }
}

// Adds a clause at whatever level the solver stands and changes the caller's vector: the label is
// appended and the literals are reordered. Returns null if no clause object was kept, for instance
// for a tautology, a clause already true, or a solver already inconsistent. Inconsistency itself
// is recorded in unsat_level_, not in the result.
Clause* DpllSolver::add_clause_inplace(std::vector<Lit>& lits, bool theory, bool tell_ghost) {
    if (log_enabled(3)) {
        log(3) << "adding clause (size " << lits.size() << "): " << outlits(lits) << endlog;
    }
    const int labels = static_cast<int>(bt_labels_.size());
    if (labels != 0) {
        // Inside a backtrack point the clause gets the negated innermost label, so it binds only
        // while that label is true. With label t, {a, b} becomes {a, b, not t}, and removing the
        // clauses that contain t's variable takes it away again.
        lits.push_back(lit_neg(bt_labels_.back()));
    }
    if (preprocessor_) {
        preprocessor_->note_reappearing(lits);
    }
    Clause* c = nullptr;
    // The labels occupy the lowest decision levels, one each, so with two labels open levels 0 to
    // 2 count as the root. Above that the clause must not be propagated here and is queued if it
    // needs attention. Theory lemmas pass simplify as false and keep their false literals.
    if (decision_level() <= labels) {
        do_add_clause(lits, c, !theory);
    } else if (lits.size() < 2) {
        // A unit or an empty clause waits for level 0.
        c = new_clause(lits, false, false);
        pending_clauses_.push_back(c);
        clauses_.push_back(c);
    } else {
        zent::sort(lits, TheoryClauseLitLess(this, &trail_pos_));
        c = new_clause(lits, false, false);
        attach_clause(c);
        clauses_.push_back(c);
        const lbool v0 = value(lits[0]);
        // A clause is queued if its first literal already has a value, or if that literal is free
        // and all others are false. With values {free, false, false} it is queued; with {free,
        // free, false} the two watches suffice. For two literals the loop below does not run and
        // the test of lits[1] decides.
        bool pending = !v0.is_undef();
        if (!pending && value(lits[1]) == l_False) {
            pending = true;
            for (std::size_t k = 2; k < lits.size() && pending; ++k) {
                pending = value(lits[k]) == l_False;
            }
        }
        if (pending) {
            pending_clauses_.push_back(c);
        }
    }
    if (!c) {
        return nullptr;
    }
    if (proof_logging_ && decision_level() > labels) {
        // Made outside do_add_clause: the refutations need its proof too.
        store_hyp_proof(c);
    }
    if (labels != 0 && preprocessor_) {
        // Records the label variable in the clause itself, so the preprocessor can find what
        // belongs to a backtrack point without reading the literals.
        c->set_preprocessor_value(lit_var(bt_labels_.back()));
    }
    if (theory) {
        c->set_theory_lemma();
    }
    if (tell_ghost && ghost_filter_) {
        ghost_filter_->tell_clause(c);
    }
    if (preprocessor_) {
        preprocessor_->tell_clause(c);
    }
    return c;
}

// Adds a clause without a label, so it outlives the open backtrack points. made stays null if the
// clause was dropped or, as a unit, only enqueued; then there is nothing to tell the preprocessor.
bool DpllSolver::do_add_clause(std::vector<Lit>& lits) {
    Clause* made = nullptr;
    if (preprocessor_) {
        preprocessor_->note_reappearing(lits);
    }
    const bool consistent = do_add_clause(lits, made, true);
    if (made && preprocessor_) {
        preprocessor_->tell_clause(made);
    }
    return consistent;
}

// Adds a clause at the root and propagates what follows from it. Returns false exactly when the
// solver is inconsistent, now or from before; a satisfied clause or tautology returns true with
// out untouched.
bool DpllSolver::do_add_clause(std::vector<Lit>& lits, Clause*& out, bool simplify) {
    // Dropping a false literal hides which fact made it false. That is acceptable only at level 0,
    // where the fact is not undone, and only if neither proofs nor cores have to name it.
    simplify = simplify && !proof_logging_ && decision_level() == 0 &&
               config_->parent->unsat_core_generation == 0;
    if (unsat_level_ != -1) {
        return false;
    }
    zent::sort(lits, LitCodeLess());
    Lit p = lit_Undef;
    std::size_t j = 0;
    for (std::size_t i = 0; i < lits.size(); ++i) {
        const Lit l = lits[i];
        const lbool v = value(l);
        // Literal codes {4, 2, 4} sort to {2, 4, 4} and shrink to {2, 4}, while {4, 5} is a
        // variable with its negation and ends here. p follows the last literal read, even one that
        // was dropped.
        if (v == l_True || l == lit_neg(p)) {
            return true;
        }
        if (l != p && !(simplify && v == l_False)) {
            lits[j++] = l;
        }
        p = l;
    }
    lits.resize(j);

    const int labels = static_cast<int>(bt_labels_.size());
    if (lits.empty()) {
        // unsat_level_ keeps the number of labels open at the conflict; -1 stands for consistent.
        unsat_level_ = labels;
        if (proof_logging_) {
            // The empty input clause is its own refutation.
            Clause* c = new_clause(lits, false, false);
            out = c;
            proof_only_clauses_.push_back(c);
            store_hyp_proof(c);
            build_toplevel_conflict_proof(c);
        }
        return false;
    }

    Clause* c = nullptr;
    Clause* confl = nullptr;
    bool confl_from_propagation = false;
    if (lits.size() == 1) {
        const Lit l = lits[0];
        // Without proofs, and when originals may be simplified, the enqueued value carries all of
        // the unit and no clause object is made. In that case c and out stay null.
        if (proof_logging_ || !simplify_originals_) {
            c = new_clause(lits, false, false);
            out = c;
            clauses_.push_back(c);
        }
        if (value(l) == l_False) {
            unsat_level_ = labels;
            confl = c;
        } else {
            unchecked_enqueue(l, proof_logging_ ? c : nullptr);
            confl = propagate();
            confl_from_propagation = true;
        }
    } else if (simplify) {
        // True literals have returned and false ones were dropped, so here each literal is free
        // and any two can be watched.
        c = new_clause(lits, false, false);
        out = c;
        clauses_.push_back(c);
        attach_clause(c);
    } else {
        // Brings non-false literals to the two watched places. With values {false, false, free,
        // free} the first round swaps places 0 and 2, the second swaps 1 and 3. If only one
        // non-false literal exists it ends at place 0, and if place 0 is still false the whole
        // clause is false.
        for (std::size_t pos = 0; pos < 2; ++pos) {
            if (value(lits[pos]) != l_False) {
                continue;
            }
            for (std::size_t k = pos + 1; k < lits.size(); ++k) {
                if (value(lits[k]) != l_False) {
                    std::swap(lits[pos], lits[k]);
                    break;
                }
            }
        }
        if (lits.size() > 2 && value(lits[1]) == l_False) {
            // The rest is false too: the second watch is the literal
            // falsified last, so that the clause is seen again when the
            // levels above the root are undone and redone.
            std::size_t last = 1;
            for (std::size_t k = 2; k < lits.size(); ++k) {
                if (level_[lit_var(lits[k])] > level_[lit_var(lits[last])]) {
                    last = k;
                }
            }
            std::swap(lits[1], lits[last]);
        }
        c = new_clause(lits, false, false);
        out = c;
        clauses_.push_back(c);
        attach_clause(c);
        if (value(lits[0]) == l_False) {
            unsat_level_ = labels;
            confl = c;
        } else if (value(lits[1]) == l_False) {
            // The implied literal stands at place 0, where reason_var looks for it.
            unchecked_enqueue(lits[0], c);
            confl = propagate();
            confl_from_propagation = true;
        }
    }

    if (proof_logging_) {
        // c exists here whenever proofs are logged: the unit branch makes a clause in that mode,
        // and the longer ones do in any mode.
        store_hyp_proof(c);
    }
    if (confl_from_propagation && confl) {
        // The conflict depends on the labels at most.
        unsat_level_ = labels;
    }
    if (unsat_level_ != -1) {
        build_toplevel_conflict_proof(confl);
        // A conflict returned by propagate() carries a reference that has to be given back. A
        // conflict that is the new clause itself belongs to clauses_ and must not be released.
        if (confl_from_propagation) {
            confl->release();
        }
        return false;
    }
    return true;
}

// Unhooks a clause from watches, theories, preprocessor and proofs, then gives up the list's
// reference. The caller must take the pointer out of its own list. With retract true it always
// succeeds; without it, a registered theory lemma is refused above level 0.
bool DpllSolver::remove_clause(Clause* c, bool retract) {
    const bool watched = c->size() >= 2;
    if (watched) {
        detach_clause(c);
    }
    if (c->theory_lemma()) {
        auto it = tlemma_ids_.find(c->id());
        if (it != tlemma_ids_.end()) {
            if (retract) {
                if (theory_manager_) {
                    theory_manager_->retract_lemma(it->second);
                }
                if (ghost_filter_) {
                    ghost_filter_->retract_lemma(c);
                }
            } else if (decision_level() > 0) {
                if (watched) {
                    // The refusal must leave the clause as it was, so the watches taken off above
                    // are put back.
                    attach_clause(c);
                }
                return false;
            }
            tlemma_ids_.erase(c->id());
        }
    }
    if (preprocessor_ && !c->learnt()) {
        preprocessor_->retract_clause(c);
    }
    if (proof_logging_) {
        delete_proof(c);
    }
    // A clause removed before it reached level 0 (a backtrack point popped
    // after the check that made it) is no longer waiting.
    auto pending = std::find(pending_clauses_.begin(), pending_clauses_.end(), c);
    if (pending != pending_clauses_.end()) {
        pending_clauses_.erase(pending);
    }
    c->release();
    return true;
}

void DpllSolver::remove_clauses_containing(int var) {
    if (log_enabled(4)) {
        log(4) << "removing clauses containing: " << var << endlog;
    }
    int min_id = -1;
    if (!bt_labels_.empty() && var == lit_var(bt_labels_.back())) {
        // Clause ids grow, so no clause older than the mark of the innermost label can mention its
        // variable. For another variable min_id stays -1 and every clause is read.
        min_id = bt_clause_id_marks_.back();
    }
    int removed = 0;
    auto scan = [&](std::vector<Clause*>& list, std::size_t start) {
        std::size_t j = start;
        for (std::size_t i = start; i < list.size(); ++i) {
            Clause* c = list[i];
            bool mentions = false;
            if (c->id() >= min_id) {
                for (std::uint32_t k = 0; k < c->size() && !mentions; ++k) {
                    mentions = lit_var((*c)[k]) == var;
                }
            }
            if (!mentions) {
                list[j++] = c;
                continue;
            }
            // The clause may be the reason of v or of another literal, which
            // keeps its value without it.
            const int implied = reason_var(c);
            if (implied >= 0) {
                reason_[implied] = nullptr;
            }
            if (removed_clauses_) {
                removed_clauses_->insert(c);
            }
            remove_clause(c, true);
            ++removed;
        }
        list.resize(j);
    };
    std::size_t start = 0;
    if (!has_preprocessor() && min_id > 0) {
        for (std::size_t i = clauses_.size(); i-- > 0;) {
            // Finds the last clause older than the mark and starts there. With ids 3, 5, 8, 9 and
            // mark 8 the scan begins at 5, which its id test keeps. This needs clauses_ in id
            // order, which is not assumed when a preprocessor is present.
            if (clauses_[i]->id() < min_id) {
                start = i;
                break;
            }
        }
    }
    scan(clauses_, start);
    scan(learnts_, 0);
    scan(proof_only_clauses_, 0);
    if (log_enabled(4)) {
        log(4) << "removed " << removed << ", clauses; clauses_ = " << clauses_.size()
               << ", learnts_ = " << learnts_.size() << endlog;
    }
}

int DpllSolver::remove_clauses(const hsh::HashSet<Clause*>& set) {
    int removed = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < clauses_.size(); ++i) {
        Clause* c = clauses_[i];
        // Unlike remove_clauses_containing, this spares clauses that are reasons, so the count can
        // be smaller than the set. remove_clause must come last in the test because it has
        // effects.
        if (set.find(c) != set.end() && !locked(c) && remove_clause(c, true)) {
            ++removed;
            continue;
        }
        clauses_[j++] = c;
    }
    clauses_.resize(j);
    return removed;
}

// Gives the variable the clause is the reason of, or -1. The implied literal is at place 0, except
// that in a clause of two literals it may also be at place 1. The empty clause has no place 0 to
// read.
int DpllSolver::reason_var(const Clause* c) const {
    const Clause& cl = *c;
    if (cl.size() == 0) {
        return -1;
    }
    if (reason_[lit_var(cl[0])] == c) {
        return lit_var(cl[0]);
    }
    if (cl.size() == 2 && reason_[lit_var(cl[1])] == c) {
        return lit_var(cl[1]);
    }
    return -1;
}

int DpllSolver::remove_learnt_clauses() {
    // A learnt clause that is the reason of an assigned literal would leave
    // that reason dangling: the labels are undone first, and a reason at
    // level 0 stays alive for the proofs, or is forgotten (the literal is a
    // consequence of the problem clauses anyway).
    cancel_until(0);
    int removed = 0;
    for (Clause* c : learnts_) {
        const int v = reason_var(c);
        if (v >= 0) {
            if (proof_logging_) {
                if (c->size() >= 2) {
                    detach_clause(c);
                }
                // The reference moves from learnts_ to proof_only_clauses_, so nothing is
                // released; the clause only stops being watched, and still counts as removed.
                proof_only_clauses_.push_back(c);
                ++removed;
                continue;
            }
            reason_[v] = nullptr;
        }
        remove_clause(c, true);
        ++removed;
    }
    learnts_.clear();
    return removed;
}

} // namespace zent
