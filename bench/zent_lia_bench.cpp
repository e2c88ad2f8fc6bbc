// Generated integer and real linear-arithmetic families (bounded random
// integer problems, equality-heavy integer systems, dense real systems and
// Boolean mixes of both) decided through the flat interface and, written as
// SMT-LIB 2 files, by the z3 binary in the same run.
//   zent_lia_bench [scale]
// Prints one line per instance and the median time ratio; answers that
// differ are marked, and a missing z3 is reported and the peer skipped.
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

// sum coeffs[i] * x_i op k; op 0 <, 1 <=, 2 =, 3 !=, 4 >=, 5 >.
struct Atom {
    // Holds one entry per variable of the instance, zero where a variable is absent. smt_atom and
    // make_atom index it by variable number, so its length must equal the instance's n.
    std::vector<long> coeffs;
    int op;
    long k;
};

// A conjunction of clauses of atoms (an atom index, negative for its
// negation minus one).
struct Instance {
    std::string name;
    bool integer;
    int n;
    std::vector<Atom> atoms;
    // A literal l >= 0 is atom l, and l < 0 is the negation of atom -l - 1. Atom 0 negated is thus
    // -1, and -5 decodes to atom 4. The shift by one lets atom 0 have a negation.
    std::vector<std::vector<int>> clauses;
};

// Real numerals are written as decimals, as QF_LRA wants them.
std::string smt_num(long k, bool integer) {
    // SMT-LIB has no negative literals, so the sign becomes a unary minus around the digits: -3
    // gives (- 3) for integers and (- 3.0) for reals.
    const std::string digits = std::to_string(k < 0 ? -k : k) + (integer ? "" : ".0");
    return k < 0 ? "(- " + digits + ")" : digits;
}

std::string smt_atom(const Instance& in, const Atom& a) {
    std::string sum = "(+";
    for (int i = 0; i < in.n; ++i) {
        if (a.coeffs[static_cast<std::size_t>(i)] != 0) {
            sum += " (* " + smt_num(a.coeffs[static_cast<std::size_t>(i)], in.integer) + " x" +
                   std::to_string(i) + ")";
        }
    }
    // The closing zero keeps the sum well formed when few coefficients are nonzero: + takes at
    // least two arguments, so a lone 3*x0 becomes (+ (* 3 x0) 0).
    sum += in.integer ? " 0)" : " 0.0)";
    const std::string k = smt_num(a.k, in.integer);
    // Indexed by Atom::op, so the order must match the cases in make_atom; otherwise the two
    // solvers would be given different problems.
    static const char* const ops[] = {"<", "<=", "=", "distinct", ">=", ">"};
    return std::string("(") + ops[a.op] + " " + sum + " " + k + ")";
}

std::string smtlib(const Instance& in) {
    std::ostringstream out;
    out << "(set-logic " << (in.integer ? "QF_LIA" : "QF_LRA") << ")\n";
    for (int i = 0; i < in.n; ++i) {
        out << "(declare-fun x" << i << " () " << (in.integer ? "Int" : "Real") << ")\n";
    }
    for (const auto& c : in.clauses) {
        out << "(assert (or";
        for (int l : c) {
            const Atom& a = in.atoms[static_cast<std::size_t>(l < 0 ? -l - 1 : l)];
            out << " " << (l < 0 ? "(not " + smt_atom(in, a) + ")" : smt_atom(in, a));
        }
        out << "))\n";
    }
    out << "(check-sat)\n(exit)\n";
    return out.str();
}

// Builds the same constraint as smt_atom, using only <= and = with negation. A strict sum < k
// becomes not (k <= sum), and sum > k becomes not (sum <= k), which is exact for integers and
// reals alike.
zent_term make_atom(zent_env env, const std::vector<zent_term>& vars, const Atom& a) {
    auto num = [env](long k) { return zent_make_number(env, std::to_string(k).c_str()); };
    zent_term sum = num(0);
    for (std::size_t i = 0; i < vars.size(); ++i) {
        if (a.coeffs[i] != 0) {
            sum = zent_make_plus(env, sum, zent_make_times(env, num(a.coeffs[i]), vars[i]));
        }
    }
    const zent_term k = num(a.k);
    switch (a.op) {
    case 0:
        return zent_make_not(env, zent_make_leq(env, k, sum));
    case 1:
        return zent_make_leq(env, sum, k);
    case 2:
        return zent_make_equal(env, sum, k);
    case 3:
        return zent_make_not(env, zent_make_equal(env, sum, k));
    case 4:
        return zent_make_leq(env, k, sum);
    default:
        return zent_make_not(env, zent_make_leq(env, sum, k));
    }
}

// The clock covers creating the environment, building the terms, solving and destroying the
// environment. The z3 time likewise includes its process start.
std::pair<std::string, double> run_ours(const Instance& in) {
    const double start = bench::now();
    zent_config cfg = zent_create_config();
    zent_env env = zent_create_env(cfg);
    zent_destroy_config(cfg);
    const zent_type t = in.integer ? zent_get_integer_type(env) : zent_get_rational_type(env);
    std::vector<zent_term> vars;
    for (int i = 0; i < in.n; ++i) {
        const std::string name = "x" + std::to_string(i);
        vars.push_back(zent_make_constant(env, zent_declare_function(env, name.c_str(), t)));
    }
    std::vector<zent_term> atoms;
    for (const Atom& a : in.atoms) {
        atoms.push_back(make_atom(env, vars, a));
    }
    for (const auto& c : in.clauses) {
        // False is the neutral element of the disjunction, so the literals can be folded in one at
        // a time.
        zent_term f = zent_make_false(env);
        for (int l : c) {
            const zent_term a = atoms[static_cast<std::size_t>(l < 0 ? -l - 1 : l)];
            f = zent_make_or(env, f, l < 0 ? zent_make_not(env, a) : a);
        }
        zent_assert_formula(env, f);
    }
    const zent_result r = zent_solve(env);
    std::string answer = r == ZENT_SAT ? "sat" : r == ZENT_UNSAT ? "unsat" : "unknown";
    if (r == ZENT_UNKNOWN) {
        // The message is copied into the answer here, before the environment it is read from is
        // destroyed.
        answer += std::string(" (") + zent_last_error_message(env) + ")";
    }
    zent_destroy_env(env);
    return {answer, bench::now() - start};
}

// Draws up to density nonzero coefficients. Variables are picked with repetition and a later draw
// overwrites an earlier one, so a row may mention fewer variables. With density >= 1 at least one
// coefficient is nonzero, because zeros are redrawn; cmax must be at least 1 or that loop never
// ends.
Atom random_atom(std::mt19937& rng, int n, int density, long cmax, long kmax, int op) {
    std::uniform_int_distribution<long> coeff(-cmax, cmax);
    std::uniform_int_distribution<int> var(0, n - 1);
    std::uniform_int_distribution<long> k(-kmax, kmax);
    Atom a{std::vector<long>(static_cast<std::size_t>(n), 0), op, k(rng)};
    for (int j = 0; j < density; ++j) {
        long c = 0;
        while (c == 0) {
            c = coeff(rng);
        }
        a.coeffs[static_cast<std::size_t>(var(rng))] = c;
    }
    return a;
}

// Adds -b <= x_i <= b for each variable as two atoms, each in a unit clause so that it holds
// unconditionally. The clause index is taken after the push, hence size - 1.
void add_box(Instance& in, long b) {
    for (int i = 0; i < in.n; ++i) {
        Atom lo{std::vector<long>(static_cast<std::size_t>(in.n), 0), 4, -b};
        lo.coeffs[static_cast<std::size_t>(i)] = 1;
        Atom hi = lo;
        hi.op = 1;
        hi.k = b;
        in.atoms.push_back(lo);
        in.clauses.push_back({static_cast<int>(in.atoms.size()) - 1});
        in.atoms.push_back(hi);
        in.clauses.push_back({static_cast<int>(in.atoms.size()) - 1});
    }
}

// Clauses of width w over m random atoms (ops at random).
void add_clauses(Instance& in, std::mt19937& rng, int m, int clauses, int w, int density, long cmax,
                 long kmax) {
    // Atoms already present, such as those of add_box, stay out of the random clauses: only the m
    // atoms appended from here on are picked.
    const int first = static_cast<int>(in.atoms.size());
    std::uniform_int_distribution<int> op(0, 5);
    for (int i = 0; i < m; ++i) {
        in.atoms.push_back(random_atom(rng, in.n, density, cmax, kmax, op(rng)));
    }
    std::uniform_int_distribution<int> pick(first, first + m - 1);
    for (int c = 0; c < clauses; ++c) {
        std::vector<int> clause;
        for (int j = 0; j < w; ++j) {
            const int a = pick(rng);
            // Picks are independent, so a clause can repeat an atom or hold it with its negation,
            // which makes the clause trivially true.
            clause.push_back(rng() % 2 ? a : -a - 1);
        }
        in.clauses.push_back(clause);
    }
}

// The box leaves 21 values per variable, so the search space is finite. With n = 6 and m = 20
// there are 12 box atoms and 20 random ones.
Instance bounded_lia(int n, int m, unsigned seed) {
    std::mt19937 rng(seed);
    Instance in{"lia-box-" + std::to_string(n) + "-" + std::to_string(seed), true, n, {}, {}};
    add_box(in, 10);
    add_clauses(in, rng, m, m, 2, 3, 5, 20);
    return in;
}

// No box is added here, so variables can be unbounded. Every clause is a unit, which makes the
// problem a plain conjunction of equalities and n inequalities.
Instance equality_lia(int n, int eqs, unsigned seed) {
    std::mt19937 rng(seed);
    Instance in{"lia-eqs-" + std::to_string(n) + "-" + std::to_string(seed), true, n, {}, {}};
    for (int i = 0; i < eqs; ++i) {
        in.atoms.push_back(random_atom(rng, n, 3, 7, 30, 2));
        in.clauses.push_back({static_cast<int>(in.atoms.size()) - 1});
    }
    for (int i = 0; i < n; ++i) {
        in.atoms.push_back(random_atom(rng, n, 2, 4, 40, rng() % 2 ? 1 : 4));
        in.clauses.push_back({static_cast<int>(in.atoms.size()) - 1});
    }
    return in;
}

Instance dense_lra(int n, int m, unsigned seed) {
    std::mt19937 rng(seed);
    Instance in{"lra-dense-" + std::to_string(n) + "-" + std::to_string(seed), false, n, {}, {}};
    for (int i = 0; i < m; ++i) {
        in.atoms.push_back(random_atom(rng, n, n, 9, 100, rng() % 2 ? 1 : 0));
        in.clauses.push_back({static_cast<int>(in.atoms.size()) - 1});
    }
    return in;
}

// Three-literal clauses, twice as many as the random atoms, add Boolean search on top of the
// arithmetic.
Instance mixed(bool integer, int n, int m, unsigned seed) {
    std::mt19937 rng(seed);
    Instance in{std::string(integer ? "lia" : "lra") + "-mix-" + std::to_string(n) + "-" +
                    std::to_string(seed),
                integer,
                n,
                {},
                {}};
    add_box(in, 50);
    add_clauses(in, rng, m, 2 * m, 3, 2, 6, 60);
    return in;
}

} // namespace

int main(int argc, char** argv) {
    // Text that isn't a number gives 0 from atoi, which is raised to 1.
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    std::vector<Instance> family;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        // The seed offsets and family prefixes keep instance names distinct, and those names also
        // become file names.
        family.push_back(bounded_lia(6 * scale, 20 * scale, seed));
        family.push_back(equality_lia(8 * scale, 4 * scale, seed + 10));
        family.push_back(dense_lra(10 * scale, 30 * scale, seed + 20));
        family.push_back(mixed(true, 8 * scale, 30 * scale, seed + 30));
        family.push_back(mixed(false, 8 * scale, 30 * scale, seed + 40));
    }

    const std::string z3 = bench::find_z3();
    if (z3.empty()) {
        std::printf("z3 not found (install the Debian package z3): the peer is skipped\n");
    }
    char dir_template[] = "/tmp/zent_lia_bench_XXXXXX";
    // A null dir means that the peer isn't run, and the later z3 steps test it. mkdtemp fills in
    // the template in place, so the array must outlive dir.
    const char* dir = z3.empty() ? nullptr : mkdtemp(dir_template);
    std::vector<double> ours_times;
    std::vector<double> peer_times;
    std::vector<double> ratios;
    int differ = 0;
    std::printf("%-22s %-10s %10s %-10s %10s %8s\n", "instance", "zentrov", "seconds", "z3",
                "seconds", "ratio");
    for (const Instance& in : family) {
        const auto ours = run_ours(in);
        ours_times.push_back(ours.second);
        std::string peer_answer = "-";
        double peer_time = 0;
        if (dir) {
            const std::string file = std::string(dir) + "/" + in.name + ".smt2";
            // The temporary stream closes at the end of this statement, so the file is complete
            // before z3 opens it.
            std::ofstream(file) << smtlib(in);
            const auto peer = bench::run_peer(z3, file);
            // Each file is removed after its run because rmdir below succeeds only on an empty
            // directory.
            std::remove(file.c_str());
            peer_answer = peer.first.empty() ? "failed" : peer.first;
            peer_time = peer.second;
            peer_times.push_back(peer_time);
            if (peer_time > 0) {
                ratios.push_back(ours.second / peer_time);
            }
        }
        const bool differs = dir && peer_answer != ours.first;
        differ += differs ? 1 : 0;
        std::printf("%-22s %-10s %10.4f %-10s %10.4f %8.2f%s\n", in.name.c_str(),
                    ours.first.c_str(), ours.second, peer_answer.c_str(), peer_time,
                    peer_time > 0 ? ours.second / peer_time : 0.0,
                    differs ? "  ANSWERS DIFFER" : "");
    }
    if (dir) {
        rmdir(dir);
    }
    std::printf("median: zentrov %.4f s", bench::median(ours_times));
    if (!ratios.empty()) {
        // The two summaries can disagree. Times of 1, 2, 9 against 1, 4, 3 give ratios 1, 0.5, 3
        // with median 1, while the medians 2 and 3 give 0.67.
        std::printf(", z3 %.4f s (process start included); median ratio zentrov/z3 %.2f; "
                    "ratio of medians %.2f; answers differing: %d",
                    bench::median(peer_times), bench::median(ratios),
                    bench::median(ours_times) / bench::median(peer_times), differ);
    }
    std::printf("\n");
    return differ == 0 ? 0 : 1;
}
