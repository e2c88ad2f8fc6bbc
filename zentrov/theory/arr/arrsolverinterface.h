// The front of the array theory. Its solvers are not built yet: it holds no
// atom, and the theory manager refuses array atoms.
#ifndef ZENTROV_THEORY_ARR_ARRSOLVERINTERFACE_H
#define ZENTROV_THEORY_ARR_ARRSOLVERINTERFACE_H

#include "zentrov/dpll/arrmodelcomputer.h"
#include "zentrov/dpll/theorywithoutsolver.h"
#include "zentrov/utils/configuration.h"

namespace zent {
namespace arr {

// What the array solvers share.
class ArrSolverBase {
public:
    virtual ~ArrSolverBase();
};

} // namespace arr

class ArrSolverInterface : public arr::ArrSolverBase, public TheoryWithoutSolver {
public:
    // euf is the equality solver, not owned.
    ArrSolverInterface(Configuration::Theory::Arr* config, TermManager* term_manager,
                       TheorySolver* euf)
        : TheoryWithoutSolver(term_manager), config_(config), euf_(euf), model_computer_(nullptr) {}
    ~ArrSolverInterface() override;

    const char* get_name() const override { return "arr"; }
    bool is_euf_extension() const override { return true; }
    // Not owned.
    void set_model_computer(arr::ModelComputer* computer) { model_computer_ = computer; }

protected:
    Configuration::Theory::Arr* config_;
    TheorySolver* euf_;
    arr::ModelComputer* model_computer_;
};

} // namespace zent

#endif
