// Conflict analysis, clause learning and the final conflict of a failed
// assumption.
#include "zentrov/dpll/dpllsolver.h"

#include <algorithm>

#include "zentrov/proof/dpllproof.h"
#include "zentrov/utils/sortimpl.h"

#include <utility>

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_Error;
using dpll::lit_neg;
using dpll::lit_Undef;
using dpll::lit_var;
using dpll::outlits;
using proof::Proof;

namespace {

// The proof with one more reference, for a new holder.
Proof* shared(Proof* p) {
    if (p) {
        ++p->ref_count;
    }
    return p;
}

} // namespace

// Activities only matter relative to each other. Once one passes 1e100, all of them and the
// increment shrink by the same factor, so the order survives and the doubles cannot overflow. An
// activity of 3e100 becomes 3, and an increment of 1e98 becomes 0.01.
void DpllSolver::var_bump_activity(int v) {
    var_order_fresh_ = false;
    if ((activity_[v] += var_inc_) > 1e100) {
        for (double& a : activity_) {
            a *= 1e-100;
        }
        var_inc_ *= 1e-100;
    }
    // A queued variable has to move after its key changed; one outside the heap has no position to
    // repair.
    if (order_heap_.in_heap(v)) {
        order_heap_.decrease(v);
    }
}

// The same rescaling for clauses, with a lower limit because the activities are floats, which end
// near 3.4e38. The increment shrinks with them, or the next bump would outweigh all earlier ones.
void DpllSolver::cla_bump_activity(Clause* c) {
    const float a = c->activity() + static_cast<float>(cla_inc_);
    c->set_activity(a);
    if (a > 1e20f) {
        for (Clause* l : learnts_) {
            l->set_activity(l->activity() * 1e-20f);
        }
        cla_inc_ *= 1e-20;
    }
}

// Counts the distinct decision levels among the literals: levels 5, 5, 3 and 1 give 3. It reads
// level_, so the literals must still be assigned when it is called.
unsigned DpllSolver::compute_lbd(const Lit* lits, std::size_t n) {
    lbd_levels_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        lbd_levels_.insert(static_cast<std::uint32_t>(level_[lit_var(lits[i])]));
    }
    return static_cast<unsigned>(lbd_levels_.size());
}

// Turns a conflict into a learnt clause, goes back and enqueues the asserting literal. False means
// the clauses are unsatisfiable without any assumption, with unsat_level_ set to 0. Each return
// path releases confl, so the caller must not use it afterwards.
bool DpllSolver::backjump_and_learn(Clause* confl) {
    Clause& cc = *confl;
    const std::uint32_t n = cc.size();
    if (n > 0) {
        // The larger level of the first two literals is taken as the level of the conflict. At
        // decision level 7 with these literals at levels 2 and 4, the search first drops to level
        // 4, because analyze needs literals of the current level to resolve on.
        int m = level_[lit_var(cc[0])];
        if (n > 1 && level_[lit_var(cc[1])] > m) {
            m = level_[lit_var(cc[1])];
        }
        if (m < decision_level()) {
            cancel_until(static_cast<unsigned>(m));
            sortimpl::sort(cc.lits(), n, TheoryClauseLitLess(this, &trail_pos_));
            // The literals have just been permuted, so what was remembered for this clause no
            // longer fits.
            scan_hints_.erase(confl);
        }
    }
    ++stats_.conflicts;
    ++solve_conflicts_;

    // An empty clause is false whatever the assignment.
    if (decision_level() == 0 || n == 0) {
        build_toplevel_conflict_proof(confl);
        confl->release();
        unsat_level_ = 0;
        return false;
    }

    if (n == 1) {
        if (log_enabled(3)) {
            log(3) << "unit conflict, backtracking to level zero" << endlog;
        }
        // The single literal was falsified above level 0, as the root case has returned already.
        // Cancelling to 0 therefore unassigns it, and it can be enqueued as true.
        cancel_until(0);
        // Only a theory conflict has one literal; with proofs on, the list of
        // proof-only clauses keeps it alive as the reason.
        Clause* reason = proof_logging_ ? confl : nullptr;
        unchecked_enqueue(cc[0], reason);
        update_agility(cc[0]);
        confl->release();
        return true;
    }

    learnt_clause_.clear();
    int btlevel = 0;
    analyze(confl, learnt_clause_, btlevel);
    const unsigned lbd = compute_lbd(learnt_clause_.data(), learnt_clause_.size());

    // Gives a second bump to conflict-level variables whose learnt reason has a smaller LBD than
    // the new clause: with a new LBD of 5, a reason of LBD 3 qualifies. This must precede
    // cancel_until, while the reasons still belong to the conflict.
    if (config_->glucose_var_activity) {
        for (Lit q : last_level_lits_) {
            const Clause* r = reason_[lit_var(q)];
            if (r && r->lbd() < lbd) {
                var_bump_activity(lit_var(q));
            }
        }
        last_level_lits_.clear();
    }

    cancel_until(static_cast<unsigned>(btlevel));
    if (log_enabled(3)) {
        log(3) << "backtracking to level " << btlevel << endlog;
        log(3) << "learnt clause: " << outlits(learnt_clause_) << endlog;
    }
    if (restart_strategy_ == 3) {
        lbd_queue_.push(lbd);
        restart_limit_ += lbd;
    }

    // After the backjump the other literals of the clause are still false and only this one is
    // unassigned, so the clause implies it.
    const Lit asserting = learnt_clause_[0];
    if (proof_logging_) {
        Clause* c = new_clause(learnt_clause_, true, false);
        c->set_lbd(lbd);
        // A unit clause is still built when proofs are on, since it carries the proof of its
        // literal. It is not attached, having no second literal to watch.
        if (learnt_clause_.size() == 1) {
            proof_only_clauses_.push_back(c);
        } else {
            learnts_.push_back(c);
            attach_clause(c);
            cla_bump_activity(c);
        }
        unchecked_enqueue(asserting, c);
        store_proof(c, learnt_proof_);
        learnt_proof_ = nullptr;
    } else if (learnt_clause_.size() == 1) {
        if (allsat_mode_ && config_->allsat_minimize_model) {
            Clause* c = new_clause(learnt_clause_, true, false);
            learnts_.push_back(c);
            unchecked_enqueue(asserting, c);
        } else {
            unchecked_enqueue(asserting, nullptr);
        }
    } else {
        Clause* c = new_clause(learnt_clause_, true, false);
        c->set_lbd(lbd);
        learnts_.push_back(c);
        attach_clause(c);
        cla_bump_activity(c);
        unchecked_enqueue(asserting, c);
    }
    update_agility(asserting);
    // Scaling the increments spares a pass over all activities: with a factor above 1, later bumps
    // simply weigh more than earlier ones.
    var_inc_ *= config_->var_activity_factor;
    cla_inc_ *= config_->clause_activity_factor;
    confl->release();
    return true;
}

// Resolves the conflict backwards along the trail until one literal of the current level is left,
// the first unique implication point. path_count holds the marked literals of that level still to
// be resolved. With conflict literals at levels 5, 5 and 2 and current level 5, it starts at 2 and
// the level-2 literal goes straight to out. out must come in empty, because slot 0 is reserved for
// the asserting literal.
void DpllSolver::analyze(Clause* confl, std::vector<Lit>& out, int& btlevel) {
    out.push_back(lit_Error);
    btlevel = 0;
    // Literals false at level 0 can normally be dropped, since they never become true. Proofs have
    // to resolve them explicitly, and stored theory lemmas also keep them in view.
    const bool keep_root = proof_logging_ || config_->store_tlemmas;
    const bool glucose = config_->glucose_var_activity;
    const int current = decision_level();
    int path_count = 0;
    Lit p = lit_Undef;
    int index = static_cast<int>(trail_.size()) - 1;
    bool first = true;
    dpll::proof::BooleanResolutionChain* chain =
        proof_logging_ ? new dpll::proof::BooleanResolutionChain(shared(get_proof_of(confl)))
                       : nullptr;

    for (;;) {
        Clause& c = *confl;
        // A binary reason may hold its implied literal in second place. The loop below skips index
        // 0 for reasons, so the implied literal has to be moved there first.
        if (!first && c.size() == 2 && lit_var(c[0]) != lit_var(p)) {
            std::swap(c[0], c[1]);
        }
        if (c.learnt()) {
            cla_bump_activity(confl);
        }
        for (std::uint32_t j = first ? 0 : 1; j < c.size(); ++j) {
            const Lit q = c[j];
            const int v = lit_var(q);
            // The mark keeps a variable that occurs in several reasons from being counted or added
            // twice.
            if (seen_[v] == 0 && (level_[v] > 0 || keep_root)) {
                var_bump_activity(v);
                seen_[v] = 1;
                if (level_[v] >= current) {
                    ++path_count;
                    if (glucose && reason_[v] && reason_[v]->learnt()) {
                        last_level_lits_.push_back(q);
                    }
                } else {
                    out.push_back(q);
                    if (level_[v] > btlevel) {
                        btlevel = level_[v];
                    }
                }
            }
        }
        // The index is decremented even by the test that ends the loop, so the literal found is at
        // index + 1. Going down the trail resolves each literal only after the ones it helped to
        // imply.
        while (seen_[lit_var(trail_[index--])] == 0) {
        }
        p = trail_[index + 1];
        confl = reason_[lit_var(p)];
        // A theory reason is built only when it will be resolved with. At a count of 1, p is the
        // implication point itself and its reason is not needed.
        if (path_count > 1 && confl == lazy_reason_) {
            confl = get_theory_reason(p, true);
        }
        --path_count;
        seen_[lit_var(p)] = 0;
        if (path_count == 0) {
            break;
        }
        if (chain && confl) {
            chain->add_to_chain(p, shared(get_proof_of(confl)));
        }
        first = false;
    }
    out[0] = lit_neg(p);

    // Recursive minimisation: drop literals implied by the others.
    std::uint32_t levels = 0;
    bool has_root = false;
    for (std::size_t i = 1; i < out.size(); ++i) {
        const int l = level_[lit_var(out[i])];
        // A set of levels folded into 32 bits: levels 3 and 35 share bit 3. A collision only costs
        // lit_redundant a longer walk, as it can hide an early rejection but never prove a literal
        // redundant.
        levels |= 1u << (l & 31);
        has_root = has_root || l == 0;
    }
    bool allow_root = true;
    // With stored theory lemmas, a single unexplained theory implication on the root trail keeps
    // all level-0 literals in the clause.
    if (has_root && config_->store_tlemmas) {
        const std::size_t root_end = trail_lim_.empty() ? trail_.size() : trail_lim_[0];
        for (std::size_t i = 0; i < root_end && allow_root; ++i) {
            allow_root = reason_[lit_var(trail_[i])] != lazy_reason_;
        }
    }
    // With proofs on, this list also names the literals to resolve away, so it starts empty and
    // the kept literals join it only after the chain is built. Otherwise it starts with the whole
    // clause, so that all marks get cleared.
    if (proof_logging_) {
        analyze_toclear_.clear();
    } else {
        analyze_toclear_ = out;
    }
    std::size_t j = 1;
    for (std::size_t i = 1; i < out.size(); ++i) {
        const Lit q = out[i];
        const Clause* r = reason_[lit_var(q)];
        if (!r || r == lazy_reason_ || (!allow_root && level_[lit_var(q)] == 0) ||
            !lit_redundant(q, levels)) {
            out[j++] = q;
        }
    }
    max_literals_ += out.size();
    out.resize(j);
    tot_literals_ += j;

    if (chain) {
        // Resolve the removed literals away, latest first.
        const std::vector<int>& pos = trail_pos_;
        // Resolving on a literal brings in only literals assigned before it. Latest first
        // therefore lets one step per literal suffice.
        zent::sort(analyze_toclear_,
                   [&pos](Lit a, Lit b) { return pos[lit_var(a)] > pos[lit_var(b)]; });
        for (Lit l : analyze_toclear_) {
            const Clause* r = reason_[lit_var(l)];
            chain->add_to_chain((*r)[0], shared(get_proof_of(r)));
        }
        analyze_toclear_.insert(analyze_toclear_.end(), out.begin(), out.end());
    }

    // This step adds nothing to the resolution chain, so it runs only without proofs.
    if (config_->glucose_learnt_minimization && !proof_logging_ && out.size() <= 30) {
        minimize_with_binaries(out);
    }

    if (out.size() == 1) {
        btlevel = 0;
    } else {
        // The literal of the highest remaining level goes to slot 1, where it is watched beside
        // the asserting one. For levels 7, 2, 5, 3 the 2 and the 5 change places and btlevel
        // becomes 5. It is computed anew because minimisation may have removed the literal that
        // set it.
        std::size_t max_i = 1;
        for (std::size_t i = 2; i < out.size(); ++i) {
            if (level_[lit_var(out[i])] > level_[lit_var(out[max_i])]) {
                max_i = i;
            }
        }
        std::swap(out[1], out[max_i]);
        btlevel = level_[lit_var(out[1])];
    }
    // Later analyses rely on seen_ being all zero. Marks 1, 3 and 4 are undone through
    // analyze_toclear_, mark 2 through analyze_failed_.
    for (Lit l : analyze_toclear_) {
        seen_[lit_var(l)] = 0;
    }
    for (Lit l : analyze_failed_) {
        seen_[lit_var(l)] = 0;
    }
    analyze_failed_.clear();
    if (chain) {
        // Without steps the learnt clause is the conflict clause itself, so its proof is used
        // directly. The reference is taken before the chain that holds it is let go.
        if (chain->has_steps()) {
            learnt_proof_ = chain;
        } else {
            learnt_proof_ = shared(chain->first);
            chain->unref();
        }
    }
}

// Depth first through the reasons. A literal is marked 1 once every literal
// it rests on is marked or at level 0; the literals on the path to one that
// can never be marked (no reason, or a level outside the clause's) are marked
// 2, since no later test of this analysis can find them redundant.
bool DpllSolver::lit_redundant(Lit p, std::uint32_t abstract_levels) {
    analyze_stack_.clear();
    analyze_next_.clear();
    const std::size_t top = analyze_toclear_.size();
    Lit x = p;
    // Position 0 of a reason is the literal it implies, so the walk starts at 1. The two parallel
    // stacks keep each suspended literal and the position to resume at.
    std::uint32_t next = 1;
    for (;;) {
        Clause& c = *reason_[lit_var(x)];
        if (next == 1 && c.size() == 2 && lit_var(c[0]) != lit_var(x)) {
            std::swap(c[0], c[1]);
        }
        if (c.size() >= 2 && next < c.size()) {
            const Lit y = c[next++];
            const int v = lit_var(y);
            if (seen_[v] == 1 || (!proof_logging_ && level_[v] <= 0)) {
                continue;
            }
            const Clause* r = reason_[v];
            if (seen_[v] == 2 || !r || r == lazy_reason_ ||
                ((abstract_levels >> (level_[v] & 31)) & 1) == 0) {
                analyze_stack_.push_back(x);
                for (Lit f : analyze_stack_) {
                    if (f != p && seen_[lit_var(f)] == 0) {
                        seen_[lit_var(f)] = 2;
                        analyze_failed_.push_back(f);
                    }
                }
                // Without proofs, marks 1 set during a failed test stay: those literals are
                // implied by the clause whatever became of p, and later tests can build on them.
                if (proof_logging_) {
                    // The proof resolves exactly the literals of removed ones.
                    for (std::size_t k = top; k < analyze_toclear_.size(); ++k) {
                        seen_[lit_var(analyze_toclear_[k])] = 0;
                    }
                    analyze_toclear_.resize(top);
                }
                return false;
            }
            analyze_stack_.push_back(x);
            analyze_next_.push_back(next);
            x = y;
            next = 1;
            continue;
        }
        if (x != p) {
            seen_[lit_var(x)] = 1;
            analyze_toclear_.push_back(x);
        }
        if (analyze_stack_.empty()) {
            break;
        }
        x = analyze_stack_.back();
        next = analyze_next_.back();
        analyze_stack_.pop_back();
        analyze_next_.pop_back();
    }
    // p carried its mark before the test, so the walk did not list it, yet the proof has to
    // resolve it away too.
    if (proof_logging_) {
        analyze_toclear_.push_back(p);
    }
    return true;
}

// Uses binary clauses (out[0] or b): if out contains the negation of b, resolving the two removes
// that literal. Clause literals are false here, so b must be true. Wide clauses, with an LBD above
// 6, are skipped.
void DpllSolver::minimize_with_binaries(std::vector<Lit>& out) {
    if (compute_lbd(out.data(), out.size()) > 6) {
        return;
    }
    for (std::size_t i = 1; i < out.size(); ++i) {
        seen_[lit_var(out[i])] = 3;
        // Listed before the early return below, so that the marks are cleared even when nothing is
        // removed.
        analyze_toclear_.push_back(out[i]);
    }
    const Lit p = lit_neg(out[0]);
    std::size_t nb = 0;
    const ReallocVector<Watch>& ws = watches_[p];
    for (const Watch& w : ws) {
        if (w.binary()) {
            const Lit b = w.blocker;
            if (seen_[lit_var(b)] == 3 && value(b) == l_True) {
                // Changing the mark from 3 to 4 keeps a repeated binary clause from being counted
                // twice in nb.
                seen_[lit_var(b)] = 4;
                ++nb;
            }
        }
    }
    if (nb == 0) {
        return;
    }
    // Marked literals are swapped to the end and cut off, and i is stepped back to test the
    // literal swapped in. With b and c marked in a, b, c, d, b trades places with d, and the cut
    // to two leaves a, d.
    std::size_t last = out.size() - 1;
    for (std::size_t i = 1; i < out.size() - nb; ++i) {
        if (seen_[lit_var(out[i])] == 4) {
            std::swap(out[i], out[last]);
            --last;
            --i;
        }
    }
    out.resize(out.size() - nb);
}

// Collects in out the literal p and the negations of the assumptions it rests on, by following
// reasons down the trail to the first decision. Backtrack labels are left out of the result.
void DpllSolver::analyze_final(Lit p, std::vector<Lit>& out) {
    out.clear();
    out.push_back(p);
    if (decision_level() == 0) {
        return;
    }
    seen_[lit_var(p)] = 1;
    for (int i = static_cast<int>(trail_.size()) - 1; i >= trail_lim_[0]; --i) {
        const int x = lit_var(trail_[i]);
        if (seen_[x] == 0) {
            continue;
        }
        Clause* r = reason_[x];
        if (!r) {
            // Only assumptions are blamed: a learnt unit enqueued above the
            // root has no reason either, yet follows from the clauses.
            const bool assumed = std::any_of(assumptions_.begin(), assumptions_.end(),
                                             [x](Lit a) { return lit_var(a) == x; });
            if (assumed && bt_label_vars_.find(x) == bt_label_vars_.end()) {
                out.push_back(lit_neg(trail_[i]));
                if (proof_logging_) {
                    create_assumption_proof(trail_[i]);
                }
            }
        } else {
            if (r == lazy_reason_) {
                // Theory reasons are fetched from the top of the trail down to this literal, so
                // none above it is still unexplained when its own turn comes. Storing them in
                // reason_ avoids asking again.
                for (int k = static_cast<int>(trail_.size()) - 1; k > i; --k) {
                    const int y = lit_var(trail_[k]);
                    if (reason_[y] == lazy_reason_) {
                        reason_[y] = get_theory_reason(trail_[k], true);
                    }
                }
                r = get_theory_reason(trail_[i], true);
                reason_[x] = r;
            }
            Clause& c = *r;
            if (c.size() == 2 && lit_var(c[0]) != x) {
                std::swap(c[0], c[1]);
            }
            for (std::uint32_t k = 0; k < c.size(); ++k) {
                const int v = lit_var(c[k]);
                if (v != x && level_[v] > 0) {
                    seen_[v] = 1;
                }
            }
        }
        seen_[x] = 0;
    }
    // If p was assigned at level 0, the loop never reached it, and its mark has to be cleared
    // here.
    seen_[lit_var(p)] = 0;
}

} // namespace zent
