// Hook lists run around garbage collection and reordering, and the standard
// reordering report hooks.
#include "quarl/mm.h"
#include "quarl/quarl_int.h"
#include "quarl/util.h"

#include <cstring>

namespace {

ReorderingHook** hookList(DecisionDiagramManager* manager, int kind) {
    switch (kind) {
    case HOOK_PRE_GC:
        return &manager->pre_gc_hooks;
    case HOOK_POST_GC:
        return &manager->post_gc_hooks;
    case HOOK_PRE_REORDERING:
        return &manager->pre_reordering_hooks;
    case HOOK_POST_REORDERING:
        return &manager->post_reordering_hooks;
    default:
        return nullptr;
    }
}

long reportedNodeCount(DecisionDiagramManager* manager, const char* text) {
    return strcmp(text, "BDD") == 0 ? Quarl_ReadNodeCount(manager)
                                    : Quarl_zddReadNodeCount(manager);
}

const char* methodName(int method) {
    switch (method) {
    case 2:
    case 3:
        return "random";
    case 4:
    case 5:
        return "sifting";
    case 6:
    case 7:
        return "symmetric sifting";
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        return "window";
    case 14:
    case 15:
        return "group sifting";
    case 16:
        return "annealing";
    case 17:
        return "genetic";
    case 18:
    case 19:
        return "linear sifting";
    case 20:
        return "lazy sifting";
    case 21:
        return "exact";
    default:
        return nullptr;
    }
}

int isConverging(int method) {
    return method == 5 || method == 7 || method == 11 || method == 12 || method == 13 ||
           method == 15 || method == 19;
}

} // namespace

int Quarl_AddHook(DecisionDiagramManager* manager, DdHookFn fn, int kind) {
    ReorderingHook** link = hookList(manager, kind);
    if (link == nullptr) {
        return 0;
    }
    for (; *link != nullptr; link = &(*link)->next) {
        if ((*link)->fn == fn) {
            return 2;
        }
    }
    ReorderingHook* hook = (ReorderingHook*)MMalloc(sizeof(ReorderingHook));
    if (hook == nullptr) {
        manager->error_code = ERROR_OUT_OF_MEMORY;
        return 0;
    }
    hook->fn = fn;
    hook->next = nullptr;
    *link = hook;
    return 1;
}

int Quarl_RemoveHook(DecisionDiagramManager* manager, DdHookFn fn, int kind) {
    ReorderingHook** link = hookList(manager, kind);
    if (link == nullptr) {
        return 0;
    }
    for (; *link != nullptr; link = &(*link)->next) {
        if ((*link)->fn == fn) {
            ReorderingHook* hook = *link;
            *link = hook->next;
            MMfree(hook);
            return 1;
        }
    }
    return 0;
}

int Quarl_IsInHook(DecisionDiagramManager* manager, DdHookFn fn, int kind) {
    ReorderingHook** link = hookList(manager, kind);
    if (link == nullptr) {
        return 0;
    }
    for (ReorderingHook* hook = *link; hook != nullptr; hook = hook->next) {
        if (hook->fn == fn) {
            return 1;
        }
    }
    return 0;
}

int Quarl_StdPreReordHook(DecisionDiagramManager* manager, const char* text, void* data) {
    int method = (int)(intptr_t)data;
    if (fprintf(manager->out, "%s reordering with ", text) < 0) {
        return 0;
    }
    if (isConverging(method) && fprintf(manager->out, "converging ") < 0) {
        return 0;
    }
    const char* name = methodName(method);
    if (name == nullptr || fprintf(manager->out, "%s", name) < 0) {
        return 0;
    }
    if (fprintf(manager->out, ": from %ld to ... ", reportedNodeCount(manager, text)) < 0) {
        return 0;
    }
    fflush(manager->out);
    return 1;
}

int Quarl_StdPostReordHook(DecisionDiagramManager* manager, const char* text, void* data) {
    int64_t start = (int64_t)(intptr_t)data;
    double seconds = (double)(util_cpu_time() - start) / 1000.0;
    if (fprintf(manager->out, "%ld nodes in %g sec\n", reportedNodeCount(manager, text), seconds) <
        0) {
        return 0;
    }
    return fflush(manager->out) == 0;
}

int Quarl_EnableReorderingReporting(DecisionDiagramManager* manager) {
    if (!Quarl_AddHook(manager, Quarl_StdPreReordHook, HOOK_PRE_REORDERING)) {
        return 0;
    }
    if (!Quarl_AddHook(manager, Quarl_StdPostReordHook, HOOK_POST_REORDERING)) {
        return 0;
    }
    return 1;
}

int Quarl_DisableReorderingReporting(DecisionDiagramManager* manager) {
    if (!Quarl_RemoveHook(manager, Quarl_StdPreReordHook, HOOK_PRE_REORDERING)) {
        return 0;
    }
    if (!Quarl_RemoveHook(manager, Quarl_StdPostReordHook, HOOK_POST_REORDERING)) {
        return 0;
    }
    return 1;
}

int Quarl_ReorderingReporting(DecisionDiagramManager* manager) {
    return Quarl_IsInHook(manager, Quarl_StdPreReordHook, HOOK_PRE_REORDERING);
}
