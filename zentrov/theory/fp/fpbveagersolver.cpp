/*
 * Decides floating-point and rounding-mode atoms by encoding them as bit-vector terms in a term
 * manager of their own, bit-blasting these and sending the clauses to the search engine. tell_atom
 * ties the atom's engine literal to the literal of its encoding, so the engine's search does the
 * reasoning and check reports only on the interface equalities held in teqs_. Bit-vector leaves
 * met while encoding are shared through the combination, which has to be set before such an atom
 * is told. Model values are computed on the encoding and translated back.
 */
#include "zentrov/theory/fp/fpbveagersolver.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/theory/bv/eagerbvmodelevaluator.h"
#include "zentrov/theory/fp/fptermhelpers.h"

#include <string>

namespace zent {
namespace fp {

using bv::BvLit;
using bv::BvLitList;

TheorySolver::error unshared_bv_leaves_error(const Term* origin) {
    return TheorySolver::error(
        "bit-vector terms in a floating-point constraint need theory.bv.enabled and "
        "theory.fp.bv_combination_enabled: " +
        origin->to_str());
}

FpBvEagerSolver::FpBvEagerSolver(Configuration::Theory::Fp* config, TermManager* term_manager,
                                 DpllSolver* dpll)
    : TheorySolver(term_manager), config_(config), dpll_(dpll), sink_(dpll),
      simplifier_(&bv_manager_), encoder_(term_manager, &bv_manager_), teqs_(dpll),
      has_interface_terms_(false), flag_atom_(nullptr), last_told_(nullptr), combination_(nullptr) {
    // Simplification acts on the encodings, so one may come back as true, false or another shape
    // than the term it stands for; do_tell_teq tests for these cases.
    bv_manager_.set_simplifier(&simplifier_);
    bv_manager_.enable_simplifications(true);
    clausifier_ = bv::make_word_clausifier(&bv_manager_, config->bv.bit_blast_mode);
    encoder_.set_logger(logger_);
    sink_.enable_proxy(false);
}

FpBvEagerSolver::~FpBvEagerSolver() {
    // Released ahead of the members, since the clausifier was built on bv_manager_.
    clausifier_.reset();
}

Logger& FpBvEagerSolver::log() {
    return (*logger_)("FP") << loglevel(4) << "FP:BV - ";
}

void FpBvEagerSolver::set_logger(Logger* logger) {
    TheorySolver::set_logger(logger);
    clausifier_->set_logger(logger);
    encoder_.set_logger(logger);
}

void FpBvEagerSolver::set_termination_test(const TerminationTest* test) {
    TheorySolver::set_termination_test(test);
    clausifier_->set_termination_test(test);
    encoder_.set_termination_test(const_cast<TerminationTest*>(test));
}

// The mark is the number of encoded terms, so a pop can cut the encoder back to what it held at
// the matching push: after marks 10 and 14, the first pop returns to 14 and the second to 10.
void FpBvEagerSolver::push_backtrack_point() {
    clausifier_->push_backtrack_point();
    encoder_marks_.push_back(encoder_.num_encoded());
}

void FpBvEagerSolver::pop_backtrack_point() {
    clausifier_->pop_backtrack_point();
    // The clauses of the side constraints made since the push are gone:
    // what is encoded again gets its side constraints again.
    if (!encoder_marks_.empty()) {
        encoder_.retract_to(encoder_marks_.back());
        encoder_marks_.pop_back();
    }
}

// Negative when the engine has no variable for t, which callers must test before they build a
// literal.
int FpBvEagerSolver::var_of(const Term* t) const {
    return dpll_->proxy_for_term(t);
}

// ---- Atoms --------------------------------------------------------------------------

bool fp_should_handle(TermManager* tm, const Term* atom) {
    switch (tm->get_tag(atom->get_symbol())) {
    case SymbolTag::FP_EQ:
    case SymbolTag::FP_LT:
    case SymbolTag::FP_LE:
    case SymbolTag::FP_ISNAN:
    case SymbolTag::FP_ISINF:
    case SymbolTag::FP_ISZERO:
    case SymbolTag::FP_ISSUBNORMAL:
        return true;
    // Plain equality serves many types, so the type of the first child decides; both sides have
    // the same one.
    case SymbolTag::EQ: {
        const DataType* type = atom->get_child(0)->get_symbol()->get_output_type();
        return tm->is_fp_type(type, nullptr, nullptr) || tm->is_fprounding_type(type);
    }
    default:
        return false;
    }
}

bool FpBvEagerSolver::should_handle(const Term* atom) const {
    return fp_should_handle(term_manager_, atom);
}

std::pair<bool, bool> FpBvEagerSolver::tell_atom(const Term* atom) {
    if (!should_handle(atom)) {
        log() << "don't have to handle this!: " << atom->get_symbol()->get_output_type() << endlog;
        return {false, false};
    }
    // Kept so that notify_interface_term can tie the interface flag to this atom.
    last_told_ = atom;
    int v = -1;
    dpll_->make_proxy(atom, v);
    // The shift by two makes variable 0 usable as a signed literal: it becomes 2 with negation -2,
    // while 0 would be its own negation.
    do_tell_atom(atom, v + 2);
    return {true, true};
}

// Adds each side constraint as a unit clause on its bit-blasted literal. The clause does not
// mention the atom, so the constraint holds whichever value the atom takes.
void FpBvEagerSolver::assert_side_constraints(const std::vector<const Term*>& side) {
    // Asserted even when the clausifier knows s: its unit clause may have
    // gone with a backtrack point.
    for (const Term* s : side) {
        sink_.current_clause.assign(1, clausifier_->bit_blast(s, sink_));
        sink_.add_clause();
    }
}

// Turns bit-vector terms found inside floating-point ones into shared terms. tell_term has to come
// first, because it creates the bits that do_tell_fpbv_term then links to the encoding.
void FpBvEagerSolver::share_new_bv_terms(const Term* origin) {
    std::vector<const Term*> leaves;
    if (!encoder_.get_new_bv_terms(leaves)) {
        return;
    }
    if (!combination_) {
        throw unshared_bv_leaves_error(origin);
    }
    for (const Term* b : leaves) {
        combination_->tell_term(b);
        do_tell_fpbv_term(b, encoder_.get_cached(b));
    }
}

void FpBvEagerSolver::do_tell_atom(const Term* atom, BvLit lit) {
    std::vector<const Term*> side;
    // Read before the encoder runs: afterwards the atom has an encoding either way, and
    // retract_atom could not tell whether this call made it.
    const bool encoded = !encoder_.get_cached(atom);
    const Term* e = encoder_.get_bv_encoding(atom, &side);
    if (!combination_) {
        // Refused before any clause reaches the engine.
        std::vector<const Term*> leaves;
        if (encoder_.get_new_bv_terms(leaves)) {
            encoder_.retract_upto(atom);
            throw unshared_bv_leaves_error(atom);
        }
    }
    encoding_owners_[e] = atom;
    // is_cached is likewise asked before bit_blast, to record whether this atom starts the walk
    // that retract_atom may later cut back.
    roots_[atom] = {e, encoded, !clausifier_->is_cached(e)};
    const BvLit c = clausifier_->bit_blast(e, sink_);
    // The two clauses make lit and c equivalent: for lit 5 and c 9 they are (5 or -9) and (-5 or
    // 9).
    sink_.clause(lit, -c);
    sink_.clause(-lit, c);
    assert_side_constraints(side);
    share_new_bv_terms(atom);
}

// Links the bits of the encoding e to the shared Boolean constants of t, two clauses per pair,
// matched by position. The loop ends with the shorter list, so a term without live shared bits
// gets no link clauses.
void FpBvEagerSolver::do_tell_fpbv_term(const Term* t, const Term* e) {
    encoding_owners_[e] = t;
    clausifier_->notify_interface_term(e, sink_);
    BvLitList bits;
    clausifier_->make_bits(e, bits, sink_);
    std::vector<const Term*> shared;
    combination_->get_bits(t, shared);
    for (std::size_t i = 0; i < bits.size() && i < shared.size(); ++i) {
        // A shared bit that the engine does not know links nothing.
        const int v = shared[i] ? var_of(shared[i]) : -1;
        if (v < 0) {
            continue;
        }
        const BvLit b = v + 2;
        sink_.clause(-b, bits[i]);
        sink_.clause(b, -bits[i]);
    }
}

// Runs from within the combination's tell_term, once the shared bits exist. The term need not
// occur in an atom told earlier, so its encoding and side constraints are obtained here before the
// bits are linked.
void FpBvEagerSolver::fp_bv_comb_notify_tell(const Term* t) {
    std::vector<const Term*> side;
    const Term* e = encoder_.get_bv_encoding(t, &side);
    assert_side_constraints(side);
    do_tell_fpbv_term(t, e);
    share_new_bv_terms(t);
}

// Reads the shared variables themselves, not the bits of the encoding; the link clauses are what
// keeps the two in agreement. Needs the combination to be set.
void FpBvEagerSolver::fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) {
    std::vector<const Term*> shared;
    combination_->get_bits(t, shared);
    out.clear();
    for (const Term* b : shared) {
        const int v = b ? var_of(b) : -1;
        out.push_back(v < 0 ? l_Undef : dpll_->var_value(v));
    }
}

void FpBvEagerSolver::set_fp_bv_combination(FpBvCombination* combination) {
    combination_ = combination;
}

void FpBvEagerSolver::retract_atom(const Term* atom) {
    log() << "retract_atom: " << atom->to_shallow_str() << endlog;
    auto found = roots_.find(atom);
    if (found == roots_.end()) {
        return;
    }
    // A copy, since erasing the entry would leave a reference dangling.
    const TellRoots roots = found->second;
    roots_.erase(atom);
    // A walk that an earlier atom started belongs to that atom: cutting the
    // trail back to it (or, for a term no longer on the trail, emptying the
    // trail) would take the bits of atoms that stay.
    if (roots.blasted && clausifier_->is_cached(roots.encoding)) {
        clausifier_->retract_upto(roots.encoding);
    }
    last_told_ = nullptr;
    if (atom == flag_atom_) {
        has_interface_terms_ = false;
        flag_atom_ = nullptr;
    }
    // Terms can share one encoding, and the last one recorded takes the entry, so an atom removes
    // it only while it is still the owner.
    auto owner = encoding_owners_.find(roots.encoding);
    if (owner != encoding_owners_.end() && owner->second == atom) {
        encoding_owners_.erase(roots.encoding);
    }
    // An encoding that was there before this atom was told stays in place. The cache is asked
    // again because popping a backtrack point may already have dropped the encoding.
    if (roots.encoded && encoder_.get_cached(atom)) {
        encoder_.retract_upto(atom);
    }
}

bool FpBvEagerSolver::is_alien(const Term* t) {
    return fp::is_alien(term_manager_, t);
}

void FpBvEagerSolver::notify_interface_term(const Term* t) {
    const DataType* type = t->get_symbol()->get_output_type();
    if (!term_manager_->is_fp_type(type, nullptr, nullptr) &&
        !term_manager_->is_fprounding_type(type)) {
        return;
    }
    // A term of no atom of the theory (a rounding mode or a float only
    // under functions) is encoded here: the combination asks for its value.
    const Term* e = encoder_.get_cached(t);
    if (!e) {
        std::vector<const Term*> side;
        e = encoder_.get_bv_encoding(t, &side);
        assert_side_constraints(side);
        encoding_owners_[e] = t;
        share_new_bv_terms(t);
    }
    clausifier_->notify_interface_term(e, sink_);
    if (!has_interface_terms_) {
        has_interface_terms_ = true;
        // The atom told last becomes the owner of the flag, and retracting that atom lowers it.
        // With no such atom on record the owner is null, and retract_atom then leaves the flag
        // raised.
        flag_atom_ = last_told_;
    }
}

// ---- Interface equalities -------------------------------------------------------------

bool FpBvEagerSolver::do_tell_teq(const Term* q, BvLit lit) {
    std::vector<const Term*> side;
    const Term* e = encoder_.get_bv_encoding(q, &side);
    assert_side_constraints(side);
    if (e == bv_manager_.make_false()) {
        return false;
    }
    if (e == bv_manager_.make_true()) {
        return true;
    }
    encoding_owners_[e] = q;
    bool result = true;
    if (!clausifier_->is_cached(e)) {
        if (bv_manager_.get_tag(e->get_symbol()) == SymbolTag::EQ) {
            // An equality of two words is handed over together with lit, whereas another shape
            // needs the two explicit clauses below to tie lit to its literal.
            result = clausifier_->bit_blast_theory_eq(lit, e->get_child(0), e->get_child(1), sink_);
        } else {
            // Simplification left no plain equality of two words.
            const BvLit c = clausifier_->bit_blast(e, sink_);
            sink_.clause(lit, -c);
            sink_.clause(-lit, c);
        }
    }
    share_new_bv_terms(q);
    return result;
}

bool FpBvEagerSolver::assume(TheoryEq* eq) {
    // Two encoded terms (floats under functions, say, equal by congruence)
    // are equal in the encoding too, interface terms or not.
    if (!has_interface_terms_ && !(encoder_.get_cached(eq->lhs) && encoder_.get_cached(eq->rhs))) {
        return true;
    }
    const DataType* type = eq->lhs->get_symbol()->get_output_type();
    if (!term_manager_->is_fp_type(type, nullptr, nullptr) &&
        !term_manager_->is_fprounding_type(type)) {
        log() << "not my problem .." << endlog;
        return true;
    }
    // A conflict that teqs_ already holds is reported before a further equality is taken in.
    if (!check(false)) {
        return false;
    }
    log() << "Asserting theory eq: " << eq->lhs->get_id() << " = " << eq->rhs->get_id() << endlog;
    // An equality that simplifies to a constant needs no engine variable: true adds nothing, and
    // false is a conflict at once.
    const Term* q = make_interface_equality(term_manager_, eq->lhs, eq->rhs);
    if (q == term_manager_->make_true()) {
        return true;
    }
    if (q == term_manager_->make_false()) {
        teqs_.set_conflict(eq);
        return false;
    }
    auto known = teq_atoms_.find(q);
    const Term* d = known == teq_atoms_.end() ? nullptr : known->second;
    // The constant made for q is kept in teq_atoms_, but its variable may have gone with a
    // backtrack point. In that case the same constant gets a new proxy and passes through
    // do_tell_teq again.
    if (!d || var_of(d) < 0) {
        if (!d) {
            const Symbol* s = term_manager_->make_unique_symbol(
                ".fpteq" + std::to_string(q->get_id()), term_manager_->get_bool_type());
            d = term_manager_->make_constant(s);
            teq_atoms_[q] = d;
        }
        int v = -1;
        dpll_->make_proxy(d, v);
        // Read back by the theory after the engine's preprocessing.
        dpll_->set_frozen(v, true);
        if (!do_tell_teq(q, v + 2)) {
            teqs_.set_conflict(eq);
            return false;
        }
        // The value is implied from the theory equality, so the engine need not branch on it.
        dpll_->set_decision_var(v, false);
    }
    const TheoryLit dlit(d);
    // Removes an implication of this literal that is still queued, so that the engine's present
    // value alone decides: undefined queues a new implication, false is a conflict that involves
    // dlit, and true needs no action.
    teqs_.drop_pending(dlit);
    const int v = var_of(d);
    const lbool value = v < 0 ? l_Undef : dpll_->var_value(v);
    if (value == l_Undef) {
        teqs_.imply(dlit, eq);
    } else if (value == l_False) {
        teqs_.set_conflict(eq, dlit);
    }
    return true;
}

bool FpBvEagerSolver::check(bool) {
    return teqs_.check();
}

void FpBvEagerSolver::get_conflict(std::vector<TheoryLit>& out) {
    teqs_.get_conflict(out);
}

TheoryLit FpBvEagerSolver::get_next_implied() {
    return teqs_.get_next_implied();
}

// With delay_propagated_eqs set, an optional request is declined and out is left untouched; a
// request with required set still goes to teqs_.
bool FpBvEagerSolver::get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out) {
    if (!required && config_->bv.delay_propagated_eqs) {
        return false;
    }
    return teqs_.get_explanation(lit, out);
}

void FpBvEagerSolver::cancel_until(int) {
    teqs_.cancel();
}

// There are none to offer, because constraints go to the engine as clauses when terms are told.
bool FpBvEagerSolver::has_lemmas() {
    return false;
}

void FpBvEagerSolver::retract_lemma(void*) {}

// ---- Models ---------------------------------------------------------------------------

void FpBvEagerSolver::build_model() {
    dpll_->build_model();
}

void FpBvEagerSolver::build_abstract_model() {}

// Evaluates the encoding of t, so a non-null result is a term of bv_manager_ and must not be mixed
// with terms of term_manager_. A term that was not encoded has no value and gives null.
const Term* FpBvEagerSolver::do_get_model_value(const Term* t, bool evaluate_structure,
                                                bool from_model) {
    const Term* e = encoder_.get_cached(t);
    if (!e) {
        return nullptr;
    }
    bv::eager::EagerBVModelEvaluator evaluator(&bv_manager_, clausifier_.get(), &sink_);
    return evaluator(e, evaluate_structure, from_model);
}

// Translates the value of an encoding back into a term of tm. A float needs a numeral, whose bits
// are read in the format of t; without one the result is null.
const Term* fp_model_value(TermManager* tm, TermManager* bv_manager, const FpBvEncoder& encoder,
                           const Term* t, const Term* value_of_encoding) {
    const DataType* type = t->get_symbol()->get_output_type();
    unsigned long ew = 0;
    unsigned long sw = 0;
    if (tm->is_fp_type(type, &ew, &sw)) {
        QNumber bits;
        if (value_of_encoding && bv_manager->is_number(value_of_encoding->get_symbol(), &bits)) {
            return tm->make_fp_bits_number(bits, ew, sw);
        }
        return nullptr;
    }
    if (tm->is_fprounding_type(type) && value_of_encoding) {
        const Term* modes[] = {tm->make_fprounding_even(), tm->make_fprounding_zero(),
                               tm->make_fprounding_plus_inf(), tm->make_fprounding_minus_inf()};
        for (const Term* m : modes) {
            // A mode is recognised by comparing its cached encoding with the value by pointer, so
            // a mode that has no encoding in the cache cannot match.
            if (encoder.get_cached(m) == value_of_encoding) {
                return m;
            }
        }
    }
    return nullptr;
}

const Term* FpBvEagerSolver::get_model_value(const Term* t) {
    const DataType* type = t->get_symbol()->get_output_type();
    if (!term_manager_->is_fp_type(type, nullptr, nullptr) &&
        !term_manager_->is_fprounding_type(type)) {
        return nullptr;
    }
    return fp_model_value(term_manager_, &bv_manager_, encoder_, t,
                          do_get_model_value(t, true, true));
}

// Compares the values by pointer within bv_manager_. A missing value on either side gives false,
// so two terms without values are not reported as equal.
bool FpBvEagerSolver::equal_in_model(const Term* a, const Term* b) {
    const Term* va = do_get_model_value(a, true, false);
    return va && va == do_get_model_value(b, true, false);
}

} // namespace fp
} // namespace zent
