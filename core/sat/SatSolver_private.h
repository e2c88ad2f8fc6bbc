#ifndef CORE_SAT_SATSOLVER_PRIVATE_H
#define CORE_SAT_SATSOLVER_PRIVATE_H

// The solver record and its slots, for the back ends.

#include "core/sat/SatSolver.h"
#include "core/utils/object.h"
#include "core/utils/object_private.h"

typedef void (*SatSolver_add_fun)(const SatSolver_ptr self, const Be_Cnf_ptr cnf,
                                  SatSolverGroup group);
typedef void (*SatSolver_set_polarity_fun)(const SatSolver_ptr self, const Be_Cnf_ptr cnf,
                                           int polarity, SatSolverGroup group);
typedef void (*SatSolver_set_preferred_variables_fun)(const SatSolver_ptr self, Slist_ptr cnfVars);
typedef void (*SatSolver_clear_preferred_variables_fun)(const SatSolver_ptr self);
typedef SatSolverResult (*SatSolver_solve_all_groups_fun)(const SatSolver_ptr self);
typedef SatSolverResult (*SatSolver_solve_all_groups_assume_fun)(const SatSolver_ptr self,
                                                                 Slist_ptr assumptions);
// A new list, which the solver then owns.
typedef Slist_ptr (*SatSolver_make_model_fun)(const SatSolver_ptr self);
typedef int (*SatSolver_get_cnf_var_fun)(const SatSolver_ptr self, int var);
// A list the back end owns until its next solve; the solver keeps a copy.
typedef Slist_ptr (*SatSolver_get_conflicts_fun)(const SatSolver_ptr self);
typedef void (*SatSolver_set_random_mode_fun)(SatSolver_ptr self, double seed);
typedef void (*SatSolver_set_polarity_mode_fun)(SatSolver_ptr self, int mode);
typedef int (*SatSolver_get_polarity_mode_fun)(const SatSolver_ptr self);
typedef SatSolverItpGroup (*SatSolver_curr_itp_group_fun)(const SatSolver_ptr self);
typedef SatSolverItpGroup (*SatSolver_new_itp_group_fun)(const SatSolver_ptr self);
typedef be_ptr (*SatSolver_extract_interpolant_fun)(const SatSolver_ptr self, int nof_ga_groups,
                                                    SatSolverItpGroup* ga_groups);

typedef struct SatSolver_TAG {
    EnvObject __parent__;

    char* name;
    long lastSolvingTime;
    Slist_ptr model;               // owned; discarded by every solve
    Slist_ptr conflicts;           // owned copy of the back end's; discarded by every solve
    Olist_ptr existingGroups;      // the permanent group first
    Olist_ptr unsatisfiableGroups; // groups known to hold the false constant
    bool interpolationMode;

    SatSolver_add_fun add;
    SatSolver_set_polarity_fun set_polarity;
    SatSolver_set_preferred_variables_fun set_preferred_variables;
    SatSolver_clear_preferred_variables_fun clear_preferred_variables;
    SatSolver_solve_all_groups_fun solve_all_groups;
    SatSolver_solve_all_groups_assume_fun solve_all_groups_assume;
    SatSolver_make_model_fun make_model;
    SatSolver_get_cnf_var_fun get_cnf_var;
    SatSolver_get_conflicts_fun get_conflicts;
    SatSolver_set_random_mode_fun set_random_mode;
    SatSolver_set_polarity_mode_fun set_polarity_mode;
    SatSolver_get_polarity_mode_fun get_polarity_mode;
    SatSolver_curr_itp_group_fun curr_itp_group;
    SatSolver_new_itp_group_fun new_itp_group;
    SatSolver_extract_interpolant_fun extract_interpolant;
} SatSolver;

#define SAT_SOLVER(x) ((SatSolver_ptr)(x))

// The group handle of the permanent group.
#define SAT_SOLVER_PERMANENT_GROUP ((SatSolverGroup)-1)

// A null name gives "Unknown". Every slot is a stub that ends the process as unreachable code.
void sat_solver_init(SatSolver_ptr self, BrannocEnv_ptr env, const char* name);
// Frees the name, the model, the conflict and both group lists.
void sat_solver_deinit(SatSolver_ptr self);

// The environment's verbosity and logger, for the log lines of the solvers.
bool sat_solver_verbose(const SatSolver_ptr self, int level);
Logger_ptr sat_solver_logger(const SatSolver_ptr self);

#endif
