#ifndef CORE_RBC_RBC_INLINE_PRIVATE_H
#define CORE_RBC_RBC_INLINE_PRIVATE_H

// The records of the inlining: assignment sets and results.

#include "core/rbc/rbc_inline.h"
#include "core/utils/assoc.h"
#include "core/utils/node_list.h"

// One variable's assignment.
typedef struct ConjSetEntry_TAG {
    Rbc_ptr expr;   // the assigned circuit
    Rbc_ptr flat;   // after flattening, else null
    Slist_ptr deps; // the variable vertices expr depends on
} ConjSetEntry;

struct ConjSet_TAG {
    Rbc_Manager_ptr manager;
    hash_ptr assignments; // variable vertex -> ConjSetEntry, owned
    NodeList_ptr vars;    // the assigned variables in the order of their first assignment
    Rbc_ptr* substArray;  // after flattening: by variable index, the identity where unassigned
    int substSize;
};

struct InlineResult_TAG {
    Rbc_Manager_ptr manager;
    ConjSet_ptr conjSet; // owned
    Rbc_ptr inputF;
    Rbc_ptr rewrittenF; // the top-level conjunction rebuilt
    Rbc_ptr inlinedF;
    Rbc_ptr inlinedFAndC; // cached, null before the first request
    Rbc_ptr c;            // cached, null before the first request
};

#endif
