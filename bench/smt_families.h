#ifndef BENCH_SMT_FAMILIES_H
#define BENCH_SMT_FAMILIES_H

// Generated SMT-LIB 2 families on which SMT solvers are compared as programs:
// equality diamonds (QF_UF), random bounded integer and real inequalities
// with disjunctions (QF_LIA, QF_LRA) and job-shop scheduling (QF_IDL). The
// same arguments give the same text on every machine.

#include <cstdint>
#include <string>
#include <vector>

namespace bench {
namespace families {

// A 64-bit LCG, so that the files don't depend on the standard library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : x_(seed * 2862933555777941757ULL + 3037000493ULL) {}
    std::uint32_t below(std::uint32_t n) {
        x_ = x_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>((x_ >> 33) % n);
    }
    long between(long lo, long hi) {
        return lo + static_cast<long>(below(static_cast<std::uint32_t>(hi - lo + 1)));
    }

private:
    std::uint64_t x_;
};

inline std::string numeral(long k, bool integer) {
    const std::string digits = std::to_string(k < 0 ? -k : k) + (integer ? "" : ".0");
    return k < 0 ? "(- " + digits + ")" : digits;
}

// x_0 = x_n is forced through n diamonds and denied: unsatisfiable. Each
// diamond is (x_i = y_i and y_i = x_i+1) or (x_i = z_i and z_i = x_i+1).
inline std::string diamonds(int n) {
    std::string text = "(set-logic QF_UF)\n(declare-sort U 0)\n";
    for (int i = 0; i <= n; ++i) {
        text += "(declare-fun x" + std::to_string(i) + " () U)\n";
    }
    for (int i = 0; i < n; ++i) {
        text += "(declare-fun y" + std::to_string(i) + " () U)\n";
        text += "(declare-fun z" + std::to_string(i) + " () U)\n";
    }
    for (int i = 0; i < n; ++i) {
        const std::string x = "x" + std::to_string(i);
        const std::string x1 = "x" + std::to_string(i + 1);
        const std::string y = "y" + std::to_string(i);
        const std::string z = "z" + std::to_string(i);
        text += "(assert (or (and (= " + x + " " + y + ") (= " + y + " " + x1 + ")) (and (= " + x +
                " " + z + ") (= " + z + " " + x1 + "))))\n";
    }
    text += "(assert (not (= x0 x" + std::to_string(n) + ")))\n(check-sat)\n(exit)\n";
    return text;
}

// Shape of a random linear family.
struct LinearShape {
    bool integer;
    int vars;
    int constraints;
    int terms;    // variables per inequality
    long coeff;   // coefficients in [-coeff, coeff], never 0
    long bound;   // every variable in [-bound, bound]
    long spread;  // constants within [-spread, spread] of the value at a hidden point
    int disjunct; // one constraint in `disjunct` is a disjunction of two inequalities
};

// Bounded variables and random inequalities sum c_i x_i <= k around a hidden
// point of the box, some of them in disjunctions of two: satisfiable or not
// depending on the seed.
inline std::string random_linear(const LinearShape& s, std::uint64_t seed) {
    Rng rng(seed);
    const std::string sort = s.integer ? "Int" : "Real";
    std::string text = std::string("(set-logic ") + (s.integer ? "QF_LIA" : "QF_LRA") + ")\n";
    std::vector<long> point;
    for (int i = 0; i < s.vars; ++i) {
        const std::string x = "x" + std::to_string(i);
        text += "(declare-fun " + x + " () " + sort + ")\n";
        text += "(assert (and (<= " + numeral(-s.bound, s.integer) + " " + x + ") (<= " + x + " " +
                numeral(s.bound, s.integer) + ")))\n";
        point.push_back(rng.between(-s.bound, s.bound));
    }
    auto inequality = [&]() {
        std::string sum = "(+";
        long at_point = 0;
        std::vector<int> used;
        while (static_cast<int>(used.size()) < s.terms && static_cast<int>(used.size()) < s.vars) {
            const int v = static_cast<int>(rng.below(static_cast<std::uint32_t>(s.vars)));
            bool fresh = true;
            for (int u : used) {
                fresh = fresh && u != v;
            }
            if (!fresh) {
                continue;
            }
            used.push_back(v);
            long c = 0;
            while (c == 0) {
                c = rng.between(-s.coeff, s.coeff);
            }
            at_point += c * point[static_cast<std::size_t>(v)];
            sum += " (* " + numeral(c, s.integer) + " x" + std::to_string(v) + ")";
        }
        const long k = at_point + rng.between(-s.spread, s.spread);
        return "(<= " + sum + ") " + numeral(k, s.integer) + ")";
    };
    for (int i = 0; i < s.constraints; ++i) {
        if (s.disjunct > 0 && rng.below(static_cast<std::uint32_t>(s.disjunct)) == 0) {
            const std::string a = inequality();
            text += "(assert (or " + a + " " + inequality() + "))\n";
        } else {
            text += "(assert " + inequality() + ")\n";
        }
    }
    text += "(check-sat)\n(exit)\n";
    return text;
}

// Jobs visit every machine once, in an order of their own, with durations in
// 1..9; operations on one machine don't overlap and every job ends by the
// makespan, which is `slack` percent of the larger of the busiest machine's
// load and the longest job.
inline std::string job_shop(int jobs, int machines, int slack, std::uint64_t seed) {
    Rng rng(seed);
    std::vector<std::vector<int>> order(static_cast<std::size_t>(jobs));
    std::vector<std::vector<long>> duration(static_cast<std::size_t>(jobs));
    std::vector<long> load(static_cast<std::size_t>(machines), 0);
    long longest = 0;
    for (int j = 0; j < jobs; ++j) {
        std::vector<int>& o = order[static_cast<std::size_t>(j)];
        for (int m = 0; m < machines; ++m) {
            o.push_back(m);
        }
        for (int m = machines - 1; m > 0; --m) {
            std::swap(o[static_cast<std::size_t>(m)],
                      o[rng.below(static_cast<std::uint32_t>(m + 1))]);
        }
        long total = 0;
        for (int k = 0; k < machines; ++k) {
            const long d = rng.between(1, 9);
            duration[static_cast<std::size_t>(j)].push_back(d);
            load[static_cast<std::size_t>(o[static_cast<std::size_t>(k)])] += d;
            total += d;
        }
        longest = longest > total ? longest : total;
    }
    long lower = longest;
    for (long l : load) {
        lower = lower > l ? lower : l;
    }
    const long makespan = lower * slack / 100;
    auto start = [](int j, int k) { return "s" + std::to_string(j) + "_" + std::to_string(k); };
    std::string text = "(set-logic QF_IDL)\n";
    for (int j = 0; j < jobs; ++j) {
        for (int k = 0; k < machines; ++k) {
            text += "(declare-fun " + start(j, k) + " () Int)\n";
        }
    }
    for (int j = 0; j < jobs; ++j) {
        const std::vector<long>& d = duration[static_cast<std::size_t>(j)];
        text += "(assert (>= " + start(j, 0) + " 0))\n";
        for (int k = 0; k + 1 < machines; ++k) {
            text += "(assert (>= (- " + start(j, k + 1) + " " + start(j, k) + ") " +
                    std::to_string(d[static_cast<std::size_t>(k)]) + "))\n";
        }
        text += "(assert (<= (- " + start(j, machines - 1) + " 0) " +
                std::to_string(makespan - d.back()) + "))\n";
    }
    // The position of each machine in each job's order.
    for (int m = 0; m < machines; ++m) {
        std::vector<std::pair<int, int>> ops;
        for (int j = 0; j < jobs; ++j) {
            for (int k = 0; k < machines; ++k) {
                if (order[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] == m) {
                    ops.emplace_back(j, k);
                }
            }
        }
        for (std::size_t a = 0; a < ops.size(); ++a) {
            for (std::size_t b = a + 1; b < ops.size(); ++b) {
                const std::string sa = start(ops[a].first, ops[a].second);
                const std::string sb = start(ops[b].first, ops[b].second);
                const long da = duration[static_cast<std::size_t>(ops[a].first)]
                                        [static_cast<std::size_t>(ops[a].second)];
                const long db = duration[static_cast<std::size_t>(ops[b].first)]
                                        [static_cast<std::size_t>(ops[b].second)];
                text += "(assert (or (>= (- " + sb + " " + sa + ") " + std::to_string(da) +
                        ") (>= (- " + sa + " " + sb + ") " + std::to_string(db) + ")))\n";
            }
        }
    }
    text += "(check-sat)\n(exit)\n";
    return text;
}

} // namespace families
} // namespace bench

#endif
