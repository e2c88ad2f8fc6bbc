// Generated array families (QF_AX: chains of swaps and commuting stores
// compared by extensionality; QF_ALIA: reads and writes at integer offsets
// under linear constraints) decided through the flat interface in both
// array modes and, written as SMT-LIB 2 files, by the z3 binary in the same
// run.
//   zent_arr_bench [scale]
// Prints one line per instance and the median time ratio of each mode to
// z3; answers that differ are marked, and a missing z3 is reported and the
// peer skipped. A run past its time budget answers unknown.
#include "bench/bench_peer.h"
#include "zentrov/api/zentrov.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Instance {
    std::string name;
    std::string logic;
    std::string declarations;
    std::string assertions;
};

std::string script(const Instance& in) {
    return "(set-logic " + in.logic + ")\n" + in.declarations + in.assertions +
           "(check-sat)\n(exit)\n";
}

// Swaps of two entries, done in one order on a and in another on b; the
// results are equal (unsat when asserted different), or differ when one
// swap is dropped (sat).
Instance swaps(int n, bool drop, unsigned seed) {
    std::mt19937 rng(seed);
    Instance in{"ax-swap-" + std::to_string(n) + (drop ? "-sat-" : "-unsat-") +
                    std::to_string(seed),
                "QF_AX", "", ""};
    in.declarations = "(declare-sort Index 0)\n(declare-sort Element 0)\n"
                      "(declare-fun a () (Array Index Element))\n";
    for (int k = 0; k < n; ++k) {
        in.declarations += "(declare-fun i" + std::to_string(k) + " () Index)\n";
    }
    std::vector<std::pair<int, int>> pairs;
    for (int k = 0; k < n; ++k) {
        pairs.emplace_back(static_cast<int>(rng() % static_cast<unsigned>(n)),
                           static_cast<int>(rng() % static_cast<unsigned>(n)));
    }
    auto swap = [](const std::string& arr, int x, int y) {
        const std::string ix = "i" + std::to_string(x);
        const std::string iy = "i" + std::to_string(y);
        return "(store (store " + arr + " " + ix + " (select " + arr + " " + iy + ")) " + iy +
               " (select " + arr + " " + ix + "))";
    };
    std::string left = "a";
    for (const auto& p : pairs) {
        left = swap(left, p.first, p.second);
    }
    // The same swaps with each pair's two indices exchanged: the same array.
    std::string right = "a";
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        if (drop && k == pairs.size() / 2) {
            continue;
        }
        right = swap(right, pairs[k].second, pairs[k].first);
    }
    in.assertions = "(assert (not (= " + left + " " + right + ")))\n";
    if (drop) {
        // Distinct indices, so that a dropped swap can matter.
        in.assertions += "(assert (distinct";
        for (int k = 0; k < n; ++k) {
            in.assertions += " i" + std::to_string(k);
        }
        in.assertions += "))\n";
    }
    return in;
}

// Stores at i + k over a base array, read back at offsets under bounds.
Instance offsets(int n, unsigned seed) {
    std::mt19937 rng(seed);
    Instance in{"alia-offsets-" + std::to_string(n) + "-" + std::to_string(seed), "QF_ALIA", "",
                ""};
    in.declarations = "(declare-fun a () (Array Int Int))\n(declare-fun b () (Array Int Int))\n";
    for (int k = 0; k < n; ++k) {
        in.declarations += "(declare-fun x" + std::to_string(k) + " () Int)\n";
    }
    std::string arr = "a";
    for (int k = 0; k < n; ++k) {
        arr = "(store " + arr + " (+ x" + std::to_string(k) + " " + std::to_string(k) + ") " +
              std::to_string(static_cast<int>(rng() % 7)) + ")";
    }
    in.assertions = "(assert (= b " + arr + "))\n";
    for (int k = 0; k < n; ++k) {
        const std::string x = "x" + std::to_string(k);
        in.assertions += "(assert (and (<= 0 " + x + ") (<= " + x + " " + std::to_string(n) +
                         ")))\n";
        const int y = static_cast<int>(rng() % static_cast<unsigned>(n));
        in.assertions += "(assert (or (= (select b " + x + ") (select a x" + std::to_string(y) +
                         ")) (< (select b (+ " + x + " 1)) " +
                         std::to_string(static_cast<int>(rng() % 5)) + ")))\n";
    }
    return in;
}

// A run longer than this ends with unknown.
const double budget_seconds = 30;

int over_budget(void* data) {
    return bench::now() > *static_cast<const double*>(data) ? 1 : 0;
}

std::pair<std::string, double> run_ours(const Instance& in, int mode) {
    const double start = bench::now();
    double end = start + budget_seconds;
    zent_config cfg = zent_create_config();
    zent_set_option(cfg, "theory.arr.mode", mode == 1 ? "1" : "0");
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    zent_set_termination_test(env, &over_budget, &end);
    const std::string text = in.declarations + in.assertions;
    const zent_term f = zent_from_smtlib2(env, text.c_str());
    std::string answer;
    if (!f.repr) {
        answer = std::string("error (") + zent_last_error_message(env) + ")";
    } else {
        zent_assert_formula(env, f);
        const zent_result r = zent_solve(env);
        answer = r == ZENT_SAT ? "sat" : r == ZENT_UNSAT ? "unsat" : "unknown";
    }
    zent_destroy_env(env);
    return {answer, bench::now() - start};
}

} // namespace

int main(int argc, char** argv) {
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::vector<Instance> family;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        family.push_back(swaps(4 * scale, false, seed));
        family.push_back(swaps(4 * scale, true, seed + 10));
        family.push_back(offsets(5 * scale, seed + 20));
        family.push_back(offsets(8 * scale, seed + 30));
    }
    const std::string z3 = bench::find_z3();
    if (z3.empty()) {
        std::printf("z3 not found (install the Debian package z3): the peer is skipped\n");
    }
    char dir_template[] = "/tmp/zent_arr_bench_XXXXXX";
    const char* dir = z3.empty() ? nullptr : mkdtemp(dir_template);
    std::vector<double> ratios[2];
    std::vector<double> times[2];
    int differ = 0;
    std::printf("%-26s %-8s %9s %-8s %9s %-8s %9s %7s %7s\n", "instance", "mode 0", "seconds",
                "mode 1", "seconds", "z3", "seconds", "r0", "r1");
    for (const Instance& in : family) {
        const auto m0 = run_ours(in, 0);
        const auto m1 = run_ours(in, 1);
        times[0].push_back(m0.second);
        times[1].push_back(m1.second);
        std::string peer_answer = "-";
        double peer_time = 0;
        if (dir) {
            const std::string file = std::string(dir) + "/" + in.name + ".smt2";
            std::ofstream(file) << script(in);
            const auto peer = bench::run_peer(z3, file);
            std::remove(file.c_str());
            peer_answer = peer.first.empty() ? "failed" : peer.first;
            peer_time = peer.second;
            if (peer_time > 0) {
                ratios[0].push_back(m0.second / peer_time);
                ratios[1].push_back(m1.second / peer_time);
            }
        }
        const bool differs = m0.first != m1.first || (dir && peer_answer != m0.first);
        differ += differs ? 1 : 0;
        std::printf("%-26s %-8s %9.4f %-8s %9.4f %-8s %9.4f %7.2f %7.2f%s\n", in.name.c_str(),
                    m0.first.c_str(), m0.second, m1.first.c_str(), m1.second, peer_answer.c_str(),
                    peer_time, peer_time > 0 ? m0.second / peer_time : 0.0,
                    peer_time > 0 ? m1.second / peer_time : 0.0,
                    differs ? "  ANSWERS DIFFER" : "");
    }
    if (dir) {
        rmdir(dir);
    }
    std::printf("median: mode 0 %.4f s, mode 1 %.4f s", bench::median(times[0]),
                bench::median(times[1]));
    if (!ratios[0].empty()) {
        std::printf("; median ratio to z3 (process start included): mode 0 %.2f, mode 1 %.2f; "
                    "answers differing: %d",
                    bench::median(ratios[0]), bench::median(ratios[1]), differ);
    }
    std::printf("\n");
    return differ == 0 ? 0 : 1;
}
