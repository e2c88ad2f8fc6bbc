#ifndef CORE_UTILS_STACK_GUARD_H
#define CORE_UTILS_STACK_GUARD_H

// Walks that recurse along an expression call StackGuard_check at every level. Once the stack of
// the thread is nearly used up, the walk ends with the library error "expression nested too
// deeply" through the error manager instead of overflowing the stack, whatever the frames cost
// (sanitizer builds have much larger ones).

#include "core/utils/handles.h"

// True when less than the reserve kept for reporting is left below the caller.
bool StackGuard_is_low(void);
[[noreturn]] void StackGuard_report(BrannocEnv_ptr env);

inline void StackGuard_check(BrannocEnv_ptr env) {
    if (StackGuard_is_low()) {
        StackGuard_report(env);
    }
}

#endif
