// The preprocessor's runs: variable elimination by clause distribution,
// re-elimination of variables that reappear in new clauses, model
// reconstruction, and the incremental operations (variables and backtrack
// points).
#include "zentrov/dpll/dpllpreprocessor.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/utils/rusage.h"

#include <algorithm>
#include <climits>

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_var;
using dpll::make_lit;
using dpll::outlit;

// ---- Reconstruction steps -------------------------------------------------------------

DpllPreprocessor::VariableEliminationStep::~VariableEliminationStep() {
    // Each step holds a reference of its own to every resolvent in its list, taken in
    // make_resolvents.
    for (Clause* c : resolvents) {
        c->release();
    }
}

namespace {

bool true_in(const std::vector<lbool>& model, Lit p) {
    const std::size_t v = static_cast<std::size_t>(lit_var(p));
    // The sign flips the wanted value: not x3 is true if model[3] is l_False. A variable beyond
    // the model, or one without a value, makes neither of its literals true.
    return v < model.size() && model[v] == (l_True ^ dpll::lit_sign(p));
}

bool satisfied_in(const std::vector<lbool>& model, const Clause* c) {
    for (std::uint32_t k = 0; k < c->size(); ++k) {
        if (true_in(model, (*c)[k])) {
            return true;
        }
    }
    return false;
}

} // namespace

// Gives an eliminated variable a value that satisfies all its saved clauses by reading only the
// shorter side. For (x or a), (not x or b), (not x or c) the positive side is read: if a is false,
// x becomes true, and the resolvents (a or b), (a or c) guarantee b and c. If a is true, x becomes
// false, which satisfies both negative clauses.
void DpllPreprocessor::VariableEliminationStep::extend_model_based_on_this_rewrite() {
    DpllSolver& engine = preprocessor->engine_;
    // The value the search may have given the variable counts for nothing.
    engine.model_[static_cast<std::size_t>(variable)] = l_Undef;
    const std::vector<Clause*>& pos = preprocessor->saved_pos_[variable];
    const std::vector<Clause*>& neg = preprocessor->saved_neg_[variable];
    // On a tie the positive side is read.
    const bool positive_side = !(neg.size() < pos.size());
    const std::vector<Clause*>& chosen = positive_side ? pos : neg;
    for (const Clause* c : chosen) {
        const bool sat = satisfied_in(engine.model_, c);
        if (engine.log_enabled(3)) {
            engine.log(3) << "Checking: " << *c << " satisfied:" << (sat ? 1 : 0) << " .."
                          << endlog;
        }
        if (!sat) {
            // One clause needs the variable, so its side is made true; the other side then holds
            // through the resolvents.
            preprocessor->extend_model_with_assignment(make_lit(variable, !positive_side));
            return;
        }
    }
    // The chosen side holds without the variable, so the value goes to the other side.
    preprocessor->extend_model_with_assignment(make_lit(variable, positive_side));
}

// A check of the model before it is extended: the resolvents stand in for the saved clauses, so
// each must hold. It stops at the first that does not and logs it with its state.
bool DpllPreprocessor::VariableEliminationStep::resolvants_satisfied() const {
    DpllSolver& engine = preprocessor->engine_;
    for (const Clause* c : resolvents) {
        if (satisfied_in(engine.model_, c)) {
            continue;
        }
        engine.log(2) << "Error: Resolvant " << *c << " was not satisfied by original model .."
                      << endlog;
        engine.log(2) << "Showing status:" << endlog;
        switch (state(c)) {
        case ACTIVE:
            engine.log(2) << "A" << endlog;
            break;
        case INACTIVE:
            engine.log(2) << "I" << endlog;
            break;
        case IGNORED:
            engine.log(2) << "T" << endlog;
            break;
        default:
            break;
        }
        return false;
    }
    return true;
}

// The counterpart for the time after the extension: with the variable's value set, both saved
// sides must hold.
bool DpllPreprocessor::VariableEliminationStep::saved_clause_satisfied() const {
    DpllSolver& engine = preprocessor->engine_;
    for (const std::vector<Clause*>* list :
         {&preprocessor->saved_pos_[variable], &preprocessor->saved_neg_[variable]}) {
        for (const Clause* c : *list) {
            if (!satisfied_in(engine.model_, c)) {
                engine.log(2) << "Error: " << *c << " is not satisfied !!" << endlog;
                return false;
            }
        }
    }
    return true;
}

// ---- Preprocessing runs ---------------------------------------------------------------

bool DpllPreprocessor::boolean_preprocessing() {
    // Runs only with all labels decided and no search decision above them. The true returned here
    // means that nothing was refuted, not that any work was done.
    if (engine_.decision_level() != static_cast<int>(engine_.bt_labels_.size())) {
        return true;
    }
    if (engine_.log_enabled(2)) {
        engine_.log(2) << "Starting preprocessing with: " << elim_heap_.size() << " candidates .."
                       << endlog;
    }
    forget_refutation();
    const double start = get_cpu_time_sec();
    // The cleanup below runs after a refutation as well, since the loop may have stopped halfway
    // through its changes.
    const bool result = repropagate() && boolean_preprocessing_loop();
    clean_solver_database();
    clean_learnt_clauses(engine_.learnts_);
    const double elapsed = get_cpu_time_sec() - start;
    const bool changed = stats_.eliminated_vars != 0 || stats_.subsumed != 0 ||
                         stats_.provisional_subsumed != 0 || stats_.strengthened_lits != 0 ||
                         stats_.clauses_removed != 0;
    // Prints only when something changed and the check number is a multiple of elimination_phase,
    // which as a divisor must not be zero.
    if (changed &&
        engine_.stats_.checks % static_cast<unsigned>(settings_->elimination_phase) == 0) {
        print_stats(elapsed, !result);
    }
    vars_at_last_preprocessing_ = engine_.num_vars();
    return result;
}

// Every run subsumes and re-eliminates, because new clauses may mention eliminated variables; new
// eliminations wait for their phase. Returns false only when the formula is refuted, so each early
// true just postpones work.
bool DpllPreprocessor::boolean_preprocessing_loop() {
    if (engine_.pending_theory_lemmas()) {
        return true;
    }
    if (!add_pending_shortend_clauses()) {
        return false;
    }
    occs_.clean_all();
    reset_elimination_stats();
    if (!backward_subsumption_check() || !perform_reelimination()) {
        return false;
    }
    const std::uint64_t phase = static_cast<std::uint64_t>(settings_->elimination_phase);
    // With a phase of 4, checks 4 and 8 go on to eliminate variables, while checks 5 to 7 end
    // here.
    if (engine_.stats_.checks % phase != 0) {
        return true;
    }
    // Eliminating makes resolvents, which may subsume other clauses and so open further
    // eliminations. The loop ends when a full round leaves no touched clause to look at.
    do {
        if (!backward_subsumption_check()) {
            return false;
        }
        while (!elim_heap_.empty()) {
            // Subsumption goes first before each elimination, so that the occurrence counts do not
            // include clauses about to disappear.
            if (!backward_subsumption_check()) {
                return false;
            }
            const int v = elim_heap_.remove_min();
            // The heap is not purged when a variable is popped or loses its candidacy, so
            // everything is tested again here. The range test must be first, since the other tests
            // index arrays by v.
            if (v < engine_.num_vars() && !has_been_eliminated(v) &&
                engine_.var_value(v).is_undef() && !frozen_[v] && !declined_[v] &&
                !is_pending_unit_clause(v) &&
                (!settings_->elimination_recent_vars_only || v >= vars_at_last_preprocessing_) &&
                !eliminate(v)) {
                return false;
            }
        }
        if (subsumption_queue_.empty()) {
            gather_touched_clauses();
        }
    } while (!subsumption_queue_.empty());
    engine_.order_heap_.filter(DpllSolver::VarFilter{&engine_});
    engine_.var_order_fresh_ = false;
    return true;
}

// Only a variable that may be eliminated enters the heap. One that is already inside is merely
// moved to its new place, even if it no longer qualifies; the main loop sorts that out on removal.
void DpllPreprocessor::update_elim_heap(int var) {
    if (!elim_heap_.in_heap(var)) {
        if (!frozen_[var] && !has_been_eliminated(var) && engine_.var_value(var).is_undef() &&
            !declined_[var]) {
            elim_heap_.insert(var);
        }
    } else {
        elim_heap_.update(var);
    }
}

// Adds to count instead of starting anew, so several calls can share one limit. Pairs that
// test_merge rejects cost nothing. With a limit of 5 the sixth resolvent ends the count with
// false, as does one longer than clause_size_limit_, unless that is 0.
bool DpllPreprocessor::count_resolvents(const ClauseList& pos, const ClauseList& neg, int var,
                                        std::size_t& count, std::size_t limit) {
    for (const Clause* p : pos) {
        for (const Clause* q : neg) {
            std::size_t size = 0;
            if (!test_merge(p, q, var, size)) {
                continue;
            }
            ++count;
            if (count > limit || (clause_size_limit_ != 0 && size > clause_size_limit_)) {
                return false;
            }
        }
    }
    return true;
}

void DpllPreprocessor::make_resolvents(const ClauseList& pos, const ClauseList& neg, int var,
                                       VariableEliminationStep& step, bool* conflict) {
    std::vector<Lit> out;
    for (const Clause* p : pos) {
        for (const Clause* q : neg) {
            const int initial = merge(p, q, var, out);
            // The value 4 from merge means that this pair yields no clause; any other value is the
            // state the resolvent starts in.
            if (initial == 4) {
                continue;
            }
            Clause* r = dpll::Clause_new(true, engine_.next_clause_id_++, out, false, false);
            change_state(r, static_cast<State>(initial));
            // A resolvent depends on both parents, so it takes the larger label: from labels 4 and
            // 9 it gets 9 and disappears when 9 is popped.
            r->set_preprocessor_value(std::max(label(p), label(q)));
            if (conflict && initial == ACTIVE && all_false(r)) {
                *conflict = true;
                refuted(r);
            }
            if (r->size() == 0) {
                // Nothing to watch: the step keeps the only reference.
                step.resolvents.push_back(r);
                continue;
            }
            add_resolvant(r);
            // The reference from Clause_new goes with add_resolvant to the list that takes the
            // clause; this second one is for the step, whose destructor releases it.
            r->acquire();
            step.resolvents.push_back(r);
        }
    }
}

// Replaces the clauses of a variable by their resolvents if that does not grow the formula too
// much. Returns false only if a resolvent is refuted; declining returns true.
bool DpllPreprocessor::eliminate(int var) {
    ++stats_.elimination_calls;
    const Lit pl = make_lit(var);
    const Lit nl = make_lit(var, true);
    // With more than ten occurrences on both sides there are at least 11 * 11 = 121 pairs, so the
    // variable is declined without counting them.
    if (occ_counts_[static_cast<std::size_t>(pl)] > 10 &&
        occ_counts_[static_cast<std::size_t>(nl)] > 10) {
        declined_[var] = 1;
        return true;
    }
    occs_.clean(pl);
    occs_.clean(nl);
    const std::size_t n = static_cast<std::size_t>(get_number_of_active_occurences(var));
    // Copies, so that the loops below are not disturbed when the occurrence lists change.
    const ClauseList pos(occs_[pl].begin(), occs_[pl].end());
    const ClauseList neg(occs_[nl].begin(), occs_[nl].end());

    std::size_t count = 0;
    // With 2 positive and 3 negative clauses and a grow limit of 0, at most 5 of the 6 pairs may
    // give a resolvent.
    if (!count_resolvents(pos, neg, var, count, n + grow_limit_)) {
        declined_[var] = 1;
        return true;
    }

    ++stats_.eliminated_vars;
    VariableEliminationStep* step = new VariableEliminationStep(this, var);
    elim_steps_.push_back(step);
    // recon_stack_ owns the step and flush_model_reconstruction_stack deletes it; elim_steps_ only
    // points to it.
    recon_stack_.push_back(step);
    bool conflict = false;
    make_resolvents(pos, neg, var, *step, &conflict);

    // The saved lists take over the references of the occurrence lists.
    for (Clause* c : neg) {
        make_active_clause_inactive(c, true);
        saved_neg_[var].push_back(c);
    }
    for (Clause* c : pos) {
        make_active_clause_inactive(c, true);
        saved_pos_[var].push_back(c);
    }
    occs_[pl].shrink_to(0);
    occs_[nl].shrink_to(0);
    elim_index_[var] = static_cast<int>(elim_steps_.size()) - 1;
    return !conflict;
}

// Places a non-empty resolvent by its state and size. An ignored one is parked with the innermost
// level and not watched. A unit cannot be watched either, so it is queued for the engine to
// assert, while clauses_ holds it.
void DpllPreprocessor::add_resolvant(Clause* c) {
    if (state(c) == IGNORED) {
        level_lists_.back().push_back(c);
        return;
    }
    if (c->size() == 1) {
        engine_.pending_clauses_.push_back(c);
        engine_.clauses_.push_back(c);
        add_to_occurence_and_update_following_clause_addition(c);
        return;
    }
    add_clause_to_problem(c);
    add_to_occurence_and_update_following_clause_addition(c);
}

// Deals with an eliminated variable that new clauses mention again. Returns true if it stays
// eliminated, with the missing resolvents added, and false if it was restored. unsat is only ever
// raised, never cleared, so a caller can pass the same flag through many calls.
bool DpllPreprocessor::reeliminate(VariableEliminationStep& step, bool force, bool& unsat) {
    const int var = step.variable;
    const Lit pl = make_lit(var);
    const Lit nl = make_lit(var, true);
    if (get_number_of_active_occurences(var) == 0 && !force) {
        ++stats_.not_reappeared;
        return true;
    }
    reeliminating_var_ = var;
    ++stats_.reelimination_calls;
    occs_.clean(pl);
    occs_.clean(nl);
    const ClauseList new_pos(occs_[pl].begin(), occs_[pl].end());
    const ClauseList new_neg(occs_[nl].begin(), occs_[nl].end());
    ClauseList& saved_pos = saved_pos_[var];
    ClauseList& saved_neg = saved_neg_[var];

    if (!force) {
        // Starts from the resolvents that exist, since saved clauses were already merged with each
        // other. With 4 resolvents, 2 saved clauses on each side, one new positive clause and a
        // grow limit of 0, the limit is 5. If the new clause resolves with both saved negatives
        // the count reaches 6 and the variable is restored.
        std::size_t count = step.resolvents.size();
        const std::size_t limit =
            saved_pos.size() + saved_neg.size() + new_pos.size() + new_neg.size() + grow_limit_;
        if (count_resolvents(new_pos, new_neg, var, count, limit) &&
            count_resolvents(new_pos, saved_neg, var, count, limit) &&
            count_resolvents(saved_pos, new_neg, var, count, limit)) {
            // A resolvent false under the labels refutes them here too.
            bool conflict = false;
            // New with new, new with saved and saved with new are the pairs not merged before.
            // They have to be made before the new clauses join the saved lists, or some pairs
            // would be made twice.
            make_resolvents(new_pos, new_neg, var, step, &conflict);
            make_resolvents(new_pos, saved_neg, var, step, &conflict);
            make_resolvents(saved_pos, new_neg, var, step, &conflict);
            unsat = unsat || conflict;
            ++stats_.reeliminated;
            for (Clause* c : new_neg) {
                make_active_clause_inactive(c, true);
                saved_neg.push_back(c);
            }
            for (Clause* c : new_pos) {
                make_active_clause_inactive(c, true);
                saved_pos.push_back(c);
            }
            if (!add_engine_pending_units()) {
                unsat = true;
            }
            occs_[pl].shrink_to(0);
            occs_[nl].shrink_to(0);
            reeliminating_var_ = -1;
            return true;
        }
    }

    // Restore the variable: its clauses come back, its resolvents go.
    elim_index_[var] = -1;
    if (return_saved_clauses(var)) {
        unsat = true;
    }
    // The step stays in both lists for now, and walks and model extension skip it by this flag. A
    // later flush takes it out.
    step.active = false;
    engine_.insert_var_order(var);
    for (Clause* r : step.resolvents) {
        // A resolvent that is the reason of an assigned literal has to stay in the solver. It
        // follows from the clauses just restored, so keeping it changes nothing. The step's own
        // reference is given up in each case.
        if (state(r) == ACTIVE && r->size() != 0 && !engine_.locked(r)) {
            make_active_clause_dropped(r, false);
        }
        r->release();
    }
    step.resolvents.clear();
    // Must be set before update_elim_heap, which then does not insert the variable again;
    // otherwise the next round could eliminate what was just restored.
    declined_[var] = 1;
    update_elim_heap(var);
    ++stats_.not_reeliminated;
    reeliminating_var_ = -1;
    return false;
}

// Brings the saved clauses back in the state that fits the present assignment: status 0 makes a
// clause active, 4 drops it, and any other parks it under the level reported. Returns true on a
// conflict, the reverse of most methods here.
bool DpllPreprocessor::return_saved_clauses(int var) {
    bool conflict = false;
    for (ClauseList* saved : {&saved_neg_[var], &saved_pos_[var]}) {
        // Taken out first: bringing a clause back may touch the lists.
        ClauseList list;
        list.swap(*saved);
        for (Clause* c : list) {
            int level = 0;
            Lit unit = dpll::lit_Undef;
            switch (check_satsified(c, level, unit)) {
            case 0:
                if (make_inactive_clause_active(c)) {
                    conflict = true;
                    refuted(c);
                }
                break;
            case 4:
                make_inactive_clause_dropped(c);
                break;
            default:
                make_inactive_clause_ignored(c, level);
                break;
            }
        }
    }
    return conflict;
}

// Walks the elimination steps that new clauses have touched and re-eliminates or restores each
// variable. Returns false if the formula is refuted; without a reappeared variable there is
// nothing to walk.
bool DpllPreprocessor::perform_reelimination() {
    if (first_reappeared_ == -1) {
        return true;
    }
    bool unsat = false;
    // The units go in before the walk, because a variable that has a value must be restored rather
    // than re-eliminated.
    if (!add_engine_pending_units()) {
        unsat = true;
    }
    stats_.reelimination_calls = 0;
    stats_.not_reappeared = 0;
    stats_.reeliminated = 0;
    stats_.not_reeliminated = 0;

    // The walk runs from the first to the last reappeared step. Clauses
    // that come back or resolvents that are made may mention variables
    // eliminated later, which extends the walk, or earlier, which walks
    // again from there; after a few walks every variable met is restored.
    int start = reappeared_index(first_reappeared_);
    int stop = reappeared_index(last_reappeared_);
    // A bound without a step is replaced by the end of the list on its side, so the walk is too
    // long rather than too short.
    if (start < 0) {
        start = 0;
    }
    if (stop < 0) {
        stop = static_cast<int>(elim_steps_.size()) - 1;
    }
    first_reappeared_ = -1;
    last_reappeared_ = -1;
    if (engine_.log_enabled(2)) {
        engine_.log(2) << "Starting an elimination at step " << start << " .." << endlog;
    }
    std::size_t i = 0;
    for (int walk = 0;; ++walk) {
        int behind = -1;
        for (i = static_cast<std::size_t>(start); i < elim_steps_.size(); ++i) {
            VariableEliminationStep& step = *elim_steps_[i];
            if (step.active) {
                const int v = step.variable;
                // Walks 0 to 3 may re-eliminate; from the fifth on each step met is restored,
                // which bounds the loop. A variable that has a value or is about to get one, or is
                // frozen, has to be in the solver and is restored in any walk.
                const bool force = walk > 3 || !engine_.var_value(v).is_undef() ||
                                   is_pending_unit_clause(v) || !settings_->try_reelimination ||
                                   frozen_[v];
                bool step_unsat = false;
                reeliminate(step, force, step_unsat);
                unsat = unsat || step_unsat;
            }
            if (first_reappeared_ != -1) {
                const int f = reappeared_index(first_reappeared_);
                const int l = reappeared_index(last_reappeared_);
                first_reappeared_ = -1;
                last_reappeared_ = -1;
                // At step 5 with stop 7, a reappearance from 3 to 9 moves stop to 9 and sets
                // behind to 3, so this walk goes on to 9 and the next starts at 3. The current
                // step counts as behind too, hence the <=.
                stop = std::max(stop, l);
                if (f >= 0 && f <= static_cast<int>(i)) {
                    behind = behind == -1 ? f : std::min(behind, f);
                }
            }
            if (static_cast<int>(i) >= stop) {
                ++i;
                break;
            }
        }
        if (behind == -1) {
            break;
        }
        // The repeated walk goes to the last step, since what it changes may touch any later one.
        start = behind;
        stop = static_cast<int>(elim_steps_.size()) - 1;
    }
    if (engine_.log_enabled(2)) {
        engine_.log(2) << "Stopped @ elimination step " << i << " / " << elim_steps_.size() << " .."
                       << endlog;
        engine_.log(2) << "#Rewrite Trail Size: " << elim_steps_.size() << endlog;
        engine_.log(2) << "#of reliminate calls made: " << stats_.reelimination_calls << endlog;
        engine_.log(2) << "#nr that did not reappear: " << stats_.not_reappeared << endlog;
        engine_.log(2) << "#reeliminated: " << stats_.reeliminated << " .." << endlog;
        engine_.log(2) << "#not_reeliminated: " << stats_.not_reeliminated << endlog;
        engine_.log(2) << "#UNSAT: " << (unsat ? 1 : 0) << " .." << endlog;
    }
    first_reappeared_ = -1;
    last_reappeared_ = -1;
    // The shortened clauses are added even if unsat is already set, because the call stands first
    // in the test.
    if (!add_pending_shortend_clauses() || unsat) {
        return false;
    }
    return propagate_or_refute() && backward_subsumption_check();
}

// Restores each eliminated variable the clause mentions and tries to re-eliminate the others,
// while closing the gaps in elim_steps_. Steps dropped here are not deleted, since recon_stack_
// still owns them.
void DpllPreprocessor::refine_formula_on_conflict(const Clause* c) {
    std::size_t j = 0;
    bool unsat = false;
    for (std::size_t i = 0; i < elim_steps_.size(); ++i) {
        VariableEliminationStep* step = elim_steps_[i];
        if (!step->active) {
            continue;
        }
        bool force = false;
        for (std::uint32_t k = 0; k < c->size() && !force; ++k) {
            force = lit_var((*c)[k]) == step->variable;
        }
        if (reeliminate(*step, force, unsat)) {
            // The index must follow the step to its new place: if the second of three steps is
            // restored, the third moves from 2 to 1. Steps not yet reached keep their old, still
            // valid places.
            elim_index_[step->variable] = static_cast<int>(j);
            elim_steps_[j++] = step;
        }
    }
    elim_steps_.resize(j);
}

// ---- Models -----------------------------------------------------------------------------

void DpllPreprocessor::extend_model() {
    // Goes backwards because the clauses saved for a variable may mention variables eliminated
    // after it. If x went before y, y needs its value first, so that the clauses of x can be
    // evaluated.
    for (std::size_t i = recon_stack_.size(); i-- > 0;) {
        if (recon_stack_[i]->active) {
            recon_stack_[i]->extend_model_based_on_this_rewrite();
        }
    }
}

void DpllPreprocessor::extend_model_with_assignment(Lit p) {
    engine_.model_[static_cast<std::size_t>(lit_var(p))] = dpll::lit_sign(p) ? l_False : l_True;
}

// ---- Incremental use ----------------------------------------------------------------------

void DpllPreprocessor::flush_elimination_queue() {
    // Closes the gaps left by restored variables and renumbers the rest. Nothing is deleted, as
    // the reconstruction stack may still hold the dropped steps.
    std::size_t j = 0;
    for (VariableEliminationStep* step : elim_steps_) {
        if (step->active) {
            elim_index_[step->variable] = static_cast<int>(j);
            elim_steps_[j++] = step;
        }
    }
    elim_steps_.resize(j);
}

void DpllPreprocessor::flush_model_reconstruction_stack() {
    // Has to come before the deletions: elim_steps_ points to the same objects and would otherwise
    // keep dangling pointers to the inactive ones.
    flush_elimination_queue();
    std::size_t j = 0;
    for (RewriteStep* step : recon_stack_) {
        if (step->active) {
            recon_stack_[j++] = step;
        } else {
            delete step;
        }
    }
    recon_stack_.resize(j);
}

void DpllPreprocessor::push_backtrack_point() {
    // One list per open backtrack point for the clauses parked at it. Popping merges into the list
    // below, so a base list has to exist under the first point.
    level_lists_.emplace_back();
}

// Removes the clauses of one label from a list and releases them, so it may be used only on lists
// that own their references. Locked clauses can still be watched and, where asked for, are
// detached before their release.
void DpllPreprocessor::drop_labelled(ClauseList& list, int label_var, bool detach_locked) {
    std::size_t j = 0;
    for (Clause* c : list) {
        if (label(c) != label_var) {
            list[j++] = c;
            continue;
        }
        if (detach_locked && state(c) == LOCKED) {
            detach_if_watched(c);
        }
        c->release();
    }
    list.resize(j);
}

void DpllPreprocessor::flush_pending_shortend_clauses(int label_var) {
    // The pending lists own no references; the engine's may hold clauses
    // handed to it here.
    for (ClauseList* list : {&pending_shortened_, &pending_units_, &engine_.pending_clauses_}) {
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [label_var](Clause* c) { return label(c) == label_var; }),
                    list->end());
    }
}

void DpllPreprocessor::flush_subsumtion_queue_of_clauses_to_be_deleted(int label_var) {
    drop_labelled(subsumption_queue_, label_var, false);
}

void DpllPreprocessor::flush_occurence_and_remove_references_containing(int label_var) {
    for (std::size_t l = 0; l < occs_.size(); ++l) {
        ReallocVector<Clause*>& list = occs_[static_cast<Lit>(l)];
        std::size_t j = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Clause* c = list[i];
            // Uses the full pass to drop inactive clauses as well, not only the label's. No list
            // holds a stale entry afterwards, which is why the dirty marks can be cleared at the
            // end.
            if (state(c) != ACTIVE || label(c) == label_var) {
                c->release();
            } else {
                list[j++] = c;
            }
        }
        list.shrink_to(j);
    }
    occs_.clear_dirty();
}

void DpllPreprocessor::delete_resolvents_containing(int label_var) {
    for (VariableEliminationStep* step : elim_steps_) {
        drop_labelled(step->resolvents, label_var, false);
    }
}

void DpllPreprocessor::delete_saved_clauses_containing(int label_var) {
    for (std::vector<ClauseList>* saved : {&saved_pos_, &saved_neg_}) {
        for (ClauseList& list : *saved) {
            drop_labelled(list, label_var, false);
        }
    }
}

void DpllPreprocessor::pop_backtrack_point() {
    // Reads the label from the engine, so it must run before the engine removes that label.
    const int v = lit_var(engine_.bt_labels_.back());
    // The lists without references come first: their filter reads the label out of each clause,
    // and the releases that follow may free those clauses.
    flush_pending_shortend_clauses(v);
    flush_subsumtion_queue_of_clauses_to_be_deleted(v);
    flush_occurence_and_remove_references_containing(v);
    delete_resolvents_containing(v);
    delete_saved_clauses_containing(v);
    update_ignored_clauses_following_a_pop(v);
    processed_trail_pos_ = 0;
}

// Closes the innermost level list. Clauses of the popped label are released, and the others are
// judged again under the present assignment: they become active, are dropped, or move to the list
// below.
void DpllPreprocessor::update_ignored_clauses_following_a_pop(int label_var) {
    ClauseList list;
    list.swap(level_lists_.back());
    level_lists_.pop_back();
    // A clause locked at a level older than its own label's (the label
    // itself false at the root) is parked in an older list.
    for (ClauseList& older : level_lists_) {
        drop_labelled(older, label_var, true);
    }
    ClauseList kept;
    for (Clause* c : list) {
        if (label(c) == label_var) {
            if (state(c) == LOCKED) {
                detach_if_watched(c);
            }
            c->release();
            continue;
        }
        int level = 0;
        Lit unit = dpll::lit_Undef;
        const int status = check_satsified(c, level, unit);
        if (state(c) == IGNORED) {
            if (status == 4) {
                make_ignored_clause_dropped(c);
            } else if (status == 0) {
                make_ignored_clause_active(c);
            } else {
                kept.push_back(c);
            }
            continue;
        }
        // Not satisfied and no single literal left over: the clause is an ordinary one again and
        // need not stay locked.
        if (status == 0 && unit == dpll::lit_Undef) {
            make_locked_clause_active(c);
            continue;
        }
        if (status == 0) {
            // Unit again: asserted by the engine before its next search, so
            // that the literal is propagated too.
            engine_.pending_clauses_.push_back(c);
        }
        kept.push_back(c);
    }
    ClauseList& below = level_lists_.back();
    // The references move with the pointers, so nothing is acquired or released here.
    below.insert(below.end(), kept.begin(), kept.end());
}

void DpllPreprocessor::new_var() {
    // The engine has already counted the new variable, so its index is the last one.
    const int v = engine_.num_vars() - 1;
    const std::size_t n = static_cast<std::size_t>(v) + 1;
    frozen_.resize(n, 0);
    declined_.resize(n, 0);
    touched_.resize(n, 0);
    frozen_[v] = declined_[v] = touched_[v] = 0;
    occs_.init(make_lit(v, true));
    // These two arrays are not shortened by pop_var, so they grow only when needed, and the counts
    // of a reused index must be zeroed. For v = 3, n is 4 and the counts lie at 6 and 7.
    if (occ_counts_.size() < 2 * n) {
        occ_counts_.resize(2 * n, 0);
    }
    occ_counts_[2 * n - 2] = occ_counts_[2 * n - 1] = 0;
    if (lit_marks_.size() < 2 * n) {
        lit_marks_.resize(2 * n, 0);
    }
    saved_pos_.resize(n);
    saved_neg_.resize(n);
    elim_index_.resize(n, -1);
    elim_index_[v] = -1;
    // Comes last, because it reads the flags and the elimination index set above.
    update_elim_heap(v);
}

void DpllPreprocessor::pop_var() {
    // The engine still has the variable at this point and removes its own entries afterwards.
    const int v = engine_.num_vars() - 1;
    const std::size_t n = static_cast<std::size_t>(v);
    occ_counts_[2 * n] = occ_counts_[2 * n + 1] = 0;
    occs_.clean_all();
    // Both occurrence lists own references, which have to be given back before shrink cuts the
    // lists off; the saved lists below are treated the same way.
    for (Lit l : {make_lit(v), make_lit(v, true)}) {
        for (Clause* c : occs_[l]) {
            c->release();
        }
    }
    occs_.shrink(make_lit(v));
    for (std::vector<ClauseList>* saved : {&saved_pos_, &saved_neg_}) {
        for (Clause* c : (*saved)[n]) {
            c->release();
        }
        saved->resize(n);
    }
    if (has_been_eliminated(v)) {
        // Must happen before elim_index_ is cut. The step keeps its variable number, which is no
        // longer valid, and only the inactive flag keeps walks and model extension away from it.
        elim_steps_[static_cast<std::size_t>(elim_index_[v])]->active = false;
        if (v == first_reappeared_ || v == last_reappeared_) {
            // The walk of the next re-elimination covers every step.
            first_reappeared_ = last_reappeared_ = -1;
            // The old bounds may name the popped variable, so they are replaced by the first and
            // last active steps. If none is left both stay -1 and no walk takes place.
            for (VariableEliminationStep* step : elim_steps_) {
                if (step->active) {
                    if (first_reappeared_ == -1) {
                        first_reappeared_ = step->variable;
                    }
                    last_reappeared_ = step->variable;
                }
            }
        }
    }
    elim_index_.resize(n);
    frozen_.resize(n);
    declined_.resize(n);
    touched_.resize(n);
    // A later variable that reuses index v then counts as recent, since the test in the
    // elimination loop is v >= this value.
    vars_at_last_preprocessing_ = v;
}

} // namespace zent
