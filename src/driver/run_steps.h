// Steps around the search that both verifier programs run alike.
#ifndef TARNWICK_DRIVER_RUN_STEPS_H
#define TARNWICK_DRIVER_RUN_STEPS_H

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>

#include "src/analysis/undecided_answers.h"
#include "src/driver/driver.h"
#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "src/utils/time_limit.h"
#include "src/utils/util.h"

// Sets the log verbosity from the options and logs the revision and time lines.
inline void start_run_log(const vostrel::Options& options) {
    using vostrel::Logger;
    Logger::log.set_verbosity(
        static_cast<std::int32_t>(options.get_unsigned_option("verbosity_level")));
    Logger::log << "Main: SVN revision is 1:1" << Logger::end;
    Logger::log << "Main: Log time is " << vostrel::get_local_time() << Logger::end;
}

// The time limit holds for the model building before the search as well: from here on, the
// building steps end by vostrel::TimeLimitReached once the limit of CPU time has passed.
inline void start_building_deadline(const vostrel::Options& options) {
    const double time_limit = options.get_float_option("time_limit");
    vostrel::set_deadline(time_limit >= 0.0 ? vostrel::get_cpu_time() + time_limit : -1.0);
}

// The building is done: the search keeps its own time limit, what the building left of the
// run's (negative for no limit).
inline double end_building_deadline() {
    vostrel::check_deadline();
    const double deadline = vostrel::set_deadline(-1.0);
    return deadline < 0.0 ? -1.0 : std::max(0.0, deadline - vostrel::get_cpu_time());
}

// What a run stopped by its time limit before the search prints: the engine's time-out line and
// the report of an unknown, incomplete result without a tree.
template <class Result, class PrintResult>
void print_time_limit_outcome(const char* timeout_line, Result& result,
                              const PrintResult& print_result) {
    vostrel::Logger::log << timeout_line << vostrel::Logger::end;
    result.status = Result::UNKNOWN;
    result.complete = false;
    print_result(result);
}

// A check the solver left open proves nothing: a safe verdict becomes unknown then.
template <class Result> void demote_undecided_safe(Result& result) {
    if (result.status == Result::SAFE && tarnwick::undecided_answers() > 0) {
        result.status = Result::UNKNOWN;
        result.complete = false;
    }
}

// The tree and precision dumps the options ask for, named after the model's stem.
template <class Result, class DumpPrecision>
void write_run_dumps(const vostrel::Options& options, const std::string& stem, const Result& result,
                     const DumpPrecision& dump_precision) {
    using vostrel::Logger;
    if (options.get_bool_option("dump_art") && result.art != nullptr) {
        write_dump_file(stem + "_ART.dot",
                        [&result](std::ostream& out) { result.art->build_dot(out); });
    }
    if (options.get_bool_option("dump_precision")) {
        const std::string file = stem + ".prec";
        Logger::log << "Main: Dump precision into file " << file << "." << Logger::end;
        dump_precision(file);
    }
}

inline void print_analysis_time(double analysis_time) {
    std::cout << std::endl
              << "Analysis time: " << analysis_time << std::endl
              << std::endl
              << std::endl;
}

// The counterexample path of an unsafe verdict.
template <class Result>
void print_counterexample_path(const vostrel::Options& options, const Result& result) {
    if (result.status == Result::NOT_SAFE && result.cex != nullptr) {
        std::cout << std::endl << "Counter-example path: " << std::endl;
        // Read and, as the option says, without effect on the path printed.
        (void)options.get_bool_option("print_values");
        std::cout << *result.cex << std::endl;
    }
}

#endif
