// The front of the equality theory. Its congruence-closure engine is not
// built yet: it holds no atom and has no model values.
#ifndef ZENTROV_THEORY_EUF_EUFSOLVERINTERFACE_H
#define ZENTROV_THEORY_EUF_EUFSOLVERINTERFACE_H

#include "zentrov/dpll/theorywithoutsolver.h"
#include "zentrov/terms/symboltag.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/hashmap.h"

#include <vector>

namespace zent {

namespace euf {
class Solver;
}

class EufSolverInterface : public TheoryWithoutSolver {
public:
    EufSolverInterface(Configuration::Theory::Euf* config, TermManager* term_manager);
    ~EufSolverInterface() override;

    const char* get_name() const override { return "euf"; }
    bool is_euf_extension() const override { return true; }
    // Kept for the equalities that the congruence closure deduces.
    void set_eq_propagator(TheoryEqPropagator* propagator) override { propagator_ = propagator; }

    // The congruence-closure engine; null while there is none.
    euf::Solver* get_solver() const { return nullptr; }
    // Dynamic Ackermann lemmas also cover applications of the operator.
    void add_dyn_ack_tag(SymbolTag::tag tag);
    const std::vector<SymbolTag::tag>& get_dyn_ack_tags() const { return dyn_ack_tags_; }

    using TheorySolver::build_model;
    // The model, covering the given terms as well.
    virtual void build_model(const hsh::HashSet<const Term*>& terms);
    // The terms of the model class of the value; null when there is none.
    virtual const std::vector<const Term*>* get_model_congruence_class(const Term* value);

protected:
    Configuration::Theory::Euf* config_;
    TheoryEqPropagator* propagator_;
    std::vector<SymbolTag::tag> dyn_ack_tags_;
};

} // namespace zent

#endif
