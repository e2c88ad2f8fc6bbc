// The preprocessor's clause bookkeeping: clause states and their
// transitions, occurrence lists, backward subsumption with strengthening,
// resolvents, learnt-clause clean-up and statistics.
#include "zentrov/dpll/dpllpreprocessor.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/sortimpl.h"

#include <algorithm>
#include <climits>
#include <iomanip>
#include <sstream>

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_Undef;
using dpll::lit_var;
using dpll::make_lit;

// Tells which entries of an occurrence list are stale. The test for the preprocessor words comes
// first because the state is read from them; a clause without them counts as still present.
bool DpllPreprocessor::OccursDeleted::operator()(const Clause* c) const {
    return c->has_preprocessor_words() && state(c) != ACTIVE;
}

// The heap's ordering holds a pointer to occ_counts_, so a change to a count has to be followed by
// update_elim_heap for that variable, as the bookkeeping below does.
DpllPreprocessor::DpllPreprocessor(Configuration::Dpll::Preprocessor* settings, DpllSolver& engine)
    : settings_(settings), engine_(engine), stats_(), first_reappeared_(-1), last_reappeared_(-1),
      reeliminating_var_(-1), refuted_level_(INT_MAX), processed_trail_pos_(0),
      vars_at_last_preprocessing_(-1), elim_heap_(ElimLt{&occ_counts_}),
      grow_limit_(static_cast<unsigned>(settings->elimination_grow_limit)),
      clause_size_limit_(static_cast<unsigned>(settings->clause_size_limit)),
      subsumption_size_limit_(static_cast<unsigned>(settings->subsumption_size_limit)) {
    if (settings->elimination_phase < 1) {
        throw Exception("invalid dpll.preprocessor.elimination_phase: ")
            << settings->elimination_phase << " (must be at least 1)";
    }
    // Level 0 gets its list at once, so clauses can be parked there before a label exists.
    level_lists_.emplace_back();
}

// Gives back one reference for each entry of the queue, the occurrence lists, the saved lists and
// the level lists. A clause held by several of them was acquired for each, so the loops do not
// release it twice.
DpllPreprocessor::~DpllPreprocessor() {
    for (Clause* c : subsumption_queue_) {
        c->release();
    }
    for (std::size_t l = 0; l < occs_.size(); ++l) {
        for (Clause* c : occs_[static_cast<Lit>(l)]) {
            c->release();
        }
    }
    for (std::vector<ClauseList>* saved : {&saved_pos_, &saved_neg_}) {
        for (ClauseList& list : *saved) {
            for (Clause* c : list) {
                c->release();
            }
        }
    }
    for (ClauseList& list : level_lists_) {
        for (Clause* c : list) {
            c->release();
        }
    }
    // Each elimination step is on the reconstruction stack too, until it is
    // flushed from both.
    for (RewriteStep* step : recon_stack_) {
        delete step;
    }
}

// ---- Clause bookkeeping ---------------------------------------------------------

const std::vector<Lit>& DpllPreprocessor::distinct_lits(const Clause* c) const {
    // distinct_ is one shared buffer: the returned reference is overwritten by the next call, so a
    // caller must not reach distinct_lits again while it loops over the result.
    distinct_.assign(c->lits(), c->lits() + c->size());
    std::sort(distinct_.begin(), distinct_.end());
    distinct_.erase(std::unique(distinct_.begin(), distinct_.end()), distinct_.end());
    return distinct_;
}

namespace {

// Needs sorted literals without duplicates. The two signs of a variable have neighbouring numbers,
// 2v and 2v + 1, so comparing neighbours is enough: 6 and 7 next to each other are both signs of
// variable 3.
bool is_tautology(const std::vector<Lit>& sorted_distinct) {
    for (std::size_t i = 1; i < sorted_distinct.size(); ++i) {
        if (sorted_distinct[i] == lit_neg(sorted_distinct[i - 1])) {
            return true;
        }
    }
    return false;
}

} // namespace

// Registers a problem clause: makes it active, gives it a label if it has none, and enters it in
// the occurrence lists. Learnt clauses are not tracked here.
void DpllPreprocessor::tell_clause(Clause* c) {
    if (c->learnt()) {
        return;
    }
    change_state(c, ACTIVE);
    if (label(c) == -1) {
        // A clause scoped by a label of its own (a theory lemma) belongs to
        // the newest label it mentions.
        for (std::uint32_t k = 0; k < c->size(); ++k) {
            const Lit l = (*c)[k];
            // The label shows up negated in the clauses it scopes. A clause with ~5 and ~9, both
            // labels, ends with 9, because the comparison uses the label found so far.
            if (dpll::lit_sign(l) && is_bt_point(lit_var(l)) && lit_var(l) > label(c)) {
                c->set_preprocessor_value(lit_var(l));
            }
        }
    }
    // A tautology constrains nothing: it stays in the problem but out of
    // the occurrence lists, so that no resolvent is made from it.
    if (is_tautology(distinct_lits(c))) {
        return;
    }
    add_to_occurence_and_update_following_clause_addition(c);
}

void DpllPreprocessor::retract_clause(Clause* c) {
    // Decided before the state changes. Tautologies were not counted by tell_clause, so
    // subtracting them here would push the occurrence counts below their true value.
    const bool counted = state(c) == ACTIVE && !is_tautology(distinct_lits(c));
    change_state(c, DROPPED);
    if (counted) {
        updates_occurence_stats_following_clause_removal(c);
    }
}

// Adds one entry and one reference for each distinct literal, so a literal written twice still
// counts once. The count is raised before the heap update, which orders by it. A variable that was
// eliminated is noted as having come back.
void DpllPreprocessor::add_to_occurence_and_update_following_clause_addition(Clause* c) {
    add_to_subsumption_queue(c);
    for (Lit l : distinct_lits(c)) {
        const int v = lit_var(l);
        c->acquire();
        occs_[l].push_back(c);
        ++occ_counts_[static_cast<std::size_t>(l)];
        touched_[v] = 1;
        if (has_been_eliminated(v)) {
            note_reappeared(v);
        }
        update_elim_heap(v);
    }
}

void DpllPreprocessor::updates_occurence_stats_following_clause_removal(Clause* c) {
    ++stats_.clauses_removed;
    for (Lit l : distinct_lits(c)) {
        const int v = lit_var(l);
        --occ_counts_[static_cast<std::size_t>(l)];
        update_elim_heap(v);
        // The entry stays in the list with its reference and is only flagged for later clean-up.
        // Code that walks a list directly therefore has to check for ACTIVE itself.
        occs_.smudge(l);
        declined_[v] = 0;
    }
}

// Keeps the two ends of the range of eliminated variables that are in use again, by elimination
// order. With indexes 4, 2 and 7 noted in turn, the first ends at 2 and the last at 7.
void DpllPreprocessor::note_reappeared(int var) {
    const int idx = elim_index_[var];
    if (first_reappeared_ == -1 || idx < reappeared_index(first_reappeared_)) {
        first_reappeared_ = var;
    }
    if (last_reappeared_ == -1 || idx > reappeared_index(last_reappeared_)) {
        last_reappeared_ = var;
    }
}

// Records the highest level among the clause's literals, the level from which the clause is false,
// and returns false for the caller to pass on. Literals at levels 0, 2 and 1 give level 2; an
// empty clause gives level 0.
bool DpllPreprocessor::refuted(const Clause* c) {
    int level = 0;
    for (std::uint32_t k = 0; k < c->size(); ++k) {
        level = std::max(level, engine_.level(lit_var((*c)[k])));
    }
    return refuted_at(level);
}

bool DpllPreprocessor::propagate_or_refute() {
    if (Clause* confl = engine_.propagate()) {
        refuted(confl);
        // The conflict clause comes with a reference that is given back here, after its literals
        // have been read.
        confl->release();
        return false;
    }
    return true;
}

bool DpllPreprocessor::refuted_at(int level) {
    // The lowest level reported so far wins, since a contradiction there also covers the deeper
    // ones.
    refuted_level_ = std::min(refuted_level_, level);
    return false;
}

void DpllPreprocessor::note_reappearing(const std::vector<Lit>& lits) {
    for (Lit l : lits) {
        if (has_been_eliminated(lit_var(l))) {
            note_reappeared(lit_var(l));
        }
    }
}

// Gives -1 for a variable that is not eliminated at the moment, whatever index it still has
// stored.
int DpllPreprocessor::reappeared_index(int var) const {
    return has_been_eliminated(var) ? elim_index_[var] : -1;
}

// Takes over the caller's reference by storing c in clauses_. Sorting comes first, because both
// the watches and the test of the second literal's level depend on the positions. The state must
// already be ACTIVE, or is_pending would not see an open unit.
void DpllPreprocessor::add_clause_to_problem(Clause* c) {
    sortimpl::sort(c->lits(), c->size(),
                   DpllSolver::TheoryClauseLitLess(&engine_, &engine_.trail_pos_));
    if (is_pending(c)) {
        // After sorting, the second literal tells at which level the clause became unit. At level
        // 0, or with no second literal, it is a root unit; otherwise it is unit only under some
        // labels.
        if (c->size() > 1 && engine_.level(lit_var((*c)[1])) != 0) {
            pending_shortened_.push_back(c);
        } else {
            pending_units_.push_back(c);
            if (c->size() == 1) {
                // Never watched: the engine asserts it at level 0 as well, in
                // case no preprocessing run comes before the next search.
                engine_.pending_clauses_.push_back(c);
            }
        }
    }
    ++stats_.clauses_added;
    if (c->size() >= 2) {
        engine_.attach_clause(c);
    }
    engine_.clauses_.push_back(c);
}

// A clause that has been parked or dropped is not pending even if its literals would make it so;
// one_open_rest_false is the test without the state.
bool DpllPreprocessor::is_pending(const Clause* c) const {
    if (c->has_preprocessor_words() && state(c) != ACTIVE) {
        return false;
    }
    return one_open_rest_false(c);
}

// True for values (undefined, false, false), but not with two undefined literals, with a true one,
// or for an empty clause.
bool DpllPreprocessor::one_open_rest_false(const Clause* c) const {
    int undefined = 0;
    for (std::uint32_t k = 0; k < c->size(); ++k) {
        const lbool v = engine_.value((*c)[k]);
        if (v.is_undef()) {
            ++undefined;
        } else if (v == l_True) {
            return false;
        }
    }
    return undefined == 1;
}

// True when every literal has a value and exactly one of them is true, which is the shape of a
// clause that has implied its literal.
bool DpllPreprocessor::is_unit(const Clause* c) const {
    int true_lits = 0;
    for (std::uint32_t k = 0; k < c->size(); ++k) {
        const lbool v = engine_.value((*c)[k]);
        if (v.is_undef()) {
            return false;
        }
        if (v == l_True) {
            ++true_lits;
        }
    }
    return true_lits == 1;
}

// An empty clause gives true, as it has no literal that could be anything else.
bool DpllPreprocessor::all_false(const Clause* c) const {
    for (std::uint32_t k = 0; k < c->size(); ++k) {
        if (engine_.value((*c)[k]) != l_False) {
            return false;
        }
    }
    return true;
}

// A value the engine may hold for an eliminated variable is hidden, so clauses are not judged
// satisfied or false by it.
lbool DpllPreprocessor::stable_value(Lit p) const {
    return has_been_eliminated(lit_var(p)) ? l_Undef : engine_.value(p);
}

// Classifies a clause: 0 not satisfied, 2 satisfied for now, 3 satisfied but the reason of a
// literal, 4 satisfied for as long as its label lasts, or a tautology. level gets the lowest level
// of a true literal, or one above the current level if there is none; unit gets the single open
// literal when the others are false.
int DpllPreprocessor::check_satsified(const Clause* c, int& level, Lit& unit) const {
    level = engine_.decision_level() + 1;
    unit = lit_Undef;
    int label_level = 0;
    const int lab = label(c);
    if (lab >= 0 && lab < engine_.num_vars()) {
        label_level = engine_.level(lab);
    }
    const std::vector<Lit>& lits = distinct_lits(c);
    // Only both signs of a variable make the clause true at once; a literal
    // written twice counts once.
    if (is_tautology(lits)) {
        return 4;
    }
    int undefined = 0;
    int falses = 0;
    bool satisfied = false;
    Lit last_undefined = lit_Undef;
    for (Lit l : lits) {
        const lbool v = stable_value(l);
        if (v.is_undef()) {
            ++undefined;
            last_undefined = l;
        } else if (v == l_False) {
            ++falses;
        } else {
            satisfied = true;
            level = std::min(level, engine_.level(lit_var(l)));
        }
    }
    if (undefined == 1 && falses + 1 == static_cast<int>(lits.size())) {
        unit = last_undefined;
    }
    if (!satisfied) {
        return 0;
    }
    if (engine_.locked(c)) {
        return 3;
    }
    // Without a label the bound is 0, so a literal true at level 1 gives 2 and the clause is only
    // parked. With a label at level 2 the same literal gives 4, because the clause goes away
    // before the literal does.
    return level <= label_level ? 4 : 2;
}

int DpllPreprocessor::get_number_of_active_occurences(int var) const {
    // Counts are kept by literal, two for each variable: variable 3 uses entries 6 and 7.
    return occ_counts_[2 * static_cast<std::size_t>(var)] +
           occ_counts_[2 * static_cast<std::size_t>(var) + 1];
}

void DpllPreprocessor::set_frozen(int var, bool frozen) {
    frozen_[var] = frozen ? 1 : 0;
    if (frozen && has_been_eliminated(var)) {
        // Freezing a variable that was already eliminated means it is needed again, so it is noted
        // like one that turns up in a new clause.
        note_reappeared(var);
    }
}

bool DpllPreprocessor::is_pending_unit_clause(int var) const {
    for (const Clause* c : pending_units_) {
        // The first literal is the one to look at, because the clause was sorted before it was
        // queued or has just one literal.
        if (c->size() != 0 && lit_var((*c)[0]) == var) {
            return true;
        }
    }
    return false;
}

bool DpllPreprocessor::is_bt_point(int var) const {
    return engine_.bt_label_vars_.find(var) != engine_.bt_label_vars_.end();
}

// ---- State transitions ------------------------------------------------------------

void DpllPreprocessor::detach_if_watched(Clause* c) {
    // Clauses with fewer than two literals are not attached by add_clause_to_problem, so there is
    // nothing to detach.
    if (c->size() > 1) {
        engine_.detach_clause(c);
    }
}

// The caller sets release when it removes c from an occurrence list by hand, as that entry's
// reference then has to go. The other lists keep theirs until they are cleaned.
void DpllPreprocessor::make_active_clause_inactive(Clause* c, bool release) {
    change_state(c, INACTIVE);
    detach_if_watched(c);
    updates_occurence_stats_following_clause_removal(c);
    if (release) {
        c->release();
    }
}

void DpllPreprocessor::make_active_clause_dropped(Clause* c, bool release) {
    change_state(c, DROPPED);
    detach_if_watched(c);
    updates_occurence_stats_following_clause_removal(c);
    if (release) {
        c->release();
    }
}

void DpllPreprocessor::make_active_clause_ignored(Clause* c, int level, bool release) {
    change_state(c, IGNORED);
    detach_if_watched(c);
    // No new reference is taken: the one held by the engine's clauses_ now belongs to this level
    // list, and clean_solver_database later removes the old entry without releasing it.
    level_lists_[static_cast<std::size_t>(level)].push_back(c);
    updates_occurence_stats_following_clause_removal(c);
    if (release) {
        c->release();
    }
}

// Unlike the ignored case, the clause stays attached: it is the reason of an assigned literal.
// That is also why watches_correct still expects watches for LOCKED clauses.
void DpllPreprocessor::make_active_clause_locked(Clause* c, int level, bool release) {
    change_state(c, LOCKED);
    level_lists_[static_cast<std::size_t>(level)].push_back(c);
    updates_occurence_stats_following_clause_removal(c);
    if (release) {
        c->release();
    }
}

// The watches were kept while c was locked, so it goes straight into clauses_. Going through
// add_clause_to_problem would attach it a second time.
void DpllPreprocessor::make_locked_clause_active(Clause* c) {
    change_state(c, ACTIVE);
    engine_.clauses_.push_back(c);
    add_to_occurence_and_update_following_clause_addition(c);
}

// The clause was detached when it was parked, so it is sorted and attached anew. The state is set
// first because is_pending ignores clauses that are not ACTIVE.
void DpllPreprocessor::make_ignored_clause_active(Clause* c) {
    change_state(c, ACTIVE);
    add_clause_to_problem(c);
    add_to_occurence_and_update_following_clause_addition(c);
}

// Returns true when the restored clause is already false under the current assignment, so the
// caller knows of the conflict.
bool DpllPreprocessor::make_inactive_clause_active(Clause* c) {
    change_state(c, ACTIVE);
    add_clause_to_problem(c);
    add_to_occurence_and_update_following_clause_addition(c);
    return c->size() == 0 || all_false(c);
}

// An inactive clause is already detached and out of the counts, so only its state and the list
// holding it change.
void DpllPreprocessor::make_inactive_clause_ignored(Clause* c, int level) {
    change_state(c, IGNORED);
    level_lists_[static_cast<std::size_t>(level)].push_back(c);
}

void DpllPreprocessor::make_inactive_clause_dropped(Clause* c) {
    change_state(c, DROPPED);
    c->release();
}

void DpllPreprocessor::make_ignored_clause_dropped(Clause* c) {
    change_state(c, DROPPED);
    c->release();
}

// ---- Subsumption and resolution ---------------------------------------------------

void DpllPreprocessor::add_to_subsumption_queue(Clause* c) {
    // A clause_size_limit_ of 0 turns this limit off. Otherwise clauses of subsumption_size_limit_
    // literals or more are not queued.
    if (clause_size_limit_ != 0 && c->size() >= subsumption_size_limit_) {
        return;
    }
    c->acquire();
    subsumption_queue_.push_back(c);
}

// Queues the active clauses of variables touched since the last round, then clears the touched
// flags. A clause sits in one list for each of its literals, so the mark keeps it from being
// queued several times; the marks are taken off again at the end.
void DpllPreprocessor::gather_touched_clauses() {
    std::vector<Clause*> marked;
    for (int v = 0; v < engine_.num_vars(); ++v) {
        if (!touched_[v] || has_been_eliminated(v)) {
            continue;
        }
        for (Lit l : {make_lit(v), make_lit(v, true)}) {
            for (Clause* c : occs_[l]) {
                if (state(c) == ACTIVE && !c->preprocessor_mark()) {
                    add_to_subsumption_queue(c);
                    c->set_preprocessor_mark(true);
                    marked.push_back(c);
                }
            }
        }
        touched_[v] = 0;
    }
    for (Clause* c : marked) {
        c->set_preprocessor_mark(false);
    }
}

// Takes each queued clause P and looks for clauses Q that it makes redundant or lets shorten.
// Returns false when a contradiction was found. The loop runs by index because strengthening
// appends to the queue while it is being worked through.
bool DpllPreprocessor::backward_subsumption_check() {
    // P stays alive through the engine's problem list while it is active;
    // the queue's reference goes once P is done.
    for (std::size_t qi = 0; qi < subsumption_queue_.size(); ++qi) {
        Clause* p = subsumption_queue_[qi];
        subsumption_queue_[qi] = nullptr;
        if (state(p) != ACTIVE) {
            p->release();
            continue;
        }
        const Clause& P = *p;

        // A clause that P can subsume or strengthen has to mention the chosen variable, so the one
        // with the fewest active occurrences gives the shortest lists to scan.
        Lit best = P[0];
        for (std::uint32_t k = 1; k < P.size(); ++k) {
            if (get_number_of_active_occurences(lit_var(P[k])) <
                get_number_of_active_occurences(lit_var(best))) {
                best = P[k];
            }
        }
        const int b = lit_var(best);
        const int lp = label(p);
        const int label_level = lp >= 0 ? engine_.level(lp) : 0;
        const std::uint32_t sig_p = P.abstraction();

        for (Lit scanned : {lit_neg(best), best}) {
            ReallocVector<Clause*>& list = occs_.lookup(scanned);
            for (std::size_t j = 0; j < list.size(); ++j) {
                Clause* q = list[j];
                const Clause& Q = *q;
                if ((clause_size_limit_ != 0 && Q.size() >= subsumption_size_limit_) ||
                    state(q) != ACTIVE || q == p || engine_.locked(q)) {
                    continue;
                }
                ++stats_.half_checks;
                // A bit set for P but not for Q shows that Q lacks something P has: 0110 against
                // 0011 leaves 0100, and the pair is skipped without comparing literals.
                if (P.size() > Q.size() || Q.size() > subsumption_size_limit_ ||
                    (sig_p & ~Q.abstraction()) != 0 || Q.size() == 1) {
                    continue;
                }
                ++stats_.full_checks;
                const int lq = label(q);
                Lit flip = lit_Undef;
                bool contained = true;
                for (std::uint32_t k = 0; k < P.size() && contained; ++k) {
                    const Lit x = P[k];
                    // P's own label literal and literals already false at or below the label's
                    // level add nothing while the label holds, so Q does not need to contain them.
                    if (lit_var(x) == lp) {
                        continue;
                    }
                    if (stable_value(x) == l_False && engine_.level(lit_var(x)) <= label_level) {
                        continue;
                    }
                    if (x == Q[0]) {
                        continue;
                    }
                    bool found = false;
                    bool found_neg = false;
                    for (std::uint32_t m = 0; m < Q.size() && !found; ++m) {
                        found = Q[m] == x;
                        found_neg = found_neg || Q[m] == lit_neg(x);
                    }
                    if (found) {
                        continue;
                    }
                    // One literal may occur in Q with the opposite sign. This is accepted only if
                    // P's label is not newer than Q's, because Q is then changed for good and must
                    // not depend on a label that is popped earlier.
                    if (flip == lit_Undef && lp <= lq && found_neg) {
                        flip = x;
                        continue;
                    }
                    contained = false;
                }
                if (!contained) {
                    continue;
                }
                // There are three outcomes. An undefined result means Q contains P and is dropped.
                // With a newer label on P, the label literal merely serves as a defined value and
                // Q is parked. Otherwise Q loses one literal: P = (a, b) and Q = (a, ~b, c) leave
                // Q = (a, c).
                const Lit result = lp > lq ? make_lit(lp) : flip;
                if (result == lit_Undef) {
                    ++stats_.subsumed;
                    make_active_clause_dropped(q, false);
                } else if (lp > lq) {
                    // Back when P's backtrack point is popped.
                    make_active_clause_ignored(q, engine_.decision_level(), false);
                } else {
                    ++stats_.strengthened_lits;
                    if (!strenghten_clause(q, lit_neg(result))) {
                        p->release();
                        // The search is over, so the references of the entries not yet reached are
                        // given back; earlier ones were released when they were handled.
                        for (std::size_t r = qi + 1; r < subsumption_queue_.size(); ++r) {
                            subsumption_queue_[r]->release();
                        }
                        subsumption_queue_.clear();
                        return false;
                    }
                    if (lit_var(result) == b) {
                        // The next clause has moved into place j. At j = 0 the unsigned value
                        // wraps around and the loop's increment brings it back to 0.
                        --j; // q left the scanned list
                    }
                }
            }
        }
        p->release();
    }
    subsumption_queue_.clear();
    // Collected units are applied before satisfied clauses are looked for, so that the literals
    // they imply count as well.
    if (!add_pending_shortend_clauses()) {
        return false;
    }
    mark_satisfied_clauses_as_dropped();
    return true;
}

bool DpllPreprocessor::strenghten_clause(Clause* c, Lit p) {
    const int pv = lit_var(p);
    if (engine_.locked(c) && engine_.reason(pv) == c) {
        return false;
    }
    // The shorter clause may now subsume others, so it is queued again.
    add_to_subsumption_queue(c);
    // Must come before the literal is removed: the watches belong to the first two literals, and
    // the removal can move others into those places.
    detach_if_watched(c);
    c->remove_lit(p);
    ReallocVector<Clause*>& list = occs_[p];
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The entry is taken out by hand because c stays ACTIVE, so OccursDeleted would not regard
        // it as stale. One match is enough, since a clause is entered once for each distinct
        // literal.
        if (list[i] == c) {
            for (std::size_t k = i + 1; k < list.size(); ++k) {
                list[k - 1] = list[k];
            }
            list.pop_back();
            c->release();
            break;
        }
    }
    --occ_counts_[static_cast<std::size_t>(p)];
    update_elim_heap(pv);
    declined_[pv] = 0;

    Clause& Q = *c;
    const int level = engine_.decision_level();
    if (Q.size() == 1) {
        // Above level 0 a unit cannot be enqueued where it belongs, so it waits for
        // add_pending_shortend_clauses, which goes back to the root first.
        if (level > 0) {
            if (is_bt_point(lit_var(Q[0]))) {
                return refuted(c);
            }
            pending_units_.push_back(c);
            return true;
        }
        const lbool v = engine_.value(Q[0]);
        if (v.is_undef()) {
            engine_.unchecked_enqueue(Q[0], nullptr);
            return propagate_or_refute();
        }
        return v == l_True || refuted(c);
    }
    sortimpl::sort(Q.lits(), Q.size(),
                   DpllSolver::TheoryClauseLitLess(&engine_, &engine_.trail_pos_));
    engine_.attach_clause(c);
    if (all_false(c)) {
        // Implied under the labels and false: nothing more to search.
        return refuted(c);
    }
    if (is_pending(c)) {
        const int second = engine_.level(lit_var(Q[1]));
        // Enqueuing now would put the literal at the current level. With the engine at level 3 and
        // the second literal false since level 1, it belongs to level 1, so the clause waits.
        if (second != level) {
            (second == 0 ? pending_units_ : pending_shortened_).push_back(c);
            return true;
        }
        engine_.unchecked_enqueue(Q[0], c);
        return propagate_or_refute();
    }
    return true;
}

// Applies the queued units from the root and then rebuilds the label levels. Clauses that are no
// longer ACTIVE or are already satisfied are passed over. Returns false if a contradiction was
// found.
bool DpllPreprocessor::add_pending_shortend_clauses() {
    if (pending_units_.empty() && pending_shortened_.empty()) {
        return true;
    }
    engine_.cancel_until(0);
    const Clause* false_unit = nullptr;
    for (Clause* c : pending_units_) {
        if (state(c) != ACTIVE) {
            continue;
        }
        int undefined = 0;
        bool satisfied = false;
        for (std::uint32_t k = 0; k < c->size() && !satisfied; ++k) {
            const lbool v = engine_.value((*c)[k]);
            satisfied = v == l_True;
            undefined += v.is_undef() ? 1 : 0;
        }
        if (satisfied) {
            continue;
        }
        if (undefined == 0) {
            // The loop is left instead of returning, so that both queues are emptied before the
            // conflict is reported.
            false_unit = c;
            break;
        }
        // The first literal is the open one; otherwise the watches see to it.
        if (undefined == 1 && engine_.value((*c)[0]).is_undef()) {
            engine_.unchecked_enqueue((*c)[0], c);
        }
    }
    pending_units_.clear();
    // The shortened clauses need no enqueuing of their own: they are attached, and propagating the
    // whole trail again reaches them through their watches.
    pending_shortened_.clear();
    if (false_unit) {
        return refuted(false_unit);
    }
    return repropagate();
}

bool DpllPreprocessor::repropagate() {
    // Labels decided together are propagated together at the innermost
    // level, and literals implied at the root are set wherever the engine
    // was: what a level implies may sit above it. Undoing the level above
    // loses it while its clause no longer watches a literal that is set
    // again, so the whole trail is propagated again. Clauses are only
    // parked and variables only eliminated with every consequence of the
    // labels in place.
    engine_.qhead_ = 0;
    if (!propagate_or_refute()) {
        return false;
    }
    const std::vector<Lit>& labels = engine_.bt_labels_;
    // Each label gets a level of its own, labels[i] on level i + 1. The loop starts at the current
    // level, so labels already decided are not decided twice.
    for (std::size_t i = static_cast<std::size_t>(engine_.decision_level()); i < labels.size();
         ++i) {
        if (!engine_.value(labels[i]).is_undef()) {
            // False under the labels before it: refuted with it.
            refuted_level_ = std::min(refuted_level_, static_cast<int>(i) + 1);
            return false;
        }
        engine_.new_decision_level();
        engine_.unchecked_enqueue(labels[i], nullptr);
        if (!propagate_or_refute()) {
            return false;
        }
    }
    return true;
}

bool DpllPreprocessor::add_engine_pending_units() {
    if (engine_.pending_clauses_.empty()) {
        return true;
    }
    if (!engine_.add_pending_units()) {
        return refuted_at(0);
    }
    // Back at the root: the parked clauses count on the label levels.
    return repropagate();
}

// Goes through the trail literals not yet handled and takes the clauses they satisfy out of the
// active set. processed_trail_pos_ remembers the place between calls and starts over when the
// trail has become shorter than it.
void DpllPreprocessor::mark_satisfied_clauses_as_dropped() {
    const std::vector<Lit>& trail = engine_.trail_;
    if (processed_trail_pos_ > trail.size()) {
        processed_trail_pos_ = 0;
    }
    for (; processed_trail_pos_ < trail.size(); ++processed_trail_pos_) {
        const Lit l = trail[processed_trail_pos_];
        if (static_cast<std::size_t>(l) >= occs_.size() || has_been_eliminated(lit_var(l))) {
            continue;
        }
        ReallocVector<Clause*>& list = occs_[l];
        std::size_t keep = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Clause* c = list[i];
            if (state(c) != ACTIVE) {
                // A stale entry still holds its reference; it is given back because the entry is
                // not copied to the front.
                c->release();
                continue;
            }
            int level = 0;
            Lit unit = lit_Undef;
            switch (check_satsified(c, level, unit)) {
            case 3:
                // Passing true gives back the reference of the entry in this list, which is being
                // compacted here. level is the one where the clause first became true, and so the
                // list it waits in.
                make_active_clause_locked(c, level, true);
                break;
            case 4:
                make_active_clause_dropped(c, true);
                break;
            case 2:
                make_active_clause_ignored(c, level, true);
                break;
            default:
                list[keep++] = c; // no longer holds l
                break;
            }
        }
        list.shrink_to(keep);
        touched_[lit_var(l)] = 1;
    }
}

// Tells whether the resolvent of c1 and c2 on var is worth counting, with its length in size;
// false means a tautology. Example: (x, a, b) and (~x, b, c) start at 2, b is shared, c adds one,
// giving 3 for (a, b, c).
bool DpllPreprocessor::test_merge(const Clause* c1, const Clause* c2, int var, std::size_t& size) {
    const Clause& L = c2->size() > c1->size() ? *c2 : *c1;
    const Clause& S = c2->size() > c1->size() ? *c1 : *c2;
    size = L.size() - 1;
    for (std::uint32_t k = 0; k < L.size(); ++k) {
        // Marking the longer clause makes each look-up a single access. lit_marks_ is shared and
        // must be clear between calls, which is why the unmarking loop also runs after a
        // tautology.
        lit_marks_[static_cast<std::size_t>(L[k])] = 1;
    }
    bool tautology = false;
    for (std::uint32_t k = 0; k < S.size() && !tautology; ++k) {
        const Lit s = S[k];
        if (lit_var(s) == var) {
            // The pivot with the sign it has in L: a clause holding both.
            tautology = lit_marks_[static_cast<std::size_t>(s)] != 0;
            continue;
        }
        if (lit_marks_[static_cast<std::size_t>(lit_neg(s))]) {
            tautology = true;
        } else if (!lit_marks_[static_cast<std::size_t>(s)]) {
            ++size;
        }
    }
    for (std::uint32_t k = 0; k < L.size(); ++k) {
        lit_marks_[static_cast<std::size_t>(L[k])] = 0;
    }
    return !tautology;
}

// Builds the resolvent that test_merge only measures. The result uses the codes of
// check_satsified: 4 for a tautology, 2 if a literal is already true, 0 otherwise. After a 4, out
// can be incomplete, because the loop over the shorter clause stops early.
int DpllPreprocessor::merge(const Clause* c1, const Clause* c2, int var, std::vector<Lit>& out) {
    const Clause& L = c2->size() > c1->size() ? *c2 : *c1;
    const Clause& S = c2->size() > c1->size() ? *c1 : *c2;
    out.clear();
    for (std::uint32_t k = 0; k < L.size(); ++k) {
        lit_marks_[static_cast<std::size_t>(L[k])] = 1;
    }
    bool tautology = false;
    for (std::uint32_t k = 0; k < S.size() && !tautology; ++k) {
        const Lit s = S[k];
        if (lit_var(s) == var) {
            tautology = lit_marks_[static_cast<std::size_t>(s)] != 0;
        } else if (lit_marks_[static_cast<std::size_t>(lit_neg(s))]) {
            tautology = true;
        } else if (!lit_marks_[static_cast<std::size_t>(s)]) {
            out.push_back(s);
        }
    }
    for (std::uint32_t k = 0; k < L.size(); ++k) {
        lit_marks_[static_cast<std::size_t>(L[k])] = 0;
        if (lit_var(L[k]) != var) {
            out.push_back(L[k]);
        }
    }
    if (tautology) {
        return 4;
    }
    for (Lit l : out) {
        if (stable_value(l) == l_True) {
            return 2;
        }
    }
    return 0;
}

// ---- Learnt clauses and clean-up ----------------------------------------------------

bool DpllPreprocessor::should_drop_learnt_clause(const Clause* c) const {
    // One literal that is true now or whose variable has been eliminated is enough. A learnt
    // clause follows from the problem, so losing it does not change the set of solutions.
    for (std::uint32_t k = 0; k < c->size(); ++k) {
        const Lit l = (*c)[k];
        if (engine_.value(l) == l_True || has_been_eliminated(lit_var(l))) {
            return true;
        }
    }
    return false;
}

void DpllPreprocessor::clean_learnt_clauses(std::vector<Clause*>& learnts) {
    const std::size_t before = learnts.size();
    std::size_t j = 0;
    for (std::size_t i = 0; i < learnts.size(); ++i) {
        Clause* c = learnts[i];
        const unsigned lbd = c->lbd();
        // Clauses with an lbd of 1 or 2 and those serving as a reason stay. remove_clause comes
        // last because it acts on the clause, and a false result keeps the clause in the list.
        if (lbd != 1 && lbd != 2 && !engine_.locked(c) && should_drop_learnt_clause(c) &&
            engine_.remove_clause(c, true)) {
            continue;
        }
        learnts[j++] = c;
    }
    learnts.resize(j);
    if (engine_.log_enabled(4)) {
        engine_.log(4) << "We could remove " << before - j
                       << " learnt clauses that now have become obsolete .." << endlog;
    }
}

// Compacts the engine's clause list to the ACTIVE ones, keeping their order. The transitions only
// change the state, so until this runs the list still names dropped and parked clauses.
void DpllPreprocessor::clean_solver_database() {
    std::vector<Clause*>& clauses = engine_.clauses_;
    std::size_t j = 0;
    for (std::size_t i = 0; i < clauses.size(); ++i) {
        Clause* c = clauses[i];
        switch (state(c)) {
        case ACTIVE:
            clauses[j++] = c;
            break;
        case DROPPED:
            c->release();
            break;
        default:
            // The list that holds it now took over this reference.
            break;
        }
    }
    clauses.resize(j);
}

// ---- Diagnostics ----------------------------------------------------------------------

bool DpllPreprocessor::no_outstanding_units() {
    for (Clause* c : engine_.clauses_) {
        if (state(c) == ACTIVE && is_pending(c)) {
            engine_.log(2) << "A-Error: " << *c << " is pending .." << endlog;
            return false;
        }
    }
    for (const ClauseList& list : level_lists_) {
        for (Clause* c : list) {
            if (state(c) == LOCKED) {
                // is_pending would answer false for a LOCKED clause because of its state, so the
                // values are tested directly.
                if (one_open_rest_false(c)) {
                    engine_.log(2) << "B-Error: " << *c << " is pending .." << endlog;
                    return false;
                }
            }
        }
    }
    return true;
}

namespace {

bool watched_in(const ReallocVector<DpllSolver::Watch>& ws, const Clause* c) {
    for (const DpllSolver::Watch& w : ws) {
        if (w.clause() == c) {
            return true;
        }
    }
    return false;
}

} // namespace

bool DpllPreprocessor::watches_correct() {
    for (Clause* c : engine_.clauses_) {
        const State s = state(c);
        if ((s != ACTIVE && s != LOCKED) || c->size() < 2) {
            continue;
        }
        // A watch is filed under the negation of the watched literal, the one whose assignment
        // makes it false. Clauses with fewer than two literals have no watches and were skipped
        // above.
        if (!watched_in(engine_.watches_[lit_neg((*c)[0])], c)) {
            engine_.log(2) << "A-Error: " << *c << " watches are corrupt .." << endlog;
            return false;
        }
        if (!watched_in(engine_.watches_[lit_neg((*c)[1])], c)) {
            engine_.log(2) << "B-Error: " << *c << " watches are corrupt .." << endlog;
            return false;
        }
    }
    return true;
}

void DpllPreprocessor::print_stats(double seconds, bool unsat) {
    std::ostringstream elapsed;
    elapsed << std::fixed << std::setprecision(3) << seconds;
    // A pair that gets as far as the literal comparison was counted as half first, so it is in
    // both numbers: 10 pairs with 3 compared in full print 10 half, 3 full and a total of 13.
    engine_.log(2) << "#nr of calls to the elimination method: " << stats_.elimination_calls
                   << " ..\n"
                   << "#eliminated var: " << stats_.eliminated_vars << " ..\n"
                   << "#total subsumption calls: " << stats_.full_checks + stats_.half_checks
                   << " ..\n"
                   << "#half: " << stats_.half_checks << " ..\n"
                   << "#full: " << stats_.full_checks << " ..\n"
                   << "#subsumbtions: " << stats_.subsumed << " ..\n"
                   << "#provisional subsumbtions: " << stats_.provisional_subsumed << " ..\n"
                   << "#strenhtend lits: " << stats_.strengthened_lits << " ..\n"
                   << "#resolvants_removed: " << stats_.resolvants_removed << " ..\n"
                   << "#clause_added: " << stats_.clauses_added << " ..\n"
                   << "#clause_removed: " << stats_.clauses_removed << " ..\n"
                   << "Elapsed Time (" << elapsed.str() << " s) ..\n"
                   << "Result (vars: " << engine_.order_heap_.size()
                   << ", clauses: " << engine_.clauses_.size() << ")" << endlog;
    if (unsat) {
        engine_.log(2) << "Simplification resulted in UNSAT classification .." << endlog;
    }
}

// The counters are cleared one by one, so a counter added to the printed statistics needs its own
// line here to start from 0 again.
void DpllPreprocessor::reset_elimination_stats() {
    stats_.elimination_calls = 0;
    stats_.eliminated_vars = 0;
    stats_.half_checks = 0;
    stats_.full_checks = 0;
    stats_.subsumed = 0;
    stats_.provisional_subsumed = 0;
    stats_.strengthened_lits = 0;
    stats_.resolvants_removed = 0;
    stats_.clauses_added = 0;
    stats_.clauses_removed = 0;
}

} // namespace zent
