#ifndef CORE_SAT_SATINCSOLVER_H
#define CORE_SAT_SATINCSOLVER_H

// Incremental SAT solvers: groups are created and destroyed, or made permanent, between solves.

#include "core/sat/SatSolver.h"

typedef struct SatIncSolver_TAG* SatIncSolver_ptr;

#define SAT_INC_SOLVER(x) ((SatIncSolver_ptr)(x))

void SatIncSolver_destroy(SatIncSolver_ptr self);
SatSolverGroup SatIncSolver_create_group(const SatIncSolver_ptr self);
// The group's clauses are disabled for ever.
void SatIncSolver_destroy_group(const SatIncSolver_ptr self, SatSolverGroup group);
// The group's clauses become permanent.
void SatIncSolver_move_to_permanent_and_destroy_group(const SatIncSolver_ptr self,
                                                      SatSolverGroup group);
// The permanent group together with the groups of the list.
SatSolverResult SatIncSolver_solve_groups(const SatIncSolver_ptr self, const Olist_ptr groups);
// Every existing group except those of the list.
SatSolverResult SatIncSolver_solve_without_groups(const SatIncSolver_ptr self,
                                                  const Olist_ptr groups);

#endif
