#ifndef ADDONS_SRC_ADDONS_HRC_HRC_LOCALIZE_H
#define ADDONS_SRC_ADDONS_HRC_HRC_LOCALIZE_H

// Localisation of a module hierarchy: a new hierarchy that keeps only what a set of flattened
// names (symbols or instance names) depends on. The given hierarchy is not changed; the new one
// shares its symbol table and expression nodes.

#include "core/set/set.h"
#include "core/utils/handles.h"

#include <cstdio>

// The names of the variable-ordering file read from the FILE, localised; NULL when nothing was.
HrcNode_ptr Hrc_localize_hierarchy_with_vars_file(BrannocEnv_ptr env, HrcNode_ptr root, FILE* file,
                                                  bool follow_variables);
// The root of the new hierarchy (the caller's, freed with HrcNode_destroy_recur before the
// library is reset or stopped: its lists are cells of the environment's node manager), or NULL
// when nothing was localised.
HrcNode_ptr hrc_localize_localize_hierarchy(HrcNode_ptr root, Set_t names, bool follow_variables);
// Checks the environment's hierarchy on the error stream; the flattened model goes to the path
// (or the error stream when it is NULL). With the flag, localises to every non-empty subset of
// the model's variables instead.
void Hrc_Localize_test_hrc_localization(BrannocEnv_ptr env, bool powerset, const char* path);

#endif
