// The factory of SAT solvers.

#include "core/sat/sat.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/sat/solvers/SatMinisat.h"
#include "core/utils/logger.h"

#include <strings.h>

namespace {

// Each text takes the solver name through its one %s, so both must keep exactly that placeholder.
struct FactoryTexts {
    const char* creating;
    const char* created;
};

const FactoryTexts non_incremental = {"Creating a SAT solver instance '%s' ...\n",
                                      "Created an SAT solver instance '%s'\n"};
const FactoryTexts incremental = {"Creating an incremental SAT solver instance '%s'...\n",
                                  "Created an incremental SAT solver instance '%s'\n"};

// Shared body of the four factories. An unknown or null name gives a null result whether or not
// logging is on; the log line only reports it, so callers must test the pointer.
SatMinisat_ptr create(BrannocEnv_ptr env, const char* name, bool proof, const FactoryTexts& texts) {
    const bool verbose =
        opt_verbose_level_gt((OptsHandler_ptr)BrannocEnv_get_value(env, ENV_OPTS_HANDLER), 0);
    Logger_ptr logger = (Logger_ptr)BrannocEnv_get_value(env, ENV_LOGGER);
    // Stands in for a null name in the log lines, since %s may not be given a null pointer.
    const char* shown = name != nullptr ? name : "";
    if (verbose) {
        Logger_log(logger, texts.creating, shown);
    }
    // "ZChaff" names a back end that is not linked in.
    SatMinisat_ptr solver = nullptr;
    if (name != nullptr && strcasecmp(name, "ZChaff") != 0 &&
        Sat_NormalizeSatSolverName(name) != nullptr) {
        // The solver gets the normalized spelling while the log keeps the caller's: "minisat" is
        // logged as typed, but the solver is named "MiniSat".
        solver = SatMinisat_create(env, Sat_NormalizeSatSolverName(name), proof);
    }
    if (verbose) {
        if (solver != nullptr) {
            Logger_log(logger, texts.created, shown);
        } else {
            Logger_log(logger, "Failed: '%s' is not available\n", shown);
        }
    }
    return solver;
}

} // namespace

SatSolver_ptr Sat_CreateNonIncSolver(BrannocEnv_ptr env, const char* satSolver) {
    return (SatSolver_ptr)create(env, satSolver, false, non_incremental);
}

SatSolver_ptr Sat_CreateNonIncProofSolver(BrannocEnv_ptr env, const char* satSolver) {
    return (SatSolver_ptr)create(env, satSolver, true, non_incremental);
}

// Builds the same kind of object as the non-incremental factories; only the handle type and the
// log texts differ.
SatIncSolver_ptr Sat_CreateIncSolver(BrannocEnv_ptr env, const char* satSolver) {
    return (SatIncSolver_ptr)create(env, satSolver, false, incremental);
}

SatIncSolver_ptr Sat_CreateIncProofSolver(BrannocEnv_ptr env, const char* satSolver) {
    return (SatIncSolver_ptr)create(env, satSolver, true, incremental);
}
