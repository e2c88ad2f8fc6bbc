#ifndef BENCH_SMT_FAMILIES_H
#define BENCH_SMT_FAMILIES_H

// Generated SMT-LIB 2 families on which SMT solvers are compared as programs:
// equality diamonds (QF_UF), random bounded integer and real inequalities
// with disjunctions (QF_LIA, QF_LRA), job-shop scheduling (QF_IDL), function
// chains with integer steps (QF_UFLIA), many bounds on one integer (QF_LIA),
// pigeonholes over a function (QF_UF), a lot-sizing relaxation (QF_LRA), implication chains
// (QF_UF), successor chains, with and without their first value (QF_LIA), and random
// comparisons over integers in a box with disjunctions (QF_LIA).
// The same arguments give the same text on every machine.

#include <algorithm>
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

// N integers v0..vN-1 in -20..20 and M assertions, each a sum of 2 to 4
// distinct variables with coefficients in -9..9 other than 0, compared by
// <=, <, >= or > with a constant in -30..30; three assertions in ten are a
// disjunction with a second such comparison. The box bounds come last.
inline std::string random_box_comparisons(int vars, int assertions, std::uint64_t seed) {
    Rng rng(seed);
    auto v = [](int i) { return "v" + std::to_string(i); };
    std::string text = "(set-logic QF_LIA)\n";
    for (int i = 0; i < vars; ++i) {
        text += "(declare-fun " + v(i) + " () Int)\n";
    }
    static const char* const relations[] = {"<=", "<", ">=", ">"};
    auto comparison = [&]() {
        const int terms = static_cast<int>(rng.between(2, 4));
        std::vector<int> used;
        std::string sum = "(+";
        while (static_cast<int>(used.size()) < terms) {
            const int x = static_cast<int>(rng.below(static_cast<std::uint32_t>(vars)));
            if (std::find(used.begin(), used.end(), x) != used.end()) {
                continue;
            }
            used.push_back(x);
            long c = 0;
            while (c == 0) {
                c = rng.between(-9, 9);
            }
            sum += " (* " + numeral(c, true) + " " + v(x) + ")";
        }
        const char* relation = relations[rng.below(4)];
        return std::string("(") + relation + " " + sum + ") " +
               numeral(rng.between(-30, 30), true) + ")";
    };
    for (int i = 0; i < assertions; ++i) {
        if (rng.below(10) < 3) {
            const std::string a = comparison();
            text += "(assert (or " + a + " " + comparison() + "))\n";
        } else {
            text += "(assert " + comparison() + ")\n";
        }
    }
    for (int i = 0; i < vars; ++i) {
        text += "(assert (and (<= (- 20) " + v(i) + ") (<= " + v(i) + " 20)))\n";
    }
    text += "(check-sat)\n";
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
        text += "(assert (or (= " + a(i + 1) + " (f " + a(i) + ")) (= " + a(i + 1) + " (+ " + a(i) +
                " " + std::to_string(k) + "))))\n";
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

// p0 => p1, ..., p(N-2) => p(N-1), p0 and not p(N-1) (QF_UF): unsatisfiable. Inside one
// (push 1) when pushed.
inline std::string implication_chain(int n, bool pushed) {
    auto p = [](int i) { return "p" + std::to_string(i); };
    std::string text = "(set-logic QF_UF)\n";
    text += pushed ? "(push 1)\n" : "";
    for (int i = 0; i < n; ++i) {
        text += "(declare-fun " + p(i) + " () Bool)\n";
    }
    for (int i = 0; i + 1 < n; ++i) {
        text += "(assert (=> " + p(i) + " " + p(i + 1) + "))\n";
    }
    text += "(assert p0)\n(assert (not " + p(n - 1) + "))\n(check-sat)\n";
    text += pushed ? "(pop 1)\n" : "";
    return text + "(exit)\n";
}

// x0 = 0, x(i+1) = x(i) + 1 and x(N-1) < 0 (QF_LIA): unsatisfiable.
inline std::string successor_chain(int n) {
    auto x = [](int i) { return "x" + std::to_string(i); };
    std::string text = "(set-logic QF_LIA)\n";
    for (int i = 0; i < n; ++i) {
        text += "(declare-fun " + x(i) + " () Int)\n";
    }
    text += "(assert (= x0 0))\n";
    for (int i = 0; i + 1 < n; ++i) {
        text += "(assert (= " + x(i + 1) + " (+ " + x(i) + " 1)))\n";
    }
    return text + "(assert (< " + x(n - 1) + " 0))\n(check-sat)\n(exit)\n";
}

// The successor chain without x0 = 0, closed by x(N-1) < x0 (QF_LIA): unsatisfiable; every
// value of the chain stays a sum of one constant and a numeral.
inline std::string unanchored_successor_chain(int n) {
    auto x = [](int i) { return "x" + std::to_string(i); };
    std::string text = "(set-logic QF_LIA)\n";
    for (int i = 0; i < n; ++i) {
        text += "(declare-fun " + x(i) + " () Int)\n";
    }
    for (int i = 0; i + 1 < n; ++i) {
        text += "(assert (= " + x(i + 1) + " (+ " + x(i) + " 1)))\n";
    }
    return text + "(assert (< " + x(n - 1) + " x0))\n(check-sat)\n(exit)\n";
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

// The linear relaxation of a lot-sizing problem: P products over T periods
// with demands d_pt in 0..9. x_pt >= 0 is produced, s_pt >= 0 is stock,
// 0 <= y_pt <= 1 is the relaxed setup. Stock balances
// s_p(t-1) + x_pt = s_pt + d_pt (P*T rows, no stock before the first period),
// setups x_pt <= M_p y_pt with M_p the total demand of p (P*T rows) and
// capacities sum_p x_pt <= C_t (T rows), where C_t is `capacity_percent`
// percent of the mean demand per period plus 0..3.
inline std::string lot_sizing_relaxation(int products, int periods, int capacity_percent,
                                         std::uint64_t seed) {
    Rng rng(seed);
    const std::size_t np = static_cast<std::size_t>(products);
    const std::size_t nt = static_cast<std::size_t>(periods);
    std::vector<std::vector<long>> d(np, std::vector<long>(nt));
    std::vector<long> total(np, 0);
    long all = 0;
    for (std::size_t p = 0; p < np; ++p) {
        for (std::size_t t = 0; t < nt; ++t) {
            d[p][t] = rng.between(0, 9);
            total[p] += d[p][t];
        }
        all += total[p];
    }
    auto name = [](const char* v, std::size_t p, std::size_t t) {
        return v + std::to_string(p) + "_" + std::to_string(t);
    };
    std::string text = "(set-logic QF_LRA)\n";
    for (std::size_t p = 0; p < np; ++p) {
        for (std::size_t t = 0; t < nt; ++t) {
            for (const char* v : {"x", "s", "y"}) {
                text += "(declare-fun " + name(v, p, t) + " () Real)\n";
            }
            text += "(assert (and (<= 0.0 " + name("x", p, t) + ") (<= 0.0 " + name("s", p, t) +
                    ") (<= 0.0 " + name("y", p, t) + ") (<= " + name("y", p, t) + " 1.0)))\n";
        }
    }
    for (std::size_t p = 0; p < np; ++p) {
        for (std::size_t t = 0; t < nt; ++t) {
            const std::string before = t == 0 ? "0.0" : name("s", p, t - 1);
            text += "(assert (= (+ " + before + " " + name("x", p, t) + ") (+ " + name("s", p, t) +
                    " " + std::to_string(d[p][t]) + ".0)))\n";
            text += "(assert (<= " + name("x", p, t) + " (* " + std::to_string(total[p]) + ".0 " +
                    name("y", p, t) + ")))\n";
        }
    }
    for (std::size_t t = 0; t < nt; ++t) {
        const long capacity =
            all * capacity_percent / (100 * static_cast<long>(nt)) + rng.between(0, 3);
        text += "(assert (<= (+";
        for (std::size_t p = 0; p < np; ++p) {
            text += " " + name("x", p, t);
        }
        text += ") " + std::to_string(capacity) + ".0))\n";
    }
    text += "(check-sat)\n(exit)\n";
    return text;
}

} // namespace families
} // namespace bench

#endif
