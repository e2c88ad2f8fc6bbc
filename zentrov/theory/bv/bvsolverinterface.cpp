/*
 * Puts one of two bit-vector engines, eager or lazy, behind a single theory solver. The
 * constructor picks the engine from the configuration, and the methods then hand their arguments
 * to it and return its answer unchanged. Two pointers lead to that one engine: solver_ owns it and
 * carries the theory calls, while listener_ carries the calls of the floating-point combination.
 * Atoms, levels, conflicts, lemmas and models are thus kept by the engine, and the order of calls
 * it sees is the order in which the callers make them here.
 */
#include "zentrov/theory/bv/bvsolverinterface.h"

#include "zentrov/theory/bv/eagerbvsolverinterface.h"
#include "zentrov/theory/bv/lazybvsolverinterface.h"

namespace zent {

// The eager flag is read only here, so changing it later does not switch engines. Only the eager
// engine is given the DPLL solver; the lazy one works from the configuration and the term manager.
BVSolverInterface::BVSolverInterface(Configuration::Theory::Bv* config, TermManager* term_manager,
                                     DpllSolver* dpll)
    : TheorySolver(term_manager), listener_(nullptr) {
    if (config->eager) {
        auto engine =
            std::make_unique<bv::eager::EagerBVSolverInterface>(config, term_manager, dpll);
        // Must come before the move, which leaves the local pointer null. It is also taken while
        // the concrete type is known, so the conversion to the listener type is implicit.
        listener_ = engine.get();
        solver_ = std::move(engine);
    } else {
        auto engine = std::make_unique<bv::lazy::LazyBVSolverInterface>(config, term_manager);
        listener_ = engine.get();
        solver_ = std::move(engine);
    }
}

// listener_ needs no delete of its own: it points into the engine that solver_ owns and ends with
// it.
BVSolverInterface::~BVSolverInterface() = default;

// The name is the engine's own, so it can differ with the configured engine.
const char* BVSolverInterface::get_name() const {
    return solver_->get_name();
}

void BVSolverInterface::set_logger(Logger* logger) {
    solver_->set_logger(logger);
}

void BVSolverInterface::set_termination_test(const TerminationTest* test) {
    solver_->set_termination_test(test);
}

std::pair<bool, bool> BVSolverInterface::tell_atom(const Term* atom) {
    return solver_->tell_atom(atom);
}

void BVSolverInterface::retract_atom(const Term* atom) {
    solver_->retract_atom(atom);
}

void BVSolverInterface::new_decision_level() {
    solver_->new_decision_level();
}

void BVSolverInterface::cancel_until(int level) {
    solver_->cancel_until(level);
}

void BVSolverInterface::push_backtrack_point() {
    solver_->push_backtrack_point();
}

void BVSolverInterface::pop_backtrack_point() {
    solver_->pop_backtrack_point();
}

bool BVSolverInterface::assume(TheoryLit lit) {
    return solver_->assume(lit);
}

bool BVSolverInterface::assume(TheoryEq* eq) {
    return solver_->assume(eq);
}

bool BVSolverInterface::check(bool approximate) {
    return solver_->check(approximate);
}

// The list goes to the engine as it is: nothing is cleared before the call or filtered after it.
void BVSolverInterface::get_conflict(std::vector<TheoryLit>& out) {
    solver_->get_conflict(out);
}

proof::Proof* BVSolverInterface::get_conflict_proof() {
    return solver_->get_conflict_proof();
}

TheoryLit BVSolverInterface::get_next_implied() {
    return solver_->get_next_implied();
}

bool BVSolverInterface::get_explanation(TheoryLit lit, bool required, std::vector<TheoryLit>& out) {
    return solver_->get_explanation(lit, required, out);
}

proof::Proof* BVSolverInterface::get_implied_proof(TheoryLit lit) {
    return solver_->get_implied_proof(lit);
}

bool BVSolverInterface::has_lemmas() {
    return solver_->has_lemmas();
}

TheorySolver::LemmaResult BVSolverInterface::get_lemma(std::vector<TheoryLit>& out) {
    return solver_->get_lemma(out);
}

// The handle is opaque here and is passed on unread, so only the engine gives it a meaning; the
// same holds for retract_lemma.
proof::Proof* BVSolverInterface::get_lemma_proof(void* handle) {
    return solver_->get_lemma_proof(handle);
}

void BVSolverInterface::retract_lemma(void* handle) {
    solver_->retract_lemma(handle);
}

void BVSolverInterface::build_model() {
    solver_->build_model();
}

const Term* BVSolverInterface::get_model_value(const Term* t) {
    return solver_->get_model_value(t);
}

int BVSolverInterface::get_model_value_hint(const Term* t) {
    return solver_->get_model_value_hint(t);
}

void BVSolverInterface::build_abstract_model() {
    solver_->build_abstract_model();
}

bool BVSolverInterface::equal_in_model(const Term* a, const Term* b) {
    return solver_->equal_in_model(a, b);
}

bool BVSolverInterface::is_alien(const Term* t) {
    return solver_->is_alien(t);
}

void BVSolverInterface::notify_interface_term(const Term* t) {
    solver_->notify_interface_term(t);
}

void BVSolverInterface::retract_interface_term(const Term* t) {
    solver_->retract_interface_term(t);
}

bool BVSolverInterface::is_interesting_interface_equality(const Term* a, const Term* b) {
    return solver_->is_interesting_interface_equality(a, b);
}

TheorySolver::Stats BVSolverInterface::get_stats() const {
    return solver_->get_stats();
}

void BVSolverInterface::set_classifier(itp::AtomClassifier* classifier) {
    solver_->set_classifier(classifier);
}

const Term* BVSolverInterface::get_theory_interpolant(itp::TheoryAtomClassifier* classifier,
                                                      proof::Proof* p) {
    return solver_->get_theory_interpolant(classifier, p);
}

// The map is passed by reference, so whatever the engine records in it reaches the caller
// directly.
std::pair<proof::Proof*, proof::Proof*>
BVSolverInterface::split_mixed_proof(itp::TheoryAtomClassifier* classifier, proof::Proof* p,
                                     itp::EqItpMap& map) {
    return solver_->split_mixed_proof(classifier, p, map);
}

ExternalProof* BVSolverInterface::get_external_proof(ProofManager* manager, proof::Proof* p) {
    return solver_->get_external_proof(manager, p);
}

// This call and the two below go through listener_ but reach the same object as solver_. With
// eager set, for instance, the bits asked for in fp_bv_comb_get_bits_value come from the very
// engine that ran check.
void BVSolverInterface::fp_bv_comb_notify_tell(const Term* t) {
    listener_->fp_bv_comb_notify_tell(t);
}

void BVSolverInterface::set_fp_bv_combination(FpBvCombination* combination) {
    listener_->set_fp_bv_combination(combination);
}

void BVSolverInterface::fp_bv_comb_get_bits_value(const Term* t, std::vector<lbool>& out) {
    listener_->fp_bv_comb_get_bits_value(t, out);
}

} // namespace zent
