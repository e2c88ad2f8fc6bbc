// The abstract incremental SAT solver.

#include "core/sat/SatIncSolver_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/sat/sat_solve_frame.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"

namespace {

// These stubs fill the group slots until a back end installs its own functions; a slot left alone
// ends in error_unreachable_code when called.
SatSolverGroup stub_create_group(const SatIncSolver_ptr) {
    error_unreachable_code();
}
void stub_destroy_group(const SatIncSolver_ptr, SatSolverGroup) {
    error_unreachable_code();
}
void stub_move_to_permanent_and_destroy_group(const SatIncSolver_ptr, SatSolverGroup) {
    error_unreachable_code();
}
SatSolverResult stub_solve_groups(const SatIncSolver_ptr, const Olist_ptr) {
    error_unreachable_code();
}
SatSolverResult stub_solve_without_groups(const SatIncSolver_ptr, const Olist_ptr) {
    error_unreachable_code();
}

// The permanent group holds for the solver's life: the back ends have no handle for it.
void refuse_permanent_group(const SatIncSolver_ptr self, SatSolverGroup group,
                            const char* function) {
    // The base class keeps the permanent group as the first entry of existingGroups, and that
    // entry is what is compared here.
    if (group == SatSolver_get_permanent_group(SAT_SOLVER(self))) {
        ErrorMgr_internal_error((ErrorMgr_ptr)BrannocEnv_get_value(
                                    EnvObject_get_environment(ENV_OBJECT(self)), ENV_ERROR_MANAGER),
                                "%s: the permanent group cannot be destroyed", function);
    }
}

// Reached only if a back end did not install its own finalizer. A concrete solver sets one after
// sat_inc_solver_init and calls sat_inc_solver_deinit from it.
void sat_inc_solver_finalize(Object_ptr object, void*) {
    sat_inc_solver_deinit(SAT_INC_SOLVER(object));
    error_unreachable_code();
}

} // namespace

// The base part must come first: sat_solver_init sets the finalizer too and would overwrite the
// one set here.
void sat_inc_solver_init(SatIncSolver_ptr self, BrannocEnv_ptr env, const char* name) {
    sat_solver_init(SAT_SOLVER(self), env, name);
    OBJECT(self)->finalize = sat_inc_solver_finalize;
    self->create_group = stub_create_group;
    self->destroy_group = stub_destroy_group;
    self->move_to_permanent_and_destroy_group = stub_move_to_permanent_and_destroy_group;
    self->solve_groups = stub_solve_groups;
    self->solve_without_groups = stub_solve_without_groups;
}

// The slots own nothing, so only the base part has something to release.
void sat_inc_solver_deinit(SatIncSolver_ptr self) {
    sat_solver_deinit(SAT_SOLVER(self));
}

void SatIncSolver_destroy(SatIncSolver_ptr self) {
    SatSolver_destroy(SAT_SOLVER(self));
}

// This layer does not record the new group in existingGroups; that list is left to the back end.
SatSolverGroup SatIncSolver_create_group(const SatIncSolver_ptr self) {
    return self->create_group(self);
}

// The check precedes the call, so that the error is raised before the back end has changed
// anything.
void SatIncSolver_destroy_group(const SatIncSolver_ptr self, SatSolverGroup group) {
    refuse_permanent_group(self, group, "SatIncSolver_destroy_group");
    self->destroy_group(self, group);
}

void SatIncSolver_move_to_permanent_and_destroy_group(const SatIncSolver_ptr self,
                                                      SatSolverGroup group) {
    refuse_permanent_group(self, group, "SatIncSolver_move_to_permanent_and_destroy_group");
    self->move_to_permanent_and_destroy_group(self, group);
}

// Beginning a solve drops the model and the conflicts of the previous one, and ending it records
// the time. Unlike SatSolver_solve_all_groups, this calls the back end even when
// unsatisfiableGroups has entries.
SatSolverResult SatIncSolver_solve_groups(const SatIncSolver_ptr self, const Olist_ptr groups) {
    const int64_t start = sat_solver_begin_solve(SAT_SOLVER(self));
    const SatSolverResult result = self->solve_groups(self, groups);
    sat_solver_end_solve(SAT_SOLVER(self), start);
    return result;
}

// Same frame as SatIncSolver_solve_groups, but here the list names the groups to leave out.
SatSolverResult SatIncSolver_solve_without_groups(const SatIncSolver_ptr self,
                                                  const Olist_ptr groups) {
    const int64_t start = sat_solver_begin_solve(SAT_SOLVER(self));
    const SatSolverResult result = self->solve_without_groups(self, groups);
    sat_solver_end_solve(SAT_SOLVER(self), start);
    return result;
}
