// The integer-literal layer over the MiniSat simplifying solver.

#include "core/sat/solvers/minisat_ifc.h"

#include "minisat/simp/SimpSolver.h"

#include <cmath>

// MiniSat's truth constants are macros over an unqualified lbool.
using Minisat::lbool;

namespace {

// The simplifying solver with access to each variable's stored decision phase, which the
// library keeps but does not let set (the sign decided next: true decides false).
class PhasedSolver : public Minisat::SimpSolver {
public:
    void set_phase(Minisat::Var v, bool decideFalse) { polarity[v] = decideFalse; }
};

} // namespace

struct MiniSat_TAG {
    PhasedSolver solver;
    int polarityMode;
};

namespace {

const int mode_true_first = 0;
const int mode_false_first = 1;
const int mode_random = 3;

// The seed MiniSat starts with, for seeds its generator cannot take.
const double default_seed = 91648253;
const double seed_modulus = 2147483647;

Minisat::Lit to_lit(int literal) {
    return Minisat::mkLit(std::abs(literal) - 1, literal < 0);
}

// Modes 0 and 1 give every variable its first phase; phase saving then keeps the value each
// variable last had, as under mode 2, so a first model over free variables follows the mode.
bool has_first_phase(int mode) {
    return mode == mode_true_first || mode == mode_false_first;
}

void to_lits(const int* literals, int n, Minisat::vec<Minisat::Lit>& out) {
    out.clear();
    for (int i = 0; i < n; ++i) {
        out.push(to_lit(literals[i]));
    }
}

} // namespace

MiniSat_ptr MiniSat_Create(void) {
    MiniSat_ptr s = new MiniSat_TAG();
    s->polarityMode = mode_false_first;
    return s;
}

void MiniSat_Delete(MiniSat_ptr solver) {
    delete solver;
}

int MiniSat_Nof_Variables(MiniSat_ptr solver) {
    return solver->solver.nVars();
}

int MiniSat_Nof_Clauses(MiniSat_ptr solver) {
    return solver->solver.nClauses();
}

int MiniSat_New_Variable(MiniSat_ptr solver) {
    Minisat::Var v = solver->solver.newVar(l_Undef, true);
    solver->solver.setFrozen(v, true);
    if (has_first_phase(solver->polarityMode)) {
        solver->solver.set_phase(v, solver->polarityMode == mode_false_first);
    }
    return v + 1;
}

bool MiniSat_Add_Clause(MiniSat_ptr solver, const int* literals, int n) {
    Minisat::vec<Minisat::Lit> clause;
    to_lits(literals, n, clause);
    return solver->solver.addClause_(clause);
}

int MiniSat_Solve_Assume(MiniSat_ptr solver, int n, const int* assumptions) {
    if (!solver->solver.simplify()) {
        // Unsatisfiable without assumptions: neither an earlier model nor conflict stays.
        solver->solver.model.clear();
        solver->solver.conflict.clear();
        return 0;
    }
    Minisat::vec<Minisat::Lit> assumed;
    to_lits(assumptions, n, assumed);
    solver->solver.budgetOff();
    return solver->solver.solve(assumed, true, false) ? 1 : 0;
}

int MiniSat_Solve(MiniSat_ptr solver) {
    solver->solver.budgetOff();
    return solver->solver.solve(true, false) ? 1 : 0;
}

bool MiniSat_simplifyDB(MiniSat_ptr solver) {
    return solver->solver.simplify();
}

int MiniSat_Get_Value(MiniSat_ptr solver, int v) {
    // The model holds the variables of the last satisfiable solve only.
    if (v < 1 || v > solver->solver.model.size()) {
        return -1;
    }
    return solver->solver.model[v - 1] == l_True ? 1 : 0;
}

int MiniSat_Get_Nof_Conflict_Lits(MiniSat_ptr solver) {
    return solver->solver.conflict.size();
}

void MiniSat_Get_Conflict_Lits(MiniSat_ptr solver, int* out) {
    const Minisat::vec<Minisat::Lit>& conflict = solver->solver.conflict;
    for (int i = 0; i < conflict.size(); ++i) {
        // The final conflict is a clause over the negated assumptions.
        const int v = Minisat::var(conflict[i]) + 1;
        out[i] = Minisat::sign(conflict[i]) ? v : -v;
    }
}

void MiniSat_Set_Polarity_Mode(MiniSat_ptr solver, int mode) {
    solver->polarityMode = mode;
    solver->solver.rnd_pol = mode == mode_random;
    if (has_first_phase(mode)) {
        for (Minisat::Var v = 0; v < solver->solver.nVars(); ++v) {
            solver->solver.set_phase(v, mode == mode_false_first);
        }
    }
}

int MiniSat_Get_Polarity_Mode(MiniSat_ptr solver) {
    return solver->polarityMode;
}

void MiniSat_Set_Random_Seed(MiniSat_ptr solver, double seed) {
    // The generator needs a finite seed strictly between 0 and its modulus.
    double usable = std::isfinite(seed) ? std::fmod(std::fabs(seed), seed_modulus) : 0;
    if (!(usable > 0)) {
        usable = default_seed;
    }
    solver->solver.random_seed = usable;
}

void MiniSat_Set_Preferred_Variable(MiniSat_ptr, int) {}

void MiniSat_Clear_Preferred_Variables(MiniSat_ptr) {}
