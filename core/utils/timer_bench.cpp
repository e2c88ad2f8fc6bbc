/*
 * Measures CPU time with stopwatches that can be used alone or through a table kept in the
 * environment. The Utils_ functions find a stopwatch in that table and hand the work to the
 * TimerBench_ functions. Utils_pkg_init has to run first, since the others fetch the table it
 * stores. Utils_start_timer adds missing entries; stopping, resetting or printing a name that was
 * never started ends in error_unreachable_code.
 */
#include "core/utils/timer_bench.h"

#include "core/cinit/brannoc_env.h"
#include "core/utils/assoc.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/stream_mgr.h"
#include "quarl/util.h"

#define UTILS_TIMERS_KEY "hash_timers"

// elapsed holds the finished laps, while laps counts starts, so it already includes a lap that is
// still running.
typedef struct TimerBench_TAG {
    int64_t start; // -1 while stopped
    int64_t elapsed;
    int64_t laps;
    char* name;
} TimerBench;

TimerBench_ptr TimerBench_create(const char* name) {
    TimerBench_ptr self = static_cast<TimerBench_ptr>(MMalloc(sizeof(TimerBench)));
    self->start = -1;
    self->elapsed = 0;
    self->laps = 0;
    self->name = util_strsav(name);
    return self;
}

void TimerBench_destroy(TimerBench_ptr self) {
    MMfree(self->name);
    MMfree(self);
}

void TimerBench_start(TimerBench_ptr self) {
    // The old start is overwritten without touching elapsed, yet the dropped lap stays counted.
    // Starts at 100 and 150 and a stop at 180 give elapsed 30 and laps 2.
    self->start = util_cpu_time();
    self->laps++;
}

int64_t TimerBench_stop(TimerBench_ptr self) {
    if (!TimerBench_is_running(self)) {
        return 0; // no lap to finish
    }
    int64_t lap = util_cpu_time() - self->start;
    self->elapsed += lap;
    self->start = -1;
    return lap;
}

bool TimerBench_is_running(TimerBench_ptr self) {
    return self->start != -1;
}

void TimerBench_reset(TimerBench_ptr self) {
    self->elapsed = 0;
    self->laps = 0;
    // A running stopwatch goes on running from the present moment; otherwise the next stop would
    // add time from before the reset.
    if (TimerBench_is_running(self)) {
        self->start = util_cpu_time();
    }
}

int64_t TimerBench_get_time(TimerBench_ptr self) {
    // Adds the unfinished lap without ending it: with elapsed 30, a start at 200 and a clock of
    // 210, the result is 40 and elapsed stays 30.
    int64_t time = self->elapsed;
    if (TimerBench_is_running(self)) {
        time += util_cpu_time() - self->start;
    }
    return time;
}

int64_t TimerBench_get_laps(TimerBench_ptr self) {
    return self->laps;
}

void TimerBench_print(TimerBench_ptr self, FILE* file, const char* message) {
    long time = static_cast<long>(TimerBench_get_time(self));
    if (message != nullptr) {
        std::fprintf(file, "TIMER %s # %s # %ld # ", self->name, message, time);
    } else {
        std::fprintf(file, "TIMER %s # # %ld # ", self->name, time);
    }
    std::fprintf(file, "%ld laps # ", static_cast<long>(self->laps));
    std::fprintf(file, TimerBench_is_running(self) ? "Running\n" : "Stopped\n");
}

static hash_ptr utils_timers(BrannocEnv_ptr env) {
    return static_cast<hash_ptr>(BrannocEnv_get_value(env, UTILS_TIMERS_KEY));
}

// The timer of name; it must have been started before.
static TimerBench_ptr utils_started_timer(BrannocEnv_ptr env, const char* name) {
    node_ptr timer =
        find_assoc(utils_timers(env), reinterpret_cast<node_ptr>(const_cast<char*>(name)));
    if (timer == nullptr) {
        error_unreachable_code();
    }
    return reinterpret_cast<TimerBench_ptr>(timer);
}

void Utils_pkg_init(BrannocEnv_ptr env) {
    BrannocEnv_set_value(env, UTILS_TIMERS_KEY, new_assoc());
}

void Utils_pkg_quit(BrannocEnv_ptr env) {
    hash_ptr timers = static_cast<hash_ptr>(BrannocEnv_remove_value(env, UTILS_TIMERS_KEY));
    // The timers are destroyed here, while the table can still be walked; after free_assoc their
    // addresses would be lost.
    assoc_foreach(
        timers,
        [](void*, void* timer, void*) {
            TimerBench_destroy(static_cast<TimerBench_ptr>(timer));
            return ASSOC_DELETE;
        },
        nullptr);
    free_assoc(timers);
}

void Utils_start_timer(BrannocEnv_ptr env, const char* name) {
    hash_ptr timers = utils_timers(env);
    // The key is the caller's pointer, not the copy that TimerBench_create makes for printing, so
    // a copy of the text at another address is a different timer.
    node_ptr key = reinterpret_cast<node_ptr>(const_cast<char*>(name));
    TimerBench_ptr timer = reinterpret_cast<TimerBench_ptr>(find_assoc(timers, key));
    if (timer == nullptr) {
        timer = TimerBench_create(name);
        insert_assoc(timers, key, reinterpret_cast<node_ptr>(timer));
    }
    TimerBench_start(timer);
}

void Utils_stop_timer(BrannocEnv_ptr env, const char* name) {
    TimerBench_stop(utils_started_timer(env, name));
}

void Utils_reset_timer(BrannocEnv_ptr env, const char* name) {
    TimerBench_reset(utils_started_timer(env, name));
}

void Utils_print_timer(BrannocEnv_ptr env, const char* name, const char* message) {
    StreamMgr_ptr streams =
        static_cast<StreamMgr_ptr>(BrannocEnv_get_value(env, ENV_STREAM_MANAGER));
    TimerBench_print(utils_started_timer(env, name), StreamMgr_get_error_stream(streams), message);
}
