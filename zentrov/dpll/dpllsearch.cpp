// Propagation, decisions, restarts, clause-database upkeep and the search
// loop.
#include "zentrov/dpll/dpllsolver.h"

#include "zentrov/dpll/dpllpreprocessor.h"
#include "zentrov/dpll/ghostfilter.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/proof/proof.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/sortimpl.h"

#include <algorithm>
#include <climits>
#include <iomanip>
#include <sstream>
#include <string>

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_Undef;
using dpll::lit_var;
using dpll::outlit;

namespace {

const char* const SEPARATOR =
    "=============================================================================";

// Problem clauses first by weighted activity, binary clauses last.
struct ReduceDbClauseLess {
    float theory_weight;
    float weight(const Clause* c) const {
        return c->activity() * (c->theory_lemma() ? theory_weight : 1.0f);
    }
    bool operator()(const Clause* x, const Clause* y) const {
        return x->size() > 2 && (y->size() == 2 || weight(x) < weight(y));
    }
};

} // namespace

// A ring buffer with a running sum. Once full, head and tail meet, so the slot whose value is
// subtracted is the one overwritten. Example: capacity 3 holding 5, 2, 4 has sum 11; pushing 6
// gives 11 - 5 + 6 = 12 and count stays 3. The buffer must already have capacity entries.
void DpllSolver::LbdQueue::push(unsigned x) {
    if (count == capacity) {
        sum -= buffer[tail];
        if (++tail == capacity) {
            tail = 0;
        }
    } else {
        ++count;
    }
    sum += x;
    buffer[head] = x;
    if (++head == capacity) {
        head = 0;
    }
}

// A linear congruential generator modulo 2^48. The upper 32 bits are returned because the low bits
// of such a generator repeat with short periods. The same starting state gives the same draws.
std::uint32_t DpllSolver::next_random() {
    rng_state_ = (25214903917ULL * rng_state_ + 11) & ((1ULL << 48) - 1);
    return static_cast<std::uint32_t>(rng_state_ >> 16);
}

// A decaying average of how often a variable gets a value other than its saved phase. With decay
// 0.9 and agility 0.5, a flip gives 0.45 + 0.1 = 0.55 and no flip 0.45. It reads assigns_, so it
// must run after the literal is enqueued.
void DpllSolver::update_agility(Lit p) {
    if (restart_strategy_ != 2) {
        return;
    }
    const double decay = config_->agility_decay;
    agility_ *= decay;
    if (assigns_[lit_var(p)].raw() != saved_phase_[lit_var(p)]) {
        agility_ += 1 - decay;
    }
}

// A budget of 0 means no limit. The counters restart in do_solve(), so the budgets hold for one
// call.
bool DpllSolver::budget_exhausted() const {
    return (conflict_budget_ != 0 && conflict_budget_ <= solve_conflicts_) ||
           (decision_budget_ != 0 && decision_budget_ <= solve_decisions_) ||
           (propagation_budget_ != 0 && propagation_budget_ <= solve_propagations_);
}

bool DpllSolver::eliminated(int v) const {
    return preprocessor_ && preprocessor_->has_been_eliminated(v);
}

// The caller must know that p is unassigned; nothing here checks it. A decision needs its level
// opened first, since level_ takes the current one, and passes a null reason.
void DpllSolver::unchecked_enqueue(Lit p, Clause* reason) {
    const int v = lit_var(p);
    // An assignment to an eliminated variable is dropped, so the variable may still be unassigned
    // after the call.
    if (eliminated(v) && !preprocessor_->has_reappeared_vars()) {
        return;
    }
    // A positive literal is stored as raw 0 and a negated one as raw 1, which is why a saved phase
    // of 1 means branching negative.
    assigns_[v] = lbool(static_cast<std::uint8_t>(lit_sign(p)));
    level_[v] = decision_level();
    reason_[v] = reason;
    trail_pos_[v] = static_cast<int>(trail_.size());
    trail_.push_back(p);
}

// Runs unit propagation with two watched literals per clause. watches_[p] lists the clauses that
// watch the negation of p, so they are visited when p becomes true. A conflict clause comes back
// with a reference that the caller must give up; null means that the queue ran empty.
Clause* DpllSolver::propagate() {
    enqueue_theory_implications();
    std::uint64_t props = 0;
    std::uint64_t visited = 0;
    std::uint64_t binaries = 0;
    Clause* confl = nullptr;
    const bool agility = restart_strategy_ == 2;

    while (qhead_ < trail_.size()) {
        const Lit p = trail_[qhead_++];
        const Lit false_lit = lit_neg(p);
        ++props;
        ReallocVector<Watch>& ws = watches_[p];
        // i reads and j writes: watches that stay are copied down, and those that move elsewhere
        // are skipped. New watches go to the list of a literal that is not false, hence not to
        // this list, so the pointers into it stay valid.
        Watch* i = ws.begin();
        Watch* j = i;
        Watch* const end = ws.end();
        while (i != end) {
            const Lit blocker = i->blocker;
            const lbool bv = value(blocker);
            // A true blocker satisfies the clause, so its memory need not be touched.
            if (bv == l_True) {
                *j++ = *i++;
                continue;
            }
            // The blocker of a binary clause is its only other literal, so there is no replacement
            // watch to look for: it is either in conflict or implied.
            if (i->binary()) {
                Clause* c = i->clause();
                *j++ = *i++;
                ++visited;
                ++binaries;
                if (bv == l_False) {
                    if ((*c)[0] == false_lit) {
                        (*c)[0] = (*c)[1];
                        (*c)[1] = false_lit;
                    }
                    confl = c;
                    break;
                }
                unchecked_enqueue(blocker, c);
                if (agility) {
                    update_agility(blocker);
                }
                continue;
            }

            Clause* cp = i->clause();
            if (i + 1 != end) {
                // The next clause is probably read too: hide its cache miss.
                __builtin_prefetch(i[1].clause());
            }
            Clause& c = *cp;
            // Moves the false watch to position 1, so that c[0] is the other watch and, if the
            // clause turns out unit, the implied literal.
            if (c[0] == false_lit) {
                c[0] = c[1];
                c[1] = false_lit;
            }
            const Lit first = c[0];
            const lbool fv = value(first);
            if (first != blocker && fv == l_True) {
                i->blocker = first;
                *j++ = *i++;
                continue;
            }
            ++visited;
            const std::uint32_t n = c.size();
            std::uint32_t k = 2;
            ScanHint* hint = nullptr;
            int top = 0; // the highest level of the false literals passed
            // Long clauses remember where the last scan stopped, so that a prefix still known to
            // be false is not read again. The remembered level goes on into top, because the
            // skipped literals count towards it as well.
            if (n >= hinted_clause_size) {
                hint = &scan_hints_[cp];
                if (scan_hint_holds(*hint)) {
                    k = hint->from;
                    top = hint->level;
                }
            }
            while (k < n && value(c[k]) == l_False) {
                if (hint) {
                    top = std::max(top, level_[lit_var(c[k])]);
                }
                ++k;
            }
            if (hint) {
                // From position 2 up to k (c[k] is false_lit after a move) all are false.
                if (k < n) {
                    // The false watch is about to be swapped into position k and so joins the
                    // false prefix, and its level has to count too.
                    top = std::max(top, level_[lit_var(false_lit)]);
                }
                // Example: with n = 40 and a stop at k = 10, the next scan starts at 11. If all
                // literals from 2 on were false, k is 40 and from stays at 40, so a hint that
                // still holds skips the whole scan.
                hint->from = std::min(k + 1, n);
                hint->level = top;
                // The stamp ties the hint to this opening of the level. After a backtrack and a
                // reopening, the level carries another stamp, while level 0 needs none.
                hint->stamp = top == 0 ? 0 : level_stamps_[static_cast<std::size_t>(top)];
                hint->epoch = scan_epoch_;
            }
            if (k < n) {
                // The literal that is not false takes over the watch. Advancing i without copying
                // drops the clause from the present list, and first serves as the blocker in the
                // new one.
                c[1] = c[k];
                c[k] = false_lit;
                watches_[lit_neg(c[1])].push_back(Watch(first, cp));
                ++i;
                continue;
            }
            *j++ = *i++;
            if (fv == l_False) {
                confl = cp;
                break;
            }
            unchecked_enqueue(first, cp);
            if (agility) {
                update_agility(first);
            }
        }
        if (confl) {
            // The reference keeps the clause alive while the caller analyses it. Moving qhead_ to
            // the end stops the outer loop, and the unread watches must still be copied, or the
            // clauses would lose them.
            confl->acquire();
            qhead_ = trail_.size();
            while (i != end) {
                *j++ = *i++;
            }
        }
        ws.shrink_to(static_cast<std::uint64_t>(j - ws.begin()));
    }

    stats_.propagations += props;
    solve_propagations_ += props;
    // Counts down the allowance that simplify() set; it does its work again once this has reached
    // zero or less.
    simp_db_props_ -= static_cast<std::int64_t>(props);
    stats_.watched_clauses_visited += visited;
    stats_.binary_watched_clauses_visited += binaries;
    return confl;
}

// Saves what a backtrack needs: the theory head and the trail's length. trail_lim_[k] is therefore
// the position at which level k + 1 begins.
void DpllSolver::new_decision_level() {
    if (theory_manager_) {
        theory_manager_->new_decision_level();
        theory_head_stack_.push_back(theory_head_);
    }
    trail_lim_.push_back(static_cast<int>(trail_.size()));
    const std::size_t level = trail_lim_.size();
    if (level_stamps_.size() <= level) {
        level_stamps_.resize(level + 1);
    }
    // A fresh number at each opening sets this level apart from an earlier one of the same depth,
    // which is what outdates the scan hints.
    level_stamps_[level] = ++level_stamp_counter_;
}

void DpllSolver::cancel_theory_until(unsigned level) {
    if (theory_manager_) {
        if (static_cast<int>(level) < decision_level()) {
            // The entry at level + 1 was saved when that level opened, so it is the head as it
            // stood at the end of the level kept. Going from 5 back to 2 reads entry 3 and keeps
            // entries 0 to 2.
            theory_head_ = theory_head_stack_[level + 1];
            theory_head_stack_.resize(level + 1);
            limit_theory_head(theory_head_);
        }
        theory_manager_->cancel_until(static_cast<int>(level));
    }
}

// Undoes the levels above the given one and keeps that level itself. Example: trail_lim_ is {3, 7,
// 9}, the trail has 12 literals and level is 1: positions 11 down to 7 are unassigned, and with
// cache mode 1 the phases of 11 and 10 alone are saved, since 9 is the top decision.
void DpllSolver::cancel_until(unsigned level) {
    const int d = decision_level();
    // Must come before trail_lim_ shrinks, because it compares the target with decision_level().
    cancel_theory_until(level);
    if (static_cast<int>(level) < d) {
        const int cache = config_->branching_cache_phase;
        const int top_start = trail_lim_.back();
        const int stop = trail_lim_[level];
        for (int c = static_cast<int>(trail_.size()) - 1; c >= stop; --c) {
            const int v = lit_var(trail_[c]);
            if (cache == 2 || (cache == 1 && c > top_start)) {
                // A saved phase of 4 marks a variable whose phase was invalidated by a random
                // decision: it goes back to the initial phase instead of keeping the value just
                // undone.
                saved_phase_[v] = saved_phase_[v] == 4 ? static_cast<std::uint8_t>(initial_phase())
                                                       : assigns_[v].raw();
            }
            assigns_[v] = l_Undef;
            trail_pos_[v] = -1;
            reason_[v] = nullptr;
            if (!eliminated(v)) {
                insert_var_order(v);
            }
        }
        qhead_ = static_cast<std::uint64_t>(stop);
        trail_.resize(static_cast<std::size_t>(stop));
        trail_lim_.resize(level);
    }
    restore_ghosts();
}

void DpllSolver::restore_ghosts() {
    for (int v : ghost_vars_) {
        // A variable may have gone since it was set aside, or be back in the heap through the
        // backtrack, so both are checked before the insertion.
        if (v < num_vars() && decision_[v] != 0 && !order_heap_.in_heap(v)) {
            order_heap_.insert(v);
        }
    }
    ghost_vars_.clear();
}

// Phase saving spreads a random polarity to the literals it implies, and a
// descent through a large instance meets many random decisions, any wrong
// one enough to lose the assignment the saved phases hold. Above
// random_polarity_vars variables a random decision keeps its random
// polarity only with the chance random_polarity_vars / variables, so the
// random polarities of a descent stay bounded; smaller instances draw as
// before.
bool DpllSolver::keeps_random_polarity() {
    const auto vars = static_cast<std::uint32_t>(num_vars());
    return vars <= random_polarity_vars || next_random() % vars < random_polarity_vars;
}

// Preferred variables come first, then now and then a random one, then the top of the heap.
// lit_Undef means that no candidate is left, though variables set aside as ghosts may still be
// unassigned.
Lit DpllSolver::pick_branch_lit() {
    for (int v : preferred_vars_) {
        if (!eliminated(v) && assigns_[v].is_undef()) {
            const bool negative =
                user_polarity_[v].is_undef() ? saved_phase_[v] == 1 : user_polarity_[v] == l_False;
            return dpll::make_lit(v, negative);
        }
    }

    int cand = -1;
    bool random_polarity = false;
    const std::uint32_t u = next_random();
    // Maps the draw to a fraction from 0 up to but not including 1, so a frequency of 0 switches
    // random decisions off.
    if ((u % 2147483647u) / 2147483647.0 < config_->branching_random_frequency &&
        !order_heap_.empty()) {
        // The variable stays in the heap; when it surfaces later while assigned, the loop below
        // discards it.
        const int c = order_heap_[next_random() % order_heap_.size()];
        if (c < num_vars() && assigns_[c].is_undef() && decision_[c] != 0 && !eliminated(c)) {
            ++stats_.random_decisions;
            cand = c;
            random_polarity = config_->branching_random_ignore_polarity;
            if (config_->branching_random_invalidate_phase_cache) {
                saved_phase_[c] = 4;
            }
        }
    }

    const bool skip_ghosts = config_->ghost_filtering && ghost_filter_;
    bool negative;
    for (;;) {
        while (cand == -1 || !assigns_[cand].is_undef() || decision_[cand] == 0 ||
               eliminated(cand)) {
            if (order_heap_.empty()) {
                return lit_Undef;
            }
            cand = order_heap_.remove_min();
            var_order_fresh_ = false;
            // The heap can hold an index beyond the current variables. Resetting cand keeps the
            // loop condition from using it as an index.
            if (cand >= num_vars()) {
                cand = -1;
            }
        }
        if (!user_polarity_[cand].is_undef()) {
            negative = user_polarity_[cand] == l_False;
        } else if (random_polarity && keeps_random_polarity()) {
            negative = (next_random() & 1) != 0;
        } else {
            negative = saved_phase_[cand] == 1;
        }
        if (!skip_ghosts || !ghost_filter_->is_ghost(cand)) {
            break;
        }
        // Out of the heap until the next backtrack or restore_ghosts.
        ghost_vars_.push_back(cand);
        cand = -1;
    }
    const Lit p = dpll::make_lit(cand, negative);

    if (log_enabled(3)) {
        log(3) << "branching on: " << outlit{p};
        if (static_cast<std::size_t>(cand) < var_terms_.size() && var_terms_[cand]) {
            *logger_ << flushlog;
            (*logger_)(log_section_.c_str())
                << loglevel(4) << " (" << outshallowterm{term_manager_, var_terms_[cand]} << ")";
            *logger_ << loglevel(3);
        }
        *logger_ << endlog;
    }
    return p;
}

// Runs until a restart or a spent budget (l_Undef), a refutation (l_False) or a model (l_True).
// Levels are stacked as labels, then one per assumption, then decisions. After l_True the trail is
// left standing, since do_solve() builds the model from it.
lbool DpllSolver::search() {
    ++stats_.restarts;
    std::uint64_t conflicts = 0;
    const unsigned labels = static_cast<unsigned>(bt_labels_.size());

    for (;;) {
        if (termination_test_ && conflicts % 100 == 0) {
            (*termination_test_)();
        }
        if (limited_ && budget_exhausted()) {
            cancel_until(labels);
            return l_Undef;
        }
        bool restart;
        if (restart_strategy_ == 3) {
            // Restarts when recent clauses are worse than the average: if the last 100 values sum
            // to 1000, then 0.7 * 10 = 7 is compared with restart_limit_ / solve_conflicts_, say
            // 5000 / 1000 = 5, and 7 > 5 restarts. do_solve() empties the window after a restart,
            // so 100 new values are needed first.
            restart = lbd_queue_.count == 100 && solve_conflicts_ != 0 &&
                      0.7 * static_cast<std::uint32_t>(lbd_queue_.sum / lbd_queue_.count) >
                          restart_limit_ / static_cast<double>(solve_conflicts_);
        } else {
            restart = static_cast<double>(conflicts) >= restart_limit_;
        }
        if (restart || restart_requested_) {
            restart_requested_ = false;
            cancel_until(labels);
            return l_Undef;
        }
        // This goes back to the root and may enqueue units, so it has to come before propagation.
        if (!pending_clauses_.empty() && !add_pending_units()) {
            return l_False;
        }

        if (Clause* confl = propagate()) {
            if (log_enabled(3)) {
                log(3) << "boolean conflict: " << *confl << endlog;
            }
            ++conflicts;
            if (!backjump_and_learn(confl)) {
                return l_False;
            }
            continue;
        }

        const int bt = search_btpoints();
        if (bt == 1) {
            return l_False;
        }
        if (bt == 0) {
            continue;
        }

        check_theory(true);
        lbool a = learn_theory_conflict("theory conflict: ");
        if (a == l_False) {
            return l_False;
        }
        if (a == l_True) {
            ++conflicts;
            continue;
        }
        a = add_theory_lemmas();
        if (a == l_False) {
            return l_False;
        }
        // The implications are enqueued first whatever the other two conditions say, and a new
        // pass then propagates them.
        if (enqueue_theory_implications() || a == l_True || restart_requested_) {
            continue;
        }

        // No assumption or decision is on the trail here, so what simplify() removes does not rest
        // on a guess of the search.
        if (decision_level() <= static_cast<int>(labels)) {
            if (!simplify()) {
                return l_False;
            }
            if (decision_level() < static_cast<int>(labels) || qhead_ < trail_.size() ||
                !pending_clauses_.empty()) {
                // The preprocessor went back to the root: labels and
                // propagation first.
                continue;
            }
        }

        // Two triggers: too many learnt clauses, where a limit of 0 switches the test off, or
        // enough conflicts. Example: with base 3000, round 1 and increment 500, conflict 3000 sets
        // round 2 and base 3500, so the next reduction by conflicts comes at 7000.
        if (max_learnts_ != 0 && learnts_.size() > max_learnts_) {
            max_learnts_ =
                static_cast<std::uint64_t>(static_cast<double>(max_learnts_) * max_learnts_growth_);
            reduce_db();
        } else if (solve_conflicts_ >= reduce_base_ * reduce_round_) {
            reduce_round_ = solve_conflicts_ / reduce_base_ + 1;
            reduce_base_ += reduce_inc_;
            reduce_db();
        }

        bool assumption_decided = false;
        // Each assumption owns one level, even if it is true already and its level stays empty;
        // this lets the level serve as index. With 2 labels, level 3 looks at assumptions_[1]. The
        // subtraction is unsigned and needs a level no lower than the labels, which the step above
        // ensures.
        while (decision_level() - labels < assumptions_.size()) {
            const Lit p = assumptions_[decision_level() - labels];
            const lbool pv = value(p);
            if (pv == l_True) {
                new_decision_level();
            } else if (pv == l_False) {
                // The trail holds the negation of p, so that is the literal to explain; the
                // refutation starts from p as a unit clause.
                analyze_final(lit_neg(p), conflict_);
                build_toplevel_conflict_proof(p);
                return l_False;
            } else {
                new_decision_level();
                unchecked_enqueue(p, nullptr);
                assumption_decided = true;
                break;
            }
        }
        // One assumption at a time: its consequences are propagated before the next is looked at,
        // which may by then be true or false.
        if (assumption_decided) {
            continue;
        }

        ++solve_decisions_;
        if (++stats_.decisions % 100 == 0) {
            logger_->show_interactive_progress();
        }
        Lit p = pick_branch_lit();
        if (p != lit_Undef) {
            new_decision_level();
            unchecked_enqueue(p, nullptr);
            continue;
        }

        // A complete Boolean assignment.
        check_theory(false);
        a = learn_theory_conflict("theory complete conflict: ");
        if (a == l_False) {
            return l_False;
        }
        if (a == l_True) {
            continue;
        }
        a = add_theory_lemmas();
        if (a == l_False) {
            return l_False;
        }
        if (a == l_True || enqueue_theory_implications()) {
            continue;
        }
        if (theory_manager_) {
            // A level of 0 or more asks for a backtrack to it; a negative one lets the search go
            // on.
            const int level = theory_manager_->boolean_model_found();
            if (level >= 0) {
                cancel_until(static_cast<unsigned>(level));
                continue;
            }
        }
        // Interface equalities may have added variables.
        p = pick_branch_lit();
        if (p != lit_Undef) {
            new_decision_level();
            unchecked_enqueue(p, nullptr);
            continue;
        }
        if (!pending_clauses_.empty()) {
            continue;
        }
        check_theory(false);
        a = learn_theory_conflict("theory complete conflict: ");
        if (a == l_False) {
            return l_False;
        }
        if (a == l_True) {
            continue;
        }
        a = add_theory_lemmas();
        if (!pending_clauses_.empty()) {
            continue;
        }
        if (a == l_False) {
            return l_False;
        }
        if (a == l_True || enqueue_theory_implications()) {
            continue;
        }
        if (theory_manager_) {
            // The check may have left other models than those the interface
            // equalities were made against.
            bool added = false;
            const int again = theory_manager_->models_found_again(&added);
            if (again >= 0) {
                cancel_until(static_cast<unsigned>(again));
                continue;
            }
            if (added) {
                continue;
            }
        }
        if (preprocessor_ && preprocessor_->has_reappeared_vars()) {
            // The search may have set an eliminated variable that a new
            // clause mentions; the model stands only once it is eliminated
            // again or back.
            if (!handle_reappeared_vars()) {
                return l_False;
            }
            continue;
        }
        // In this mode a model does not end the search: it is learnt from and the search goes on
        // until the call reports that nothing is left.
        if (allsat_mode_) {
            if (!allsat_backjump_and_learn()) {
                return l_False;
            }
            continue;
        }
        dump_bool_model();
        if (theory_manager_ && theory_manager_->checks_models()) {
            theory_manager_->build_model();
        }
        return l_True;
    }
}

// Three outcomes: l_Undef if the theory has no conflict, l_True if one was learnt and the search
// can go on, and l_False if it refutes the problem.
lbool DpllSolver::learn_theory_conflict(const char* what) {
    if (!theory_manager_ || !theory_manager_->conflict()) {
        return l_Undef;
    }
    Clause* c = get_theory_conflict();
    if (log_enabled(3)) {
        log(3) << what << *c << endlog;
    }
    return backjump_and_learn(c) ? l_True : l_False;
}

int DpllSolver::reduce_db() {
    const std::size_t n = learnts_.size();
    // The activity limit falls as the database grows: with cla_inc_ 1 and 1000 clauses it is
    // 0.001. An empty list would divide by zero, hence the test.
    const double lim = n == 0 ? 0.0 : cla_inc_ / static_cast<double>(n);
    zent::sort(learnts_, ReduceDbClauseLess{static_cast<float>(config_->reduce_db_factor)});
    const std::size_t k = static_cast<std::size_t>(static_cast<double>(n) * reduce_fraction_);
    int removed = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Clause* c = learnts_[i];
        const unsigned lbd = c->lbd();
        // Clauses with an LBD of 1 or 2 are kept for their quality, and locked ones because a
        // literal on the trail has them as its reason.
        bool keep = lbd == 1 || lbd == 2 || locked(c);
        // Behind the first k clauses, activity decides. With n = 1000 and a fraction of 0.5, the
        // first 500 go unless protected, and the rest go if they are below the limit.
        if (!keep && i >= k && c->activity() >= lim) {
            keep = true;
        }
        // remove_clause() can refuse, and the clause then stays in the list like a kept one.
        if (!keep && remove_clause(c, true)) {
            ++removed;
            continue;
        }
        learnts_[j++] = c;
    }
    learnts_.resize(j);
    if (log_enabled(2)) {
        log(2) << "reduced clause db (removed " << removed << " / " << n << " learnt clauses)"
               << endlog;
    }
    logger_->show_interactive_progress();
    return removed;
}

// With bound -1 each satisfied clause that is not locked may go. Otherwise it must also mention a
// variable numbered bound or higher: with bound 10, a satisfied clause over 3 and 7 stays and one
// over 3 and 12 goes. A clause true under the labels may be needed again once they are undone.
void DpllSolver::remove_satisfied(std::vector<Clause*>& list, int bound) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Clause* c = list[i];
        bool remove = false;
        if (!locked(c)) {
            const Clause& cl = *c;
            bool satisfied = false;
            bool recent = bound == -1;
            for (std::uint32_t k = 0; k < cl.size(); ++k) {
                satisfied = satisfied || value(cl[k]) == l_True;
                recent = recent || lit_var(cl[k]) >= bound;
            }
            remove = satisfied && recent;
        }
        if (remove && remove_clause(c, false)) {
            continue;
        }
        list[j++] = c;
    }
    list.resize(j);
}

// Expects a level no deeper than the labels, since a level above 0 is used to index bt_labels_.
// False means that the clauses are refuted.
bool DpllSolver::simplify() {
    if (unsat_level_ >= 0) {
        return false;
    }
    const int labels = static_cast<int>(bt_labels_.size());
    if (decision_level() == 0) {
        if (Clause* confl = propagate()) {
            build_toplevel_conflict_proof(confl);
            confl->release();
            unsat_level_ = labels;
            return false;
        }
    }
    const bool reappeared = preprocessor_ && preprocessor_->has_reappeared_vars();
    // Nothing to do without new assignments since the last run, or while the propagation allowance
    // lasts. Variables that reappeared override both.
    if (!reappeared &&
        (static_cast<std::int64_t>(trail_.size()) == simp_db_assigns_ || simp_db_props_ > 0)) {
        return true;
    }
    const std::size_t clauses_before = clauses_.size();
    const std::size_t learnts_before = learnts_.size();
    const std::size_t heap_before = order_heap_.size();
    const int level = decision_level();
    const int bound = level != 0 ? lit_var(bt_labels_[level - 1]) : -1;

    remove_satisfied(learnts_, bound);
    if (simplify_originals_) {
        remove_satisfied(clauses_, bound);
    }
    const int mode = config_->preprocessor.mode;
    // Mode 2 preprocesses on each run that gets here, mode 1 once per do_solve(), which resets the
    // flag.
    if (preprocessor_ && (mode == 2 || (mode == 1 && !preprocessed_))) {
        preprocessed_ = true;
        if (!preprocessor_->boolean_preprocessing()) {
            if (unsat_level_ == -1) {
                unsat_level_ = preprocessor_->refuted_under(labels);
            }
            return false;
        }
    }
    if (level == 0) {
        order_heap_.filter(VarFilter{this});
        var_order_fresh_ = false;
    }
    simp_db_assigns_ = static_cast<std::int64_t>(trail_.size());
    // The allowance equals the size of the database: with 5000 and 1000 literals, 6000 propagated
    // literals must pass first, which keeps the cost of a sweep in proportion to the search.
    simp_db_props_ = static_cast<std::int64_t>(clauses_literals_ + learnts_literals_);

    if (log_enabled(2)) {
        // The preprocessor may add clauses: the differences can be negative.
        auto removed = [](std::size_t before, std::size_t after) {
            return static_cast<long long>(before) - static_cast<long long>(after);
        };
        log(2) << "simplified clause db (removed " << removed(clauses_before, clauses_.size())
               << " / " << clauses_before << " orig clauses, "
               << removed(learnts_before, learnts_.size()) << " / " << learnts_before << " learnt, "
               << removed(heap_before, order_heap_.size()) << " / " << heap_before << " vars)"
               << endlog;
    }
    logger_->show_interactive_progress();
    return true;
}

// Backtracks to the root and enqueues what the pending clauses imply there; search() propagates
// afterwards. Clauses see the units enqueued before them, so {x} followed by {~x} is found to be a
// conflict. Relies on a clause's last literal that is not false standing at position 0.
bool DpllSolver::add_pending_units() {
    cancel_until(0);
    for (Clause* c : pending_clauses_) {
        Clause& cl = *c;
        bool conflict = false;
        if (cl.size() == 0) {
            // An empty clause added during search.
            conflict = true;
        } else if (cl.size() == 1) {
            const lbool v = value(cl[0]);
            if (v.is_undef()) {
                // A root unit needs no reason for the search itself; the clause is recorded so
                // that the proof walk can find its premise.
                unchecked_enqueue(cl[0], proof_logging_ ? c : nullptr);
            } else if (v == l_False) {
                conflict = true;
            }
        } else {
            bool rest_false = true;
            for (std::uint32_t k = 1; k < cl.size() && rest_false; ++k) {
                rest_false = value(cl[k]) == l_False;
            }
            if (rest_false) {
                const lbool v = value(cl[0]);
                if (v.is_undef()) {
                    unchecked_enqueue(cl[0], c);
                } else if (v == l_False) {
                    conflict = true;
                }
            }
        }
        if (conflict) {
            build_toplevel_conflict_proof(c);
            // The conflict arose at the root with no label on the trail, so the refutation is
            // recorded for level 0.
            unsat_level_ = 0;
            pending_clauses_.clear();
            return false;
        }
    }
    pending_clauses_.clear();
    return true;
}

// The Luby sequence 1, 1, 2, 1, 1, 2, 4 and so on, counted from 1. Example: i = 5 finds k = 3, as
// 7 is the first 2^k - 1 not below 5, and goes on with 5 - 4 + 1 = 2, then 2 - 2 + 1 = 1, which
// returns 1. An i of 0 would map to itself and loop for ever.
int DpllSolver::luby(int i) {
    long long x = i;
    for (;;) {
        int k = 1;
        while (k < 31 && (1LL << k) - 1 < x) {
            ++k;
        }
        if ((1LL << k) - 1 == x) {
            return static_cast<int>(1LL << (k - 1));
        }
        x = x - (1LL << (k - 1)) + 1;
    }
}

// Resets the state of the call, then repeats search() with a new restart limit until there is an
// answer or a budget is spent. The early return for a standing refutation comes before the old
// proof is dropped, so get_unsat_proof() can still deliver it.
lbool DpllSolver::do_solve(const std::vector<Lit>& assumptions) {
    if (unsat_level_ >= 0) {
        // Unsatisfiable without any assumption: none is to blame.
        conflict_.clear();
        return l_False;
    }
    ++stats_.checks;
    open_lemmas_.clear();
    preprocessed_ = false;
    solved_since_push_ = true;
    model_.clear();
    conflict_.clear();
    if (unsat_proof_) {
        unsat_proof_->unref();
        unsat_proof_ = nullptr;
    }
    unsat_proof_simplified_ = false;
    assumptions_ = assumptions;
    if (preprocessor_) {
        // An assumed variable is never eliminated; one eliminated already
        // comes back.
        for (Lit p : assumptions_) {
            preprocessor_->set_frozen(lit_var(p), true);
        }
    }

    log(2) << SEPARATOR << endlog;
    logger_->show_interactive_progress();
    solve_conflicts_ = 0;
    solve_propagations_ = 0;
    solve_decisions_ = 0;
    log(2) << "searching (vars: " << order_heap_.size() << ", clauses: " << clauses_.size() << ")"
           << endlog;
    logger_->show_interactive_progress();

    const std::uint64_t n = clauses_.size();
    // Limits scale with the problem: 60000 clauses give a base of 60000, 1000000 learnt clauses
    // and an increment of 6000; 2000 clauses get the minimum values 3000, 50000 and 500.
    reduce_base_ = std::max<std::uint64_t>(3000, n);
    max_learnts_ = n / 3 > 999 ? (n / 3) * 50 : 50000;
    reduce_inc_ = std::max<std::uint64_t>(500, n / 10);

    const int initial = config_->restart_initial;
    switch (restart_strategy_) {
    case 0:
        restart_limit_ = initial;
        break;
    case 1:
    case 2:
        luby_index_ = 1;
        luby_unit_ = initial;
        restart_limit_ = initial;
        break;
    default:
        // Here restart_limit_ is no conflict count but the total that search() divides by the
        // number of conflicts, so it starts at 0 and is not reset between restarts.
        restart_limit_ = 0;
        lbd_queue_.buffer.do_clear(false);
        lbd_queue_.buffer.grow_to(100, 0);
        lbd_queue_.capacity = 100;
        lbd_queue_.count = lbd_queue_.head = lbd_queue_.tail = lbd_queue_.sum = 0;
        break;
    }

    lbool result;
    for (;;) {
        if (log_enabled(2)) {
            log(2) << "restarting (after " << solve_conflicts_ << " conflicts";
            if (restart_strategy_ == 2) {
                std::ostringstream agility;
                agility << std::setprecision(3) << agility_;
                *logger_ << loglevel(2) << ", with agility " << agility.str() << " and luby unit "
                         << luby_unit_;
            }
            *logger_ << ")" << endlog;
        }
        logger_->show_interactive_progress();
        result = search();
        switch (restart_strategy_) {
        case 0:
            restart_limit_ *= config_->restart_geometric_factor;
            break;
        case 2:
            // Many flips double the unit and so put restarts further apart; few flips halve it,
            // though not below the initial value. Doubling stops at INT_MAX instead of
            // overflowing.
            if (agility_ >= config_->agility_high) {
                luby_unit_ = luby_unit_ > INT_MAX / 2 ? INT_MAX : 2 * luby_unit_;
            } else if (agility_ <= config_->agility_low) {
                luby_unit_ = std::max(luby_unit_ / 2, initial);
            }
            // fall through
        case 1:
            ++luby_index_;
            // Uses the unit just adjusted. With unit 100, the limits run 100, 100, 200, 100 and so
            // on.
            restart_limit_ = static_cast<double>(luby_unit_) * luby(luby_index_);
            break;
        default:
            lbd_queue_.count = lbd_queue_.head = lbd_queue_.tail = lbd_queue_.sum = 0;
            break;
        }
        // search() returns l_Undef for a restart and for a spent budget alike, so the budget is
        // tested again to tell them apart.
        if ((limited_ && budget_exhausted()) || result != l_Undef) {
            break;
        }
    }

    log(1) << "" << flushlog;
    log(2) << SEPARATOR << endlog;

    if (result == l_True) {
        // Must run before the backtrack below, which takes the assignments away.
        build_model();
        if (config_->minimize_model && ghost_filter_) {
            minimize_model();
        }
        verify_model();
    }
    cancel_until(static_cast<unsigned>(bt_labels_.size()));
    return result;
}

// Without limits do_solve() loops until the result is l_True or l_False, so false here means
// unsatisfiable and not undecided.
bool DpllSolver::solve(const std::vector<Lit>& assumptions) {
    limited_ = false;
    conflict_budget_ = propagation_budget_ = decision_budget_ = 0;
    return do_solve(assumptions) == l_True;
}

bool DpllSolver::solve() {
    return solve(std::vector<Lit>());
}

// A limit of 0 leaves that resource unbounded, and three zeros make a complete solve. l_Undef
// reports that a budget ran out first.
lbool DpllSolver::solve_limited(const std::vector<Lit>& assumptions, std::uint64_t conflicts,
                                std::uint64_t propagations, std::uint64_t decisions) {
    conflict_budget_ = conflicts;
    propagation_budget_ = propagations;
    decision_budget_ = decisions;
    limited_ = conflicts != 0 || propagations != 0 || decisions != 0;
    return do_solve(assumptions);
}

} // namespace zent
