#ifndef CORE_SAT_SOLVERS_SATMINISAT_H
#define CORE_SAT_SOLVERS_SATMINISAT_H

// The incremental SAT solver over MiniSat. Clause groups are activation variables: the clauses
// of group g are added as (clause | g), so assuming -g activates them, the unit g disables them
// for ever and the unit -g makes them permanent. CNF variables get solver variables on demand.

#include "core/sat/SatIncSolver.h"

typedef struct SatMinisat_TAG* SatMinisat_ptr;

#define SAT_MINISAT(x) ((SatMinisat_ptr)(x))

// The proof flag is ignored.
SatMinisat_ptr SatMinisat_create(BrannocEnv_ptr env, const char* name, bool enableProof);
void SatMinisat_destroy(SatMinisat_ptr self);

#endif
