// Conflicts, implied literals with their reasons, and lemmas of the
// linear-arithmetic theory solver.
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/la/lasolverinterface.h"
#include "zentrov/theory/la/lazproof.h"

namespace zent {

// Turns constraint ids into literals appended to out. An id that stands for an equality from
// another theory is replaced by the literals that explain the equality, if it can explain itself;
// any other id gives its own literal. When this returns false, out and *p are half built and the
// caller has to discard them.
bool LaSolverInterface::ids_to_lits(const std::vector<int>& ids, std::vector<TheoryLit>& out,
                                    proof::Proof** p, std::size_t limit) {
    const bool proofs = p != nullptr && config_->parent->parent->proof_generation;
    proof::TheoryCombinationChain* chain = nullptr;
    for (int id : ids) {
        const TheoryLit lit = term_mapper_.constraint_to_lit(id);
        auto iface = iface_eqs_.find(id);
        bool explained = false;
        if (iface != iface_eqs_.end()) {
            dpll::proof::TheoryProof* eq_proof = nullptr;
            explained = iface->second->explain(out, proofs ? &eq_proof : nullptr);
            if (explained && proofs) {
                if (!chain) {
                    // Made at the first explained equality and not before, so an unchanged *p
                    // tells get_explanation that no chain exists.
                    chain =
                        new proof::TheoryCombinationChain(new dpll::proof::TheoryProof(this, *p));
                    *p = chain;
                }
                chain->add_to_chain(iface->second->new_copy(), eq_proof);
            } else if (eq_proof) {
                // No chain took this proof, so its reference is given back here.
                eq_proof->unref();
            }
        }
        if (!explained) {
            out.push_back(lit);
        }
        // Tested after a whole id is expanded: with limit 3, two literals and an explanation of
        // four give six, and the call fails. Exactly three still pass.
        if (out.size() > limit) {
            return false;
        }
    }
    return true;
}

void LaSolverInterface::get_conflict(std::vector<TheoryLit>& out) {
    release_current_proof();
    const bool proofs = config_->parent->parent->proof_generation;
    // Such an equality simplified to false and never became a constraint, so its explanation alone
    // is the conflict. Clearing it lets check run again.
    if (false_iface_eq_) {
        dpll::proof::TheoryProof* p = nullptr;
        false_iface_eq_->explain(out, proofs ? &p : nullptr);
        false_iface_eq_->destroy();
        false_iface_eq_ = nullptr;
        current_proof_ = p;
        return;
    }
    std::vector<int> ids;
    if (laz_ && laz_->get_conflict(ids)) {
        if (proofs) {
            current_proof_ = laz_->get_conflict_proof();
        }
    } else {
        // The swap takes the ids out of the simplex's own set without a copy.
        ids.swap(solver_->get_conflict_set());
        if (proofs) {
            current_proof_ = solver_->get_conflict_proof();
        }
    }
    out.clear();
    out.reserve(ids.size());
    // The limit is the largest size_t, so the result cannot be false and is ignored.
    ids_to_lits(ids, out, proofs ? &current_proof_ : nullptr, static_cast<std::size_t>(-1));
    Logger& l = log(4) << "get_conflict("
                       << "Q"
                       << "): ";
    for (TheoryLit lit : out) {
        l << outtlit{term_manager_, lit} << " ";
    }
    l << endlog;
}

proof::Proof* LaSolverInterface::get_conflict_proof() {
    if (current_proof_) {
        ++current_proof_->ref_count;
    }
    return current_proof_;
}

// Walks the simplex's implication list one entry per call; next is a reference, so the position
// lives in the simplex. last_implied_ records the constraint whose reason get_explanation may
// still fetch.
TheoryLit LaSolverInterface::get_next_implied() {
    std::size_t& next = solver_->next_implication();
    if (next < solver_->num_implications()) {
        const int c = solver_->get_implications()[next].first;
        ++next;
        last_implied_ = c;
        if (c == 0) {
            return tlit_Undef;
        }
        const TheoryLit l = term_mapper_.constraint_to_lit(c);
        log(4) << "get_next_implied: " << outtlit{term_manager_, l} << endlog;
        return l;
    }
    last_implied_ = 0;
    return tlit_Undef;
}

// Gives the reason of an implied literal, fetched on first demand and cached in explanations_. A
// reason that is too long is refused unless required, but stays cached, so a later call with
// required set can still answer.
bool LaSolverInterface::get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out) {
    const int c = term_mapper_.lit_to_constraint(lit);
    if (c != last_implied_ && explanations_.find(c) == explanations_.end()) {
        throw error("no explanation for an implied literal");
    }
    Expl& expl = explanations_[c];
    const bool proofs = config_->parent->parent->proof_generation;
    if (c == last_implied_) {
        // The simplex hands a reason out once.
        last_implied_ = 0;
        expl.ids.clear();
        solver_->get_explanation(expl.ids, c);
        if (proofs) {
            if (expl.proof) {
                expl.proof->unref();
            }
            expl.proof = solver_->get_implication_proof(c);
        }
    }
    const std::size_t threshold = config_->lazy_expl_threshold;
    // This cheap test spares the expansion. ids_to_lits gets the same threshold, because explained
    // interface equalities can make a short list of ids long.
    if (!required && expl.ids.size() > threshold) {
        return false;
    }
    out.clear();
    out.reserve(expl.ids.size());
    release_current_proof();
    proof::Proof* p = expl.proof;
    if (p) {
        // An extra reference for the chain that ids_to_lits may build over p; the one held by expl
        // is not touched.
        ++p->ref_count;
    }
    const bool complete = ids_to_lits(expl.ids, out, proofs ? &p : nullptr,
                                      required ? static_cast<std::size_t>(-1) : threshold);
    if (!complete) {
        // The chain built so far goes; the stored proof keeps its reference.
        if (p) {
            p->unref();
        }
        return false;
    }
    if (p != expl.proof) {
        // A chain over the stored proof replaces it.
        expl.proof->unref();
        expl.proof = p;
    } else if (p) {
        // No chain was built, so the extra reference goes back.
        p->unref();
    }
    return true;
}

// The caller gets a reference of its own, or null when no proof is stored.
proof::Proof* LaSolverInterface::get_implied_proof(TheoryLit lit) {
    Expl& expl = explanations_[term_mapper_.lit_to_constraint(lit)];
    if (expl.proof) {
        ++expl.proof->ref_count;
    }
    return expl.proof;
}

// May also fetch a branch-and-bound clause into bb_clause_, and get_lemma relies on finding it
// there. Splits and unit lemmas are reported after a consistent check, a waiting clause at any
// time.
bool LaSolverInterface::has_lemmas() {
    if (last_check_sat_ && (!eqs_to_split_.empty() || !unit_lemmas_.empty())) {
        return true;
    }
    if (!bb_clause_.empty()) {
        return true;
    }
    return laz_ && laz_->get_branch_and_bound_clause(bb_clause_, nullptr);
}

// Hands out one lemma per call: the branch clause first, then unit lemmas, then equality splits.
// Call it when has_lemmas is true, since the last step pops eqs_to_split_ without testing for an
// empty list.
TheorySolver::LemmaResult LaSolverInterface::get_lemma(std::vector<TheoryLit>& out) {
    release_current_proof();
    const bool proofs = config_->parent->parent->proof_generation;
    out.clear();
    if (!bb_clause_.empty()) {
        for (const Term* t : bb_clause_) {
            if (t->get_symbol() == term_manager_->get_not_symbol()) {
                out.push_back(TheoryLit(t->get_child(0), true));
            } else {
                out.push_back(TheoryLit(t));
            }
        }
        if (proofs) {
            current_proof_ = new laz::LaZBBLemma(out[0], out.size() > 1 ? out[1] : tlit_Undef,
                                                 out.size() > 2 ? out[2] : tlit_Undef);
        }
        LemmaResult r{const_cast<Term*>(bb_clause_[0]),
                      LEMMA_GHOST_TRACKED | LEMMA_NO_SCAN | LEMMA_SAME_GROUPS,
                      out.size() == 3 ? out[0].get_term() : nullptr};
        bb_clause_.clear();
        return r;
    }
    if (!unit_lemmas_.empty()) {
        const TheoryLit l = unit_lemmas_.back();
        unit_lemmas_.pop_back();
        out.push_back(l);
        if (proofs) {
            current_proof_ = new la::LaUnitLemma(l);
        }
        return LemmaResult{const_cast<Term*>(l.get_term()), 0, nullptr};
    }
    const Term* e = eqs_to_split_.pop_back();
    ++num_eq_splits_;
    const Term* a = e->get_child(0);
    const Term* b = e->get_child(1);
    // The split of x = 3 is the clause x = 3, not x <= 3, not 3 <= x: once the equality is false,
    // one of the bounds must fail. Simplification is off so that both atoms keep a and b as their
    // direct children, which implied_split_atoms needs to rebuild one from the other.
    const bool simplify = term_manager_->is_simplification_enabled();
    term_manager_->enable_simplifications(false);
    const Term* ab = term_manager_->make_leq(a, b);
    const Term* ba = term_manager_->make_leq(b, a);
    term_manager_->enable_simplifications(simplify);
    for (const Term* atom : {ab, ba}) {
        if (term_mapper_.lit_to_constraint(TheoryLit(atom)) == 0) {
            // An atom without a constraint was not known before this split. Its split_info_ entry
            // holds the address of the equality instead of flags; the SPLIT bit, clear in an
            // address, tells the two uses apart.
            split_atoms_.insert(TheoryLit(atom));
            split_info_[atom] = reinterpret_cast<SplitInfo>(e);
        }
    }
    out.push_back(TheoryLit(e));
    out.push_back(TheoryLit(ab, true));
    out.push_back(TheoryLit(ba, true));
    if (proofs) {
        current_proof_ = new la::LaEqSplitLemma(e, ab, ba);
    }
    return LemmaResult{const_cast<Term*>(e),
                       LEMMA_GHOST_TRACKED | LEMMA_NO_SCAN | LEMMA_DECISION_DEP | LEMMA_SAME_GROUPS,
                       e};
}

// Passes its reference on to the caller, unlike get_conflict_proof, so a second call gives null.
proof::Proof* LaSolverInterface::get_lemma_proof(void*) {
    proof::Proof* p = current_proof_;
    current_proof_ = nullptr;
    return p;
}

// Puts a split equality back on the list that get_lemma took it from. A null key, or a term that
// is no split equality, changes nothing.
void LaSolverInterface::retract_lemma(void* key) {
    const Term* t = static_cast<const Term*>(key);
    auto split = t ? split_info_.find(t) : split_info_.end();
    if (split != split_info_.end() && (split->second & SPLIT)) {
        eqs_to_split_.push_back(t);
    }
}

} // namespace zent
