#ifndef CORE_ENC_ORDGROUPS_H
#define CORE_ENC_ORDGROUPS_H

// A BDD variable order as groups of Boolean variables (Boolean model variables or bits of scalar
// variables) that stay adjacent, the groups themselves in order. A variable is listed in at most
// one group: adding it to another group records the new group without unlisting it from the
// old one, so callers add each variable once.

#include "core/utils/handles.h"

OrdGroups_ptr OrdGroups_create(void);
OrdGroups_ptr OrdGroups_copy(const OrdGroups_ptr self);
void OrdGroups_destroy(OrdGroups_ptr self);

// A new empty group at the end; its number (0 for the first).
int OrdGroups_create_group(OrdGroups_ptr self);
void OrdGroups_add_variable(OrdGroups_ptr self, node_ptr var, int group);
void OrdGroups_add_variables(OrdGroups_ptr self, NodeList_ptr vars, int group);
// The group's own list of variables, in insertion order.
NodeList_ptr OrdGroups_get_vars_in_group(const OrdGroups_ptr self, int group);
// The variable's group number, -1 when it has none.
int OrdGroups_get_var_group(const OrdGroups_ptr self, node_ptr var);
int OrdGroups_get_size(const OrdGroups_ptr self);

// New groups read from the variable order file, over the symbol table of the Boolean encoding;
// empty groups for an empty or null name. A file that cannot be opened ends in the library's
// error exit.
OrdGroups_ptr enc_utils_parse_ordering_file(BrannocEnv_ptr env, const char* file_name,
                                            BoolEnc_ptr bool_enc);
// New groups for variable names as an order file gives them: undeclared names are warned about
// and skipped, a Boolean variable gets a group of its own, the bits of a scalar variable share a
// new group (or get one each when one of them has a group already).
OrdGroups_ptr enc_utils_create_vars_ord_groups(BoolEnc_ptr bool_enc, NodeList_ptr vars);

#endif
