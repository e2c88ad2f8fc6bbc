#ifndef CORE_SAT_SOLVERS_SATMINISAT_PRIVATE_H
#define CORE_SAT_SOLVERS_SATMINISAT_PRIVATE_H

#include "core/sat/SatIncSolver_private.h"
#include "core/sat/solvers/SatMinisat.h"
#include "core/sat/solvers/minisat_ifc.h"
#include "core/utils/assoc.h"

typedef struct SatMinisat_TAG {
    SatIncSolver __parent__;

    MiniSat_ptr minisat;
    hash_ptr cnfToMinisat;      // CNF variable -> solver variable
    hash_ptr minisatToCnf;      // solver variable -> CNF variable; group variables are absent
    Slist_ptr minisatConflicts; // the conflict of the last solve, built on demand
    int* clauseBuffer;          // one clause in solver literals
    int clauseBufferSize;
} SatMinisat;

void sat_minisat_init(SatMinisat_ptr self, BrannocEnv_ptr env, const char* name);
void sat_minisat_deinit(SatMinisat_ptr self);

#endif
