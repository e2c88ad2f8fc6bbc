#ifndef CORE_SAT_SAT_SOLVE_FRAME_H
#define CORE_SAT_SAT_SOLVE_FRAME_H

// What every solve entry point does around the back end's solve: the last model and conflict
// go, the call is logged and its CPU time measured.

#include "core/sat/SatSolver.h"

#include <cstdint>

// Returns the start time to hand to sat_solver_end_solve.
int64_t sat_solver_begin_solve(SatSolver_ptr self);
void sat_solver_end_solve(SatSolver_ptr self, int64_t start);

#endif
