#ifndef CORE_SAT_SAT_NAMES_H
#define CORE_SAT_SAT_NAMES_H

// Names of the SAT solvers linked in: MiniSat only.

#include <cstdio>

// "MiniSat" when the name is MiniSat in any case, null otherwise.
const char* Sat_NormalizeSatSolverName(const char* name);
void Sat_PrintAvailableSolvers(FILE* file);
// A new text the caller frees: every solver name followed by a blank.
char* Sat_GetAvailableSolversString(void);

#endif
