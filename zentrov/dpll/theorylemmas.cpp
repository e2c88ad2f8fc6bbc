// What the solvers found after a check: conflicts, implied literals with
// their lazily built explanations, lemmas with their ids, the proofs of all
// of these, and the debugging dump of theory lemmas.
#include "zentrov/dpll/theorymanager.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/preprocess/polaritychecker.h"
#include "zentrov/printer/smtlibprinter.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/cardinalitychecker.h"
#include "zentrov/utils/textfile.h"
#include "zentrov/utils/varsetter.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

namespace zent {

using dpll::Lit;
using dpll::lit_sign;
using dpll::lit_Undef;
using dpll::lit_var;
using dpll::make_lit;

// Looks up the variable of the term and keeps the sign. A term that has no variable is an error
// here; none is made for it.
Lit TheoryManager::to_lit(TheoryLit l) const {
    // A solver that lost the literal of an explanation: an internal fault,
    // reported rather than followed.
    if (l.get_term() == nullptr) {
        throw error("theory literal without a term");
    }
    const int v = dpll_->proxy_for_term(l.get_term());
    if (v < 0) {
        throw error("theory literal without an engine variable: ") << outtlit{term_manager_, l};
    }
    return make_lit(v, l.is_negated());
}

// The inverse of to_lit. A variable beyond the table gets a null term, which to_lit would refuse.
TheoryLit TheoryManager::to_tlit(Lit l) const {
    const std::vector<const Term*>& terms = dpll_->get_var_terms();
    const std::size_t v = static_cast<std::size_t>(lit_var(l));
    return TheoryLit(v < terms.size() ? terms[v] : nullptr, lit_sign(l));
}

// Valid only between a failed assume or check, which sets conflict_solver_, and the next
// cancel_until, which puts it back to -1. The literals keep the solver's order and signs.
void TheoryManager::get_conflict(std::vector<Lit>& out) {
    tlits_.clear();
    solvers_[conflict_solver_]->get_conflict(tlits_);
    out.clear();
    out.reserve(tlits_.size());
    for (TheoryLit l : tlits_) {
        out.push_back(to_lit(l));
    }
    Logger& line = log(1) << "Conflict: ";
    for (std::size_t i = 0; i < out.size(); ++i) {
        line << (i == 0 ? "" : " ") << (lit_sign(out[i]) ? "~" : "") << lit_var(out[i]);
    }
    line << " .." << endlog;
    if (config_->parent->debug.dump_theory_lemmas) {
        dump_tlemma(tlit_Undef, tlits_, false);
    }
}

// Needs conflict_solver_ as get_conflict does, so it must also come before backtracking.
dpll::proof::TheoryProof* TheoryManager::get_conflict_proof() {
    TheorySolver* s = solvers_[conflict_solver_].get();
    return new dpll::proof::TheoryProof(s, s->get_conflict_proof());
}

// Yields one literal per call, asking the enabled solvers in index order. The cursor moves on only
// when a solver has no more to give, and check() sets it back to the first one.
Lit TheoryManager::get_next_implied() {
    while (implied_cursor_ < static_cast<std::size_t>(NUM_SOLVERS)) {
        const std::size_t i = implied_cursor_;
        if (!enabled_[i]) {
            ++implied_cursor_;
            continue;
        }
        const TheoryLit t = solvers_[i]->get_next_implied();
        if (t == tlit_Undef) {
            ++implied_cursor_;
            continue;
        }
        const Lit l = to_lit(t);
        // Already assigned, true or false: dropped, and the same solver is asked again because the
        // cursor stays.
        if (!dpll_->value(l).is_undef()) {
            continue;
        }
        if (dpll_->level(lit_var(l)) != 0 && filtered(l, t.get_term())) {
            continue;
        }
        ++stats_[i].implications;
        // Explanations and proofs are built later and find their solver through this entry. The
        // key includes the sign, so the negated literal is not found by it.
        implied_by_[t] = static_cast<int>(i);
        return l;
    }
    return lit_Undef;
}

namespace {

int implying_solver(const hsh::HashMap<TheoryLit, int>& implied_by, TheoryLit l,
                    const TermManager* tm) {
    auto it = implied_by.find(l);
    if (it == implied_by.end()) {
        throw TheoryManager::error("no theory implied the literal ") << outtlit{tm, l};
    }
    return it->second;
}

} // namespace

// Works only for literals that get_next_implied handed out. When the solver answers false, out
// keeps its old content and no explanation is counted.
bool TheoryManager::get_explanation(Lit lit, bool required, std::vector<Lit>& out) {
    const TheoryLit l = to_tlit(lit);
    const int i = implying_solver(implied_by_, l, term_manager_);
    tlits_.clear();
    if (!solvers_[i]->get_explanation(l, required, tlits_)) {
        return false;
    }
    ++stats_[i].explanations;
    out.clear();
    out.reserve(tlits_.size());
    for (TheoryLit e : tlits_) {
        out.push_back(to_lit(e));
    }
    if (config_->parent->debug.dump_theory_lemmas) {
        dump_tlemma(l, tlits_, false);
    }
    return true;
}

dpll::proof::TheoryProof* TheoryManager::get_implied_proof(Lit lit) {
    const TheoryLit l = to_tlit(lit);
    TheorySolver* s = solvers_[implying_solver(implied_by_, l, term_manager_)].get();
    return new dpll::proof::TheoryProof(s, s->get_implied_proof(l));
}

// Must come before get_lemma, as it chooses the source: the first enabled solver that has a lemma.
// True with a null lemma_source_ means the cardinality checker, which is asked only when no solver
// has one.
bool TheoryManager::has_lemmas() {
    lemma_source_ = nullptr;
    for (int i = 0; i < NUM_SOLVERS; ++i) {
        if (enabled_[i] && solvers_[i]->has_lemmas()) {
            lemma_source_ = solvers_[i].get();
            return true;
        }
    }
    return cardinality_ && cardinality_->has_lemmas();
}

// Reading clears the level; -1 means that no lemma since the last call asked for backtracking.
int TheoryManager::take_repolarised_level() {
    const int level = repolarised_level_;
    repolarised_level_ = -1;
    return level;
}

// Fetches one lemma from the source that has_lemmas chose, registers its atoms with the engine and
// returns the id under which its proof can be fetched or the lemma retracted.
unsigned TheoryManager::get_lemma(std::vector<Lit>& out, bool& ghost_tracked, bool& permanent) {
    // Making a proxy below can add clauses whose propagation asks for
    // explanations, which fill tlits_: the lemma keeps its own literals.
    std::vector<TheoryLit> lits;
    unsigned id;
    if (!free_lemma_ids_.empty()) {
        // The id freed last is reused first: after 3 and then 5 are retracted, the next lemma gets
        // 5.
        id = free_lemma_ids_.back();
        free_lemma_ids_.pop_back();
    } else {
        id = next_lemma_id_++;
    }
    const TheorySolver::LemmaResult r =
        lemma_source_ ? lemma_source_->get_lemma(lits) : cardinality_->get_lemma(lits);
    lemmas_[id] = TLemmaInfo{lemma_source_, r.handle};

    out.clear();
    out.reserve(lits.size());
    ghost_tracked = (r.flags & TheorySolver::LEMMA_GHOST_TRACKED) != 0;
    // A lemma flagged as learnt is tracked but not permanent; one without the tracking flag is not
    // permanent either.
    permanent = ghost_tracked && (r.flags & TheorySolver::LEMMA_LEARNT) == 0;
    const int dep =
        (r.flags & TheorySolver::LEMMA_DECISION_DEP) ? dpll_->proxy_for_term(r.term) : -1;
    VarSetter<bool> reset(scan_suppressed_, false, false);
    // The array solver relies on both values of the index and element
    // equalities of its lemmas: a filter that kept one value from some
    // solver would let the solvers' models differ on that equality.
    const bool from_arrays = lemma_source_ && lemma_source_ == solvers_[ARR].get();
    for (TheoryLit l : lits) {
        // Set before make_proxy, because tell_atom reads it while the atom is registered: when on,
        // it records the term groups of the atom instead of updating the interface terms.
        scan_suppressed_ = (r.flags & TheorySolver::LEMMA_NO_SCAN) != 0;
        if (polarity_checker_) {
            // Read before the literal is added, since the test below needs the polarity under
            // which earlier assignments were filtered.
            const Polarity before = (*polarity_checker_)(l.get_term());
            const DataType* type = nullptr;
            if (from_arrays && term_manager_->is_equality(l.get_term()->get_symbol(), &type) &&
                !term_manager_->is_array_type(type, nullptr, nullptr)) {
                // Adds the opposite sign, and the call below the literal's own, so that both
                // values of the equality count as used.
                polarity_checker_->add_lasting_literal(l.get_term(), !l.is_negated());
            }
            polarity_checker_->add_lasting_literal(l.get_term(), l.is_negated());
            // An assigned literal of the old pure polarity was filtered out:
            // the theories must hear it now that the lemma relies on it.
            const int pv = dpll_->proxy_for_term(l.get_term());
            // Under a negative polarity filtered() drops the true value, under a positive one the
            // false value, and this matches just those cases. Level 0 is left out because
            // do_assume filters nothing there.
            if (before != POL_NONE && before != (*polarity_checker_)(l.get_term()) && pv >= 0 &&
                dpll_->level(pv) > 0 && !dpll_->var_value(pv).is_undef() &&
                (dpll_->var_value(pv) == l_True) == (before == POL_NEGATIVE)) {
                // One level below the assignment, so that it is undone and made again. The lowest
                // level wins: variables assigned at levels 5 and 3 give 4 and then 2.
                const int below = dpll_->level(pv) - 1;
                repolarised_level_ =
                    repolarised_level_ == -1 ? below : std::min(repolarised_level_, below);
            }
        }
        int v = -1;
        if (dpll_->make_proxy(l.get_term(), v)) {
            if (scan_suppressed_) {
                // Remembered per variable, as the flag is cleared after this literal and tell_atom
                // may see the atom again later.
                no_scan_vars_.insert(v);
            }
            if (dep != -1) {
                dpll_->set_decision_var_dep(v, dep);
            }
            // The new atom must have a group for interpolation: that of the lemma's term if there
            // is one, otherwise each group its own symbols allow.
            if ((r.flags & TheorySolver::LEMMA_SAME_GROUPS) && classifier_) {
                if (r.term) {
                    classifier_->add_atom_to_same_groups(v, dpll_->proxy_for_term(r.term));
                } else {
                    for (int g : classifier_->get_compatible_groups(l.get_term(), false)) {
                        classifier_->add_atom(v, g);
                    }
                }
            }
            if ((r.flags & TheorySolver::LEMMA_PROBLEM_ATOMS) &&
                config_->parent->model_generation) {
                dpll_->set_problem_var(v, true);
            }
        }
        out.push_back(make_lit(v, l.is_negated()));
        scan_suppressed_ = false;
    }
    if (config_->parent->debug.dump_theory_lemmas) {
        // A lemma is a disjunction, so its literals are negated for the dump: a or b is written as
        // ~a and ~b.
        dump_tlemma(tlit_Undef, lits, true);
    }
    return id;
}

// The id must belong to a lemma not yet retracted. For a cardinality lemma the wrapper has a null
// solver, by which get_theory_interpolant recognises it.
dpll::proof::TheoryProof* TheoryManager::get_lemma_proof(unsigned id) {
    const TLemmaInfo& info = lemmas_[id];
    proof::Proof* p = info.solver ? info.solver->get_lemma_proof(info.handle)
                                  : cardinality_->get_lemma_proof(info.handle);
    return new dpll::proof::TheoryProof(info.solver, p);
}

void TheoryManager::retract_lemma(unsigned id) {
    // A copy, so that it does not depend on the entry in the map.
    const TLemmaInfo info = lemmas_[id];
    if (info.solver) {
        info.solver->retract_lemma(info.handle);
    } else {
        cardinality_->retract_lemma(info.handle);
    }
    // From here on the id may be given to another lemma, so the caller must forget it.
    free_lemma_ids_.push_back(id);
    lemmas_.erase(id);
}

// Writes a formula that is unsatisfiable exactly when the lemma holds in the theories. For a
// literal l explained by a and b it is ~l and a and b; for a conflict, with lit undefined, just
// the conjunction of its literals.
void TheoryManager::dump_tlemma(TheoryLit lit, const std::vector<TheoryLit>& lits, bool negate) {
    if (!config_->parent->debug.dump_theory_lemmas) {
        return;
    }
    TermManager& tm = *term_manager_;
    auto term_of = [&tm](TheoryLit l) {
        return l.is_negated() ? tm.make_not(l.get_term()) : l.get_term();
    };
    const Term* f = lit == tlit_Undef ? tm.make_true() : term_of(~lit);
    for (TheoryLit l : lits) {
        f = tm.make_and(f, term_of(negate ? ~l : l));
    }
    // The counter starts at 1 and grows with each dump, so one manager does not write the same
    // name twice.
    const std::string name = "tlemma_" + std::to_string(dump_count_++) + ".smt2";

    std::ostringstream text;
    SmtLib2TermPrinter printer(term_manager_, nullptr, "", "", true, nullptr);
    printer.print_formula(text, f);
    text << "(check-sat)\n";
    write_text_file(name, text.str(), 0666);
}

} // namespace zent
