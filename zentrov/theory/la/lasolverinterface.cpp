/*
 * Feeds arithmetic atoms, and equalities found by other theories, as numbered constraints to a
 * simplex, with an integer layer on top once integer atoms appear. tell_atom maps an atom to its
 * constraints, assume puts them in a queue, and check moves them to the simplex and looks for
 * conflicts. While the atoms are plain equalities, constraints just wait in fragment_queue_ until
 * push_euf_fragment replays them. Counts per level and backtrack marks record how much
 * cancel_until and pop_backtrack_point have to pop. Atoms must be retracted in the reverse order
 * of telling, because their variables are freed like a stack.
 */
#include "zentrov/theory/la/lasolverinterface.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/interpolator.h"
#include "zentrov/theory/la/itpmapper.h"

#include <algorithm>
#include <ostream>

namespace zent {

namespace {

// Adapts make_interface_equality, which takes a pointer, to the hook of the term mapper, which
// passes a reference.
const Term* build_interface_equality(TermManager& mgr, const Term* a, const Term* b) {
    return make_interface_equality(&mgr, a, b);
}

} // namespace

// The list must not be empty. The equality leaves the member set too, so that it can be queued
// again later.
const Term* LaSolverInterface::EqToSplitList::pop_back() {
    const Term* e = order_.back();
    order_.pop_back();
    members_.erase(e);
    return e;
}

// The set answers for an equality that is not queued, without a walk through the order.
void LaSolverInterface::EqToSplitList::erase(const Term* e) {
    if (!members_.erase(e)) {
        return;
    }
    for (auto it = order_.begin(); it != order_.end(); ++it) {
        if (*it == e) {
            order_.erase(it);
            break;
        }
    }
}

LaSolverInterface::LaSolverInterface(Configuration::Theory::La* config, TermManager* term_manager)
    : TheorySolver(term_manager), config_(config), term_mapper_(*term_manager),
      constraint_mapper_(term_mapper_), pushed_at_level_(0), has_int_(false), last_check_sat_(true),
      last_implied_(0), delayed_levels_(0), num_eq_splits_(0), false_iface_eq_(nullptr),
      has_alien_(false), alien_since_(-1), euf_fragment_(true), fragment_broken_by_(-1),
      fragment_levels_(0), current_proof_(nullptr), la_conflicts_(0), laz_conflicts_(0),
      laz_checks_(0), delayed_pushed_(0) {
    const bool proofs = config_->parent->parent->proof_generation;
    solver_.reset(new la::Solver(proofs, 0));
    solver_->set_range_implication_level(config_->deduction_enabled ? 2 : 0);
    solver_->set_greedy_threshold(
        static_cast<std::size_t>(std::max(0, config_->pivoting_greedy_threshold)));
    term_mapper_.set_logger(logger_);
    term_mapper_.set_interface_equality_maker(&build_interface_equality);
    // With detection off nothing waits in the fragment queue, and fragment_broken_by_ stays -1, so
    // retract_atom does not bring the fragment back.
    if (!config_->detect_euf_fragment) {
        euf_fragment_ = false;
    }
    constraint_mapper_.set_proof_logging(proofs);
}

// The integer layer goes first, as it holds pointers to the simplex and both mappers. Stored
// proofs are released before the simplex, and the interpolator before the mapper it was given.
LaSolverInterface::~LaSolverInterface() {
    laz_.reset();
    release_current_proof();
    for (auto& e : explanations_) {
        if (e.second.proof) {
            e.second.proof->unref();
        }
    }
    solver_.reset();
    for (auto& e : iface_eqs_) {
        e.second->destroy();
    }
    if (false_iface_eq_) {
        false_iface_eq_->destroy();
    }
    interpolator_.reset();
    itp_mapper_.reset();
}

void LaSolverInterface::set_logger(Logger* logger) {
    TheorySolver::set_logger(logger);
    term_mapper_.set_logger(logger);
    if (laz_) {
        laz_->set_logger(logger);
    }
}

// An integer layer made later receives the current test in create_laz_solver_if_needed.
void LaSolverInterface::set_termination_test(const TerminationTest* test) {
    TheorySolver::set_termination_test(test);
    solver_->set_termination_test(test);
    if (laz_) {
        laz_->set_termination_test(test);
    }
}

void LaSolverInterface::release_current_proof() {
    if (current_proof_) {
        current_proof_->unref();
        current_proof_ = nullptr;
    }
}

bool LaSolverInterface::is_numeral(const Term* t) const {
    return term_manager_->is_number(t->get_symbol(), nullptr);
}

bool LaSolverInterface::is_arith(const Term* t) const {
    const DataType* type = t->get_symbol()->get_output_type();
    return type == term_manager_->get_integer_type() || type == term_manager_->get_rational_type();
}

bool LaSolverInterface::is_const_or_ite(const Term* t) const {
    return term_manager_->is_constant(t->get_symbol()) ||
           term_manager_->is_term_ite(t->get_symbol(), nullptr);
}

// Only a filtering setting leaves the disequality of a positive-only
// equality to no one: the polarity can still change while the atom is false
// (an interface equality takes both), and then the split is owed.
bool LaSolverInterface::positive_only(const Term* atom) const {
    const bool filtering =
        config_->pure_equality_filtering || config_->parent->pure_literal_filtering;
    return filtering && polarity_checker_ && (*polarity_checker_)(atom) == POL_POSITIVE;
}

// Accepts equalities over Int or rational terms and the two order relations; tell_atom turns down
// the rest.
bool LaSolverInterface::should_handle(const Term* atom) const {
    const Symbol* s = atom->get_symbol();
    const DataType* type = nullptr;
    if (term_manager_->is_equality(s, &type)) {
        return type == term_manager_->get_integer_type() ||
               type == term_manager_->get_rational_type();
    }
    return s == term_manager_->get_rational_order_symbol() ||
           s == term_manager_->get_integer_order_symbol();
}

// Tells whether a term belongs to another theory, such as an uninterpreted application or an array
// read. Below an equality just the top symbol of a side counts: f(x) is alien, x + f(y) is not.
// Constants and if-then-else terms of arithmetic type are not alien either.
bool LaSolverInterface::is_alien(const Term* t) {
    const Symbol* s = t->get_symbol();
    if (s == term_manager_->get_rational_order_symbol() ||
        s == term_manager_->get_integer_order_symbol()) {
        return false;
    }
    if (term_manager_->is_equality(s, nullptr)) {
        return is_alien(t->get_child(0)) || is_alien(t->get_child(1));
    }
    if (!is_arith(t)) {
        return true;
    }
    if (term_manager_->is_term_ite(s, nullptr) || term_manager_->is_constant(s)) {
        return false;
    }
    if (term_manager_->is_interpreted(s)) {
        return term_manager_->get_tag(s) == SymbolTag::ARRAY_READ;
    }
    return true;
}

bool LaSolverInterface::is_alien_side(const Term* t) {
    return is_alien(t);
}

// Tells whether the linear term calls for integer reasoning. An Int if-then-else between two
// numerals does not count: ite(c, 1, 2) is passed over, while ite(c, 1, y) gives true.
bool LaSolverInterface::check_int(const la::LinearTerm& lt) const {
    const DataType* int_type = term_manager_->get_integer_type();
    for (const la::Equation::VarCoeff& e : lt.equation) {
        const Term* t = term_mapper_.term(e.var);
        if (!t || t->get_symbol()->get_output_type() != int_type) {
            continue;
        }
        if (!term_manager_->is_term_ite(t->get_symbol(), nullptr)) {
            return true;
        }
        if (!is_numeral(t->get_child(1)) || !is_numeral(t->get_child(2))) {
            return true;
        }
    }
    return false;
}

// Registers an atom and creates its constraints. An equality to be split gets one for its positive
// side alone, since its disequality is covered by a lemma; other atoms get one for each side. The
// pair is false, false for an atom of another theory.
std::pair<bool, bool> LaSolverInterface::tell_atom(const Term* atom) {
    if (!should_handle(atom)) {
        return {false, false};
    }
    log(4) << "tell_atom: " << outshallowterm{term_manager_, atom} << endlog;
    // Variables numbered from this mark on come from the atom, so freeing down to it undoes the
    // mapping, here on failure or later in retract_atom.
    const int mark = term_mapper_.get_next_var();
    la::LinearTerm lt1;
    int c1;
    try {
        c1 = term_mapper_.map_term(atom, false, &lt1, true);
    } catch (...) {
        // A term that is no linear arithmetic leaves nothing behind.
        term_mapper_.free_vars_upto(mark);
        throw;
    }
    told_atoms_.emplace_back(atom, mark);
    // An atom that reduces to a constant, such as x <= x + 1, has its value fixed by a unit lemma.
    if (lt1.is_true()) {
        unit_lemmas_.push_back(TheoryLit(atom));
    } else if (lt1.is_false()) {
        unit_lemmas_.push_back(TheoryLit(atom, true));
    }
    constraint_mapper_.tell_constraint(*solver_, c1, lt1);

    const bool is_eq = term_manager_->is_equality(atom->get_symbol(), nullptr);
    bool split = false;
    if (is_eq) {
        const bool is_int = check_int(lt1);
        if (is_int) {
            has_int_ = true;
        }
        // Integer equalities are split, rational ones on request. An atom that the classifier
        // calls mixed keeps an ordinary disequality constraint instead.
        if ((is_int || config_->split_rat_eq) &&
            (!classifier_ || !classifier_->term_is_mixed(atom))) {
            split = true;
            SplitInfo& info = split_info_[atom];
            // WITHHELD means that the split is wanted but not in eqs_to_split_. It is cleared
            // wherever the equality is queued, which keeps it from being queued twice.
            info = SPLIT | WITHHELD;
            if (positive_only(atom)) {
                // Never assumed false: the split is not needed.
            } else if (!euf_fragment_) {
                info &= ~static_cast<SplitInfo>(WITHHELD);
                eqs_to_split_.push_back(atom);
            }
        }
    }
    if (!split) {
        la::LinearTerm lt2;
        // The negation of x <= 3 is x > 3, a constraint with its own id. It is mapped second, and
        // retract_atom counts on its id being the later one.
        const int c2 = term_mapper_.map_term(atom, true, &lt2, true);
        constraint_mapper_.tell_constraint(*solver_, c2, lt2);
        if (!is_eq && !has_int_) {
            has_int_ = check_int(lt1);
        }
    }

    if (!has_alien_) {
        for (const la::Equation::VarCoeff& e : lt1.equation) {
            const Term* t = term_mapper_.term(e.var);
            if (t && !is_const_or_ite(t)) {
                has_alien_ = true;
                // Remembers which atom brought the first alien term, so that retracting this atom
                // clears has_alien_ again.
                alien_since_ = c1;
                break;
            }
        }
    }

    if (euf_fragment_) {
        auto side_in_fragment = [this](const Term* t) {
            return is_numeral(t) || term_mapper_.variable(t, true) != 0;
        };
        // The fragment holds equalities whose sides are numerals or terms that already have a
        // variable. x = 3 keeps it, x <= 3 ends it.
        const bool keeps =
            is_eq && side_in_fragment(atom->get_child(0)) && side_in_fragment(atom->get_child(1));
        if (!keeps) {
            euf_fragment_ = false;
            fragment_broken_by_ = c1;
            if (split) {
                // Cleared before push_euf_fragment, which walks told_atoms_ with this atom already
                // in it and would queue the split a second time.
                split_info_[atom] &= ~static_cast<SplitInfo>(WITHHELD);
                eqs_to_split_.push_back(atom);
            }
            push_euf_fragment();
        }
    }

    return {true, true};
}

// Queues the constraint of a literal and returns true in every case; a contradiction shows up in
// check.
bool LaSolverInterface::assume(TheoryLit lit) {
    const Term* atom = lit.get_term();
    auto split = split_info_.find(atom);
    // The disequality of a split equality has no constraint to push. The split lemma leads the
    // search to one of the two strict sides instead.
    if (split != split_info_.end() && (split->second & SPLIT) && lit.is_negated()) {
        log(4) << "ignoring: " << outtlit{term_manager_, lit} << endlog;
        if (!euf_fragment_ && (split->second & WITHHELD)) {
            // The polarity may have changed since tell_atom held the split back, so it is asked
            // again now that the equality is really false.
            if (!positive_only(atom)) {
                eqs_to_split_.push_back(atom);
                split->second &= ~static_cast<SplitInfo>(WITHHELD);
            }
        }
        return true;
    }
    std::deque<int>* queue = &pending_;
    if (config_->delay_alien && term_manager_->is_equality(atom->get_symbol(), nullptr)) {
        const Term* a = atom->get_child(0);
        const Term* b = atom->get_child(1);
        const bool alien_a = is_alien_side(a);
        const bool alien_b = is_alien_side(b);
        // Delays equalities such as f(x) = g(y) or f(x) = c until a complete check. f(x) = y + 1
        // is not delayed, because y + 1 is neither alien nor a constant or if-then-else.
        if ((alien_a && alien_b) || (alien_a && is_const_or_ite(b)) ||
            (alien_b && is_const_or_ite(a))) {
            queue = &delayed_;
        }
    }
    // The fragment overrides the choice above: while it lasts, everything waits in one queue in
    // order of arrival.
    if (euf_fragment_) {
        queue = &fragment_queue_;
    }
    queue->push_back(term_mapper_.lit_to_constraint(lit));
    return true;
}

// Takes an equality derived by another theory, gives it a constraint, and keeps a copy to explain
// it in conflicts. Returns false when the simplex is already inconsistent or the equality
// simplifies to false.
bool LaSolverInterface::assume(TheoryEq* eq) {
    // Without alien terms the equality follows from atoms this solver sees too. An equality over
    // an alien term can come before the atom that brings the term here: the equality solver is
    // told that atom first, and the congruences it finds then are not found again.
    if (!has_alien_ && !is_alien(eq->lhs) && !is_alien(eq->rhs)) {
        return true;
    }
    if (solver_->is_inconsistent()) {
        return false;
    }
    std::deque<int>* queue =
        euf_fragment_ ? &fragment_queue_ : (config_->delay_alien ? &delayed_ : &pending_);
    // Also when an atom of the same sides was told since: it may stay
    // unassigned (an interface equality made ahead, which no one decides).
    auto known = iface_constraints_.find(TheoryEq(eq->lhs, eq->rhs));
    // The constraint was made by an earlier call and outlives backtracking, so it is queued again
    // without a new mapping.
    if (known != iface_constraints_.end()) {
        queue->push_back(known->second);
        return true;
    }
    if (!is_arith(eq->lhs) || !is_arith(eq->rhs)) {
        return true;
    }
    const Term* e = term_manager_->make_equal(eq->lhs, eq->rhs);
    if (e == term_manager_->make_true()) {
        return true;
    }
    // Two different numerals, as in 3 = 4, end here. The copy is kept for get_conflict, because eq
    // stays with the caller.
    if (e == term_manager_->make_false()) {
        if (false_iface_eq_) {
            false_iface_eq_->destroy();
        }
        false_iface_eq_ = eq->new_copy();
        return false;
    }
    // An equality atom of the same sides may exist unassigned (an interface
    // equality made ahead, which no one decides): the derived equality
    // holds anyway.
    const bool proofs = config_->parent->parent->proof_generation;
    la::LinearTerm lt;
    const int d = term_mapper_.map_teq(eq->lhs, eq->rhs, &lt, !proofs);
    iface_constraints_[TheoryEq(eq->lhs, eq->rhs)] = d;
    auto old = iface_eqs_.find(d);
    // The constraint already carries an equality: the new one takes its place as the explanation,
    // and the old copy is freed.
    if (old != iface_eqs_.end()) {
        old->second->destroy();
        old->second = eq->new_copy();
    } else {
        iface_eqs_[d] = eq->new_copy();
    }
    constraint_mapper_.tell_constraint(*solver_, d, lt);
    // Must come before set_linear_term, so that a layer that is due learns of this constraint too.
    create_laz_solver_if_needed();
    if (laz_) {
        laz_->set_linear_term(d, lt);
    }
    queue->push_back(d);
    return true;
}

// Opens a level. In the fragment this is no more than a -1 in the queue, which push_euf_fragment
// later replays as a real level.
void LaSolverInterface::new_decision_level() {
    if (euf_fragment_) {
        fragment_queue_.push_back(-1);
        ++fragment_levels_;
        return;
    }
    // What waits belongs to the level being left: the equality solver can
    // restore merges of that level and tell them before this call.
    push_pending();
    // With 3 constraints pushed at level 0 and 2 at level 1, opening level 2 leaves the counts 3,
    // 2 with 5 below and 0 at the level. Going back to level 1 restores 2 at the level and 3
    // below.
    level_push_counts_.push_back(pushed_at_level_);
    pushed_below_level_ += pushed_at_level_;
    pushed_at_level_ = 0;
    if (config_->delay_alien) {
        delayed_.push_back(-1);
        ++delayed_levels_;
    }
}

void LaSolverInterface::push_backtrack_point() {
    solver_->initialize();
    // What is assumed before the point stays, whether pushed or not.
    while (!pending_.empty()) {
        // Unlike push_pending this goes on after a failed push: pending_ has to be empty when the
        // mark is taken, since returning to the mark clears it.
        const int c = pending_.front();
        pending_.pop_front();
        push_to_simplex(c);
    }
    // The mark is three lengths: the constraints in the simplex over all levels, and the sizes of
    // the two queues that can hold constraints across levels.
    bt_marks_.push_back(BacktrackMark{total_pushed(), delayed_.size(), fragment_queue_.size()});
}

// Without a mark this does nothing.
void LaSolverInterface::pop_backtrack_point() {
    if (!bt_marks_.empty()) {
        forget_since_backtrack_point();
        bt_marks_.pop_back();
    }
}

// Leaves out the delayed constraints of a running check, which delayed_pushed_ counts.
int LaSolverInterface::total_pushed() const {
    return pushed_at_level_ + pushed_below_level_;
}

namespace {

// Takes the constraints at positions from `from` on out of a queue whose
// level ends are -1: the levels stay.
void drop_constraints_from(std::deque<int>& queue, std::size_t from) {
    // From position 1, the queue 5 -1 7 -1 8 becomes 5 -1 -1. The position must not lie beyond the
    // end, or the resize would lengthen the queue; cancel_until lowers the marks for this reason.
    std::size_t j = from;
    for (std::size_t i = from; i < queue.size(); ++i) {
        if (queue[i] == -1) {
            queue[j++] = -1;
        }
    }
    queue.resize(j);
}

} // namespace

// Returns the simplex and the queues to the newest mark, which must exist, and leaves the number
// of levels as it is.
void LaSolverInterface::forget_since_backtrack_point() {
    const BacktrackMark& mark = bt_marks_.back();
    // Above a mark lowered by a backjump (see cancel_until) lie also
    // constraints of levels below the current one: the levels stay, with
    // fewer constraints.
    std::size_t below = level_push_counts_.size();
    while (total_pushed() > mark.pushed) {
        drop_iface_eq(pop_from_simplex());
        if (pushed_at_level_ > 0) {
            --pushed_at_level_;
            continue;
        }
        // Charges the pop to the nearest level below that still has a constraint. With counts 2, 0
        // and nothing at the current level, the 0 is passed over and the 2 becomes 1. The loop
        // ends because total_pushed is above zero here.
        while (level_push_counts_[below - 1] == 0) {
            --below;
        }
        --level_push_counts_[below - 1];
        --pushed_below_level_;
    }
    pending_.clear();
    drop_constraints_from(delayed_, mark.delayed);
    drop_constraints_from(fragment_queue_, mark.fragment);
}

// Stops at the first constraint that the simplex rejects; what follows it keeps waiting.
void LaSolverInterface::push_pending() {
    bool pushed = true;
    while (!pending_.empty() && pushed) {
        const int c = pending_.front();
        pending_.pop_front();
        pushed = push_to_simplex(c);
    }
}

bool LaSolverInterface::push_to_simplex(int c) {
    // Counted whether or not the push succeeds, because backtracking pops once per count. The
    // integer layer is notified in both cases too, which keeps it in step with the simplex.
    ++pushed_at_level_;
    const TheoryLit l = term_mapper_.constraint_to_lit(c);
    if (l != tlit_Undef) {
        log(4) << "assume: " << outtlit{term_manager_, l} << endlog;
    }
    const bool ok = solver_->push_constraint(c);
    if (laz_) {
        laz_->notify_pushed_constraint(c);
    }
    return ok;
}

// Counterpart of push_to_simplex; lowering the level count is left to the caller, who knows which
// level pays.
int LaSolverInterface::pop_from_simplex() {
    const int c = solver_->pop_constraint();
    if (laz_) {
        laz_->pop_constraint(c);
    }
    return c;
}

// Decides whether the assumed constraints are consistent. An approximate check leaves the delayed
// constraints out and usually the integer layer too; a complete one covers both and the non-linear
// terms. True can also mean that lemmas are waiting, so has_lemmas should be asked next.
bool LaSolverInterface::check(bool approx) {
    if (false_iface_eq_) {
        return false;
    }
    // A check can move the values that the forms kept apart were read from.
    model_diseqs_.clear();
    model_apart_.clear();
    // Pops the delayed constraints pushed for a complete check however the
    // check ends.
    struct SolverPopConstraint {
        // References, since both change after this object is built: the count grows with each
        // push, and the integer layer may be created during the check.
        int& count;
        la::Solver& solver;
        std::unique_ptr<laz::Solver>& laz;
        ~SolverPopConstraint() {
            for (; count > 0; --count) {
                const int c = solver.pop_constraint();
                if (laz) {
                    laz->pop_constraint(c);
                }
            }
        }
    } pop_delayed{delayed_pushed_, *solver_, laz_};

    push_pending();
    // The delayed constraints are left out at first; a conflict found without them saves pushing
    // them.
    bool res = solver_->check(approx);
    if (res && !approx) {
        for (int c : delayed_) {
            if (c == -1) {
                continue;
            }
            // Counted before the push, so that a rejected constraint is popped as well when the
            // check ends.
            ++delayed_pushed_;
            const TheoryLit l = term_mapper_.constraint_to_lit(c);
            if (l != tlit_Undef) {
                log(4) << "assume: " << outtlit{term_manager_, l} << endlog;
            }
            const bool pushed_ok = solver_->push_constraint(c);
            if (laz_) {
                laz_->notify_pushed_constraint(c);
            }
            if (!pushed_ok) {
                res = false;
                break;
            }
        }
        if (res) {
            res = solver_->check(approx);
        }
    }
    log(4) << "check(" << (approx ? 1 : 0) << "): " << (res ? 1 : 0) << endlog;
    last_check_sat_ = res;
    create_laz_solver_if_needed();
    if (res && !approx && has_int_ && !laz_ && !has_lemmas()) {
        // With the integer layer switched off a rational model says nothing
        // about the integers.
        throw error("integer arithmetic is disabled (theory.la.laz_enabled)");
    }
    if (laz_) {
        if (!res) {
            ++la_conflicts_;
            return false;
        }
        // Waiting lemmas come before integer work: the search has to take them in first. This call
        // may also fetch a branch-and-bound clause.
        if (has_lemmas()) {
            return true;
        }
        // An approximate check goes on to the integer layer when that layer has found more
        // conflicts than the simplex, but by less than its number of checks. With 5 integer and 3
        // simplex conflicts the lead is 2: after 4 checks the layer runs, after 2 it does not.
        const std::int32_t lead = static_cast<std::int32_t>(laz_conflicts_ - la_conflicts_);
        if (approx && !(lead > 0 && static_cast<std::uint64_t>(lead) < laz_checks_)) {
            return true;
        }
        if (laz_->model_is_integral()) {
            // The non-linear terms are checked below, as for a rational model.
            return !approx ? check_nonlinear_terms() : true;
        }
        hsh::HashSet<TheoryLit> implied;
        implied_split_atoms(implied);
        // With more variables than this, both equality steps are skipped and the check goes
        // straight to branching.
        if (constraint_mapper_.get_all_vars().size() <= 9999) {
            if (!laz_->check_equalities()) {
                ++laz_conflicts_;
                ++laz_checks_;
                return false;
            }
            // A true result ends the check, a false one is a conflict, and an undecided one leads
            // on to branch and bound.
            const lbool r = laz_->check_substitute_equalities(implied, !approx);
            if (r == l_True) {
                return true;
            }
            if (r == l_False) {
                ++laz_conflicts_;
                ++laz_checks_;
                return false;
            }
        }
        ++laz_checks_;
        if (approx) {
            return true;
        }
        // The delayed constraints are popped when this check ends, and the
        // equations they gave the Diophantine system with them.
        if (delayed_pushed_ > 0) {
            laz_->substitution_leaves_with_the_check();
        }
        // The result stays true: a clause made here reaches the search through has_lemmas and
        // get_lemma.
        laz_->branch_and_bound(implied, classifier_);
        res = true;
    }
    if (res && !approx) {
        check_nonlinear_terms();
    }
    return res;
}

// Collects the bounds made for splits that already follow from something else in the simplex. x <=
// 3 qualifies when it is pushed itself and either x = 3 or the negation of 3 <= x is pushed as
// well.
void LaSolverInterface::implied_split_atoms(hsh::HashSet<TheoryLit>& out) {
    out.clear();
    if (split_atoms_.empty()) {
        return;
    }
    hsh::HashSet<int> stack;
    for (auto it = solver_->constraint_stack_begin(); it != solver_->constraint_stack_end(); ++it) {
        stack.insert(it->first);
    }
    auto on_stack = [&](TheoryLit l) {
        const int c = term_mapper_.lit_to_constraint(l);
        // Constraint 0 means that the literal has none, so it cannot be on the stack.
        return c != 0 && stack.find(c) != stack.end();
    };
    const bool simplify = term_manager_->is_simplification_enabled();
    // Simplification must be off as in get_lemma, so that make_leq below builds the reversed atom
    // in the same form.
    term_manager_->enable_simplifications(false);
    for (const TheoryLit& l : split_atoms_) {
        const Term* atom = l.get_term();
        auto info = split_info_.find(atom);
        // An entry with the SPLIT bit holds flags; without it, the entry is the address of the
        // split equality, which is read back below.
        if (info == split_info_.end() || (info->second & SPLIT) || !on_stack(l)) {
            continue;
        }
        const Term* eq = reinterpret_cast<const Term*>(info->second);
        const Term* other = term_manager_->make_leq(atom->get_child(1), atom->get_child(0));
        if (on_stack(TheoryLit(eq)) || on_stack(TheoryLit(other, true))) {
            out.insert(l);
        }
    }
    term_manager_->enable_simplifications(simplify);
}

// A consistent linear part proves nothing about products. If the model does not satisfy them, the
// answer is unknown and this throws, so a return means true.
bool LaSolverInterface::check_nonlinear_terms() {
    if (!term_mapper_.get_nonlinear_vars().empty() && !check_nonlinear_model()) {
        throw error("sat, but with non-linear terms");
    }
    return true;
}

// Created at most once, when integer atoms are known and the layer is enabled.
void LaSolverInterface::create_laz_solver_if_needed() {
    if (!laz_ && has_int_ && config_->laz_enabled) {
        laz_.reset(new laz::Solver(config_, term_manager_, logger_, solver_.get(), &term_mapper_,
                                   &constraint_mapper_));
        laz_->set_termination_test(termination_test_);
    }
}

// ---- Backtracking, retraction and the equality fragment ---------------------

void LaSolverInterface::drop_iface_eq(int c) {
    // Called for a constraint that leaves the simplex. The copy of its equality is freed unless
    // iface_constraints_ still lists it, because assume can then push the same id again and a
    // conflict will need the explanation.
    auto it = iface_eqs_.find(c);
    if (it == iface_eqs_.end()) {
        return;
    }
    if (iface_constraints_.find(TheoryEq(it->second->lhs, it->second->rhs)) ==
        iface_constraints_.end()) {
        it->second->destroy();
        iface_eqs_.erase(c);
    }
}

// Undoes all levels above the given one. Levels waiting in the fragment and levels in the simplex
// add up to the current level.
void LaSolverInterface::cancel_until(int level) {
    model_diseqs_.clear();
    model_apart_.clear();
    // What waits at a level that stays, such as an equality propagated while atoms are told,
    // waits on for the next check.
    const bool leaves_level =
        static_cast<int>(level_push_counts_.size()) + fragment_levels_ > level;
    if (euf_fragment_) {
        while (fragment_levels_ > 0 &&
               static_cast<int>(level_push_counts_.size()) + fragment_levels_ > level) {
            // Removes the newest level together with its separator: 4 -1 6 7 becomes 4.
            while (fragment_queue_.back() != -1) {
                fragment_queue_.pop_back();
            }
            fragment_queue_.pop_back();
            --fragment_levels_;
        }
    }
    while (static_cast<int>(level_push_counts_.size()) > level) {
        for (; pushed_at_level_ > 0; --pushed_at_level_) {
            drop_iface_eq(pop_from_simplex());
        }
        // The level below becomes the current one again and takes its own count back.
        pushed_at_level_ = level_push_counts_.back();
        pushed_below_level_ -= pushed_at_level_;
        level_push_counts_.pop_back();
    }
    if (leaves_level) {
        pending_.clear();
    }
    while (delayed_levels_ != 0 && delayed_levels_ > level) {
        while (delayed_.back() != -1) {
            delayed_.pop_back();
        }
        delayed_.pop_back();
        --delayed_levels_;
    }
    // Dropped even when no level is left, so the next check does not report the old contradiction.
    if (false_iface_eq_) {
        false_iface_eq_->destroy();
        false_iface_eq_ = nullptr;
    }
    // A backjump below a backtrack point lowers its mark to what stays, as
    // the engine lowers its own: what is pushed since goes at the pop.
    for (BacktrackMark& mark : bt_marks_) {
        // If the mark says 5 and 3 constraints remain, it becomes 3. Otherwise two constraints
        // pushed later would survive the pop.
        mark.pushed = std::min(mark.pushed, total_pushed());
        mark.delayed = std::min(mark.delayed, delayed_.size());
        mark.fragment = std::min(mark.fragment, fragment_queue_.size());
    }
}

// Removes an atom with its constraints and variables. Atoms have to come in the reverse order of
// tell_atom: the last entry of told_atoms_ is popped without a comparison with atom.
void LaSolverInterface::retract_atom(const Term* atom) {
    log(4) << "retract_atom: " << outshallowterm{term_manager_, atom} << endlog;
    if (!bt_marks_.empty()) {
        // Atoms go at a pop: nothing of them may stay in the simplex.
        forget_since_backtrack_point();
    }
    auto split = split_info_.find(atom);
    int c;
    if (split != split_info_.end() && (split->second & SPLIT)) {
        // A split equality has this one constraint, as tell_atom mapped no negation for it.
        c = term_mapper_.lit_to_constraint(TheoryLit(atom));
        retract_internal_constraints_upto(c);
        if (laz_) {
            laz_->retract_constraint(c);
        }
        constraint_mapper_.retract_constraint(solver_.get(), c);
        split_info_.erase(atom);
    } else {
        c = term_mapper_.lit_to_constraint(TheoryLit(atom));
        const int cn = term_mapper_.lit_to_constraint(TheoryLit(atom, true));
        // Constraints made after this atom may use its variables, so they go first, down to the id
        // of the negation.
        retract_internal_constraints_upto(cn);
        if (laz_) {
            laz_->retract_constraint(cn);
            laz_->retract_constraint(c);
        }
        constraint_mapper_.retract_constraint(solver_.get(), cn);
        constraint_mapper_.retract_constraint(solver_.get(), c);
        if (split != split_info_.end()) {
            const Term* eq = reinterpret_cast<const Term*>(split->second);
            split_info_.erase(atom);
            auto of_eq = split_info_.find(eq);
            if (of_eq != split_info_.end()) {
                // This atom was a bound made for a split, and with it the split lemma has lost a
                // part. Marking the equality as withheld lets assume queue the split again when
                // the equality is next false.
                of_eq->second |= WITHHELD;
            }
            split_atoms_.erase(TheoryLit(atom));
        }
    }
    // Unmapped after the constraints are gone, because the lookups above need the mapping of the
    // atom.
    term_mapper_.unmap_term(atom);
    if (!told_atoms_.empty()) {
        const int mark = told_atoms_.back().second;
        told_atoms_.pop_back();
        // Skipped when the mapper's variables already end below the mark.
        if (mark <= term_mapper_.get_next_var() - 1) {
            term_mapper_.free_vars_upto(mark);
        }
        constraint_mapper_.free_vars_upto(mark);
    }
    if (has_alien_ && c == alien_since_) {
        has_alien_ = false;
        alien_since_ = -1;
    }
    // The atom that ended the fragment is gone, so new assumptions wait in the queue again.
    if (!euf_fragment_ && c == fragment_broken_by_) {
        euf_fragment_ = true;
        fragment_broken_by_ = -1;
    }
    if (term_manager_->is_equality(atom->get_symbol(), nullptr)) {
        eqs_to_split_.erase(atom);
    }
}

// Frees the constraints with ids above c, newest first; c itself stays. With 9 as the next id and
// c = 6, it frees 8 and then 7.
void LaSolverInterface::retract_internal_constraints_upto(int c) {
    for (int b = term_mapper_.get_next_constraint() - 1; b > c; --b) {
        auto it = iface_eqs_.find(b);
        if (it != iface_eqs_.end()) {
            TheoryEq* eq = it->second;
            // Without this, assume would find the equality here and queue an id that no longer
            // exists.
            iface_constraints_.erase(TheoryEq(eq->lhs, eq->rhs));
            iface_eqs_.erase(b);
            if (laz_) {
                laz_->retract_constraint(b);
            }
            constraint_mapper_.retract_constraint(solver_.get(), b);
            term_mapper_.unmap_teq(eq->lhs, eq->rhs, eq);
            // Freed last, since the calls before it still read the equality.
            eq->destroy();
        } else {
            if (laz_) {
                laz_->retract_constraint(b);
            }
            constraint_mapper_.retract_constraint(solver_.get(), b);
            term_mapper_.free_constraint(b);
        }
    }
}

// Leaves the fragment by replaying the queue into the simplex. The caller must have cleared
// euf_fragment_ first: otherwise new_decision_level would put each -1 back into the queue and the
// loop would not end.
void LaSolverInterface::push_euf_fragment() {
    // What a backtrack point kept waiting in the queue is pushed now: a pop
    // to the point keeps it.
    for (BacktrackMark& mark : bt_marks_) {
        // Moves the mark from the queue to the simplex. For the queue 4 -1 6 9 and a mark at 3,
        // two constraints lie before it, so pushed rises by 2 and fragment drops to 0.
        for (std::size_t k = 0; k < mark.fragment && k < fragment_queue_.size(); ++k) {
            if (fragment_queue_[k] != -1) {
                ++mark.pushed;
            }
        }
        mark.fragment = 0;
    }
    while (!fragment_queue_.empty()) {
        const int c = fragment_queue_.front();
        fragment_queue_.pop_front();
        if (c == -1) {
            new_decision_level();
        } else {
            push_to_simplex(c);
        }
    }
    // The replayed levels are now counted in level_push_counts_, so the sum that cancel_until uses
    // is unchanged.
    fragment_levels_ = 0;
    // Splits held back during the fragment are due now, except those of equalities that occur just
    // positively.
    for (const auto& told : told_atoms_) {
        auto it = split_info_.find(told.first);
        if (it != split_info_.end() && (it->second & SPLIT) && (it->second & WITHHELD)) {
            if (!positive_only(told.first)) {
                eqs_to_split_.push_back(told.first);
                it->second &= ~static_cast<SplitInfo>(WITHHELD);
            }
        }
    }
}

// ---- Proofs, interpolants and statistics ------------------------------------

void LaSolverInterface::ensure_interpolator() {
    // Built on first use and kept, so runs without interpolants or external proofs do not pay for
    // it. The mapper also gets iface_eqs_, which names the constraints that come from other
    // theories.
    if (interpolator_) {
        return;
    }
    itp_mapper_.reset(new la::LaItpMapper(term_manager_, &term_mapper_, iface_eqs_));
    const int mode = config_->interpolation_mode;
    // Any value other than 1 or 2 selects SUMMED.
    const la::Interpolator::Mode m = mode == 1   ? la::Interpolator::CONJUNCTIVE
                                     : mode == 2 ? la::Interpolator::DUAL
                                                 : la::Interpolator::SUMMED;
    interpolator_.reset(new la::Interpolator(term_manager_, solver_.get(), itp_mapper_.get(), m,
                                             config_->interpolation_laz_use_floor));
}

const Term* LaSolverInterface::get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                                      proof::Proof* p) {
    ensure_interpolator();
    return interpolator_->get_interpolant(classifier, p);
}

std::pair<proof::Proof*, proof::Proof*>
LaSolverInterface::split_mixed_proof(itp::TheoryAtomClassifier* classifier, proof::Proof* p,
                                     itp::EqItpMap& map) {
    ensure_interpolator();
    // A proof that is no LaProof arrives as null.
    return interpolator_->split_mixed_proof(classifier, dynamic_cast<la::LaProof*>(p), map);
}

ExternalProof* LaSolverInterface::get_external_proof(ProofManager* manager, proof::Proof* p) {
    ensure_interpolator();
    return interpolator_->get_external_proof(manager, p);
}

TheorySolver::Stats LaSolverInterface::get_stats() const {
    Stats out;
    out.emplace_back("num equalities split", std::to_string(num_eq_splits_));
    solver_->get_stats(out);
    // The integer layer adds its figures if it was ever created.
    if (laz_) {
        laz_->get_stats(out);
    }
    return out;
}

void LaSolverInterface::print_extra_stats(std::ostream& out) const {
    solver_->print_stats(out);
}

} // namespace zent
