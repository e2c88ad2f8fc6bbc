// A script decided through the flat interface, timed.
#ifndef BENCH_BENCH_FLAT_H
#define BENCH_BENCH_FLAT_H

#include "bench/bench_peer.h"
#include "zentrov/api/zentrov.h"

#include <string>
#include <utility>
#include <vector>

namespace bench {

// The answer ("sat", "unsat", "unknown" or the reader's error) and the
// seconds to create an environment with the options, read the script's
// assertions, decide them and destroy the environment.
inline std::pair<std::string, double>
solve_flat(const std::string& text,
           const std::vector<std::pair<std::string, std::string>>& options) {
    const double start = now();
    zent_config cfg = zent_create_config();
    for (const auto& o : options) {
        zent_set_option(cfg, o.first.c_str(), o.second.c_str());
    }
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    const zent_term f = zent_from_smtlib2(env, text.c_str());
    std::string answer;
    if (ZENT_ERROR_TERM(f)) {
        answer = std::string("error (") + zent_last_error_message(env) + ")";
    } else {
        zent_assert_formula(env, f);
        const zent_result r = zent_solve(env);
        answer = r == ZENT_SAT ? "sat" : r == ZENT_UNSAT ? "unsat" : "unknown";
    }
    zent_destroy_env(env);
    return {answer, now() - start};
}

} // namespace bench

#endif
