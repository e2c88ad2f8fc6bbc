// The circuit manager: life cycle, variable table and statistics.

#include "core/rbc/rbc_private.h"

#include "core/cinit/brannoc_env.h"
#include "core/rbc/rbc_inline.h"
#include "quarl/mm.h"

namespace {

// Vertex addresses share their low factors with the table sizes that pointer hashing by
// remainder meets; mixing the bits first spreads them over every bin.
int vertex_hash(const void* key, int size) {
    // Taking the product's high half lets the low address bits affect the result. The shifted
    // value is below 2^32, so the remainder is never negative and is a valid bin for a positive
    // size.
    const uint64_t mixed = (uint64_t)(uintptr_t)key * 0x9E3779B97F4A7C15ULL;
    return (int)((mixed >> 32) % (uint64_t)size);
}

} // namespace

// Keys are compared by pointer value, so an entry is found only through the same reference it was
// stored under.
hash_ptr rbc_new_vertex_assoc(void) {
    return new_assoc_with_params(st_ptrcmp, vertex_hash);
}

// A negative capacity gives null before anything is allocated; zero is accepted and gives a table
// without entries. The dag must exist before the constant is inserted. Only the true constant gets
// a vertex of its own, and zero is derived from it by negation.
Rbc_Manager_ptr Rbc_ManagerAlloc(BrannocEnv_ptr environment, int capacity) {
    if (capacity < 0) {
        return nullptr;
    }
    Rbc_Manager_ptr rbcm = (Rbc_Manager_ptr)MMalloc(sizeof(Rbc_Manager));
    rbcm->environment = environment;
    rbcm->dag = Dag_ManagerAlloc();
    rbcm->varTable = (Rbc_ptr*)MMalloc(sizeof(Rbc_ptr) * (size_t)capacity);
    for (int i = 0; i < capacity; ++i) {
        rbcm->varTable[i] = nullptr;
    }
    rbcm->varCapacity = capacity;
    rbcm->varToCnf = rbc_new_vertex_assoc();
    rbcm->nodeToCnf = rbc_new_vertex_assoc();
    rbcm->cnfToVar = new_assoc();
    rbcm->cnfToNode = new_assoc();
    rbcm->maxModelVar = 0;
    rbcm->maxCnfVar = 0;
    rbcm->varCount = 0;
    rbcm->inlineCache = nullptr;
    rbc_inlining_cache_init(rbcm);
    rbcm->one = Dag_VertexInsert(rbcm->dag, RBCTOP, nullptr, nullptr, 0);
    Dag_VertexMark(rbcm->one);
    rbcm->zero = Dag_VertexNot(rbcm->one);
    return rbcm;
}

// The table only grows: from 4 to 10, entries 4 to 9 are set to null, because the reallocation
// leaves them undefined and null means not created yet. The table may move, so a pointer into it
// must not be kept across this call.
void Rbc_ManagerReserve(Rbc_Manager_ptr rbcm, int capacity) {
    if (capacity <= rbcm->varCapacity) {
        return;
    }
    rbcm->varTable = (Rbc_ptr*)MMrealloc(rbcm->varTable, sizeof(Rbc_ptr) * (size_t)capacity);
    for (int i = rbcm->varCapacity; i < capacity; ++i) {
        rbcm->varTable[i] = nullptr;
    }
    rbcm->varCapacity = capacity;
}

int Rbc_ManagerCapacity(Rbc_Manager_ptr rbcm) {
    return rbcm->varCapacity;
}

// The record goes last because the steps before it still read their pointers from it. The
// environment is not released here.
void Rbc_ManagerFree(Rbc_Manager_ptr rbcm) {
    if (rbcm == nullptr) {
        return;
    }
    MMfree(rbcm->varTable);
    Dag_ManagerFree(rbcm->dag, nullptr, nullptr);
    free_assoc(rbcm->varToCnf);
    free_assoc(rbcm->nodeToCnf);
    free_assoc(rbcm->cnfToVar);
    free_assoc(rbcm->cnfToNode);
    rbc_inlining_cache_quit(rbcm);
    MMfree(rbcm);
}

// Forgets the numbers of the inner vertices only. The numbering of the model variables stays in
// varToCnf and cnfToVar, and maxCnfVar is not lowered.
void Rbc_ManagerReset(Rbc_Manager_ptr rbcm) {
    if (rbcm == nullptr) {
        return;
    }
    clear_assoc(rbcm->nodeToCnf);
    clear_assoc(rbcm->cnfToNode);
}

void Rbc_ManagerGC(Rbc_Manager_ptr rbcm) {
    if (rbcm == nullptr) {
        return;
    }
    Dag_ManagerGC(rbcm->dag, nullptr, nullptr);
}

Dag_DfsCallbacks_ptr Rbc_ManagerGetDfsCleanFun(Rbc_Manager_ptr rbcm) {
    return Dag_ManagerGetDfsCleanFun(rbcm->dag);
}

BrannocEnv_ptr Rbc_ManagerGetEnvironment(Rbc_Manager_ptr rbcm) {
    return rbcm->environment;
}

void Rbc_PrintStats(Rbc_Manager_ptr rbcm, int clusterSize, FILE* stream) {
    Dag_PrintStats(rbcm->dag, clusterSize, stream);
}

void Rbc_pkg_init(void) {}

void Rbc_pkg_quit(void) {}

// The manager stores no pointer of its own to this service; like the options and the logger, it is
// looked up in the environment on each call.
ErrorMgr_ptr rbc_error_manager(Rbc_Manager_ptr rbcm) {
    return (ErrorMgr_ptr)BrannocEnv_get_value(rbcm->environment, ENV_ERROR_MANAGER);
}

OptsHandler_ptr rbc_options(Rbc_Manager_ptr rbcm) {
    return (OptsHandler_ptr)BrannocEnv_get_value(rbcm->environment, ENV_OPTS_HANDLER);
}

Logger_ptr rbc_logger(Rbc_Manager_ptr rbcm) {
    return (Logger_ptr)BrannocEnv_get_value(rbcm->environment, ENV_LOGGER);
}
