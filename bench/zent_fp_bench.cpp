// Generated QF_FP families at formats (5,10), (8,23) and (11,52)
// (commutativity and near-identities of the arithmetic, rounding-mode
// orderings, random clauses of comparisons) written as SMT-LIB 2 files and
// decided by zentrov_smt2 (theory.fp.mode 1) and by the z3 binary in the same
// run, then by the flat interface in mode 0. Last, the time to create and
// destroy an environment with default settings (which builds the eager
// floating-point solver) beside one in mode 2 (the interval solver).
//   zent_fp_bench [scale]
// Prints one line per instance and the median time ratios to z3; answers
// that differ are marked, and a missing z3 is reported and the peer skipped.
#include "bench/bench_flat.h"
#include "bench/bench_peer.h"
#include "zentrov/api/zentrov.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Instance {
    std::string name;
    std::string text;
};

struct Format {
    unsigned e;
    unsigned s;
    std::string sort() const {
        return "(_ FloatingPoint " + std::to_string(e) + " " + std::to_string(s + 1) + ")";
    }
    std::string tag() const { return std::to_string(e) + "." + std::to_string(s); }
};

std::string declare(const Format& f, const std::vector<std::string>& names) {
    std::string s = "(set-logic QF_FP)\n";
    for (const std::string& n : names) {
        s += "(declare-fun " + n + " () " + f.sort() + ")\n";
    }
    return s;
}

std::string finish(const std::string& s) {
    return s + "(check-sat)\n(exit)\n";
}

std::string finite(const std::string& x) {
    return "(not (or (fp.isNaN " + x + ") (fp.isInfinite " + x + ")))";
}

// Identities of the arithmetic, negated: unsat when they hold, sat when not.
Instance identity(const Format& f, int which) {
    std::string s = declare(f, {"x", "y", "z"});
    std::string claim;
    std::string name;
    switch (which) {
    case 0: // addition commutes
        claim = "(= (fp.add RNE x y) (fp.add RNE y x))";
        name = "add-commutes-unsat";
        break;
    case 1: // addition does not associate
        s += "(assert (and " + finite("x") + " " + finite("y") + " " + finite("z") + "))\n";
        claim = "(fp.eq (fp.add RNE (fp.add RNE x y) z) (fp.add RNE x (fp.add RNE y z)))";
        name = "add-assoc-sat";
        break;
    case 2: // doubling is adding to itself
        // 2.0: biased exponent 2^(e-1), significand 0.
        claim = "(= (fp.mul RNE x (fp #b0 #b1" + std::string(f.e - 1, '0') + " #b" +
                std::string(f.s, '0') + ")) (fp.add RNE x x))";
        name = "double-unsat";
        break;
    case 3: // x - y = 0 and x, y finite imply x = y
        s += "(assert (and " + finite("x") + " " + finite("y") + "))\n";
        claim = "(=> (fp.isZero (fp.sub RNE x y)) (fp.eq x y))";
        name = "sterbenz-unsat";
        break;
    case 4: // rounding up is never below rounding down
        claim = "(fp.leq (fp.add RTN x y) (fp.add RTP x y))";
        s += "(assert (and (not (fp.isNaN (fp.add RTN x y))) (not (fp.isNaN (fp.add RTP x y)))))\n";
        name = "rtn-le-rtp-unsat";
        break;
    default: // (x + y) - y is not always x
        s += "(assert (and " + finite("x") + " " + finite("y") + " " + finite("(fp.add RNE x y)") +
             "))\n";
        claim = "(fp.eq (fp.sub RNE (fp.add RNE x y) y) x)";
        name = "cancel-sat";
        break;
    }
    s += "(assert (not " + claim + "))\n";
    return {name + "-" + f.tag(), finish(s)};
}

// Random clauses of comparisons over sums and negations.
Instance random_clauses(const Format& f, int clauses, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s = declare(f, {"x0", "x1", "x2", "x3"});
    auto var = [&]() { return "x" + std::to_string(rng() % 4); };
    auto term = [&]() {
        switch (rng() % 3) {
        case 0:
            return "(fp.add RNE " + var() + " " + var() + ")";
        case 1:
            return "(fp.neg " + var() + ")";
        default:
            return var();
        }
    };
    static const char* const cmp[] = {"fp.lt", "fp.leq", "fp.eq", "fp.gt"};
    for (int i = 0; i < clauses; ++i) {
        s += "(assert (or";
        for (int k = 0; k < 3; ++k) {
            const std::string a =
                std::string("(") + cmp[rng() % 4] + " " + term() + " " + term() + ")";
            s += rng() % 2 ? " " + a : " (not " + a + ")";
        }
        s += "))\n";
    }
    return {"random-" + f.tag() + "-" + std::to_string(seed), finish(s)};
}

// Seconds per environment created and destroyed with the mode (or the
// defaults when null).
double environment_cost(const char* mode, int rounds) {
    const double start = bench::now();
    for (int i = 0; i < rounds; ++i) {
        zent_config cfg = zent_create_config();
        if (mode) {
            zent_set_option(cfg, "theory.fp.mode", mode);
        }
        zent_env env = zent_create_env(cfg);
        zent_destroy_config(cfg);
        zent_destroy_env(env);
    }
    return (bench::now() - start) / rounds;
}

} // namespace

int main(int argc, char** argv) {
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::vector<Instance> family;
    const Format formats[] = {{5, 10}, {8, 23}, {11, 52}};
    for (const Format& f : formats) {
        for (int which = 0; which < 6; ++which) {
            // Products of doubles make every solver slow: left to scale 2.
            if (which == 2 && f.e == 11 && scale < 2) {
                continue;
            }
            family.push_back(identity(f, which));
        }
        for (unsigned seed = 1; seed <= 2; ++seed) {
            family.push_back(random_clauses(f, 10 * scale, seed));
        }
    }
    const std::string z3 = bench::find_z3();
    if (z3.empty()) {
        std::printf("z3 not found (install the Debian package z3): the peer is skipped\n");
    }
    char dir_template[] = "/tmp/zent_fp_bench_XXXXXX";
    const char* dir = mkdtemp(dir_template);
    if (!dir) {
        std::printf("can't make a directory for the files\n");
        return 1;
    }
    std::vector<double> ratios;
    std::vector<double> lazy_ratios;
    int differ = 0;
    std::printf("%-26s %-6s %9s %9s %9s\n", "instance", "answer", "mode 1 s", "z3 s", "mode 0 s");
    for (const Instance& in : family) {
        const std::string file = std::string(dir) + "/" + in.name + ".smt2";
        std::ofstream(file) << in.text;
        const std::pair<std::string, double> ours = bench::run_peer(ZENTROV_SMT2_PATH, file);
        std::pair<std::string, double> theirs{"", 0};
        if (!z3.empty()) {
            theirs = bench::run_peer(z3, file);
        }
        const bool compared = theirs.first == "sat" || theirs.first == "unsat";
        const bool same = !compared || theirs.first == ours.first;
        differ += same ? 0 : 1;
        const std::pair<std::string, double> lazy =
            bench::solve_flat(in.text, {{"theory.fp.mode", "0"}});
        const bool agree = lazy.first == ours.first;
        differ += agree ? 0 : 1;
        if (compared && theirs.second > 0) {
            ratios.push_back(ours.second / theirs.second);
            lazy_ratios.push_back(lazy.second / theirs.second);
        }
        std::printf("%-26s %-6s %9.3f %9.3f %8.3f%s%s\n", in.name.c_str(), ours.first.c_str(),
                    ours.second, theirs.second, lazy.second, agree ? " " : "!",
                    same ? "" : "  DIFFERS from z3");
        unlink(file.c_str());
    }
    rmdir(dir);
    std::printf("instances %zu, differing answers %d\n", family.size(), differ);
    if (!ratios.empty()) {
        std::printf("median time ratio zentrov_smt2 (mode 1) / z3: %.2f\n", bench::median(ratios));
        std::printf("median time ratio flat interface (mode 0) / z3: %.2f\n",
                    bench::median(lazy_ratios));
    }
    const int rounds = 200;
    std::printf("environment create+destroy, defaults (eager solver): %.1f us\n",
                1e6 * environment_cost(nullptr, rounds));
    std::printf("environment create+destroy, mode 2 (interval solver): %.1f us\n",
                1e6 * environment_cost("2", rounds));
    return differ == 0 ? 0 : 1;
}
