// The abstract SAT solver: fields, the stub slots that a back end overrides, and the public
// operations with their logging and timing.

#include "core/sat/SatSolver_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/opt/opt.h"
#include "core/sat/sat_solve_frame.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "quarl/mm.h"
#include "quarl/util.h"

#include <climits>

namespace {

// Every slot of the abstract class: a back end that leaves one unset is a wiring fault.
void stub_add(const SatSolver_ptr, const Be_Cnf_ptr, SatSolverGroup) {
    error_unreachable_code();
}
void stub_set_polarity(const SatSolver_ptr, const Be_Cnf_ptr, int, SatSolverGroup) {
    error_unreachable_code();
}
void stub_set_preferred_variables(const SatSolver_ptr, Slist_ptr) {
    error_unreachable_code();
}
void stub_clear_preferred_variables(const SatSolver_ptr) {
    error_unreachable_code();
}
SatSolverResult stub_solve_all_groups(const SatSolver_ptr) {
    error_unreachable_code();
}
SatSolverResult stub_solve_all_groups_assume(const SatSolver_ptr, Slist_ptr) {
    error_unreachable_code();
}
Slist_ptr stub_make_model(const SatSolver_ptr) {
    error_unreachable_code();
}
int stub_get_cnf_var(const SatSolver_ptr, int) {
    error_unreachable_code();
}
Slist_ptr stub_get_conflicts(const SatSolver_ptr) {
    error_unreachable_code();
}
void stub_set_random_mode(SatSolver_ptr, double) {
    error_unreachable_code();
}
void stub_set_polarity_mode(SatSolver_ptr, int) {
    error_unreachable_code();
}
int stub_get_polarity_mode(const SatSolver_ptr) {
    error_unreachable_code();
}
SatSolverItpGroup stub_curr_itp_group(const SatSolver_ptr) {
    error_unreachable_code();
}
SatSolverItpGroup stub_new_itp_group(const SatSolver_ptr) {
    error_unreachable_code();
}
be_ptr stub_extract_interpolant(const SatSolver_ptr, int, SatSolverItpGroup*) {
    error_unreachable_code();
}

// The base class cannot be destroyed as such. A back end replaces this finalizer with one that
// releases its own data and then calls the deinit function of its parent.
void sat_solver_finalize(Object_ptr object, void*) {
    sat_solver_deinit(SAT_SOLVER(object));
    error_unreachable_code();
}

OptsHandler_ptr options(const SatSolver_ptr self) {
    return (OptsHandler_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                                 ENV_OPTS_HANDLER);
}

ErrorMgr_ptr errors(const SatSolver_ptr self) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                              ENV_ERROR_MANAGER);
}

// INT_MAX in place of the formula literal marks the CNF of a constant. Which constant it is shows
// only in the clause list, as SatSolver_set_polarity reads it.
bool is_constant(const Be_Cnf_ptr cnf) {
    return Be_Cnf_GetFormulaLiteral(cnf) == INT_MAX;
}

} // namespace

// Sets up the state shared by all solvers and points each slot at a stub. A back end calls this
// first and overrides the slots afterwards, since the assignments here would undo earlier ones.
void sat_solver_init(SatSolver_ptr self, BrannocEnv_ptr env, const char* name) {
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = sat_solver_finalize;
    // A copy is taken even of the default name, so that sat_solver_deinit can free it in either
    // case.
    self->name = util_strsav(name != nullptr ? name : "Unknown");
    self->lastSolvingTime = 0;
    // Null means not fetched since the last solve, which is different from an empty list.
    self->model = nullptr;
    self->conflicts = nullptr;
    self->existingGroups = Olist_create();
    // The permanent group has to be the first entry, because SatSolver_get_permanent_group returns
    // whatever stands there.
    Olist_append(self->existingGroups, (void*)SAT_SOLVER_PERMANENT_GROUP);
    self->unsatisfiableGroups = Olist_create();
    // Off until the first interpolation group is made; it decides how SatSolver_set_polarity
    // treats a false constant.
    self->interpolationMode = false;
    self->add = stub_add;
    self->set_polarity = stub_set_polarity;
    self->set_preferred_variables = stub_set_preferred_variables;
    self->clear_preferred_variables = stub_clear_preferred_variables;
    self->solve_all_groups = stub_solve_all_groups;
    self->solve_all_groups_assume = stub_solve_all_groups_assume;
    self->make_model = stub_make_model;
    self->get_cnf_var = stub_get_cnf_var;
    self->get_conflicts = stub_get_conflicts;
    self->set_random_mode = stub_set_random_mode;
    self->set_polarity_mode = stub_set_polarity_mode;
    self->get_polarity_mode = stub_get_polarity_mode;
    self->curr_itp_group = stub_curr_itp_group;
    self->new_itp_group = stub_new_itp_group;
    self->extract_interpolant = stub_extract_interpolant;
}

// Releases the lists and the name, which the solver owns. The environment part goes last, the
// reverse of the order in sat_solver_init. The record itself is not freed here.
void sat_solver_deinit(SatSolver_ptr self) {
    MMfree(self->name);
    if (self->model != nullptr) {
        Slist_destroy(self->model);
    }
    if (self->conflicts != nullptr) {
        Slist_destroy(self->conflicts);
    }
    Olist_destroy(self->existingGroups);
    Olist_destroy(self->unsatisfiableGroups);
    env_object_deinit(ENV_OBJECT(self));
}

// The comparison is strict: level 0 is reported from verbosity 1 upwards.
bool sat_solver_verbose(const SatSolver_ptr self, int level) {
    return opt_verbose_level_gt(options(self), level);
}

Logger_ptr sat_solver_logger(const SatSolver_ptr self) {
    return (Logger_ptr)BrannocEnv_get_value(EnvObject_get_environment(ENV_OBJECT(self)),
                                            ENV_LOGGER);
}

// Opens every solve and must be paired with sat_solver_end_solve. The cached model and conflicts
// describe the previous solve, so they are destroyed, and lists obtained earlier from
// SatSolver_get_model or SatSolver_get_conflicts become invalid.
int64_t sat_solver_begin_solve(SatSolver_ptr self) {
    if (self->model != nullptr) {
        Slist_destroy(self->model);
        self->model = nullptr;
    }
    if (self->conflicts != nullptr) {
        Slist_destroy(self->conflicts);
        self->conflicts = nullptr;
    }
    if (sat_solver_verbose(self, 0)) {
        Logger_log(sat_solver_logger(self), "Invoking solver '%s'...\n", self->name);
    }
    // The clock is read last, so clearing and logging do not count as solving time.
    return util_cpu_time();
}

void sat_solver_end_solve(SatSolver_ptr self, int64_t start) {
    // The time is CPU time in milliseconds, so 1500 is logged as 1.500000 secs.
    self->lastSolvingTime = (long)(util_cpu_time() - start);
    if (sat_solver_verbose(self, 0)) {
        Logger_log(sat_solver_logger(self), "Solver '%s' returned after %f secs \n", self->name,
                   (double)self->lastSolvingTime / 1000.0);
    }
}

// The verbosity and the logger are fetched beforehand, because the solver can no longer be asked
// for them once it is destroyed.
void SatSolver_destroy(SatSolver_ptr self) {
    const bool verbose = sat_solver_verbose(self, 0);
    Logger_ptr logger = sat_solver_logger(self);
    if (verbose) {
        Logger_log(logger, "Destroying a SAT solver instance '%s'\n", self->name);
    }
    Object_destroy(OBJECT(self), nullptr);
    if (verbose) {
        Logger_log(logger, "Done\n");
    }
}

const char* SatSolver_get_name(const SatSolver_ptr self) {
    return self->name;
}

long SatSolver_get_last_solving_time(const SatSolver_ptr self) {
    return self->lastSolvingTime;
}

SatSolverGroup SatSolver_get_permanent_group(const SatSolver_ptr self) {
    return (SatSolverGroup)Oiter_element(Olist_first(self->existingGroups));
}

// The CNF of a constant is not passed on. It takes effect only when SatSolver_set_polarity asserts
// it.
void SatSolver_add(const SatSolver_ptr self, const Be_Cnf_ptr cnf, SatSolverGroup group) {
    if (!is_constant(cnf)) {
        self->add(self, cnf, group);
    }
}

// Asserts the formula (1) or its negation (-1) within the group. An ordinary formula goes to the
// back end; a constant is settled here, either as nothing to do or as a group that can never be
// satisfied.
void SatSolver_set_polarity(const SatSolver_ptr self, const Be_Cnf_ptr cnf, int polarity,
                            SatSolverGroup group) {
    // Any other value would assert a meaningless literal.
    if (polarity != 1 && polarity != -1) {
        ErrorMgr_internal_error(errors(self), "SatSolver_set_polarity: invalid polarity %d",
                                polarity);
    }
    if (!is_constant(cnf)) {
        self->set_polarity(self, cnf, polarity, group);
        return;
    }
    // No clauses means true, any clause means false. The product with the polarity is the value
    // asserted: false with polarity -1 gives 1 and adds nothing, while true with polarity -1 gives
    // -1, a contradiction.
    const int constant = Slist_is_empty(Be_Cnf_GetClausesList(cnf)) ? 1 : -1;
    if (polarity * constant == 1) {
        if (sat_solver_verbose(self, 0)) {
            Logger_log(sat_solver_logger(self), "The true constant has been added to a solver\n");
        }
        return;
    }
    if (sat_solver_verbose(self, 0)) {
        Logger_log(sat_solver_logger(self), "The false constant has been added to a solver\n");
    }
    // While interpolating, the contradiction goes to the back end itself and the group is not
    // recorded, so the solve is not cut short in SatSolver_solve_all_groups.
    if (self->interpolationMode) {
        self->set_polarity(self, cnf, polarity, group);
    } else if (!Olist_contains(self->unsatisfiableGroups, (void*)group)) {
        // Each group is recorded once, however many false constants it receives.
        Olist_prepend(self->unsatisfiableGroups, (void*)group);
    }
}

void SatSolver_set_preferred_variables(const SatSolver_ptr self, Slist_ptr cnfVars) {
    self->set_preferred_variables(self, cnfVars);
}

void SatSolver_clear_preferred_variables(const SatSolver_ptr self) {
    self->clear_preferred_variables(self);
}

// One group recorded as unsatisfiable makes the whole problem so, since all groups are solved
// together; the back end is then not called.
SatSolverResult SatSolver_solve_all_groups(const SatSolver_ptr self) {
    const int64_t start = sat_solver_begin_solve(self);
    SatSolverResult result;
    if (Olist_is_empty(self->unsatisfiableGroups)) {
        result = self->solve_all_groups(self);
    } else {
        // Answered without the back end, whose conflict belongs to an earlier solve.
        result = SAT_SOLVER_UNSATISFIABLE_PROBLEM;
        // The empty list is not null, so SatSolver_get_conflicts returns it and does not ask the
        // back end.
        self->conflicts = Slist_create();
    }
    sat_solver_end_solve(self, start);
    return result;
}

// The back end is called here whatever unsatisfiableGroups holds, and the assumptions are passed
// to it unchanged.
SatSolverResult SatSolver_solve_all_groups_assume(const SatSolver_ptr self, Slist_ptr assumptions) {
    const int64_t start = sat_solver_begin_solve(self);
    const SatSolverResult result = self->solve_all_groups_assume(self, assumptions);
    sat_solver_end_solve(self, start);
    return result;
}

// The model is built at the first request and kept until the next solve, so repeated calls return
// the same list. The solver owns it, and the caller must neither destroy it nor use it after
// another solve.
Slist_ptr SatSolver_get_model(const SatSolver_ptr self) {
    if (self->model == nullptr) {
        self->model = self->make_model(self);
    }
    return self->model;
}

// The list from the back end is copied, so the solver can destroy its own copy at the next solve
// without touching the other. As with the model, the caller only borrows the result.
Slist_ptr SatSolver_get_conflicts(const SatSolver_ptr self) {
    if (self->conflicts == nullptr) {
        self->conflicts = Slist_copy(self->get_conflicts(self));
    }
    return self->conflicts;
}

int SatSolver_get_cnf_var(const SatSolver_ptr self, int var) {
    return self->get_cnf_var(self, var);
}

void SatSolver_set_random_mode(SatSolver_ptr self, double seed) {
    self->set_random_mode(self, seed);
}

void SatSolver_set_polarity_mode(SatSolver_ptr self, int mode) {
    self->set_polarity_mode(self, mode);
}

int SatSolver_get_polarity_mode(const SatSolver_ptr self) {
    return self->get_polarity_mode(self);
}

// The mode is switched on before the group is made and is not switched off again in this class.
// False constants asserted before the first such call have already been recorded in
// unsatisfiableGroups and stay there.
SatSolverItpGroup SatSolver_new_itp_group(const SatSolver_ptr self) {
    self->interpolationMode = true;
    return self->new_itp_group(self);
}

SatSolverItpGroup SatSolver_curr_itp_group(const SatSolver_ptr self) {
    return self->curr_itp_group(self);
}

be_ptr SatSolver_extract_interpolant(const SatSolver_ptr self, int nof_ga_groups,
                                     SatSolverItpGroup* ga_groups) {
    return self->extract_interpolant(self, nof_ga_groups, ga_groups);
}
