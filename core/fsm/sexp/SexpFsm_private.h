#ifndef CORE_FSM_SEXP_SEXPFSM_PRIVATE_H
#define CORE_FSM_SEXP_SEXPFSM_PRIVATE_H

#include "core/fsm/sexp/SexpFsm.h"
#include "core/utils/assoc.h"
#include "core/utils/object.h"

// A part triple is (init . (invar . trans)), two unshared CONS cells.
typedef struct SexpFsm_TAG {
    Object __parent__;

    SymbTable_ptr symb_table; // not owned
    FlatHierarchy_ptr hierarchy;
    Set_t vars_set;
    NodeList_ptr symbols;   // made on demand
    hash_ptr hash_var_fsm;  // variable -> part triple, the triples shared by the family
    node_ptr const_var_fsm; // the parts that mention no variable
    int* family_counter;
    bool inlining;
    bool is_boolean;
} SexpFsm;

void sexp_fsm_init(SexpFsm_ptr self, const FlatHierarchy_ptr hierarchy, const Set_t vars);
void sexp_fsm_deinit(SexpFsm_ptr self);
void sexp_fsm_copy_aux(const SexpFsm_ptr self, SexpFsm_ptr copy);

BrannocEnv_ptr sexp_fsm_environment(const SexpFsm_ptr self);

#endif
