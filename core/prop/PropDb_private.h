/*
 * Lays out the record behind PropDb_ptr: an owned array of properties, a print format and two
 * function slots, which have the same signatures as the two prop_db_ functions declared below so
 * that a subclass can put its own there.
 */
#ifndef CORE_PROP_PROPDB_PRIVATE_H
#define CORE_PROP_PROPDB_PRIVATE_H

// The record, init, deinit and slots of PropDb, for the package and its subclasses.

#include "core/prop/PropDb.h"
#include "core/utils/array.h"
#include "core/utils/object_private.h"

typedef int (*PropDb_prop_create_and_add_method)(PropDb_ptr self, SymbTable_ptr symb_table,
                                                 node_ptr formula, PropType type);
typedef void (*PropDb_verify_all_method)(const PropDb_ptr self);

struct PropDb_TAG {
    // Has to stay the first member, so that a pointer to the record can be cast to its base
    // object.
    EnvObject __parent__;

    array_t* prop_database; // Prop_ptr, owned
    PropDb_PrintFmt print_fmt;

    PropDb_prop_create_and_add_method prop_create_and_add;
    PropDb_verify_all_method verify_all;
};

void prop_db_init(PropDb_ptr self, BrannocEnv_ptr env);
void prop_db_deinit(PropDb_ptr self);
int prop_db_prop_create_and_add(PropDb_ptr self, SymbTable_ptr symb_table, node_ptr formula,
                                PropType type);
void prop_db_verify_all(const PropDb_ptr self);

#endif
