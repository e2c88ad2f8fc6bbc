#ifndef CORE_SAT_SAT_H
#define CORE_SAT_SAT_H

// The factory of SAT solvers by name. MiniSat is the only back end; names are compared ignoring
// case. Null when the named solver is not available.

#include "core/sat/SatIncSolver.h"
#include "core/sat/SatSolver.h"
#include "core/sat/sat_names.h"
#include "core/utils/handles.h"

SatSolver_ptr Sat_CreateNonIncSolver(BrannocEnv_ptr env, const char* satSolver);
SatSolver_ptr Sat_CreateNonIncProofSolver(BrannocEnv_ptr env, const char* satSolver);
SatIncSolver_ptr Sat_CreateIncSolver(BrannocEnv_ptr env, const char* satSolver);
SatIncSolver_ptr Sat_CreateIncProofSolver(BrannocEnv_ptr env, const char* satSolver);

#endif
