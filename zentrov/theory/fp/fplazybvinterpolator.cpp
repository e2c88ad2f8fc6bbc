/*
 * Turns the literals of an FpBvProof into an interpolant, throwing error when the interval route
 * fails too. get_interpolant stores the classifier that both routes read, so it has to be set
 * before either is entered. Equality inlining, if enabled, is tried first, and a null result from
 * it leads on to the interval route.
 */
#include "zentrov/theory/fp/fplazybvinterpolator.h"

#include "zentrov/proof/eqsubstinterpolator.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/theory/fp/fpacdclsolver.h"
#include "zentrov/theory/fp/fpbvlazysolver.h"
#include "zentrov/utils/configuration.h"

#include <vector>

namespace zent {
namespace fp {

FpLazyBvInterpolator::FpLazyBvInterpolator(TermManager* term_manager, bool eq_inlining_first,
                                           itp::Interpolator::Algorithm algorithm)
    : term_manager_(term_manager), eq_inlining_first_(eq_inlining_first), algorithm_(algorithm),
      classifier_(nullptr) {}

const Term* FpLazyBvInterpolator::get_interpolant(itp::TheoryAtomClassifier* classifier,
                                                  FpBvProof* proof) {
    classifier_ = classifier;
    if (eq_inlining_first_) {
        if (const Term* itp = get_eq_interpolant(proof)) {
            return itp;
        }
    }
    return get_interval_interpolant(proof);
}

const Term* FpLazyBvInterpolator::get_eq_interpolant(FpBvProof* proof) {
    std::vector<TheoryLit> a;
    std::vector<TheoryLit> b;
    for (TheoryLit lit : proof->lits) {
        switch (classifier_->classify_atom(lit.get_term())) {
        case itp::TheoryAtomClassifier::A_LOCAL:
            a.push_back(lit);
            break;
        // Literals over atoms common to both sides are counted as B, so each literal lands in one
        // list only.
        case itp::TheoryAtomClassifier::B_LOCAL:
        case itp::TheoryAtomClassifier::AB_COMMON:
            b.push_back(lit);
            break;
        default:
            throw error("bad status hyp");
        }
    }
    itp::EqSubstInterpolator inliner(term_manager_, classifier_);
    return inliner.get_interpolant(a, b);
}

const Term* FpLazyBvInterpolator::get_interval_interpolant(FpBvProof* proof) {
    // The solver is given a pointer into config, so config is declared first and outlives it.
    Configuration config;
    config.proof_generation = true;
    config.interpolation = true;
    config.theory.fp.mode = 2;
    // Equality inlining with the same algorithm.
    config.theory.fp.interpolation_mode = 2 * algorithm_;
    config.theory.fp.acdcl_single_propagation_limit = 100;
    FpAcdclSolver solver(&config.theory.fp, term_manager_);
    for (TheoryLit lit : proof->lits) {
        solver.tell_atom(lit.get_term());
        solver.assume(lit);
    }
    // A true result means no conflict was found among literals that the proof holds to be
    // contradictory, which leaves nothing to interpolate.
    if (solver.check(false)) {
        throw error("Impossible to get an unsat proof with ACDCL");
    }
    if (proof::Proof* refutation = solver.get_conflict_proof()) {
        const Term* itp = nullptr;
        // The reference to the refutation is dropped whether or not this throws, and before solver
        // is destroyed on leaving the function.
        try {
            itp = solver.get_theory_interpolant(classifier_, refutation);
        } catch (...) {
            refutation->unref();
            throw;
        }
        refutation->unref();
        if (itp) {
            return itp;
        }
    }
    throw error("Impossible to get an interpolant with ACDCL");
}

} // namespace fp
} // namespace zent
