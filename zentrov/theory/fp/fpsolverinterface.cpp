/*
 * Picks one floating-point solver at construction and passes the theory operations on to it with
 * their arguments unchanged. Decision levels, backtrack points, lemmas and proofs therefore live
 * in the inner solver, and calls reach it in the order the caller makes them. The bit-vector
 * combination calls go through a second pointer to the same object, and do nothing when it is
 * null.
 */
#include "zentrov/theory/fp/fpsolverinterface.h"

#include "zentrov/theory/fp/fpacdclsolver.h"
#include "zentrov/theory/fp/fpbveagersolver.h"
#include "zentrov/theory/fp/fpbvlazysolver.h"

namespace zent {

FPSolverInterface::FPSolverInterface(Configuration::Theory::Fp* config, TermManager* term_manager,
                                     DpllSolver* dpll)
    : TheorySolver(term_manager), solver_(nullptr), listener_(nullptr) {
    // Modes 0 and 1 keep the concrete type in s so that it converts to both base classes; solver_
    // and listener_ then refer to one object. An unknown mode throws before an inner solver is
    // allocated.
    switch (config->mode) {
    case 0: {
        auto* s = new fp::FpBvLazySolver(config, term_manager, dpll);
        solver_ = s;
        listener_ = s;
        break;
    }
    case 1: {
        auto* s = new fp::FpBvEagerSolver(config, term_manager, dpll);
        solver_ = s;
        listener_ = s;
        break;
    }
    case 2:
        // Its listener operations are unsupported: the combination never
        // reaches them.
        solver_ = new fp::FpAcdclSolver(config, term_manager);
        break;
    default:
        throw error("invalid value for option theory.fp.mode");
    }
}

FPSolverInterface::~FPSolverInterface() {
    // listener_ is another view of this object and must not be deleted as well.
    delete solver_;
}

// Without an inner solver every operation is the base's.
#define ZENT_FP_FORWARD(call) (solver_ ? solver_->call : TheorySolver::call)

// In the macro, the TheorySolver:: qualifier switches off virtual dispatch; a plain call would
// come straight back to this override and recurse without end. The conditional evaluates one
// branch, so arguments with side effects would still run once. The inner solver gets the logger,
// and the front's own base does not.
void FPSolverInterface::set_logger(Logger* logger) {
    ZENT_FP_FORWARD(set_logger(logger));
}

void FPSolverInterface::set_termination_test(const TerminationTest* test) {
    ZENT_FP_FORWARD(set_termination_test(test));
}

std::pair<bool, bool> FPSolverInterface::tell_atom(const Term* atom) {
    return ZENT_FP_FORWARD(tell_atom(atom));
}

void FPSolverInterface::retract_atom(const Term* atom) {
    ZENT_FP_FORWARD(retract_atom(atom));
}

void FPSolverInterface::new_decision_level() {
    ZENT_FP_FORWARD(new_decision_level());
}

// Has to be forwarded just as new_decision_level is, or the inner solver's levels would drift from
// the caller's and the same number would name another point.
void FPSolverInterface::cancel_until(int level) {
    ZENT_FP_FORWARD(cancel_until(level));
}

void FPSolverInterface::push_backtrack_point() {
    ZENT_FP_FORWARD(push_backtrack_point());
}

void FPSolverInterface::pop_backtrack_point() {
    ZENT_FP_FORWARD(pop_backtrack_point());
}

bool FPSolverInterface::assume(TheoryLit lit) {
    return ZENT_FP_FORWARD(assume(lit));
}

bool FPSolverInterface::assume(TheoryEq* eq) {
    return ZENT_FP_FORWARD(assume(eq));
}

bool FPSolverInterface::check(bool approximate) {
    return ZENT_FP_FORWARD(check(approximate));
}

void FPSolverInterface::get_conflict(std::vector<TheoryLit>& out) {
    ZENT_FP_FORWARD(get_conflict(out));
}

// The pointer comes back as the inner solver gave it, with no reference added or dropped, so the
// caller has the same duty to release it as towards that solver. FpLazyBvInterpolator, for
// example, unrefs the proof it gets from an FpAcdclSolver.
proof::Proof* FPSolverInterface::get_conflict_proof() {
    return ZENT_FP_FORWARD(get_conflict_proof());
}

TheoryLit FPSolverInterface::get_next_implied() {
    return ZENT_FP_FORWARD(get_next_implied());
}

bool FPSolverInterface::get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out) {
    return ZENT_FP_FORWARD(get_explanation(lit, required, out));
}

proof::Proof* FPSolverInterface::get_implied_proof(TheoryLit lit) {
    return ZENT_FP_FORWARD(get_implied_proof(lit));
}

bool FPSolverInterface::has_lemmas() {
    return ZENT_FP_FORWARD(has_lemmas());
}

TheorySolver::LemmaResult FPSolverInterface::get_lemma(std::vector<TheoryLit>& out) {
    return ZENT_FP_FORWARD(get_lemma(out));
}

// The handle is passed through as an opaque pointer: the front neither reads nor frees it, so it
// must be one that belongs to the inner solver.
proof::Proof* FPSolverInterface::get_lemma_proof(void* handle) {
    return ZENT_FP_FORWARD(get_lemma_proof(handle));
}

void FPSolverInterface::retract_lemma(void* handle) {
    ZENT_FP_FORWARD(retract_lemma(handle));
}

void FPSolverInterface::build_model() {
    ZENT_FP_FORWARD(build_model());
}

const Term* FPSolverInterface::get_model_value(const Term* t) {
    return ZENT_FP_FORWARD(get_model_value(t));
}

void FPSolverInterface::build_abstract_model() {
    ZENT_FP_FORWARD(build_abstract_model());
}

bool FPSolverInterface::equal_in_model(const Term* a, const Term* b) {
    return ZENT_FP_FORWARD(equal_in_model(a, b));
}

bool FPSolverInterface::is_alien(const Term* t) {
    return ZENT_FP_FORWARD(is_alien(t));
}

void FPSolverInterface::notify_interface_term(const Term* t) {
    ZENT_FP_FORWARD(notify_interface_term(t));
}

void FPSolverInterface::retract_interface_term(const Term* t) {
    ZENT_FP_FORWARD(retract_interface_term(t));
}

bool FPSolverInterface::is_interesting_interface_equality(const Term* a, const Term* b) {
    return ZENT_FP_FORWARD(is_interesting_interface_equality(a, b));
}

TheorySolver::Stats FPSolverInterface::get_stats() const {
    return solver_ ? solver_->get_stats() : TheorySolver::get_stats();
}

void FPSolverInterface::set_classifier(itp::AtomClassifier* classifier) {
    ZENT_FP_FORWARD(set_classifier(classifier));
}

const Term* FPSolverInterface::get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                                      proof::Proof* p) {
    return ZENT_FP_FORWARD(get_theory_interpolant(classifier, p));
}

std::pair<proof::Proof*, proof::Proof*>
FPSolverInterface::split_mixed_proof(itp::TheoryAtomClassifier* classifier, proof::Proof* p,
                                     itp::EqItpMap& map) {
    return ZENT_FP_FORWARD(split_mixed_proof(classifier, p, map));
}

ExternalProof* FPSolverInterface::get_external_proof(ProofManager* manager, proof::Proof* p) {
    return ZENT_FP_FORWARD(get_external_proof(manager, p));
}

#undef ZENT_FP_FORWARD

void FPSolverInterface::fp_bv_comb_notify_tell(const Term* t) {
    if (listener_) {
        listener_->fp_bv_comb_notify_tell(t);
    }
}

void FPSolverInterface::set_fp_bv_combination(FpBvCombination* combination) {
    if (listener_) {
        listener_->set_fp_bv_combination(combination);
    }
}

// When listener_ is null, out is left as it was, so its contents then say nothing about t.
void FPSolverInterface::fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) {
    if (listener_) {
        listener_->fp_bv_comb_get_bits_value(t, out);
    }
}

} // namespace zent
