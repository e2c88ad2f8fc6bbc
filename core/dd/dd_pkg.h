#ifndef CORE_DD_DD_PKG_H
#define CORE_DD_DD_PKG_H

// Start and stop of the decision-diagram package, the names of the reordering methods and the
// shell-level operations on dynamic reordering and package parameters.

#include "core/utils/handles.h"

// Dynamic-ordering actions of the shell.
enum DdDynOrderingAction {
    DD_DYN_ORDERING_DISABLE = 1,
    DD_DYN_ORDERING_ENABLE = 2,
    DD_DYN_ORDERING_FORCE = 3,
};

// Creates the manager and the variables handler and stores them under "+2_dd_manager" and
// "+3_dd_vars_hand"; installs the package's FAILURE test and the runtime's entry points.
void Dd_init(BrannocEnv_ptr env);
// Destroys the variables handler, then the manager.
void Dd_quit(BrannocEnv_ptr env);

// 0 "same", 1 "", 2 "random" ... 21 "exact"; any other method is a fatal error.
const char* DynOrderTypeConvertToString(int method);
// The method of a name, exact and case-sensitive; 1 (no method) for any other text.
int StringConvertToDynOrderType(const char* name);

// "disable_dyn_var_order" 1, "enable_dyn_var_order" 2, "force_dyn_var_order" 3, else -1.
int Dd_action_str_to_enum(const char* text);
// The inverse; null for other codes.
const char* Dd_action_enum_to_str(int action);
// Enables, forces or disables dynamic reordering with the method, reporting on the output
// stream; returns 0.
int Dd_dynamic_var_ordering(BrannocEnv_ptr env, DDMgr_ptr dd, int method, int action);
// Applies the options named "BDD.<parameter>" to the package, then, when asked, prints its
// statistics. 0, or 1 when the parameter table cannot be made.
int Dd_set_bdd_parameters(BrannocEnv_ptr env, DDMgr_ptr dd, bool show_after);

#endif
