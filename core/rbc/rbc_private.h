#ifndef CORE_RBC_RBC_PRIVATE_H
#define CORE_RBC_RBC_PRIVATE_H

// The circuit manager's record and the helpers its files share.

#include "core/rbc/rbc.h"
#include "core/utils/assoc.h"

#include <cstdint>

struct Rbc_Manager_TAG {
    BrannocEnv_ptr environment;
    hash_ptr inlineCache; // circuit -> InlineResult, owned
    Dag_Manager_ptr dag;
    Rbc_ptr* varTable; // by variable index, null where not created yet
    int varCapacity;
    Rbc_ptr one;
    Rbc_ptr zero;
    // The CNF numbering: model variables numbered by their own index, every other numbered
    // vertex by a fresh number (cnfToNode also holds the numbers that stand for no vertex).
    hash_ptr varToCnf;
    hash_ptr nodeToCnf;
    hash_ptr cnfToVar;
    hash_ptr cnfToNode;
    int maxModelVar;
    int maxCnfVar;
    int varCount;
};

inline Rbc_ptr rbc_not_if(Rbc_ptr f, int sign) {
    return Dag_VertexNotIf(f, sign);
}

inline node_ptr rbc_int_key(int value) {
    return (node_ptr)(intptr_t)value;
}

inline int rbc_key_int(node_ptr key) {
    return (int)(intptr_t)key;
}

// An assoc keyed by vertex references.
hash_ptr rbc_new_vertex_assoc(void);

ErrorMgr_ptr rbc_error_manager(Rbc_Manager_ptr rbcm);
OptsHandler_ptr rbc_options(Rbc_Manager_ptr rbcm);
Logger_ptr rbc_logger(Rbc_Manager_ptr rbcm);

#endif
