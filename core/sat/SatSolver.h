#ifndef CORE_SAT_SATSOLVER_H
#define CORE_SAT_SATSOLVER_H

// The solver-neutral SAT interface: clauses of BE CNFs go into groups, a formula's polarity is
// forced, all groups or chosen ones are solved (optionally under assumption literals), and
// models and conflicts come back in CNF literals. Group -1 is the permanent group, whose clauses
// are always active.

#include "core/be/be.h"
#include "core/utils/handles.h"
#include "core/utils/olist.h"
#include "core/utils/slist.h"

#include <cstdint>

typedef struct SatSolver_TAG* SatSolver_ptr;

// A group handle chosen by the back end.
typedef intptr_t SatSolverGroup;
typedef int SatSolverItpGroup;

// Answers of the solve operations.
typedef enum SatSolverResult {
    SAT_SOLVER_INTERNAL_ERROR = -1,
    SAT_SOLVER_TIMEOUT = 0, // out of resources
    SAT_SOLVER_MEMOUT = 1,  // out of resources
    SAT_SOLVER_SATISFIABLE_PROBLEM = 2,
    SAT_SOLVER_UNSATISFIABLE_PROBLEM = 3,
} SatSolverResult;

// Decision phases of the back end.
enum {
    SAT_POLARITY_TRUE_FIRST = 0,
    SAT_POLARITY_FALSE_FIRST = 1,
    SAT_POLARITY_SAVED = 2,
    SAT_POLARITY_RANDOM = 3,
};

// Logs, then destroys the solver.
void SatSolver_destroy(SatSolver_ptr self);
const char* SatSolver_get_name(const SatSolver_ptr self);
// CPU milliseconds of the last solve.
long SatSolver_get_last_solving_time(const SatSolver_ptr self);
SatSolverGroup SatSolver_get_permanent_group(const SatSolver_ptr self);

// Copies the clauses of a non-constant CNF into the group; a constant adds nothing.
void SatSolver_add(const SatSolver_ptr self, const Be_Cnf_ptr cnf, SatSolverGroup group);
// Forces the formula true (polarity 1) or false (-1) in the group. Forcing a constant the
// wrong way marks the group unsatisfiable.
void SatSolver_set_polarity(const SatSolver_ptr self, const Be_Cnf_ptr cnf, int polarity,
                            SatSolverGroup group);
// Decision preferences over CNF variables.
void SatSolver_set_preferred_variables(const SatSolver_ptr self, Slist_ptr cnfVars);
void SatSolver_clear_preferred_variables(const SatSolver_ptr self);

// Every existing group.
SatSolverResult SatSolver_solve_all_groups(const SatSolver_ptr self);
// The permanent group under the assumption CNF literals of the list.
SatSolverResult SatSolver_solve_all_groups_assume(const SatSolver_ptr self, Slist_ptr assumptions);

// The last model: one CNF literal per CNF variable the solver knows, no group variable. Owned by
// the solver, valid until the next solve.
Slist_ptr SatSolver_get_model(const SatSolver_ptr self);
// The assumption literals of an unsatisfiable answer under assumptions, which with the
// permanent clauses are unsatisfiable. Owned by the solver, valid until the next solve.
Slist_ptr SatSolver_get_conflicts(const SatSolver_ptr self);
int SatSolver_get_cnf_var(const SatSolver_ptr self, int var);

// A seed other than 0.0 turns random phases on, 0.0 the saved phases.
void SatSolver_set_random_mode(SatSolver_ptr self, double seed);
void SatSolver_set_polarity_mode(SatSolver_ptr self, int mode);
int SatSolver_get_polarity_mode(const SatSolver_ptr self);

// Interpolation: no back end provides it.
SatSolverItpGroup SatSolver_new_itp_group(const SatSolver_ptr self);
SatSolverItpGroup SatSolver_curr_itp_group(const SatSolver_ptr self);
be_ptr SatSolver_extract_interpolant(const SatSolver_ptr self, int nof_ga_groups,
                                     SatSolverItpGroup* ga_groups);

#endif
