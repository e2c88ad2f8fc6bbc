// The property database is not built yet: until it is, it takes every property without keeping
// it, and has nothing to empty.

#include "core/prop/PropDb.h"

int PropDb_fill(PropDb_ptr self, SymbTable_ptr symb_table, node_ptr ctl, node_ptr compute,
                node_ptr ltl, node_ptr psl, node_ptr invar) {
    (void)self;
    (void)symb_table;
    (void)ctl;
    (void)compute;
    (void)ltl;
    (void)psl;
    (void)invar;
    return 0;
}

void PropDb_clean(PropDb_ptr self) {
    (void)self;
}
