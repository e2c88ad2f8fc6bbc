/*
 * Ties bit-vector reasoning to the main search engine: tell_atom turns an atom into clauses
 * through the clausifier and the sink, and the engine then searches over the bits. What stays here
 * are unit lemmas for atoms that collapse to a constant, and interface equalities, which assume
 * gives a Boolean proxy and passes to `teqs_`, where conflicts, implications and explanations are
 * kept. Models are read back from the same bits. Backtrack points must reach the clausifier and
 * `teqs_` together, and cancel_until leaves a level that assume uses until the next decision.
 */
#include "zentrov/theory/bv/eagerbvsolverinterface.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/eagerbvmodelevaluator.h"
#include "zentrov/theory/bv/wordsupport.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

namespace zent {
namespace bv {
namespace eager {

EagerBVSolverInterface::EagerBVSolverInterface(Configuration::Theory::Bv* config,
                                               TermManager* term_manager, DpllSolver* dpll)
    : TheorySolver(term_manager), config_(config), dpll_(dpll),
      clausifier_(make_word_clausifier(term_manager, config->bit_blast_mode)), sink_(dpll),
      teqs_(dpll), combination_(nullptr), backjumped_to_(INT_MAX) {}

EagerBVSolverInterface::~EagerBVSolverInterface() = default;

Logger& EagerBVSolverInterface::log(int level) {
    return (*logger_)("BV") << loglevel(level) << "BV:Interface - ";
}

void EagerBVSolverInterface::set_logger(Logger* logger) {
    TheorySolver::set_logger(logger);
    clausifier_->set_logger(logger);
}

void EagerBVSolverInterface::set_termination_test(const TerminationTest* test) {
    clausifier_->set_termination_test(test);
}

void EagerBVSolverInterface::push_backtrack_point() {
    clausifier_->push_backtrack_point();
    teqs_.push();
}

void EagerBVSolverInterface::pop_backtrack_point() {
    clausifier_->pop_backtrack_point();
    teqs_.pop();
}

bool EagerBVSolverInterface::is_bv(const Term* t) const {
    return term_manager_->is_bv_type(t->get_symbol()->get_output_type(), nullptr);
}

int EagerBVSolverInterface::var_of(const Term* t) const {
    return dpll_->proxy_for_term(t);
}

// ---- Atoms ----------------------------------------------------------------------

bool EagerBVSolverInterface::should_handle(const Term* atom) const {
    switch (term_manager_->get_tag(atom->get_symbol())) {
    case SymbolTag::BV_ULT:
    case SymbolTag::BV_SLT:
    case SymbolTag::BV_ULE:
    case SymbolTag::BV_SLE:
        return true;
    case SymbolTag::EQ:
        return is_bv(atom->get_child(0));
    default:
        return false;
    }
}

std::pair<bool, bool> EagerBVSolverInterface::tell_atom(const Term* atom) {
    if (!should_handle(atom)) {
        log(4) << "don't have to handle this!: " << atom->get_symbol()->get_output_type() << endlog;
        return {false, false};
    }
    atoms_.told(atom);
    // The atom is recorded as told even when its circuit exists already, but returning here keeps
    // a constant atom from queuing its lemma again.
    if (clausifier_->is_cached(atom)) {
        return {true, true};
    }
    const BvLit l = clausifier_->bit_blast(atom, sink_);
    atoms_.started(atom);
    // An atom whose circuit folds to a constant is settled by a unit lemma: the negated atom for
    // l_false, the plain one for l_true.
    if (l == l_false) {
        lemmas_.push_back(TheoryLit(atom, true));
    } else if (l == l_true) {
        lemmas_.push_back(TheoryLit(atom));
    }
    share_new_fp_terms();
    return {true, true};
}

void EagerBVSolverInterface::share_new_fp_terms() {
    std::vector<const Term*> terms;
    if (combination_ && clausifier_->get_new_fp_terms(terms)) {
        for (const Term* t : terms) {
            combination_->tell_term(t);
            do_fp_bv_bitblast(t);
        }
    }
}

void EagerBVSolverInterface::retract_atom(const Term* atom) {
    atoms_.retract(atom, *clausifier_);
}

bool EagerBVSolverInterface::is_alien(const Term* t) {
    return is_alien_to_bv(*term_manager_, t, false);
}

void EagerBVSolverInterface::notify_interface_term(const Term* t) {
    if (!is_bv(t)) {
        return;
    }
    clausifier_->notify_interface_term(t, sink_);
    atoms_.interface_term_notified();
}

// ---- Interface equalities ------------------------------------------------------------

bool EagerBVSolverInterface::assume(TheoryEq* eq) {
    if (!atoms_.has_interface_terms() || !is_bv(eq->lhs)) {
        return true;
    }
    // `teqs_` holds a single conflict, so one that still stands is reported before another
    // equality could overwrite it. A conflict whose proxy is no longer false is dropped by this
    // check.
    if (!check(false)) {
        return false;
    }
    const Term* equal = term_manager_->make_equal(eq->lhs, eq->rhs);
    if (equal == term_manager_->make_true()) {
        lemmas_.push_back(TheoryLit(make_interface_equality(term_manager_, eq->lhs, eq->rhs)));
        return true;
    }
    // The two terms can never be equal, so the equality conflicts alone, with no proxy literal.
    if (equal == term_manager_->make_false()) {
        teqs_.set_conflict(eq);
        return false;
    }
    const Term* e = make_interface_equality(term_manager_, eq->lhs, eq->rhs);
    auto known = proxies_.find(e);
    const Term* p = known == proxies_.end() ? nullptr : known->second;
    // Entries of `proxies_` survive pop_backtrack_point, but the engine variable may not. In that
    // case the old constant is reused, and it gets a new variable and a new circuit.
    if (!p || var_of(p) < 0) {
        if (!p) {
            const Symbol* s = term_manager_->make_unique_symbol(
                ".bvteq" + std::to_string(e->get_id()), term_manager_->get_bool_type());
            p = term_manager_->make_constant(s);
            proxies_[e] = p;
        }
        BvLit l = l_undef;
        sink_.get_proxy(p, &l);
        const int v = std::abs(l) - 2;
        // Frozen before the circuit is built, so that preprocessing does not eliminate a variable
        // that later implications and conflicts still name.
        dpll_->set_frozen(v, true);
        if (!clausifier_->bit_blast_theory_eq(l, eq->lhs, eq->rhs, sink_)) {
            teqs_.set_conflict(eq);
            return false;
        }
        // The search need not branch on the proxy: it gets its value from the implication below or
        // by propagation from the bits.
        dpll_->set_decision_var(v, false);
    }
    const TheoryLit proxy(p);
    // An implication still waiting for this proxy carries an older explanation. It has to go
    // before the conflict branch, which queues no replacement.
    teqs_.drop_pending(proxy);
    // The words already differ in the current assignment. The conflict is only recorded here; the
    // next check reports it if the proxy is still false by then.
    if (dpll_->var_value(var_of(p)) == l_False) {
        teqs_.set_conflict(eq, proxy);
        return true;
    }
    // While the engine backjumps from level 7 to 3, the equality is filed under 3. A later cancel
    // to 4 then hands the implication out again, while a cancel to 2 discards it.
    teqs_.imply(proxy, eq, std::min(dpll_->decision_level(), backjumped_to_));
    return true;
}

bool EagerBVSolverInterface::check(bool) {
    return teqs_.check();
}

void EagerBVSolverInterface::get_conflict(std::vector<TheoryLit>& out) {
    out.clear();
    teqs_.get_conflict(out);
}

TheoryLit EagerBVSolverInterface::get_next_implied() {
    return teqs_.get_next_implied();
}

bool EagerBVSolverInterface::get_explanation(TheoryLit lit, bool required,
                                             std::vector<TheoryLit>& out) {
    // `teqs_` gives each explanation away once and erases it, so with delayed explanations an
    // optional request is refused and the explanation stays for a required one.
    if (!required && config_->delay_propagated_eqs) {
        return false;
    }
    return teqs_.get_explanation(lit, out);
}

void EagerBVSolverInterface::cancel_until(int level) {
    teqs_.cancel(level);
    // The minimum keeps a cancel to a level above the current one from raising the recorded level.
    backjumped_to_ = std::min(level, dpll_->decision_level());
}

void EagerBVSolverInterface::new_decision_level() {
    backjumped_to_ = INT_MAX;
}

// ---- Lemmas ---------------------------------------------------------------------------

bool EagerBVSolverInterface::has_lemmas() {
    return !lemmas_.empty();
}

// Call only while has_lemmas is true, since the front of an empty queue is read otherwise. Each
// lemma is one literal and is handed out once.
TheorySolver::LemmaResult EagerBVSolverInterface::get_lemma(std::vector<TheoryLit>& out) {
    const TheoryLit l = lemmas_.front();
    lemmas_.pop_front();
    out.assign(1, l);
    return LemmaResult{const_cast<Term*>(l.get_term()), LEMMA_GHOST_TRACKED, nullptr};
}

proof::Proof* EagerBVSolverInterface::get_lemma_proof(void*) {
    throw Exception("EagerBVSolverInterface does not support proof generation");
}

void EagerBVSolverInterface::retract_lemma(void*) {}

// ---- Models -------------------------------------------------------------------------

void EagerBVSolverInterface::build_model() {
    dpll_->build_model();
}

void EagerBVSolverInterface::build_abstract_model() {
    // With a preprocessor the sink reads values from the stored model even when asked for the
    // assignment, so that model must exist. Without one the assignment is read directly.
    if (dpll_->get_preprocessor()) {
        dpll_->build_model();
    }
}

const Term* EagerBVSolverInterface::do_get_model_value(const Term* t, bool evaluate,
                                                       bool from_model) {
    EagerBVModelEvaluator evaluator(term_manager_, clausifier_.get(), &sink_);
    return evaluator(t, evaluate, from_model);
}

const Term* EagerBVSolverInterface::get_model_value(const Term* t) {
    return do_get_model_value(t, true, true);
}

bool EagerBVSolverInterface::equal_in_model(const Term* a, const Term* b) {
    // The evaluator gives terms of other types no value.
    if (!term_manager_->is_bv_type(a->get_symbol()->get_output_type(), nullptr)) {
        return false;
    }
    const Term* va = do_get_model_value(a, true, false);
    // Comparing pointers relies on the term manager returning the same term for equal numerals.
    // The null test keeps two terms without values from counting as equal.
    return va && va == do_get_model_value(b, true, false);
}

// The hint is the highest decision level among the bits: levels 2, 5 and 3 give 5. A term without
// bits gives -1, and one whose bits are all constants gives 0.
int EagerBVSolverInterface::get_model_value_hint(const Term* t) {
    BvLitList bits;
    if (!is_bv(t) || !clausifier_->get_bits(t, bits)) {
        return -1;
    }
    int level = 0;
    for (BvLit b : bits) {
        const int v = std::abs(b) - 2;
        if (v >= 0 && v < dpll_->num_vars()) {
            level = std::max(level, dpll_->level(v));
        }
    }
    return level;
}

// ---- Bits shared with floating point -------------------------------------------------

void EagerBVSolverInterface::set_fp_bv_combination(FpBvCombination* combination) {
    combination_ = combination;
    clausifier_->set_fp_combination(true);
}

// Needs `combination_` to be set. Bits are paired by index, up to the shorter of the two lists.
void EagerBVSolverInterface::do_fp_bv_bitblast(const Term* t) {
    BvLitList bits;
    clausifier_->make_bits(t, bits, sink_);
    std::vector<const Term*> shared;
    combination_->get_bits(t, shared);
    for (std::size_t i = 0; i < bits.size() && i < shared.size(); ++i) {
        // A shared bit that the engine does not know links nothing.
        const int v = shared[i] ? var_of(shared[i]) : -1;
        if (v < 0) {
            continue;
        }
        // Two clauses make the shared bit and the word's bit equivalent: for v = 5 they are (-7 or
        // b) and (7 or -b).
        const BvLit s = v + 2;
        sink_.clause(-s, bits[i]);
        sink_.clause(s, -bits[i]);
    }
}

void EagerBVSolverInterface::fp_bv_comb_notify_tell(const Term* t) {
    clausifier_->notify_interface_term(t, sink_);
    do_fp_bv_bitblast(t);
    share_new_fp_terms();
}

void EagerBVSolverInterface::fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) {
    std::vector<const Term*> shared;
    combination_->get_bits(t, shared);
    out.clear();
    for (const Term* bit : shared) {
        // An unknown bit still takes a place, as l_Undef, so out stays aligned with the shared
        // bits.
        const int v = bit ? var_of(bit) : -1;
        out.push_back(v < 0 ? l_Undef : dpll_->var_value(v));
    }
}

} // namespace eager
} // namespace bv
} // namespace zent
