/*
 * Gives back, when a proof node dies, the references it holds: clauses through release(), proofs
 * through unref(), with null pointers skipped.
 */
#include "zentrov/proof/dpllproof.h"

namespace zent {
namespace dpll {
namespace proof {

ClauseHyp::~ClauseHyp() {
    if (hyp_clause) {
        hyp_clause->release();
    }
}

BooleanResolutionChain::~BooleanResolutionChain() {
    if (first) {
        first->unref();
    }
    for (const Step& s : steps) {
        if (s.premise) {
            s.premise->unref();
        }
    }
}

TheoryProof::~TheoryProof() {
    if (solver_proof) {
        solver_proof->unref();
    }
}

TheoryLemma::~TheoryLemma() {
    if (lemma_clause) {
        lemma_clause->release();
    }
    if (justification) {
        justification->unref();
    }
}

} // namespace proof
} // namespace dpll

namespace proof {

// The ClauseHyp destructor runs next and releases the clause.
AllSatNewClause::~AllSatNewClause() = default;

} // namespace proof
} // namespace zent
