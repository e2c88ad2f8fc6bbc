/*
 * Lays out an incremental solver as a base solver followed by one function slot for each group
 * operation. sat_inc_solver_init fills the slots with stubs, a back end then puts its own
 * functions there, and the public SatIncSolver functions call through them.
 */
#ifndef CORE_SAT_SATINCSOLVER_PRIVATE_H
#define CORE_SAT_SATINCSOLVER_PRIVATE_H

#include "core/sat/SatIncSolver.h"
#include "core/sat/SatSolver_private.h"

typedef SatSolverGroup (*SatIncSolver_create_group_fun)(const SatIncSolver_ptr self);
typedef void (*SatIncSolver_destroy_group_fun)(const SatIncSolver_ptr self, SatSolverGroup group);
typedef void (*SatIncSolver_move_to_permanent_and_destroy_group_fun)(const SatIncSolver_ptr self,
                                                                     SatSolverGroup group);
typedef SatSolverResult (*SatIncSolver_solve_groups_fun)(const SatIncSolver_ptr self,
                                                         const Olist_ptr groups);
typedef SatSolverResult (*SatIncSolver_solve_without_groups_fun)(const SatIncSolver_ptr self,
                                                                 const Olist_ptr groups);

typedef struct SatIncSolver_TAG {
    /* Must stay the first member: SAT_INC_SOLVER is a plain cast, so object, base solver and
       incremental solver have to share one address. */
    SatSolver __parent__;

    SatIncSolver_create_group_fun create_group;
    SatIncSolver_destroy_group_fun destroy_group;
    SatIncSolver_move_to_permanent_and_destroy_group_fun move_to_permanent_and_destroy_group;
    SatIncSolver_solve_groups_fun solve_groups;
    SatIncSolver_solve_without_groups_fun solve_without_groups;
} SatIncSolver;

void sat_inc_solver_init(SatIncSolver_ptr self, BrannocEnv_ptr env, const char* name);
void sat_inc_solver_deinit(SatIncSolver_ptr self);

#endif
