// Traversals offered to clients and the variables a circuit depends on.

#include "core/rbc/rbc_private.h"

namespace {

// Zero lets a shared vertex be entered once, so a variable is listed once however often it occurs.
int dependencies_set(Rbc_ptr, char*, int) {
    return 0;
}

void dependencies_first(Rbc_ptr, char*, int) {}

void dependencies_back(Rbc_ptr, char*, int) {}

void dependencies_last(Rbc_ptr f, char* data, int) {
    if (f->symbol == RBCVAR) {
        Slist_push((Slist_ptr)data, f);
    }
}

} // namespace

void Rbc_Dfs_exported(Rbc_ptr f, Dag_DfsCallbacks_ptr callbacks, char* clientData,
                      Rbc_Manager_ptr) {
    Dag_Dfs(f, callbacks, clientData);
}

void Rbc_Dfs_clean_exported(Rbc_ptr f, Rbc_Manager_ptr rbcm) {
    Dag_Dfs(f, Rbc_ManagerGetDfsCleanFun(rbcm), nullptr);
}

// The list is new at each call and passes to the caller; it holds the variables' vertices, not
// their indices, and is empty for a constant. The callbacks read no scratch fields, so reset only
// decides whether those are cleaned beforehand.
Slist_ptr RbcUtils_get_dependencies(Rbc_Manager_ptr rbcm, Rbc_ptr f, bool reset) {
    if (reset) {
        Rbc_Dfs_clean_exported(f, rbcm);
    }
    Slist_ptr vars = Slist_create();
    Dag_DfsCallbacks callbacks = {dependencies_set, dependencies_first, dependencies_back,
                                  dependencies_last};
    Dag_Dfs(f, &callbacks, (char*)vars);
    return vars;
}
