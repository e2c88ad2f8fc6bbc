#include "zentrov/theory/euf/cardinalitychecker.h"

namespace zent {

CardinalityChecker::CardinalityChecker(euf::Solver* solver) : solver_(solver), logger_(nullptr) {}

CardinalityChecker::~CardinalityChecker() = default;

bool CardinalityChecker::check() {
    return false;
}

void CardinalityChecker::begin_build_model() {}

void CardinalityChecker::end_build_model() {}

TheorySolver::LemmaResult CardinalityChecker::get_lemma(std::vector<TheoryLit>& out) {
    if (lemmas_.empty()) {
        throw error("no cardinality lemma is queued");
    }
    out = std::move(lemmas_.front());
    lemmas_.pop_front();
    return TheorySolver::LemmaResult{
        nullptr, TheorySolver::LEMMA_GHOST_TRACKED | TheorySolver::LEMMA_NO_SCAN, nullptr};
}

proof::Proof* CardinalityChecker::get_lemma_proof(void*) {
    return new proof::Proof();
}

void CardinalityChecker::retract_lemma(void*) {}

const Term* CardinalityChecker::get_theory_interpolant(itp::TheoryAtomClassifier*, proof::Proof*) {
    throw error("interpolation not supported for cardinality constraints");
}

} // namespace zent
