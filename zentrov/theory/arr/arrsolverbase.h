// What the array front and its axiom-instantiation engine share: the array
// settings and the levels of their messages.
#ifndef ZENTROV_THEORY_ARR_ARRSOLVERBASE_H
#define ZENTROV_THEORY_ARR_ARRSOLVERBASE_H

#include "zentrov/utils/configuration.h"

namespace zent {
namespace arr {

class ArrSolverBase {
public:
    // The settings are not owned and outlive the solver.
    ArrSolverBase(Configuration::Theory::Arr* config, int level1, int level2, int level3,
                  int level4, int level5)
        : config_(config), level1_(level1), level2_(level2), level3_(level3), level4_(level4),
          level5_(level5) {}
    virtual ~ArrSolverBase();

protected:
    Configuration::Theory::Arr* config_;
    // The front and the axiom engine write only at the first two.
    int level1_;
    int level2_;
    int level3_;
    int level4_;
    int level5_;
};

// The flags of an array lemma for the search core: with model generation
// its atoms become the problem's, so that the model values the terms the
// array values are built over (fresh witness indices and their reads among
// them) through the equalities the theories found for them. Not under
// pure-literal filtering, where the theories may not hear an atom's value
// and the model could then not be built.
int lemma_flags(const Configuration::Theory::Arr& config, int flags);

} // namespace arr
} // namespace zent

#endif
