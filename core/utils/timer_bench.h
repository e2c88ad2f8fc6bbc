// Named CPU-time stopwatches. The environment keeps a table of them under
// "hash_timers", made by Utils_pkg_init and removed by Utils_pkg_quit.
#ifndef CORE_UTILS_TIMER_BENCH_H
#define CORE_UTILS_TIMER_BENCH_H

#include <cstdint>
#include <cstdio>

#include "core/utils/handles.h"

typedef struct TimerBench_TAG* TimerBench_ptr;

TimerBench_ptr TimerBench_create(const char* name);
void TimerBench_destroy(TimerBench_ptr self);
// Starting a running stopwatch begins a new lap and drops the unfinished one.
void TimerBench_start(TimerBench_ptr self);
// Milliseconds of the lap just finished.
int64_t TimerBench_stop(TimerBench_ptr self);
bool TimerBench_is_running(TimerBench_ptr self);
void TimerBench_reset(TimerBench_ptr self);
int64_t TimerBench_get_time(TimerBench_ptr self);
int64_t TimerBench_get_laps(TimerBench_ptr self);
void TimerBench_print(TimerBench_ptr self, FILE* file, const char* message);

void Utils_pkg_init(BrannocEnv_ptr env);
void Utils_pkg_quit(BrannocEnv_ptr env);
// Timers are found by the identity of the name: pass the same string object.
void Utils_start_timer(BrannocEnv_ptr env, const char* name);
void Utils_stop_timer(BrannocEnv_ptr env, const char* name);
void Utils_reset_timer(BrannocEnv_ptr env, const char* name);
void Utils_print_timer(BrannocEnv_ptr env, const char* name, const char* message);

#endif
