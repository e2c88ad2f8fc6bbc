#ifndef CORE_PROP_PROPDB_H
#define CORE_PROP_PROPDB_H

// The database of a model's properties.

#include "core/utils/handles.h"

typedef struct PropDb_TAG* PropDb_ptr;

// Enters the properties of the lists (CTL, COMPUTE, LTL, PSL, invariant): 0 when every one was
// entered, non-zero otherwise.
int PropDb_fill(PropDb_ptr self, SymbTable_ptr symb_table, node_ptr ctl, node_ptr compute,
                node_ptr ltl, node_ptr psl, node_ptr invar);
// Empties the database.
void PropDb_clean(PropDb_ptr self);

#endif
