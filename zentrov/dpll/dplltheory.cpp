// The engine's side of the theory interplay: proxies of atoms, literals
// handed to the theory manager and its checks, clauses of theory conflicts
// and lazily explained implications, the order of literals in clauses built
// during search, the scoping of theory clauses by labels, and the lemmas that
// reach the search during it. Without a theory manager nothing reaches a
// theory, and each hand-over to it answers that nothing happened; lemmas then
// come from an all-SAT hook.
#include "zentrov/dpll/dpllsolver.h"

#include "zentrov/dpll/allsatmodelfoundhook.h"
#include "zentrov/dpll/dpllpreprocessor.h"
#include "zentrov/dpll/ghostfilter.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/proof/dpllproof.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/sortimpl.h"

#include <algorithm>

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_var;

bool DpllSolver::TheoryClauseLitLess::operator()(Lit a, Lit b) const {
    const lbool va = solver_->value(a);
    const lbool vb = solver_->value(b);
    const bool ua = va.is_undef();
    const bool ub = vb.is_undef();
    if (ua != ub) {
        return ua;
    }
    if (!ua && va != vb) {
        return false;
    }
    const int pa = (*trail_pos_)[lit_var(a)];
    const int pb = (*trail_pos_)[lit_var(b)];
    if (pa != pb) {
        return pa > pb;
    }
    return a < b;
}

namespace {

// A Boolean term that no connective or constant of the Boolean type heads.
bool is_theory_atom(const TermManager& tm, const Term* t) {
    const Symbol* s = t->get_symbol();
    if (s->get_output_type() != tm.get_bool_type()) {
        return false;
    }
    switch (tm.get_tag(s)) {
    case SymbolTag::TRUE:
    case SymbolTag::FALSE:
    case SymbolTag::AND:
    case SymbolTag::OR:
    case SymbolTag::NOT:
    case SymbolTag::IFF:
        return false;
    default:
        return true;
    }
}

} // namespace

bool DpllSolver::make_proxy(const Term* t, int& var) {
    auto it = term_vars_.find(t);
    if (it != term_vars_.end()) {
        var = it->second;
        return false;
    }
    const int v = new_var();
    if (preprocessor_) {
        // Atoms the theories see must keep their variables.
        preprocessor_->set_frozen(v, term_manager_ && theory_manager_ &&
                                         is_theory_atom(*term_manager_, t) &&
                                         !term_manager_->is_constant(t->get_symbol()));
    }
    bind_proxy(t, v);
    var = v;
    if (log_enabled(4)) {
        log(4) << "proxied term: " << outshallowterm{term_manager_, t} << ", with var: " << v
               << endlog;
    }
    if (theory_manager_) {
        try {
            theory_manager_->tell_atom(t, v);
        } catch (...) {
            // A refused atom gets no variable, so that it is refused again
            // rather than decided as a plain Boolean.
            unproxy(v);
            pop_var();
            throw;
        }
    }
    return true;
}

void DpllSolver::bind_proxy(const Term* t, int v) {
    const std::size_t need = static_cast<std::size_t>(v) + 1;
    if (var_terms_.size() < need) {
        var_terms_.resize(std::max(need, 2 * var_terms_.size()), nullptr);
    }
    var_terms_[v] = t;
    term_vars_.insert(std::make_pair(t, v));
}

int DpllSolver::proxy_for_term(const Term* t) const {
    auto it = term_vars_.find(t);
    return it == term_vars_.end() ? -1 : it->second;
}

void DpllSolver::unproxy(int var) {
    if (static_cast<std::size_t>(var) < var_terms_.size() && var_terms_[var]) {
        term_vars_.erase(var_terms_[var]);
        var_terms_[var] = nullptr;
    }
}

void DpllSolver::set_theory_manager(TheoryManager* manager) {
    theory_manager_ = manager;
    theory_head_ = 0;
    theory_head_stack_.assign(static_cast<std::size_t>(decision_level()) + 1, 0);
    bt_theory_marks_.assign(bt_labels_.size(), 0);
}

void DpllSolver::check_theory(bool approximate) {
    if (!theory_manager_) {
        return;
    }
    // Told literals may make the theories propagate: the end is read anew.
    for (std::uint64_t p = theory_head_; p < trail_.size(); ++p) {
        const Lit l = trail_[p];
        if (theory_manager_->is_theory_var(lit_var(l))) {
            theory_manager_->do_assume(l, true);
        }
    }
    theory_head_ = trail_.size();
    if (approximate) {
        theory_manager_->check_approx();
    } else {
        theory_manager_->check_complete();
    }
}

namespace {

// The marks and heads are pushed as the theory head stands, and the head never passes below
// one without lowering it: each stack ascends, and the entries above a limit are a top run.
void limit_top_run(std::vector<std::uint64_t>& stack, std::uint64_t limit) {
    for (std::size_t i = stack.size(); i-- > 0 && stack[i] > limit;) {
        stack[i] = limit;
    }
}

} // namespace

void DpllSolver::limit_theory_head(std::uint64_t head) {
    theory_head_ = std::min(theory_head_, head);
    limit_top_run(bt_theory_marks_, theory_head_);
}

void DpllSolver::retell_theories_from(std::uint64_t position) {
    limit_theory_head(position);
    limit_top_run(theory_head_stack_, position);
}

void DpllSolver::to_theory_clause(std::vector<Lit>& set, std::size_t first) {
    if (!bt_labels_.empty()) {
        const int scope = scoping_label(set);
        if (scope >= 0) {
            set.push_back(bt_labels_[scope]);
        }
    }
    zent::sort(set, TheoryClauseLitLess(this, &trail_pos_));
    std::size_t j = first;
    for (std::size_t i = first; i < set.size(); ++i) {
        const Lit l = lit_neg(set[i]);
        if (j == 0 || set[j - 1] != l) {
            set[j++] = l;
        }
    }
    set.resize(j);
}

Clause* DpllSolver::new_theory_clause(const std::vector<Lit>& lits) {
    return new_clause(lits, true, true);
}

void DpllSolver::learn_theory_clause(Clause* c) {
    learnts_.push_back(c);
    attach_clause(c);
    cla_bump_activity(c);
    ++learnt_tlemmas_;
}

Clause* DpllSolver::get_theory_conflict() {
    std::vector<Lit> set;
    theory_manager_->get_conflict(set);
    // A conflict is a set of true literals: one that is not (a solver kept
    // a literal the search undid) would be learnt as a false clause.
    for (const Lit l : set) {
        if (lit_var(l) >= num_vars() || value(l) != l_True) {
            throw Exception("the theories gave a conflict with a literal that is not true: ")
                << dpll::outlit{l};
        }
    }
    to_theory_clause(set, 0);
    Clause* c = new_theory_clause(set);
    c->set_lbd(set.empty() ? 0 : std::min(compute_lbd(set.data(), set.size()), 255u));
    if (set.size() > 1) {
        c->acquire();
        learn_theory_clause(c);
    } else if (proof_logging_) {
        c->acquire();
        proof_only_clauses_.push_back(c);
    }
    if (config_->store_tlemmas) {
        c->acquire();
        stored_tlemmas_.push_back(c);
    }
    if (proof_logging_) {
        c->acquire();
        store_proof(c, new dpll::proof::TheoryLemma(c, theory_manager_->get_conflict_proof()));
    }
    ++stats_.theory_conflicts;
    return c;
}

Clause* DpllSolver::get_theory_reason(Lit p, bool required) {
    std::vector<Lit> set;
    if (!theory_manager_ || !theory_manager_->get_explanation(p, required, set)) {
        if (required) {
            throw Exception("the theories gave no explanation of the implied literal ")
                << dpll::outlit{p};
        }
        return nullptr;
    }
    set.push_back(p);
    // p comes first: it is unassigned, or the latest of the set.
    to_theory_clause(set, 1);
    Clause* c = new_theory_clause(set);
    lbd_levels_.clear();
    const int first = level_[lit_var(set[0])];
    lbd_levels_.insert(static_cast<std::uint32_t>(first < 0 ? decision_level() : first));
    for (std::size_t i = 1; i < set.size(); ++i) {
        lbd_levels_.insert(static_cast<std::uint32_t>(level_[lit_var(set[i])]));
    }
    c->set_lbd(std::min(static_cast<unsigned>(lbd_levels_.size()), 255u));
    if (set.size() > 1) {
        learn_theory_clause(c);
    } else {
        // Nothing to watch: kept with the learnt clauses, unattached.
        learnts_.push_back(c);
    }
    if (proof_logging_) {
        c->acquire();
        store_proof(c, new dpll::proof::TheoryLemma(c, theory_manager_->get_implied_proof(p)));
    }
    if (config_->store_tlemmas) {
        c->acquire();
        stored_tlemmas_.push_back(c);
    }
    return c;
}

bool DpllSolver::enqueue_theory_implications() {
    if (!theory_manager_ ||
        decision_level() < static_cast<int>(assumptions_.size() + bt_labels_.size())) {
        return false;
    }
    bool any = false;
    for (Lit p = theory_manager_->get_next_implied(); p != dpll::lit_Undef;
         p = theory_manager_->get_next_implied()) {
        any = true;
        Clause* reason = get_theory_reason(p, false);
        unchecked_enqueue(p, reason ? reason : lazy_reason_);
        ++stats_.theory_propagations;
    }
    return any;
}

bool DpllSolver::all_false_after_first(const std::vector<Lit>& lits) const {
    for (std::size_t k = 1; k < lits.size(); ++k) {
        if (value(lits[k]) != l_False) {
            return false;
        }
    }
    return true;
}

int DpllSolver::scoping_label(const std::vector<Lit>& lits) const {
    int g = 0;
    for (Lit l : lits) {
        if (l >= 0 && lit_var(l) > g) {
            g = lit_var(l);
        }
    }
    for (int i = static_cast<int>(bt_labels_.size()) - 1; i >= 0; --i) {
        if (lit_var(bt_labels_[i]) < g) {
            return i;
        }
    }
    return -1;
}

bool DpllSolver::pending_theory_lemmas() {
    if (theory_manager_ && theory_manager_->has_lemmas()) {
        return true;
    }
    return allsat_hook_ && allsat_hook_->has_new_clauses();
}

unsigned DpllSolver::next_theory_lemma(std::vector<Lit>& lits, bool& ghost_tracked,
                                       bool& permanent) {
    // Asked again so that the manager fetches from the solver that has one.
    if (theory_manager_ && theory_manager_->has_lemmas()) {
        return theory_manager_->get_lemma(lits, ghost_tracked, permanent);
    }
    std::vector<TheoryLit> tlits;
    allsat_hook_->get_new_clause(tlits);
    lits.clear();
    for (TheoryLit t : tlits) {
        int var = -1;
        make_proxy(t.get_term(), var);
        lits.push_back(dpll::make_lit(var, t.is_negated()));
    }
    ghost_tracked = true;
    permanent = false;
    return 0;
}

void DpllSolver::decide_open_lemma_atoms(const std::vector<Lit>& lits) {
    // A lemma no literal satisfies, with two open literals or more and none
    // of them a decision, stays open: neither the search nor propagation
    // assigns them. One of them becomes a decision; the others then follow
    // by propagation.
    int open = 0;
    int first = -1;
    for (Lit l : lits) {
        if (value(l) == l_True) {
            return;
        }
        if (value(l).is_undef()) {
            const int v = lit_var(l);
            if (decision_[v] != 0) {
                return;
            }
            first = first < 0 ? v : first;
            ++open;
        }
    }
    if (open < 2) {
        return;
    }
    // The first time the lemma is only noted: the combination of theories
    // may still decide its atoms. Made again, it would come back without end.
    std::vector<Lit> key(lits);
    std::sort(key.begin(), key.end());
    if (open_lemmas_.insert(std::move(key)).second) {
        return;
    }
    if (log_enabled(3)) {
        log(3) << "open lemma made again: var " << first << " becomes a decision" << endlog;
    }
    set_decision_var(first, true);
}

lbool DpllSolver::add_theory_lemmas() {
    const int labels = static_cast<int>(bt_labels_.size());
    if ((!theory_manager_ && !allsat_hook_) || decision_level() < labels) {
        return l_Undef;
    }
    lbool result = l_Undef;
    int ghost_level = -1;
    std::vector<Clause*> conflicts;
    std::vector<Lit> lits;
    while (pending_theory_lemmas()) {
        bool ghost_tracked = true;
        bool permanent = true;
        const unsigned index = next_theory_lemma(lits, ghost_tracked, permanent);
        if (labels != 0) {
            if (ghost_tracked && ghost_filter_) {
                lits.push_back(lit_neg(bt_labels_.back()));
            } else {
                const int scope = scoping_label(lits);
                if (scope >= 0) {
                    lits.push_back(lit_neg(bt_labels_[scope]));
                }
            }
        }
        zent::sort(lits, TheoryClauseLitLess(this, &trail_pos_));
        // Asked before the clause exists: a theory that refuses the proof
        // leaves nothing behind.
        dpll::proof::TheoryProof* lemma_proof =
            proof_logging_ && index != 0 ? theory_manager_->get_lemma_proof(index) : nullptr;
        Clause* c = new_clause(lits, !permanent, true);
        if (index != 0) {
            tlemma_ids_[c->id()] = index;
        }
        if (log_enabled(3)) {
            log(3) << "adding theory lemma: " << *c << endlog;
        }
        if (proof_logging_) {
            c->acquire();
            if (index != 0) {
                store_proof(c, new dpll::proof::TheoryLemma(c, lemma_proof));
            } else {
                store_proof(c, new proof::AllSatNewClause(c));
            }
        }
        if (config_->ghost_filtering && ghost_filter_ && !lits.empty()) {
            bool stopped = false;
            int last_ghost = -1;
            for (Lit l : lits) {
                if (value(l) != l_True) {
                    continue;
                }
                if (!ghost_filter_->is_ghost(l, false)) {
                    stopped = true;
                    break;
                }
                last_ghost = lit_var(l);
            }
            if (!stopped && last_ghost >= 0) {
                const int level = level_[last_ghost];
                if (ghost_level == -1 || level <= ghost_level) {
                    ghost_level = std::max(level - 1, 0);
                }
            }
        }
        (permanent ? clauses_ : learnts_).push_back(c);
        if (permanent && preprocessor_) {
            preprocessor_->tell_clause(c);
        }
        if (ghost_tracked && ghost_filter_) {
            ghost_filter_->tell_clause(c);
            restore_ghosts();
        }
        if (config_->store_tlemmas) {
            if (permanent && preprocessor_) {
                // The preprocessor may strengthen the clause in place by
                // problem clauses: the stored one stays the theory's own.
                stored_tlemmas_.push_back(dpll::Clause_new(false, c->id(), lits, false, true));
            } else {
                c->acquire();
                stored_tlemmas_.push_back(c);
            }
        }

        // Empty, or false at the root: unsatisfiable outright. An empty
        // lemma is never read past its end.
        const bool refuted =
            lits.empty() || (lits.size() >= 2 && value(lits[0]) == l_False &&
                             level_[lit_var(lits[0])] == 0 && all_false_after_first(lits));
        if (refuted) {
            if (!lits.empty() && log_enabled(3)) {
                log(3) << "conflict lemma!" << endlog;
            }
            if (lits.size() >= 2) {
                attach_clause(c);
            }
            cancel_until(0);
            build_toplevel_conflict_proof(c);
            unsat_level_ = 0;
            result = l_False;
            conflicts.clear();
            break;
        }
        if (lits.size() == 1) {
            if (log_enabled(3)) {
                log(3) << "unit lemma, backtracking to level zero" << endlog;
            }
            pending_clauses_.push_back(c);
            result = l_True;
            continue;
        }
        attach_clause(c);
        result = l_True;
        decide_open_lemma_atoms(lits);
        const bool rest_false = all_false_after_first(lits);
        const lbool v0 = value(lits[0]);
        if (v0.is_undef()) {
            if (rest_false) {
                unchecked_enqueue(lits[0], c);
            }
        } else if (v0 == l_False && rest_false) {
            if (log_enabled(3)) {
                log(3) << "conflict lemma!" << endlog;
            }
            conflicts.push_back(c);
        }
    }

    if (!conflicts.empty()) {
        // The conflict whose second literal is the oldest decides the backjump.
        Clause* best = conflicts[0];
        for (Clause* c : conflicts) {
            if (level_[lit_var((*c)[1])] < level_[lit_var((*best)[1])]) {
                best = c;
            }
        }
        const int l0 = level_[lit_var((*best)[0])];
        const int l1 = level_[lit_var((*best)[1])];
        if (l0 != l1) {
            if (log_enabled(3)) {
                log(3) << "backtracking to level " << l1 << endlog;
            }
            cancel_until(static_cast<unsigned>(l1));
            unchecked_enqueue((*best)[0], best);
        } else {
            const int t = l1 - 1;
            if (t < 0 || t < labels) {
                analyze_final((*best)[0], conflict_);
                build_toplevel_conflict_proof(best);
                unsat_level_ = l0;
                return l_False;
            }
            if (log_enabled(3)) {
                log(3) << "backtracking to level " << t << endlog;
            }
            cancel_until(static_cast<unsigned>(t));
        }
    }
    const int repolarised = theory_manager_ ? theory_manager_->take_repolarised_level() : -1;
    if (repolarised != -1 && (ghost_level == -1 || repolarised < ghost_level)) {
        ghost_level = repolarised;
    }
    if (ghost_level != -1 && ghost_level < decision_level()) {
        cancel_until(static_cast<unsigned>(ghost_level));
    }
    // Re-elimination takes the search back to the labels and may bring
    // variables back: the assignment is no longer a model.
    const bool reappeared = preprocessor_ && preprocessor_->has_reappeared_vars();
    if (!handle_reappeared_vars()) {
        return l_False;
    }
    if (reappeared && result == l_Undef) {
        result = l_True;
    }
    const std::uint64_t n = clauses_.size();
    max_learnts_ = std::max<std::uint64_t>(max_learnts_, n / 3 > 999 ? (n / 3) * 50 : 50000);
    return result;
}

bool DpllSolver::handle_reappeared_vars() {
    if (!preprocessor_ || !preprocessor_->has_reappeared_vars()) {
        return true;
    }
    const unsigned labels = static_cast<unsigned>(bt_labels_.size());
    if (static_cast<unsigned>(decision_level()) > labels) {
        cancel_until(labels);
    }
    preprocessor_->forget_refutation();
    bool ok = preprocessor_->add_engine_pending_units() && preprocessor_->repropagate();
    if (ok) {
        preprocessor_->mark_satisfied_clauses_as_dropped();
        preprocessor_->occurrences().clean_all();
        ok = preprocessor_->perform_reelimination();
    }
    preprocessor_->clean_solver_database();
    if (!ok && unsat_level_ == -1) {
        unsat_level_ = preprocessor_->refuted_under(static_cast<int>(labels));
    }
    return ok;
}

} // namespace zent
