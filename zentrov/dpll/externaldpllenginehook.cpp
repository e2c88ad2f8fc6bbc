// The engine's operations carried out by an external SAT engine, and the
// mirror of its assignment.
#include "zentrov/dpll/externaldpllenginehook.h"

#include "zentrov/dpll/dpllcallbackevents.h"
#include "zentrov/dpll/ghostfilter.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/utils/sortimpl.h"

#include <algorithm>
#include <cstdlib>

namespace zent {

using dpll::Clause;
using dpll::from_dimacs;
using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_var;
using dpll::to_dimacs;

namespace {

// Unassigned before false before true.
int value_rank(lbool v) {
    return v.is_undef() ? 0 : v == l_False ? 1 : 2;
}

// Appends to what is already in the vector and closes it with one 0. solve_with relies on this: it
// puts the labels in first, so labels and assumptions form a single list. An empty input still
// adds the 0.
void append_dimacs(const std::vector<Lit>& lits, std::vector<int>& out) {
    for (Lit l : lits) {
        out.push_back(to_dimacs(l));
    }
    out.push_back(0);
}

} // namespace

// After sorting, an open literal stands first and, among false ones, the latest assigned comes
// before older ones. With u open and a, b false at trail positions 3 and 9, the order is u, b, a.
// add_clause_inplace reads lits[0] and lits[1] on that basis. The literal's own number breaks
// ties, which keeps the order strict.
bool ExternalDpllEngineHook::ClauseLitLess::operator()(Lit a, Lit b) const {
    const int ra = value_rank(solver_->value(a));
    const int rb = value_rank(solver_->value(b));
    if (ra != rb) {
        return ra < rb;
    }
    const int pa = solver_->trail_position(lit_var(a));
    const int pb = solver_->trail_position(lit_var(b));
    if (pa != pb) {
        return pa > pb;
    }
    return a < b;
}

ExternalDpllEngineHook::ExternalDpllEngineHook(Configuration::Dpll* config, TermManager* tm)
    : DpllSolver(config, tm), pending_level_(-1), engine_(nullptr),
      events_(new dpll::DpllCallbackEvents(this)), in_callback_(false),
      new_var_in_callback_(false) {
    if (config->parent->proof_generation) {
        throw Exception("proof generation is not compatible with external SAT solvers");
    }
}

ExternalDpllEngineHook::~ExternalDpllEngineHook() {}

// The engine is used at once, so it must not be null. It is held by plain pointer and not deleted
// here, while the sink it receives belongs to this object.
void ExternalDpllEngineHook::set_dpll_engine_interface(dpll::ExternalDpllInterface* engine) {
    engine_ = engine;
    engine_->set_callback_sink(events_.get());
}

dpll::ExternalDpllInterface& ExternalDpllEngineHook::engine() const {
    if (!engine_) {
        throw Exception("no external SAT engine is set");
    }
    return *engine_;
}

// Returns true just when a variable was made for the term. The output var is written last, so it
// stays untouched if the theory refuses the atom. Only the binding is undone then: v has already
// been announced to the engine by new_var and is not popped.
bool ExternalDpllEngineHook::make_proxy(const Term* t, int& var) {
    auto it = term_vars_.find(t);
    if (it != term_vars_.end()) {
        var = it->second;
        return false;
    }
    const int v = new_var();
    bind_proxy(t, v);
    if (theory_manager_) {
        try {
            theory_manager_->tell_atom(t, v);
        } catch (...) {
            // A refused atom keeps no term, so that it is refused again
            // rather than decided as a plain Boolean.
            unproxy(v);
            throw;
        }
    }
    var = v;
    return true;
}

// The caller's vector is changed: it gains the negated innermost label and is sorted. The clause
// thus binds only while that label is assumed, and pop_backtrack_point can remove it through the
// label's variable. The result is null because the clause lives in the external engine.
Clause* ExternalDpllEngineHook::add_clause_inplace(std::vector<Lit>& lits, bool, bool tell_ghost) {
    if (log_enabled(4)) {
        log(4) << "adding clause: " << dpll::outlits(lits) << endlog;
    }
    if (!bt_labels_.empty()) {
        lits.push_back(lit_neg(bt_labels_.back()));
    }
    zent::sort(lits, ClauseLitLess(this));
    std::vector<int> ints;
    append_dimacs(lits, ints);

    // Stays true for an empty clause, which therefore counts as a conflict below.
    bool all_false = true;
    for (Lit l : lits) {
        all_false = all_false && value(l) == l_False;
    }
    const bool unit = !lits.empty() && value(lits[0]).is_undef() && all_false_after_first(lits);
    // The order of the tests matters: empty and one-literal clauses are settled before lits[1] is
    // read. lits[1] is the latest false literal, so its level is where the implication belongs. At
    // decision level 5, an open lits[0] with lits[1] false at level 2 asks for a reset; with
    // lits[1] false at level 5 it does not.
    if (in_callback_ &&
        (all_false || lits.size() == 1 || (unit && level(lit_var(lits[1])) != decision_level()))) {
        engine().fiver_reset();
    }
    engine().add_clause(ints, tell_ghost, in_callback_);
    return nullptr;
}

bool ExternalDpllEngineHook::solve_with(const std::vector<Lit>& assumptions) {
    std::vector<int> ints;
    for (Lit l : bt_labels_) {
        ints.push_back(to_dimacs(l));
    }
    append_dimacs(assumptions, ints);
    const bool sat = engine().solve(ints, failed_);
    // The model and the final conflict are read as from the built-in search.
    conflict_.clear();
    if (sat) {
        build_model();
    } else {
        model_.clear();
        for (int x : failed_) {
            if (x != 0) {
                // DIMACS numbers start at 1 and carry the sign: -5 becomes the negated literal of
                // variable 4.
                conflict_.push_back(dpll::make_lit(std::abs(x) - 1, x < 0));
            }
        }
    }
    return sat;
}

bool ExternalDpllEngineHook::solve() {
    return solve_with(std::vector<Lit>());
}

bool ExternalDpllEngineHook::solve(const std::vector<Lit>& assumptions) {
    // Assumed variables stay in the external engine's problem for the call.
    std::vector<bool> was_frozen;
    for (Lit l : assumptions) {
        was_frozen.push_back(frozen_[lit_var(l)]);
        set_frozen(lit_var(l), true);
    }
    // Run on normal return and on a throw alike, so the flags do not stay changed after a failed
    // call.
    auto thaw = [&] {
        for (std::size_t i = 0; i < assumptions.size(); ++i) {
            set_frozen(lit_var(assumptions[i]), was_frozen[i]);
        }
    };
    bool sat = false;
    try {
        sat = solve_with(assumptions);
    } catch (...) {
        thaw();
        throw;
    }
    thaw();
    return sat;
}

int ExternalDpllEngineHook::push_backtrack_point() {
    solved_since_push_ = false;
    // The label's variable is made before the scope's own variables, so those get higher numbers.
    // scoping_label and the loop in pop_backtrack_point depend on this. Without an engine, new_var
    // throws before any stack has grown.
    const int v = new_var();
    bt_labels_.push_back(dpll::make_lit(v));
    bt_label_vars_.insert(v);
    bt_clause_id_marks_.push_back(next_clause_id_);
    decision_deps_undo_.push_back(std::make_pair(-1, -1));
    if (config_->store_tlemmas) {
        bt_tlemma_marks_.push_back(stored_tlemmas_.size());
    }
    if (ghost_filter_) {
        ghost_filter_->push_backtrack_point();
    }
    push_theory_point();
    return v;
}

// Needs an open scope, as the last label is read unchecked. It must undo each stack that
// push_backtrack_point grew.
int ExternalDpllEngineHook::pop_backtrack_point() {
    engine().fiver_reset();
    const int v = lit_var(bt_labels_.back());
    remove_clauses_containing(v);
    // Goes from the newest variable down to the label: with label 10 and 14 variables, 13 to 10.
    // An atom is retracted before unproxy clears its term. var_terms_ grows only when terms are
    // bound, so it may be shorter than the variable count.
    for (int d = num_vars() - 1; d >= v; --d) {
        if (theory_manager_ && static_cast<std::size_t>(d) < var_terms_.size() && var_terms_[d]) {
            theory_manager_->retract_atom(var_terms_[d], d);
        }
        unproxy(d);
    }
    // Needs the label, so it runs before bt_labels_ is popped.
    pop_stored_tlemmas(bt_labels_.back());
    bt_label_vars_.erase(v);
    bt_labels_.pop_back();
    bt_clause_id_marks_.pop_back();
    close_decision_deps();
    pop_theory_point();
    if (ghost_filter_) {
        ghost_filter_->pop_backtrack_point();
    }
    solved_since_push_ = false;
    return v;
}

void ExternalDpllEngineHook::build_model() {
    model_.resize(static_cast<std::size_t>(num_vars()));
    for (int i = 0; i < num_vars(); ++i) {
        const int x = engine().model_value(i + 1);
        model_[i] = x == 1 ? l_True : x == -1 ? l_False : l_Undef;
    }
}

// The engine hears of real changes only. The variable must already have its slot in frozen_.
void ExternalDpllEngineHook::set_frozen(int var, bool frozen) {
    if (frozen_[var] != frozen) {
        frozen_[var] = frozen;
        engine().set_frozen(var + 1, frozen);
    }
}

int ExternalDpllEngineHook::new_var() {
    // Fetched first, so that a missing engine throws before the solver's own count moves. The two
    // numberings must keep in step, engine variable v + 1 standing for v.
    dpll::ExternalDpllInterface& e = engine();
    const int v = DpllSolver::new_var();
    e.new_var(true, true);
    e.set_frozen(v + 1, true);
    // A slot may already exist for this number; it is then reset to frozen rather than a second
    // one appended, which would shift later entries.
    if (frozen_.size() > static_cast<std::size_t>(v)) {
        frozen_[v] = true;
    } else {
        frozen_.push_back(true);
    }
    if (in_callback_) {
        new_var_in_callback_ = true;
    }
    return v;
}

int ExternalDpllEngineHook::pop_var() {
    return DpllSolver::pop_var();
}

// Drains the implied literals into the engine instead of enqueuing them on the trail itself, as
// the base version does. True means at least one was passed on.
bool ExternalDpllEngineHook::enqueue_theory_implications() {
    if (!theory_manager_ || decision_level() < static_cast<int>(bt_labels_.size())) {
        return false;
    }
    Lit p = theory_manager_->get_next_implied();
    if (p == dpll::lit_Undef) {
        return false;
    }
    while (p != dpll::lit_Undef) {
        // Called for its effect: an available explanation is stored as a learnt clause. Without
        // one it returns null and does not throw, since the reason is not required.
        get_theory_reason(p, false);
        if (log_enabled(4)) {
            log(4) << "Passing down assigment l:" << (lit_sign(p) ? "~" : "") << lit_var(p)
                   << " ==> " << to_dimacs(p) << " .." << endlog;
        }
        engine().enqueue_assignment(to_dimacs(p));
        p = theory_manager_->get_next_implied();
        ++stats_.theory_propagations;
    }
    return true;
}

// Does no backjump and never answers l_False, unlike the base version: conflicts among lemmas are
// left to the engine. l_True means at least one lemma was added.
lbool ExternalDpllEngineHook::add_theory_lemmas() {
    if (!theory_manager_ && !allsat_hook_) {
        return l_Undef;
    }
    lbool result = l_Undef;
    std::vector<Lit> lits;
    while (pending_theory_lemmas()) {
        bool ghost_tracked = true;
        bool permanent = true;
        next_theory_lemma(lits, ghost_tracked, permanent);
        if (!bt_labels_.empty()) {
            const int scope = scoping_label(lits);
            if (scope >= 0) {
                lits.push_back(lit_neg(bt_labels_[scope]));
            }
        }
        add_clause_inplace(lits, true, true);
        result = l_True;
    }
    const std::uint64_t n = clauses_.size();
    // The limit only rises. 2999 clauses give 50000, 6000 give 2000 * 50 = 100000.
    max_learnts_ = std::max<std::uint64_t>(max_learnts_, n / 3 > 999 ? (n / 3) * 50 : 50000);
    return result;
}

void ExternalDpllEngineHook::cancel_until(unsigned level) {
    if (log_enabled(4)) {
        log(4) << "canceling until " << level << " .." << endlog;
    }
    // Theories are taken back while the trail still holds the literals being undone. This and
    // restore_ghosts run even if no level is removed.
    cancel_theory_until(level);
    if (static_cast<int>(level) < decision_level()) {
        // The trail length at which level + 1 began. With limits 2 and 5, cancelling to level 1
        // keeps the first five literals. level_ and reason_ keep stale values for undone
        // variables, so check the value before reading them.
        const int stop = trail_lim_[level];
        for (int c = static_cast<int>(trail_.size()) - 1; c >= stop; --c) {
            const int v = lit_var(trail_[c]);
            assigns_[v] = l_Undef;
            trail_pos_[v] = -1;
        }
        trail_.resize(static_cast<std::size_t>(stop));
        trail_lim_.resize(level);
        qhead_ = std::min<std::uint64_t>(qhead_, trail_.size());
    }
    restore_ghosts();
}

void ExternalDpllEngineHook::remove_clauses_containing(int var) {
    if (log_enabled(4)) {
        log(4) << "removing clauses containing: " << var << " ==> " << var + 1 << endlog;
    }
    engine().remove_clauses_containing(var + 1);
}

void ExternalDpllEngineHook::call_back_safe_cancel_until(std::size_t level) {
    if (log_enabled(3)) {
        log(3) << "Recieved a safe_cancel_unit request to: " << level
               << " level_to_go_back_to_:" << pending_level_ << " d:" << decision_level() << " .."
               << endlog;
    }
    if (!in_callback_) {
        // Outside a callback the request is carried out at once; inside, only the lowest level is
        // noted. Requests for 7, 4 and 6 leave 4 pending. A lower level also voids the assignments
        // gathered for the higher one.
        cancel_until(static_cast<unsigned>(level));
    } else if (pending_level_ == -1 || static_cast<int>(level) < pending_level_) {
        pending_level_ = static_cast<int>(level);
        pending_assignments_.clear();
    }
}

void ExternalDpllEngineHook::set_incallback() {
    in_callback_ = true;
}

// Carries out the backtrack noted during the callback, then replays the gathered assignments.
// Cancelling must come first, so that they are recorded at the target level and not undone again.
void ExternalDpllEngineHook::unset_incallback() {
    in_callback_ = false;
    new_var_in_callback_ = false;
    if (pending_level_ == -1) {
        return;
    }
    // Left clean first, so that a failure below cannot leave it pending.
    const unsigned target = static_cast<unsigned>(pending_level_);
    std::vector<Lit> assignments;
    assignments.swap(pending_assignments_);
    pending_level_ = -1;
    cancel_until(target);
    for (Lit p : assignments) {
        mirror_assign(p);
    }
}

// The variable must be unassigned, since nothing here checks it and a second entry would land on
// the trail. The level is the current one, so any new level has to be opened beforehand.
void ExternalDpllEngineHook::mirror_assign(Lit p) {
    if (log_enabled(4)) {
        log(4) << "Assigning " << dpll::outlit{p} << " .." << endlog;
    }
    const int v = lit_var(p);
    // A positive literal has sign 0, so this relies on 0 being the code of true in lbool.
    assigns_[v] = lbool(static_cast<std::uint8_t>(lit_sign(p)));
    level_[v] = decision_level();
    reason_[v] = nullptr;
    // Taken before the push, so it is the index the literal is about to get.
    trail_pos_[v] = static_cast<int>(trail_.size());
    trail_.push_back(p);
}

} // namespace zent
