// The refutation built when the clauses are found unsatisfiable under the
// labels and assumptions on the trail.
#include "zentrov/dpll/dpllsolver.h"

#include "zentrov/proof/proof.h"

namespace zent {

using dpll::Clause;
using dpll::Lit;
using dpll::lit_var;

void DpllSolver::build_toplevel_conflict_proof(Clause* c) {
    if (!proof_logging_ && !config_->store_tlemmas) {
        return;
    }
    // Without proof logging the walk only explains the lazily implied
    // literals that the conflict depends on.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(num_vars()), 0);
    int pivot_var = -1;
    int i = static_cast<int>(trail_.size()) - 1;
    for (;;) {
        if (c) {
            Clause& cl = *c;
            if (pivot_var == -1) {
                for (std::uint32_t k = 0; k < cl.size(); ++k) {
                    seen[lit_var(cl[k])] = 1;
                }
            } else {
                if (cl.size() == 2 && lit_var(cl[0]) != pivot_var) {
                    std::swap(cl[0], cl[1]);
                }
                for (std::uint32_t k = 1; k < cl.size(); ++k) {
                    seen[lit_var(cl[k])] = 1;
                }
            }
        }
        int j = i;
        while (j >= 0 && seen[lit_var(trail_[j])] == 0) {
            --j;
        }
        if (j < 0) {
            break;
        }
        const Lit d = trail_[j];
        i = j - 1;
        seen[lit_var(d)] = 0;
        Clause* r = reason_[lit_var(d)];
        if (r == lazy_reason_) {
            r = get_theory_reason(d, true);
            reason_[lit_var(d)] = r;
        }
        pivot_var = lit_var(d);
        c = r;
        if (i < 0) {
            break;
        }
    }
}

void DpllSolver::build_toplevel_conflict_proof(Lit p) {
    Clause* unit = new_clause(std::vector<Lit>{p}, false, false);
    build_toplevel_conflict_proof(unit);
    unit->release();
}

} // namespace zent
