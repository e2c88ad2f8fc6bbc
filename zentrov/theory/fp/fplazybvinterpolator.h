// Interpolants of the lazy FP-by-BV solver's conflicts, whose proofs hold
// only the conflicting literals: by inlining equalities among them, or by
// refuting them again with a private interval solver, whose proofs an
// interpolation system can walk.
#ifndef ZENTROV_THEORY_FP_FPLAZYBVINTERPOLATOR_H
#define ZENTROV_THEORY_FP_FPLAZYBVINTERPOLATOR_H

#include "zentrov/proof/interpolator.h"
#include "zentrov/terms/term.h"
#include "zentrov/utils/exception.h"

#include <string>

namespace zent {

class TermManager;

namespace itp {
class TheoryAtomClassifier;
}

namespace fp {

class FpBvProof;

class FpLazyBvInterpolator {
public:
    class error : public Exception {
    public:
        explicit error(const std::string& msg) : Exception(msg) {}
    };

    // The term manager is not owned.
    FpLazyBvInterpolator(TermManager* term_manager, bool eq_inlining_first,
                         itp::Interpolator::Algorithm algorithm);
    FpLazyBvInterpolator(const FpLazyBvInterpolator&) = delete;
    FpLazyBvInterpolator& operator=(const FpLazyBvInterpolator&) = delete;
    ~FpLazyBvInterpolator() = default;

    const Term* get_interpolant(itp::TheoryAtomClassifier* classifier, FpBvProof* proof);
    // Null when inlining finds none.
    const Term* get_eq_interpolant(FpBvProof* proof);
    const Term* get_interval_interpolant(FpBvProof* proof);

    bool eq_inlining_first() const { return eq_inlining_first_; }
    int algorithm() const { return algorithm_; }

private:
    TermManager* term_manager_;
    bool eq_inlining_first_;
    int algorithm_;
    itp::TheoryAtomClassifier* classifier_;
};

} // namespace fp
} // namespace zent

#endif
