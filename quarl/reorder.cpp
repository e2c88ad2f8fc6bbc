// Entry points of variable reordering. No reordering method is built into
// the package yet: a call that has nothing to do succeeds, any other call
// reports that no method is available and fails without touching the order.
#include "quarl/quarl_int.h"

namespace {

const int METHOD_SAME = 0;
const int METHOD_NONE = 1;

int noMethod(DecisionDiagramManager* manager, const char* entry, int method) {
    fprintf(manager->err, "%s: no reordering method is available (method %d)\n", entry, method);
    return 0;
}

} // namespace

int Quarl_ReduceHeap(DecisionDiagramManager* manager, int method, int minsize) {
    if (manager->keys - manager->dead < (unsigned int)minsize) {
        return 1;
    }
    if (method == METHOD_SAME) {
        method = manager->autodyn_method;
    }
    if (method == METHOD_NONE) {
        return 1;
    }
    return noMethod(manager, "Quarl_ReduceHeap", method);
}

int Quarl_zddReduceHeap(DecisionDiagramManager* manager, int method, int minsize) {
    if (manager->zdd_keys - manager->zdd_dead < (unsigned int)minsize) {
        return 1;
    }
    if (method == METHOD_SAME) {
        method = manager->autodyn_method_zdd;
    }
    if (method == METHOD_NONE) {
        return 1;
    }
    return noMethod(manager, "Quarl_zddReduceHeap", method);
}
