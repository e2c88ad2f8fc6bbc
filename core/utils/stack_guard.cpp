#include "core/utils/stack_guard.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <pthread.h>
#include <sys/resource.h>

namespace {

// What the report and the unwinding to the handler may need.
constexpr std::uintptr_t min_reserve = 256 * 1024;

// The lowest frame address a walk may reach on this thread; zero until first asked.
thread_local std::uintptr_t stack_floor = 0;
// Set while a report runs: it prints names through the walkers, inside the reserve.
thread_local bool reporting = false;

std::uintptr_t find_floor(std::uintptr_t here) {
    pthread_attr_t attributes;
    void* low = nullptr;
    std::size_t size = 0;
    bool known = false;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        known = pthread_attr_getstack(&attributes, &low, &size) == 0 && size != 0;
        pthread_attr_destroy(&attributes);
    }
    std::uintptr_t bottom = reinterpret_cast<std::uintptr_t>(low);
    if (!known) {
        // The process's limit, counted from the first caller.
        rlimit limit;
        size = getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                   ? static_cast<std::size_t>(limit.rlim_cur)
                   : std::size_t{8} << 20;
        bottom = here > size ? here - size : 0;
    }
    return bottom + std::max<std::uintptr_t>(min_reserve, size / 8);
}

} // namespace

bool StackGuard_is_low(void) {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (stack_floor == 0) {
        stack_floor = find_floor(here);
    }
    return here < stack_floor && !reporting;
}

void StackGuard_report(BrannocEnv_ptr env) {
    struct Reporting {
        Reporting() { reporting = true; }
        ~Reporting() { reporting = false; }
    } scope;
    ErrorMgr_rpterr((ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER),
                    "expression nested too deeply to be processed\n");
}
