// The front of linear arithmetic. Its solver is not built on the simplex
// core yet: it holds no atom, and the theory manager refuses arithmetic
// atoms.
#ifndef ZENTROV_THEORY_LA_LASOLVERINTERFACE_H
#define ZENTROV_THEORY_LA_LASOLVERINTERFACE_H

#include "zentrov/dpll/theorywithoutsolver.h"
#include "zentrov/utils/configuration.h"

namespace zent {

class LaSolverInterface : public TheoryWithoutSolver {
public:
    LaSolverInterface(Configuration::Theory::La* config, TermManager* term_manager)
        : TheoryWithoutSolver(term_manager), config_(config) {}
    ~LaSolverInterface() override;

    const char* get_name() const override { return "la"; }

protected:
    Configuration::Theory::La* config_;
};

} // namespace zent

#endif
