/*
 * Matches names against the single MiniSat entry, ignoring case, and lists that entry as text.
 */
#include "core/sat/sat_names.h"

#include "quarl/util.h"

#include <strings.h>

namespace {
const char* const minisat_name = "MiniSat";
}

// The result is a shared constant: callers must not free it.
const char* Sat_NormalizeSatSolverName(const char* name) {
    return name != nullptr && strcasecmp(name, minisat_name) == 0 ? minisat_name : nullptr;
}

void Sat_PrintAvailableSolvers(FILE* file) {
    std::fprintf(file, "The available SAT solvers are: ");
    std::fprintf(file, "%s ", minisat_name);
    std::fprintf(file, "\n");
}

char* Sat_GetAvailableSolversString(void) {
    return util_strsav("MiniSat ");
}
