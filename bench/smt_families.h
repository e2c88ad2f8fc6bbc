#ifndef BENCH_SMT_FAMILIES_H
#define BENCH_SMT_FAMILIES_H

// Generated SMT-LIB 2 families on which SMT solvers are compared as programs:
// equality diamonds (QF_UF), random bounded integer and real inequalities
// with disjunctions (QF_LIA, QF_LRA), job-shop scheduling (QF_IDL), function
// chains with integer steps (QF_UFLIA), many bounds on one integer (QF_LIA),
// pigeonholes over a function (QF_UF) and a facility location relaxation
// (QF_LRA). The same arguments give the same text on every machine.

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

// N integers a0..aN-1 and f : Int -> Int; each step is either f or adding k
// in 1..3 (seeded), f fixes a0 and the last one lies more than 2N above a0.
inline std::string function_chain(int n, std::uint64_t seed) {
    Rng rng(seed);
    auto a = [](int i) { return "a" + std::to_string(i); };
    std::string text = "(set-logic QF_UFLIA)\n(declare-fun f (Int) Int)\n";
    for (int i = 0; i < n; ++i) {
        text += "(declare-fun " + a(i) + " () Int)\n";
    }
    for (int i = 0; i + 1 < n; ++i) {
        const long k = rng.between(1, 3);
        text += "(assert (or (= " + a(i + 1) + " (f " + a(i) + ")) (= " + a(i + 1) + " (+ " +
                a(i) + " " + std::to_string(k) + "))))\n";
    }
    text += "(assert (= (f a0) a0))\n";
    text += "(assert (> " + a(n - 1) + " (+ a0 (* 2 " + std::to_string(n) + "))))\n";
    text += "(check-sat)\n(exit)\n";
    return text;
}

// x > i for i = 0..N-1, then x < 0: unsatisfiable.
inline std::string bounds_on_one(int n) {
    std::string text = "(set-logic QF_LIA)\n(declare-fun x () Int)\n";
    for (int i = 0; i < n; ++i) {
        text += "(assert (> x " + std::to_string(i) + "))\n";
    }
    text += "(assert (< x 0))\n(check-sat)\n(exit)\n";
    return text;
}

// N + 1 pairwise distinct pigeons p_i whose images (f p_i) are pairwise
// different and each equal to one of N holes h_j: unsatisfiable.
inline std::string uf_pigeonhole(int n) {
    auto p = [](int i) { return "p" + std::to_string(i); };
    auto fp = [&](int i) { return "(f " + p(i) + ")"; };
    std::string text = "(set-logic QF_UF)\n(declare-sort U 0)\n(declare-fun f (U) U)\n";
    for (int i = 0; i <= n; ++i) {
        text += "(declare-fun " + p(i) + " () U)\n";
    }
    for (int j = 0; j < n; ++j) {
        text += "(declare-fun h" + std::to_string(j) + " () U)\n";
    }
    for (int i = 0; i <= n; ++i) {
        for (int k = i + 1; k <= n; ++k) {
            text += "(assert (not (= " + p(i) + " " + p(k) + ")))\n";
        }
    }
    for (int i = 0; i <= n; ++i) {
        text += "(assert (or";
        for (int j = 0; j < n; ++j) {
            text += " (= " + fp(i) + " h" + std::to_string(j) + ")";
        }
        text += "))\n";
    }
    for (int i = 0; i <= n; ++i) {
        for (int k = i + 1; k <= n; ++k) {
            text += "(assert (not (= " + fp(i) + " " + fp(k) + ")))\n";
        }
    }
    text += "(check-sat)\n(exit)\n";
    return text;
}

// The linear relaxation of a capacitated facility location problem: m
// facilities with opening costs and capacities, n customers with demands;
// 0 <= y_j <= 1 opens facility j, 0 <= x_ij <= 1 is the share of customer i
// served by j. Each customer is served in full (n equalities), a share needs
// its facility open (x_ij <= y_j, n*m rows), capacities hold (m rows) and the
// total cost stays within `budget_percent` percent of the cost of a greedy
// integral solution (one row). Costs are distances between random points.
inline std::string facility_relaxation(int customers, int facilities, int budget_percent,
                                       std::uint64_t seed) {
    Rng rng(seed);
    const std::size_t n = static_cast<std::size_t>(customers);
    const std::size_t m = static_cast<std::size_t>(facilities);
    std::vector<long> cx(n), cy(n), demand(n), fx(m), fy(m), open(m), capacity(m);
    long total_demand = 0;
    for (std::size_t i = 0; i < n; ++i) {
        cx[i] = rng.between(0, 100);
        cy[i] = rng.between(0, 100);
        demand[i] = rng.between(1, 20);
        total_demand += demand[i];
    }
    for (std::size_t j = 0; j < m; ++j) {
        fx[j] = rng.between(0, 100);
        fy[j] = rng.between(0, 100);
        open[j] = rng.between(200, 600);
        // Three facilities of average capacity cover the whole demand.
        capacity[j] = total_demand / 3 + rng.between(0, total_demand / 3);
    }
    auto cost = [&](std::size_t i, std::size_t j) {
        const long dx = cx[i] - fx[j];
        const long dy = cy[i] - fy[j];
        return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
    };
    // Greedy: every customer to its cheapest facility with room left.
    std::vector<long> left(capacity);
    std::vector<bool> opened(m, false);
    long greedy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t best = m;
        for (std::size_t j = 0; j < m; ++j) {
            if (left[j] >= demand[i] && (best == m || cost(i, j) < cost(i, best))) {
                best = j;
            }
        }
        if (best == m) {
            best = 0;
        }
        left[best] -= demand[i];
        greedy += demand[i] * cost(i, best);
        if (!opened[best]) {
            opened[best] = true;
            greedy += open[best];
        }
    }
    auto x = [](std::size_t i, std::size_t j) {
        return "x" + std::to_string(i) + "_" + std::to_string(j);
    };
    auto y = [](std::size_t j) { return "y" + std::to_string(j); };
    std::string text = "(set-logic QF_LRA)\n";
    for (std::size_t j = 0; j < m; ++j) {
        text += "(declare-fun " + y(j) + " () Real)\n";
        text += "(assert (and (<= 0.0 " + y(j) + ") (<= " + y(j) + " 1.0)))\n";
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            text += "(declare-fun " + x(i, j) + " () Real)\n";
            text += "(assert (<= 0.0 " + x(i, j) + "))\n";
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        text += "(assert (= (+";
        for (std::size_t j = 0; j < m; ++j) {
            text += " " + x(i, j);
        }
        text += ") 1.0))\n";
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            text += "(assert (<= " + x(i, j) + " " + y(j) + "))\n";
        }
    }
    for (std::size_t j = 0; j < m; ++j) {
        text += "(assert (<= (+";
        for (std::size_t i = 0; i < n; ++i) {
            text += " (* " + std::to_string(demand[i]) + ".0 " + x(i, j) + ")";
        }
        text += ") (* " + std::to_string(capacity[j]) + ".0 " + y(j) + ")))\n";
    }
    text += "(assert (<= (+";
    for (std::size_t j = 0; j < m; ++j) {
        text += " (* " + std::to_string(open[j]) + ".0 " + y(j) + ")";
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < m; ++j) {
            text += " (* " + std::to_string(demand[i] * cost(i, j)) + ".0 " + x(i, j) + ")";
        }
    }
    text += ") " + std::to_string(greedy * budget_percent / 100) + ".0))\n";
    text += "(check-sat)\n(exit)\n";
    return text;
}

} // namespace families
} // namespace bench

#endif
